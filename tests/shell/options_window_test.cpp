// Tools > Option on the real main window and the fake desktop: the dialog
// driven with real keys and clicks, what OK and Cancel leave in option.ini,
// the hotkeys and the tray menu, the log-on start, and the messages about
// hotkeys another program holds.
#include "settings/option_controller.h"
#include "settings/option_dialog.h"
#include "store/hotkey_file.h"
#include "support/fault_env.h"
#include "support/main_window_harness.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using sb::platform::FakeHotkeys;
using sb::settings::TForm7;
using sb::test::MainWindowHarness;

class OptionsWindowTest : public ::testing::Test {
protected:
    // Starts the program; `ini` (when given) is the option file it finds.
    void Start(const std::string& ini = "[Option]\r\n") {
        if (!ini.empty()) w.folder.write("option.ini", ini);
        ASSERT_TRUE(w.start());
    }
    TForm7* Open() {
        w.form->ui().Option1->trigger();
        w.flush();
        return w.form->optionController().dialog();
    }
    void Click(QAbstractButton* b) {
        ASSERT_TRUE(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
        w.flush();
    }
    QLineEdit* Box(TForm7* d, int slot) {
        d->PageControl1->setCurrentIndex(1);
        QLineEdit* box = d->HotkeyEdits[static_cast<std::size_t>(slot)];
        box->setFocus();
        return box;
    }
    std::map<int, FakeHotkeys::Registration> Globals() const {
        std::map<int, FakeHotkeys::Registration> out;
        for (const auto& [id, r] : w.fake.hotkeys->registered())
            if (id < 4) out[id] = r;
        return out;
    }
    MainWindowHarness w;
};

TEST_F(OptionsWindowTest, CtrlIOpensTheDialogOnTheSettingsAndTheRowsFollowTheirBoxes) {
    Start("[Option]\r\nCapturePlay=1\r\nCaptureWav=/snd/in.wav\r\nSaveWinState=1\r\n");
    ASSERT_TRUE(w.show());
    w.form->activateWindow();
    QTest::keyClick(w.form.get(), Qt::Key_I, Qt::ControlModifier);
    w.flush();
    TForm7* d = w.form->optionController().dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Option");
    EXPECT_TRUE(d->isModal());
    EXPECT_EQ(d->PageControl1->tabText(0), "General");
    EXPECT_EQ(d->PageControl1->tabText(1), "Globe Hotkeys");
    EXPECT_FALSE(d->CheckBox1->isChecked());
    EXPECT_TRUE(d->CheckBox2->isChecked());
    EXPECT_TRUE(d->CheckBox3->isChecked());
    EXPECT_EQ(d->Edit1->text(), "/snd/in.wav");
    EXPECT_EQ(d->Edit2->text(), "Default");
    for (QWidget* on :
         {static_cast<QWidget*>(d->Edit1), static_cast<QWidget*>(d->Button1), static_cast<QWidget*>(d->Button2)})
        EXPECT_TRUE(on->isEnabled());
    for (QWidget* off :
         {static_cast<QWidget*>(d->Edit2), static_cast<QWidget*>(d->Button3), static_cast<QWidget*>(d->Button4)})
        EXPECT_FALSE(off->isEnabled());
    // No global hotkey fires while the boxes are being set.
    EXPECT_TRUE(Globals().empty());

    Click(d->CheckBox4);
    EXPECT_TRUE(d->Edit2->isEnabled());
    EXPECT_TRUE(d->Button4->isEnabled());
    Click(d->CheckBox3);
    EXPECT_FALSE(d->Edit1->isEnabled());
    EXPECT_FALSE(d->Button2->isEnabled());
    Click(d->Button6);
    EXPECT_EQ(w.form->optionController().dialog(), nullptr);
    EXPECT_EQ(Globals().size(), 2u);  // registered again after Cancel
}

// The key boxes' edge cases, then OK: what the slots, the file, the tray
// menu and the registrations become.
TEST_F(OptionsWindowTest, KeyBoxesAndOk) {
    Start("[Option]\r\nShiftkey0=3\r\nKey0=81\r\n");
    TForm7* d = Open();
    ASSERT_NE(d, nullptr);
    QLineEdit* e3 = Box(d, 0);
    EXPECT_EQ(e3->text(), "Ctrl + Alt +Q");  // no blank before the key
    EXPECT_EQ(Box(d, 1)->text(), "Ctrl + P");
    EXPECT_EQ(Box(d, 2)->text(), "None");

    // Ctrl alone: shown while held, emptied when released.
    QTest::keyPress(Box(d, 0), Qt::Key_Control);
    EXPECT_EQ(e3->text(), "Ctrl + ");
    QTest::keyRelease(e3, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(e3->text(), "");
    // Ctrl+Shift+A, Ctrl+Q typed over it (the window's own Ctrl+Q shortcut
    // does not take it), then Ctrl+Shift+A again.
    QLineEdit* e4 = Box(d, 1);
    QTest::keyClick(e4, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(e4->text(), "Ctrl + Q");
    EXPECT_TRUE(w.form->state().Switches.CaptureEnabled);
    QTest::keyClick(e4, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(e4->text(), "Ctrl + Shift + A");
    // F9 alone: shown, never taken over.
    QLineEdit* e5 = Box(d, 2);
    QTest::keyClick(e5, Qt::Key_F9);
    EXPECT_EQ(e5->text(), "F9");
    // Enter in a box is a key, not OK.
    QLineEdit* e6 = Box(d, 3);
    QTest::keyClick(e6, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(e6->text(), "Alt + RETURN");
    ASSERT_NE(w.form->optionController().dialog(), nullptr);
    QTest::keyClick(e6, Qt::Key_5, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(e6->text(), "Ctrl + NUMPAD5");

    Click(d->Button5);
    EXPECT_EQ(w.form->optionController().dialog(), nullptr);
    const auto& h = w.form->state().Options.GlobalHotkeys;
    EXPECT_EQ(h[0].Modifiers, 3);  // Ctrl alone left the slot as it was
    EXPECT_EQ(h[0].VirtualKey, 81);
    EXPECT_EQ(h[1].Modifiers, 6);
    EXPECT_EQ(h[1].VirtualKey, 65);
    EXPECT_EQ(h[2].Modifiers, -1);  // F9 alone kept "none"
    EXPECT_EQ(h[3].Modifiers, 2);
    EXPECT_EQ(h[3].VirtualKey, 101);

    const auto& ui = w.form->ui();
    EXPECT_EQ(ui.Disable1->text(), " Capture On            ");
    EXPECT_EQ(ui.Show1->text(), " Show Scrapbinder      Ctrl + Shift + A");
    EXPECT_EQ(ui.MoveDownClip1->text(), " Select Next Item      F9");
    EXPECT_EQ(ui.MoveUp1->text(), " Select Previous Item  Ctrl + NUMPAD5");

    const std::string ini = w.folder.read("option.ini");
    for (const char* line : {"Shiftkey0=3", "Key0=81", "Shiftkey1=6", "Key1=65", "Shiftkey2=-1", "Key3=101", "[Menu]",
                             "Show1=Ctrl + Shift + A", "MoveDownClip1=F9"})
        EXPECT_NE(ini.find(line), std::string::npos) << line;

    using R = FakeHotkeys::Registration;
    EXPECT_EQ(Globals(), (std::map<int, R>{{0, {0, 3, 81}}, {1, {1, 6, 65}}, {3, {3, 2, 101}}}));
    EXPECT_FALSE(w.fake.hotkeys->pressCombination(2, 80));  // the old Ctrl+P is gone
    EXPECT_TRUE(w.fake.hotkeys->pressCombination(6, 65));
    w.flush();
    EXPECT_TRUE(w.form->isVisible());

    // The saved texts are what the next start shows.
    ASSERT_TRUE(w.restart());
    EXPECT_EQ(w.form->ui().MoveDownClip1->text(), " Select Next Item      F9");
    EXPECT_EQ(w.form->ui().Show1->text(), " Show Scrapbinder      Ctrl + Shift + A");
}

TEST_F(OptionsWindowTest, CancelChangesNothingButRegistersTheHotkeysAgain) {
    Start("[Option]\r\nCapturePlay=0\r\n");
    const std::string before = w.folder.read("option.ini");
    const auto registered = Globals();
    TForm7* d = Open();
    Click(d->CheckBox2);
    Click(d->CheckBox1);
    QTest::keyClick(Box(d, 1), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    Click(d->Button6);
    EXPECT_EQ(w.folder.read("option.ini"), before);
    EXPECT_FALSE(w.form->state().Options.SaveWinState);
    EXPECT_EQ(w.fake.autostart->writes(), 0);
    EXPECT_EQ(Globals(), registered);
    EXPECT_EQ(w.form->ui().Show1->text(), " Show Scrapbinder      Ctrl + P");
}

TEST_F(OptionsWindowTest, OkWithoutChangesWritesEveryKeyOfOptionAndMenu) {
    Start("");
    Click(Open()->Button5);
    const std::string ini = w.folder.read("option.ini");
    for (const char* key :
         {"SaveWinState=0", "CapturePlay=0", "CaptureWav=None", "DisablePlay=0", "DisableWav=Default", "Shiftkey0=2",
          "Key0=81", "Shiftkey1=2", "Key1=80", "Shiftkey2=-1", "Key2=0", "Shiftkey3=-1", "Key3=0", "MoveDownClip1=None",
          "MoveUp1=None", "Disable1=Ctrl + Q", "Show1=Ctrl + P"})
        EXPECT_NE(ini.find(key), std::string::npos) << key;
    EXPECT_TRUE(w.messages.empty());
}

TEST_F(OptionsWindowTest, SoundRowsChooseIntoTheirOwnBoxAndPlayIt) {
    Start("[Option]\r\nCapturePlay=1\r\nDisablePlay=1\r\n");
    std::filesystem::path askedIn;
    w.form->optionController().chooseSound = [&askedIn](const std::filesystem::path& folder) {
        askedIn = folder;
        return std::optional<std::filesystem::path>("/sounds/second.wav");
    };
    TForm7* d = Open();
    Click(d->Button3);
    EXPECT_EQ(askedIn, w.folder.path() / "data");
    EXPECT_EQ(d->Edit2->text(), "/sounds/second.wav");
    EXPECT_EQ(d->Edit1->text(), "None");
    Click(d->Button4);
    Click(d->Button2);
    EXPECT_EQ(w.fake.sound->played(), (std::vector<std::string>{"/sounds/second.wav", "None"}));
    Click(d->Button5);
    EXPECT_EQ(w.form->state().Options.DisableWav, "/sounds/second.wav");
    // The capture plays the new sound.
    w.fake.sound->clear();
    w.copyText("a clip");
    EXPECT_EQ(w.fake.sound->played(), (std::vector<std::string>{"None"}));
}

TEST_F(OptionsWindowTest, StartAtLogon) {
    // On and off again in one opening: the entry is not touched.
    Start();
    TForm7* d = Open();
    Click(d->CheckBox1);
    Click(d->CheckBox1);
    Click(d->Button5);
    EXPECT_EQ(w.fake.autostart->writes(), 0);

    // An entry that starts another folder's program reads as off; on
    // overwrites it.
    w.fake.autostart->setEntry(sb::platform::LogonCommand{"/elsewhere/Scrapbinder"});
    ASSERT_TRUE(w.restart());
    d = Open();
    EXPECT_FALSE(d->CheckBox1->isChecked());
    Click(d->CheckBox1);
    Click(d->Button5);
    EXPECT_EQ(w.fake.autostart->entry(), w.form->optionController().logonCommand());
    EXPECT_TRUE(w.form->state().StartAtLogon);

    // A failed write is told, naming the file, and the setting keeps the
    // entry's real state; the rest of OK still happens.
    w.fake.autostart->setFailWrites(true);
    d = Open();
    Click(d->CheckBox1);
    Click(d->CheckBox2);
    Click(d->Button5);
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_NE(w.messages[0].find("Scrapbinder.desktop"), std::string::npos) << w.messages[0];
    EXPECT_TRUE(w.form->state().StartAtLogon);
    EXPECT_TRUE(w.form->state().Options.SaveWinState);
}

TEST_F(OptionsWindowTest, AHotkeyAnotherProgramHoldsIsToldOnceWithoutABox) {
    w.fake.hotkeys->setTaken(2, 81);
    Start();
    ASSERT_EQ(w.fake.tray->messages().size(), 1u);
    const QString told = w.fake.tray->messages()[0];
    EXPECT_TRUE(told.contains("Ctrl + Q")) << told.toStdString();
    EXPECT_TRUE(told.contains("another program")) << told.toStdString();
    EXPECT_FALSE(told.contains("Ctrl + P")) << told.toStdString();
    EXPECT_TRUE(w.messages.empty());
    Click(Open()->Button6);
    EXPECT_EQ(w.fake.tray->messages().size(), 1u);  // not again

    // Without a notification area the status bar says it.
    MainWindowHarness bare;
    bare.fake.tray->setAvailable(false);
    bare.fake.hotkeys->setTaken(2, 80);
    bare.folder.write("option.ini", "[Option]\r\n");
    ASSERT_TRUE(bare.start());
    EXPECT_TRUE(bare.form->statusBar()->currentMessage().contains("Ctrl + P"));
    EXPECT_TRUE(bare.messages.empty());
}

TEST_F(OptionsWindowTest, TheFirstStartTellsWhichCombinationsWereTakenOnce) {
    Start("");
    ASSERT_EQ(w.fake.tray->messages().size(), 1u);
    const QString told = w.fake.tray->messages()[0];
    for (const char* part : {"Ctrl + Q", "Ctrl + P", "Tools > Option"})
        EXPECT_TRUE(told.contains(part)) << told.toStdString();
    ASSERT_TRUE(w.restart());  // the same desktop: its tray keeps what it showed
    EXPECT_EQ(w.fake.tray->messages().size(), 1u);
}

TEST_F(OptionsWindowTest, WithoutAMenuSectionTheTrayShowsTheRealCombinations) {
    Start("[Option]\r\nShiftkey2=5\r\nKey2=112\r\n");
    const auto& ui = w.form->ui();
    EXPECT_EQ(ui.Disable1->text(), " Capture On            Ctrl + Q");
    EXPECT_EQ(ui.Show1->text(), " Show Scrapbinder      Ctrl + P");
    EXPECT_EQ(ui.MoveDownClip1->text(), " Select Next Item      Alt + Shift + F1");
    EXPECT_EQ(ui.MoveUp1->text(), " Select Previous Item  None");
}

TEST_F(OptionsWindowTest, ACopyWhileTheDialogIsOpenIsStored) {
    Start();
    TForm7* d = Open();
    w.copyText("arrives meanwhile");
    EXPECT_EQ(w.history().size(), 1u);
    Click(d->Button5);
    EXPECT_EQ(w.history().size(), 1u);
}

TEST_F(OptionsWindowTest, ClearUserHotkeyEmptiesEveryEntryAndKeepsThem) {
    sb::store::ItemHotkeyTable table(3);
    table[0].KeyIndex = 0, table[0].ModifierIndex = 0;   // Ctrl+A
    table[1].KeyIndex = 27, table[1].ModifierIndex = 2;  // Ctrl+Alt+1
    ASSERT_TRUE(sb::store::SaveItemHotkeys(w.folder / "Hotkey.dat", table));
    Start();
    EXPECT_TRUE(w.fake.hotkeys->isRegistered(4));
    EXPECT_TRUE(w.fake.hotkeys->isRegistered(5));
    const auto globals = Globals();
    // Asked first, with the count; a No clears nothing.
    w.dialogs.confirmAnswers.push_back(false);
    w.form->ui().N21->trigger();
    w.flush();
    ASSERT_EQ(w.dialogs.confirmations.size(), 1u);
    EXPECT_NE(w.dialogs.confirmations[0].find("2 item hotkey(s)"), std::string::npos) << w.dialogs.confirmations[0];
    EXPECT_TRUE(w.fake.hotkeys->isRegistered(4));
    EXPECT_TRUE(w.messages.empty());
    w.form->ui().N21->trigger();
    w.flush();
    EXPECT_FALSE(w.fake.hotkeys->isRegistered(4));
    EXPECT_FALSE(w.fake.hotkeys->isRegistered(5));
    EXPECT_EQ(Globals(), globals);  // the global hotkeys are not touched
    const auto back = sb::store::LoadItemHotkeys(w.folder / "Hotkey.dat");
    ASSERT_EQ(back.size(), 3u);
    for (const auto& e : back) EXPECT_EQ(e.ModifierIndex, -1);
    EXPECT_EQ(back[1].KeyIndex, 27);
    EXPECT_EQ(w.messages, std::vector<std::string>{"2 item hotkey(s) cleared."});
    // With none left there is nothing to ask.
    w.form->ui().N21->trigger();
    w.flush();
    EXPECT_EQ(w.dialogs.confirmations.size(), 2u);
    EXPECT_NE(w.messages.back().find("nothing to clear"), std::string::npos);
}

}  // namespace

namespace {

// Hotkeys 2 and 3 step through the list as a click would, do nothing past
// either end or without a selection, and never show the window.
TEST_F(OptionsWindowTest, NextAndPreviousClipHotkeys) {
    Start("[Option]\r\nShiftkey2=6\r\nKey2=78\r\nShiftkey3=6\r\nKey3=80\r\n");
    for (const char* text : {"first", "second", "third"}) w.copyText(text);
    QTreeView* list = w.form->ui().ListView1;
    auto selectedRows = [list] { return list->selectionModel()->selectedRows().size(); };
    const int start = list->currentIndex().row();
    ASSERT_EQ(selectedRows(), 1);
    ASSERT_TRUE(w.fake.hotkeys->pressCombination(6, 78));
    w.flush();
    EXPECT_EQ(list->currentIndex().row(), start + 1);
    EXPECT_EQ(selectedRows(), 1);
    ASSERT_TRUE(w.fake.hotkeys->pressCombination(6, 80));
    w.flush();
    EXPECT_EQ(list->currentIndex().row(), start);
    w.fake.hotkeys->press(3);  // already at the top
    w.flush();
    EXPECT_EQ(list->currentIndex().row(), start);
    EXPECT_FALSE(w.form->isVisible());
    list->clearSelection();
    w.fake.hotkeys->press(2);
    w.flush();
    EXPECT_EQ(selectedRows(), 0);
}

}  // namespace

namespace {

// A failed save on OK is told with the file's name and leaves option.ini as
// it was: never a part of the keys.
TEST(OptionsWindowFaultTest, AFailedSaveOnOkLeavesTheFileWhole) {
    sb::test::FaultEnv env(sb::store::DefaultEnv());
    MainWindowHarness w;
    w.env = &env;
    const std::string before = "[Option]\r\nShiftkey0=6\r\nKey0=65\r\n";
    w.folder.write("option.ini", before);
    ASSERT_TRUE(w.start());
    w.form->ui().Option1->trigger();
    w.flush();
    TForm7* d = w.form->optionController().dialog();
    ASSERT_NE(d, nullptr);
    QTest::mouseClick(d->CheckBox2, Qt::LeftButton);
    env.Freeze();
    QTest::mouseClick(d->Button5, Qt::LeftButton);
    w.flush();
    env.Heal();
    EXPECT_EQ(w.folder.read("option.ini"), before);
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_NE(w.messages[0].find("option.ini"), std::string::npos) << w.messages[0];
    // The hotkeys are registered again all the same.
    EXPECT_TRUE(w.fake.hotkeys->isRegistered(0));
}

}  // namespace

// Where the keys reach the program only through its own windows (a Wayland
// desktop without a shortcuts portal), the hotkey page names the command
// lines to bind instead, for this very program and data folder; the first
// start tells the desktop's notice once and claims no key taken.
TEST_F(OptionsWindowTest, WithoutKeysEverywhereTheHotkeyPageNamesTheCommandsToBind) {
    w.fake.hotkeys->setReachEveryWindow(false);
    w.platform->desktopNotice = "Bind the commands in the desktop's settings.";
    Start("");
    ASSERT_EQ(w.fake.tray->messages().size(), 1u);
    EXPECT_TRUE(w.fake.tray->messages()[0].endsWith("Bind the commands in the desktop's settings."))
        << w.fake.tray->messages()[0].toStdString();
    w.form->optionController().setLogonCommand({"/opt/my apps/scrapbinder", {"--data-folder", "/home/u/it's"}});
    ASSERT_TRUE(w.show());
    TForm7* d = Open();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    QTabBar* tabs = d->PageControl1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    w.flush();
    ASSERT_EQ(d->PageControl1->currentIndex(), 1);
    ASSERT_NE(d->ShortcutCommandsLabel, nullptr);
    EXPECT_TRUE(d->ShortcutCommandsLabel->isVisible());
    const QString text = d->ShortcutCommandsLabel->text();
    const QString start = QStringLiteral("'/opt/my apps/scrapbinder' --data-folder '/home/u/it'\\''s'");
    for (const char* command : {" --toggle-capture", " --show-window", " --paste-hotkey N"})
        EXPECT_TRUE(text.contains(start + QString::fromLatin1(command))) << text.toStdString();
    // The boxes still set the keys the program's own windows answer to.
    QTest::keyClick(Box(d, 0), Qt::Key_K, Qt::ControlModifier);
    Click(d->Button5);
    EXPECT_EQ(w.fake.hotkeys->registered().at(0), (FakeHotkeys::Registration{0, 2, 75}));
    ASSERT_TRUE(w.restart());
    EXPECT_EQ(w.fake.tray->messages().size(), 1u);  // told once
}

TEST_F(OptionsWindowTest, WithKeysEverywhereTheHotkeyPageNamesNoCommands) {
    Start();
    TForm7* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ShortcutCommandsLabel, nullptr);
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("ShortcutCommandsLabel")), nullptr);
    Click(d->Button6);
}
