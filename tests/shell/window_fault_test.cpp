// The real window on a data folder whose file operations fail on purpose:
// every write of a text capture, a picture capture and an edit save is cut in
// turn (an error, a short write, a full disk). Afterwards no earlier clip is
// lost, no record points outside the buffer, the user was told and the
// message names the file, and the program starts again on the folder. A
// power cut right after a capture loses nothing the capture stored.
#include "app/clip_session.h"
#include "browse/clip_list_model.h"
#include "store/clip_buffer.h"
#include "store/clip_index_file.h"
#include "store/file_io.h"
#include "store/image_files.h"
#include "store/index_paths.h"
#include "support/fault_env.h"
#include "support/main_window_harness.h"

#include <QImage>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace sb::shell {
namespace {

using test::FaultEnv;
using Fault = FaultEnv::Fault;

struct FaultCase {
    const char* name;
    Fault fault;
};
constexpr FaultCase kFaults[] = {{"error", Fault::Error},
                                 {"short write", Fault::ShortWrite},
                                 {"full disk", Fault::DiskFull}};

std::string TextOf(const std::filesystem::path& folder, const store::ClipRecord& r) {
    const store::ClipBuffer buffer(folder / store::kBufferFile);
    return std::string(store::UpToNul(buffer.ReadContentBlock(r).value_or("<unreadable>")));
}

// What must hold of the folder whatever was cut: the clips made before are
// all there with their texts, and every record's blocks lie inside the
// buffer (pictures: their file is there).
void ExpectFolderSound(const test::MainWindowHarness& h, const std::vector<std::string>& earlier,
                       const std::string& where) {
    const auto history = h.history();
    ASSERT_GE(history.size(), earlier.size()) << where << ": a clip was lost";
    for (std::size_t i = 0; i < earlier.size(); ++i)
        EXPECT_EQ(TextOf(h.folder.path(), history[i]), earlier[i]) << where << ": clip " << i << " changed";
    const auto bufferSize = static_cast<std::int64_t>(store::FileSize(h.folder / store::kBufferFile).value_or(0));
    for (std::size_t i = 0; i < history.size(); ++i) {
        const store::ClipRecord& r = history[i];
        if (r.IsDeleted()) continue;
        if (r.Kind == store::ckBitmap) {
            EXPECT_TRUE(store::ImagePathForTitle(h.folder / "Image", r.Title)) << where << ": picture " << r.Title;
            continue;
        }
        EXPECT_GE(r.ContentOffset, 0) << where;
        EXPECT_LE(r.HtmlOffset, bufferSize) << where << ": record " << i << " points past the buffer";
        EXPECT_LE(static_cast<std::int64_t>(r.HtmlOffset) + r.HtmlLength, bufferSize) << where;
        EXPECT_LE(r.ContentOffset, r.HtmlOffset) << where;
    }
}

void ExpectReported(const test::MainWindowHarness& h, const FaultEnv::Op& op, const std::string& where) {
    // A failed save is told in a box, a failed capture in a tray notice
    // (the tray may also hold the first start's note of the taken hotkeys).
    std::vector<std::string> told = h.messages;
    for (const QString& notice : h.fake.tray->messages()) told.push_back(notice.toStdString());
    ASSERT_FALSE(told.empty()) << where << ": the failure was not reported";
    const bool named = std::any_of(told.begin(), told.end(),
                                   [&](const std::string& said) { return said.find(op.path.string()) != std::string::npos; });
    EXPECT_TRUE(named) << where << ": no message names the file: " << told.back();
}

// Runs `act` once without faults to count its writes, then once per write
// and fault kind with that write cut, on a fresh folder prepared by `seed`.
void CutEveryWrite(const char* scenario, const std::function<std::vector<std::string>(test::MainWindowHarness&)>& seed,
                   const std::function<void(test::MainWindowHarness&)>& act) {
    std::int64_t writes = 0;
    {
        test::MainWindowHarness h;
        FaultEnv env(store::DefaultEnv());
        h.env = &env;
        ASSERT_TRUE(h.start());
        seed(h);
        env.ResetOps();
        act(h);
        writes = env.MutatingOps();
        ASSERT_TRUE(h.messages.empty()) << scenario << ": " << h.messages.front();
    }
    ASSERT_GT(writes, 0) << scenario;
    for (std::int64_t n = 1; n <= writes; ++n) {
        for (const FaultCase& c : kFaults) {
            test::MainWindowHarness h;
            FaultEnv env(store::DefaultEnv());
            h.env = &env;
            ASSERT_TRUE(h.start());
            const std::vector<std::string> earlier = seed(h);
            env.ResetOps();
            env.FailOp(n, c.fault);
            act(h);
            h.flush();
            ASSERT_GE(env.OpLog().size(), static_cast<std::size_t>(n));
            const FaultEnv::Op op = env.OpLog()[static_cast<std::size_t>(n - 1)];
            const std::string where = std::string(scenario) + ", " + c.name + " at write " + std::to_string(n) + " (" +
                                      op.action + " " + op.path.filename().string() + ")";
            ExpectReported(h, op, where);
            ExpectFolderSound(h, earlier, where);
            // The program starts again on what was left, on the real disk.
            h.env = nullptr;
            h.messages.clear();
            ASSERT_TRUE(h.restart()) << where;
            EXPECT_TRUE(h.messages.empty()) << where << ": " << (h.messages.empty() ? "" : h.messages.front());
            ExpectFolderSound(h, earlier, where + ", after a restart");
        }
    }
}

std::vector<std::string> TwoClips(test::MainWindowHarness& h) {
    h.copyText("first clip");
    h.copyText("second clip");
    return {"first clip", "second clip"};
}

// A full disk fails every copy: one notice, and no box in front (a box
// titled "Scrapbinder" would make every later copy look like the program's
// own and be dropped).
TEST(WindowFaultTest, AFullDiskIsToldOnceInANoticeNotABox) {
    test::MainWindowHarness h;
    FaultEnv env(store::DefaultEnv());
    h.env = &env;
    ASSERT_TRUE(h.start());
    h.copyText("stored first");
    h.flush();
    const std::size_t noticesBefore = h.fake.tray->messages().size();
    h.messages.clear();
    env.CrashAt(env.MutatingOps() + 1, FaultEnv::Fault::DiskFull);  // every later write fails
    for (const char* text : {"one", "two", "three"}) {
        h.copyText(text);
        h.flush();
    }
    EXPECT_TRUE(h.messages.empty()) << h.messages.front();
    EXPECT_EQ(h.fake.tray->messages().size(), noticesBefore + 1);
    env.Heal();
    h.copyText("space again");
    h.flush();
    EXPECT_EQ(h.form->listModel().rowCount(), 2);
}

TEST(WindowFaultTest, TextCaptureCutAtEveryWrite) {
    CutEveryWrite("text capture", TwoClips, [](test::MainWindowHarness& h) { h.copyText("third clip"); });
}

TEST(WindowFaultTest, PictureCaptureCutAtEveryWrite) {
    CutEveryWrite("picture capture", TwoClips, [](test::MainWindowHarness& h) {
        platform::FakeClipContent picture;
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        picture.image = image;
        h.copy(picture);
    });
}

TEST(WindowFaultTest, EditSaveCutAtEveryWrite) {
    // The edited clip is the newest; the two before it must stay as they were.
    const auto seed = [](test::MainWindowHarness& h) {
        auto earlier = TwoClips(h);
        h.copyText("clip to edit");
        QTreeView* list = h.form->ui().ListView1;
        const QModelIndex top = h.form->listModel().index(0, 0);
        list->selectionModel()->setCurrentIndex(top, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        h.form->session().SetClipPosition(h.form->listModel().recordPosition(0));
        h.form->ShowClip();
        h.form->SpeedButton28Click();  // edit mode
        QTextCursor cursor(h.form->ui().Memo1->document());
        cursor.select(QTextCursor::Document);
        cursor.insertText(QStringLiteral("edited text"));
        return earlier;
    };
    CutEveryWrite("edit save", seed, [](test::MainWindowHarness& h) {
        h.form->SpeedButton28Click();  // leaves edit mode, saving
        h.flush();
        const auto history = h.history();
        ASSERT_EQ(history.size(), 3u);
        // What the user is told is what the file holds.
        const std::string text = TextOf(h.folder.path(), history[2]);
        const bool toldNotSaved = std::any_of(h.messages.begin(), h.messages.end(), [](const std::string& said) {
            return said.find("could not be saved") != std::string::npos;
        });
        EXPECT_EQ(text, toldNotSaved ? "clip to edit" : "edited text");
    });
}

TEST(WindowFaultTest, PowerCutAfterCapturesLosesNothingStored) {
    test::MainWindowHarness h;
    FaultEnv env(store::DefaultEnv());
    h.env = &env;
    ASSERT_TRUE(h.start());
    h.copyText("kept one");
    h.copyText("kept two");
    platform::FakeClipContent picture;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    picture.image = image;
    h.copy(picture);
    h.copyText("kept three");
    env.DropUnsyncedData();  // the power goes off
    ASSERT_EQ(h.history().size(), 4u);
    ExpectFolderSound(h, {"kept one", "kept two"}, "power cut");
    EXPECT_EQ(TextOf(h.folder.path(), h.history()[3]), "kept three");
}

}  // namespace
}  // namespace sb::shell
