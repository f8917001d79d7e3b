// Delete into the trash, Empty Trash and Purge Clip History, with crashes
// cut in at every file operation.
#include "organize/trash.h"
#include "organize_fixture.h"
#include "support/fault_env.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sb::organize;
using namespace sb::store;
using sb::test::ClipFolder;
using sb::test::FaultEnv;

namespace fs = std::filesystem;

TEST(DeleteClipsTest, MovesRowsInListOrderWithPicturesAndHotkeys) {
    ClipFolder f;
    const fs::path cat = f.folder / "data" / "Workclip.inx";
    f.Add(cat, f.Clip("a", "alpha", 0));
    ClipRecord picture = f.Clip("Image0", "", 0, ckBitmap);
    f.Add(cat, picture);
    ClipRecord hot = f.Clip("c", "gamma", 0);
    hot.HotkeyIndex = 1;
    f.Add(cat, hot);
    // The picture's file is named by the clip's title, so after the move it must be found under
    // Image/Trush/ and no longer under Image/.
    f.folder.write("Image/Image0.BMP", "picture");
    // Clip c carries HotkeyIndex 1, so entry 1 of this two-entry table is the one the move must
    // reach; only its ModifierIndex and KeyIndex are checked afterwards.
    ItemHotkeyTable hotkeys(2);
    hotkeys[1] = {1, 1, 2, 5, 2};

    // Positions come in list order with a duplicate 2 and a 9 beyond the three records; the
    // expected result {2, 0, 1} shows the duplicate is taken once and the 9 is dropped, and the
    // trash receives c, a, Image0 in that same order.
    const auto r = MoveClipsToTrash(f.data, cat, NodePlace{1, 1}, {2, 0, 1, 2, 9}, hotkeys, FiledLines::AnyLine());
    ASSERT_TRUE(r.status) << r.status.message();
    EXPECT_EQ(r.deleted, (std::vector<std::int64_t>{2, 0, 1}));
    EXPECT_EQ(f.Titles(TrashIndexPath(f.folder.path())), (std::vector<std::string>{"c", "a", "Image0"}));
    EXPECT_TRUE(f.Titles(cat).empty());
    EXPECT_EQ(f.Records(cat).size(), 3u);                                       // slots stay, marked deleted
    EXPECT_EQ(f.Records(TrashIndexPath(f.folder.path()))[0].CategoryIndex, 0);  // copied as it was
    EXPECT_FALSE(fs::exists(f.folder / "Image/Image0.BMP"));
    EXPECT_EQ(f.folder.read("Image/Trush/Image0.BMP"), "picture");
    // The result reports each table entry it cleared, so the caller can act on exactly the hotkeys
    // the move disarmed.
    EXPECT_EQ(r.clearedHotkeys, (std::vector<int>{1}));
    EXPECT_EQ(hotkeys[1].ModifierIndex, -1);
    EXPECT_EQ(hotkeys[1].KeyIndex, -1);
}

