// The real program under Xvfb against clipboard owners that change hands in
// the middle of a read, answer slowly, or never answer: a secret never
// reaches the data folder, and an owner that hangs leaves no empty clip.
#include "store/clip_index_file.h"
#include "support/x11/x_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace sb::e2e {
namespace {

// SB_E2E_PROGRAM runs the tests against another build of the program (for
// instance one from before a fix, to see them fail).
const std::filesystem::path kProgram = std::getenv("SB_E2E_PROGRAM") ? std::getenv("SB_E2E_PROGRAM") : SB_E2E_SCRAPBINDER;
const std::filesystem::path kAwkwardOwner = SB_E2E_AWKWARD_OWNER;

std::int64_t Count(const TempDataFolder& data) { return store::CountRecords(data / "clip.inx"); }

// The files of the data folder that hold `bytes`.
std::vector<std::string> FilesHolding(const TempDataFolder& data, const std::string& bytes) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data.path())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (content.find(bytes) != std::string::npos) found.push_back(entry.path().string());
    }
    return found;
}

// The text of the newest clip (a plain text clip's content block).
std::string NewestText(const TempDataFolder& data) {
    const auto records = store::ReadAllRecords(data / "clip.inx").value_or(std::vector<store::ClipRecord>{});
    if (records.empty()) return "<no clip>";
    const std::string buffer = data.read("clipsave.buf");
    const auto& r = records.back();
    if (r.ContentOffset < 0 || static_cast<std::size_t>(r.ContentOffset) >= buffer.size()) return "<outside>";
    return std::string(buffer.c_str() + r.ContentOffset);
}

class ClipboardSnapshotE2eTest : public testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = XSession::missingTools(); !missing.empty())
            GTEST_SKIP() << "not installed: " << join(missing, ", ");
        x = std::make_unique<XSession>();
        data = std::make_unique<TempDataFolder>();
        app = x->startProgram(kProgram, {"--data-folder", data->path().string()});
        ASSERT_TRUE(waitFor([&] { return !app.running() || std::filesystem::exists(*data / "clip.inx"); }, 30s))
            << app.output();
        ASSERT_TRUE(app.running()) << app.output();
        editor = std::make_unique<TestWindow>(*x, "Notes editor");
        ASSERT_TRUE(waitFor([&] { return !x->windowsTitled("Notes editor").empty(); }, 10s));
        // A window manager drops an activation that comes before it manages
        // the window: ask until it has taken.
        ASSERT_TRUE(waitFor(
            [&] {
                if (x->activeWindow().value_or(0) == editor->id()) return true;
                x->activateWindow(editor->id());
                return false;
            },
            10s, 200ms));
    }

    // An ordinary copy after the awkward one: once it is stored, everything
    // before it has been dealt with.
    // (A big clip before it may still be on its way into the viewer: the
    // wait is long, for a loaded machine.)
    void CopyMarker(const std::string& text) {
        x->xclipSet("text/plain", text);
        ASSERT_TRUE(waitFor([&] { return NewestText(*data) == text; }, 60s, 100ms))
            << "newest clip: " << NewestText(*data).substr(0, 80) << "\n" << app.output();
    }

    ChildProcess StartOwner(const std::vector<std::string>& args) {
        ChildProcess owner = x->startProgram(kAwkwardOwner, args);
        EXPECT_TRUE(waitFor([&] { return owner.output().find("owned") != std::string::npos; }, 10s))
            << owner.output();
        return owner;
    }

    std::unique_ptr<XSession> x;
    std::unique_ptr<TempDataFolder> data;
    ChildProcess app;
    std::unique_ptr<TestWindow> editor;
};

TEST_F(ClipboardSnapshotE2eTest, SecretsNeverReachTheDataFolder) {
    {
        SCOPED_TRACE("an owner that switches to a secret right after its list of formats");
        const std::string password = "Sw1tch-0wner-pa55word";
        ChildProcess owner = StartOwner({"switch", "an ordinary note", password});
        CopyMarker("after the switching owner");
        EXPECT_EQ(Count(*data), 1) << "neither half of the switched content is a clip";
        EXPECT_EQ(FilesHolding(*data, password), std::vector<std::string>{});
    }
    {
        SCOPED_TRACE("an owner that offers the secret hint but does not give it");
        const std::string password = "Unread-h1nt-pa55word";
        ChildProcess owner = StartOwner({"hint-refused", password});
        CopyMarker("after the unreadable hint");
        EXPECT_EQ(FilesHolding(*data, password), std::vector<std::string>{});
    }
    {
        SCOPED_TRACE("a slow, big copy, then a password manager's copy");
        const std::string password = "Big-c0py-then-pa55word";
        std::string big;
        big.reserve(30u << 20);
        while (big.size() < (30u << 20)) big += "thirty megabytes of copied text, line after line\n";
        x->xclipSet("text/plain", big);
        std::this_thread::sleep_for(300ms);
        x->setClipboard({{"text/plain", password}, {"x-kde-passwordManagerHint", "secret"}});
        CopyMarker("after the password");
        EXPECT_EQ(FilesHolding(*data, password), std::vector<std::string>{});
    }
}

TEST_F(ClipboardSnapshotE2eTest, AnOwnerThatNeverAnswersLeavesNoClip) {
    const std::int64_t before = Count(*data);
    ChildProcess owner = StartOwner({"hang", "never delivered"});
    // Longer than the wait for one answer: the reader gives the owner up.
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(Count(*data), before) << "no empty clip for an owner that did not answer";
    CopyMarker("after the hung owner");
    EXPECT_EQ(Count(*data), before + 1);
}

}  // namespace
}  // namespace sb::e2e
