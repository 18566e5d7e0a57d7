#include "BVDataObjects/Other/OLDesktopPortalScreenshot.h"

#include "platform/OLRunLoopThread.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <atomic>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

const std::shared_ptr<OLRunLoopThread> &portalThread()
{
    static auto *thread = new std::shared_ptr<OLRunLoopThread>(OLRunLoopThread::create(QStringLiteral("Screen capture portal")));
    return *thread;
}

using Failure = OLDesktopPortalScreenshot::Failure;
using Result = OLDesktopPortalScreenshot::Result;

Result failure(Failure kind, const QString &detail) { return Result{std::nullopt, kind, detail}; }

// A D-Bus error that means there is no portal, or none that takes screenshots.
bool meansUnavailable(const QString &errorName)
{
    static const QStringList names{QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                                   QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
                                   QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                                   QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                   QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                   QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                   QStringLiteral("org.freedesktop.DBus.Error.Spawn.ServiceNotFound"),
                                   QStringLiteral("org.freedesktop.DBus.Error.Spawn.ChildExited")};
    return names.contains(errorName);
}

// The portal refuses a caller it cannot name or a call its policy forbids with AccessDenied.
Failure callFailure(const QString &errorName)
{
    if (meansUnavailable(errorName))
        return Failure::unavailable;
    if (errorName == QStringLiteral("org.freedesktop.DBus.Error.AccessDenied")
        || errorName == QStringLiteral("org.freedesktop.portal.Error.NotAllowed"))
        return Failure::refused;
    return Failure::failed;
}

// Reads the picture the portal wrote and removes the file: every capture leaves one.
Result readAnswer(const QVariantMap &results)
{
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile())
        return failure(Failure::failed, QStringLiteral("the portal named no local file (\"%1\")").arg(uri.toString()));
    const QString path = uri.toLocalFile();
    QImage image;
    const bool loaded = image.load(path);
    QFile::remove(path);
    if (!loaded || image.isNull())
        return failure(Failure::failed, QStringLiteral("the portal's file %1 is not a picture").arg(path));
    return Result{std::move(image), Failure::none, {}};
}

// One Screenshot call and its Request's Response, on the portal's thread. Deletes itself.
class ScreenshotRequest : public QObject {
    Q_OBJECT
public:
    ScreenshotRequest(QDBusConnection connection, OLDesktopPortalScreenshot::Completion completion)
        : m_connection(std::move(connection)), m_completion(std::move(completion))
    {
        static std::atomic<int> counter{0};
        m_token = QStringLiteral("brevano%1_%2")
                      .arg(++counter)
                      .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        // The Request's path is known before the call; listening first means an answer that
        // comes before the call's reply is not lost.
        QString sender = m_connection.baseService();
        sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
        listen(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, m_token));

        m_timeout.setSingleShot(true);
        m_timeout.setInterval(OLDesktopPortalScreenshot::kAnswerTimeoutMs);
        connect(&m_timeout, &QTimer::timeout, this, [this] {
            if (!m_requestPath.isEmpty())
                m_connection.asyncCall(QDBusMessage::createMethodCall(kService, m_requestPath, kRequestInterface,
                                                                      QStringLiteral("Close")));
            finish(failure(Failure::failed, QStringLiteral("the portal did not answer within %1 ms")
                                                .arg(OLDesktopPortalScreenshot::kAnswerTimeoutMs)));
        });
        m_timeout.start();

        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenshotInterface, QStringLiteral("Screenshot"));
        call << QString() << QVariantMap{{QStringLiteral("handle_token"), m_token}, {QStringLiteral("interactive"), false}};
        auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call, OLDesktopPortalScreenshot::kAnswerTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *w;
            if (reply.isError()) {
                finish(failure(callFailure(reply.error().name()), reply.error().name() + QStringLiteral(": ") + reply.error().message()));
                return;
            }
            // An older portal chooses the path itself.
            const QString path = reply.value().path();
            if (path != m_requestPath)
                listen(path);
        });
    }

private Q_SLOTS:
    void response(uint code, const QVariantMap &results)
    {
        switch (code) {
        case 0:
            finish(readAnswer(results));
            return;
        case 1:
            finish(failure(Failure::refused, QStringLiteral("the screenshot was refused (portal answer 1)")));
            return;
        default:
            finish(failure(Failure::failed, QStringLiteral("the portal could not take the screenshot (answer %1)").arg(code)));
            return;
        }
    }

private:
    void listen(const QString &path)
    {
        if (!m_requestPath.isEmpty())
            m_connection.disconnect(QString(), m_requestPath, kRequestInterface, QStringLiteral("Response"), this,
                                    SLOT(response(uint, QVariantMap)));
        m_requestPath = path;
        m_connection.connect(QString(), path, kRequestInterface, QStringLiteral("Response"), this,
                             SLOT(response(uint, QVariantMap)));
    }

    void finish(const Result &result)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_timeout.stop();
        if (!m_requestPath.isEmpty())
            m_connection.disconnect(QString(), m_requestPath, kRequestInterface, QStringLiteral("Response"), this,
                                    SLOT(response(uint, QVariantMap)));
        if (m_completion)
            m_completion(result);
        deleteLater();
    }

    QDBusConnection m_connection;
    OLDesktopPortalScreenshot::Completion m_completion;
    QString m_token;
    QString m_requestPath;
    QTimer m_timeout;
    bool m_finished = false;
};

// The session bus as seen from the portal's thread; a disconnected one says why.
std::optional<Result> noBus(const QDBusConnection &connection)
{
    if (connection.isConnected())
        return std::nullopt;
    const QString why = connection.lastError().isValid() ? connection.lastError().message() : QStringLiteral("not connected");
    return failure(Failure::unavailable, QStringLiteral("no session bus (%1)").arg(why));
}

} // namespace

void OLDesktopPortalScreenshot::take(Completion completion)
{
    portalThread()->post([completion = std::move(completion)]() mutable {
        const QDBusConnection connection = QDBusConnection::sessionBus();
        if (auto result = noBus(connection)) {
            if (completion)
                completion(*result);
            return;
        }
        new ScreenshotRequest(connection, std::move(completion));
    });
}

void OLDesktopPortalScreenshot::probe(Completion completion)
{
    portalThread()->post([completion = std::move(completion)] {
        const QDBusConnection connection = QDBusConnection::sessionBus();
        if (auto result = noBus(connection)) {
            if (completion)
                completion(*result);
            return;
        }
        // The portal exports the service's version only when it offers screenshots.
        QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << kScreenshotInterface << QStringLiteral("version");
        auto *watcher = new QDBusPendingCallWatcher(connection.asyncCall(get, kAnswerTimeoutMs), portalThread()->context());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [completion](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            const QDBusPendingReply<QDBusVariant> reply = *w;
            Result result;
            if (reply.isError())
                result = failure(callFailure(reply.error().name()), reply.error().name() + QStringLiteral(": ") + reply.error().message());
            if (completion)
                completion(result);
        });
    });
}

#include "OLDesktopPortalScreenshot.moc"
