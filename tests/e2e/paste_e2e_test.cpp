// Pasting into another program under Xvfb with openbox: Quick Paste of one
// clip and of three, Magic Form Paste filling three fields, and an item
// hotkey pressed with xdotool while another program is in front. The
// program pasted into is tests/e2e/paste_form_main.cpp; a second test pastes
// into xterm with the keystroke the [PasteKeys] table gives its class, and
// one runs with a dock panel (trayer) on the display.
#include "e2e/paste_form_clips.h"
#include "store/clip_index_file.h"
#include "support/x11/x_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace sb::e2e {
namespace {

const std::filesystem::path kProgram = SB_E2E_SCRAPBINDER;
const std::filesystem::path kForm = SB_E2E_PASTE_FORM;

std::vector<std::string> Fields(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> out(1);
    for (char c : all) {
        if (c == '\x1e') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

std::string Show(const std::vector<std::string>& fields) {
    std::string s;
    for (const auto& f : fields) s += "[" + f + "]";
    return s;
}

// The test's history; see paste_form_clips.h.
void WriteClips(const TempDataFolder& data) { ASSERT_TRUE(WritePasteFormClips(data.path())); }

struct Form {
    ChildProcess process;
    unsigned long window = 0;
    std::filesystem::path file;
};

TEST(PasteE2eTest, QuickPasteFormPasteAndItemHotkeyIntoAnotherProgram) {
    std::vector<std::string> missing = XSession::missingTools();
    if (findExecutable("xdotool").empty()) missing.push_back("xdotool");
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << join(missing, ", ");

    XSession x;  // no tray: the main window shows itself
    TempDataFolder data;
    WriteClips(data);

    int forms = 0;
    auto startForm = [&](Form& f) {
        const std::string title = "Paste Form " + std::to_string(++forms);
        f.file = data / ("form" + std::to_string(forms) + ".txt");
        f.process = x.startProgram(kForm, {f.file.string(), title});
        ASSERT_TRUE(waitFor([&] { return !x.windowsTitled(title).empty(); }, 15s)) << f.process.output();
        f.window = x.windowsTitled(title).front();
        x.activateWindow(f.window);
        ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == f.window; }, 10s));
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(f.file); }, 5s));
    };
    Form form;
    startForm(form);

    auto app = x.startProgram(kProgram, {"--data-folder", data.path().string()});
    ASSERT_TRUE(waitFor([&] { return !app.running() || x.windowsTitled("Scrapbinder").size() == 1; }, 30s))
        << app.output();
    const unsigned long main = x.windowsTitled("Scrapbinder").front();
    // Comes to the main window from the form: the form is the paste target.
    auto toMain = [&] {
        x.activateWindow(main);
        ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == main; }, 10s));
        std::this_thread::sleep_for(300ms);  // the activation reaches the program
    };
    auto key = [&](std::vector<std::string> keys) {
        std::vector<std::string> argv{"xdotool", "key", "--delay", "80"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        const auto r = x.run(argv);
        ASSERT_TRUE(r.ok()) << r.describe();
    };

    // Quick Paste of three clips: F5 selects them all, Ins pastes.
    toMain();
    key({"F5", "Insert"});
    EXPECT_TRUE(waitFor([&] { return Fields(form.file)[0] == "A\nB\nC\n"; }, 10s))
        << Show(Fields(form.file)) << app.output();
    EXPECT_EQ(x.activeWindow().value_or(0), form.window);

    // Quick Paste of one clip into the next field: Down selects and shows
    // "B", which puts it on the clipboard.
    key({"Tab"});
    toMain();
    key({"F5", "Down"});
    key({"Insert"});
    EXPECT_TRUE(waitFor([&] { return Fields(form.file)[1] == "B"; }, 10s)) << Show(Fields(form.file));

    // Magic Form Paste into a fresh form, one clip at a time (Ctrl+Ins):
    // each paste is followed by Tab and, 700 ms later, by the next clip
    // selected and put on the clipboard, so three rounds fill the fields.
    Form second;
    startForm(second);
    toMain();
    key({"Home", "Down", "Up"});  // "A" shown, and so on the clipboard
    for (int round = 1; round <= 3; ++round) {
        if (round > 1) toMain();
        key({"ctrl+Insert"});
        ASSERT_TRUE(waitFor([&] { return !Fields(second.file)[round - 1].empty(); }, 10s))
            << round << Show(Fields(second.file)) << app.output();
        std::this_thread::sleep_for(900ms);  // the next clip is selected after 700 ms
    }
    EXPECT_EQ(Fields(second.file), (std::vector<std::string>{"A", "B", "C"})) << Show(Fields(second.file));

    // The item hotkey, pressed in a third form: modifiers down, the key, the
    // key up, the modifiers up a little later.
    Form third;
    startForm(third);
    const auto pressed =
        x.run({"xdotool", "keydown", "ctrl+alt+k", "sleep", "0.15", "keyup", "k", "sleep", "0.1", "keyup", "ctrl+alt"});
    ASSERT_TRUE(pressed.ok()) << pressed.describe();
    EXPECT_TRUE(waitFor([&] { return Fields(third.file)[0] == "B"; }, 10s)) << Show(Fields(third.file)) << app.output();
    EXPECT_EQ(x.activeWindow().value_or(0), third.window);  // nothing raised

    // A quick press, as users make it: nothing held, the modifiers may be up
    // while the hotkey's key is not.
    key({"ctrl+a", "Delete"});
    ASSERT_TRUE(waitFor([&] { return Fields(third.file)[0].empty(); }, 5s));
    const auto quick = x.run({"xdotool", "key", "ctrl+alt+k"});
    ASSERT_TRUE(quick.ok()) << quick.describe();
    EXPECT_TRUE(waitFor([&] { return Fields(third.file)[0] == "B"; }, 10s)) << Show(Fields(third.file)) << app.output();

    // From the release of the combination to the text in the field (no
    // wait for the user's modifiers left), measured a few times.
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        key({"ctrl+a", "Delete"});
        ASSERT_TRUE(waitFor([&] { return Fields(third.file)[0].empty(); }, 5s));
        const auto r = x.run({"xdotool", "keydown", "ctrl+alt+k", "sleep", "0.05", "keyup", "k", "ctrl+alt"});
        ASSERT_TRUE(r.ok()) << r.describe();
        const auto start = std::chrono::steady_clock::now();  // the keys are up
        ASSERT_TRUE(waitFor([&] { return Fields(third.file)[0] == "B"; }, 5s, 2ms))
            << i << Show(Fields(third.file)) << app.output();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("item hotkey released to text in the field: median %.1f ms, max %.1f ms\n", ms[ms.size() / 2],
                ms.back());
    RecordProperty("hotkey_to_text_median_ms", std::to_string(ms[ms.size() / 2]));
}

