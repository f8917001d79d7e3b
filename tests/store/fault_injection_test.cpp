// Store operations cut at every write. Each scenario runs once without a
// fault to count its mutating calls, then again on a fresh folder for every
// call n and every kind of fault at n. After each run the folder is read back
// through the ordinary (default Env) functions, once as the failed program
// left it and once more after a power cut, and must show: every earlier clip
// as it was, no record pointing outside the buffer or at a missing picture,
// and a failure that was reported with the file's name.
#include "store/clip_index_file.h"
#include "store/data_folder.h"
#include "store/file_io.h"
#include "store/hotkey_file.h"
#include "store/image_files.h"
#include "store/ini_file.h"
#include "store/line_list.h"
#include "support/fault_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sb::store;
using sb::test::FaultEnv;
using sb::test::TempFolder;

namespace {

using Fault = FaultEnv::Fault;

struct Cut {
    const char* name;
    Fault fault;
    bool crash;  // the program stops at the cut: every later call fails too
};
constexpr Cut kCuts[] = {
    {"error", Fault::Error, false},
    {"short write", Fault::ShortWrite, false},
    {"full disk", Fault::DiskFull, false},
    {"crash in a short write", Fault::ShortWrite, true},
};

const std::string kEarlier[] = {"first clip", "second clip", "third clip"};
constexpr const char* kNewText = "the clip copied last";
constexpr const char* kOldHtml = "\r\n<html><b>kept</b></html>";

ClipRecord TextRecord(std::string_view title, std::int64_t offset, std::int64_t length) {
    ClipRecord r;
    r.Kind = ckText;
    r.ContentOffset = static_cast<std::int32_t>(offset);
    r.HtmlOffset = static_cast<std::int32_t>(offset + length);
    r.Title = std::string(title);
    return r;
}

// Three text clips, the last one with an HTML part, written without faults.
void SeedHistory(const fs::path& root) {
    DataFolder df(DefaultEnv(), root);
    ClipBuffer buf = df.Buffer();
    buf.Open();
    for (const std::string& text : kEarlier) {
        std::int64_t off = 0, len = 0;
        ASSERT_TRUE(buf.AppendViewerText(text, &off, &len));
        ClipRecord r = TextRecord(text, off, len);
        if (&text == &kEarlier[2]) {
            std::int64_t htmlOff = 0;
            ASSERT_TRUE(buf.AppendRaw(kOldHtml, &htmlOff));
            r.Kind = ckHtml;
            r.HtmlLength = static_cast<std::int32_t>(std::string_view(kOldHtml).size());
        }
        ASSERT_TRUE(df.History().Append(r));
    }
}

std::string ContentText(const fs::path& root, const ClipRecord& r) {
    const auto block = ClipBuffer(root / kBufferFile).ReadContentBlock(r);
    return block ? std::string(UpToNul(*block)) : "<unreadable>";
}

const std::vector<ClipRecord>& SeededRecords() {
    static const std::vector<ClipRecord> records = [] {
        TempFolder t;
        SeedHistory(t.path());
        return ReadAllRecords(HistoryIndexPath(t.path())).value_or(std::vector<ClipRecord>{});
    }();
    return records;
}

// What every scenario on the history checks: the earlier clips are as they
// were (but the one being edited) and every record points inside the buffer
// (or at an existing picture). Returns the records for the scenario's checks.
std::vector<ClipRecord> CheckHistory(const fs::path& root, const std::string& where,
                                     std::optional<std::size_t> edited = std::nullopt) {
    const auto all = ReadAllRecords(HistoryIndexPath(root));
    EXPECT_TRUE(all) << where;
    if (!all) return {};
    const auto& seeded = SeededRecords();
    EXPECT_EQ(seeded.size(), std::size(kEarlier));
    EXPECT_GE(all->size(), seeded.size()) << where << ": an earlier clip was lost";
    for (std::size_t i = 0; i < std::min(all->size(), seeded.size()); ++i) {
        if (i == edited) continue;
        EXPECT_EQ((*all)[i], seeded[i]) << where << ": earlier clip " << i << " changed";
    }
    const std::int64_t end = static_cast<std::int64_t>(FileSize(root / kBufferFile).value_or(0));
    for (std::size_t i = 0; i < all->size(); ++i) {
        const ClipRecord& r = (*all)[i];
        if (r.IsDeleted()) continue;
        if (r.Kind == ckBitmap) {
            const auto picture = ImagePathForTitle(root / "Image", r.Title);
            EXPECT_TRUE(picture && DecodeBmp(ReadWholeFile(*picture).value_or(""))) << where << ": record " << i;
            continue;
        }
        EXPECT_GE(r.ContentOffset, 0) << where << ": record " << i;
        EXPECT_LE(r.ContentOffset, r.HtmlOffset) << where << ": record " << i;
        EXPECT_LE(std::int64_t(r.HtmlOffset) + r.HtmlLength, end)
            << where << ": record " << i << " points past the buffer";
        EXPECT_NE(ContentText(root, r), "") << where << ": record " << i;
    }
    return *all;
}

struct Scenario {
    const char* name;
    std::function<void(const fs::path&)> seed;
    // The operation as the program does it, through `env`.
    std::function<Status(Env&, const fs::path&)> run;
    // Checks the folder read back; `acknowledged` when the operation
    // returned success and no power cut took anything since.
    std::function<void(const fs::path&, bool acknowledged, const std::string& where)> check;
};

void CutEveryOp(const Scenario& sc) {
    std::int64_t ops = 0;
    {
        TempFolder t;
        t.makeDataFolder();
        sc.seed(t.path());
        FaultEnv env(DefaultEnv());
        const Status s = sc.run(env, t.path());
        ASSERT_TRUE(s) << sc.name << ": " << s.message();
        ops = env.MutatingOps();
        sc.check(t.path(), true, std::string(sc.name) + " without a fault");
        // What was acknowledged survives a power cut.
        env.DropUnsyncedData();
        sc.check(t.path(), true, std::string(sc.name) + " without a fault, after a power cut");
    }
    ASSERT_GT(ops, 0) << sc.name;
    for (const Cut& cut : kCuts) {
        for (std::int64_t n = 1; n <= ops; ++n) {
            TempFolder t;
            t.makeDataFolder();
            sc.seed(t.path());
            FaultEnv env(DefaultEnv());
            if (cut.crash)
                env.CrashAt(n, cut.fault);
            else
                env.FailOp(n, cut.fault);
            const Status s = sc.run(env, t.path());
            ASSERT_GE(env.OpLog().size(), static_cast<std::size_t>(n)) << sc.name;
            const FaultEnv::Op& op = env.OpLog()[static_cast<std::size_t>(n - 1)];
            const std::string where = std::string(sc.name) + ", " + cut.name + " at op " + std::to_string(n) + " (" +
                                      op.action + " " + op.path.filename().string() + ")";
            EXPECT_FALSE(s) << where << ": the failure was not reported";
            if (!s) {
                EXPECT_NE(s.message().find(op.path.string()), std::string::npos)
                    << where << ": the message does not name the file: " << s.message();
                if (cut.fault == Fault::DiskFull) {
                    EXPECT_NE(s.message().find("No space left"), std::string::npos) << where << ": " << s.message();
                }
            }
            sc.check(t.path(), s.ok(), where);
            env.DropUnsyncedData();
            sc.check(t.path(), false, where + ", after a power cut");
        }
    }
}

// --- the scenarios --------------------------------------------------------------

Status CaptureText(Env& env, const fs::path& root) {
    DataFolder df(env, root);
    ClipBuffer buf = df.Buffer();
    buf.Open();
    std::int64_t off = 0, len = 0;
    if (Status s = buf.AppendViewerText(kNewText, &off, &len); !s) return s;
    return AppendClipDurably(buf, df.History(), TextRecord(kNewText, off, len));
}

void CheckCapturedText(const fs::path& root, bool acknowledged, const std::string& where) {
    const auto all = CheckHistory(root, where);
    const std::size_t n = std::size(kEarlier);
    if (acknowledged) {
        EXPECT_EQ(all.size(), n + 1) << where << ": the new clip is missing";
    }
    if (all.size() > n) {
        EXPECT_EQ(all.size(), n + 1) << where;
        EXPECT_EQ(all[n].Title, kNewText) << where;
        EXPECT_EQ(ContentText(root, all[n]), kNewText) << where;
    }
}

Status CapturePicture(Env& env, const fs::path& root) {
    DataFolder df(env, root);
    RgbImage img{2, 2, std::vector<std::uint8_t>(12, 200)};
    const NewImage next = df.NextImage();
    if (Status s = SaveBmp(env, next.path, img); !s) return s;
    ClipRecord r;
    r.Kind = ckBitmap;
    r.Title = next.title;
    r.SizeText = "2x2";
    r.CategoryIndex = ciUnfiledImage;
    return df.History().Append(r, Durability::Synced);
}

void CheckCapturedPicture(const fs::path& root, bool acknowledged, const std::string& where) {
    const auto all = CheckHistory(root, where);
    const std::size_t n = std::size(kEarlier);
    if (acknowledged) {
        EXPECT_EQ(all.size(), n + 1) << where << ": the new picture clip is missing";
    }
    if (all.size() > n) {
        EXPECT_EQ(all[n].Title, "Image0") << where;
    }
}

// The edit of clip 2 gets the HTML part of clip 3 copied after its new text
// (as an edit of an HTML clip keeps its HTML part).
Status SaveEdit(Env& env, const fs::path& root) {
    DataFolder df(env, root);
    ClipBuffer buf = df.Buffer();
    buf.Open();
    const ClipIndex history = df.History();
    auto record = history.Read(1);
    const auto source = history.Read(2);
    if (!record || !source) return Status::Error("cannot read the clip");
    const auto html = buf.ReadHtmlBlock(*source);
    if (!html) return Status::Error("cannot read the HTML part");
    std::int64_t contentOffset = 0, htmlOffset = 0;
    if (Status s = buf.AppendRaw(MakeContentBlock(kNewText), &contentOffset); !s) return s;
    if (Status s = buf.AppendRaw(*html, &htmlOffset); !s) return s;
    record->Kind = ckHtml;
    record->ContentOffset = static_cast<std::int32_t>(contentOffset);
    record->HtmlOffset = static_cast<std::int32_t>(htmlOffset);
    record->HtmlLength = static_cast<std::int32_t>(html->size());
    record->Title = "edited";
    return RewriteClipDurably(buf, history, 1, *record);
}

void CheckEdit(const fs::path& root, bool acknowledged, const std::string& where) {
    const auto all = CheckHistory(root, where, 1);
    ASSERT_EQ(all.size(), std::size(kEarlier)) << where;
    const ClipRecord& edited = all[1];
    const std::string text = ContentText(root, edited);
    if (acknowledged) {
        EXPECT_EQ(edited.Title, "edited") << where;
        EXPECT_EQ(text, kNewText) << where;
        EXPECT_EQ(ClipBuffer(root / kBufferFile).ReadHtmlBlock(edited), kOldHtml) << where;
    } else {
        // Old or new, never a clip that lost its text.
        EXPECT_TRUE(text == kEarlier[1] || text == kNewText) << where << ": " << text;
    }
}

}  // namespace

