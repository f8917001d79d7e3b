/*
 * Tests the tables that map each setting of the Option, Menu and WinState sections to an ini key
 * with its default, getter and setter, and the load and save functions built on them. It checks
 * that table defaults equal a value-initialized record and that keys are unique, and that each key
 * round-trips alone through a fresh file. It also checks that damaged text falls back to the
 * default and when the Menu section counts as saved. Finally, a save must replace the file in one
 * step, leave it intact on failure and keep its existing spelling.
 */
#include "settings/option_table.h"
#include "support/fault_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <set>

using namespace sb::settings;
using sb::store::IniFile;
using sb::test::FaultEnv;
using sb::test::TempFolder;

namespace {

// A value of the field's kind that differs from its default (the file keeps
// no blanks around a value, as the profile functions do).
IniValue Other(const IniValue& fallback) {
    // Booleans flip, integers shift by 7, and strings become "changed-" plus the default's length,
    // so "None" turns into "changed-4"; each result differs from the default.
    if (const bool* b = std::get_if<bool>(&fallback)) return !*b;
    if (const std::int32_t* i = std::get_if<std::int32_t>(&fallback)) return *i + 7;
    return "changed-" + std::to_string(std::get<std::string>(fallback).size());
}

template <class Record>
void ExpectDefaultsMatchTheRecord(std::span<const IniField<Record>> fields) {
    // A value-initialized record carries the struct's member defaults, so any field whose fallback
    // disagrees points at a stale table entry.
    const Record plain{};
    for (const auto& f : fields)
        EXPECT_EQ(f.get(plain), f.fallback) << f.section << "/" << f.key << ": the table and the struct disagree";
}

}  // namespace

TEST(OptionTableTest, DefaultsAreTheSettingsDefaultsAndEveryKeyIsNamedOnce) {
    ExpectDefaultsMatchTheRecord(OptionFields());
    ExpectDefaultsMatchTheRecord(MenuFields());
    ExpectDefaultsMatchTheRecord(WindowStateFields());
    std::set<std::string> keys;
    // Keys are collected as section/key across all three tables, so the same key in two sections
    // is allowed but a repeat within one section fails the insert.
    auto add = [&keys](const auto& fields) {
        for (const auto& f : fields)
            EXPECT_TRUE(keys.insert(std::string(f.section) + "/" + std::string(f.key)).second) << f.key;
    };
    add(OptionFields());
    add(MenuFields());
    add(WindowStateFields());
    // Spot checks that the last hotkey modifier key and the first key code are present.
    EXPECT_EQ(keys.count("Option/Shiftkey3"), 1u);
    EXPECT_EQ(keys.count("Option/Key0"), 1u);
}

// Each key on its own: a changed value survives the file, and only its own
// setting changes.
TEST(OptionTableTest, EveryOptionKeyRoundTripsOnItsOwn) {
    for (auto fields : {OptionFields(), MenuFields()}) {
        for (const auto& f : fields) {
            // A fresh folder per field keeps one field's file from leaking into the next case.
            TempFolder t;
            Options o;
            ASSERT_TRUE(f.set(o, Other(f.fallback)));
            ASSERT_TRUE(SaveOptionsAndMenu(sb::store::DefaultEnv(), t / "option.ini", o));
            const Options back = LoadOptions(IniFile(t / "option.ini"));
            EXPECT_EQ(f.get(back), Other(f.fallback)) << f.key;
            // Side effects are checked against the Option fields alone, whichever table f came
            // from.
            for (const auto& g : OptionFields())
                if (g.key != f.key) EXPECT_EQ(g.get(back), g.fallback) << f.key << " disturbed " << g.key;
        }
    }
    for (const auto& f : WindowStateFields()) {
        TempFolder t;
        WindowState w;
        ASSERT_TRUE(f.set(w, Other(f.fallback)));
        ASSERT_TRUE(SaveWindowState(sb::store::DefaultEnv(), t / "option.ini", w));
        EXPECT_EQ(f.get(LoadWindowState(IniFile(t / "option.ini"))), Other(f.fallback)) << f.key;
    }
}

// Damaged numbers and booleans, and a key code that does not fit 16 bits,
// take the defaults; booleans are any number but 0.
TEST(OptionTableTest, DamagedValuesFallBackToTheirDefaults) {
    struct Case {
        const char* line;
        std::function<bool(const Options&)> holds;
    };
    // Text that is not a number and empty values keep the boolean default false, while -3 counts
    // as true; "Ctrl", 70000 and -5 keep 2, 81 and 80; blanks around 66 are ignored; an empty
    // CaptureWav is read as empty, not as its default "None".
    const std::vector<Case> cases = {
        {"SaveWinState=yes", [](const Options& o) { return !o.SaveWinState; }},
        {"SaveWinState=-3", [](const Options& o) { return o.SaveWinState; }},
        {"CapturePlay=", [](const Options& o) { return !o.CapturePlay; }},
        {"Shiftkey0=Ctrl", [](const Options& o) { return o.GlobalHotkeys[0].Modifiers == 2; }},
        {"Key0=70000", [](const Options& o) { return o.GlobalHotkeys[0].VirtualKey == 81; }},
        {"Key1=-5", [](const Options& o) { return o.GlobalHotkeys[1].VirtualKey == 80; }},
        {"Key2=  66 ", [](const Options& o) { return o.GlobalHotkeys[2].VirtualKey == 66; }},
        {"CaptureWav=", [](const Options& o) { return o.CaptureWav.empty(); }},
    };
    for (const Case& c : cases) {
        TempFolder t;
        t.write("option.ini", std::string("[Option]\r\n") + c.line + "\r\n");
        EXPECT_TRUE(c.holds(LoadOptions(IniFile(t / "option.ini")))) << c.line;
    }
}

