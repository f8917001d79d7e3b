// The real program on a Wayland desktop: a headless Sway run as an ordinary
// user, with the program's window on XWayland and a native window in front.
// Copies of native programs (wl-copy, a Qt window on the wayland platform)
// become clips; what the program puts back is read by wl-paste in every
// format; a password manager's copy is never stored. Quick Paste and item
// hotkeys paste into a native window, the hotkeys bound on the command line
// or through a shortcuts portal.
#include "paste_form_clips.h"
#include "store/clip_index_file.h"
#include "store/image_files.h"
#include "support/wayland/sway_session.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <fstream>
#include <thread>

namespace sb::e2e {
namespace {

const std::filesystem::path kProgram = SB_E2E_SCRAPBINDER;
const std::filesystem::path kNativeWindow = SB_E2E_WAYLAND_WINDOW;
const std::filesystem::path kKeyboard = SB_E2E_WAYLAND_KEYBOARD;
const std::filesystem::path kForm = SB_E2E_PASTE_FORM;
const std::filesystem::path kFakePortal = SB_E2E_FAKE_SHORTCUTS_PORTAL;

std::vector<store::ClipRecord> History(const TempDataFolder& data) {
    return store::ReadAllRecords(data / "clip.inx").value_or(std::vector<store::ClipRecord>{});
}

std::string PngBytes() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) image.setPixel(x, y, qRgb(10, 20, 230));
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return bytes.toStdString();
}