TEST(FaultInjectionTest, TextCaptureCutAtEveryWrite) {
    CutEveryOp({"text capture", SeedHistory, CaptureText, CheckCapturedText});
}

TEST(FaultInjectionTest, PictureCaptureCutAtEveryWrite) {
    CutEveryOp({"picture capture", SeedHistory, CapturePicture, CheckCapturedPicture});
}

TEST(FaultInjectionTest, EditSaveCutAtEveryWrite) { CutEveryOp({"edit save", SeedHistory, SaveEdit, CheckEdit}); }

TEST(FaultInjectionTest, CaptureIntoANewFolderSurvivesAPowerCut) {
    // The buffer and the index do not exist yet: their names must be made
    // durable too, not only their bytes.
    TempFolder t;
    FaultEnv env(DefaultEnv());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(CaptureText(env, t.path()));
    env.DropUnsyncedData();
    const auto all = ReadAllRecords(HistoryIndexPath(t.path()));
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 3u);
    for (const ClipRecord& r : *all) EXPECT_EQ(ContentText(t.path(), r), kNewText);
}

TEST(FaultInjectionTest, WholeFileSavesKeepTheOldFileOnEveryFault) {
    struct Save {
        const char* file;
        std::string before;
        std::function<Status(Env&, const fs::path&)> save;
        std::string after;
    };
    const Save saves[] = {
        {"keyword.dat", "0\r\nold\r\n",
         [](Env& env, const fs::path& p) {
             return SaveLineList(env, p, {"1", "new"});
         },
         "1\r\nnew\r\n"},
        {"option.ini", "[Option]\r\nKey0=81\r\n",
         [](Env& env, const fs::path& p) { return IniFile(env, p).WriteInteger("Option", "Key1", 7); },
         "[Option]\r\nKey0=81\r\nKey1=7\r\n"},
        {"Hotkey.dat", ItemHotkey{1, 1, 3, 4, 5}.Encode(),
         [](Env& env, const fs::path& p) {
             return SaveItemHotkeys(env, p, {ItemHotkey{2, 1, 6, 7, 8}});
         },
         ItemHotkey{2, 1, 6, 7, 8}.Encode()},
    };
    for (const Save& save : saves) {
        for (const Cut& cut : kCuts) {
            TempFolder t;
            t.write(save.file, save.before);
            FaultEnv env(DefaultEnv());
            env.CrashAt(1, cut.fault);
            const Status s = save.save(env, t / save.file);
            ASSERT_FALSE(s) << save.file << ", " << cut.name;
            EXPECT_NE(s.message().find((t / save.file).string()), std::string::npos) << s.message();
            EXPECT_EQ(t.read(save.file), save.before) << save.file << ", " << cut.name;
            env.DropUnsyncedData();
            EXPECT_EQ(t.read(save.file), save.before) << save.file << ", " << cut.name << ", after a power cut";
            EXPECT_EQ(DefaultEnv().ListDirectory(t.path())->size(), 1u) << save.file << ": a temporary file is left";
        }
        TempFolder t;
        t.write(save.file, save.before);
        FaultEnv env(DefaultEnv());
        ASSERT_TRUE(save.save(env, t / save.file)) << save.file;
        env.DropUnsyncedData();
        EXPECT_EQ(t.read(save.file), save.after) << save.file << ": a finished save is durable";
    }
}

