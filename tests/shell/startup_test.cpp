// Start-up and shutdown of the real main window on the fake desktop: what is
// made of the data folder, what is registered, and what the exit undoes.
#include "browse/clip_list_model.h"
#include "store/file_io.h"
#include "store/hotkey_file.h"
#include "store/ini_file.h"
#include "support/main_window_harness.h"

#include <QAction>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using sb::platform::FakeHotkeys;
using sb::platform::FakeTray;
using sb::test::MainWindowHarness;
using namespace std::string_literals;

// Collects the first-column caption of each top-level item of the category tree, in tree order;
// nested categories are never visited, so a child such as "Work" under "Clip History" never
// appears in the result.
std::vector<std::string> TopLevelCaptions(MainWindowHarness& w) {
    std::vector<std::string> out;
    QTreeWidget* tree = w.form->ui().TreeView1;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) out.push_back(tree->topLevelItem(i)->text(0).toStdString());
    return out;
}

// --- the data folder ------------------------------------------------------------------

TEST(StartupTest, LostHistoryStartsAgainFromNothing) {
    // Each test builds its own harness, so each start sees a fresh data folder and fresh fakes.
    MainWindowHarness w;
    // The "s" suffix makes a std::string that keeps the trailing NUL bytes; a plain char pointer
    // would stop at the first one.
    w.folder.write("clipsave.buf", "old content\0\0"s);
    w.folder.write("clipsave.inx", std::string(564, 'x'));
    ASSERT_TRUE(w.start());

    // With no clip.inx present, the start removes the leftover buffer and leaves both index files
    // empty, so none of the old content survives.
    EXPECT_FALSE(w.exists("clipsave.buf"));
    EXPECT_EQ(sb::store::FileSize(w.folder / "clip.inx"), 0u);
    EXPECT_EQ(sb::store::FileSize(w.folder / "clipsave.inx"), 0u);
    // The in-memory buffer end and the list model agree with the emptied files.
    EXPECT_EQ(w.form->clipBuffer().BufferEnd(), 0);
    EXPECT_EQ(w.form->listModel().rowCount(), 0);
    w.copyText("fresh");
    ASSERT_EQ(w.history().size(), 1u);
    // The first capture after the reset is stored at offset 0, so it does not follow the old
    // content.
    EXPECT_EQ(w.history()[0].ContentOffset, 0);
}

TEST(StartupTest, BufferEndComesFromTheBufferWhenTheHistoryIsThere) {
    struct Case {
        const char* name;
        bool withBuffer;
        std::int64_t end;
    };
    // Both cases write an empty clip.inx and differ only in the buffer: with "abcdefghi" the end
    // is 9, the buffer's size; without it the end is 0.
    for (const Case& c : {Case{"buffer present", true, 9}, Case{"buffer missing", false, 0}}) {
        SCOPED_TRACE(c.name);
        MainWindowHarness w;
        w.folder.write("clip.inx", "");
        if (c.withBuffer) w.folder.write("clipsave.buf", "abcdefghi");
        ASSERT_TRUE(w.start());
        EXPECT_EQ(w.form->clipBuffer().BufferEnd(), c.end);
        // A buffer that was there is kept, and a missing one is not created by the start.
        EXPECT_EQ(w.exists("clipsave.buf"), c.withBuffer);
    }
}

TEST(StartupTest, OlderTreeFileGainsSearchResults) {
    MainWindowHarness w;
    // The tree file ends with "Trash" and has no "Search Results" root.
    w.folder.write("List.dat", "Clip History\r\n\tWork\r\nTrash\r\n");
    w.folder.write("keyword.dat", "0\r\n\r\n-1\r\n0\r\n\r\n0\r\n0\r\n");
    ASSERT_TRUE(w.start());
    // The start appends "Search Results" as a new last root and keeps the CRLF line ends.
    EXPECT_EQ(w.folder.read("List.dat"), "Clip History\r\n\tWork\r\nTrash\r\nSearch Results\r\n");
    // Only roots are compared: "Work" sits under "Clip History" and so is absent.
    EXPECT_EQ(TopLevelCaptions(w), (std::vector<std::string>{"Clip History", "Trash", "Search Results"}));
    EXPECT_TRUE(w.messages.empty());
    // Seven lines for the one category: the data needs no upgrade.
    EXPECT_FALSE(w.form->ui().BETA21->isEnabled());
}

