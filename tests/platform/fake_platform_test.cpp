// The fake desktop behaves as the real one does where the program can tell.
#include "platform/fake/fake_platform.h"
#include "store/clip_buffer.h"

#include <QGuiApplication>
#include <QPixmap>

#include <gtest/gtest.h>

namespace sb::platform {
namespace {

struct ChangeCounter {
    explicit ChangeCounter(Clipboard& c) {
        QObject::connect(&c, &Clipboard::changed, [this] { ++count; });
    }
    int count = 0;
};

TEST(FakeClipboardTest, OtherProgramsCopiesAreSeenOncePerChange) {
    FakeClipboard clip;
    ChangeCounter changes(clip);

    clip.setContent(FakeClipContent::Text("hello"));
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(clip.formats().text);
    EXPECT_FALSE(clip.formats().html);
    EXPECT_EQ(clip.text(), "hello");
    EXPECT_EQ(clip.rtf(), "");

    // An empty text is still a text on offer.
    clip.setContent(FakeClipContent::Text(""));
    EXPECT_EQ(changes.count, 2);
    EXPECT_FALSE(clip.formats().none());

    clip.ownerLeft();
    EXPECT_EQ(changes.count, 3);
    EXPECT_TRUE(clip.formats().none());

    FakeClipContent secret = FakeClipContent::Text("pw");
    secret.secret = true;
    clip.setContent(secret, /*notify=*/false);
    EXPECT_EQ(changes.count, 3);
    EXPECT_TRUE(clip.formats().secret);
    EXPECT_EQ(clip.writes().total(), 0);
}

TEST(FakeClipboardTest, OwnWritesNotifyBeforeReturningAndAreCounted) {
    FakeClipboard clip;
    int seenInsideSignal = -1;
    QObject::connect(&clip, &Clipboard::changed, [&] { seenInsideSignal = clip.formats().rtf ? 1 : 0; });

    clip.setRichText("{\\rtf1 x}", "x");
    EXPECT_EQ(seenInsideSignal, 1);
    EXPECT_EQ(clip.rtf(), "{\\rtf1 x}");
    EXPECT_EQ(clip.text(), "x");

    clip.setText("plain");
    EXPECT_EQ(seenInsideSignal, 0);
    EXPECT_FALSE(clip.formats().rtf);

    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    clip.setImage(picture);
    EXPECT_TRUE(clip.formats().image);
    EXPECT_FALSE(clip.formats().text);
    EXPECT_EQ(clip.image().size(), QSize(4, 3));

    clip.clear();
    EXPECT_TRUE(clip.formats().none());

    const FakeClipboard::Writes& w = clip.writes();
    EXPECT_EQ(w.richText, 1);
    EXPECT_EQ(w.text, 1);
    EXPECT_EQ(w.image, 1);
    EXPECT_EQ(w.clear, 1);
}

TEST(FakeClipboardTest, BrowserCopyArrivesInTheHtmlFormatShape) {
    FakeClipboard clip;
    clip.setContent(FakeClipContent::Html("text", "<b>t</b>", "https://example.org/"));
    EXPECT_TRUE(clip.formats().html);
    EXPECT_TRUE(clip.formats().text);
    const store::HtmlCut cut = store::CutHtmlFormat(clip.htmlFormat());
    EXPECT_EQ(cut.sourceUrl, "https://example.org/");
    EXPECT_NE(cut.htmlBlock.find("<b>t</b>"), std::string::npos);
}

TEST(FakeHotkeysTest, RegistersLikeTheDesktop) {
    FakeHotkeys keys;
    std::vector<int> pressed;
    QObject::connect(&keys, &Hotkeys::pressed, [&](int id) { pressed.push_back(id); });

    EXPECT_TRUE(keys.registerHotkey(0, 2, 'Q'));
    EXPECT_TRUE(keys.registerHotkey(1, 2, 'P'));
    // The same combination under another number is refused...
    EXPECT_FALSE(keys.registerHotkey(4, 2, 'Q'));
    // ...a repeated registration of the same number keeps it...
    EXPECT_TRUE(keys.registerHotkey(0, 2, 'Q'));
    // ...and a combination another program holds is refused.
    keys.setTaken(3, 'K');
    EXPECT_FALSE(keys.registerHotkey(5, 3, 'K'));

    EXPECT_EQ(keys.registered().size(), 2u);
    EXPECT_EQ(keys.registered().at(1), (FakeHotkeys::Registration{1, 2, 'P'}));
    EXPECT_EQ(keys.attempts().size(), 5u);

    EXPECT_TRUE(keys.press(1));
    EXPECT_TRUE(keys.pressCombination(2, 'Q'));
    EXPECT_FALSE(keys.press(4));
    keys.unregisterHotkey(1);
    EXPECT_FALSE(keys.press(1));
    EXPECT_EQ(pressed, (std::vector<int>{1, 0}));

    // Re-registering a number under a new combination frees the old one.
    EXPECT_TRUE(keys.registerHotkey(0, 6, 'A'));
    EXPECT_TRUE(keys.registerHotkey(7, 2, 'Q'));
}

TEST(FakeTrayTest, RecordsIconAndTipAndEmitsPresses) {
    FakeTray tray;
    int left = 0;
    QPoint right;
    QObject::connect(&tray, &Tray::leftPressed, [&] { ++left; });
    QObject::connect(&tray, &Tray::rightPressed, [&](const QPoint& p) { right = p; });

    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    const QIcon icon(pixmap);
    tray.add(icon, "Scrapbinder");
    tray.modify(QIcon(), "Scrapbinder Disabled");
    EXPECT_TRUE(tray.shown());
    EXPECT_EQ(tray.tip(), "Scrapbinder Disabled");
    tray.remove();
    EXPECT_FALSE(tray.shown());
    ASSERT_EQ(tray.calls().size(), 3u);
    EXPECT_EQ(tray.calls()[0].action, FakeTray::Action::Add);
    EXPECT_EQ(tray.calls()[0].icon.cacheKey(), icon.cacheKey());
    EXPECT_EQ(tray.calls()[1].tip, "Scrapbinder Disabled");
    EXPECT_EQ(tray.calls()[2].action, FakeTray::Action::Remove);

    tray.pressLeft();
    tray.pressRight(QPoint(5, 7));
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, QPoint(5, 7));

