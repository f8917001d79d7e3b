/*
 * Registers global hotkeys through the desktop portal's GlobalShortcuts interface over D-Bus, and
 * falls back to the `local` Hotkeys object. The constructor subscribes to Activated and starts a
 * session; the portal's answer comes through onResponse to onSessionResponse. That call either
 * stores the session path and schedules a bind, or sets refused_ and hands every combination to
 * `local`. registerHotkey and unregisterHotkey only edit combinations_ and call scheduleBind,
 * which merges the changes into one BindShortcuts request; changes made while that request's
 * answer is due set bindAgain_, so a further bind follows. Activated signals for this session map
 * back through the shortcut id to pressed().
 */
#include "platform/desktop/portal_hotkeys.h"

#include "platform/x11/virtual_keys.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

#include <X11/Xlib.h>

#include <utility>

namespace sb::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
// How long a session may take before the keys go to the program's own
// windows: the portal makes one at once unless something is wrong.
constexpr int kSessionWaitMs = 10000;
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
// Prefix of every shortcut id sent to the portal; ShortcutId and HotkeyOfShortcut must use the
// same one.
const QString kIdPrefix = QStringLiteral("hotkey-");

// One entry of the a(sa{sv}) list BindShortcuts takes.
using Shortcut = std::pair<QString, QVariantMap>;
using ShortcutList = QList<Shortcut>;

// Teaches Qt D-Bus to marshal the pair and list types; the static initializer runs once per
// process, and bind() needs it before a ShortcutList can go into a message.
void RegisterTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<ShortcutList>();
        return true;
    }();
    (void)done;
}

// The portal gives the session as a string (older versions) or an object path.
QString PathText(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
    return value.toString();
}

}  // namespace

// Reads the interface's "version" property through Properties.Get and blocks up to timeoutMs. The
// result is true only for a reply whose first argument converts to an unsigned value of at least
// 1; an error reply, a timeout or a non-numeric version (toUInt gives 0) gives false.
bool PortalHotkeys::Offered(QDBusConnection bus, int timeoutMs) {
    if (!bus.isConnected()) return false;
    QDBusMessage ask =
        QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"));
    ask << kInterface << QStringLiteral("version");
    const QDBusMessage answer = bus.call(ask, QDBus::Block, timeoutMs);
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
           answer.arguments().front().value<QDBusVariant>().variant().toUInt() >= 1;
}

// The session is asked for at once, so combinations registered before it exists wait in
// combinations_ until onSessionResponse schedules the first bind.
PortalHotkeys::PortalHotkeys(QDBusConnection bus, std::unique_ptr<Hotkeys> local, QObject* parent)
    : Hotkeys(parent), bus_(std::move(bus)), local_(std::move(local)) {
    RegisterTypes();
    if (local_) connect(local_.get(), &Hotkeys::pressed, this, &Hotkeys::pressed);
    bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
    createSession();
}

PortalHotkeys::~PortalHotkeys() {
    // The portal drops the session's shortcuts with it.
    if (!session_.isEmpty())
        bus_.send(QDBusMessage::createMethodCall(kService, session_, kSession, QStringLiteral("Close")));
}

// Modifier bits: 2 is CTRL, 1 is ALT, 4 is SHIFT, 8 is LOGO; the text always lists them in that
// order, whatever the bits. For example, modifiers 3 with a key whose keysym name is "k" give
// "CTRL+ALT+k". A key without a keysym name gives an empty string.
std::string PortalHotkeys::TriggerText(int modifiers, int virtualKey) {
    const char* key = XKeysymToString(KeysymForVirtualKey(virtualKey));
    if (!key || !*key) return {};
    std::string text;
    if (modifiers & 2) text += "CTRL+";
    if (modifiers & 1) text += "ALT+";
    if (modifiers & 4) text += "SHIFT+";
    if (modifiers & 8) text += "LOGO+";
    return text + key;
}

QString PortalHotkeys::ShortcutId(int id) { return kIdPrefix + QString::number(id); }

