#include "main_window.h"

#include "browse/clip_list_model.h"
#include "browse/clip_rows.h"
#include "browse/rich_text_qt.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "store/index_paths.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace sb::shell {

TForm1::TForm1(platform::Platform& platform, std::filesystem::path dataFolder, QWidget* parent)
    : QMainWindow(parent),
      platform_(platform),
      buffer_(dataFolder / store::kBufferFile),
      listModel_(std::make_unique<browse::ClipListModel>()) {
    state_.DataFolder = std::move(dataFolder);
    ui_.setupUi(this);
    // The program's icon (from the application) also serves the tray.
    if (QApplication::windowIcon().isNull()) setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    listModel_->setKindIcons(ui_.kindImages);
    ui_.ListView1->setModel(listModel_.get());
    showMessage = [this](const QString& text) { QMessageBox::warning(this, QStringLiteral("Scrapbinder"), text); };

    capture_ = std::make_unique<capture::CapturePipeline>(
        state_.DataFolder, buffer_, state_.Switches, state_.Options,
        capture::RuleTables{&state_.CategoryTable, &state_.TitleRuleTable, &state_.CategoryNameList},
        *platform_.clipboard, *platform_.sound, *this);

    ConnectCommands();
    ConnectListView();
    ConnectWebCommands();
    ConnectViewerCommands();

    // Start with an empty clipboard, then watch every change.
    platform_.clipboard->clear();
    connect(platform_.clipboard.get(), &platform::Clipboard::changed, this, [this] {
        if (watching_) capture_->OnClipboardChange();
    });
    watching_ = true;
}

TForm1::~TForm1() = default;

void TForm1::ExitProgram() {
    if (exiting_) return;
    exiting_ = true;
    if (ui_.SpeedButton28->isChecked()) SpeedButton28Click();  // saves a pending edit
    if (state_.Options.SaveWinState && !isMaximized()) SaveWindowState();
    platform_.clipboard->clear();
    watching_ = false;
    platform_.tray->remove();
    QApplication::quit();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, like "Exit".
    ExitProgram();
    event->accept();
}

void TForm1::DeferMessage(const QString& text) {
    QTimer::singleShot(0, this, [this, text] { showMessage(text); });
}

void TForm1::SetViewerText(const std::string& text) { viewerSourceText_ = text; }

// --- capture::CaptureView ------------------------------------------------------

std::string TForm1::foregroundWindowTitle() const {
    if (writingOwnClip_) return windowTitle().toStdString();
    // The desktop knows first when the user switches away: Qt learns of it
    // one turn of the event loop later, and a copy made at once would be lost.
    const std::string desktop = platform_.windows->foregroundWindowTitle();
    if (desktop.empty() && QApplication::activeWindow() == this) return windowTitle().toStdString();
    return desktop;
}

std::string TForm1::viewerText() const {
    // The text as it was loaded, while the user has not typed into it.
    if (!ui_.Memo1->document()->isModified()) return viewerSourceText_;
    return ui_.Memo1->toPlainText().toStdString();
}

void TForm1::prepareForText() {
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

void TForm1::showCapturedText(const std::string& plainText, const capture::RichText* rich) {
    ui_.Memo1->clear();
    if (rich) {
        browse::LoadIntoDocument(*rich, *ui_.Memo1->document());
    } else {
        ui_.Memo1->setPlainText(QString::fromStdString(plainText));
    }
    ui_.Memo1->moveCursor(QTextCursor::Start);
    ui_.Memo1->document()->setModified(false);
    SetViewerText(plainText);
}

void TForm1::showSourceUrl(const std::string& url) {
    ui_.Edit1->setText(QString::fromStdString(url));
    ui_.SpeedButton1->setEnabled(!ui_.Edit1->text().isEmpty());
}

std::vector<std::string> TForm1::categoryCaptions() const {
    std::vector<std::string> out;
    if (QTreeWidgetItem* history = historyNode())
        for (int i = 0; i < history->childCount(); ++i) out.push_back(history->child(i)->text(0).toStdString());
    return out;
}

void TForm1::selectHistoryNode() {
    QTreeWidgetItem* history = historyNode();
    if (history && ui_.TreeView1->currentItem() != history) ui_.TreeView1->setCurrentItem(history);
}

void TForm1::setHtmlPart(std::int32_t offset, std::int32_t length) {
    state_.HtmlPartOffset = offset;
    state_.HtmlPartLength = length;
}

void TForm1::insertCapturedRow(const store::ClipRecord& record, std::int64_t contentLength, std::int64_t recordCount) {
    state_.View.IndexPrefix = store::IndexPrefixFor(state_.DataFolder, store::ViewRole::History);
    state_.CurrentRecord = record;  // the window's one record buffer holds the captured clip
    state_.ClipInViewer = true;
    listModel_->insertTop(browse::MakeCapturedRow(record, contentLength, recordCount, state_.CategoryNameList));
    ui_.ListView1->clearSelection();
    const QModelIndex first = listModel_->index(0, 0);
    ui_.ListView1->selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    {
        // A hidden list (the program lives in the tray) has nothing to
        // repaint for its new current row; told of it, the tree view would
        // lay out every row of the history for each captured clip. It lays
        // out once when it is shown.
        const QSignalBlocker quiet(ui_.ListView1->isVisible() ? nullptr : ui_.ListView1->selectionModel());
        ui_.ListView1->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    }
    ui_.ListView1->scrollToTop();
    ui_.StatusPanels[1]->setText(QStringLiteral("Number: %1").arg(listModel_->rowCount()));
}

void TForm1::showCapturedImage(const QImage& image) {
    ui_.Panel2->setVisible(false);
    ui_.TabControlPanel->setVisible(false);
    ui_.Image1->setPixmap(QPixmap::fromImage(image));
    ui_.Image1->adjustSize();
    ui_.Image1->setVisible(true);
    ui_.ScrollBox1->setVisible(true);
}

void TForm1::reportDamagedRules(const std::string& file, const std::vector<std::string>& problems) {
    // Once per file and session: a damaged rule would otherwise report itself
    // with every copy.
    if (!reportedRuleFiles_.insert(file).second) return;
    QString text = QStringLiteral("Some rules in \"%1\" are damaged and were skipped:")
                       .arg(QString::fromStdString((state_.DataFolder / file).string()));
    for (const auto& p : problems) text += QStringLiteral("\n") + QString::fromStdString(p);
    DeferMessage(text);
}

void TForm1::reportStoreFailure(const std::string& message) {
    DeferMessage(QStringLiteral("A copied clip could not be stored.\n%1").arg(QString::fromStdString(message)));
}

}  // namespace sb::shell
