/*
 * Tests the mail tool's pieces and their use together. Wildcard matching and ZipForSending build
 * the archive; MailBody, AttachmentUnderName and SendByMail hand a file to xdg-email.
 * RunToolStartup reads the command file, runs its job and decides whether the backup window opens.
 * StandInMail puts a recording xdg-email first on PATH so the exact arguments can be checked, and
 * the mailto handler comes from a lambda or from XDG desktop entries. A job that succeeds leaves
 * the backup action in the command file; a failed one keeps its own action.
 */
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
    // An archive that cannot be opened gives an empty map, which compares unequal to any expected
    // contents.
    std::map<std::string, std::string> out;
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, i, 0, &st);
        // Each entry is read whole into a string sized from its stat, so content with NUL bytes
        // survives.
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, i, 0);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        // Keys are the stored entry names, so a kept folder part would show in the comparison.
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
    // outside.txt lies outside the page folder. The link to it and the sub folder inside page1
    // must not reach the archive.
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
    // "*.*" also matches a name without a dot, and case is ignored. "?" takes exactly one
    // character. Each '*' spans any run, but the pattern must reach the end of the name.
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
    // The wildcard's folder part picks the folder and "*.*" its files; progress percents go to the
    // callback and end at 100.
    const ZipResult r =
        ZipForSending((t / "df/page1/*.*").string(), t / "send.zip", [&](int p) { percents.push_back(p); });
    ASSERT_TRUE(r.ok) << r.error;
    const auto entries = ReadZip(t / "send.zip");
    // Only the three regular files appear, under bare names: sub/inner.css and the symlink
    // link.txt are left out.
    EXPECT_EQ(entries, (std::map<std::string, std::string>{{"HTMLBuffer.htm", "<p>page</p>"},
                                                           {"logo.gif", std::string("GIF89a\0\1", 8)},
                                                           {"noext", "n"}}));
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);

    // A second job leaves only its own files.
    t.write("other/one.txt", "1");
    // An empty callback is accepted, and the archive is rebuilt rather than added to.
    ASSERT_TRUE(ZipForSending((t / "other/*.*").string(), t / "send.zip", {}).ok);
    EXPECT_EQ(ReadZip(t / "send.zip"), (std::map<std::string, std::string>{{"one.txt", "1"}}));
}

TEST(ZipTest, NothingMatchingMakesNoArchive) {
    TempFolder t;
    t.write("send.zip", "old archive");
    t.write("empty/.keep", "");
    // An empty folder, a missing folder and "None" each fail with the wildcard in the error. The
    // old send.zip is gone after the first call, and none is made.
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
    // The name and URL hold shell characters, yet each reaches the program as one argument,
    // exactly as given; kMailSubject arrives as "hi ".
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
    // The second argument names the program to run. A path that does not exist gives a message
    // pointing to xdg-utils and naming the file to send by hand.
    const MailOutcome missing = SendByMail(request, QString::fromStdString((t / "no-such-xdg-email").string()));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.message.contains("xdg-utils"));
    EXPECT_TRUE(missing.message.contains(QString::fromStdString((t / "send.zip").string())));

    StandInMail failing(3);
    const MailOutcome failed = SendByMail(request);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.message.contains("No mail program"));
    EXPECT_TRUE(failed.message.contains(QString::fromStdString((t / "send.zip").string())));

    // An attachment path of "None" fails, and the message names it.
    const MailOutcome noFile = SendByMail({kMailSubject, "x", "None"});
    EXPECT_FALSE(noFile.ok);
    EXPECT_TRUE(noFile.message.contains("None"));
}

TEST(MailTest, AttachmentGetsTheNameTheMailShows) {
    TempFolder t;
    t.write("sendto.txt", "clip");
    // A plain name gives a copy with that name in the given folder, with the contents unchanged.
    const fs::path named = AttachmentUnderName(t / "sendto.txt", "Terminal.txt", t.path());
    EXPECT_EQ(named.filename(), "Terminal.txt");
    EXPECT_EQ(t.read(fs::relative(named, t.path()).string()), "clip");
    // Not a plain name: the file as it is.
    for (const char* name : {"", "a/b.txt", "..", "sendto.txt"})
        EXPECT_EQ(AttachmentUnderName(t / "sendto.txt", name, t.path()), t / "sendto.txt") << name;
    // A name that is only an extension still counts as plain and gets its copy.
    EXPECT_EQ(AttachmentUnderName(t / "sendto.txt", ".txt", t.path()).filename(), ".txt");  // empty source window
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.write("df/clip.inx", "");
        fs::create_directories(t / "tmp");
    }
    // Uses df as the data folder and tmp as the temporary folder, and xdg-email as found on PATH.
    // The handler is read when the lambda runs, so a test can change it between runs.
    StartupOutcome Run() {
        return RunToolStartup(
            {DefaultEnv(), t / "df", t / "tmp", QStringLiteral("xdg-email"), {}, {}, [this] { return handler; }});
    }
    ToolCommand Read() { return ReadToolCommand(DefaultEnv(), t / "df" / kCommandFileName); }
    void Write(const ToolCommand& c) { ASSERT_TRUE(WriteMailCommand(DefaultEnv(), t / "df" / kCommandFileName, c)); }
    TempFolder t;
    std::string handler = "mailer.desktop";  // the desktop's program for mail addresses
};