// The power-cut model the tests above rely on.
TEST(FaultInjectionTest, PowerCutKeepsExactlyWhatWasSynced) {
    TempFolder t;
    t.write("old.dat", "old");
    FaultEnv env(DefaultEnv());
    const fs::path old = t / "old.dat", fresh = t / "fresh.dat", synced = t / "synced.dat", moved = t / "moved.dat";
    ASSERT_TRUE(env.AppendBytes(old, "+synced"));
    ASSERT_TRUE(env.SyncFile(old));
    ASSERT_TRUE(env.AppendBytes(old, "+lost"));  // buffered only
    ASSERT_TRUE(env.AppendBytes(fresh, "never synced"));
    ASSERT_TRUE(env.AppendBytes(synced, "data synced, name not"));
    ASSERT_TRUE(env.SyncFile(synced));
    ASSERT_TRUE(env.ReplaceFileAtomically(t / "replaced.dat", "durable at once"));
    env.DropUnsyncedData();
    EXPECT_EQ(t.read("old.dat"), "old+synced");
    EXPECT_FALSE(FileExists(fresh));
    EXPECT_FALSE(FileExists(synced));
    EXPECT_EQ(t.read("replaced.dat"), "durable at once");

    // A rename counts once its folder is synced; until then it is undone.
    ASSERT_TRUE(env.RenameFile(old, moved));
    env.DropUnsyncedData();
    EXPECT_EQ(t.read("old.dat"), "old+synced");
    EXPECT_FALSE(FileExists(moved));
    ASSERT_TRUE(env.RenameFile(old, moved));
    ASSERT_TRUE(env.SyncDir(t.path()));
    env.DropUnsyncedData();
    EXPECT_FALSE(FileExists(old));
    EXPECT_EQ(t.read("moved.dat"), "old+synced");
}
