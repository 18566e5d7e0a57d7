#pragma once

#include "platform/OLError.h"
#include "platform/OLQueue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QObject;
class QThread;
class QNetworkAccessManager;

using OLHeaderList = QList<std::pair<QByteArray, QByteArray>>;

struct OLHttpRequest {
    QUrl url;
    QByteArray method = "GET";
    OLHeaderList headers; // sent in this order
    QByteArray body;
    double timeoutSeconds = 60; // without progress; scaled by OLClock
    bool handleCookies = true; // send and store cookies through OLCookieStore
    QString downloadFilePath; // when set, the body is written to this file
    // The most body bytes accepted; 0 takes the default of the request's kind (in memory
    // or to a file). A larger body, announced or streamed, ends the request with
    // OLNetworkError::DataLengthExceedsMaximum and no body (the download file is removed).
    qint64 maxBodyBytes = 0;

    static constexpr qint64 kDefaultMaxBodyBytes = qint64(64) << 20; // held in memory
    static constexpr qint64 kDefaultMaxDownloadBytes = qint64(1) << 30; // written to a file
    qint64 bodyLimit() const
    {
        if (maxBodyBytes > 0)
            return maxBodyBytes;
        return downloadFilePath.isEmpty() ? kDefaultMaxBodyBytes : kDefaultMaxDownloadBytes;
    }
};

struct OLHttpResponse {
    int statusCode = 0; // 0: no HTTP reply
    OLHeaderList headers;
    QByteArray body;
    qint64 bytesWritten = 0; // to downloadFilePath
    std::optional<OLError> error;

    QByteArray header(const QByteArray &name) const;
    bool isCancelled() const;
};

// Network failures without an HTTP reply.
namespace OLNetworkError {
inline const QString domain = QStringLiteral("OLNetworkErrorDomain");
enum Code {
    Unknown = -1,
    Cancelled = -999,
    TimedOut = -1001,
    BadURL = -1000,
    HostNotFound = -1003,
    CannotConnect = -1004,
    ConnectionLost = -1005,
    DataLengthExceedsMaximum = -1103,
    SecureConnectionFailed = -1200,
    CannotWriteFile = -3000,
};
} // namespace OLNetworkError

class OLNetworkTask : public std::enable_shared_from_this<OLNetworkTask> {
public:
    void cancel();
    bool isFinished() const { return m_finished.load(); }

private:
    friend class OLNetwork;
    friend struct OLNetworkPrivate;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_finished{false};
    QObject *m_reply = nullptr; // network thread only
};

// The one network thread: it owns the network access manager and every socket.
// Submission works from any thread (also the main thread) and never needs the main
// thread's event loop; completions are posted to the queue the caller names.
class OLNetwork {
public:
    using Completion = std::function<void(const OLHttpResponse &)>;
    using Progress = std::function<void(qint64 received, qint64 total)>; // total -1 when unknown

    static OLNetwork &shared();

    std::shared_ptr<OLNetworkTask> submit(const OLHttpRequest &request, Completion completion,
                                          const OLQueuePtr &queue = OLQueue::global(), Progress progress = {});
    // Blocks the calling thread (freeing its pool slot) until the reply is complete.
    OLHttpResponse sendSync(const OLHttpRequest &request);

    // Runs fn on the network thread (queued); for the socket layers.
    void runOnNetworkThread(std::function<void()> fn);
    QObject *context();
    QThread *thread();

    static void shutdown();

private:
    OLNetwork() = default;
    void start();
};
