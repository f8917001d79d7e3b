/*
 * Implements the fake platform pieces over plain in-memory state. The clipboard turns staged
 * content into the snapshot a desktop read would give, and honours the size limit. Outside changes
 * and program writes both emit changed then snapshotTaken, with ownWrite marking the program's
 * own. Hotkeys keep a registration map and an attempt log, and the other fakes record calls and
 * answer from setters. CreateFakePlatform builds them all and hands back typed pointers.
 */
#include "platform/fake/fake_platform.h"

#include "platform/html_format.h"

namespace sb::platform {

FakeClipContent FakeClipContent::Text(std::string text) {
    FakeClipContent c;
    c.text = std::move(text);
    return c;
}

// The raw HTML passes through HtmlBytesToUtf8 and then BuildHtmlFormat, so the stored value is
// already in the shape htmlFormat() returns.
FakeClipContent FakeClipContent::Html(std::string text, std::string_view html, std::string_view sourceUrl) {
    FakeClipContent c;
    c.text = std::move(text);
    c.htmlFormat = BuildHtmlFormat(HtmlBytesToUtf8(html), sourceUrl);
    return c;
}

// --- clipboard ---

void FakeClipboard::setContent(FakeClipContent content, bool notify) {
    // The content is replaced even when notify is false, so a test can stage the clipboard
    // silently and read it later with snapshot().
    content_ = std::move(content);
    if (!notify) return;
    // changed fires before snapshotTaken, the same order write() uses for the program's own
    // writes.
    emit changed();
    emit snapshotTaken(snapshotOf(content_));
}

ClipboardSnapshot FakeClipboard::snapshotOf(const FakeClipContent& content) const {
    ClipboardSnapshot s;
    s.formats.text = content.text.has_value();
    s.formats.rtf = content.rtf.has_value();
    s.formats.html = content.htmlFormat.has_value();
    s.formats.image = !content.image.isNull();
    s.formats.secret = content.secret;
    // A staged OwnerChanged or TimedOut outcome returns only the format flags, with no data read.
    if (content.outcome != SnapshotOutcome::Taken) {
        s.outcome = content.outcome;
        return s;
    }
    // Only what the capture needs is read, as on the desktop.
    if (s.formats.none() || s.formats.secret) return s;
    // Text-like content wins over an image, and within it RTF replaces plain text. So an offer of
    // text, RTF and HTML yields rtf and htmlFormat but an empty text.
    if (s.formats.text || s.formats.html) {
        if (s.formats.rtf) {
            s.rtf = *content.rtf;
        } else if (s.formats.text) {
            s.text = *content.text;
        }
        if (s.formats.html) s.htmlFormat = *content.htmlFormat;
    } else {
        s.image = content.image;
    }
    // Only the parts actually read are counted: e.g. 300 bytes of RTF plus 900 of HTML give 1200,
    // and with a limit of 1000 the result is TooBig.
    const std::uint64_t size = s.text.size() + s.rtf.size() + s.htmlFormat.size() +
                               static_cast<std::uint64_t>(s.image.sizeInBytes());
    if (size > sizeLimit_) {
        const ClipboardFormats formats = s.formats;
        // The snapshot is reset so none of the read data is kept; only the formats and the byte
        // count go out with TooBig.
        s = ClipboardSnapshot{};
        s.outcome = SnapshotOutcome::TooBig;
        s.formats = formats;
        s.tooBigBytes = size;
    }
    return s;
}

void FakeClipboard::ownerLeft() { setContent({}); }

void FakeClipboard::write(FakeClipContent content) {
    content_ = std::move(content);
    emit changed();
    ClipboardSnapshot s = snapshotOf(content_);
    // ownWrite lets listeners tell the program's own writes from another program's copy;
    // setContent never sets it.
    s.ownWrite = true;
    emit snapshotTaken(s);
}

// Goes through write() without bumping any Writes counter, so writes().total() stays unchanged.
void FakeClipboard::copyInProgram(FakeClipContent content) { write(std::move(content)); }

ClipboardFormats FakeClipboard::formats() const {
    ClipboardFormats f;
    f.text = content_.text.has_value();
    f.rtf = content_.rtf.has_value();
    f.html = content_.htmlFormat.has_value();
    f.image = !content_.image.isNull();
    f.secret = content_.secret;
    return f;
}

std::string FakeClipboard::text() const { return content_.text.value_or(std::string()); }
std::string FakeClipboard::rtf() const { return content_.rtf.value_or(std::string()); }
std::string FakeClipboard::htmlFormat() const { return content_.htmlFormat.value_or(std::string()); }
QImage FakeClipboard::image() const { return content_.image; }

void FakeClipboard::setText(const std::string& text) {
    ++writes_.text;
    write(FakeClipContent::Text(text));
}

void FakeClipboard::setRichText(const std::string& rtf, const std::string& plainText) {
    ++writes_.richText;
    FakeClipContent c;
    c.rtf = rtf;
    c.text = plainText;
    write(std::move(c));
}

void FakeClipboard::setHtml(const std::string& html, const std::string& plainText) {
    ++writes_.html;
    FakeClipContent c;
    // The HTML is wrapped with no source URL and is not run through HtmlBytesToUtf8, unlike
    // FakeClipContent::Html.
    c.htmlFormat = BuildHtmlFormat(html, {});
    c.text = plainText;
    write(std::move(c));
}

void FakeClipboard::setImage(const QImage& image) {
    ++writes_.image;
    FakeClipContent c;
    c.image = image;
    write(std::move(c));
}

void FakeClipboard::clear() {
    ++writes_.clear;
    write({});
}

// --- hotkeys ---

void FakeHotkeys::setTaken(int modifiers, int virtualKey, bool taken) {
    if (taken) {
        taken_.insert({modifiers, virtualKey});
    } else {
        taken_.erase({modifiers, virtualKey});
    }
}

HotkeyRegistration FakeHotkeys::registerHotkey(int id, int modifiers, int virtualKey) {
    // The attempt is logged before any check, so failures appear in attempts() too.
    attempts_.push_back({id, modifiers, virtualKey});
    // Registering an id again replaces its combination, as the desktop does.
    registered_.erase(id);
    // Because the old registration was erased first, a failed re-registration leaves the id with
    // no combination at all.
    if (!KeyCombo::FromStored(modifiers, virtualKey) || KeyName(virtualKey).empty())
        return HotkeyRegistration::Failed(HotkeyFailure::UnknownKey);
    if (taken_.count({modifiers, virtualKey})) return HotkeyRegistration::Failed(HotkeyFailure::TakenByAnotherProgram);
    for (const auto& [otherId, r] : registered_) {
        if (r.modifiers == modifiers && r.virtualKey == virtualKey)
            return HotkeyRegistration::Failed(HotkeyFailure::TakenByThisProgram);
    }
    registered_[id] = {id, modifiers, virtualKey};
    return {};
}

void FakeHotkeys::unregisterHotkey(int id) { registered_.erase(id); }

bool FakeHotkeys::press(int id) {
    if (!isRegistered(id)) return false;
    emit pressed(id);
    return true;
}

bool FakeHotkeys::pressCombination(int modifiers, int virtualKey) {
    for (const auto& [id, r] : registered_) {
        if (r.modifiers == modifiers && r.virtualKey == virtualKey) {
            emit pressed(id);
            return true;
        }
    }
    return false;
}

// --- tray ---

void FakeTray::add(const QIcon& icon, const QString& tip) {
    calls_.push_back({Action::Add, tip, icon});
    shown_ = true;
    icon_ = icon;
    tip_ = tip;
}

void FakeTray::modify(const QIcon& icon, const QString& tip) {
    calls_.push_back({Action::Modify, tip, icon});
    icon_ = icon;
    tip_ = tip;
}

void FakeTray::showMessage(const QString& title, const QString& text) {
    // Messages are dropped while the icon is not shown or the tray is unavailable.
    if (iconShown()) messages_.push_back(title + ": " + text);
}

void FakeTray::remove() {
    calls_.push_back({Action::Remove, QString(), QIcon()});
    shown_ = false;
}

// --- the rest ---

bool FakeInstanceLock::acquire(const std::filesystem::path& dataFolder) {
    // acquiredFor_ keeps the last successful folder; a refused acquire leaves it as it was.
    if (heldElsewhere_) return false;
    acquiredFor_ = dataFolder;
    return true;
}

bool FakeAutostart::isEnabledFor(const LogonCommand& command) const { return entry_ && *entry_ == command; }

bool FakeAutostart::enable(const LogonCommand& command) {
    if (failWrites_) return false;
    ++writes_;
    entry_ = command;
    return true;
}

bool FakeAutostart::disable(const LogonCommand& command) {
    if (failWrites_) return false;
    ++writes_;
    // Disabling a different command still counts as a write and succeeds, leaving the entry in
    // place.
    if (entry_ && *entry_ == command) entry_.reset();
    return true;
}

bool FakeLauncher::startDetached(const std::filesystem::path& program) {
    started_.push_back(program);
    return result_;
}

bool FakeLauncher::openUrl(const std::string& url) {
    opened_.push_back(url);
    return result_;
}

std::unique_ptr<Platform> CreateFakePlatform(FakeHandles* handles) {
    auto p = std::make_unique<Platform>();
    FakeHandles h;
    auto clipboard = std::make_unique<FakeClipboard>();
    h.clipboard = clipboard.get();
    p->clipboard = std::move(clipboard);
    auto clock = std::make_unique<FakeClock>();
    h.clock = clock.get();
    p->clock = std::move(clock);
    // The window system and key sender hold the clock by reference, so it must be created first.
    // The key sender also gets the window system, so it can stamp each stroke's active window.
    auto windows = std::make_unique<FakeWindowSystem>(*h.clock);
    h.windows = windows.get();
    p->windows = std::move(windows);
    auto keys = std::make_unique<FakeKeySender>(*h.clock, h.windows);
    h.keys = keys.get();
    p->keys = std::move(keys);
    auto hotkeys = std::make_unique<FakeHotkeys>();
    h.hotkeys = hotkeys.get();
    p->hotkeys = std::move(hotkeys);
    auto tray = std::make_unique<FakeTray>();
    h.tray = tray.get();
    p->tray = std::move(tray);
    auto sound = std::make_unique<FakeSound>();
    h.sound = sound.get();
    p->sound = std::move(sound);
    auto lock = std::make_unique<FakeInstanceLock>();
    h.instanceLock = lock.get();
    p->instanceLock = std::move(lock);
    auto autostart = std::make_unique<FakeAutostart>();
    h.autostart = autostart.get();
    p->autostart = std::move(autostart);
    auto launcher = std::make_unique<FakeLauncher>();
    h.launcher = launcher.get();
    p->launcher = std::move(launcher);
    if (handles) *handles = h;
    return p;
}

}  // namespace sb::platform
