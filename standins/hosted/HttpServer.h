#pragma once

#include "HttpRequest.h"
#include "HttpResponse.h"

#include <QObject>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

// A minimal HTTP/1.1 server on 127.0.0.1 over QTcpServer, so that headers arrive in
// wire order and replies can be cut short or reset, and so that a WebSocket upgrade
// can be handed on with its request still unread.
class HttpServer : public QObject {
    Q_OBJECT
public:
    // Called exactly once per request; may be called later (delayed replies).
    using Responder = std::function<void(const HttpResponse &)>;
    using Handler = std::function<void(const HttpRequest &, const Responder &)>;
    // Offered an upgrade request (head parsed, nothing read from the socket yet); true
    // when it took the socket (for QWebSocketServer::handleConnection).
    using UpgradeHandler = std::function<bool(const HttpRequest &, QTcpSocket *)>;

    explicit HttpServer(QObject *parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const;
    QString errorString() const;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setUpgradeHandler(UpgradeHandler handler) { m_upgradeHandler = std::move(handler); }
    const Handler &handler() const { return m_handler; }
    const UpgradeHandler &upgradeHandler() const { return m_upgradeHandler; }

private:
    void acceptConnections();

    QTcpServer *m_server;
    Handler m_handler;
    UpgradeHandler m_upgradeHandler;
};
