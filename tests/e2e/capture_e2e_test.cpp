// The real program under Xvfb: what other programs put on the X clipboard
// ends up in the history index, the clip buffer and the image folder with
// the exact bytes the store's readers expect.
#include "store/clip_index_file.h"
#include "store/image_files.h"
#include "support/x11/x_session.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <array>

namespace sb::e2e {
namespace {

const std::filesystem::path kProgram = SB_E2E_SCRAPBINDER;

std::vector<store::ClipRecord> History(const TempDataFolder& data) {
    return store::ReadAllRecords(data / "clip.inx").value_or(std::vector<store::ClipRecord>{});
}

// Waits until the history holds `count` records; the program writes each
// record with one append, so a whole record means a finished capture.
::testing::AssertionResult WaitForHistory(const TempDataFolder& data, std::int64_t count, const ChildProcess& app) {
    if (waitFor([&] { return store::CountRecords(data / "clip.inx") >= count; }, 15s)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "history has " << store::CountRecords(data / "clip.inx")
                                         << " records, expected " << count << "; program output:\n"
                                         << app.output();
}

// The content block of a text-like clip: the text, a NUL and one spare byte,
// with the HTML block (if any) right behind it.
void ExpectContentBlock(const std::string& buffer, const store::ClipRecord& r, const std::string& text) {
    ASSERT_GE(r.ContentOffset, 0);
    ASSERT_LE(static_cast<std::size_t>(r.HtmlOffset), buffer.size());
    EXPECT_EQ(r.HtmlOffset, r.ContentOffset + static_cast<std::int32_t>(text.size()) + 2);
    EXPECT_EQ(buffer.substr(static_cast<std::size_t>(r.ContentOffset), text.size()), text);
    EXPECT_EQ(buffer.at(static_cast<std::size_t>(r.ContentOffset) + text.size()), '\0');
}

std::string HtmlBlock(const std::string& buffer, const store::ClipRecord& r) {
    if (r.HtmlOffset < 0 || r.HtmlLength < 0 ||
        static_cast<std::size_t>(r.HtmlOffset) + static_cast<std::size_t>(r.HtmlLength) > buffer.size())
        return "<HTML block outside the buffer>";
    return buffer.substr(static_cast<std::size_t>(r.HtmlOffset), static_cast<std::size_t>(r.HtmlLength));
}

// A picture whose corners tell whether rows and colours survived the trip.
QImage TestPicture() {
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            image.setPixel(x, y, qRgb(10, 20, 230));               // top left: blue
            image.setPixel(576 + x, 432 + y, qRgb(20, 210, 30));  // bottom right: green
        }
    }
    return image;
}

std::string PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return bytes.toStdString();
}

