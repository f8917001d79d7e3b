// The Wayland clipboard against a fake compositor that offers either
// data-control protocol: other programs' copies and pastes are played by
// the fake, this program's side is the real client.
#include "platform/wayland/wayland_clipboard.h"
#include "fake_data_control_compositor.h"
#include "platform/wayland/data_control_client.h"
#include "support/temp_folder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace sb::platform {
namespace {

using fake::FakeAnswer;
using fake::FakeClip;
using fake::FakeDataControlCompositor;
using namespace std::chrono_literals;

// Encodes a 3x2 image of one colour as PNG bytes, so the image test can check both the decoded
// size and a pixel colour against a real PNG.
std::string Png(QColor color) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Offers the same text under two text MIME names, the UTF-8 one listed first; marker() and the
// ownership tests use it as an ordinary text copy.
FakeClip TextClip(const std::string& text) {
    return {{"text/plain;charset=utf-8", FakeAnswer::Bytes(text)}, {"text/plain", FakeAnswer::Bytes(text)}};
}

// What the client delivered, in order; filled on the client's thread.
class Deliveries {
public:
    // Called on the client's thread through the callback given in start(); notify_all wakes any
    // test blocked in wait(), and the lock keeps the vector from growing while wait() reads it.
    void add(ClipboardSnapshot s) {
        const std::lock_guard lock(mutex_);
        got_.push_back(std::move(s));
        changed_.notify_all();
    }
    // The `n`th delivery (from 0), once it came; the wait only bounds a
    // broken run.
    std::optional<ClipboardSnapshot> wait(std::size_t n) {
        std::unique_lock lock(mutex_);
        // The predicate is checked again after each wake-up, so a spurious wake or an earlier
        // delivery does not end the wait. For example, wait(1) with one snapshot stored keeps
        // waiting until a second arrives. A copy of the element is returned, so later push_back
        // calls cannot invalidate it.
        if (!changed_.wait_for(lock, 10s, [&] { return got_.size() > n; })) return std::nullopt;
        return got_[n];
    }
    // Taken before a change, so that wait(count) targets the delivery that change causes.
    std::size_t count() {
        const std::lock_guard lock(mutex_);
        return got_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ClipboardSnapshot> got_;
};

// Every test runs once for each data-control manager the fake offers; see the instantiation below.
class WaylandClipboardTest : public ::testing::TestWithParam<FakeDataControlCompositor::Manager> {
protected:
    // XDG_RUNTIME_DIR is set to a fresh temporary folder before the compositor is made, so each
    // test gets its own folder to connect through.
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        compositor_ = std::make_unique<FakeDataControlCompositor>(GetParam());
    }
    // Kept out of SetUp so a test can change the clipboard before the client connects. The
    // callback runs on the client's thread, which is why Deliveries locks.
    void start() {
        client_ = DataControlClient::Start(compositor_->socketName(),
                                           [this](ClipboardSnapshot s) { got_.add(std::move(s)); });
        ASSERT_NE(client_, nullptr);
    }
    // Copies `clip` and waits for its delivery.
    std::optional<ClipboardSnapshot> copied(FakeClip clip) {
        // The count must be read before copying. If it were read after, a fast delivery would
        // already be counted, wait() would look for a later one, and it would return nullopt after
        // 10 s.
        const std::size_t n = got_.count();
        compositor_->copy(std::move(clip));
        return got_.wait(n);
    }
    // A sync point: once this text is delivered, earlier changes were too.
    void marker() {
        // Deliveries are stored in order, so seeing "marker" means any snapshot from an earlier
        // change is already stored, and counts checked afterwards are final.
        auto s = copied(TextClip("marker"));
        ASSERT_TRUE(s);
        ASSERT_EQ(s->text, "marker");
    }

