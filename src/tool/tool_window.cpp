/*
 * Runs the Ravelin backup window and the zip-job progress window, with QtToolDialogs showing
 * messages and folder pickers parented to its owner widget. TForm1 builds its widgets, then on
 * Backup starts RunBackup on a std::thread. Progress and the final report reach the GUI thread
 * only through queued invokeMethod calls. Finish joins that thread and re-enables the controls.
 * Closing the window or destroying it sets the atomic stop flag, which the progress callback
 * returns to end the copy, and then joins. TForm2 is the progress window; each setPercent also
 * runs pending non-input events so the bar repaints during a blocking zip.
 */
#include "tool/tool_window.h"

#include "tool/tool_dialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace sb::tool {

namespace {
// Goes through the path's native narrow string, so the path text reaches the widgets as that
// string reads.
QString Text(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }
}  // namespace

// --- dialogs -------------------------------------------------------------------------------

void QtToolDialogs::inform(const QString& text) {
    QMessageBox::information(owner_, QString::fromLatin1(kToolTitle), text);
}

void QtToolDialogs::error(const QString& text) { QMessageBox::critical(owner_, QString::fromLatin1(kToolTitle), text); }

std::optional<std::filesystem::path> QtToolDialogs::folder(const QString& title, const std::filesystem::path& start) {
    // An empty result means the user cancelled; it becomes nullopt so callers keep their current
    // value.
    const QString picked = QFileDialog::getExistingDirectory(owner_, title, Text(start));
    if (picked.isEmpty()) return std::nullopt;
    return picked.toStdString();
}

// --- backup window ---------------------------------------------------------------------------

TForm1::TForm1(store::Env& env, std::filesystem::path dataFolder, ToolDialogs& dialogs, QWidget* parent)
    : QWidget(parent), env_(env), dataFolder_(std::move(dataFolder)), dialogs_(dialogs) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Scrapbinder Tools"));
    // The minimize and close buttons are listed explicitly because setting flags replaces the
    // defaults.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* outer = new QVBoxLayout(this);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::StyledPanel);
    bevel->setFrameShadow(QFrame::Sunken);
    auto* grid = new QGridLayout(bevel);
    grid->addWidget(new QLabel(QStringLiteral("Backup Scrapbinder data to:"), bevel), 0, 0, 1, 2);
    Edit1 = new QLineEdit(bevel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    grid->addWidget(Edit1, 1, 0);
    BitBtn1 = new QToolButton(bevel);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    BitBtn1->setToolTip(QStringLiteral("Please select folder to save the backup folder."));
    grid->addWidget(BitBtn1, 1, 1);
    outer->addWidget(bevel, 1);

    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("Backup"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("Zip the file or folder"));
    SpeedButton1->setFlat(true);
    SpeedButton2 = new QPushButton(QStringLiteral("Exit"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setFlat(true);
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    outer->addLayout(buttons);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    outer->addWidget(ProgressBar1);

    connect(BitBtn1, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { close(); });

    // A sliver while a mail job runs.
    setFixedSize(432, 10);
}

TForm1::~TForm1() { StopWorker(); }

void TForm1::ShowBackupWindow() {
    // The constructor leaves the window a 10-pixel sliver; only this call gives it the full backup
    // layout.
    setFixedSize(432, 288);
    Edit1->setText(Text(DefaultBackupDestination(dataFolder_)));
    show();
}

// When the picker is cancelled, folder() returns nullopt and the typed destination stays as it
// was.
void TForm1::BitBtn1Click() {
    if (auto picked = dialogs_.folder(QStringLiteral("Please select folder to save the backup folder."),
                                      Edit1->text().toStdString()))
        Edit1->setText(Text(DestinationInPickedFolder(*picked)));
}

void TForm1::SpeedButton1Click() {
    // A second thread must not be assigned to worker_ while the first is joinable, since that
    // would end the program.
    if (backupRunning()) return;
    const std::filesystem::path dest = Edit1->text().trimmed().toStdString();
    if (dest.empty()) {
        dialogs_.error(QStringLiteral("Type or pick the folder to back up to."));
        return;
    }
    SpeedButton1->setEnabled(false);
    BitBtn1->setEnabled(false);
    Edit1->setReadOnly(true);
    ProgressBar1->setValue(0);
    // The flag is cleared for each run so that a stop request from an earlier run does not cancel
    // this one.
    stop_ = false;
    // The copy runs beside the window, so that it repaints and answers
    // during a long backup; progress and the end come back queued.
    worker_ = std::thread([this, dest] {
        // Starts at -1 so the first callback, even at 0%, always posts an update.
        int lastPercent = -1;
        const BackupReport report = RunBackup(
            env_, dataFolder_, dest, dataFolder_,
            [&](std::uint64_t done, std::uint64_t total) {
                // Integer percent, for example done 3 of total 8 gives 300/8 = 37; a total of zero
                // counts as finished (100). Only a changed value is posted, which keeps the GUI
                // event queue from filling with repeats.
                const int percent = total ? static_cast<int>(done * 100 / total) : 100;
                if (percent != lastPercent) {
                    lastPercent = percent;
                    QMetaObject::invokeMethod(
                        this, [this, percent] { ProgressBar1->setValue(percent); }, Qt::QueuedConnection);
                }
                // Returning false asks RunBackup to stop; this is how closeEvent and the
                // destructor cancel a running copy.
                return !stop_.load();
            },
            kBackupSyncThreads);
        // The report is captured by value because the thread's locals are gone by the time the
        // queued call runs.
        QMetaObject::invokeMethod(
            this, [this, report] { Finish(report); }, Qt::QueuedConnection);
    });
}

void TForm1::Finish(const BackupReport& report) {
    // Joining here is what makes backupRunning() false again; the worker has already posted this
    // call, so the join does not wait on further copying.
    if (worker_.joinable()) worker_.join();
    ProgressBar1->setValue(0);
    SpeedButton1->setEnabled(true);
    BitBtn1->setEnabled(true);
    Edit1->setReadOnly(false);
    // A cancelled run shows no message; otherwise the text goes to inform or error depending on
    // whether the report is complete.
    if (!report.cancelled) {
        const QString text = QString::fromStdString(BackupResultText(report));
        if (report.complete())
            dialogs_.inform(text);
        else
            dialogs_.error(text);
    }
    // Emitted for cancelled runs too, so listeners learn of every end.
    emit backupFinished();
}

// Nothing to stop when no run is active or Finish has already joined the thread.
void TForm1::StopWorker() {
    if (!worker_.joinable()) return;
    stop_ = true;
    worker_.join();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Leaving stops the copy at its next piece; the file being copied is
    // left as it was before.
    StopWorker();
    event->accept();
}

// --- progress window -------------------------------------------------------------------------

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Zipping Files, Please Wait..."), this);
    Label1->setStyleSheet(QStringLiteral("color: blue"));
    layout->addWidget(Label1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    layout->addWidget(ProgressBar1);
}

// processEvents lets the bar repaint while the caller blocks the event loop. User input is
// excluded so clicks cannot re-enter the job meanwhile.
void TForm2::setPercent(int percent) {
    ProgressBar1->setValue(percent);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace sb::tool
