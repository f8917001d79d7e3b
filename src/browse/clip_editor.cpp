#include "browse/clip_editor.h"

#include "browse/clip_list_model.h"
#include "browse/clip_viewer.h"
#include "browse/rich_text_qt.h"
#include "capture/capture_pipeline.h"
#include "platform/clipboard.h"
#include "app/dialogs.h"
#include "store/clip_index_file.h"
#include "store/index_paths.h"
#include "store/text_fit.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include <limits>

namespace sb::browse {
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

ClipEditor::ClipEditor(Widgets widgets, ClipListModel& model, ClipViewer& viewer, app::Dialogs& dialogs,
                       const store::DataFolder& data, store::ClipBuffer& buffer, platform::Clipboard& clipboard,
                       app::Switches& switches, bool& locked, app::ClipSession& session)
    : ui_(widgets), model_(model), viewer_(viewer), dialogs_(dialogs), data_(data), buffer_(buffer),
      clipboard_(clipboard), switches_(switches), locked_(locked), session_(session) {
    // An edit in progress is saved into its own clip and view before anything
    // else hears that they are being left: the first follower of the session.
    leaving_ = QObject::connect(&session_, &app::ClipSession::aboutToLeave, [this] { CommitPendingEdit(); });
    // The selection stays visible while the focus is elsewhere.
    QPalette palette = ui_.Memo1->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    ui_.Memo1->setPalette(palette);
    ApplyLock();
}

ClipEditor::~ClipEditor() { QObject::disconnect(leaving_); }

void ClipEditor::ApplyLock() {
    QTextEdit& memo = *ui_.Memo1;
    memo.setReadOnly(locked_);
    memo.setTabChangesFocus(locked_);
    if (locked_)
        memo.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                     Qt::LinksAccessibleByMouse);
    if (lockChanged_) lockChanged_(locked_);
}

void ClipEditor::warn(const QString& text) { dialogs_.warn(text); }

// --- edit mode -------------------------------------------------------------------

void ClipEditor::CommitPendingEdit() {
    if (inEditMode()) ToggleEditMode();
}

void ClipEditor::ToggleEditMode() {
    // A click has already flipped the button; the mode decides.
    ui_.SpeedButton28->setChecked(inEditMode());
    if (inEditMode()) {
        LeaveEditMode();
    } else {
        EnterEditMode();
    }
}

void ClipEditor::EnterEditMode() {
    const QModelIndexList rows = ui_.ListView1->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        // Nothing to edit: a new empty clip is made, which opens in edit mode.
        NewEmptyClip();
        return;
    }
    // The clip edited is the one on show; when the selection moved away from
    // it (a capture selects its new row) the selected clip is shown first.
    bool shownIsSelected = false;
    for (const QModelIndex& i : rows)
        if (model_.recordPosition(i.row()) == session_.view().ShownPosition) shownIsSelected = true;
    if (!shownIsSelected) {
        const QModelIndex current = ui_.ListView1->currentIndex();
        const bool currentSelected = current.isValid() && ui_.ListView1->selectionModel()->isRowSelected(current.row());
        session_.SetClipPosition(model_.recordPosition(currentSelected ? current.row() : rows.front().row()));
        viewer_.ShowClip();
    }
    // A picture has no text to edit, and a text still loading is not
    // edited: saving it would store part of it.
    const app::ViewState& view = session_.view();
    if (view.ShownPosition < 0 || session_.record().Kind == store::ckBitmap || viewer_.loadingText()) return;
    // A line shown in part would be stored cut: such a clip is not edited here.
    if (viewer_.textShownInPart()) {
        warn(QStringLiteral("Clip %1 has lines too long to show whole, so it cannot be edited here. "
                            "Copy and paste still give all of it.")
                 .arg(view.ShownPosition + 1));
        return;
    }

    editedPosition_ = view.ShownPosition;
    editedIndexPrefix_ = view.IndexPrefix;
    titleSetWhileEditing_ = false;
    SetEditorBackground(*ui_.Memo1, QApplication::palette().color(QPalette::Active, QPalette::Base));
    ui_.SpeedButton28->setChecked(true);
    // Capture is suspended while editing (Busy stays on until the edit
    // ends, so no guard can hold it); the marks say so.
    switches_.Busy = true;
    locked_ = false;
    ApplyLock();
    ui_.Disable1->setChecked(false);
    ui_.CaptureOn1->setChecked(false);
}