// An item hotkey names one record; copies of its clip elsewhere carry the
// same HotkeyIndex, and moving or deleting one of them must leave it alone.
TEST(DeleteClipsTest, AHotkeyFollowsOnlyTheRecordItNames) {
    // Every act starts from one record in the history and an identical copy in the search results,
    // both naming entry 0 of the table.
    enum class Act { DeleteSearchCopy, DropSearchCopyToCategory, DropSearchCopyToTrash, DropOriginal, DeleteOriginal };
    struct Case {
        Act act;
        ItemHotkey after;  // the entry afterwards
    };
    const ItemHotkey armed{0, 0, 0, 5, 2};
    const Case cases[] = {
        {Act::DeleteSearchCopy, armed},
        {Act::DropSearchCopyToCategory, armed},
        {Act::DropSearchCopyToTrash, armed},
        {Act::DropOriginal, {0, 1, 0, 5, 2}},      // follows to the category's first record
        {Act::DeleteOriginal, {0, 0, 0, -1, -1}},  // the trash keeps no hotkeys
    };
    // Each case builds a fresh folder and table, so what one act does to the entry cannot carry
    // into the next case.
    for (const Case& c : cases) {
        ClipFolder f;
        ClipRecord hot = f.Clip("hot", "gamma", -1);
        hot.HotkeyIndex = 0;
        const fs::path history = f.data.History().path();
        const fs::path search = f.data.SearchResults().path();
        const fs::path category = f.folder / "data" / "Workclip.inx";
        f.Add(history, hot);
        f.Add(search, hot);
        ItemHotkeyTable hotkeys{armed};
        // Moves the record at position 0 between two views, as a drag and drop would.
        const auto drop = [&](const fs::path& from, NodePlace fromPlace, const fs::path& to, NodePlace toPlace) {
            MoveRequest request;
            request.sourceIndex = from;
            request.positions = {0};
            request.sourcePlace = fromPlace;
            request.target = toPlace;
            request.targetIndex = to;
            // categoryLine is set to 0 only when the target place's level is 1.
            if (toPlace.level == 1) request.categoryLine = 0;
            // An ASSERT failure inside the lambda only leaves the lambda; the check on the entry
            // below still runs for this case.
            ASSERT_TRUE(MoveClips(f.data, request, hotkeys).status);
        };
        switch (c.act) {
        case Act::DeleteSearchCopy:
            ASSERT_TRUE(MoveClipsToTrash(f.data, search, NodePlace{2, 0}, {0}, hotkeys, FiledLines()).status);
            break;
        case Act::DropSearchCopyToCategory: drop(search, {2, 0}, category, {0, 1}); break;
        case Act::DropSearchCopyToTrash: drop(search, {2, 0}, f.data.Trash().path(), {1, 0}); break;
        case Act::DropOriginal: drop(history, {0, 0}, category, {0, 1}); break;
        case Act::DeleteOriginal:
            ASSERT_TRUE(MoveClipsToTrash(f.data, history, NodePlace{0, 0}, {0}, hotkeys, FiledLines()).status);
            break;
        }
        // The whole entry is compared, so a change to any of its fields, not just the key, fails
        // the case.
        EXPECT_EQ(hotkeys[0], c.after) << "case " << static_cast<int>(c.act);
    }
}

// Deleting a row that is already in the trash appends a copy at the trash's end and marks the old
// slot deleted, so a and b come out as b, a.
TEST(DeleteClipsTest, InsideTheTrashAClipMovesToItsEnd) {
    ClipFolder f;
    const fs::path trash = TrashIndexPath(f.folder.path());
    f.Add(trash, f.Clip("a", "alpha", -2));
    f.Add(trash, f.Clip("b", "beta", -2));
    ItemHotkeyTable none;
    // Here the source is the trash itself, at the same place the drop cases use as the trash's
    // target.
    ASSERT_TRUE(MoveClipsToTrash(f.data, trash, NodePlace{1, 0}, {0}, none, FiledLines::AnyLine()).status);
    EXPECT_EQ(f.Titles(trash), (std::vector<std::string>{"b", "a"}));
}

// Each pass crashes at the n-th file operation that changes data, starting at 1; n grows until a
// pass finishes before the crash point is reached.
TEST(DeleteClipsTest, ACrashAtAnyStepLosesNoClip) {
    for (std::int64_t n = 1;; ++n) {
        ClipFolder f;
        const fs::path history = HistoryIndexPath(f.folder.path());
        for (const char* t : {"a", "b", "c"}) f.Add(history, f.Clip(t, t, -2));
        // The DataFolder is built over the faulting environment, so every file operation the move
        // makes is counted and can be cut.
        FaultEnv env(DefaultEnv());
        DataFolder data(env, f.folder.path());
        env.CrashAt(n);
        ItemHotkeyTable none;
        const auto r = MoveClipsToTrash(data, history, NodePlace{0, 0}, {0, 1, 2}, none, FiledLines::AnyLine());
        // Fewer operations than n means the crash never fired: this pass ran the move to its end.
        const bool reached = env.MutatingOps() < n;
        // Afterwards the files are read as they would stand after a power cut at that point.
        env.DropUnsyncedData();
        SCOPED_TRACE("crash at " + std::to_string(n));
        // A clip may show in both the history and the trash after a cut, but never in neither.
        for (const char* t : {"a", "b", "c"}) {
            const auto inHistory = f.Titles(history);
            const auto inTrash = f.Titles(TrashIndexPath(f.folder.path()));
            EXPECT_TRUE(
                std::count(inHistory.begin(), inHistory.end(), t) + std::count(inTrash.begin(), inTrash.end(), t) >= 1)
                << t << " is lost";
        }
        // Only the pass that completed must have emptied the history; passes cut short just have
        // to keep every clip.
        if (reached) {
            ASSERT_TRUE(r.status);
            EXPECT_TRUE(f.Titles(history).empty());
            break;
        }
    }
}

