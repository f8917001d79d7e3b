// The clip viewer: showing the clip of a list row as text, rich text or
// picture, putting it on the clipboard, and the full window view.
#include "main_window.h"

#include "browse/clip_list_model.h"
#include "browse/rich_text_qt.h"
#include "capture/rtf_reader.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "store/clip_index_file.h"
#include "store/image_files.h"
#include "store/index_paths.h"
#include "web/scratch_files.h"

#include <QAction>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace sb::shell {
namespace {

// Empties the editor and forgets the character format of the text it held,
// so plain text never inherits the bold or size of a rich clip before it.
void ClearEditor(QTextEdit& memo) {
    memo.setCurrentCharFormat(QTextCharFormat());
    memo.clear();
}

}  // namespace

void TForm1::ShowClip() {
    // A pending edit belongs to the clip that was being edited: save it
    // before the new position takes effect.
    if (inEditMode()) SpeedButton28Click();
    if (state_.View.ShownPosition == state_.View.ClipPosition) return;
    ClearEditor(*ui_.Memo1);
    SetViewerText({});
    ui_.SpeedButton9->setEnabled(true);
    ui_.ListView1->setToolTip({});
    ui_.Panel2->setEnabled(false);
    state_.ClipInViewer = true;
    LoadClip(state_.View.ClipPosition);
    if (state_.CurrentRecord.Kind != store::ckBitmap) TabControl1Change();
    ui_.Edit1->setText(QString::fromStdString(state_.CurrentRecord.SourceUrl));
    ui_.SpeedButton1->setEnabled(!ui_.Edit1->text().isEmpty());
    ui_.Panel2->setEnabled(true);
    if (QTreeWidgetItem* node = selectedNode()) {
        QTreeWidgetItem* parent = node->parent();
        state_.View.ShownFromIndex = parent ? parent->indexOfChild(node) : ui_.TreeView1->indexOfTopLevelItem(node);
        state_.View.ShownFromLevel = parent ? 1 : 0;
    }
    state_.View.ShownPosition = state_.View.ClipPosition;
}

void TForm1::LoadClip(std::int64_t position) {
    // Item hotkeys load clips directly: an edit in progress is saved into
    // its own clip before the editor is refilled.
    if (inEditMode()) SpeedButton28Click();

    ui_.EditTitle1->setEnabled(true);
    ui_.TabControlPanel->setVisible(true);
    ui_.ToolBar1->setVisible(true);
    ui_.Panel2->setVisible(true);
    ui_.ScrollBox1->setVisible(false);
    ui_.Image1->setVisible(false);
    const int role = nodeImage(selectedNode());
    ui_.SpeedButton23->setEnabled(role != niTrash);
    if (role == niSearchResults) {
        ui_.SpeedButton23->setEnabled(false);
        ui_.SpeedButton9->setEnabled(false);
    }

    QTextEdit& memo = *ui_.Memo1;
    const auto record = store::ReadRecord(store::IndexPathFromPrefix(state_.View.IndexPrefix), position);
    // A record that cannot be read shows an empty viewer.
    state_.CurrentRecord = record.value_or(store::ClipRecord{});
    const store::ClipRecord& r = state_.CurrentRecord;
    const std::string block = record ? buffer_.ReadContentBlock(r).value_or(std::string()) : std::string();
    const auto& df = state_.DataFolder;

    switch (r.Kind) {
    case store::ckText:
    case store::ckHtml: {
        const std::string text(store::UpToNul(block));
        ClearEditor(memo);
        memo.setPlainText(QString::fromStdString(text));
        SetViewerText(text);
        if (state_.MagicPasteOn) WriteOwnClipboard([&] { platform_.clipboard->setText(text); });
        if (r.Kind == store::ckText) {
            (void)web::WriteScratchFile(df, web::kTextBufferFile, block);  // the HTML tab shows it
        } else {
            setHtmlPart(r.HtmlOffset, r.HtmlLength);
        }
        break;
    }
    case store::ckRtf:
    case store::ckRtfHtml: {
        (void)web::WriteScratchFile(df, web::kRtfBufferFile, block);
        const std::string rtf(store::UpToNul(block));
        ClearEditor(memo);
        browse::LoadIntoDocument(capture::ReadRtf(rtf), *memo.document());
        const std::string plain = memo.toPlainText().toStdString();
        SetViewerText(plain);
        std::string textBuffer = plain;
        textBuffer.push_back('\0');
        textBuffer.push_back('\0');
        (void)web::WriteScratchFile(df, web::kTextBufferFile, textBuffer);
        // Rich text is read on the text tab; switching tabs shows it there.
        if (r.Kind == store::ckRtf && ui_.TabControl1->currentIndex() == 1) ui_.TabControl1->setCurrentIndex(0);
        // The stored rich text goes to the clipboard as it came, not
        // re-written from the editor.
        if (state_.MagicPasteOn) WriteOwnClipboard([&] { platform_.clipboard->setRichText(rtf, plain); });
        if (r.Kind == store::ckRtfHtml) setHtmlPart(r.HtmlOffset, r.HtmlLength);
        break;
    }
    case store::ckBitmap: {
        ui_.EditTitle1->setEnabled(false);
        ui_.Panel2->setVisible(false);
        ui_.TabControlPanel->setVisible(false);
        ui_.ScrollBox1->setVisible(true);
        ui_.Image1->setVisible(true);
        SetViewerText({});
        const QString shownName = QString::fromStdString(state_.View.ImageFolder + r.Title + ".BMP");
        const auto path = store::ImagePathForTitle(state_.View.ImageFolder, r.Title);
        std::error_code ec;
        const bool present = path && std::filesystem::is_regular_file(*path, ec);
        QImage image;
        if (present) image.load(QString::fromStdString(path->string()), "BMP");
        if (!image.isNull()) {
            ui_.Image1->setPixmap(QPixmap::fromImage(image));
            // A picture clip is always put on the clipboard.
            WriteOwnClipboard([&] { platform_.clipboard->setImage(image); });
        } else if (!present) {
            ui_.Image1->setText(QStringLiteral("The picture \"%1\" is missing.").arg(shownName));
        } else {
            ui_.Image1->setText(QStringLiteral("The picture \"%1\" cannot be read.").arg(shownName));
        }
        ui_.Image1->adjustSize();
        setWindowTitle(QString::fromLatin1(capture::kMainCaption));
        ui_.SpeedButton23->setEnabled(false);
        break;
    }
    default:
        SetViewerText({});
        break;
    }
    // Only the user's typing counts as an edit, not the loading above.
    memo.document()->clearUndoRedoStacks();
    memo.document()->setModified(false);
}

void TForm1::SpeedButton27Click() {
    const bool full = ui_.SpeedButton27->isChecked();
    QFont font = ui_.TabControl1->font();
    font.setPointSize(full ? 8 : 11);
    ui_.TabControl1->setFont(font);
    for (QWidget* w : {ui_.Panel3, ui_.Panel5, static_cast<QWidget*>(ui_.CoolBar1),
                       static_cast<QWidget*>(ui_.StatusBar1)})
        w->setVisible(!full);
}

}  // namespace sb::shell