void ClipEditor::LeaveEditMode() {
    ui_.SpeedButton28->setChecked(false);
    SetEditorBackground(*ui_.Memo1, QApplication::palette(ui_.EditorPopupMenu).color(QPalette::Window));
    if (ui_.Memo1->document()->isModified()) SaveEditedClip();
    switches_.Busy = false;
    locked_ = true;
    ApplyLock();
    ui_.Disable1->setChecked(switches_.CaptureEnabled);
    ui_.CaptureOn1->setChecked(switches_.CaptureEnabled);
    editedPosition_ = -1;
}

void ClipEditor::SaveEditedClip() {
    const app::ScopedBusy busy(switches_);

    QTextEdit& memo = *ui_.Memo1;
    if (locked_ || editedPosition_ < 0 || !memo.document()->isModified()) return;
    const std::string text = memo.toPlainText().toStdString();
    // With magic paste on the clipboard holds the text the clip was shown
    // with: an edit that changed nothing is not stored again.
    if (WithoutCarriageReturns(text) == WithoutCarriageReturns(clipboard_.text())) return;

    const store::ClipIndex index = data_.IndexOfPrefix(editedIndexPrefix_);
    const QString lost = QStringLiteral("The edit of clip %1 could not be saved; its text is still in the editor.\n")
                             .arg(editedPosition_ + 1);
    auto record = index.Read(editedPosition_);
    if (!record) {
        warn(lost + QStringLiteral("Its record cannot be read from \"%1\".")
                        .arg(QString::fromStdString(index.path().string())));
        return;
    }
    const store::ClipRecord before = *record;  // put back if the rewrite fails half-way
    const bool rich = record->Kind == store::ckRtf || record->Kind == store::ckRtfHtml;
    const bool withHtml = record->Kind == store::ckHtml || record->Kind == store::ckRtfHtml;
    if (!rich && record->Kind != store::ckText && record->Kind != store::ckHtml) return;

    // The HTML part is kept as it was: a copy follows the new content.
    std::optional<std::string> html;
    if (withHtml) {
        html = buffer_.ReadHtmlBlock(*record);
        if (!html) {
            warn(lost + QStringLiteral("Its HTML part cannot be read from \"%1\".")
                            .arg(QString::fromStdString(buffer_.path().string())));
            return;
        }
    }
    // Rich text is appended directly, not through the clipboard, so the
    // user's clipboard stays as it is. What the rich text cannot hold is
    // told before anything is stored.
    std::string content;
    if (rich) {
        const DocumentRtf written = WriteDocumentRtf(*memo.document());
        if (!written.leftOut.isEmpty())
            warn(QStringLiteral("The edit of clip %1 holds %2, which cannot be stored as rich text. The rest of the "
                                "edit is stored now; the text of those parts is kept.")
                     .arg(editedPosition_ + 1)
                     .arg(written.leftOut.join(QStringLiteral(", "))));
        content = store::MakeContentBlock(written.rtf);
    } else {
        content = store::MakeContentBlock(text);
    }
    std::int64_t contentOffset = 0, htmlOffset = 0;
    store::Status s = buffer_.AppendRaw(content, &contentOffset);
    htmlOffset = contentOffset + static_cast<std::int64_t>(content.size());
    if (s && html) s = buffer_.AppendRaw(*html, &htmlOffset);
    if (s && buffer_.BufferEnd() > std::numeric_limits<std::int32_t>::max())
        s = store::Status::Error("the clip buffer \"" + buffer_.path().string() + "\" is full");
    if (!s) {
        warn(lost + QString::fromStdString(s.message()));
        return;
    }
    record->ContentOffset = static_cast<std::int32_t>(contentOffset);
    record->HtmlOffset = static_cast<std::int32_t>(htmlOffset);
    record->HtmlLength = html ? static_cast<std::int32_t>(html->size()) : 0;
    // A title the user gave the clip while editing it stays.
    if (!titleSetWhileEditing_) record->Title = store::FirstChars(store::TrimControl(FirstLine(text)), kTitleChars);

    // The new blocks are synced before the record points at them.
    if (store::Status w = buffer_.Sync(); !w) {
        warn(lost + QString::fromStdString(w.message()));
        return;
    }
    if (store::Status w = index.Rewrite(editedPosition_, *record); !w) {
        // Part of the record may have been written: the old one goes back,
        // so that "not saved" is what is on the disk.
        if (store::Status back = index.Rewrite(editedPosition_, before); !back) {
            warn(
                QStringLiteral("The edit of clip %1 could not be saved, and its record in \"%2\" may now be "
                               "damaged (it could not be put back as it was); its text is still in the editor.\n%3\n%4")
                    .arg(editedPosition_ + 1)
                    .arg(QString::fromStdString(index.path().string()))
                    .arg(QString::fromStdString(w.message()))
                    .arg(QString::fromStdString(back.message())));
            return;
        }
        warn(lost + QString::fromStdString(w.message()));
        return;
    }
    // From here the edit is in the file: what goes wrong now is told as such.
    QStringList after;
    if (store::Status w = data_.env().SyncFile(index.path()); !w)
        after << QStringLiteral("The edit of clip %1 is saved, but it could not be flushed to the disk, so a power "
                                "cut may still lose it.\n%2")
                     .arg(editedPosition_ + 1)
                     .arg(QString::fromStdString(w.message()));
    // A filed clip has a copy in its category, written with it: an edit in
    // the history goes there too, or the user is told which copy changed.
    if (editedIndexPrefix_ == data_.IndexPrefix(store::ViewRole::History) && before.CategoryIndex >= 0)
        if (QString told = UpdateCategoryCopy(before, *record); !told.isEmpty()) after << told;
    const bool sameView = editedIndexPrefix_ == session_.view().IndexPrefix;
    if (sameView) {
        const int row = model_.rowOfPosition(editedPosition_);
        if (row >= 0) model_.setTitle(row, QString::fromStdString(FitTitle(record->Title)));
        if (session_.view().ShownPosition == editedPosition_) {
            session_.UpdateRecord(*record);
            if (withHtml) viewer_.SetHtmlPart(record->HtmlOffset, record->HtmlLength);
            // The clipboard still holds the clip as it was shown: a click on
            // its row shows the saved content and puts that there.
            session_.ForgetShownRow();
        }
    }
    // Saved: the text on view is now the clip's own.
    memo.document()->setModified(false);
    viewer_.SetViewerText(text);
    for (const QString& told : after) warn(told);
}

