#include "store/env.h"
#include "support/temp_folder.h"
#include "tool/command_file.h"
#include "tool/mail_job.h"
#include "tool/stand_in_mail.h"
#include "tool/tool_startup.h"
#include "tool/zip_job.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <map>

using namespace sb::tool;
using sb::store::DefaultEnv;
using sb::test::StandInMail;
using sb::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// Entry name -> bytes of an archive.
std::map<std::string, std::string> ReadZip(const fs::path& archive) {
    std::map<std::string, std::string> out;
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, i, 0, &st);
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, i, 0);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        out[st.name] = bytes;
    }
    zip_close(z);
    return out;
}

void MakePageFolder(const TempFolder& t) {
    t.write("df/page1/HTMLBuffer.htm", "<p>page</p>");
    t.write("df/page1/logo.gif", std::string("GIF89a\0\1", 8));
    t.write("df/page1/noext", "n");
    t.write("df/page1/sub/inner.css", "x");
    t.write("outside.txt", "secret");
    fs::create_symlink(t / "outside.txt", t / "df/page1/link.txt");
}

}  // namespace

TEST(ZipTest, WildcardMatching) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    for (const Case c :
         {Case{"*.*", "noext", true}, Case{"*.*", "a.b", true}, Case{"*.htm", "PAGE.HTM", true},
          Case{"*.htm", "page.html", false}, Case{"Image?.bmp", "Image1.BMP", true},
          Case{"Image?.bmp", "Image12.bmp", false}, Case{"a*b*c", "aXbYc", true}, Case{"a*b*c", "aXbY", false}})
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(ZipTest, ArchiveHoldsTheFolderRegularFilesUnderBareNames) {
    TempFolder t;
    MakePageFolder(t);
    std::vector<int> percents;
    const ZipResult r =
        ZipForSending((t / "df/page1/*.*").string(), t / "send.zip", [&](int p) { percents.push_back(p); });
    ASSERT_TRUE(r.ok) << r.error;
    const auto entries = ReadZip(t / "send.zip");
    EXPECT_EQ(entries, (std::map<std::string, std::string>{{"HTMLBuffer.htm", "<p>page</p>"},
                                                           {"logo.gif", std::string("GIF89a\0\1", 8)},
                                                           {"noext", "n"}}));
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);

    // A second job leaves only its own files.
    t.write("other/one.txt", "1");
    ASSERT_TRUE(ZipForSending((t / "other/*.*").string(), t / "send.zip", {}).ok);
    EXPECT_EQ(ReadZip(t / "send.zip"), (std::map<std::string, std::string>{{"one.txt", "1"}}));
}

TEST(ZipTest, NothingMatchingMakesNoArchive) {
    TempFolder t;
    t.write("send.zip", "old archive");
    t.write("empty/.keep", "");
    for (const std::string& wildcard :
         {(t / "empty/*.htm").string(), (t / "missing/*.*").string(), std::string("None")}) {
        const ZipResult r = ZipForSending(wildcard, t / "send.zip", {});
        EXPECT_FALSE(r.ok) << wildcard;
        EXPECT_NE(r.error.find(wildcard), std::string::npos);
        EXPECT_FALSE(fs::exists(t / "send.zip"));
    }
}

TEST(MailTest, ArgumentsAreOneEachWithTheSubjectTextAndFile) {
    TempFolder t;
    t.write("sendto.txt", "clip text");
    StandInMail mail;
    ToolCommand c;
    c.attachmentName = "Editor; rm -rf ~.txt";
    c.sourceUrl = "http://example.org/?a=1&b='2'";
    const MailOutcome out = SendByMail({kMailSubject, MailBody(c), t / "sendto.txt"});
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(mail.arguments(), (QStringList{"--utf8", "--subject", "hi ", "--body",
                                             "Editor; rm -rf ~.txt\nFrom: http://example.org/?a=1&b='2'", "--attach",
                                             QString::fromStdString((t / "sendto.txt").string())}));
}

TEST(MailTest, MissingProgramOrNoMailProgramSaysWhereTheFileIs) {
    TempFolder t;
    t.write("send.zip", "z");
    const MailRequest request{kMailSubject, "x", t / "send.zip"};
    const MailOutcome missing = SendByMail(request, QString::fromStdString((t / "no-such-xdg-email").string()));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.message.contains("xdg-utils"));
    EXPECT_TRUE(missing.message.contains(QString::fromStdString((t / "send.zip").string())));

    StandInMail failing(3);
    const MailOutcome failed = SendByMail(request);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.message.contains("No mail program"));
    EXPECT_TRUE(failed.message.contains(QString::fromStdString((t / "send.zip").string())));

    const MailOutcome noFile = SendByMail({kMailSubject, "x", "None"});
    EXPECT_FALSE(noFile.ok);
    EXPECT_TRUE(noFile.message.contains("None"));
}