// Trash records are set up to reach outside the data folder by a relative title, by links in
// Image/Trush/ and in a page folder, by a page folder that is itself a link, and by a name that
// would hit the data folder; none of those targets may be touched.
TEST(EmptyTrashTest, RemovesPicturesAndPagesOnlyInsideTheDataFolder) {
    ClipFolder f;
    sb::test::TempFolder outside("sbtest-outside");
    outside.write("victim.txt", "keep me");
    outside.write("HTMLBuffer.htm", "keep me too");
    outside.write("Image9.BMP", "keep");
    const fs::path trash = TrashIndexPath(f.folder.path());

    f.Add(trash, f.Clip("Image1", "", -1, ckBitmap));
    f.folder.write("Image/Trush/Image1.BMP", "p");
    ClipRecord page = f.Clip("page", "text", -2, ckHtml);
    page.SourceWindow = "Browser - Site";
    page.DateText = "1/2/2024 10:11:12";
    f.Add(trash, page);
    // The folder name the test expects for the page clip, built from its source window and date
    // text.
    const std::string pageFolder = "Browser -122024 101112";
    f.folder.write(pageFolder + "/HTMLBuffer.htm", "<html>");
    f.folder.write(pageFolder + "/a.png", "png");
    // A link inside the page folder pointing at a file outside; removing the page must not follow
    // it.
    fs::create_symlink(outside / "victim.txt", f.folder / pageFolder / "link.txt");

    ClipRecord hostile = f.Clip("../../victim", "", -1, ckBitmap);  // reaches out of the folder
    f.Add(trash, hostile);
    ClipRecord linked = f.Clip("Image9", "", -1, ckBitmap);  // a link in the trash's pictures
    f.Add(trash, linked);
    fs::create_symlink(outside / "Image9.BMP", f.folder / "Image/Trush/Image9.BMP");
    ClipRecord linkedPage = f.Clip("lp", "", -2, ckRtfHtml);  // a page folder that is a link
    linkedPage.SourceWindow = "";
    linkedPage.DateText = "outside";
    f.Add(trash, linkedPage);
    // The page with an empty window and the date text "outside" is set up to name this link to the
    // outside folder.
    fs::create_symlink(outside.path(), f.folder / "outside");
    ClipRecord own = f.Clip("own", "", -2, ckHtml);  // would name the "data" folder
    own.SourceWindow = "";
    own.DateText = "data";
    f.Add(trash, own);
    // A page file inside the data folder, which the record named "data" would reach; it must
    // survive.
    f.folder.write("data/HTMLBuffer.htm", "x");
    const fs::path history = HistoryIndexPath(f.folder.path());
    // The page is also live in the history, so the first Empty Trash must leave its folder alone.
    f.Add(history, page);

    const auto r = EmptyTrash(f.data, PosixFolderCleaner());
    ASSERT_TRUE(r.status) << r.status.message();
    // Of the picture records, only Image1 lies plainly inside Image/Trush/; the relative title and
    // the linked picture are skipped.
    EXPECT_EQ(r.picturesRemoved, 1);
    EXPECT_FALSE(fs::exists(f.folder / "Image/Trush/Image1.BMP"));
    // The history's copy of the page clip still names the page: it stays whole.
    EXPECT_EQ(f.folder.read(pageFolder + "/a.png"), "png");
    EXPECT_EQ(outside.read("victim.txt"), "keep me");
    EXPECT_EQ(outside.read("HTMLBuffer.htm"), "keep me too");
    EXPECT_EQ(outside.read("Image9.BMP"), "keep");
    EXPECT_TRUE(fs::exists(f.folder / "data/HTMLBuffer.htm"));
    // The skipped list holds at least the three records that reach outside or through links.
    EXPECT_GE(r.skipped.size(), 3u);
    // The trash index is cut to zero bytes even though some of its records were skipped.
    EXPECT_EQ(fs::file_size(trash), 0u);
    EXPECT_EQ(f.Titles(history), (std::vector<std::string>{"page"}));  // other views keep their records

    // Once no live record outside the trash names it, its files go; the
    // link is skipped, so the folder stays.
    ASSERT_TRUE(MarkDeleted(history, 0));
    f.Add(trash, page);
    // The link is not removed, so the page folder cannot go whole and is not counted, yet its
    // plain files are gone.
    EXPECT_EQ(EmptyTrash(f.data, PosixFolderCleaner()).pageFoldersRemoved, 0);
    EXPECT_FALSE(fs::exists(f.folder / pageFolder / "a.png"));
    EXPECT_TRUE(fs::is_symlink(f.folder / pageFolder / "link.txt"));
    // Without the link the page folder goes as a whole.
    fs::remove(f.folder / pageFolder / "link.txt");
    // The earlier run removed the folder's files, so the page file is written again to give the
    // next run a folder to remove.
    f.folder.write(pageFolder + "/HTMLBuffer.htm", "<html>");
    f.Add(trash, page);
    EXPECT_EQ(EmptyTrash(f.data, PosixFolderCleaner()).pageFoldersRemoved, 1);
    EXPECT_FALSE(fs::exists(f.folder / pageFolder));
}