TEST(StartupTest, MissingRuleFilesGetDefaultsAndExistingOnesAreKept) {
    // The same five files are checked twice, once all removed and once all given custom content,
    // each block with its own harness.
    const std::vector<std::string> files = {"List.dat", "CategoryName.dat", "keyword.dat", "TitleSetup.dat",
                                            "HFileExt.dat"};
    {
        SCOPED_TRACE("all missing");
        MainWindowHarness w;
        // Removing a path that is already gone just returns false, so the loop works whether or
        // not the harness made the file.
        for (const auto& f : files) std::filesystem::remove(w.folder / f);
        // The whole Image folder goes, so the start must rebuild the nested "Image/Trush" folder
        // too.
        std::filesystem::remove_all(w.folder / "Image");
        ASSERT_TRUE(w.start());
        EXPECT_TRUE(w.messages.empty());
        for (const auto& f : files) EXPECT_TRUE(w.exists(f)) << f;
        EXPECT_TRUE(std::filesystem::is_directory(w.folder / "Image/Trush"));
        EXPECT_EQ(w.folder.read("List.dat"), "Clip History\r\nTrash\r\nSearch Results\r\n");
        // The default keyword file is empty, while the default tree already has all three roots.
        EXPECT_EQ(w.folder.read("keyword.dat"), "");
        EXPECT_NE(w.folder.read("HFileExt.dat").find(".gif\r\n"), std::string::npos);
        EXPECT_EQ(TopLevelCaptions(w), (std::vector<std::string>{"Clip History", "Trash", "Search Results"}));
    }
    {
        SCOPED_TRACE("all present");
        MainWindowHarness w;
        // Each text differs from the defaults, so a file rewritten by the start would fail the
        // byte comparison below.
        const std::map<std::string, std::string> contents = {
            {"List.dat", "Mine\r\n\tA\r\nTrash\r\nSearch Results\r\n"},
            {"CategoryName.dat", "A\r\n"},
            {"keyword.dat", "0\r\nk\r\n-1\r\n0\r\n\r\n0\r\n0\r\n"},
            {"TitleSetup.dat", "t..\r\n-1\r\nT\r\n"},
            {"HFileExt.dat", ".png\r\n"},
        };
        for (const auto& [f, text] : contents) w.folder.write(f, text);
        ASSERT_TRUE(w.start());
        // Nothing is rewritten, not even List.dat, whose first root is "Mine" rather than "Clip
        // History".
        for (const auto& [f, text] : contents) EXPECT_EQ(w.folder.read(f), text) << f;
        // Each line of TitleSetup.dat becomes one entry, without its CRLF.
        EXPECT_EQ(w.form->state().TitleRuleTable, (sb::store::LineList{"t..", "-1", "T"}));
        EXPECT_EQ(w.form->state().ExtensionList, sb::store::LineList{".png"});
        EXPECT_TRUE(w.messages.empty());
    }
}

TEST(StartupTest, RuleFilesAreFoundInAnySpelling) {
    MainWindowHarness w;
    // The usual spellings are removed and the same files written under other spellings.
    std::filesystem::remove(w.folder / "keyword.dat");
    std::filesystem::remove(w.folder / "CategoryName.dat");
    w.folder.write("List.dat", "Clip History\r\n\tWork\r\nTrash\r\nSearch Results\r\n");
    w.folder.write("Keyword.dat", "0\r\nreport\r\n-1\r\n0\r\n\r\n0\r\n0\r\n");
    w.folder.write("categoryname.dat", "Work\r\n");
    ASSERT_TRUE(w.start());
    EXPECT_TRUE(w.messages.empty()) << w.messages.front();
    // The start uses the files it found and does not create the usual spellings next to them.
    EXPECT_FALSE(w.exists("keyword.dat"));
    EXPECT_FALSE(w.exists("CategoryName.dat"));
    // The seven lines of Keyword.dat make seven entries in the category table.
    EXPECT_EQ(w.form->state().CategoryTable.size(), 7u);
    EXPECT_EQ(w.form->state().CategoryNameList, sb::store::LineList{"Work"});

    w.copyText("weekly report");
    ASSERT_EQ(w.history().size(), 1u);
    // The capture lands in category 0, the single "Work" entry, so the rules from the differently
    // spelled files are in effect.
    EXPECT_EQ(w.history()[0].CategoryIndex, 0);
}