TEST(MailTest, AttachmentGetsTheNameTheMailShows) {
    TempFolder t;
    t.write("sendto.txt", "clip");
    const fs::path named = AttachmentUnderName(t / "sendto.txt", "Terminal.txt", t.path());
    EXPECT_EQ(named.filename(), "Terminal.txt");
    EXPECT_EQ(t.read(fs::relative(named, t.path()).string()), "clip");
    // Not a plain name: the file as it is.
    for (const char* name : {"", "a/b.txt", "..", "sendto.txt"})
        EXPECT_EQ(AttachmentUnderName(t / "sendto.txt", name, t.path()), t / "sendto.txt") << name;
    EXPECT_EQ(AttachmentUnderName(t / "sendto.txt", ".txt", t.path()).filename(), ".txt");  // empty source window
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.write("df/clip.inx", "");
        fs::create_directories(t / "tmp");
    }
    StartupOutcome Run() {
        return RunToolStartup({DefaultEnv(), t / "df", t / "tmp", QStringLiteral("xdg-email"), {}, {}});
    }
    ToolCommand Read() { return ReadToolCommand(DefaultEnv(), t / "df" / kCommandFileName); }
    void Write(const ToolCommand& c) { ASSERT_TRUE(WriteMailCommand(DefaultEnv(), t / "df" / kCommandFileName, c)); }
    TempFolder t;
};

TEST_F(StartupTest, NoCommandOrOtherActionsOpenTheBackupWindow) {
    StandInMail mail;
    EXPECT_TRUE(Run().backupWindow);
    EXPECT_EQ(Read().action, kActionBackup);
    for (int action : {0, 4, 7}) {
        Write({action, "a", "b", "c"});
        EXPECT_TRUE(Run().backupWindow) << action;
    }
    EXPECT_FALSE(mail.called());
}

TEST_F(StartupTest, MailJobHandsTheFileOverAndLeavesActionFour) {
    t.write("df/sendto.txt", "the clip");
    for (int action : {2, 3}) {
        StandInMail mail;
        Write({action, (t / "df/sendto.txt").string(), "Editor.txt", " "});
        const StartupOutcome out = Run();
        EXPECT_FALSE(out.backupWindow);
        EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
        ASSERT_TRUE(mail.called()) << action;
        EXPECT_EQ(mail.value("--subject"), "hi ");
        EXPECT_EQ(mail.value("--body").section('\n', 0, 0), "Editor.txt");
        EXPECT_TRUE(mail.value("--body").section('\n', 1).startsWith("From: "));
        EXPECT_TRUE(mail.value("--attach").endsWith("/Editor.txt"));
        const ToolCommand after = Read();
        EXPECT_EQ(after.action, kActionBackup);
        EXPECT_EQ(after.zipFile, (t / "df/sendto.txt").string());
        EXPECT_EQ(after.attachmentName, "Editor.txt");
    }
}

TEST_F(StartupTest, ZipJobMailsTheArchiveUnderItsName) {
    MakePageFolder(t);
    fs::create_directories(t / "tmp");
    StandInMail mail;
    Write({1, (t / "df/page1/*.*").string(), "page1.zip", "http://example.org/"});
    const StartupOutcome out = Run();
    ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    EXPECT_EQ(mail.value("--body"), "page1.zip\nFrom: http://example.org/");
    const fs::path attached = mail.value("--attach").toStdString();
    EXPECT_EQ(attached.filename(), "page1.zip");
    EXPECT_EQ(ReadZip(attached).size(), 3u);
    EXPECT_EQ(ReadZip(t / "tmp/send.zip").size(), 3u);  // left in the temporary folder
    EXPECT_EQ(Read().action, kActionBackup);
}

TEST_F(StartupTest, FailedJobKeepsItsAction) {
    {
        StandInMail mail;
        Write({2, "None", "None", "None"});  // ZipFile missing from the file: "None"
        const StartupOutcome out = Run();
        EXPECT_FALSE(out.error.isEmpty());
        EXPECT_FALSE(mail.called());
        EXPECT_EQ(Read().action, 2);
    }
    {
        StandInMail mail(3);  // no mail program set up
        t.write("df/sendto.txt", "x");
        Write({2, (t / "df/sendto.txt").string(), "a.txt", " "});
        EXPECT_TRUE(Run().error.contains("No mail program"));
        EXPECT_EQ(Read().action, 2);
    }
    {
        StandInMail mail;
        Write({1, (t / "df/nothing/*.*").string(), "x.zip", " "});
        EXPECT_FALSE(Run().error.isEmpty());
        EXPECT_FALSE(mail.called());
        EXPECT_EQ(Read().action, 1);
    }
}
