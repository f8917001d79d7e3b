// sb_fake_shortcuts_portal: a desktop portal on the session bus that offers
// the shortcuts interface the way xdg-desktop-portal does: CreateSession
// and BindShortcuts answer with a request object whose Response signal
// follows, and Activated is sent for a session's shortcut. A test drives it
// through a second interface, org.scrapbinder.test.FakePortal:
//   Bound() -> s          the last bound list, "id=trigger=description" lines
//   Registered() -> s     the application id the caller gave the host registry
//   Binds() -> u          how many BindShortcuts calls came
//   Activate(s id) -> b   sends Activated for the id (false: no session yet)
//
//     sb_fake_shortcuts_portal [--without-shortcuts | --refusing]
//
// With --without-shortcuts the portal has no such interface (its version
// cannot be read), as on a desktop whose portal lacks it; with --refusing
// it answers CreateSession with "cancelled", as when the user says no.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kControl = QStringLiteral("org.scrapbinder.test.FakePortal");

using Shortcut = std::pair<QString, QVariantMap>;
using ShortcutList = QList<Shortcut>;

class FakePortal final : public QDBusVirtualObject {
public:
    FakePortal(QDBusConnection bus, bool offersShortcuts, bool refusing, bool failing, bool silent)
        : bus_(std::move(bus)), offers_(offersShortcuts), refusing_(refusing), failing_(failing), silent_(silent) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection&) override {
        const QString member = m.member();
        const QList<QVariant> args = m.arguments();
        if (m.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Get")) {
            if (!offers_ || args.value(0).toString() != kShortcuts)
                return reply(m.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such interface")));
            return reply(m.createReply(QVariant::fromValue(QDBusVariant(QVariant(1u)))));
        }
        if (m.interface() == QLatin1String("org.freedesktop.host.portal.Registry") &&
            member == QLatin1String("Register")) {
            registered_ = args.value(0).toString();
            return reply(m.createReply());
        }
        if (m.interface() == kShortcuts && offers_) {
            if (member == QLatin1String("CreateSession")) {
                const QVariantMap options = qdbus_cast<QVariantMap>(args.value(0));
                if (refusing_) return answer(m, options.value(QStringLiteral("handle_token")).toString(), {}, 1);
                if (failing_) return reply(m.createErrorReply(QDBusError::AccessDenied, QStringLiteral("Not allowed")));
                if (silent_)
                    return reply(
                        m.createReply(QVariant::fromValue(QDBusObjectPath(kPath + QStringLiteral("/request/never")))));
                session_ = kPath + QStringLiteral("/session/") + Sender(m) + QLatin1Char('/') +
                           options.value(QStringLiteral("session_handle_token")).toString();
                return answer(m, options.value(QStringLiteral("handle_token")).toString(),
                              {{QStringLiteral("session_handle"), session_}});
            }
            if (member == QLatin1String("BindShortcuts")) {
                const ShortcutList list = qdbus_cast<ShortcutList>(args.value(1));
                const QVariantMap options = qdbus_cast<QVariantMap>(args.value(3));
                ++binds_;
                if (qdbus_cast<QDBusObjectPath>(args.value(0)).path() != session_)
                    return reply(m.createErrorReply(QDBusError::AccessDenied, QStringLiteral("No such session")));
                bound_.clear();
                for (const auto& [id, props] : list)
                    bound_ += id + QLatin1Char('=') + props.value(QStringLiteral("preferred_trigger")).toString() +
                              QLatin1Char('=') + props.value(QStringLiteral("description")).toString() +
                              QLatin1Char('\n');
                return answer(m, options.value(QStringLiteral("handle_token")).toString(),
                              {{QStringLiteral("shortcuts"), QVariant::fromValue(list)}});
            }
        }
        if (m.interface() == kControl) {
            if (member == QLatin1String("Bound")) return reply(m.createReply(bound_));
            if (member == QLatin1String("Registered")) return reply(m.createReply(registered_));
            if (member == QLatin1String("Binds")) return reply(m.createReply(binds_));
            if (member == QLatin1String("Activate")) {
                if (session_.isEmpty()) return reply(m.createReply(false));
                QDBusMessage signal = QDBusMessage::createSignal(kPath, kShortcuts, QStringLiteral("Activated"));
                signal << QVariant::fromValue(QDBusObjectPath(session_)) << args.value(0).toString()
                       << QVariant::fromValue(qulonglong(1234)) << QVariantMap{};
                bus_.send(signal);
                return reply(m.createReply(true));
            }
        }
        return reply(m.createErrorReply(QDBusError::UnknownMethod, member));
    }

private:
    static QString Sender(const QDBusMessage& m) {
        QString s = m.service().mid(1);
        return s.replace(QLatin1Char('.'), QLatin1Char('_'));
    }
    bool reply(const QDBusMessage& r) {
        bus_.send(r);
        return true;
    }
    // The request object first, its Response after it, as the portal does.
    bool answer(const QDBusMessage& m, const QString& token, const QVariantMap& results, uint code = 0) {
        const QString request = kPath + QStringLiteral("/request/") + Sender(m) + QLatin1Char('/') + token;
        bus_.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QTimer::singleShot(20, [bus = bus_, request, results, code]() mutable {
            QDBusMessage response =
                QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                           QStringLiteral("Response"));
            response << code << results;
            bus.send(response);
        });
        return true;
    }

    QDBusConnection bus_;
    bool offers_;
    bool refusing_;
    bool failing_;  // CreateSession answers with an error
    bool silent_;   // CreateSession never sends its Response
    QString registered_;
    QString session_;
    QString bound_;
    uint binds_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<ShortcutList>();
    const bool offers = !(argc > 1 && std::strcmp(argv[1], "--without-shortcuts") == 0);
    const bool refusing = argc > 1 && std::strcmp(argv[1], "--refusing") == 0;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const bool failing = argc > 1 && std::strcmp(argv[1], "--failing-session") == 0;
    const bool silent = argc > 1 && std::strcmp(argv[1], "--silent-session") == 0;
    FakePortal portal(bus, offers, refusing, failing, silent);
    if (!bus.registerVirtualObject(kPath, &portal, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "cannot take the portal's name: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