TEST(PurgeTest, KeepsTheUnfiledClipsInOrderAndRunsTwiceToTheSameResult) {
    ClipFolder f;
    const fs::path history = HistoryIndexPath(f.folder.path());
    f.Add(history, f.Clip("u1", "x", -2));
    f.Add(history, f.Clip("f1", "x", 0));
    f.Add(history, f.Clip("p1", "", -1, ckBitmap));
    f.Add(history, f.Clip("f2", "x", 3));
    ClipRecord gone = f.Clip("d", "x", -2);
    f.Add(history, gone);
    ASSERT_TRUE(MarkDeleted(history, 4));
    f.Add(history, f.Clip("u2", "x", -2));
    // A stale file is left in the data folder before the purge; the purge must still succeed.
    f.folder.write("data/clip.bak", "left over from a killed run");

    // Line 3's category was deleted: f2's history copy is its only one.
    const FiledLines filed({"Work", "Old", "Mail", "Deleted"}, {"Work", "Mail"});
    const auto r = PurgeHistory(f.data, filed);
    ASSERT_TRUE(r.status) << r.status.message();
    // Kept are u1, p1, f2 (its line reads "Deleted") and u2; removed are f1 (filed under Work) and
    // the deleted slot d: 4 and 2.
    EXPECT_EQ(r.kept, 4);
    EXPECT_EQ(r.removed, 2);
    EXPECT_EQ(f.Titles(history, true), (std::vector<std::string>{"u1", "p1", "f2", "u2"}));
    // A successful purge leaves no backup file behind.
    EXPECT_FALSE(fs::exists(PurgeBackupPath(f.data)));
    // A second purge over the purged history must write identical bytes, so the index file is
    // compared as a whole.
    const std::string once = f.folder.read("clip.inx");
    ASSERT_TRUE(PurgeHistory(f.data, filed).status);
    EXPECT_EQ(f.folder.read("clip.inx"), once);
}

// Same crash loop as above, now around the purge that rewrites the whole history index.
TEST(PurgeTest, ACrashAtAnyStepLeavesTheOldOrTheNewHistoryWhole) {
    std::string before, after;
    for (std::int64_t n = 1;; ++n) {
        ClipFolder f;
        const fs::path history = HistoryIndexPath(f.folder.path());
        for (int i = 0; i < 6; ++i) f.Add(history, f.Clip("c" + std::to_string(i), "x", i % 2 ? 0 : -2));
        before = f.folder.read("clip.inx");
        FaultEnv env(DefaultEnv());
        DataFolder data(env, f.folder.path());
        env.CrashAt(n);
        const auto r = PurgeHistory(data, FiledLines::AnyLine());
        const bool reached = env.MutatingOps() < n;
        env.DropUnsyncedData();
        const std::string now = f.folder.read("clip.inx");
        if (reached) {
            ASSERT_TRUE(r.status);
            after = now;
            EXPECT_EQ(f.Titles(history), (std::vector<std::string>{"c0", "c2", "c4"}));
            break;
        }
        SCOPED_TRACE("crash at " + std::to_string(n));
        // After a cut the history must be either the old bytes exactly or the full purged list,
        // never a mix.
        const bool whole = now == before || f.Titles(history) == std::vector<std::string>{"c0", "c2", "c4"};
        EXPECT_TRUE(whole) << now.size() << " bytes";
    }
}