TEST(StartupTest, DamagedTreeFileIsReportedAndLeftUnchanged) {
    MainWindowHarness w;
    // "Deep" lies two levels below the history; the file also ends with
    // "Trash" like an older one.
    const std::string damaged = "Clip History\r\n\t\tDeep\r\nTrash\r\n";
    w.folder.write("List.dat", damaged);
    // The result of the start is not asserted: what matters is the single report and that capture
    // still works.
    w.start();
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_NE(w.messages[0].find("List.dat"), std::string::npos) << w.messages[0];
    // The damaged file stays byte for byte as written; no "Search Results" line is appended to it.
    EXPECT_EQ(w.folder.read("List.dat"), damaged);
    // The tree falls back to the three default roots.
    EXPECT_EQ(TopLevelCaptions(w), (std::vector<std::string>{"Clip History", "Trash", "Search Results"}));
    // The program still captures.
    w.copyText("still works");
    EXPECT_EQ(w.history().size(), 1u);
}

// A start-up that cannot read a file it needs says so, says that the
// program ends, and captures nothing from then on (the program then ends).
TEST(StartupTest, FailedStartTellsThatTheProgramEndsAndCapturesNothing) {
    // Each file is made unreadable alone, in a fresh harness.
    for (const char* unreadable : {"List.dat", "CategoryName.dat", "keyword.dat"}) {
        SCOPED_TRACE(unreadable);
        MainWindowHarness w;
        std::filesystem::remove(w.folder / unreadable);
        // A directory under the file's name makes the read fail while the path exists, unlike a
        // missing file, which would get a default.
        std::filesystem::create_directory(w.folder / unreadable);  // cannot be read as a file
        EXPECT_FALSE(w.start());
        ASSERT_EQ(w.messages.size(), 1u);
        EXPECT_NE(w.messages[0].find("ends now"), std::string::npos) << w.messages[0];
        // A copy after the failed start reaches no history.
        w.copyText("copied after the failed start");
        EXPECT_TRUE(w.history().empty());
    }
}

// "data", "Image" or "Image/Trush" as a link to a folder elsewhere would
// take the clips there: the start is refused naming the folder, and
// nothing is written where the link points.
TEST(StartupTest, AFolderThatIsALinkStopsTheStart) {
    // "Image/Trush" is nested, so removing it leaves "Image" in place and only the innermost
    // folder becomes the link.
    for (const char* folder : {"data", "Image", "Image/Trush"}) {
        SCOPED_TRACE(folder);
        MainWindowHarness w;
        sb::test::TempFolder outside;
        std::filesystem::remove_all(w.folder / folder);
        // The link points to an empty temporary folder, so any file written through it would show.
        std::filesystem::create_symlink(outside.path(), w.folder / folder);
        EXPECT_FALSE(w.start());
        ASSERT_EQ(w.messages.size(), 1u);
        // The message must hold the full path, then a closing quote, then the words "is a symbolic
        // link".
        EXPECT_NE(w.messages[0].find((w.folder / folder).string() + "\" is a symbolic link"), std::string::npos)
            << w.messages[0];
        w.copyText("copied after the refused start");
        // Even after a copy, nothing was created where the link points.
        EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
    }
}

// An option file or hotkey file far too large is not read whole: the start
// says so, uses the defaults and leaves the file as it is (a save of the
// options does not replace it either).
TEST(StartupTest, FarTooLargeOptionAndHotkeyFilesAreToldAndLeftUnchanged) {
    MainWindowHarness w;
    const std::string huge(17u << 20, '\n');
    // The file is "[Option]\n", 9 bytes, followed by the newlines.
    w.folder.write("option.ini", "[Option]\n" + huge);
    w.folder.write("Hotkey.dat", std::string(2u << 20, '\0'));
    ASSERT_TRUE(w.start());
    // Both files are reported, the hotkey file first.
    ASSERT_EQ(w.messages.size(), 2u);
    EXPECT_NE(w.messages[0].find("Hotkey.dat\" is damaged"), std::string::npos) << w.messages[0];
    EXPECT_NE(w.messages[1].find("option.ini\" is damaged"), std::string::npos) << w.messages[1];
    // No item hotkeys are loaded from the rejected file.
    EXPECT_TRUE(w.form->state().ItemHotkeyTable.empty());
    sb::store::IniFile options(w.folder / "option.ini");
    // A direct write through IniFile also fails on the oversized file.
    EXPECT_FALSE(options.WriteInteger("Option", "MaxClipMB", 5));
    // Size is the newlines plus the 9-byte header, so not one byte was changed.
    EXPECT_EQ(std::filesystem::file_size(w.folder / "option.ini"), huge.size() + 9);
    w.copyText("still captures");
    EXPECT_EQ(w.history().size(), 1u);
}