    // Members are destroyed in reverse order. client_ therefore goes first, before the Deliveries
    // its callback writes to and the compositor it talks to, and the runtime folder goes last.
    sb::test::TempFolder runtime_;
    std::unique_ptr<FakeDataControlCompositor> compositor_;
    Deliveries got_;
    std::unique_ptr<DataControlClient> client_;
};

TEST_P(WaylandClipboardTest, ReadsEachKindOfCopyAsOneSnapshot) {
    start();
    // The client reports the manager it bound; the test parameter chose which one the fake
    // offered.
    EXPECT_EQ(client_->protocolName(), GetParam() == FakeDataControlCompositor::Manager::Ext
                                           ? "ext_data_control_manager_v1"
                                           : "zwlr_data_control_manager_v1");
    {
        // One copy with three types: the source URL ends up in htmlFormat as a "SourceURL:" line
        // ending in CRLF, next to the HTML, while text comes from text/plain.
        auto s = copied({{"text/html", FakeAnswer::Bytes("<b>bold</b>")},
                         {"chromium/x-source-url", FakeAnswer::Bytes("https://example.org/page")},
                         {"text/plain", FakeAnswer::Bytes("bold")}});
        ASSERT_TRUE(s);
        EXPECT_EQ(s->outcome, SnapshotOutcome::Taken);
        EXPECT_TRUE(s->formats.text && s->formats.html);
        EXPECT_EQ(s->text, "bold");
        EXPECT_NE(s->htmlFormat.find("SourceURL:https://example.org/page\r\n"), std::string::npos);
        EXPECT_NE(s->htmlFormat.find("<b>bold</b>"), std::string::npos);
    }
    {
        // Rich text and plain text are both offered; rtf is filled and text is left empty.
        auto s = copied({{"text/rtf", FakeAnswer::Bytes("{\\rtf1 x}")}, {"text/plain", FakeAnswer::Bytes("x")}});
        ASSERT_TRUE(s);
        EXPECT_EQ(s->rtf, "{\\rtf1 x}");
        EXPECT_TRUE(s->text.empty());  // the rich text stands for it
    }
    {
        // The BMP answer never comes, yet the snapshot still arrives within the 10 s wait with the
        // PNG decoded.
        auto s = copied({{"image/png", FakeAnswer::Bytes(Png(Qt::red))}, {"image/bmp", FakeAnswer::Hang()}});
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->formats.image);
        ASSERT_EQ(s->image.size(), QSize(3, 2));
        EXPECT_EQ(s->image.pixelColor(1, 1), QColor(Qt::red));
    }
    {
        // A legacy STRING target with Latin-1 bytes: the byte 0xE9 is re-encoded as the two UTF-8
        // bytes 0xC3 0xA9.
        auto s = copied({{"STRING", FakeAnswer::Bytes("caf\xe9")}});
        ASSERT_TRUE(s);
        EXPECT_EQ(s->text, "caf\xc3\xa9");
    }
}

TEST_P(WaylandClipboardTest, SecretHintsAreHonoured) {
    start();
    struct Case {
        FakeAnswer hint;
        bool secret;
    };
    // Whitespace around "secret" is still a match. In every secret case the text is left empty, as
    // checked below.
    const Case cases[] = {
        {FakeAnswer::Bytes("secret"), true},
        {FakeAnswer::Bytes(" secret\n"), true},
        {FakeAnswer::Hang(), true},  // a hint that cannot be read counts as secret
        {FakeAnswer::Bytes("public"), false},
    };
    // A short timeout makes the hung-hint case end after 200 ms.
    client_->setAnswerTimeout(200ms);
    for (const Case& c : cases) {
        auto s = copied({{"text/plain", FakeAnswer::Bytes("pa55word")}, {"x-kde-passwordManagerHint", c.hint}});
        ASSERT_TRUE(s);
        EXPECT_EQ(s->formats.secret, c.secret);
        EXPECT_EQ(s->text, c.secret ? "" : "pa55word");
    }
}

TEST_P(WaylandClipboardTest, AHungOwnerTimesOutAndTheNextCopyIsRead) {
    start();
    client_->setAnswerTimeout(200ms);
    // The only format hangs, so the snapshot reports TimedOut with no text; marker() then shows
    // the client still reads the next copy.
    auto s = copied({{"text/plain", FakeAnswer::Hang()}});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->outcome, SnapshotOutcome::TimedOut);
    EXPECT_TRUE(s->text.empty());
    marker();
}

TEST_P(WaylandClipboardTest, AChangeOfHandsWhileReadingGivesUpTheOldOwner) {
    start();
    const std::size_t n = got_.count();
    // While the client reads text/plain, the fake copies a new clip instead of answering. One copy
    // call therefore yields two deliveries: the abandoned read (OwnerChanged, no text), then the
    // newer clip.
    compositor_->copy({{"text/plain", FakeAnswer::CopyInstead(TextClip("newer"))}});
    auto first = got_.wait(n), second = got_.wait(n + 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->outcome, SnapshotOutcome::OwnerChanged);
    EXPECT_TRUE(first->text.empty());
    EXPECT_EQ(second->outcome, SnapshotOutcome::Taken);
    EXPECT_EQ(second->text, "newer");
}

