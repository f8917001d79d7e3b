#include "export/handoff.h"
#include "export/category_page.h"
#include "store/data_folder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace sb::exporting;
using sb::store::ClipRecord;
using sb::store::DefaultEnv;
using sb::test::TempFolder;
namespace fs = std::filesystem;

TEST(HandoffTest, MailClipNamesTheAttachmentAfterTheSourceWindow) {
    ClipRecord clip;
    clip.SourceWindow = "Editor - notes.txt";
    auto c = MailClipCommand("/df", clip);
    EXPECT_EQ(c.action, 2);
    EXPECT_EQ(c.zipFile, "/df/sendto.txt");
    EXPECT_EQ(c.attachmentName, "Editor - notes.txt.txt");
    EXPECT_EQ(c.sourceUrl, " ");
    clip.SourceWindow.clear();
    EXPECT_EQ(MailClipCommand("/df", clip).attachmentName, ".txt");
}

TEST(HandoffTest, MailPageZipsAGrabbedPageElseMailsTheScratchPage) {
    TempFolder t;
    ClipRecord clip;
    clip.Kind = sb::store::ckHtml;
    clip.SourceWindow = "News - Browser";
    clip.DateText = "1/2/2024 10:11:12";
    clip.SourceUrl = "http://example.org/news";

    auto notGrabbed = MailPageCommand(DefaultEnv(), t.path(), clip);
    EXPECT_EQ(notGrabbed.action, 2);
    EXPECT_EQ(fs::path(notGrabbed.zipFile).filename(), "HTMLBuffer.htm");
    EXPECT_EQ(notGrabbed.attachmentName.substr(notGrabbed.attachmentName.size() - 4), ".htm");
    EXPECT_EQ(notGrabbed.sourceUrl, "http://example.org/news");

    const std::string name = notGrabbed.attachmentName.substr(0, notGrabbed.attachmentName.size() - 4);
    t.write(name + "/htmlbuffer.HTM", "<p>");  // grabbed, in another spelling
    auto grabbed = MailPageCommand(DefaultEnv(), t.path(), clip);
    EXPECT_EQ(grabbed.action, 1);
    EXPECT_EQ(grabbed.zipFile, (t / name / "*.*").string());
    EXPECT_EQ(grabbed.attachmentName, name + ".zip");
}

TEST(HandoffTest, ExportFormatFollowsTheClipKind) {
    struct Case {
        std::int32_t kind;
        ExportContent content;
        const char* extension;
    };
    for (const Case c : {Case{0, ExportContent::PlainText, ".txt"}, Case{1, ExportContent::RichText, ".rtf"},
                         Case{2, ExportContent::PlainText, ".txt"}, Case{3, ExportContent::Bitmap, ".bmp"},
                         Case{4, ExportContent::RichText, ".rtf"}}) {
        const ExportFormat f = ExportFormatFor(c.kind);
        EXPECT_EQ(f.content, c.content) << c.kind;
        EXPECT_EQ(f.extension, c.extension);
        EXPECT_NE(f.filter.find(std::string("*") + c.extension), std::string::npos);
        EXPECT_NE(f.filter.find("All files (*)"), std::string::npos);
    }
    const ExportFormat txt = ExportFormatFor(0);
    EXPECT_EQ(WithDefaultExtension("/home/clipsave", txt), fs::path("/home/clipsave.txt"));
    EXPECT_EQ(WithDefaultExtension("/home/clipsave.log", txt), fs::path("/home/clipsave.log"));
    EXPECT_EQ(SupportMailLocation("a@b.org"), "mailto:a@b.org?subject=Scrapbinder Support");
}

TEST(CategoryPageTest, EscapesTextsAndEmbedsPictures) {
    EXPECT_EQ(Base64(""), "");
    EXPECT_EQ(Base64("f"), "Zg==");
    EXPECT_EQ(Base64("fo"), "Zm8=");
    EXPECT_EQ(Base64("foo"), "Zm9v");
    EXPECT_EQ(Base64("foobar"), "Zm9vYmFy");
    EXPECT_EQ(EscapeHtml("<a href=\"x\">&</a>\r\n"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;\n");

    TempFolder t;
    t.makeDataFolder();
    sb::store::DataFolder folder(DefaultEnv(), t.path());
    sb::store::ClipBuffer buffer = folder.Buffer();
    buffer.Open();
    auto add = [&](ClipRecord r, const std::string& text) {
        if (!text.empty()) {
            std::int64_t offset = 0, length = 0;
            ASSERT_TRUE(buffer.AppendViewerText(text, &offset, &length));
            r.ContentOffset = static_cast<std::int32_t>(offset);
            r.HtmlOffset = static_cast<std::int32_t>(offset + length);
        }
        ASSERT_TRUE(folder.History().Append(r));
    };
    ClipRecord a;
    a.Title = "First <clip>";
    a.DateText = "1/2/2024";
    add(a, "x < y & z");
    ClipRecord pic;
    pic.Kind = sb::store::ckBitmap;
    pic.Title = "Image1";
    t.write("Image/Image1.BMP", "foo");
    add(pic, "");
    ClipRecord gone = a;
    gone.Title = "Deleted one";
    gone.CategoryIndex = sb::store::ciDeleted;
    add(gone, "gone");

    const std::string page =
        CategoryPageHtml(folder, "History & more", folder.IndexPrefix(sb::store::ViewRole::History),
                         folder.ImageFolder(sb::store::ViewRole::History));
    EXPECT_NE(page.find("<title>History &amp; more</title>"), std::string::npos);
    EXPECT_NE(page.find("First &lt;clip&gt;"), std::string::npos);
    EXPECT_NE(page.find("<pre>x &lt; y &amp; z</pre>"), std::string::npos);
    EXPECT_NE(page.find("data:image/bmp;base64,Zm9v"), std::string::npos);
    EXPECT_EQ(page.find("Deleted one"), std::string::npos);
    EXPECT_LT(page.find("Image1"), page.find("First"));  // newest first
}