// As on every desktop, a dock panel (trayer) is on the display, on top of
// every window, and the program lives in its tray. Quick Paste and Magic
// Form Paste of three clips (through the Items menu) reach the form the user
// came from, not the panel; the item hotkey pastes its own clip with Magic
// Paste off while another program's text is on the clipboard, after two
// searches have listed copies of clips, and after its clip was moved into a
// category.
TEST(PasteE2eTest, WithADockPanelEveryPasteReachesTheProgramTheUserCameFrom) {
    std::vector<std::string> missing = XSession::missingTools();
    for (const char* tool : {"xdotool", "trayer"})
        if (findExecutable(tool).empty()) missing.push_back(tool);
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << join(missing, ", ");

    XSession x;
    x.startTray();
    TempDataFolder data;
    WriteClips(data);
    data.write("List.dat", "Clip History\r\n\tWork\r\nTrash\r\nSearch Results\r\n");
    data.write("CategoryName.dat", "Work\r\n");
    data.write("keyword.dat", "0\r\nnever in a clip\r\n-1\r\n-1\r\n\r\n0\r\n-1\r\n");

    int forms = 0;
    auto startForm = [&](Form& f) {
        const std::string title = "Panel Form " + std::to_string(++forms);
        f.file = data / ("form" + std::to_string(forms) + ".txt");
        f.process = x.startProgram(kForm, {f.file.string(), title});
        ASSERT_TRUE(waitFor([&] { return !x.windowsTitled(title).empty(); }, 15s)) << f.process.output();
        f.window = x.windowsTitled(title).front();
        x.activateWindow(f.window);
        ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == f.window; }, 10s));
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(f.file); }, 5s));
    };
    auto key = [&](std::vector<std::string> keys) {
        std::vector<std::string> argv{"xdotool", "key", "--delay", "120"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        const auto r = x.run(argv);
        ASSERT_TRUE(r.ok()) << r.describe();
    };
    auto type = [&](const std::string& text) {
        const auto r = x.run({"xdotool", "type", "--delay", "80", text});
        ASSERT_TRUE(r.ok()) << r.describe();
    };
    Form form;
    startForm(form);

    auto app = x.startProgram(kProgram, {"--data-folder", data.path().string()});
    // With a tray the window starts hidden: the command line shows it.
    ASSERT_TRUE(waitFor(
        [&] {
            if (!app.running() || x.windowsTitled("Scrapbinder").size() == 1) return true;
            (void)x.run({kProgram.string(), "--data-folder", data.path().string(), "--show-window"});
            return false;
        },
        30s, 500ms))
        << app.output();
    ASSERT_TRUE(app.running()) << app.output();
    const unsigned long main = x.windowsTitled("Scrapbinder").front();
    auto toMain = [&] {
        x.activateWindow(main);
        ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == main; }, 10s));
        std::this_thread::sleep_for(300ms);
    };

    // Quick Paste of the clip on show.
    toMain();
    // F5 (select all) puts the keyboard in the list; Home, Down, Up show "A",
    // and so put it on the clipboard.
    key({"F5", "Home", "Down", "Up"});
    key({"Insert"});
    EXPECT_TRUE(waitFor([&] { return Fields(form.file)[0] == "A"; }, 10s)) << Show(Fields(form.file)) << app.output();
    EXPECT_EQ(x.activeWindow().value_or(0), form.window);

    // Magic Form Paste of 3 clips into a fresh form: Items, its last entry
    // "Magic Form Paste", "3 Clips".
    Form second;
    startForm(second);
    toMain();
    key({"F5", "Home", "Down", "Up"});
    key({"alt+i"});
    std::this_thread::sleep_for(500ms);  // the menu is up
    key({"Up", "Right"});                // up from the top wraps to the last entry
    std::this_thread::sleep_for(500ms);
    key({"Down", "Down", "Return"});
    EXPECT_TRUE(waitFor(
        [&] {
            return Fields(second.file) == std::vector<std::string>{"A", "B", "C"};
        },
        15s))
        << Show(Fields(second.file)) << app.output();

    // The item hotkey (Ctrl+Alt+K, clip "B") into a third form.
    Form third;
    startForm(third);
    auto pressHotkeyInThird = [&](const char* when) {
        SCOPED_TRACE(when);
        x.activateWindow(third.window);
        ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == third.window; }, 10s));
        key({"ctrl+a", "Delete"});
        ASSERT_TRUE(waitFor([&] { return Fields(third.file)[0].empty(); }, 5s));
        key({"ctrl+alt+k"});
        EXPECT_TRUE(waitFor([&] { return Fields(third.file)[0] == "B"; }, 10s))
            << Show(Fields(third.file)) << app.output();
    };
    pressHotkeyInThird("first press");

    // Magic Paste off (Tools, "&Magic Paste On"); another program copies.
    toMain();
    key({"alt+t", "m"});
    x.xclipSet("text/plain", "hunter2");
    pressHotkeyInThird("magic paste off, another program's text on the clipboard");

    // Searches of the history (Categories, "&Search... ", a keyword, OK):
    // the first lists a copy of "B", the second puts "C" where that copy
    // was. The hotkey shows the history again each time.
    for (const char* word : {"B", "C"}) {
        toMain();
        key({"alt+c", "s"});
        std::this_thread::sleep_for(700ms);  // the dialog is up
        type(word);
        key({"Return"});
        std::this_thread::sleep_for(700ms);
        pressHotkeyInThird(word);
    }

    // The hotkey showed the history; "B" is its third row ("hunter2", "A",
    // "B", "C"). Its pop-up menu's last entry "&Move to Category", "Work".
    toMain();
    key({"F5", "Home", "Down", "Down"});
    key({"Menu"});
    std::this_thread::sleep_for(500ms);
    key({"Up", "Right"});  // up from the top wraps to the last entry
    std::this_thread::sleep_for(500ms);
    key({"Return"});
    EXPECT_TRUE(waitFor([&] { return store::CountRecords(data / "data" / "Workclip.inx") == 1; }, 10s)) << app.output();
    pressHotkeyInThird("after a move");
}

