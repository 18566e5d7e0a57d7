#pragma once

#include "HttpRequest.h"
#include "HttpResponse.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class HttpServer;
class QTcpSocket;
class QTimer;

// One client connection: reads requests one at a time (keep-alive, pipelining),
// hands each to the server's handler and writes its reply.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket *socket, HttpServer *server);

    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
    static constexpr qsizetype kMaxBodyBytes = 64 * 1024 * 1024;

private:
    enum class State { Head, Body, Chunks, Busy, Closed };

    void connectSocket();
    void readAvailable();
    bool readHead();
    bool readBody();
    bool readChunks();
    QByteArray consume(qsizetype count);
    void pullSocket();
    void dispatch();
    void send(const HttpResponse &response);
    void writeNextChunk();
    void finish();
    void fail(int status, const QString &message);
    void resetConnection();

    QTcpSocket *m_socket;
    HttpServer *m_server;
    State m_state = State::Head;
    QByteArray m_buffer; // bytes already read from the socket but not yet used
    HttpRequest m_request;
    qsizetype m_bodyRemaining = 0;
    quint64 m_sequence = 0; // guards a responder from answering a later request

    QTimer *m_chunkTimer = nullptr;
    QByteArray m_pendingBody;
    int m_chunkSize = 0;
    bool m_closeAfter = false;
};
