/*
 * Checks IniFile reads with defaults, in-place writes, and how a value holding a line break is
 * stored. Reads fall back to the caller's default when the file, section, key or number is
 * missing. Writes change one key and leave other lines, comments and blank lines as they were. A
 * second IniFile on the same path sees what the first one wrote.
 */
#include "store/ini_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace sb::store;
using sb::test::TempFolder;

TEST(IniFileTest, MissingFileSectionKeyOrNumberGivesTheDefault) {
    TempFolder t;
    IniFile none(t / "option.ini");
    // Reading a file that does not exist is not an error, and the default comes back.
    EXPECT_EQ(none.ReadInteger("Option", "Shiftkey0", 2), 2);
    EXPECT_EQ(none.ReadString("Option", "CaptureWav", "None"), "None");

    // The lines end in CRLF, and " 80 " is trimmed before it is parsed.
    t.write("option.ini", "[Option]\r\nSaveWinState=1\r\nKey0=abc\r\nKey1= 80 \r\nCapturePlay=7\r\n[Other]\r\nKey2=5\r\n");
    IniFile ini(t / "option.ini");
    EXPECT_TRUE(ini.ReadBool("Option", "SaveWinState", false));
    EXPECT_TRUE(ini.ReadBool("option", "captureplay", false));  // names ignore case; any non-zero is true
    EXPECT_EQ(ini.ReadInteger("Option", "Key0", 81), 81);         // not a number
    EXPECT_EQ(ini.ReadInteger("Option", "Key1", 0), 80);
    // Key2 exists only under [Other], so a lookup in [Option] does not find it.
    EXPECT_EQ(ini.ReadInteger("Option", "Key2", -1), -1);  // other section
    EXPECT_EQ(ini.ReadInteger("Missing", "Key2", 3), 3);
}

TEST(IniFileTest, WritesOneKeyAndKeepsEverythingElse) {
    TempFolder t;
    t.write("option.ini", "; mine\r\n[WinState]\r\nForm1Width=700\r\n\r\n[Option]\r\nCaptureWav=a.wav\r\n");
    IniFile ini(t / "option.ini");
    // A new key goes at the end of its section, before the blank line that separates it from the
    // next section.
    ASSERT_TRUE(ini.WriteInteger("WinState", "Form1Height", 500));
    // The existing CaptureWav is matched without regard to case, and its line is rewritten with
    // the spelling given here.
    ASSERT_TRUE(ini.WriteString("Option", "captureWav", "b.wav"));
    // A missing section is appended at the end of the file, after a blank line.
    ASSERT_TRUE(ini.WriteString("Menu", "Show1", "      Ctrl + W"));
    EXPECT_EQ(t.read("option.ini"),
              "; mine\r\n[WinState]\r\nForm1Width=700\r\nForm1Height=500\r\n\r\n[Option]\r\ncaptureWav=b.wav\r\n\r\n"
              "[Menu]\r\nShow1=      Ctrl + W\r\n");
    IniFile again(t / "option.ini");
    EXPECT_EQ(again.ReadInteger("WinState", "Form1Height", 0), 500);
    // Values keep their inner blanks; the file format trims only the ends.
    EXPECT_EQ(again.ReadString("Menu", "Show1", ""), "Ctrl + W");
}

TEST(IniFileTest, ALineBreakInAValueCannotAddKeys) {
    TempFolder t;
    IniFile ini(t / "option.ini");
    // The break is stored so that the re-read does not see a separate SaveWinState key.
    ASSERT_TRUE(ini.WriteString("Option", "CaptureWav", "x\r\nSaveWinState=1"));
    IniFile again(t / "option.ini");
    EXPECT_FALSE(again.ReadBool("Option", "SaveWinState", false));
}