QString ClipEditor::UpdateCategoryCopy(const store::ClipRecord& before, const store::ClipRecord& edited) {
    const QString only = QStringLiteral("Only the history's copy of clip %1 was changed: ").arg(editedPosition_ + 1);
    const auto names = data_.LoadList(store::kCategoryNameFile);
    const auto index = names && static_cast<std::size_t>(before.CategoryIndex) < names->size()
                           ? data_.Category((*names)[static_cast<std::size_t>(before.CategoryIndex)])
                           : std::nullopt;
    if (!index) return only + QStringLiteral("its category cannot be found.");
    const QString category = QString::fromStdString((*names)[static_cast<std::size_t>(before.CategoryIndex)]);
    // The copy is the record that still points at the same blocks.
    std::int64_t copy = -1;
    if (!index->ForEach([&](std::int64_t i, const store::ClipRecord& r) {
            if (copy < 0 && !r.IsDeleted() && r.ContentOffset == before.ContentOffset &&
                r.HtmlOffset == before.HtmlOffset && r.DateText == before.DateText)
                copy = i;
        }))
        return only + QStringLiteral("the category \"%1\" cannot be read.").arg(category);
    if (copy < 0)
        return only +
               QStringLiteral("the copy in \"%1\" was changed or moved before and keeps its text.").arg(category);
    auto record = index->Read(copy);
    if (!record) return only + QStringLiteral("the category \"%1\" cannot be read.").arg(category);
    record->ContentOffset = edited.ContentOffset;
    record->HtmlOffset = edited.HtmlOffset;
    record->HtmlLength = edited.HtmlLength;
    record->Title = edited.Title;
    if (store::Status s = index->Rewrite(copy, *record, store::Durability::Synced); !s)
        return only + QStringLiteral("the copy in \"%1\" could not be written.\n%2")
                          .arg(category)
                          .arg(QString::fromStdString(s.message()));
    return {};
}

