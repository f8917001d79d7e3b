// A StatusNotifierItem watcher and host for the end-to-end tests, on the
// session bus it is given: it registers org.kde.StatusNotifierWatcher (and
// says a host is there), takes the items that register, and for each one
// reads the menu the item exports (com.canonical.dbusmenu GetLayout), as a
// panel's tray does before it shows the menu.
//
// sb_e2e_sni_watcher FOLDER writes into FOLDER:
//   ready  once the watcher's name is on the bus
//   items  the bus name of each item that registered, one a line
//   menu   the item's menu, one entry a line: "<id>\t<label>" ("-" for a
//          separator), children after their parent
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QSaveFile>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <cstdio>
#include <functional>

namespace {

QString gFolder;

void Write(const QString& name, const QString& text) {
    QSaveFile file(gFolder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        std::fprintf(stderr, "sni watcher: cannot write %s\n", qPrintable(name));
}

// One (ia{sv}av) entry of a dbusmenu layout and its children.
void ReadEntry(const QDBusArgument& arg, QStringList& out) {
    int id = 0;
    QVariantMap properties;
    arg.beginStructure();
    arg >> id >> properties;
    const bool separator = properties.value(QStringLiteral("type")).toString() == QLatin1String("separator");
    out << QStringLiteral("%1\t%2").arg(id).arg(separator ? QStringLiteral("-")
                                                          : properties.value(QStringLiteral("label")).toString());
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        ReadEntry(child.variant().value<QDBusArgument>(), out);
    }
    arg.endArray();
    arg.endStructure();
}

class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    QStringList items() const { return items_; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        items_ << service;
        Write(QStringLiteral("items"), items_.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        emit StatusNotifierItemRegistered(service);
        // After the call has been answered, as a tray host would.
        QTimer::singleShot(0, this, [this, service] { readMenu(service); });
    }
    void RegisterStatusNotifierHost(const QString&) { emit StatusNotifierHostRegistered(); }

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    // Every call is asynchronous: the item's program may itself be waiting
    // for an answer of the watcher meanwhile.
    void call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> then) {
        auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, 10000), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this, [pending, then] {
            pending->deleteLater();
            then(pending->reply());
        });
    }

    void readMenu(const QString& service) {
        QDBusMessage get =
            QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
        call(get, [this, service](const QDBusMessage& menuPath) {
            if (menuPath.type() != QDBusMessage::ReplyMessage || menuPath.arguments().isEmpty()) {
                Write(QStringLiteral("menu"),
                      QStringLiteral("error\tno Menu property: %1\n").arg(menuPath.errorMessage()));
                return;
            }
            const QString path =
                menuPath.arguments().first().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
            const QString dbusmenu = QStringLiteral("com.canonical.dbusmenu");
            QDBusMessage aboutToShow =
                QDBusMessage::createMethodCall(service, path, dbusmenu, QStringLiteral("AboutToShow"));
            aboutToShow << 0;
            call(aboutToShow, [this, service, path, dbusmenu](const QDBusMessage&) {
                QDBusMessage layout =
                    QDBusMessage::createMethodCall(service, path, dbusmenu, QStringLiteral("GetLayout"));
                layout << 0 << -1 << QStringList();
                call(layout, [path](const QDBusMessage& reply) {
                    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
                        Write(QStringLiteral("menu"),
                              QStringLiteral("error\tGetLayout on %1: %2\n").arg(path, reply.errorMessage()));
                        return;
                    }
                    QStringList entries;
                    ReadEntry(reply.arguments().at(1).value<QDBusArgument>(), entries);
                    Write(QStringLiteral("menu"), entries.join(QLatin1Char('\n')) + QLatin1Char('\n'));
                });
            });
        });
    }

    QStringList items_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: sb_e2e_sni_watcher FOLDER\n");
        return 2;
    }
    gFolder = QString::fromLocal8Bit(argv[1]);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "sni watcher: no session bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    Watcher watcher;
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "sni watcher: cannot register: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    Write(QStringLiteral("ready"), QStringLiteral("ready\n"));
    return app.exec();
}

#include "sni_watcher_main.moc"
