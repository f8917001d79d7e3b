#pragma once
// An in-memory desktop for the tests: every piece of the platform layer,
// with setters to stage what the desktop would report and records of what
// the program asked of it.
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_key_sender.h"
#include "platform/fake/fake_window_system.h"

#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QString>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sb::platform {

// What is on the fake clipboard. A format is on offer exactly when its
// member holds a value (an empty text is still a text).
struct FakeClipContent {
    std::optional<std::string> text;
    std::optional<std::string> rtf;
    std::optional<std::string> htmlFormat;  // already in the "HTML Format" shape
    QImage image;                           // null: no picture
    bool secret = false;
    // What reading the change came to: OwnerChanged and TimedOut model an
    // owner that lost the clipboard or hung while it was read.
    SnapshotOutcome outcome = SnapshotOutcome::Taken;

    static FakeClipContent Text(std::string text);
    // A browser's copy: plain text and HTML (bare, as Linux browsers offer
    // it), turned into the "HTML Format" shape as the desktop clipboard does.
    static FakeClipContent Html(std::string text, std::string_view html, std::string_view sourceUrl = {});
};

class FakeClipboard final : public Clipboard {
    Q_OBJECT
public:
    // How often the program itself wrote to the clipboard, by kind.
    struct Writes {
        int text = 0;
        int richText = 0;
        int html = 0;
        int image = 0;
        int clear = 0;
        int total() const { return text + richText + html + image + clear; }
    };

    using Clipboard::Clipboard;

    // Another program takes the clipboard with this content: emits changed().
    void setContent(FakeClipContent content, bool notify = true);
    // A copy made in one of the program's own windows (the program owns the
    // clipboard, but not through one of the writes below).
    void copyInProgram(FakeClipContent content);
    // The owner exits: nothing on offer, and changed() fires (not a copy).
    void ownerLeft();
    const FakeClipContent& content() const { return content_; }
    const Writes& writes() const { return writes_; }

    ClipboardFormats formats() const override;
    std::string text() const override;
    std::string rtf() const override;
    std::string htmlFormat() const override;
    QImage image() const override;
    ClipboardSnapshot snapshot() const override { return snapshotOf(content_); }

    // The program's own writes; like the desktop clipboard they emit
    // changed() before they return.
    void setText(const std::string& text) override;
    void setRichText(const std::string& rtf, const std::string& plainText) override;
    // Offered back in the "HTML Format" shape, as the desktop clipboard reads it.
    void setHtml(const std::string& html, const std::string& plainText) override;
    void setImage(const QImage& image) override;
    void clear() override;
    void setSizeLimit(std::uint64_t bytes) override { sizeLimit_ = bytes; }
    std::uint64_t sizeLimit() const { return sizeLimit_; }

    // The snapshot a change to `content` gives, as the desktop reads it.
    ClipboardSnapshot snapshotOf(const FakeClipContent& content) const;

private:
    void write(FakeClipContent content);

    FakeClipContent content_;
    Writes writes_;
    std::uint64_t sizeLimit_ = kDefaultSizeLimit;
};

class FakeHotkeys final : public Hotkeys {
    Q_OBJECT
public:
    struct Registration {
        int id = 0;
        int modifiers = 0;
        int virtualKey = 0;
        friend bool operator==(const Registration&, const Registration&) = default;
    };

    using Hotkeys::Hotkeys;

    // Makes the combination unavailable, as if another program held it.
    void setTaken(int modifiers, int virtualKey, bool taken = true);
    // The registrations in force, by id.
    const std::map<int, Registration>& registered() const { return registered_; }
    bool isRegistered(int id) const { return registered_.count(id) != 0; }
    // Every registerHotkey call, successful or not, in order.
    const std::vector<Registration>& attempts() const { return attempts_; }
    void clearLog() { attempts_.clear(); }

    // The user presses the hotkey `id`: emits pressed(id) when it is
    // registered; false otherwise.
    bool press(int id);
    // The user presses a combination: emits pressed() for the id that holds it.
    bool pressCombination(int modifiers, int virtualKey);

    // Fails as the desktop does: UnknownKey for a code without a KeyName,
    // TakenByAnotherProgram for a combination given to setTaken(),
    // TakenByThisProgram for one another id holds.
    HotkeyRegistration registerHotkey(int id, int modifiers, int virtualKey) override;
    using Hotkeys::registerHotkey;
    void unregisterHotkey(int id) override;

private:
    std::map<int, Registration> registered_;
    std::vector<Registration> attempts_;
    std::set<std::pair<int, int>> taken_;
};

