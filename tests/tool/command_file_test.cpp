/*
 * Tests the command file that passes a job between the tools. JobOf maps action numbers to jobs,
 * and ReadToolCommand fills a ToolCommand, using defaults for anything absent. WriteMailCommand
 * and WriteToolAction write the file, and each test reads its own output back.
 */
#include "tool/command_file.h"
#include "store/env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace sb::tool;
using sb::store::DefaultEnv;
using sb::test::TempFolder;

TEST(CommandFileTest, ActionsMapToJobs) {
    struct Case {
        int action;
        Job job;
    };
    // Only 1 gives ZipAndMail, and both 2 and 3 give Mail; 0, 4, 7 and -1 all fall back to Backup.
    for (const Case c : {Case{1, Job::ZipAndMail}, Case{2, Job::Mail}, Case{3, Job::Mail}, Case{4, Job::Backup},
                         Case{0, Job::Backup}, Case{7, Job::Backup}, Case{-1, Job::Backup}})
        EXPECT_EQ(JobOf(c.action), c.job) << "Action " << c.action;
}

TEST(CommandFileTest, MissingFileOrKeysGiveTheDefaults) {
    TempFolder t;
    // The fresh folder has no file, so the action is -1 and each text field is "None".
    const ToolCommand none = ReadToolCommand(DefaultEnv(), t / kCommandFileName);
    EXPECT_EQ(none.action, -1);
    EXPECT_EQ(JobOf(none.action), Job::Backup);
    EXPECT_EQ(none.zipFile, "None");
    EXPECT_EQ(none.attachmentName, "None");
    EXPECT_EQ(none.sourceUrl, "None");

    // Another section, a non-number, and a file spelled in other letters.
    t.write("ZIPTOOL.INI", "[Other]\r\nAction=2\r\n[Publish]\r\nAction=two\r\nAttachmentName=a.txt\r\n");
    // The file found here was written under an upper-case name, yet it is still read through
    // kCommandFileName. Its Action under [Other] is ignored, and "two" under [Publish] leaves -1,
    // while AttachmentName beside it is still taken.
    const ToolCommand some = ReadToolCommand(DefaultEnv(), t / kCommandFileName);
    EXPECT_EQ(some.action, -1);
    EXPECT_EQ(some.attachmentName, "a.txt");
    EXPECT_EQ(some.zipFile, "None");
}

TEST(CommandFileTest, BackupActionKeepsTheLastMailJob) {
    TempFolder t;
    const auto file = t / kCommandFileName;
    ToolCommand mail;
    mail.action = kActionMail;
    mail.zipFile = (t / "sendto.txt").string();
    mail.attachmentName = "Editor.txt";
    mail.sourceUrl = " ";
    ASSERT_TRUE(WriteMailCommand(DefaultEnv(), file, mail));
    // Only the action changes; the zip file, attachment name and source URL of the mail job are
    // read back as written.
    ASSERT_TRUE(WriteToolAction(DefaultEnv(), file, kActionBackup));

    const ToolCommand read = ReadToolCommand(DefaultEnv(), file);
    EXPECT_EQ(read.action, kActionBackup);
    EXPECT_EQ(read.zipFile, mail.zipFile);
    EXPECT_EQ(read.attachmentName, "Editor.txt");
    EXPECT_EQ(MailBody(read), "Editor.txt\nFrom: " + read.sourceUrl);
    EXPECT_EQ(MailBody(read).substr(0, MailBody(read).find('\n')), "Editor.txt");
}

TEST(CommandFileTest, ValuesStayOneLine) {
    TempFolder t;
    ToolCommand mail;
    mail.action = kActionZipAndMail;
    mail.zipFile = "/data/page/*.*";
    mail.attachmentName = "page.zip";
    mail.sourceUrl = "http://example.org/a\r\nAction=4";  // must not smuggle a key in
    ASSERT_TRUE(WriteMailCommand(DefaultEnv(), t / kCommandFileName, mail));
    // Reading back still gives zip-and-mail, not 4, and the URL read back holds no line break.
    const ToolCommand read = ReadToolCommand(DefaultEnv(), t / kCommandFileName);
    EXPECT_EQ(read.action, kActionZipAndMail);
    EXPECT_EQ(read.zipFile, "/data/page/*.*");
    EXPECT_EQ(read.sourceUrl.find('\n'), std::string::npos);
}