bool Offers(const std::vector<std::string>& types, const std::string& type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

class WaylandE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = SwaySession::missingTools(); !missing.empty())
            GTEST_SKIP() << "not installed: " << join(missing, ", ");
        sway_ = std::make_unique<SwaySession>(kKeyboard);
        data_ = std::make_unique<TempDataFolder>();
        sway_->giveToUser(data_->path());
    }
    void TearDown() override {
        for (ChildProcess& w : windows_) w.stop(1s);
        app_.stop();
    }

    // A native window that takes the focus, copying `formats` when given.
    void nativeWindow(const std::string& title, const std::vector<std::pair<std::string, std::string>>& formats = {}) {
        std::vector<std::string> args = {title};
        int n = 0;
        for (const auto& [mime, bytes] : formats) {
            const std::filesystem::path file =
                sway_->tempDir() / ("format-" + std::to_string(windows_.size()) + "-" + std::to_string(n++));
            std::ofstream(file, std::ios::binary) << bytes;
            sway_->giveToUser(file);
            args.push_back(mime);
            args.push_back(file.string());
        }
        windows_.push_back(sway_->start(kNativeWindow, args, {{"QT_QPA_PLATFORM", "wayland"}}));
        ChildProcess& w = windows_.back();
        ASSERT_TRUE(waitFor([&] { return !w.running() || w.output().find("active") != std::string::npos; }, 20s))
            << w.output();
        ASSERT_TRUE(w.running()) << w.output();
        if (formats.empty()) return;
        // Its copy answers a key, as Ctrl+C does.
        sway_->typeKey();
        ASSERT_TRUE(waitFor([&] { return w.output().find("owned") != std::string::npos; }, 10s)) << w.output();
    }
    // The native form ("Native form") that pasted keys reach; it writes its
    // fields to formFile_ as they change.
    void nativeForm() {
        formFile_ = sway_->tempDir() / "form.txt";
        windows_.push_back(sway_->start(kForm, {formFile_.string(), "Native form"}, {{"QT_QPA_PLATFORM", "wayland"}}));
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(formFile_); }, 20s)) << windows_.back().output();
        ASSERT_TRUE(waitFor(
            [&] {
                return sway_->swaymsg({"-t", "get_tree"}).out.find("\"Native form\"") != std::string::npos;
            },
            10s));
    }
    std::string formFields() const {
        std::ifstream in(formFile_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    ::testing::AssertionResult waitForHistory(std::int64_t count) {
        if (waitFor([&] { return store::CountRecords(*data_ / "clip.inx") >= count; }, 15s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "history has " << store::CountRecords(*data_ / "clip.inx")
                                             << " records, expected " << count << "; program output:\n"
                                             << app_.output();
    }
    CommandResult cli(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {sway_->reachable(kProgram).string(), "--data-folder", data_->path().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return sway_->run(argv, 20s);
    }

    std::unique_ptr<SwaySession> sway_;
    std::unique_ptr<TempDataFolder> data_;
    ChildProcess app_;
    std::vector<ChildProcess> windows_;
    std::filesystem::path formFile_;
};

TEST_F(WaylandE2eTest, NativeCopiesAreStoredAndOwnClipsAreServedInEveryFormat) {
    sway_->copy("text/plain", "copied before the start");
    app_ = sway_->start(kProgram, {"--data-folder", data_->path().string()});
    // The program empties the clipboard when it begins to watch it.
    ASSERT_TRUE(waitFor(
        [&] {
            return !app_.running() || (std::filesystem::exists(*data_ / "clip.inx") && sway_->offeredTypes().empty());
        },
        30s, 100ms))
        << app_.output();
    ASSERT_TRUE(app_.running()) << app_.output();
    nativeWindow("Native notes");

    std::int64_t count = 0;
    {
        SCOPED_TRACE("plain text from wl-copy");
        const std::string text = "Gr\xC3\xBC\xC3\x9F"
                                 "e from Wayland";
        sway_->copy("text/plain", text);
        ASSERT_TRUE(waitForHistory(++count));
        const store::ClipRecord r = History(*data_).back();
        EXPECT_EQ(r.Kind, store::ckText);
        EXPECT_EQ(r.Title, text + "..");
        EXPECT_EQ(r.SourceWindow, "Native notes");
        EXPECT_EQ(data_->read("clipsave.buf").substr(static_cast<std::size_t>(r.ContentOffset), text.size()), text);
    }
    {
        SCOPED_TRACE("HTML from a native window, as a browser copies");
        nativeWindow("Native browser", {{"text/plain", "Release notes"},
                                        {"text/html", "<h1>Release notes</h1>"},
                                        {"chromium/x-source-url", "https://example.org/notes"}});
        ASSERT_TRUE(waitForHistory(++count))
            << join(sway_->offeredTypes(), ",") << windows_.back().output() << sway_->swaymsg({"-t", "get_seats"}).out;
        const store::ClipRecord r = History(*data_).back();
        EXPECT_EQ(r.Kind, store::ckHtml);
        EXPECT_EQ(r.SourceUrl, "https://example.org/notes");
        EXPECT_EQ(r.SourceWindow, "Native browser");
        EXPECT_NE(data_->read("clipsave.buf").find("<h1>Release notes</h1>"), std::string::npos);
    }
    {
        SCOPED_TRACE("picture from wl-copy");
        sway_->copy("image/png", PngBytes());
        ASSERT_TRUE(waitForHistory(++count));
        const store::ClipRecord r = History(*data_).back();
        EXPECT_EQ(r.Kind, store::ckBitmap);
        EXPECT_EQ(r.SizeText, "64x48");
        const auto bmp = store::DecodeBmp(data_->read("Image/" + r.Title + ".BMP"));
        ASSERT_TRUE(bmp.has_value());
        EXPECT_EQ(bmp->width, 64);
    }
    {
        SCOPED_TRACE("password manager");
        nativeWindow("Native vault", {{"text/plain", "hunter2-Pa55word"}, {"x-kde-passwordManagerHint", "secret"}});
        // The next ordinary copy is stored; had the secret been kept, it
        // would have come first.
        sway_->copy("text/plain", "after the password");
        ASSERT_TRUE(waitForHistory(++count));
        EXPECT_EQ(History(*data_).back().Title, "after the password..");
        EXPECT_EQ(data_->read("clipsave.buf").find("hunter2"), std::string::npos);
    }
    {
        SCOPED_TRACE("--copy of the HTML clip: its text");
        const CommandResult r = cli({"--copy", "2"});  // positions count from 1
        ASSERT_EQ(r.exitCode, 0) << r.describe() << app_.output();
        ASSERT_TRUE(waitFor([&] { return sway_->paste("text/plain") == "Release notes"; }, 10s));
        const auto types = sway_->offeredTypes();
        for (const char* type : {"text/plain", "text/plain;charset=utf-8", "UTF8_STRING", "TEXT"}) {
            EXPECT_TRUE(Offers(types, type)) << type;
            EXPECT_EQ(sway_->paste(type), "Release notes") << type;
        }
    }
    {
        SCOPED_TRACE("--copy of the picture");
        ASSERT_EQ(cli({"--copy", "3"}).exitCode, 0);
        ASSERT_TRUE(waitFor([&] { return Offers(sway_->offeredTypes(), "image/png"); }, 10s));
        const auto png = sway_->paste("image/png");
        ASSERT_TRUE(png.has_value());
        const QImage image = QImage::fromData(QByteArray::fromStdString(*png));
        EXPECT_EQ(image.size(), QSize(64, 48));
        EXPECT_EQ(image.pixelColor(2, 2), QColor(10, 20, 230));
    }
    {
        SCOPED_TRACE("the HTML clip chosen in the list");
        // The window is an XWayland one: Sway gives it the focus, xdotool
        // clicks into the empty part of the list below the rows (newest
        // first), and Home, Down, Down reach the HTML clip.
        ASSERT_TRUE(sway_->swaymsg({"[title=\"^Scrapbinder$\"]", "focus"}).ok());
        const CommandResult found = sway_->run({"xdotool", "search", "--name", "^Scrapbinder$"});
        ASSERT_TRUE(found.ok()) << found.describe();
        const std::string window = found.out.substr(0, found.out.find('\n'));
        ASSERT_TRUE(sway_->run({"xdotool", "mousemove", "--window", window, "181", "200", "click", "1"}).ok());
        ASSERT_TRUE(sway_->run({"xdotool", "key", "--delay", "80", "Home", "Down", "Down"}).ok());
        ASSERT_TRUE(waitFor([&] { return Offers(sway_->offeredTypes(), "text/html"); }, 10s))
            << join(sway_->offeredTypes(), ", ") << app_.output();
        EXPECT_NE(sway_->paste("text/html").value_or("").find("<h1>Release notes</h1>"), std::string::npos);
        for (const char* type : {"text/plain", "text/plain;charset=utf-8", "UTF8_STRING"})
            EXPECT_EQ(sway_->paste(type), "Release notes") << type;
    }
    EXPECT_EQ(store::CountRecords(*data_ / "clip.inx"), count) << "the program's own copies are not stored again";
    EXPECT_TRUE(app_.running()) << app_.output();
}

// Without global hotkeys on Wayland, an item hotkey is bound in the
// compositor's settings to the command line; the paste reaches a native
// window through the virtual keyboard, and so does Quick Paste from the list.
TEST_F(WaylandE2eTest, AnItemHotkeyFromTheCommandLineAndQuickPastePasteIntoANativeWindow) {
    ASSERT_TRUE(WritePasteFormClips(data_->path()));  // "B" has item hotkey 0
    sway_->giveToUser(data_->path());
    app_ = sway_->start(kProgram, {"--data-folder", data_->path().string()});
    // Up once it answers a command that needs it; the form started next
    // comes in front of its window.
    ASSERT_TRUE(waitFor([&] { return !app_.running() || cli({"--show-window"}).ok(); }, 30s, 200ms)) << app_.output();

    ASSERT_NO_FATAL_FAILURE(nativeForm());

    auto firstField = [&] {
        const std::string all = formFields();
        return all.substr(0, all.find('\x1e'));
    };
    const CommandResult r = cli({"--paste-hotkey", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.describe() << app_.output();
    EXPECT_TRUE(waitFor([&] { return firstField() == "B"; }, 10s))
        << app_.output() << "clipboard: " << sway_->paste("text/plain").value_or("<none>")
        << "\nform: " << windows_.back().output();
    EXPECT_EQ(sway_->paste("text/plain"), "B");
    EXPECT_EQ(cli({"--paste-hotkey", "5"}).exitCode, 1);

    // Quick Paste: from the program's (XWayland) window, F5 selects every
    // clip and Insert pastes them into the native form, the window that was
    // in front before it.
    ASSERT_TRUE(sway_->swaymsg({"[title=\"^Scrapbinder$\"]", "focus"}).ok());
    const CommandResult found = sway_->run({"xdotool", "search", "--name", "^Scrapbinder$"});
    ASSERT_TRUE(found.ok()) << found.describe();
    const std::string window = found.out.substr(0, found.out.find('\n'));
    ASSERT_TRUE(sway_->run({"xdotool", "mousemove", "--window", window, "181", "200", "click", "1"}).ok());
    ASSERT_TRUE(sway_->run({"xdotool", "key", "--delay", "80", "F5", "Insert"}).ok());
    EXPECT_TRUE(waitFor([&] { return firstField() == "BA\nB\nC\n"; }, 10s))
        << "[" << firstField() << "]\n"
        << app_.output() << "clipboard: " << sway_->paste("text/plain").value_or("<none>");
    EXPECT_NE(sway_->swaymsg({"-t", "get_tree"}).out.find("\"Native form\""), std::string::npos);
}

// Where the desktop offers the shortcuts portal, the program binds its
// hotkeys there: a fake portal on a session bus of the session's own stands
// in for the desktop's, and its activations toggle capture and paste an
// item hotkey's clip into a native window.
TEST_F(WaylandE2eTest, HotkeysActivatedThroughTheShortcutsPortal) {
    const std::filesystem::path daemonProgram = findExecutable("dbus-daemon");
    const std::filesystem::path sendProgram = findExecutable("dbus-send");
    if (daemonProgram.empty() || sendProgram.empty()) GTEST_SKIP() << "not installed: dbus-daemon, dbus-send";
    const std::filesystem::path config = sway_->tempDir() / "bus.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                             "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    sway_->giveToUser(config);
    const std::string address = "unix:path=" + (sway_->tempDir() / "runtime" / "portal-bus").string();
    windows_.push_back(
        sway_->start(daemonProgram, {"--config-file=" + config.string(), "--nofork", "--address=" + address}));
    const EnvChanges bus = {{"DBUS_SESSION_BUS_ADDRESS", address}};
    windows_.push_back(sway_->start(sway_->reachable(kFakePortal), {}, bus));
    ChildProcess& portal = windows_.back();
    ASSERT_TRUE(waitFor([&] { return !portal.running() || portal.output().find("ready") != std::string::npos; }, 20s))
        << portal.output();
    ASSERT_TRUE(portal.running()) << portal.output();
    auto ask = [&](const std::string& method, const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv = {"env",
                                         "DBUS_SESSION_BUS_ADDRESS=" + address,
                                         sendProgram.string(),
                                         "--session",
                                         "--print-reply",
                                         "--dest=org.freedesktop.portal.Desktop",
                                         "/org/freedesktop/portal/desktop",
                                         "org.scrapbinder.test.FakePortal." + method};
        argv.insert(argv.end(), args.begin(), args.end());
        return sway_->run(argv);
    };

    ASSERT_TRUE(WritePasteFormClips(data_->path()));  // "B" has item hotkey 0, Ctrl+Alt+K
    sway_->giveToUser(data_->path());
    app_ = sway_->start(kProgram, {"--data-folder", data_->path().string()}, bus);
    ASSERT_TRUE(waitFor(
        [&] {
            const std::string bound = ask("Bound").out;
            return !app_.running() || (bound.find("hotkey-0=CTRL+q=Disable Capture") != std::string::npos &&
                                       bound.find("hotkey-4=CTRL+ALT+k=") != std::string::npos);
        },
        30s, 200ms))
        << ask("Bound").out << app_.output();
    ASSERT_TRUE(app_.running()) << app_.output();

    // Capture off: a copy meanwhile is not stored; on again: the next one is.
    ASSERT_TRUE(ask("Activate", {"string:hotkey-0"}).ok());
    std::this_thread::sleep_for(300ms);  // the activation reaches the program
    sway_->copy("text/plain", "copied while capture is off");
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(ask("Activate", {"string:hotkey-0"}).ok());
    std::this_thread::sleep_for(300ms);
    sway_->copy("text/plain", "copied with capture on");
    ASSERT_TRUE(waitForHistory(4));
    EXPECT_EQ(History(*data_).back().Title, "copied with capture on..");
    EXPECT_EQ(data_->read("clipsave.buf").find("while capture is off"), std::string::npos);

    // The item hotkey pastes "B" into the native form in front.
    ASSERT_NO_FATAL_FAILURE(nativeForm());
    std::this_thread::sleep_for(300ms);  // the program hears of the window in front
    ASSERT_TRUE(ask("Activate", {"string:hotkey-4"}).ok());
    EXPECT_TRUE(waitFor([&] { return formFields().rfind("B", 0) == 0; }, 10s)) << app_.output();
}

}  // namespace
}  // namespace sb::e2e