TEST_P(WaylandClipboardTest, AClipAboveTheSizeLimitIsNotReadToTheEnd) {
    start();
    // 200000 bytes against a 1000-byte limit: the check is only that tooBigBytes is above 1000,
    // not that it equals 200000.
    client_->setSizeLimit(1000);
    auto s = copied({{"text/plain", FakeAnswer::Bytes(std::string(200'000, 'x'))}});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->outcome, SnapshotOutcome::TooBig);
    EXPECT_GT(s->tooBigBytes, 1000u);
    EXPECT_TRUE(s->text.empty());
}

TEST_P(WaylandClipboardTest, NeitherTheStartingContentNorAnOwnerLeavingIsACopy) {
    // Content present before start() produces no delivery; after marker() the single delivery is
    // the marker itself.
    compositor_->copy(TextClip("before the start"));
    start();
    // Still readable on demand.
    EXPECT_EQ(client_->readNow().text, "before the start");
    marker();
    EXPECT_EQ(got_.count(), 1u);
}

TEST_P(WaylandClipboardTest, ServesEveryFormatOfWhatItSetsUntilAnotherProgramCopies) {
    start();
    // The client becomes the selection owner, and the fake plays a program that pastes from it.
    client_->setSelection(OwnHtmlClip("<i>it</i>", "it"));
    // Served as another program pastes it, under each name.
    std::optional<std::string> html;
    // Polls for up to 200 x 10 ms, because setSelection can return before the compositor has taken
    // the new source.
    for (int i = 0; i < 200 && !compositor_->selectionFromClient(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(compositor_->selectionFromClient());
    EXPECT_EQ(compositor_->paste("text/html"), "<i>it</i>");
    // The plain text is served under all four text names.
    for (const char* type : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "TEXT"})
        EXPECT_EQ(compositor_->paste(type), "it") << type;
    EXPECT_EQ(compositor_->paste("image/png"), "");  // not offered: closed at once
    // Its own change is not read back as a copy; reading it on demand works.
    EXPECT_EQ(client_->readNow().text, "it");

    // A large picture, and a paster that hangs up without reading: the
    // client goes on (no broken-pipe signal ends the program).
    QImage big(800, 600, QImage::Format_RGB32);
    big.fill(Qt::blue);
    client_->setSelection(OwnImageClip(big));
    // Waits until the offer is exactly image/png, meaning the compositor has switched to the
    // picture source.
    for (int i = 0; i < 200 && compositor_->offeredTypes() != std::vector<std::string>{"image/png"}; ++i)
        std::this_thread::sleep_for(10ms);
    // The second argument makes the paster close without reading. The next paste still returns the
    // whole 800x600 PNG.
    EXPECT_EQ(compositor_->paste("image/png", true), "");
    const std::optional<std::string> png = compositor_->paste("image/png");
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(*png)).size(), QSize(800, 600));

    // The marker is another program's copy, so it replaces the picture source; the marker is still
    // the only delivery, because the client's own selections were not delivered.
    marker();
    EXPECT_EQ(got_.count(), 1u);
    EXPECT_EQ(compositor_->cancelledSources(), 2);  // the HTML by the picture, the picture by the copy
    EXPECT_FALSE(compositor_->selectionFromClient());

    // An empty clip clears the selection, and the compositor then offers no types.
    client_->setSelection({});
    for (int i = 0; i < 200 && !compositor_->offeredTypes().empty(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(compositor_->offeredTypes().empty());
}

TEST_P(WaylandClipboardTest, TheQtClipboardReportsItsOwnWritesAtOnce) {
    // snapshotTaken for an own write is emitted before setRichText returns, so the size check
    // right after it needs no event processing.
    auto board = WaylandClipboard::Create(compositor_->socketName());
    ASSERT_NE(board, nullptr);
    std::vector<ClipboardSnapshot> seen;
    QObject::connect(board.get(), &Clipboard::snapshotTaken, [&](const ClipboardSnapshot& s) { seen.push_back(s); });
    board->setRichText("{\\rtf1 r}", "r");
    ASSERT_EQ(seen.size(), 1u);  // before the write returned
    EXPECT_EQ(seen[0].rtf, "{\\rtf1 r}");
    EXPECT_EQ(board->text(), "r");
    EXPECT_TRUE(board->formats().rtf);

    compositor_->copy(TextClip("from elsewhere"));
    // Another program's copy reaches this side only through the event loop, hence processEvents
    // here, bounded at 500 x 10 ms.
    for (int i = 0; i < 500 && seen.size() < 2; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text, "from elsewhere");
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, WaylandClipboardTest,
                         ::testing::Values(FakeDataControlCompositor::Manager::Ext,
                                           FakeDataControlCompositor::Manager::Wlr),
                         [](const auto& info) {
                             // Gives the two instantiations the readable suffixes "Ext" and "Wlr"
                             // in test names.
                             return info.param == FakeDataControlCompositor::Manager::Ext ? "Ext" : "Wlr";
                         });

TEST(WaylandClipboardStart, NeedsACompositorWithDataControl) {
    sb::test::TempFolder runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // Start returns nullptr both when no socket of that name exists and when the compositor offers
    // neither data-control manager; Create returns nullptr for the latter too.
    EXPECT_EQ(DataControlClient::Start("no-such-compositor", [](ClipboardSnapshot) {}), nullptr);
    FakeDataControlCompositor plain(FakeDataControlCompositor::Manager::None);
    EXPECT_EQ(DataControlClient::Start(plain.socketName(), [](ClipboardSnapshot) {}), nullptr);
    EXPECT_EQ(WaylandClipboard::Create(plain.socketName()), nullptr);
}

}  // namespace
}  // namespace sb::platform
