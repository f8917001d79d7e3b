/*
 * Drives the backup window TForm1 through its buttons against a data folder built in a temporary
 * folder. ScriptedToolDialogs stands in for the message and folder dialogs: it records every
 * message and answers folder picks from a queue. A backup is still running when the click returns.
 * So tests wait for backupFinished before checking the copied files, the recorded messages, the
 * button and the progress bar.
 */
#include "tool/tool_window.h"
#include "store/env.h"
#include "support/temp_folder.h"
#include "tool/tool_dialogs.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>

using namespace sb::tool;
using sb::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// Nothing is shown. Each folder() call records its title and takes the next queued answer; nullopt
// stands for a cancelled pick, and an empty queue also answers nullopt.
class ScriptedToolDialogs final : public ToolDialogs {
public:
    void inform(const QString& text) override { informed.push_back(text); }
    void error(const QString& text) override { errors.push_back(text); }
    std::optional<fs::path> folder(const QString& title, const fs::path&) override {
        folderTitles.push_back(title);
        if (folders.empty()) return std::nullopt;
        auto next = folders.front();
        folders.pop_front();
        return next;
    }
    QStringList informed, errors, folderTitles;
    std::deque<std::optional<fs::path>> folders;
};

class ToolWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Gives the copy some bulk: 564 bytes for clip.inx and 3u << 20 = 3,145,728 bytes for
        // clipsave.buf.
        t.write("df/clip.inx", std::string(564, 'r'));
        t.write("df/clipsave.buf", std::string(3u << 20, 'b'));
        // Each of these five files is expected in the data folder; a later test removes
        // keyword.dat to see it reported.
        for (const char* f : {"keyword.dat", "List.dat", "TitleSetup.dat", "CategoryName.dat", "HFileExt.dat"})
            t.write(std::string("df/") + f, "x\r\n");
        t.write("df/Image/Image1.BMP", "BM");
        window.ShowBackupWindow();
    }
    void RunBackup() {
        // The spy exists before the click, so even a fast backup's signal is caught; the wait
        // fails the test after 20 seconds.
        QSignalSpy done(&window, &TForm1::backupFinished);
        QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
        ASSERT_TRUE(done.wait(20000));
    }
    TempFolder t;
    ScriptedToolDialogs dialogs;
    // Declared after t and dialogs, so both are built before the window that takes the data folder
    // and the dialogs.
    TForm1 window{sb::store::DefaultEnv(), t / "df", dialogs};
};

}  // namespace

TEST_F(ToolWindowTest, StartsWithTheDefaultDestinationAndBacksUp) {
    EXPECT_EQ(window.windowTitle(), "Scrapbinder Tools");
    EXPECT_EQ(window.Edit1->text().toStdString(), (t / "df/backup").string());
    RunBackup();
    EXPECT_EQ(dialogs.informed, QStringList{"Backup Scrapbinder data files successfully!"});
    EXPECT_EQ(t.read("df/backup/clipsave.buf"), t.read("df/clipsave.buf"));
    EXPECT_EQ(t.read("df/backup/Image/Image1.BMP"), "BM");
    EXPECT_TRUE(window.SpeedButton1->isEnabled());
    // Once a backup has finished, the progress bar is back at 0.
    EXPECT_EQ(window.ProgressBar1->value(), 0);
}

TEST_F(ToolWindowTest, FolderButtonPutsBackupInsideThePickedFolder) {
    dialogs.folders = {std::nullopt, t / "save"};
    QTest::mouseClick(window.BitBtn1, Qt::LeftButton);  // cancelled: unchanged
    EXPECT_EQ(window.Edit1->text().toStdString(), (t / "df/backup").string());
    QTest::mouseClick(window.BitBtn1, Qt::LeftButton);
    // The picked folder gets "Backup" appended; the cancelled first pick left the text unchanged.
    EXPECT_EQ(window.Edit1->text().toStdString(), (t / "save/Backup").string());
    EXPECT_EQ(dialogs.folderTitles.front(), "Please select folder to save the backup folder.");
}

TEST_F(ToolWindowTest, TypedOwnFolderIsRefusedAndSkippedFilesAreListed) {
    window.Edit1->clear();
    // "DF/" differs from the data folder only in case and a trailing slash, yet it is refused as
    // the own data folder. No clip.inx.tmp~ is left behind in it.
    QTest::keyClicks(window.Edit1, QString::fromStdString((t / "DF").string() + "/"));
    RunBackup();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains("own data folder"));
    EXPECT_FALSE(fs::exists(t / "df/clip.inx.tmp~"));

    fs::remove(t / "df/keyword.dat");
    window.Edit1->setText(QString::fromStdString((t / "out").string()));
    // With keyword.dat gone, the backup to out reports an error naming that file instead of a
    // success, and nothing reaches inform.
    RunBackup();
    ASSERT_EQ(dialogs.errors.size(), 2);
    EXPECT_TRUE(dialogs.errors[1].contains("keyword.dat"));
    EXPECT_FALSE(dialogs.errors[1].contains("successfully"));
    EXPECT_TRUE(dialogs.informed.isEmpty());
}

TEST_F(ToolWindowTest, BackupButtonIsOffWhileABackupRuns) {
    // 64 MiB keeps the backup running long enough for the second click to land during it. That
    // click starts nothing, so the signal fires once and one success message appears.
    t.write("df/clipsave.buf", std::string(64u << 20, 'b'));
    QSignalSpy done(&window, &TForm1::backupFinished);
    QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
    EXPECT_FALSE(window.SpeedButton1->isEnabled());
    QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);  // ignored
    ASSERT_TRUE(done.wait(60000));
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(window.SpeedButton1->isEnabled());
    EXPECT_EQ(dialogs.informed.size(), 1);
}