// --- titles ------------------------------------------------------------------------

bool ClipEditor::SaveTitle(std::int64_t position, const std::string& title) {
    const store::ClipIndex index = data_.IndexOfPrefix(session_.view().IndexPrefix);
    auto record = index.Read(position);
    if (!record) {
        warn(QStringLiteral("The title could not be saved: clip %1 cannot be read from \"%2\".")
                 .arg(position + 1)
                 .arg(QString::fromStdString(index.path().string())));
        return false;
    }
    // A picture's title is its file name.
    if (record->Kind == store::ckBitmap) return false;
    record->Title = title;
    if (store::Status s = index.Rewrite(position, *record, store::Durability::Synced); !s) {
        warn(QStringLiteral("The title could not be saved.\n") + QString::fromStdString(s.message()));
        return false;
    }
    if (position == session_.view().ShownPosition) {
        store::ClipRecord shown = session_.record();
        shown.Title = title;
        session_.UpdateRecord(shown);
    }
    if (inEditMode() && position == editedPosition_ && session_.view().IndexPrefix == editedIndexPrefix_)
        titleSetWhileEditing_ = true;
    return true;
}

void ClipEditor::SetAsTitle() {
    const QModelIndexList rows = ui_.ListView1->selectionModel()->selectedRows();
    if (rows.size() != 1) return;
    const QTextCursor cursor = ui_.Memo1->textCursor();
    if (!cursor.hasSelection()) {
        EditTitle();
        return;
    }
    const std::string selected = cursor.selection().toPlainText().toStdString();
    const std::string title =
        FitTitle(store::FirstChars(store::TrimControl(FirstLine(store::TrimControl(selected))) + "..", kTitleChars));
    const int row = rows.front().row();
    if (!SaveTitle(model_.recordPosition(row), title)) return;
    // Until the next fill the row shows its number counted from the bottom.
    model_.setTitle(row,
                    QString::number(model_.allRowCount() - model_.allRowOf(row)) + QStringLiteral("...") + QString::fromStdString(title));
}

void ClipEditor::EditTitle() {
    const QModelIndexList rows = ui_.ListView1->selectionModel()->selectedRows();
    if (rows.size() != 1) return;
    const QModelIndex title = model_.index(rows.front().row(), colTitle);
    if (!(model_.flags(title) & Qt::ItemIsEditable)) return;  // pictures keep their file names
    ui_.ListView1->setFocus();
    ui_.ListView1->selectionModel()->setCurrentIndex(title, QItemSelectionModel::NoUpdate);
    // The view's delegate commits the text when the editor loses the focus,
    // so a click elsewhere saves the title before it does anything else.
    ui_.ListView1->edit(title);
}

void ClipEditor::TitleEdited(int row, const QString& text) {
    const std::optional<ClipRow> shown = model_.rowAt(row);
    if (!shown || shown->kind == store::ckBitmap) return;
    const std::string edited = text.toStdString();
    if (edited == shown->text(colTitle)) return;
    const std::string title = FitTitle(edited);
    if (!SaveTitle(shown->position, title)) return;
    model_.setTitle(row, QString::fromStdString(title));
}

