// The page grab with a live browser: headless Chromium (or Firefox) loads a
// page from a loopback server into a cache folder of the test's own, the
// server stops, the page's HTML is copied as the browser offers it, and the
// real program rebuilds the page from that cache when its HTML tab shows
// the clip (Auto Grab), without a single connection to the server.
#include "loopback_http_server.h"
#include "store/clip_index_file.h"
#include "support/x11/x_session.h"
#include "web/page_folder.h"
#include "window_picture.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace sb::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kProgram = SB_E2E_SCRAPBINDER;
const fs::path kScreenshot = SB_E2E_SCREENSHOT_FILE;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Gzip(const std::string& data) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out(deflateBound(&z, data.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

std::string Brotli(const std::string& data) {
    std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                               reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data())))
        return {};
    out.resize(size);
    return out;
}

// A picture with a checked pattern, as a PNG file.
std::string Picture(QRgb colour) {
    QImage image(160, 100, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, ((x / 20 + y / 20) % 2) ? colour : qRgb(250, 250, 250));
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return bytes.toStdString();
}

// The page and its files as the server means them.
const std::string kPage =
    "<!DOCTYPE html>\n<HTML><HEAD><TITLE>Grab test page</TITLE>\n"
    "<LINK rel=\"stylesheet\" href=\"style.css\"></HEAD>\n"
    "<BODY><H1>Grab test page</H1>\n<P>A style sheet and two pictures, rebuilt from the browser's cache.</P>\n"
    "<IMG src=\"pics/red.png\" alt=\"red\"> <IMG src=\"blue.png\" alt=\"blue\">\n</BODY></HTML>\n";
const QRgb kPageBackground = qRgb(0xff, 0xf4, 0xd6);
const QRgb kRed = qRgb(200, 40, 40);
const QRgb kBlue = qRgb(40, 70, 200);
const std::string kStyle =
    "body { background: #fff4d6; font-family: sans-serif; }\n"
    "h1 { color: #1d4e89; border-bottom: 4px solid #1d4e89; }\n"
    "img { border: 4px solid #333333; margin: 8px; }\n";

bool HasColour(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) return true;
    return false;
}

// Chromium with a profile and a disk cache of its own, loading `url` once
// and leaving its cache written when it exits.
CommandResult LoadInChromium(const XSession& x, const fs::path& chromium, const fs::path& folder,
                             const std::string& url) {
    RunOptions options;
    options.timeout = 60s;
    return x.run({chromium.string(), "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                  "--no-first-run", "--disable-background-networking", "--disable-component-update",
                  "--disable-sync", "--disable-quic", "--user-data-dir=" + (folder / "profile").string(),
                  "--disk-cache-dir=" + (folder / "cache").string(),
                  "--screenshot=" + (folder / "shot.png").string(), "--window-size=800,600", url},
                 options);
}

// Firefox with a profile of its own whose disk cache lies in folder/cache.
CommandResult LoadInFirefox(const XSession& x, const fs::path& firefox, const fs::path& folder,
                            const std::string& url) {
    fs::create_directories(folder / "profile");
    std::ofstream(folder / "profile" / "user.js")
        << "user_pref(\"browser.cache.disk.parent_directory\", \"" << (folder / "cache").string() << "\");\n";
    RunOptions options;
    options.timeout = 60s;
    return x.run({firefox.string(), "--headless", "-no-remote", "-profile", (folder / "profile").string(),
                  "--screenshot", (folder / "shot.png").string(), url},
                 options);
}

enum class Browser { Chromium, Firefox };