TEST(OptionTableTest, TheMenuSectionCountsAsSavedOnceAnyOfItsKeysIsThere) {
    TempFolder t;
    // A missing file and a Menu section without keys both leave MenuSaved false.
    EXPECT_FALSE(LoadOptions(IniFile(t / "option.ini")).MenuSaved);
    t.write("option.ini", "[Option]\r\nKey0=81\r\n[Menu]\r\n");
    EXPECT_FALSE(LoadOptions(IniFile(t / "option.ini")).MenuSaved);
    // Section and key names match regardless of case and leading blanks of the value are dropped,
    // so show1 reads as "F9"; keys absent from the file keep their padded defaults.
    t.write("option.ini", "[menu]\r\nshow1=  F9\r\n");
    const Options o = LoadOptions(IniFile(t / "option.ini"));
    EXPECT_TRUE(o.MenuSaved);
    EXPECT_EQ(o.MenuShow1, "F9");
    EXPECT_EQ(o.MenuDisable1, "            Ctrl + Q");
}

// OK without any change writes every key of "Option" and "Menu", in one
// replacement of the file, keeping what else the file holds.
TEST(OptionTableTest, OkWritesBothSectionsInOneAtomicReplacement) {
    TempFolder t;
    t.write("option.ini", "[WinState]\r\nForm1Width=900\r\n[Other]\r\nmine=1\r\n");
    // FaultEnv wraps the real environment and counts the operations that change the disk, so a
    // count of 1 shows both sections went out in a single replacement.
    FaultEnv env(sb::store::DefaultEnv());
    ASSERT_TRUE(SaveOptionsAndMenu(env, t / "option.ini", Options{}));
    EXPECT_EQ(env.MutatingOps(), 1);
    const std::string text = t.read("option.ini");
    for (auto fields : {OptionFields(), MenuFields()})
        for (const auto& f : fields)
            EXPECT_NE(text.find(std::string(f.key) + "="), std::string::npos) << f.key << " not written";
    EXPECT_NE(text.find("Form1Width=900"), std::string::npos);
    EXPECT_NE(text.find("mine=1"), std::string::npos);
    // Default values are written too: false as 0, and the second hotkey's key code as 80.
    EXPECT_NE(text.find("SaveWinState=0"), std::string::npos);
    EXPECT_NE(text.find("Key1=80"), std::string::npos);
}

TEST(OptionTableTest, AFailedSaveLeavesTheFileAsItWasAndSaysWhichFile) {
    TempFolder t;
    const std::string before = "[Option]\r\nShiftkey0=6\r\nKey0=65\r\n";
    t.write("option.ini", before);
    FaultEnv env(sb::store::DefaultEnv());
    for (auto fault : {FaultEnv::Fault::Error, FaultEnv::Fault::DiskFull}) {
        // Each turn fails the first mutating operation after those already counted, so the second
        // fault kind targets a fresh attempt.
        env.FailOp(env.MutatingOps() + 1, fault);
        Options o;
        o.SaveWinState = true;
        // The returned status converts to false and its message names option.ini.
        const auto s = SaveOptionsAndMenu(env, t / "option.ini", o);
        ASSERT_FALSE(s);
        EXPECT_NE(s.message().find("option.ini"), std::string::npos) << s.message();
        EXPECT_EQ(t.read("option.ini"), before);
        // A failed replacement leaves no temporary file beside the original.
        EXPECT_FALSE(std::filesystem::exists(t / "option.ini.tmp~"));
    }
}

// A file spelled differently (copied from another system) is the one read
// and written, never a second one beside it.
TEST(OptionTableTest, AnOptionFileSpelledDifferentlyIsUpdatedInPlace) {
    TempFolder t;
    t.write("OPTION.INI", "[Option]\r\nCapturePlay=1\r\n");
    // The load names option.ini yet reads OPTION.INI, so the lookup ignores the name's case.
    Options o = LoadOptions(IniFile(t / "option.ini"));
    EXPECT_TRUE(o.CapturePlay);
    o.DisablePlay = true;
    ASSERT_TRUE(SaveOptionsAndMenu(sb::store::DefaultEnv(), t / "option.ini", o));
    // The save goes into the existing OPTION.INI and creates no lowercase file; reloading shows
    // both the old and the new flag.
    EXPECT_FALSE(std::filesystem::exists(t / "option.ini"));
    const Options back = LoadOptions(IniFile(t / "OPTION.INI"));
    EXPECT_TRUE(back.CapturePlay);
    EXPECT_TRUE(back.DisablePlay);
}