class FakeTray final : public Tray {
    Q_OBJECT
public:
    enum class Action { Add, Modify, Remove };
    struct Call {
        Action action;
        QString tip;
        QIcon icon;
    };

    using Tray::Tray;

    void setAvailable(bool available) { available_ = available; }
    bool shown() const { return shown_; }
    const QString& tip() const { return tip_; }
    const QIcon& icon() const { return icon_; }
    const std::vector<Call>& calls() const { return calls_; }
    // Balloon messages shown, as "title: text".
    const std::vector<QString>& messages() const { return messages_; }

    // The user presses the icon.
    void pressLeft() { emit leftPressed(); }
    void pressRight(const QPoint& globalPos = QPoint(10, 10)) { emit rightPressed(globalPos); }

    // The menu the icon offers; null when none was set.
    QMenu* menu() const { return menu_; }

    bool available() const override { return available_; }
    void add(const QIcon& icon, const QString& tip) override;
    void setMenu(QMenu* menu) override { menu_ = menu; }
    bool iconShown() const override { return shown_ && available_; }
    void modify(const QIcon& icon, const QString& tip) override;
    void remove() override;
    void showMessage(const QString& title, const QString& text) override;

private:
    std::vector<QString> messages_;
    bool available_ = true;
    bool shown_ = false;
    QMenu* menu_ = nullptr;
    QString tip_;
    QIcon icon_;
    std::vector<Call> calls_;
};

class FakeSound final : public Sound {
public:
    void play(const std::string& file) override { played_.push_back(file); }
    const std::vector<std::string>& played() const { return played_; }
    void clear() { played_.clear(); }

private:
    std::vector<std::string> played_;
};

class FakeInstanceLock final : public InstanceLock {
public:
    // Another process holds the lock: acquire() answers false.
    void setHeldElsewhere(bool held) { heldElsewhere_ = held; }
    bool acquire(const std::filesystem::path& dataFolder) override;
    // The folder of the last successful acquire.
    const std::optional<std::filesystem::path>& acquiredFor() const { return acquiredFor_; }

private:
    bool heldElsewhere_ = false;
    std::optional<std::filesystem::path> acquiredFor_;
};

class FakeAutostart final : public Autostart {
public:
    // The command the entry starts, or nothing when there is no entry.
    const std::optional<LogonCommand>& entry() const { return entry_; }
    void setEntry(std::optional<LogonCommand> command) { entry_ = std::move(command); }
    // Makes enable() and disable() fail without changing anything.
    void setFailWrites(bool fail) { failWrites_ = fail; }
    int writes() const { return writes_; }

    bool isEnabledFor(const LogonCommand& command) const override;
    bool enable(const LogonCommand& command) override;
    bool disable(const LogonCommand& command) override;
    std::filesystem::path location() const override { return "/home/user/.config/autostart/Scrapbinder.desktop"; }

private:
    std::optional<LogonCommand> entry_;
    bool failWrites_ = false;
    int writes_ = 0;
};

class FakeLauncher final : public Launcher {
public:
    // Every request is recorded; the answer is `result` (true by default).
    void setResult(bool result) { result_ = result; }
    const std::vector<std::filesystem::path>& started() const { return started_; }
    const std::vector<std::string>& opened() const { return opened_; }

    bool startDetached(const std::filesystem::path& program) override;
    bool openUrl(const std::string& url) override;

private:
    bool result_ = true;
    std::vector<std::filesystem::path> started_;
    std::vector<std::string> opened_;
};

// Typed views of the pieces of a fake platform; the Platform owns them.
struct FakeHandles {
    FakeClipboard* clipboard = nullptr;
    FakeClock* clock = nullptr;
    FakeWindowSystem* windows = nullptr;
    FakeKeySender* keys = nullptr;  // records the windows the strokes went to
    FakeHotkeys* hotkeys = nullptr;
    FakeTray* tray = nullptr;
    FakeSound* sound = nullptr;
    FakeInstanceLock* instanceLock = nullptr;
    FakeAutostart* autostart = nullptr;
    FakeLauncher* launcher = nullptr;
};

// A platform made of fakes; `handles` (when given) receives typed pointers.
std::unique_ptr<Platform> CreateFakePlatform(FakeHandles* handles = nullptr);

}  // namespace sb::platform