// Picture A copied and deleted, then picture B copied and deleted: each
// trash row keeps its own picture, and none is left behind in Image/.
TEST(DeleteClipsTest, PictureAThenPictureBEachKeepTheirOwnPicture) {
    ClipFolder f;
    const fs::path history = HistoryIndexPath(f.folder.path());
    ItemHotkeyTable none;
    for (const char* bytes : {"picture A", "picture B"}) {
        // NextImage supplies a fresh title and path each time, so A and B never share a file name.
        const NewImage image = f.data.NextImage();
        ASSERT_TRUE(DefaultEnv().ReplaceFileAtomically(image.path, bytes));
        f.Add(history, f.Clip(image.title, "", ciUnfiledImage, ckBitmap));
        // The record just added is the last one, and only it is deleted in this round.
        const auto last = static_cast<std::int64_t>(f.Records(history).size()) - 1;
        ASSERT_TRUE(MoveClipsToTrash(f.data, history, NodePlace{0, 0}, {last}, none, FiledLines()).status);
    }
    const auto trashed = f.Records(TrashIndexPath(f.folder.path()));
    ASSERT_EQ(trashed.size(), 2u);
    EXPECT_NE(trashed[0].Title, trashed[1].Title);
    EXPECT_EQ(f.folder.read("Image/Trush/" + trashed[0].Title + ".BMP"), "picture A");
    EXPECT_EQ(f.folder.read("Image/Trush/" + trashed[1].Title + ".BMP"), "picture B");
    // After both deletes only subfolders such as Trush may remain in Image/; any leftover picture
    // file fails here.
    for (const auto& e : fs::directory_iterator(f.folder / "Image")) EXPECT_TRUE(e.is_directory()) << e.path();
}

// A picture a search result still shows stays in Image/ when its history
// row is deleted; the trash gets its own copy.
TEST(DeleteClipsTest, APictureAnotherLiveRecordNamesStays) {
    ClipFolder f;
    const fs::path history = HistoryIndexPath(f.folder.path());
    f.folder.write("Image/Image0.BMP", "shared");
    const ClipRecord picture = f.Clip("Image0", "", ciUnfiledImage, ckBitmap);
    f.Add(history, picture);
    // The search results hold a live copy of the same picture record, so Image/Image0.BMP is still
    // in use after the history row goes.
    f.Add(SearchIndexPath(f.folder.path()), picture);
    ItemHotkeyTable none;
    ASSERT_TRUE(MoveClipsToTrash(f.data, history, NodePlace{0, 0}, {0}, none, FiledLines()).status);
    EXPECT_EQ(f.folder.read("Image/Image0.BMP"), "shared");
    EXPECT_EQ(f.folder.read("Image/Trush/Image0.BMP"), "shared");
    // The next picture takes a number free in both folders.
    EXPECT_EQ(f.data.NextImage().title, "Image1");
}

// Delete and Restore of a picture clip cut at every file operation, with a
// power cut: the clip is listed in the history or the trash (or both), and
// wherever it is listed its picture is there, byte for byte.
TEST(RestoreTest, ACrashAtAnyStepKeepsThePictureWithItsClip) {
    for (bool restore : {false, true}) {
        for (std::int64_t n = 1;; ++n) {
            ClipFolder f;
            const fs::path history = HistoryIndexPath(f.folder.path());
            const fs::path trash = TrashIndexPath(f.folder.path());
            ItemHotkeyTable none;
            f.folder.write("Image/Image0.BMP", "the picture");
            f.Add(history, f.Clip("Image0", "", ciUnfiledImage, ckBitmap));
            // For the restore pass the clip is first deleted without faults, so the crash loop
            // covers only the restore.
            if (restore)
                ASSERT_TRUE(MoveClipsToTrash(f.data, history, NodePlace{0, 0}, {0}, none, FiledLines()).status);
            FaultEnv env(DefaultEnv());
            DataFolder data(env, f.folder.path());
            env.CrashAt(n);
            bool ok = false;
            if (restore)
                ok = RestoreFromTrash(data, {0}, {}, {}, none).status.ok();
            else
                ok = MoveClipsToTrash(data, history, NodePlace{0, 0}, {0}, none, FiledLines()).status.ok();
            const bool reached = env.MutatingOps() < n;
            env.DropUnsyncedData();
            SCOPED_TRACE(std::string(restore ? "restore" : "delete") + ", crash at " + std::to_string(n));
            // Counts live records in both indexes; each one must find its picture in the folder
            // that index uses.
            int listed = 0;
            for (const auto& [index, folder] : {std::pair{history, "Image/"}, std::pair{trash, "Image/Trush/"}})
                for (const ClipRecord& r : f.Records(index))
                    if (!r.IsDeleted()) {
                        ++listed;
                        EXPECT_EQ(f.folder.read(folder + r.Title + ".BMP"), "the picture") << folder << r.Title;
                    }
            EXPECT_GE(listed, 1);
            if (reached) {
                ASSERT_TRUE(ok);
                // A pass that ran to its end leaves the clip listed only where the operation sent
                // it.
                EXPECT_EQ(f.Titles(restore ? history : trash).size(), 1u);
                EXPECT_TRUE(f.Titles(restore ? trash : history).empty());
                break;
            }
        }
    }
}