// "hotkey-12" gives 12; "hotkey-" and "hotkey-x" fail toInt and give -1, and "hotkey--3" parses as
// -3 and is rejected with -1.
int PortalHotkeys::HotkeyOfShortcut(const QString& shortcutId) {
    if (!shortcutId.startsWith(kIdPrefix)) return -1;
    bool ok = false;
    const int id = shortcutId.mid(kIdPrefix.size()).toInt(&ok);
    return ok && id >= 0 ? id : -1;
}

// Unregistering first lets an id take a new combination without the duplicate check below finding
// its own old one. Bare keys, and every key after a refusal, go to `local`. Otherwise the answer
// is given before the portal has been asked.
HotkeyRegistration PortalHotkeys::registerHotkey(int id, int modifiers, int virtualKey) {
    unregisterHotkey(id);
    if (modifiers == 0 || refused_) {
        if (!local_) return HotkeyRegistration::Failed(HotkeyFailure::NoDisplay);
        return local_->registerHotkey(id, modifiers, virtualKey);
    }
    if (TriggerText(modifiers, virtualKey).empty()) return HotkeyRegistration::Failed(HotkeyFailure::UnknownKey);
    // Compares against the other ids only, since this id was removed above.
    for (const auto& [other, c] : combinations_)
        if (c.modifiers == modifiers && c.virtualKey == virtualKey)
            return HotkeyRegistration::Failed(HotkeyFailure::TakenByThisProgram);
    combinations_[id] = {modifiers, virtualKey};
    scheduleBind();
    return {};
}

// `local` is always told, because the id may have been registered there as a bare key or after a
// refusal; a bind is scheduled only when the portal's set really shrank.
void PortalHotkeys::unregisterHotkey(int id) {
    if (local_) local_->unregisterHotkey(id);
    if (combinations_.erase(id)) scheduleBind();
}

void PortalHotkeys::describe(int id, const std::string& what) { descriptions_[id] = what; }

// Tokens count up per object ("scrapbinder1", "scrapbinder2", ...), so no two requests of this
// object share a request path.
QString PortalHotkeys::newToken() { return QStringLiteral("scrapbinder%1").arg(++tokens_); }

// Builds the request object path from the bus's unique name, without its leading ':' and with '.'
// turned into '_'. For example, ":1.42" and token "scrapbinder3" give kPath +
// "/request/1_42/scrapbinder3".
QString PortalHotkeys::requestPath(const QString& token) const {
    QString sender = bus_.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

QString PortalHotkeys::awaitResponse(const QString& token) {
    const QString path = requestPath(token);
    bus_.connect(kService, path, kRequest, QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
    return path;
}

// Session and bind requests share this slot and are told apart by path. A signal without both
// arguments is treated as code 2, which counts as a failure.
void PortalHotkeys::onResponse(const QDBusMessage& signal) {
    // Each request answers once.
    bus_.disconnect(kService, signal.path(), kRequest, QStringLiteral("Response"), this,
                    SLOT(onResponse(QDBusMessage)));
    const QList<QVariant> args = signal.arguments();
    const uint code = args.size() >= 2 ? args[0].toUInt() : 2;
    const QVariantMap results = args.size() >= 2 ? qdbus_cast<QVariantMap>(args[1]) : QVariantMap();
    if (signal.path() == sessionRequest_) onSessionResponse(code, results);
    if (signal.path() == bindRequest_) onBindResponse(code, results);
}

// The session request can end three ways: a Response, an error reply, or the timeout below.
// onSessionResponse acts only on the first of these, because it returns once session_ is set or
// refused_ is true.
void PortalHotkeys::createSession() {
    // A program outside a sandbox names itself first (its desktop file), so
    // the desktop files the shortcuts under it; portals before this call
    // existed answer with an error, which changes nothing.
    QDBusMessage name =
        QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.host.portal.Registry"),
                                       QStringLiteral("Register"));
    name << QStringLiteral("scrapbinder") << QVariantMap{};
    bus_.asyncCall(name);
    const QString token = newToken();
    sessionRequest_ = awaitResponse(token);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), QStringLiteral("scrapbinder")}};
    // A portal that refuses the call outright, or never answers, must not
    // leave every hotkey dead: the keys then go to the program's windows.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (!w->isError()) return;
        qWarning("The desktop portal refused a shortcut session: %s", qPrintable(w->error().message()));
        onSessionResponse(2, {});
    });
    // Does nothing if a session or a refusal has already come.
    QTimer::singleShot(kSessionWaitMs, this, [this] {
        if (!session_.isEmpty() || refused_) return;
        qWarning("The desktop portal made no shortcut session in %d s.", kSessionWaitMs / 1000);
        onSessionResponse(2, {});
    });
}

