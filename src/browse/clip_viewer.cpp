#include "browse/clip_viewer.h"

#include "browse/clip_viewer_text_loader.h"
#include "browse/rich_text_qt.h"
#include "capture/capture_pipeline.h"
#include "capture/rtf_reader.h"
#include "platform/clipboard.h"
#include "platform/html_format.h"
#include "store/clip_index_file.h"
#include "store/image_files.h"
#include "store/index_paths.h"
#include "web/scratch_files.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

namespace sb::browse {

ClipViewer::ClipViewer(Widgets widgets, Hooks hooks, const store::DataFolder& data, store::ClipBuffer& buffer,
                       platform::Clipboard& clipboard, app::Switches& switches, app::ClipSession& session,
                       const bool& magicPasteOn)
    : ui_(widgets), hooks_(std::move(hooks)), data_(data), buffer_(buffer), clipboard_(clipboard), switches_(switches),
      session_(session), magicPasteOn_(magicPasteOn), loader_(std::make_unique<ViewerTextLoader>(*ui_.Memo1)) {
    // The text of the view left goes with it.
    viewChanged_ = QObject::connect(&session_, &app::ClipSession::viewChanged, [this](bool clipStays) {
        if (!clipStays) ClearText();
    });
}

ClipViewer::~ClipViewer() { QObject::disconnect(viewChanged_); }

bool ClipViewer::loadingText() const { return loader_->loading(); }

void ClipViewer::FinishLoading() { loader_->Finish(); }

void ClipViewer::StopLoading() { loader_->DropLargeDocument(); }

bool ClipViewer::textShownInPart() const { return loader_->linesCut() > 0 || richParagraphsCut_ > 0; }

std::optional<std::string> ClipViewer::wholeTextWhenShownInPart() const {
    if (!textShownInPart()) return std::nullopt;
    return viewerText();
}

void ClipViewer::setLoadingChanged(std::function<void(bool)> changed) {
    loader_->setLoadingChanged(std::move(changed));
}

void ClipViewer::ClearEditor() {
    StopLoading();
    richParagraphsCut_ = 0;
    ui_.Memo1->setCurrentCharFormat(QTextCharFormat());
    ui_.Memo1->clear();
}

void ClipViewer::WriteOwnClipboard(const std::function<void()>& write) {
    const app::ScopedOwnClipboardWrite own(switches_);
    write();
}

std::string ClipViewer::viewerText() const {
    if (!ui_.Memo1->document()->isModified()) return viewerSourceText_ ? *viewerSourceText_ : std::string();
    return ui_.Memo1->toPlainText().toStdString();
}

void ClipViewer::SetViewerText(const std::string& text) {
    viewerSourceText_ = text.empty() ? nullptr : std::make_shared<const std::string>(text);
}

void ClipViewer::ShareViewerText(std::shared_ptr<const std::string> text) { viewerSourceText_ = std::move(text); }

void ClipViewer::ClearText() {
    StopLoading();
    richParagraphsCut_ = 0;
    ui_.Memo1->clear();
    SetViewerText({});
    // A picture on show goes too: the next view starts with the text viewer.
    ui_.Image1->clear();
    ui_.Image1->setVisible(false);
    ui_.ScrollBox1->setVisible(false);
    ui_.Panel2->setVisible(true);
}

void ClipViewer::ShowClip() {
    // A pending edit belongs to the clip that was being edited: save it
    // before the new position takes effect.
    session_.Leave();
    const app::ViewState& view = session_.view();
    if (view.ShownPosition == view.ClipPosition) return;
    ClearEditor();
    SetViewerText({});
    ui_.SpeedButton9->setEnabled(true);
    ui_.ListView1->setToolTip({});
    ui_.Panel2->setEnabled(false);
    LoadClip(view.ClipPosition);
    session_.Show(session_.view().Place);
    if (session_.record().Kind != store::ckBitmap) hooks_.showOnActiveTab();
    ui_.Edit1->setText(QString::fromStdString(session_.record().SourceUrl));
    ui_.SpeedButton1->setEnabled(!ui_.Edit1->text().isEmpty());
    ui_.Panel2->setEnabled(true);
}

void ClipViewer::PutClipOnClipboard(const capture::ClipClipboardContent& content, const QImage* picture) {
    WriteOwnClipboard([&] { (void)capture::PutOnClipboard(clipboard_, content, picture); });
}

bool ClipViewer::LoadClip(std::int64_t position, bool toClipboard) {
    // Item hotkeys load clips directly: an edit in progress is saved into
    // its own clip before the editor is refilled.
    session_.Leave();
    // Text of the clip shown before must not arrive in this one.
    loader_->Cancel();

    ui_.EditTitle1->setEnabled(true);
    ui_.TabControlPanel->setVisible(true);
    ui_.ToolBar1->setVisible(true);
    ui_.Panel2->setVisible(true);
    ui_.ScrollBox1->setVisible(false);
    ui_.Image1->setVisible(false);
    const int role = session_.view().NodeImage;
    ui_.SpeedButton23->setEnabled(role != app::niTrash);
    if (role == app::niSearchResults) {
        ui_.SpeedButton23->setEnabled(false);
        ui_.SpeedButton9->setEnabled(false);
    }

    QTextEdit& memo = *ui_.Memo1;
    const store::ClipIndex index = data_.IndexOfPrefix(session_.view().IndexPrefix);
    const auto record = index.Read(position);
    session_.LoadRecord(record.value_or(store::ClipRecord{}));
    const store::ClipRecord& r = session_.record();
    std::optional<std::string> readBlock =
        record && r.Kind != store::ckBitmap ? buffer_.ReadContentBlock(r) : std::optional<std::string>(std::string());
    if (!record || !readBlock) {
        // Nothing is shown as if it were the clip, and with magic paste on
        // the clipboard keeps what the user had there.
        const QString why = !record ? QStringLiteral("its record cannot be read from \"%1\".")
                                          .arg(QString::fromStdString(index.path().string()))
                                    : QStringLiteral("its text cannot be read from \"%1\".")
                                          .arg(QString::fromStdString(buffer_.path().string()));
        ClearEditor();
        memo.setPlainText(QStringLiteral("Clip %1 cannot be shown: %2").arg(position + 1).arg(why));
        SetViewerText({});
        memo.document()->clearUndoRedoStacks();
        memo.document()->setModified(false);
        return false;
    }
    const std::string& block = *readBlock;
    const auto& df = data_.root();
    bool loaded = true;

    switch (r.Kind) {
    case store::ckText:
    case store::ckHtml: {
        if (r.Kind == store::ckText) {
            (void)web::WriteScratchFile(df, web::kTextBufferFile, block);  // the HTML tab shows it
        } else {
            SetHtmlPart(r.HtmlOffset, r.HtmlLength);
        }
        // The text is what comes before the block's NULs. It is taken, not
        // copied, and shared by the loader and the text on view: a large
        // text costs a page fault per 4 KB with every copy.
        auto shared = std::make_shared<std::string>(std::move(*readBlock));
        shared->resize(store::UpToNul(*shared).size());
        const std::string& text = *shared;
        ClearEditor();
        // A large text arrives in steps; the window goes on meanwhile.
        loader_->Load(shared);
        ShareViewerText(shared);
        if (magicPasteOn_ || toClipboard) {
            std::optional<std::string> html;
            if (r.Kind == store::ckHtml && r.HtmlLength > 0) html = buffer_.ReadHtmlBlock(r);
            PutClipOnClipboard(capture::ClipboardContentOf(r, text,
                                                           html ? std::optional<std::string_view>(*html) : std::nullopt,
                                                           std::nullopt));
        }
        break;
    }
    case store::ckRtf:
    case store::ckRtfHtml: {
        (void)web::WriteScratchFile(df, web::kRtfBufferFile, block);
        const std::string rtf(store::UpToNul(block));
        ClearEditor();
        const capture::RichText richText = capture::ReadRtf(rtf);
        richParagraphsCut_ = LoadIntoDocument(richText, *memo.document());
        // The clip's own text, not the editor's, when a paragraph is shown in part.
        const std::string plain = richParagraphsCut_ > 0 ? richText.PlainText() : memo.toPlainText().toStdString();
        SetViewerText(plain);
        std::string textBuffer = plain;
        textBuffer.push_back('\0');
        textBuffer.push_back('\0');
        (void)web::WriteScratchFile(df, web::kTextBufferFile, textBuffer);
        // Rich text is read on the text tab; switching tabs shows it there.
        if (r.Kind == store::ckRtf && ui_.TabControl1->currentIndex() == 1) ui_.TabControl1->setCurrentIndex(0);
        // The stored rich text goes to the clipboard as it came, not
        // re-written from the editor.
        if (magicPasteOn_ || toClipboard)
            PutClipOnClipboard(capture::ClipboardContentOf(r, rtf, std::nullopt, std::nullopt));
        if (r.Kind == store::ckRtfHtml) SetHtmlPart(r.HtmlOffset, r.HtmlLength);
        break;
    }
    case store::ckBitmap: {
        ui_.EditTitle1->setEnabled(false);
        ui_.Panel2->setVisible(false);
        ui_.TabControlPanel->setVisible(false);
        ui_.ScrollBox1->setVisible(true);
        ui_.Image1->setVisible(true);
        SetViewerText({});
        const QString shownName = QString::fromStdString(session_.view().ImageFolder + r.Title + ".BMP");
        const auto path = store::ImagePathForTitle(data_.env(), session_.view().ImageFolder, r.Title);
        const bool present = path && data_.env().FileSize(*path).has_value();  // a regular file
        QImage image;
        if (present) image.load(QString::fromStdString(path->string()), "BMP");
        if (!image.isNull()) {
            ui_.Image1->setPixmap(QPixmap::fromImage(image));
            // A picture clip is always put on the clipboard.
            PutClipOnClipboard(capture::ClipboardContentOf(r, {}, std::nullopt, path), &image);
        } else if (!present) {
            ui_.Image1->setText(QStringLiteral("The picture \"%1\" is missing.").arg(shownName));
            loaded = false;
        } else {
            ui_.Image1->setText(QStringLiteral("The picture \"%1\" cannot be read.").arg(shownName));
            loaded = false;
        }
        ui_.Image1->adjustSize();
        ui_.window->setWindowTitle(QString::fromLatin1(capture::kMainCaption));
        ui_.SpeedButton23->setEnabled(false);
        break;
    }
    default:
        SetViewerText({});
        loaded = false;
        break;
    }
    // Only the user's typing counts as an edit, not the loading above.
    memo.document()->clearUndoRedoStacks();
    memo.document()->setModified(false);
    return loaded;
}

void ClipViewer::SpeedButton27Click() {
    const bool full = ui_.SpeedButton27->isChecked();
    QFont font = ui_.TabControl1->font();
    font.setPointSize(full ? 8 : 11);
    ui_.TabControl1->setFont(font);
    for (QWidget* w : {ui_.Panel3, ui_.Panel5, ui_.CoolBar1, ui_.StatusBar1}) w->setVisible(!full);
}

// --- a clip just captured ---------------------------------------------------------

void ClipViewer::PrepareForText() {
    ui_.ToolBar1->setVisible(true);
    ui_.TabControlPanel->setVisible(true);
    ui_.ScrollBox1->setVisible(false);
    ui_.SpeedButton23->setEnabled(false);
    ui_.SpeedButton9->setEnabled(false);
    if (ui_.TabControl1->currentIndex() != 0) {
        ui_.TabControl1->setCurrentIndex(0);  // runs TabControl1Change
    } else {
        ui_.Panel2->setVisible(true);  // a picture shown before hid it
    }
}

void ClipViewer::ShowCapturedText(const std::string& plainText, const capture::RichText* rich) {
    // The viewer no longer holds the row that was on show: a click on that
    // row must show it (and put it on the clipboard) again.
    session_.ForgetShownRow();
    // A plain text is not drawn in the font the last rich clip left behind.
    ClearEditor();
    richParagraphsCut_ = 0;
    auto shared = std::make_shared<const std::string>(plainText);
    if (rich) {
        richParagraphsCut_ = LoadIntoDocument(*rich, *ui_.Memo1->document());
    } else {
        loader_->Load(shared);
    }
    ui_.Memo1->moveCursor(QTextCursor::Start);
    ui_.Memo1->document()->setModified(false);
    ShareViewerText(shared);
}

void ClipViewer::ShowSourceUrl(const std::string& url) {
    ui_.Edit1->setText(QString::fromStdString(url));
    ui_.SpeedButton1->setEnabled(!ui_.Edit1->text().isEmpty());
}

void ClipViewer::SetHtmlPart(std::int32_t offset, std::int32_t length) {
    session_.SetHtmlPart(offset, length);
}

void ClipViewer::ShowCapturedImage(const QImage& image) {
    session_.ForgetShownRow();  // as for a captured text
    loader_->Cancel();
    ui_.Panel2->setVisible(false);
    ui_.TabControlPanel->setVisible(false);
    ui_.Image1->setPixmap(QPixmap::fromImage(image));
    ui_.Image1->adjustSize();
    ui_.Image1->setVisible(true);
    ui_.ScrollBox1->setVisible(true);
}

}  // namespace sb::browse
