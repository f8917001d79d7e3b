// The clip editor: edit mode, saving an edit as new content, titles, the new
// empty clip and the editor's own commands.
#include "main_window.h"

#include "browse/clip_list_model.h"
#include "browse/rich_text_qt.h"
#include "browse/rtf_writer.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "store/clip_index_file.h"
#include "store/index_paths.h"
#include "store/text_fit.h"

#include <QAction>
#include <QApplication>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include <limits>

namespace sb::shell {
namespace {

constexpr const char* kNewClipCaption = "Scrapbinder 4.0";
constexpr const char* kNewClipText = "New Clip Item.";
constexpr std::size_t kTitleChars = 70;

// The most the record's title field holds (its NUL takes the last byte).
std::string FitTitle(std::string_view title) { return store::CutUtf8(title, store::layout::TitleLen - 1); }

std::string FirstLine(std::string_view text) {
    return std::string(text.substr(0, std::min(text.find('\n'), text.find('\r'))));
}

// Texts compared without regard to how their lines end: the editor keeps
// "\n" where the clipboard may hold "\r\n".
std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

void SetEditorBackground(QTextEdit& memo, const QColor& colour) {
    QPalette palette = memo.palette();
    palette.setColor(QPalette::Base, colour);
    memo.setPalette(palette);
}

}  // namespace

void TForm1::ConnectViewerCommands() {
    QTextEdit* memo = ui_.Memo1;
    {
        // The selection stays visible while the focus is elsewhere.
        QPalette palette = memo->palette();
        for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
            palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
        memo->setPalette(palette);
    }
    connect(ui_.SpeedButton28, &QToolButton::clicked, this, [this] { SpeedButton28Click(); });
    connect(ui_.Setastitle1, &QAction::triggered, this, [this] { Setastitle1Click(); });
    connect(ui_.EditTitle1, &QAction::triggered, this, [this] { EditTitle1Click(); });
    connect(listModel_.get(), &browse::ClipListModel::titleEdited, this, &TForm1::ListView1Edited);
    connect(ui_.SpeedButton13, &QToolButton::clicked, this, [this] { NewItem1Click(); });
    for (QAction* a : {ui_.NewItem1, ui_.NewItem2}) connect(a, &QAction::triggered, this, [this] { NewItem1Click(); });

    for (QAction* a : {ui_.Undo1, ui_.Undo2}) connect(a, &QAction::triggered, memo, &QTextEdit::undo);
    connect(ui_.Copy2, &QAction::triggered, this, [this] { WriteOwnClipboard([this] { ui_.Memo1->copy(); }); });
    auto cut = [this] { WriteOwnClipboard([this] { ui_.Memo1->cut(); }); };
    connect(ui_.Cut2, &QAction::triggered, this, cut);
    connect(ui_.Cut1, &QAction::triggered, this, cut);
    connect(ui_.SpeedButton4, &QToolButton::clicked, this, cut);
    for (QAction* a : {ui_.Paste1, ui_.Paste2}) connect(a, &QAction::triggered, memo, &QTextEdit::paste);
    connect(ui_.SpeedButton21, &QToolButton::clicked, memo, &QTextEdit::paste);
    connect(ui_.SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(ui_.Copy1, &QAction::triggered, this, [this] { SpeedButton2Click(); });
    // Sizes without bound either way, as the buttons promise.
    auto bigger = [memo] { memo->zoomIn(1); };
    auto smaller = [memo] { memo->zoomOut(1); };
    connect(ui_.SpeedButton7, &QToolButton::clicked, this, bigger);
    connect(ui_.BiggerFonts1, &QAction::triggered, this, bigger);
    connect(ui_.SpeedButton8, &QToolButton::clicked, this, smaller);
    connect(ui_.SmallerFonts1, &QAction::triggered, this, smaller);
    connect(ui_.SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(ui_.SeleteFonts1, &QAction::triggered, this, [this] { SpeedButton3Click(); });
    connect(ui_.AutoWordwrapDisplay1, &QAction::toggled, memo,
            [memo](bool on) { memo->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap); });
    connect(ui_.SpeedButton27, &QToolButton::clicked, this, [this] { SpeedButton27Click(); });
    connect(memo, &QWidget::customContextMenuRequested, this,
            [this, memo](const QPoint& at) { ui_.EditorPopupMenu->popup(memo->viewport()->mapToGlobal(at)); });
}

void TForm1::WriteOwnClipboard(const std::function<void()>& write) {
    const bool was = writingOwnClip_;
    writingOwnClip_ = true;
    write();
    writingOwnClip_ = was;
}

// --- edit mode -------------------------------------------------------------------

void TForm1::SpeedButton28Click() {
    // A click has already flipped the button; the mode decides.
    ui_.SpeedButton28->setChecked(inEditMode());
    if (inEditMode()) {
        LeaveEditMode();
    } else {
        EnterEditMode();
    }
}

void TForm1::EnterEditMode() {
    const QModelIndexList rows = ui_.ListView1->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        // Nothing to edit: a new empty clip is made, which opens in edit mode.
        NewItem1Click();
        return;
    }
    // The clip edited is the one on show; when the selection moved away from
    // it (a capture selects its new row) the selected clip is shown first.
    bool shownIsSelected = false;
    for (const QModelIndex& i : rows)
        if (listModel_->recordPosition(i.row()) == state_.View.ShownPosition) shownIsSelected = true;
    if (!shownIsSelected) {
        const QModelIndex current = ui_.ListView1->currentIndex();
        const bool currentSelected = current.isValid() && ui_.ListView1->selectionModel()->isRowSelected(current.row());
        state_.View.ClipPosition = listModel_->recordPosition(currentSelected ? current.row() : rows.front().row());
        ShowClip();
    }
    // A picture has no text to edit.
    if (state_.View.ShownPosition < 0 || state_.CurrentRecord.Kind == store::ckBitmap) return;

    editedPosition_ = state_.View.ShownPosition;
    editedIndexPrefix_ = state_.View.IndexPrefix;
    titleSetWhileEditing_ = false;
    SetEditorBackground(*ui_.Memo1, QApplication::palette().color(QPalette::Active, QPalette::Base));
    ui_.SpeedButton28->setChecked(true);
    state_.Switches.Busy = true;
    state_.Locked = false;
    // Capture is suspended while editing; the marks say so.
    ui_.Disable1->setChecked(false);
    ui_.CaptureOn1->setChecked(false);
}

void TForm1::LeaveEditMode() {
    ui_.SpeedButton28->setChecked(false);
    SetEditorBackground(*ui_.Memo1, QApplication::palette(ui_.EditorPopupMenu).color(QPalette::Window));
    if (ui_.Memo1->document()->isModified()) SaveEditedClip();
    state_.Switches.Busy = false;
    state_.Locked = true;
    ui_.Disable1->setChecked(state_.Switches.CaptureEnabled);
    ui_.CaptureOn1->setChecked(state_.Switches.CaptureEnabled);
    editedPosition_ = -1;
}

void TForm1::SaveEditedClip() {
    const bool wasBusy = state_.Switches.Busy;
    state_.Switches.Busy = true;
    struct RestoreBusy {
        bool& busy;
        bool value;
        ~RestoreBusy() { busy = value; }
    } restore{state_.Switches.Busy, wasBusy};

    QTextEdit& memo = *ui_.Memo1;
    if (state_.Locked || editedPosition_ < 0 || !memo.document()->isModified()) return;
    const std::string text = memo.toPlainText().toStdString();
    // With magic paste on the clipboard holds the text the clip was shown
    // with: an edit that changed nothing is not stored again.
    if (WithoutCarriageReturns(text) == WithoutCarriageReturns(platform_.clipboard->text())) return;

    const std::filesystem::path index = store::IndexPathFromPrefix(editedIndexPrefix_);
    const QString lost = QStringLiteral("The edit of clip %1 could not be saved; its text is still in the editor.\n")
                             .arg(editedPosition_ + 1);
    auto record = store::ReadRecord(index, editedPosition_);
    if (!record) {
        showMessage(lost + QStringLiteral("Its record cannot be read from \"%1\".")
                               .arg(QString::fromStdString(index.string())));
        return;
    }
    const bool rich = record->Kind == store::ckRtf || record->Kind == store::ckRtfHtml;
    const bool withHtml = record->Kind == store::ckHtml || record->Kind == store::ckRtfHtml;
    if (!rich && record->Kind != store::ckText && record->Kind != store::ckHtml) return;

    // The HTML part is kept as it was: a copy follows the new content.
    std::optional<std::string> html;
    if (withHtml) {
        html = buffer_.ReadHtmlBlock(*record);
        if (!html) {
            showMessage(lost + QStringLiteral("Its HTML part cannot be read from \"%1\".")
                                   .arg(QString::fromStdString(buffer_.path().string())));
            return;
        }
    }
    // Rich text is appended directly, not through the clipboard, so the
    // user's clipboard stays as it is.
    const std::string content = rich ? store::MakeContentBlock(browse::WriteRtf(browse::FromDocument(*memo.document())))
                                     : store::MakeContentBlock(text);
    std::int64_t contentOffset = 0, htmlOffset = 0;
    store::Status s = buffer_.AppendRaw(content, &contentOffset);
    htmlOffset = contentOffset + static_cast<std::int64_t>(content.size());
    if (s && html) s = buffer_.AppendRaw(*html, &htmlOffset);
    if (s && buffer_.BufferEnd() > std::numeric_limits<std::int32_t>::max())
        s = store::Status::Error("the clip buffer \"" + buffer_.path().string() + "\" is full");
    if (!s) {
        showMessage(lost + QString::fromStdString(s.message()));
        return;
    }
    record->ContentOffset = static_cast<std::int32_t>(contentOffset);
    record->HtmlOffset = static_cast<std::int32_t>(htmlOffset);
    record->HtmlLength = html ? static_cast<std::int32_t>(html->size()) : 0;
    // A title the user gave the clip while editing it stays.
    if (!titleSetWhileEditing_) record->Title = store::FirstChars(store::TrimControl(FirstLine(text)), kTitleChars);

    if (store::Status w = store::RewriteRecord(index, editedPosition_, *record); !w) {
        showMessage(lost + QString::fromStdString(w.message()));
        return;
    }
    const bool sameView = editedIndexPrefix_ == state_.View.IndexPrefix;
    if (sameView) {
        const int row = listModel_->rowOfPosition(editedPosition_);
        if (row >= 0) listModel_->setTitle(row, QString::fromStdString(FitTitle(record->Title)));
        if (state_.View.ShownPosition == editedPosition_) {
            state_.CurrentRecord = *record;
            if (withHtml) setHtmlPart(record->HtmlOffset, record->HtmlLength);
        }
    }
    // Saved: the text on view is now the clip's own.
    memo.document()->setModified(false);
    SetViewerText(text);
}

// --- titles ------------------------------------------------------------------------

bool TForm1::SaveTitle(std::int64_t position, const std::string& title) {
    const std::filesystem::path index = store::IndexPathFromPrefix(state_.View.IndexPrefix);
    auto record = store::ReadRecord(index, position);
    if (!record) {
        showMessage(QStringLiteral("The title could not be saved: clip %1 cannot be read from \"%2\".")
                        .arg(position + 1)
                        .arg(QString::fromStdString(index.string())));
        return false;
    }
    // A picture's title is its file name.
    if (record->Kind == store::ckBitmap) return false;
    record->Title = title;
    if (store::Status s = store::RewriteRecord(index, position, *record); !s) {
        showMessage(QStringLiteral("The title could not be saved.\n") + QString::fromStdString(s.message()));
        return false;
    }
    if (position == state_.View.ShownPosition) state_.CurrentRecord.Title = title;
    if (inEditMode() && position == editedPosition_ && state_.View.IndexPrefix == editedIndexPrefix_)
        titleSetWhileEditing_ = true;
    return true;
}

void TForm1::Setastitle1Click() {
    const QModelIndexList rows = ui_.ListView1->selectionModel()->selectedRows();
    if (rows.size() != 1) return;
    const QTextCursor cursor = ui_.Memo1->textCursor();
    if (!cursor.hasSelection()) {
        EditTitle1Click();
        return;
    }
    const std::string selected = cursor.selection().toPlainText().toStdString();
    const std::string title =
        FitTitle(store::FirstChars(store::TrimControl(FirstLine(store::TrimControl(selected))) + "..", kTitleChars));
    const int row = rows.front().row();
    if (!SaveTitle(listModel_->recordPosition(row), title)) return;
    // Until the next fill the row shows its number counted from the bottom.
    listModel_->setTitle(row, QString::number(listModel_->rowCount() - row) + QStringLiteral("...") +
                                  QString::fromStdString(title));
}

void TForm1::EditTitle1Click() {
    const QModelIndexList rows = ui_.ListView1->selectionModel()->selectedRows();
    if (rows.size() != 1) return;
    const QModelIndex title = listModel_->index(rows.front().row(), browse::colTitle);
    if (!(listModel_->flags(title) & Qt::ItemIsEditable)) return;  // pictures keep their file names
    ui_.ListView1->setFocus();
    ui_.ListView1->selectionModel()->setCurrentIndex(title, QItemSelectionModel::NoUpdate);
    // The view's delegate commits the text when the editor loses the focus,
    // so a click elsewhere saves the title before it does anything else.
    ui_.ListView1->edit(title);
}

void TForm1::ListView1Edited(int row, const QString& text) {
    const browse::ClipRow* shown = listModel_->rowAt(row);
    if (!shown || shown->kind == store::ckBitmap) return;
    const std::string edited = text.toStdString();
    if (edited == shown->text(browse::colTitle)) return;
    const std::string title = FitTitle(edited);
    if (!SaveTitle(shown->position, title)) return;
    listModel_->setTitle(row, QString::fromStdString(title));
}

// --- new empty clip ------------------------------------------------------------------

void TForm1::NewItem1Click() {
    if (inEditMode()) {
        SpeedButton28Click();
        WriteOwnClipboard([this] { platform_.clipboard->clear(); });
    }
    const std::filesystem::path history = store::HistoryIndexPath(state_.DataFolder);
    const std::int64_t before = store::CountRecords(history);
    // The capture drops text equal to the text on view, and the placeholder
    // may be on view already.
    ui_.Memo1->clear();
    ui_.Memo1->document()->setModified(false);
    SetViewerText({});

    // The capture stores this write as a clip from the window of that
    // caption. The user asked for the clip, so it is stored even while
    // capture is switched off or suspended.
    const capture::Switches switches = state_.Switches;
    state_.Switches.CaptureEnabled = true;
    state_.Switches.Busy = false;
    setWindowTitle(QString::fromLatin1(kNewClipCaption));
    WriteOwnClipboard([this] { platform_.clipboard->setText(kNewClipText); });
    setWindowTitle(QString::fromLatin1(capture::kMainCaption));
    state_.Switches.CaptureEnabled = switches.CaptureEnabled;
    state_.Switches.Busy = switches.Busy;
    // Without a new clip (a failed store was reported by the capture) there
    // is nothing to open.
    if (store::CountRecords(history) <= before) return;

    const QModelIndexList rows = ui_.ListView1->selectionModel()->selectedRows();
    if (rows.size() != 1) return;
    state_.View.ClipPosition = listModel_->recordPosition(rows.front().row());
    ShowClip();
    ui_.Memo1->clear();
    ui_.Memo1->document()->setModified(false);
    SetViewerText({});
    EnterEditMode();
}

// --- editor commands -------------------------------------------------------------------

void TForm1::SpeedButton2Click() {
    if (state_.CurrentRecord.Kind == store::ckBitmap && ui_.ScrollBox1->isVisible()) {
        const QPixmap picture = ui_.Image1->pixmap();
        if (!picture.isNull()) WriteOwnClipboard([&] { platform_.clipboard->setImage(picture.toImage()); });
        return;
    }
    // The text as loaded while untouched (its own line ends), else as edited.
    const std::string plain = viewerText();
    const bool rich = state_.CurrentRecord.Kind == store::ckRtf || state_.CurrentRecord.Kind == store::ckRtfHtml;
    if (rich) {
        const std::string rtf = browse::WriteRtf(browse::FromDocument(*ui_.Memo1->document()));
        WriteOwnClipboard([&] { platform_.clipboard->setRichText(rtf, plain); });
    } else {
        WriteOwnClipboard([&] { platform_.clipboard->setText(plain); });
    }
}

void TForm1::SpeedButton3Click() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, ui_.Memo1->font(), this, QStringLiteral("Select Fonts"));
    if (!ok) return;
    ui_.Memo1->document()->setDefaultFont(font);
    ui_.Memo1->setFont(font);
}

}  // namespace sb::shell
