#pragma once
// Ravelin's windows: the backup window (TForm1, its main window) and the
// progress window of a zip job (TForm2).
#include "store/env.h"
#include "tool/backup.h"

#include <QWidget>

#include <atomic>
#include <filesystem>
#include <thread>

class QLineEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace sb::tool {

class ToolDialogs;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    TForm1(store::Env& env, std::filesystem::path dataFolder, ToolDialogs& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    // The backup window at full height, the destination at its default.
    void ShowBackupWindow();

    void BitBtn1Click();       // pick the destination folder
    void SpeedButton1Click();  // run the backup
    bool backupRunning() const { return worker_.joinable(); }

    QLineEdit* Edit1 = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;  // Backup
    QPushButton* SpeedButton2 = nullptr;  // Exit
    QProgressBar* ProgressBar1 = nullptr;

signals:
    void backupFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Finish(const BackupReport& report);
    void StopWorker();

    store::Env& env_;
    std::filesystem::path dataFolder_;
    ToolDialogs& dialogs_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
};

// The progress window of a zip job.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    void setPercent(int percent);
    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
};

}  // namespace sb::tool
