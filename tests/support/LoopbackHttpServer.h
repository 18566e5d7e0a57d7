#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

class OLRunLoopThread;
class QTcpServer;

// A small HTTP/1.1 server on 127.0.0.1 for tests of client code, running on a thread
// of its own so that blocking client calls on the main thread still get answers.
class LoopbackHttpServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path; // with the query
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };
    struct Response {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool sendContentLength = true;
        int chunkDelayMs = 0; // > 0: body written in chunks with this pause between them
        int chunkSize = 1024;
        bool dropConnection = false; // close without answering
        qsizetype truncateAfter = -1; // > -1: announce the whole body, send this much, reset
        bool endless = false; // the body repeated in chunks without end, as fast as the client takes them
    };
    using Handler = std::function<Response(const Request &)>;
    // Served over TLS with this certificate and key (PEM), offering these protocols by ALPN.
    struct Tls {
        QByteArray certificatePem;
        QByteArray keyPem;
        QList<QByteArray> offeredProtocols;
    };

    explicit LoopbackHttpServer(Handler handler);
    LoopbackHttpServer(Handler handler, const Tls &tls);
    ~LoopbackHttpServer();

    quint16 port() const { return m_port; }
    QString url(const QString &path = QStringLiteral("/")) const; // https:// when over TLS
    QList<Request> requests() const;
    // The protocol that each TLS connection negotiated ("" for none), in order.
    QList<QByteArray> negotiatedProtocols() const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
    std::shared_ptr<OLRunLoopThread> m_thread;
    quint16 m_port = 0;
    bool m_tls = false;
};
