/*
 * Accepts loopback connections and wraps each socket in an HttpConnection that is given this
 * server.
 */
#include "HttpServer.h"

#include "HttpConnection.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

HttpServer::HttpServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::acceptConnections);
}

// With port 0 the system picks a free port, which port() then reports.
bool HttpServer::listen(quint16 port) { return m_server->listen(QHostAddress::LocalHost, port); }

quint16 HttpServer::port() const { return m_server->serverPort(); }

QString HttpServer::errorString() const { return m_server->errorString(); }

void HttpServer::acceptConnections()
{
    // Several sockets may be waiting by the time this slot runs, so the loop drains the queue.
    while (m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        // The connection object is a child of its socket and goes with it.
        new HttpConnection(socket, this);
    }
}