// xterm pastes the clipboard with Ctrl+Shift+V once its translations say so
// (as its users set them); the row "XTerm" of [PasteKeys] makes the item
// hotkey send that stroke, found by the window's real WM_CLASS. xterm runs
// tee, which writes the line typed into it to a file.
TEST(PasteE2eTest, ItemHotkeyPastesIntoXtermWithTheTablesKeystroke) {
    std::vector<std::string> missing = XSession::missingTools();
    for (const char* tool : {"xdotool", "xterm", "tee"})
        if (findExecutable(tool).empty()) missing.push_back(tool);
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << join(missing, ", ");

    XSession x;
    TempDataFolder data;
    WriteClips(data);
    data.write("option.ini", "[PasteKeys]\r\nXTerm=Ctrl+Shift+V\r\n");
    const std::filesystem::path typed = data / "typed.txt";
    auto term = x.startProgram("xterm", {"-xrm",
                                         "XTerm*VT100.translations: #override Ctrl Shift <Key>V: "
                                         "insert-selection(CLIPBOARD)",
                                         "-title", "Paste Term", "-e", "tee", typed.string()});
    ASSERT_TRUE(waitFor([&] { return !x.windowsTitled("Paste Term").empty(); }, 15s)) << term.output();
    const unsigned long window = x.windowsTitled("Paste Term").front();

    auto app = x.startProgram(kProgram, {"--data-folder", data.path().string()});
    ASSERT_TRUE(waitFor([&] { return !app.running() || x.windowsTitled("Scrapbinder").size() == 1; }, 30s))
        << app.output();
    // Back to the terminal, until it has kept the focus for a while: the
    // main window, shown at start, may take the focus after the first ask.
    auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor(
        [&] {
            if (x.activeWindow().value_or(0) == window) return std::chrono::steady_clock::now() - asked > 700ms;
            x.activateWindow(window);
            asked = std::chrono::steady_clock::now();
            return false;
        },
        15s, 100ms));
    const auto r = x.run({"xdotool", "key", "ctrl+alt+k", "sleep", "0.5", "key", "Return"});
    ASSERT_TRUE(r.ok()) << r.describe();
    std::string line;
    EXPECT_TRUE(waitFor(
        [&] {
            std::ifstream in(typed, std::ios::binary);
            line.assign(std::istreambuf_iterator<char>(in), {});
            return line == "B\n";
        },
        10s))
        << "typed \"" << line << "\", active window " << x.activeWindow().value_or(0) << " (xterm " << window << ")\n"
        << app.output();
}

}  // namespace
}  // namespace sb::e2e
