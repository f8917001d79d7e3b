/*
 * Checks the defaults that a missing file yields for Options and WindowState, and that values
 * saved through one IniFile come back through another, with a damaged key in a repeated Option
 * section falling back to its default.
 */
#include "settings/options.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace sb::settings;
using sb::test::TempFolder;

TEST(OptionsTest, AFreshInstallHasTheDefaults) {
    TempFolder t;
    // No file has been written yet, so every value read here is a default.
    const Options o = LoadOptions(sb::store::IniFile(t / "option.ini"));
    EXPECT_FALSE(o.SaveWinState);
    EXPECT_FALSE(o.CapturePlay);
    EXPECT_FALSE(o.DisablePlay);
    EXPECT_EQ(o.CaptureWav, "None");
    EXPECT_EQ(o.DisableWav, "Default");
    EXPECT_EQ(o.GlobalHotkeys[0].Modifiers, 2);
    EXPECT_EQ(o.GlobalHotkeys[0].VirtualKey, 81);
    EXPECT_EQ(o.GlobalHotkeys[1].VirtualKey, 80);
    EXPECT_EQ(o.GlobalHotkeys[2].Modifiers, -1);
    EXPECT_EQ(o.MenuMoveDownClip1, "      Ctrl + =  ");
    EXPECT_EQ(o.MenuShow1, "      Ctrl + W");
    const WindowState w = LoadWindowState(sb::store::IniFile(t / "option.ini"));
    EXPECT_EQ(w.Form1Width, 744);
    EXPECT_EQ(w.Form1Left, 38);
    EXPECT_TRUE(w.AutoGrabOn1);
}

TEST(OptionsTest, SavedValuesComeBackAndDamagedOnesFallBack) {
    TempFolder t;
    sb::store::IniFile ini(t / "option.ini");
    Options o;
    o.SaveWinState = true;
    o.CaptureWav = "/home/u/snap.wav";
    o.GlobalHotkeys[2] = {6, 65};
    ASSERT_TRUE(SaveOptions(ini, o));
    WindowState w;
    w.AutoGrabOn1 = false;
    w.Form1Width = 900;
    // Saving the window state through the same IniFile keeps the Option section written just
    // before.
    ASSERT_TRUE(SaveWindowState(ini, w));
    // Appends a second Option section whose Shiftkey3 is not a number; slot 3 stays -1 and the
    // first section's values still load.
    t.write("option.ini", t.read("option.ini") + "[Option]\r\nShiftkey3=junk\r\n");
    // A new IniFile reads the file as it now is on disk.
    sb::store::IniFile again(t / "option.ini");
    const Options back = LoadOptions(again);
    EXPECT_TRUE(back.SaveWinState);
    EXPECT_EQ(back.CaptureWav, "/home/u/snap.wav");
    EXPECT_EQ(back.GlobalHotkeys[2].Modifiers, 6);
    EXPECT_EQ(back.GlobalHotkeys[2].VirtualKey, 65);
    EXPECT_EQ(back.GlobalHotkeys[3].Modifiers, -1);
    EXPECT_FALSE(LoadWindowState(again).AutoGrabOn1);
    EXPECT_EQ(LoadWindowState(again).Form1Width, 900);
}