// --- hotkeys, tray and menus ------------------------------------------------------------

TEST(StartupTest, ItemHotkeysWithoutAModifierAreNotRegistered) {
    MainWindowHarness w;
    // Builds one entry with record 0; only the key and modifier indices vary.
    auto entry = [](std::int32_t key, std::int32_t modifier) {
        sb::store::ItemHotkey e;
        e.RecordNumber = 0;
        e.KeyIndex = key;
        e.ModifierIndex = modifier;
        return e;
    };
    // The four entries take registration ids 4 to 7 in order; ids 5 and 7 have modifier index -1
    // and must stay unregistered.
    ASSERT_TRUE(sb::store::SaveItemHotkeys(w.folder / "Hotkey.dat",
                                           {entry(10, 0), entry(3, -1), entry(26, 2), entry(-1, -1)}));
    ASSERT_TRUE(w.start());
    const auto& r = w.fake.hotkeys->registered();
    // As expected here, key index 10 with modifier index 0 registers 'K' with modifiers 2, and key
    // index 26 with modifier index 2 registers '0' with modifiers 3.
    EXPECT_EQ(r.at(4), (FakeHotkeys::Registration{4, 2, 'K'}));
    EXPECT_EQ(r.count(5), 0u);
    EXPECT_EQ(r.at(6), (FakeHotkeys::Registration{6, 3, '0'}));
    EXPECT_EQ(r.count(7), 0u);
}

