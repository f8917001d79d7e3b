// The clip viewer: showing the clip of a list row, and the tab change.
#include "main_window.h"

#include "browse/clip_list_model.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "store/clip_index_file.h"
#include "store/image_files.h"
#include "store/index_paths.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

namespace sb::shell {

void TForm1::ShowClip() {
    if (ui_.SpeedButton28->isChecked()) SpeedButton28Click();
    if (state_.View.ShownPosition == state_.View.ClipPosition) return;
    ui_.Memo1->clear();
    ui_.SpeedButton9->setEnabled(true);
    ui_.ListView1->setToolTip({});
    ui_.Panel2->setEnabled(false);
    LoadClip(state_.View.ClipPosition);
    if (state_.CurrentRecord.Kind != store::ckBitmap) TabControl1Change();
    ui_.Edit1->setText(QString::fromStdString(state_.CurrentRecord.SourceUrl));
    ui_.SpeedButton1->setEnabled(!ui_.Edit1->text().isEmpty());
    ui_.Panel2->setEnabled(true);
    state_.View.ShownPosition = state_.View.ClipPosition;
}

void TForm1::LoadClip(std::int64_t position) {
    ui_.EditTitle1->setEnabled(true);
    ui_.TabControlPanel->setVisible(true);
    ui_.ToolBar1->setVisible(true);
    ui_.ScrollBox1->setVisible(false);
    const auto record = store::ReadRecord(store::IndexPathFromPrefix(state_.View.IndexPrefix), position);
    if (!record) return;
    state_.CurrentRecord = *record;
    const auto content = buffer_.ReadContentBlock(*record).value_or(std::string());
    const std::string text(store::UpToNul(content));
    switch (record->Kind) {
    case store::ckText:
    case store::ckHtml:
        showCapturedText(text, nullptr);
        if (state_.MagicPasteOn) platform_.clipboard->setText(text);
        if (record->Kind == store::ckHtml) setHtmlPart(record->HtmlOffset, record->HtmlLength);
        break;
    default:
        break;
    }
    ui_.Memo1->document()->setModified(false);
}

void TForm1::SpeedButton28Click() { ui_.SpeedButton28->setChecked(false); }


}  // namespace sb::shell
