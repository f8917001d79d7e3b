// The page grab with live browsers. Two ways in:
// - headless Chromium (or Firefox) loads a page from a loopback server into
//   a cache folder of the test's own, and the test puts a copy of the page's
//   HTML on the clipboard as a browser offers it;
// - Chromium or Firefox in a window shows the page, and the test selects
//   and copies it as a user does (a click, Ctrl+A, Ctrl+C), so that the
//   clipboard holds the browser's own HTML and address.
// Then the browser is closed, the server stops, and the real program
// rebuilds the page from that cache when its HTML tab shows the clip (Auto
// Grab), without a single connection to the server.
#include "loopback_http_server.h"
#include "store/clip_index_file.h"
#include "support/x11/x_session.h"
#include "web/html_tags.h"
#include "web/page_folder.h"
#include "window_picture.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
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
std::string Picture(QRgb colour, int width = 160, int height = 100) {
    QImage image(width, height, QImage::Format_RGB32);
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

// --- copies made by the browsers themselves -------------------------------

// A page as a site serves it: a style sheet, pictures in a sub-folder, a
// picture whose address has a query and no ending, a srcset and a picture
// element.
const std::string kRealPage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Grab test page</title>\n"
    "<link rel=\"stylesheet\" href=\"style.css\"></head>\n"
    "<body><h1>Grab test page</h1>\n<p>Pictures rebuilt from the browser's cache.</p>\n"
    "<p><img src=\"pics/red.png\" alt=\"red\"> <img src=\"pics/blue.png\" alt=\"blue\">\n"
    "<img src=\"getimg?id=42&amp;size=s\" alt=\"green\"></p>\n"
    "<p><img src=\"small.png\" srcset=\"small.png 1x, big.png 2x\" alt=\"small\">\n"
    "<picture><source srcset=\"pics/yellow.png\" type=\"image/png\"><img src=\"small.png\" alt=\"yellow\"></picture>"
    "</p>\n<p>The end of the page.</p>\n</body></html>\n";
const QRgb kGreen = qRgb(40, 160, 70);
const QRgb kPurple = qRgb(150, 60, 170);
const QRgb kYellow = qRgb(230, 200, 30);
const QRgb kOrange = qRgb(240, 130, 20);

// The browser in a window of its own, showing `url`, with a profile and a
// disk cache in `folder`.
ChildProcess StartBrowserWindow(XSession& x, Browser kind, const fs::path& program, const fs::path& folder,
                                const std::string& url) {
    if (kind == Browser::Chromium) {
        // As root (CI) Chromium runs only without its sandbox.
        return x.startProgram(program, {"--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
                                        "--no-default-browser-check", "--disable-background-networking",
                                        "--disable-component-update", "--disable-sync", "--disable-quic",
                                        "--password-store=basic", "--force-device-scale-factor=1",
                                        "--user-data-dir=" + (folder / "profile").string(),
                                        "--disk-cache-dir=" + (folder / "cache").string(), "--window-position=0,0",
                                        "--window-size=1000,740", url});
    }
    fs::create_directories(folder / "profile");
    std::ofstream prefs(folder / "profile" / "user.js");
    for (const auto& [name, value] : std::map<std::string, std::string>{
             {"browser.cache.disk.parent_directory", "\"" + (folder / "cache").string() + "\""},
             {"browser.shell.checkDefaultBrowser", "false"},
             {"browser.startup.homepage_override.mstone", "\"ignore\""},
             {"browser.aboutwelcome.enabled", "false"},
             {"datareporting.policy.dataSubmissionEnabled", "false"},
             {"toolkit.telemetry.reportingpolicy.firstRun", "false"},
             {"browser.sessionstore.resume_from_crash", "false"},
             {"layout.css.devPixelsPerPx", "\"1.0\""},
         })
        prefs << "user_pref(\"" << name << "\", " << value << ");\n";
    prefs.close();
    return x.startProgram(program, {"-no-remote", "-profile", (folder / "profile").string(), "-width", "1000",
                                    "-height", "740", url});
}

// The file names a saved page refers to for its pictures: every IMG SRC and
// every SRCSET candidate.
std::vector<std::string> PictureReferences(const std::string& page) {
    std::vector<std::string> out;
    web::ForEachTag(page, [&](const web::HtmlTag& tag) {
        for (const char* name : {"src", "srcset"}) {
            const web::HtmlAttribute* a = tag.Find(name);
            if (!a || !(tag.Is("img") || tag.Is("source"))) continue;
            std::string value = page.substr(a->valueStart, a->valueEnd - a->valueStart);
            if (std::string(name) == "src") {
                out.push_back(value);
                continue;
            }
            std::istringstream words(value);
            for (std::string word; words >> word;)
                if (word.find_first_not_of("0123456789.x,w") != std::string::npos) {
                    while (!word.empty() && word.back() == ',') word.pop_back();
                    out.push_back(word);
                }
        }
    });
    return out;
}

// The browser shows the page, the test copies it with the keyboard, the
// program captures the browser's own clipboard content; then the browser
// is closed, the server stopped, and the HTML tab rebuilds the page with
// every picture byte for byte.
void RealCopyAndGrab(Browser kind) {
    std::vector<std::string> missing = XSession::missingTools();
    if (findExecutable("xdotool").empty()) missing.push_back("xdotool");
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << join(missing, ", ");
    const char* name = kind == Browser::Chromium ? "chromium" : "firefox-esr";
    const fs::path browserProgram = findExecutable(name);
    if (browserProgram.empty()) {
        if (std::getenv("CI") != nullptr) FAIL() << name << " is not installed";
        GTEST_SKIP() << "not installed: " << name;
    }

    // Small, so that the HTML tab shows them all at once.
    const std::map<std::string, std::string> pictures = {
        {"/pics/red.png", Picture(kRed, 80, 40)},          {"/pics/blue.png", Picture(kBlue, 80, 40)},
        {"/getimg?id=42&size=s", Picture(kGreen, 80, 40)}, {"/small.png", Picture(kPurple, 80, 40)},
        {"/pics/yellow.png", Picture(kYellow, 80, 40)},    {"/big.png", Picture(kOrange, 160, 80)},
    };
    LoopbackHttpServer server({
        {"/index.html", {"text/html; charset=utf-8", kRealPage, ""}},
        {"/style.css", {"text/css", kStyle, ""}},
        {"/pics/red.png", {"image/png", Gzip(pictures.at("/pics/red.png")), "gzip"}},
        {"/pics/blue.png", {"image/png", Brotli(pictures.at("/pics/blue.png")), "br"}},
        {"/getimg?id=42&size=s", {"image/png", pictures.at("/getimg?id=42&size=s"), ""}},
        {"/small.png", {"image/png", pictures.at("/small.png"), ""}},
        {"/pics/yellow.png", {"image/png", pictures.at("/pics/yellow.png"), ""}},
        {"/big.png", {"image/png", pictures.at("/big.png"), ""}},
    });
    const std::string pageUrl = server.url("/index.html");

    XSession x;
    TempDataFolder data;
    test::TempFolder browserFolder;
    // The program searches the test's cache only, never the user's.
    data.write("option.ini", std::string("[PageGrab]\nCaches=") +
                                 (kind == Browser::Chromium ? "chromium:" : "firefox:") +
                                 (browserFolder.path() / "cache").string() + "\n");
    auto app = x.startProgram(kProgram, {"--data-folder", data.path().string()});
    ASSERT_TRUE(waitFor([&] { return !app.running() || x.windowsTitled("Scrapbinder").size() == 1; }, 30s))
        << app.output();
    ASSERT_TRUE(app.running()) << app.output();
    const unsigned long mainWindow = x.windowsTitled("Scrapbinder").front();

    ChildProcess browser = StartBrowserWindow(x, kind, browserProgram, browserFolder.path(), pageUrl);
    // Shown: every file of the page asked for (the 2x candidate never is),
    // and the window titled after the page.
    auto served = [&] { return join(server.requests(), "\n"); };
    unsigned long page = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const ClientWindow& w : x.clientWindows())
                if (w.title.find("Grab test page") != std::string::npos) page = w.id;
            const std::string s = served();
            for (const char* path : {"GET /style.css ", "GET /pics/red.png ", "GET /pics/blue.png ",
                                     "GET /getimg?id=42&size=s ", "GET /small.png ", "GET /pics/yellow.png "})
                if (s.find(path) == std::string::npos) return false;
            return page != 0;
        },
        120s, 250ms))
        << "requests:\n" << served() << "\n" << browser.output();

    // Select all and copy, as a user does. A copy made while the program
    // still thinks its own window active is ignored without a trace:
    // copying again is safe.
    x.activateWindow(page);
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == page; }, 10s));
    const auto geometry = x.windowGeometry(page);
    ASSERT_TRUE(geometry.has_value());
    auto count = [&] { return store::CountRecords(data / "clip.inx"); };
    for (int attempt = 0; attempt < 5 && count() < 1; ++attempt) {
        const auto click = x.run({"xdotool", "mousemove", "--window", std::to_string(page),
                                  std::to_string(geometry->width / 2), std::to_string(geometry->height - 60), "click",
                                  "1", "sleep", "0.5", "key", "--clearmodifiers", "ctrl+a", "sleep", "0.3", "key",
                                  "--clearmodifiers", "ctrl+c"});
        ASSERT_TRUE(click.ok()) << click.describe();
        waitFor([&] { return count() >= 1; }, 5s);
    }
    ASSERT_EQ(count(), 1) << "targets: " << join(x.clipboardTargets(), ", ") << "\n" << app.output();
    const auto records = store::ReadAllRecords(data / "clip.inx");
    ASSERT_TRUE(records && records->size() == 1);
    ASSERT_EQ(records->front().Kind, store::ckHtml);
    // Chromium names the page; Firefox offers its origin alone.
    if (kind == Browser::Chromium)
        EXPECT_EQ(records->front().SourceUrl, pageUrl);
    else
        EXPECT_EQ(pageUrl.rfind(records->front().SourceUrl, 0), 0u) << records->front().SourceUrl;

    // The browser goes, then the server: from now on a listener on its port
    // sees any connection attempt.
    browser.stop(15s);
    server.stop();

    const fs::path folder = data / web::PageFolderName(records->front());
    const fs::path pageFile = folder / web::kPageFileName;
    x.activateWindow(mainWindow);
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == mainWindow; }, 10s));
    const auto g = x.windowGeometry(mainWindow);
    ASSERT_TRUE(g.has_value());
    const auto click = x.run({"xdotool", "mousemove", "--window", std::to_string(mainWindow),
                              std::to_string(g->width / 2), std::to_string(g->height - 90), "click", "1"});
    ASSERT_TRUE(click.ok()) << click.describe();
    const auto keys = x.run({"xdotool", "key", "--delay", "100", "Tab", "Right"});
    ASSERT_TRUE(keys.ok()) << keys.describe();
    ASSERT_TRUE(waitFor([&] { return fs::exists(pageFile); }, 60s)) << folder << "\n" << app.output();

    // Every picture the browser showed, byte for byte, under a name the page
    // refers to; nothing of the page points at the server any more.
    const std::string grabbed = ReadFile(pageFile);
    const std::vector<std::string> refs = PictureReferences(grabbed);
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = ReadFile(e.path());
    for (const char* path : {"/pics/red.png", "/pics/blue.png", "/getimg?id=42&size=s", "/small.png",
                             "/pics/yellow.png"}) {
        std::string saved;
        for (const auto& [fileName, bytes] : files)
            if (bytes == pictures.at(path)) saved = fileName;
        ASSERT_FALSE(saved.empty()) << path << " is not in the page folder; the page:\n" << grabbed;
        EXPECT_NE(std::find(refs.begin(), refs.end(), saved), refs.end())
            << "the page does not refer to " << saved << " (" << path << "):\n" << grabbed;
    }
    for (const std::string& ref : refs) EXPECT_TRUE(files.count(ref)) << ref << " is not in the folder:\n" << grabbed;
    EXPECT_FALSE(server.connectionAttemptedSinceStop()) << "the grab connected to the stopped server";

    // The HTML tab shows the rebuilt page with its pictures. The web view's
    // engine starts with the first page it shows and the window is made
    // anew for its drawing: look the window up each time.
    QImage shot;
    unsigned long resized = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            const auto windows = x.windowsTitled("Scrapbinder");
            if (windows.size() == 1 && windows.front() != resized) {
                // Tall enough for the whole page.
                resized = windows.front();
                (void)x.run({"xdotool", "windowsize", std::to_string(resized), "1200", "780"});
            }
            shot = windows.size() == 1 ? WindowPicture(x.display(), windows.front()) : QImage();
            for (QRgb colour : {kRed, kBlue, kGreen, kPurple, kYellow})
                if (!HasColour(shot, colour)) return false;
            return true;
        },
        60s, 500ms))
        << "the HTML tab does not show every picture of the rebuilt page";
    if (std::getenv("SB_E2E_SCREENSHOT") != nullptr) {
        fs::create_directories(kScreenshot.parent_path());
        const fs::path file = kScreenshot.parent_path() /
                              (kind == Browser::Chromium ? "e2e-page-grab-chromium.png" : "e2e-page-grab-firefox.png");
        EXPECT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
    }
    EXPECT_FALSE(server.connectionAttemptedSinceStop()) << "the view connected to the stopped server";
}

TEST(PageGrabE2eTest, ChromiumCopyIsRebuiltFromItsCache) { RealCopyAndGrab(Browser::Chromium); }

TEST(PageGrabE2eTest, FirefoxCopyIsRebuiltFromItsCache) { RealCopyAndGrab(Browser::Firefox); }

TEST(PageGrabE2eTest, PageCachedByChromiumIsRebuiltWithoutTheNetwork) { CacheCopyAndGrab(Browser::Chromium); }

TEST(PageGrabE2eTest, PageCachedByFirefoxIsRebuiltWithoutTheNetwork) { CacheCopyAndGrab(Browser::Firefox); }

}  // namespace
}  // namespace sb::e2e