// The call only has an effect once; a session counts only for code 0 with a non-empty
// session_handle, and anything else takes the refusal path.
void PortalHotkeys::onSessionResponse(uint response, const QVariantMap& results) {
    if (!session_.isEmpty() || refused_) return;
    session_ = response == 0 ? PathText(results.value(QStringLiteral("session_handle"))) : QString();
    if (!session_.isEmpty()) {
        scheduleBind();
        return;
    }
    // Refused (the user said no, or the desktop allows it no program): the
    // hotkeys become grabs that work while a window of the program has the
    // focus, as without a portal.
    qWarning("The desktop portal made no shortcut session (answer %u).", response);
    refused_ = true;
    setReachEveryWindow(false);
    // Emptying combinations_ keeps later unregisters from scheduling binds and makes onActivated
    // ignore the portal. Each combination moves to `local`, and failures there are ignored.
    const auto combinations = std::exchange(combinations_, {});
    for (const auto& [id, c] : combinations)
        if (local_) (void)local_->registerHotkey(id, c.modifiers, c.virtualKey);
}

// Changes made in the same event-loop turn give one zero-delay bind: registering three ids in a
// row sends one BindShortcuts with three entries. While an answer is due, the change is only noted
// in bindAgain_.
void PortalHotkeys::scheduleBind() {
    if (session_.isEmpty()) return;  // bound once the session is there
    if (bindAnswerDue_) {
        bindAgain_ = true;
        return;
    }
    if (bindScheduled_) return;
    bindScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        bindScheduled_ = false;
        bind();
    });
}

// Sends the whole current set each time, not the difference, so the portal's set is replaced.
// After the last unregister, an empty list is still sent.
void PortalHotkeys::bind() {
    ShortcutList shortcuts;
    for (const auto& [id, c] : combinations_) {
        const auto d = descriptions_.find(id);
        const QString what = d != descriptions_.end() ? QString::fromStdString(d->second)
                                                      : QStringLiteral("Scrapbinder hotkey %1").arg(id);
        shortcuts.append(
            {ShortcutId(id),
             {{QStringLiteral("description"), what},
              {QStringLiteral("preferred_trigger"), QString::fromStdString(TriggerText(c.modifiers, c.virtualKey))}}});
    }
    const QString token = newToken();
    bindRequest_ = awaitResponse(token);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("BindShortcuts"));
    // Arguments in order: session object path, the shortcut list, an empty parent-window string,
    // and the options carrying the handle token.
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    // Set before the call goes out, so changes made while waiting defer to bindAgain_.
    bindAnswerDue_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (!w->isError()) return;
        // Refused outright: no answer on the request object will come.
        qWarning("The desktop portal refused the hotkeys: %s", qPrintable(w->error().message()));
        onBindResponse(2, {});
    });
}

// The bindAnswerDue_ guard lets only the first of an error reply and a Response act. A failed bind
// is only logged, and combinations_ keeps its entries. When the set changed meanwhile, a new bind
// sends the set as it is now.
void PortalHotkeys::onBindResponse(uint response, const QVariantMap& results) {
    (void)results;
    if (!bindAnswerDue_) return;
    bindAnswerDue_ = false;
    if (response != 0) qWarning("The desktop portal did not bind the hotkeys (answer %u).", response);
    if (bindAgain_) {
        bindAgain_ = false;
        scheduleBind();
    }
}

// An id that is no longer held (removed meanwhile, or -1 from a foreign shortcut id) emits
// nothing.
void PortalHotkeys::onActivated(const QDBusMessage& signal) {
    // (session o, shortcut id s, timestamp t, options a{sv})
    const QList<QVariant> args = signal.arguments();
    if (session_.isEmpty() || args.size() < 2 || PathText(args[0]) != session_) return;
    const int id = HotkeyOfShortcut(args[1].toString());
    if (combinations_.count(id)) emit pressed(id);
}

}  // namespace sb::platform