TEST(StartupTest, GlobalHotkeysFromTheOptionFile) {
    struct Case {
        const char* name;
        std::string ini;
        std::map<int, FakeHotkeys::Registration> registered;
    };
    // "capture key off": Shiftkey0=-1 drops slot 0 although Key0 is set. "all four set":
    // Shiftkey0=1 without Key0 keeps key 81; Shiftkey3=0 with Key3=189 registers no slot 3.
    const std::vector<Case> cases = {
        {"defaults", "", {{0, {0, 2, 81}}, {1, {1, 2, 80}}}},
        {"capture key off", "[Option]\r\nShiftkey0=-1\r\nKey0=81\r\n", {{1, {1, 2, 80}}}},
        {"all four set", "[Option]\r\nShiftkey0=1\r\nShiftkey2=6\r\nKey2=187\r\nShiftkey3=0\r\nKey3=189\r\n",
         {{0, {0, 1, 81}}, {1, {1, 2, 80}}, {2, {2, 6, 187}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness w;
        w.folder.write("option.ini", c.ini);
        ASSERT_TRUE(w.start());
        // The whole map is compared, so an extra registration fails as well.
        EXPECT_EQ(w.fake.hotkeys->registered(), c.registered);
    }
}

TEST(StartupTest, TrayIconTipAndMenuCaptions) {
    MainWindowHarness w;
    ASSERT_TRUE(w.start());
    // The start makes exactly one tray call, an Add.
    ASSERT_EQ(w.fake.tray->calls().size(), 1u);
    EXPECT_EQ(w.fake.tray->calls()[0].action, FakeTray::Action::Add);
    EXPECT_EQ(w.fake.tray->tip(), "Scrapbinder");
    EXPECT_FALSE(w.form->isVisible());  // the program lives in the tray
    EXPECT_EQ(w.form->windowTitle(), "Scrapbinder");

    const auto& ui = w.form->ui();
    // No section "Menu" yet: the real combinations, not texts naming other keys.
    EXPECT_EQ(ui.MoveDownClip1->text(), " Select Next Item      None");
    EXPECT_EQ(ui.MoveUp1->text(), " Select Previous Item  None");
    EXPECT_EQ(ui.Disable1->text(), " Capture On            Ctrl + Q");
    EXPECT_EQ(ui.Show1->text(), " Show Scrapbinder      Ctrl + P");
}

TEST(StartupTest, WithoutATrayTheWindowIsShown) {
    MainWindowHarness w;
    w.fake.tray->setAvailable(false);
    // With no tray available, the window itself is shown so the program can still be reached.
    ASSERT_TRUE(w.start());
    // The icon is added all the same, for a tray that comes later.
    ASSERT_EQ(w.fake.tray->calls().size(), 1u);
    EXPECT_EQ(w.fake.tray->calls()[0].action, sb::platform::FakeTray::Action::Add);
    // The icon is added but not shown while there is no tray.
    EXPECT_FALSE(w.fake.tray->iconShown());
    EXPECT_TRUE(w.form->isVisible());
}

TEST(StartupTest, CaptureSwitchFromHotkeyAndMenusEvenWithoutTheDisabledPicture) {
    MainWindowHarness w;
    ASSERT_TRUE(w.start());
    // The picture is removed after the start, so switching must not depend on loading it.
    std::filesystem::remove(w.folder / "data" / "disableicon.ico");  // a damaged install
    const auto& ui = w.form->ui();

    w.fake.hotkeys->press(0);  // Ctrl+Q
    w.flush();
    EXPECT_FALSE(w.form->state().Switches.CaptureEnabled);
    EXPECT_EQ(w.fake.tray->tip(), "Scrapbinder Disabled");
    // The tray still has an icon with at least one size, even without the picture.
    EXPECT_FALSE(w.fake.tray->icon().availableSizes().isEmpty());  // the tray keeps an icon
    EXPECT_FALSE(ui.Disable1->isChecked());
    EXPECT_FALSE(ui.CaptureOn1->isChecked());
    w.copyText("while off");
    EXPECT_TRUE(w.history().empty());

    // Clears are counted before switching on, so only the clear the switch makes is measured.
    const int clears = w.fake.clipboard->writes().clear;
    ui.CaptureOn1->trigger();
    EXPECT_TRUE(w.form->state().Switches.CaptureEnabled);
    EXPECT_EQ(w.fake.tray->tip(), "Scrapbinder");
    EXPECT_TRUE(ui.Disable1->isChecked());
    EXPECT_EQ(w.fake.clipboard->writes().clear, clears + 1);  // switching on empties the clipboard
    w.copyText("while on");
    EXPECT_EQ(w.history().size(), 1u);
}

// --- exit -----------------------------------------------------------------------------------

TEST(StartupTest, EveryWayOutRunsTheSameExit) {
    // Four ways of leaving, each run against a fresh harness and checked for the same effects.
    struct Case {
        const char* name;
        std::function<void(sb::shell::TForm1&)> leave;
    };
    const std::vector<Case> cases = {
        {"close box", [](sb::shell::TForm1& f) { f.close(); }},
        {"Exit button", [](sb::shell::TForm1& f) { f.ui().SpeedButton10->click(); }},
        {"Exit menu item", [](sb::shell::TForm1& f) { f.ui().Exit1->trigger(); }},
        {"tray Exit item", [](sb::shell::TForm1& f) { f.ui().Exit2->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness w;
        ASSERT_TRUE(w.start());
        w.copyText("kept");
        // Counted after the copy so that only the clear made by the exit is measured.
        const int clearsBefore = w.fake.clipboard->writes().clear;
        c.leave(*w.form);
        w.flush();

        EXPECT_EQ(w.fake.clipboard->writes().clear, clearsBefore + 1);
        ASSERT_FALSE(w.fake.tray->calls().empty());
        // The last tray call is a Remove, so the icon is taken down at exit.
        EXPECT_EQ(w.fake.tray->calls().back().action, FakeTray::Action::Remove);
        EXPECT_FALSE(w.fake.tray->shown());
        // The clipboard is no longer watched.
        w.copyText("after exit");
        EXPECT_EQ(w.history().size(), 1u);
        // Nothing saved without SaveWinState (the first start wrote only "Option").
        EXPECT_EQ(w.folder.read("option.ini").find("[WinState]"), std::string::npos);
    }
}

TEST(StartupTest, WindowStateIsSavedOnlyWhenNotMaximised) {
    // Both window states start from the same file with SaveWinState=1.
    for (const bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        MainWindowHarness w;
        const std::string ini = "[Option]\r\nSaveWinState=1\r\n";
        w.folder.write("option.ini", ini);
        ASSERT_TRUE(w.start());
        if (maximised) w.form->setWindowState(Qt::WindowMaximized);
        // Called directly with no flush, so the save must be finished when the call returns.
        w.form->ExitProgram();
        const std::string after = w.folder.read("option.ini");
        if (maximised) {
            // Maximised: the file stays byte for byte as written.
            EXPECT_EQ(after, ini);
        } else {
            // Normal: a WinState section with the width is written.
            EXPECT_NE(after.find("[WinState]"), std::string::npos);
            EXPECT_NE(after.find("Form1Width="), std::string::npos);
        }
    }
}

}  // namespace