    EXPECT_TRUE(tray.available());
    tray.setAvailable(false);
    EXPECT_FALSE(tray.available());
}

TEST(FakePlatformTest, HandlesPointAtThePiecesThePlatformOwns) {
    FakeHandles h;
    auto platform = CreateFakePlatform(&h);
    EXPECT_EQ(platform->clipboard.get(), h.clipboard);
    EXPECT_EQ(platform->windows.get(), h.windows);
    EXPECT_EQ(platform->hotkeys.get(), h.hotkeys);
    EXPECT_EQ(platform->tray.get(), h.tray);
    EXPECT_EQ(platform->sound.get(), h.sound);
    EXPECT_EQ(platform->instanceLock.get(), h.instanceLock);
    EXPECT_EQ(platform->autostart.get(), h.autostart);
    EXPECT_EQ(platform->launcher.get(), h.launcher);

    h.windows->setForegroundTitle("Scrapbinder");
    EXPECT_EQ(platform->windows->foregroundWindowTitle(), "Scrapbinder");

    platform->sound->play("None");
    EXPECT_EQ(h.sound->played(), (std::vector<std::string>{"None"}));

    EXPECT_TRUE(platform->instanceLock->acquire("/data"));
    EXPECT_EQ(h.instanceLock->acquiredFor(), std::filesystem::path("/data"));
    h.instanceLock->setHeldElsewhere(true);
    EXPECT_FALSE(platform->instanceLock->acquire("/data"));

    EXPECT_TRUE(platform->autostart->enable("/d/Scrapbinder"));
    EXPECT_TRUE(platform->autostart->isEnabledFor("/d/Scrapbinder"));
    EXPECT_FALSE(platform->autostart->isEnabledFor("/other/Scrapbinder"));
    h.autostart->setFailWrites(true);
    EXPECT_FALSE(platform->autostart->disable());
    EXPECT_TRUE(platform->autostart->isEnabledFor("/d/Scrapbinder"));

    EXPECT_TRUE(platform->launcher->startDetached("/d/Ravelin"));
    h.launcher->setResult(false);
    EXPECT_FALSE(platform->launcher->openUrl("https://example.org/"));
    EXPECT_EQ(h.launcher->started(), (std::vector<std::filesystem::path>{"/d/Ravelin"}));
    EXPECT_EQ(h.launcher->opened(), (std::vector<std::string>{"https://example.org/"}));
}

}  // namespace
}  // namespace sb::platform

int main(int argc, char** argv) {
    // Icons and pixmaps need a GUI application; no display is wanted, also
    // when the test list is read outside CTest's environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