TEST_F(StartupTest, NoCommandOrOtherActionsOpenTheBackupWindow) {
    StandInMail mail;
    // Without a command file the backup window opens, and afterwards the file reads as the backup
    // action.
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
        // Actions 2 and 3 both mail a copy named Editor.txt, with a body of that name and a From
        // line. Only the action then becomes backup; the other fields stay.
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
    // Action 1 zips the page folder's three regular files and mails the archive as page1.zip.
    Write({1, (t / "df/page1/*.*").string(), "page1.zip", "http://example.org/"});
    const StartupOutcome out = Run();
    ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    EXPECT_EQ(mail.value("--body"), "page1.zip\nFrom: http://example.org/");
    const fs::path attached = mail.value("--attach").toStdString();
    EXPECT_EQ(attached.filename(), "page1.zip");
    EXPECT_EQ(ReadZip(attached).size(), 3u);
    // In a folder of its own that only this user can enter, not a fixed
    // name in the shared temporary folder.
    EXPECT_FALSE(fs::exists(t / "tmp/send.zip"));
    fs::path own = attached.parent_path();
    while (own.parent_path() != t / "tmp") own = own.parent_path();
    EXPECT_EQ(own.filename().string().rfind("ravelin-mail-", 0), 0u) << own;
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(ReadZip(own / "send.zip").size(), 3u);
    EXPECT_EQ(Read().action, kActionBackup);
}

TEST_F(StartupTest, TheMailCarriesTheTitleAndTheClipsText) {
    StandInMail mail;
    // The text is long enough to be cut. The body keeps its start, stays under kMailTextLimit plus
    // 100 bytes, and marks the cut with "[...]" before the usual name and From lines.
    const std::string longText = "first line\n" + std::string(5000, 'x') + "\xc3\xa9";
    t.write("df/sendto.txt", longText);
    ToolCommand c{2, (t / "df/sendto.txt").string(), "Editor.txt", " "};
    // The trailing carriage return is dropped before --subject, and the text file's contents go
    // ahead of the usual body.
    c.subject = "Meeting notes\r";
    c.textFile = (t / "df/sendto.txt").string();
    Write(c);
    const StartupOutcome out = Run();
    ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    EXPECT_EQ(mail.value("--subject"), "Meeting notes");
    const std::string body = mail.value("--body").toStdString();
    EXPECT_EQ(body.rfind("first line\nxxx", 0), 0u);
    EXPECT_LT(body.size(), kMailTextLimit + 100);
    EXPECT_NE(body.find("[...]\n\nEditor.txt\nFrom: "), std::string::npos) << body.substr(body.size() - 40);
}

TEST_F(StartupTest, WithoutAMailProgramTheFolderOfTheFileIsOpened) {
    t.write("df/sendto.txt", "the clip");
    // An empty handler and one whose entry lists WebBrowser both count as no usable mail program.
    // xdg-email is not run, and the error says why. A folder holding Editor.txt is returned for
    // opening, and action 2 stays in the file.
    for (const std::string& h : {std::string(), std::string("browser.desktop")}) {
        SCOPED_TRACE(h);
        handler = h;
        t.write("data/applications/browser.desktop", "[Desktop Entry]\nName=Web\nCategories=Network;WebBrowser;\n");
        // Lets browser.desktop be found in the test's data folder; it is unset again right after
        // the run.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((t / "data").string()));
        StandInMail mail;
        Write({2, (t / "df/sendto.txt").string(), "Editor.txt", " "});
        const StartupOutcome out = Run();
        qunsetenv("XDG_DATA_HOME");
        EXPECT_FALSE(mail.called());
        EXPECT_TRUE(out.error.contains(h.empty() ? "No mail program" : "web browser")) << out.error.toStdString();
        ASSERT_FALSE(out.folderToOpen.empty());
        EXPECT_TRUE(fs::exists(out.folderToOpen / "Editor.txt"));
        EXPECT_EQ(Read().action, 2);
    }
}

// The desktop's own answer, from xdg-mime over a mimeapps.list.
TEST(MailHandlerTest, TheDesktopsMailtoHandlerIsJudgedByItsEntry) {
    TempFolder t;
    t.write("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=webby.desktop\n");
    t.write("data/applications/webby.desktop",
            "[Desktop Entry]\nType=Application\nName=Webby\nExec=true %u\nCategories=Network;WebBrowser;\n"
            "MimeType=x-scheme-handler/mailto;\n");
    t.write("data/applications/post.desktop", "[Desktop Entry]\nType=Application\nName=Post\nExec=true %u\n"
                                              "Categories=Network;Email;\nMimeType=x-scheme-handler/mailto;\n");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME"), oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((t / "config").string()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((t / "data").string()));
    // The default comes from the mimeapps.list under XDG_CONFIG_HOME. Both variables are restored
    // before the skip or any check, so they are never left changed.
    const std::string webby = QueryMailtoHandler();
    t.write("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=post.desktop\n");
    const std::string post = QueryMailtoHandler();
    const QString webbyProblem = MailHandlerProblem(webby, ReadDesktopEntry(webby));
    const QString postProblem = MailHandlerProblem(post, ReadDesktopEntry(post));
    qputenv("XDG_CONFIG_HOME", oldConfig);
    qputenv("XDG_DATA_HOME", oldData);
    // An empty answer is taken to mean xdg-mime is missing, and the rest is skipped.
    if (webby.empty()) GTEST_SKIP() << "xdg-mime is not installed";
    EXPECT_EQ(webby, "webby.desktop");
    // An entry in the WebBrowser category is a problem and one in Email is not; an empty name with
    // no entry is a problem too.
    EXPECT_TRUE(webbyProblem.contains("web browser")) << webbyProblem.toStdString();
    EXPECT_EQ(post, "post.desktop");
    EXPECT_TRUE(postProblem.isEmpty()) << postProblem.toStdString();
    EXPECT_FALSE(MailHandlerProblem("", "").isEmpty());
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
