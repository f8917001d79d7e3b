#pragma once
// Global hotkeys through the desktop portal's shortcuts interface
// (org.freedesktop.portal.GlobalShortcuts), for Wayland desktops, where no
// program may grab keys for itself. One portal session holds every
// combination; the portal's Activated signal becomes pressed(). The desktop
// decides the keys in the end: it may ask the user, who may choose others.
#include "platform/desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QString>
#include <QVariantMap>

#include <map>
#include <memory>
#include <string>

namespace sb::platform {

class PortalHotkeys final : public Hotkeys {
    Q_OBJECT
public:
    // Whether a portal on `bus` offers the interface; asks it, waiting at
    // most `timeout` (the portal may be started for the question).
    static bool Offered(QDBusConnection bus, int timeoutMs = 3000);

    // `local` takes the bare keys (no modifier: Esc while a paste runs),
    // which a desktop would have to take from every program, and every key
    // when the portal refuses a session; it lives as long as this object.
    PortalHotkeys(QDBusConnection bus, std::unique_ptr<Hotkeys> local, QObject* parent = nullptr);
    ~PortalHotkeys() override;

    // Accepted at once when the combination has a key and no other id
    // holds it; the portal is asked soon after (one request for all the
    // changes made together).
    HotkeyRegistration registerHotkey(int id, int modifiers, int virtualKey) override;
    using Hotkeys::registerHotkey;
    void unregisterHotkey(int id) override;
    void describe(int id, const std::string& what) override;

    // The combination in the portal's notation ("CTRL+ALT+k": modifiers,
    // then the XKB name of the key); empty for a code without a key.
    static std::string TriggerText(int modifiers, int virtualKey);
    // The shortcut id the portal knows a hotkey by, and back (-1 for none).
    static QString ShortcutId(int id);
    static int HotkeyOfShortcut(const QString& shortcutId);

private slots:
    // The Response of a request object: (code u, results a{sv}).
    void onResponse(const QDBusMessage& signal);
    void onActivated(const QDBusMessage& signal);

private:
    void onSessionResponse(uint response, const QVariantMap& results);
    void onBindResponse(uint response, const QVariantMap& results);
    struct Combination {
        int modifiers = 0;
        int virtualKey = 0;
    };

    void createSession();
    void scheduleBind();
    void bind();
    // A fresh handle token and the request object the portal will answer
    // on, subscribed to before the call so no answer is missed; its path.
    QString newToken();
    QString requestPath(const QString& token) const;
    QString awaitResponse(const QString& token);

    QDBusConnection bus_;
    std::unique_ptr<Hotkeys> local_;
    std::map<int, Combination> combinations_;
    std::map<int, std::string> descriptions_;
    QString session_;  // empty until the portal has made one
    bool refused_ = false;  // no session: every combination is a grab of `local`
    QString sessionRequest_, bindRequest_;  // the requests being answered
    bool bindScheduled_ = false;
    bool bindAnswerDue_ = false;  // a bind request is being answered
    bool bindAgain_ = false;      // the set changed meanwhile
    int tokens_ = 0;
};

}  // namespace sb::platform