// Loads the test page in the browser, stops the server, copies the page as
// the browser offers it and lets the real program grab and show it.
void CacheCopyAndGrab(Browser kind) {
    std::vector<std::string> missing = XSession::missingTools();
    if (findExecutable("xdotool").empty()) missing.push_back("xdotool");
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << join(missing, ", ");
    const char* name = kind == Browser::Chromium ? "chromium" : "firefox-esr";
    const fs::path browserProgram = findExecutable(name);
    if (browserProgram.empty()) {
        // scripts/install-deps.sh installs it: missing in CI is a fault.
        if (std::getenv("CI") != nullptr) FAIL() << name << " is not installed";
        GTEST_SKIP() << "not installed: " << name;
    }

    const std::string red = Picture(kRed);
    const std::string blue = Picture(kBlue);
    LoopbackHttpServer server({
        {"/index.html", {"text/html", kPage, ""}},
        {"/style.css", {"text/css", kStyle, ""}},
        {"/pics/red.png", {"image/png", Gzip(red), "gzip"}},
        {"/blue.png", {"image/png", Brotli(blue), "br"}},
    });
    const std::string pageUrl = server.url("/index.html");

    XSession x;
    test::TempFolder browser;
    const CommandResult load = kind == Browser::Chromium ? LoadInChromium(x, browserProgram, browser.path(), pageUrl)
                                                         : LoadInFirefox(x, browserProgram, browser.path(), pageUrl);
    const std::string served = join(server.requests(), "\n");
    ASSERT_TRUE(load.ok()) << load.describe() << "\nrequests:\n" << served;
    for (const char* path : {"GET /style.css ", "GET /pics/red.png ", "GET /blue.png "})
        ASSERT_NE(served.find(path), std::string::npos) << path << "was not asked for:\n" << served;
    server.stop();

    // The program searches the test's cache only, never the user's.
    TempDataFolder data;
    data.write("option.ini", std::string("[PageGrab]\nCaches=") + (kind == Browser::Chromium ? "chromium:" : "firefox:") +
                                 (browser.path() / "cache").string() + "\n");
    auto app = x.startProgram(kProgram, {"--data-folder", data.path().string()});
    ASSERT_TRUE(waitFor([&] { return !app.running() || x.windowsTitled("Scrapbinder").size() == 1; }, 30s))
        << app.output();
    ASSERT_TRUE(app.running()) << app.output();
    const unsigned long mainWindow = x.windowsTitled("Scrapbinder").front();

    // The copy, as a browser offers a selection of the page: the addresses
    // made absolute, except one relative reference into a sub-folder.
    const std::string copied =
        "<LINK rel=\"stylesheet\" href=\"" + server.url("/style.css") +
        "\"><H1>Grab test page</H1><P>A style sheet and two pictures, rebuilt from the browser's cache.</P>"
        "<IMG src=\"pics/red.png\" alt=\"red\"> <IMG src=\"" + server.url("/blue.png") + "\" alt=\"blue\">";
    const std::string title = kind == Browser::Chromium ? "Grab test page - Chromium" : "Grab test page - Firefox";
    TestWindow page(x, title);
    ASSERT_TRUE(waitFor([&] { return !x.windowsTitled(title).empty(); }, 10s));
    // Firefox names the page in UTF-16.
    std::string mozUrl;
    for (char c : pageUrl) mozUrl += std::string{c, '\0'};
    const ClipFormat source = kind == Browser::Chromium ? ClipFormat{"chromium/x-source-url", pageUrl}
                                                        : ClipFormat{"text/x-moz-url-priv", mozUrl};
    x.activateWindow(page.id());
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == page.id(); }, 10s));
    auto count = [&] { return store::CountRecords(data / "clip.inx"); };
    // A copy made while the program still thinks its own window active is
    // ignored without a trace: copying again is safe.
    for (int attempt = 0; attempt < 5 && count() < 1; ++attempt) {
        x.setClipboard({{"text/plain", "Grab test page\nA style sheet and two pictures."},
                        {"text/html", copied},
                        source});
        waitFor([&] { return count() >= 1; }, 3s);
    }
    ASSERT_EQ(count(), 1) << app.output();
    const auto records = store::ReadAllRecords(data / "clip.inx");
    ASSERT_TRUE(records && records->size() == 1);
    ASSERT_EQ(records->front().Kind, store::ckHtml);
    ASSERT_EQ(records->front().SourceUrl, pageUrl);
    const fs::path folder = data / web::PageFolderName(records->front());
    const fs::path pageFile = folder / web::kPageFileName;

    // The capture shows the clip on the text tab; the HTML tab is reached
    // with the keyboard from the (locked) viewer: Tab to the tab bar, then
    // Right. Showing it there grabs the page.
    x.activateWindow(mainWindow);
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == mainWindow; }, 10s));
    const auto g = x.windowGeometry(mainWindow);
    ASSERT_TRUE(g.has_value());
    const auto click = x.run({"xdotool", "mousemove", "--window", std::to_string(mainWindow),
                              std::to_string(g->width / 2), std::to_string(g->height - 90), "click", "1"});
    ASSERT_TRUE(click.ok()) << click.describe();
    const auto keys = x.run({"xdotool", "key", "--delay", "100", "Tab", "Right"});
    ASSERT_TRUE(keys.ok()) << keys.describe();
    ASSERT_TRUE(waitFor([&] { return fs::exists(pageFile); }, 30s)) << folder << "\n" << app.output();

    // Every file byte for byte as the server meant it, under the names the
    // page now refers to.
    EXPECT_EQ(ReadFile(folder / "style.css"), kStyle);
    EXPECT_EQ(ReadFile(folder / "red.png"), red);
    EXPECT_EQ(ReadFile(folder / "blue.png"), blue);
    const std::string grabbed = ReadFile(pageFile);
    for (const char* ref : {"href=\"style.css\"", "src=\"red.png\"", "src=\"blue.png\""})
        EXPECT_NE(grabbed.find(ref), std::string::npos) << ref << " in " << grabbed;
    EXPECT_EQ(grabbed.find("127.0.0.1"), std::string::npos) << grabbed;
    EXPECT_FALSE(server.connectionAttemptedSinceStop()) << "the grab connected to the stopped server";

    // The HTML tab shows the rebuilt page: the style sheet's background and
    // both pictures, read from the page folder. The web view's engine
    // starts with the first page it shows, and the window is made anew for
    // its drawing: look the window up each time.
    const bool screenshot = std::getenv("SB_E2E_SCREENSHOT") != nullptr;
    QImage shot;
    EXPECT_TRUE(waitFor(
        [&] {
            const auto windows = x.windowsTitled("Scrapbinder");
            shot = windows.size() == 1 ? WindowPicture(x.display(), windows.front()) : QImage();
            return HasColour(shot, kPageBackground) && HasColour(shot, kRed) && HasColour(shot, kBlue);
        },
        60s, 500ms))
        << "the HTML tab does not show the rebuilt page";
    if (screenshot) {
        // Larger, so that the pictures show whole.
        const auto windows = x.windowsTitled("Scrapbinder");
        ASSERT_EQ(windows.size(), 1u);
        (void)x.run({"xdotool", "windowsize", std::to_string(windows.front()), "900", "720"});
        std::this_thread::sleep_for(3s);
        shot = WindowPicture(x.display(), windows.front());
        fs::create_directories(kScreenshot.parent_path());
        EXPECT_TRUE(shot.save(QString::fromStdString(kScreenshot.string()), "PNG"));
    }
    EXPECT_FALSE(server.connectionAttemptedSinceStop()) << "the view connected to the stopped server";
}

TEST(PageGrabE2eTest, PageCachedByChromiumIsRebuiltWithoutTheNetwork) { CacheCopyAndGrab(Browser::Chromium); }

TEST(PageGrabE2eTest, PageCachedByFirefoxIsRebuiltWithoutTheNetwork) { CacheCopyAndGrab(Browser::Firefox); }

}  // namespace
}  // namespace sb::e2e
