// Plays the desktop portal's screenshot service on a session bus (README.md beside this).
#include "StandinParentGuard.h"

#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <cstdio>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot");

// Flushes after each line, so that a test reading through a pipe sees READY and WROTE at once.
void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Plays one fixed outcome, chosen by m_answer. "deny" fails the call itself; "refuse", "fail",
// "remote" and "garbage" show in the later Response signal, and any other value gives a real
// picture.
class Portal : public QDBusVirtualObject {
public:
    Portal(QString answer, QString folder) : m_answer(std::move(answer)), m_folder(std::move(folder)) {}

    // This text just describes the interface. handleMessage() does the dispatch by hand, so a
    // change to one needs the same change in the other.
    QString introspect(const QString &path) const override
    {
        if (path != kPath)
            return {};
        return QStringLiteral("<interface name=\"org.freedesktop.portal.Screenshot\">"
                              "<method name=\"Screenshot\"><arg type=\"s\" direction=\"in\"/>"
                              "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"o\" direction=\"out\"/></method>"
                              "<property name=\"version\" type=\"u\" access=\"read\"/></interface>");
    }

    // True tells Qt that the message has been answered, so each such path sends a reply first.
    // False leaves it to Qt to answer with an error.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && message.member() == QLatin1String("Get")) {
            const QList<QVariant> args = message.arguments();
            // Properties.Get returns a variant, hence the QDBusVariant around the number; a bare
            // uint would give the reply another signature.
            if (args.size() == 2 && args[0].toString() == kScreenshot && args[1].toString() == QLatin1String("version"))
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(2)))));
            else
                connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), QStringLiteral("no such property")));
            return true;
        }
        if (message.interface() != kScreenshot || message.member() != QLatin1String("Screenshot"))
            return false;
        if (m_answer == QLatin1String("deny")) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                     QStringLiteral("Portal operation not allowed")));
            return true;
        }
        const QVariantMap options = message.arguments().value(1).toMap();
        QString token = options.value(QStringLiteral("handle_token")).toString();
        // An empty token would end the request path in '/', which is not a valid object path, so
        // "t" and eight hex digits are used.
        if (token.isEmpty())
            token = QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        QString sender = message.service();
        // Path elements may hold letters, digits and underscores, so sender ":1.42" becomes
        // "1_42". A caller can work out the same path and subscribe to it before it calls.
        sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = QStringLiteral("%1/request/%2/%3").arg(kPath, sender, token);
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        // The answer comes a moment later, as the portal's does, to the caller alone.
        QDBusConnection bus = connection;
        const QString caller = message.service();
        // The lambda copies the bus, path and caller, since message and connection are references
        // that may be gone in 20 ms. The use of this relies on main() keeping the portal alive
        // while the event loop runs.
        QTimer::singleShot(20, [this, bus, request, caller]() mutable {
            QDBusMessage response = QDBusMessage::createTargetedSignal(caller, request, QStringLiteral("org.freedesktop.portal.Request"),
                                                                       QStringLiteral("Response"));
            // Code 0 goes out with a uri. Code 1, a cancellation by the user, and code 2, another
            // kind of failure, go out with an empty map.
            uint code = 0;
            QVariantMap results;
            if (m_answer == QLatin1String("refuse")) {
                code = 1;
            } else if (m_answer == QLatin1String("fail")) {
                code = 2;
            } else if (m_answer == QLatin1String("remote")) {
                // Reports success with an address that is not a local file; nothing is written, so
                // there is no WROTE line.
                results.insert(QStringLiteral("uri"), QStringLiteral("https://example.invalid/shot.png"));
            } else {
                // Numbering starts at 1 in each process, so a second run in the same folder reuses
                // the names.
                const QString path = QDir(m_folder).filePath(QStringLiteral("screenshot-%1.png").arg(++m_count));
                // The name, the WROTE line and the uri look as usual; the trouble shows when the
                // caller decodes the file.
                if (m_answer == QLatin1String("garbage")) {
                    QFile file(path);
                    if (file.open(QIODevice::WriteOnly))
                        file.write("not a picture at all");
                } else {
                    // Columns 0 to 31 are red and 32 to 63 blue, so a mirrored picture or swapped
                    // colour channels can be told from a correct one.
                    QImage picture(64, 36, QImage::Format_RGB32);
                    QPainter painter(&picture);
                    painter.fillRect(0, 0, 32, 36, QColor(255, 0, 0));
                    painter.fillRect(32, 0, 32, 36, QColor(0, 0, 255));
                    painter.end();
                    picture.save(path, "PNG");
                }
                say(QStringLiteral("WROTE ") + path);
                results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(path).toString());
            }
            // The order gives the signal its signature: first the code, then the map.
            response << code << results;
            bus.send(response);
        });
        return true;
    }

private:
    QString m_answer;
    QString m_folder;
    int m_count = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (!standinParentGuard())
        return 1;
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("answer"), QStringLiteral("How to answer."), QStringLiteral("mode"), QStringLiteral("picture")});
    parser.addOption({QStringLiteral("folder"), QStringLiteral("Where pictures go."), QStringLiteral("dir"), QDir::tempPath()});
    parser.process(application);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        say(QStringLiteral("no session bus: ") + bus.lastError().message());
        return 1;
    }
    Portal portal(parser.value(QStringLiteral("answer")), parser.value(QStringLiteral("folder")));
    // SingleNode covers kPath alone; the request paths below it are not served as objects.
    if (!bus.registerVirtualObject(kPath, &portal, QDBusConnection::SingleNode)) {
        say(QStringLiteral("cannot serve ") + kPath);
        return 1;
    }
    // The object is registered before the name, so a client that sees the name appear can call it
    // at once. This fails when the name already has an owner, such as a real portal on that bus.
    if (!bus.registerService(kService)) {
        say(QStringLiteral("cannot own ") + kService + QStringLiteral(": ") + bus.interface()->lastError().message());
        return 1;
    }
    say(QStringLiteral("READY"));
    return application.exec();
}