std::array<int, 3> Pixel(const store::RgbImage& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                           static_cast<std::size_t>(x)) * 3;
    return {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

TEST(CaptureE2eTest, CopiesOfOtherProgramsBecomeClips) {
    if (const auto missing = XSession::missingTools(); !missing.empty())
        GTEST_SKIP() << "not installed: " << join(missing, ", ");
    XSession x;
    // With a tray the main window stays hidden; without one it is shown, and
    // the editor window below is activated over it either way.
    if (!findExecutable("trayer").empty()) x.startTray();
    TempDataFolder data;

    // Something is on the clipboard before the start: the program empties
    // the clipboard when it begins to watch it, which tells that it is up.
    x.xclipSet("text/plain", "copied before the start");
    auto app = x.startProgram(kProgram, {"--data-folder", data.path().string()});
    ASSERT_TRUE(waitFor(
        [&] { return !app.running() || (x.clipboardOwner() == 0 && std::filesystem::exists(data / "clip.inx")); },
        30s))
        << app.output();
    ASSERT_TRUE(app.running()) << app.output();
    EXPECT_EQ(store::CountRecords(data / "clip.inx"), 0) << "what was there before the start is not a copy";

    TestWindow editor(x, "Notes editor");
    ASSERT_TRUE(waitFor([&] { return !x.windowsTitled("Notes editor").empty(); }, 10s));
    x.activateWindow(editor.id());
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == editor.id(); }, 10s));

    std::int64_t count = 0;

    {
        SCOPED_TRACE("plain text");
        const std::string text = "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\n  second line ";
        // Without a tray the main window was active a moment ago, and the
        // program sees its focus go one turn of its event loop late; a copy
        // ignored as its own leaves no trace, so copying again is safe.
        ++count;
        for (int attempt = 0; attempt < 5 && store::CountRecords(data / "clip.inx") < count; ++attempt) {
            x.xclipSet("text/plain", text);
            waitFor([&] { return store::CountRecords(data / "clip.inx") >= count; }, 3s);
        }
        ASSERT_TRUE(WaitForHistory(data, count, app));
        ASSERT_EQ(store::CountRecords(data / "clip.inx"), count);
        const store::ClipRecord r = History(data).back();
        EXPECT_EQ(r.Kind, store::ckText);
        EXPECT_EQ(r.Title, "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln..second line..");
        EXPECT_EQ(r.ContentOffset, 0);
        ExpectContentBlock(data.read("clipsave.buf"), r, text);
        EXPECT_EQ(r.HtmlLength, 0);
        EXPECT_EQ(r.CategoryIndex, store::ciUnfiledText);
        EXPECT_EQ(r.HotkeyIndex, -1);
        EXPECT_FALSE(r.DateText.empty());
        EXPECT_EQ(r.SourceWindow, "Notes editor");
        EXPECT_EQ(r.SourceUrl, "");
    }

    {
        SCOPED_TRACE("HTML from a page");
        const std::string plain = "Release notes\nAll fixed";
        const std::string fragment = "<h1>Release notes</h1><p>All <b>fixed</b></p>";
        const std::string url = "https://example.org/news/release?id=7";
        x.setClipboard({{"text/plain", plain}, {"text/html", fragment}, {"chromium/x-source-url", url}});
        ASSERT_TRUE(WaitForHistory(data, ++count, app));
        const store::ClipRecord r = History(data).back();
        const std::string buffer = data.read("clipsave.buf");
        EXPECT_EQ(r.Kind, store::ckHtml);
        EXPECT_EQ(r.Title, "Release notes..All fixed..");
        EXPECT_EQ(r.SourceUrl, url);
        ExpectContentBlock(buffer, r, plain);
        // The block starts with the line end of the "SourceURL:" line; a bare
        // fragment comes wrapped in a document with its fragment marks.
        EXPECT_EQ(HtmlBlock(buffer, r), "\r\n<html><body>\r\n<!--StartFragment-->" + fragment +
                                            "<!--EndFragment-->\r\n</body>\r\n</html>");
        EXPECT_EQ(static_cast<std::size_t>(r.HtmlOffset) + static_cast<std::size_t>(r.HtmlLength), buffer.size())
            << "the HTML block is the last thing appended";
        EXPECT_EQ(r.CategoryIndex, store::ciUnfiledText);
    }

    {
        SCOPED_TRACE("HTML without a page address");
        const std::string plain = "Local page";
        const std::string html = "<!DOCTYPE html>\n<html><head><title>t</title></head><body><p>Local page</p></body></html>";
        x.setClipboard({{"text/plain", plain}, {"text/html", html}});
        ASSERT_TRUE(WaitForHistory(data, ++count, app));
        const store::ClipRecord r = History(data).back();
        const std::string buffer = data.read("clipsave.buf");
        EXPECT_EQ(r.Kind, store::ckHtml);
        EXPECT_EQ(r.SourceUrl, "");
        ExpectContentBlock(buffer, r, plain);
        EXPECT_EQ(HtmlBlock(buffer, r), html.substr(html.find("<html")));
    }

    {
        SCOPED_TRACE("rich text");
        const std::string rtf =
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}\\f0\\pard Rich \\b bold\\b0  words\\par "
            "Second line}";
        x.setClipboard({{"text/rtf", rtf}, {"text/plain", "the plain text is not used"}});
        ASSERT_TRUE(WaitForHistory(data, ++count, app));
        const store::ClipRecord r = History(data).back();
        EXPECT_EQ(r.Kind, store::ckRtf);
        EXPECT_EQ(r.Title, "Rich bold words..Second line..");
        ExpectContentBlock(data.read("clipsave.buf"), r, rtf);
        EXPECT_EQ(r.HtmlLength, 0);
        EXPECT_EQ(r.CategoryIndex, store::ciUnfiledText);
    }

    {
        SCOPED_TRACE("picture");
        const auto bufferSize = std::filesystem::file_size(data / "clipsave.buf");
        x.xclipSet("image/png", PngBytes(TestPicture()));
        ASSERT_TRUE(WaitForHistory(data, ++count, app));
        const store::ClipRecord r = History(data).back();
        EXPECT_EQ(r.Kind, store::ckBitmap);
        EXPECT_EQ(r.Title, "Image0");
        EXPECT_EQ(r.SizeText, "640x480");
        EXPECT_EQ(r.ContentOffset, 0);
        EXPECT_EQ(r.HtmlOffset, 0);
        EXPECT_EQ(r.HtmlLength, 0);
        EXPECT_EQ(r.CategoryIndex, store::ciUnfiledImage);
        EXPECT_EQ(r.HotkeyIndex, -1);
        EXPECT_FALSE(r.DateText.empty());
        EXPECT_EQ(std::filesystem::file_size(data / "clipsave.buf"), bufferSize) << "pictures stay out of the buffer";
        const auto bmp = store::DecodeBmp(data.read("Image/Image0.BMP"));
        ASSERT_TRUE(bmp.has_value()) << "Image/Image0.BMP is not a readable BMP";
        EXPECT_EQ(bmp->width, 640);
        EXPECT_EQ(bmp->height, 480);
        EXPECT_EQ(Pixel(*bmp, 5, 5), (std::array<int, 3>{10, 20, 230}));
        EXPECT_EQ(Pixel(*bmp, 320, 240), (std::array<int, 3>{200, 30, 40}));
        EXPECT_EQ(Pixel(*bmp, 635, 475), (std::array<int, 3>{20, 210, 30}));
    }

    {
        SCOPED_TRACE("password manager");
        const std::string password = "hunter2-Pa55word";
        x.setClipboard({{"text/plain", password}, {"x-kde-passwordManagerHint", "secret"}});
        // The next ordinary copy is captured; had the secret been kept, it
        // would have come first.
        x.xclipSet("text/plain", "after the password");
        ASSERT_TRUE(WaitForHistory(data, ++count, app));
        const auto history = History(data);
        ASSERT_EQ(static_cast<std::int64_t>(history.size()), count);
        EXPECT_EQ(history.back().Title, "after the password..");
        EXPECT_EQ(data.read("clipsave.buf").find(password), std::string::npos);
    }

    {
        SCOPED_TRACE("second start");
        auto second = x.startProgram(kProgram, {"--data-folder", data.path().string()});
        ASSERT_TRUE(second.waitExit(15s)) << "a second start on the same data folder must end at once";
        EXPECT_EQ(second.exitCode(), 0) << second.output();
        EXPECT_TRUE(app.running()) << app.output();
        // The first one still captures.
        x.xclipSet("text/plain", "still watching");
        ASSERT_TRUE(WaitForHistory(data, ++count, app));
        EXPECT_EQ(History(data).back().Title, "still watching..");
    }
}

}  // namespace
}  // namespace sb::e2e