// --- new empty clip ------------------------------------------------------------------

bool ClipEditor::StoreOwnTextAsClip(const std::string& text, const char* caption) {
    const store::ClipIndex history = data_.History();
    const std::int64_t before = history.Count();
    // The capture stores this write as a clip from the window of that
    // caption. The user asked for the clip, so it is stored even while
    // capture is switched off or suspended.
    {
        const app::ScopedCaptureAllowed allowed(switches_);
        ui_.window->setWindowTitle(QString::fromLatin1(caption));
        viewer_.WriteOwnClipboard([&] { clipboard_.setText(text); });
        ui_.window->setWindowTitle(QString::fromLatin1(capture::kMainCaption));
    }
    // Without a new clip (a failed store was reported by the capture) there
    // is nothing to open.
    return history.Count() > before;
}

void ClipEditor::NewEmptyClip() {
    if (inEditMode()) {
        ToggleEditMode();
        viewer_.WriteOwnClipboard([this] { clipboard_.clear(); });
    }
    // The capture drops text equal to the text on view, and the placeholder
    // may be on view already.
    viewer_.StopLoading();
    ui_.Memo1->clear();
    ui_.Memo1->document()->setModified(false);
    viewer_.SetViewerText({});
    if (!StoreOwnTextAsClip(kNewClipText, kNewClipCaption)) return;

    const QModelIndexList rows = ui_.ListView1->selectionModel()->selectedRows();
    if (rows.size() != 1) return;
    session_.SetClipPosition(model_.recordPosition(rows.front().row()));
    viewer_.ShowClip();
    ui_.Memo1->clear();
    ui_.Memo1->document()->setModified(false);
    viewer_.SetViewerText({});
    EnterEditMode();
}

// --- editor commands -------------------------------------------------------------------

void ClipEditor::CopyWholeClip() {
    if (session_.record().Kind == store::ckBitmap && ui_.ScrollBox1->isVisible()) {
        const QPixmap picture = ui_.Image1->pixmap();
        if (!picture.isNull()) viewer_.WriteOwnClipboard([&] { clipboard_.setImage(picture.toImage()); });
        return;
    }
    // The text as loaded while untouched (its own line ends), else as edited.
    const std::string plain = viewer_.viewerText();
    const bool rich = session_.record().Kind == store::ckRtf || session_.record().Kind == store::ckRtfHtml;
    if (rich) {
        const std::string rtf = WriteDocumentRtf(*ui_.Memo1->document()).rtf;
        viewer_.WriteOwnClipboard([&] { clipboard_.setRichText(rtf, plain); });
    } else {
        viewer_.WriteOwnClipboard([&] { clipboard_.setText(plain); });
    }
}

void ClipEditor::ChooseFont() {
    const std::optional<QFont> font = dialogs_.font(ui_.Memo1->font(), QStringLiteral("Select Fonts"));
    if (!font) return;
    ui_.Memo1->document()->setDefaultFont(*font);
    ui_.Memo1->setFont(*font);
}

void ClipEditor::StepFontSize(int step) {
    QTextEdit& memo = *ui_.Memo1;
    QTextDocument& document = *memo.document();
    const bool modified = document.isModified();
    // The editor's font carries text without sizes of its own (plain text);
    // rich text sets its sizes itself, so those are stepped too.
    if (step > 0) {
        memo.zoomIn(step);
    } else {
        memo.zoomOut(-step);
    }
    StepFontSizes(document, step);
    document.setModified(modified);
    // Only the user's typing counts as an edit of a locked clip.
    if (locked_) document.clearUndoRedoStacks();
}

void ClipEditor::CopySelection() {
    viewer_.FinishLoading();  // the selection may reach into the text still loading
    viewer_.WriteOwnClipboard([this] { ui_.Memo1->copy(); });
}

void ClipEditor::CutSelection() {
    viewer_.FinishLoading();
    viewer_.WriteOwnClipboard([this] { ui_.Memo1->cut(); });
}

}  // namespace sb::browse
