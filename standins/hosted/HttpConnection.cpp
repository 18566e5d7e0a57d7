/*
 * Runs one client connection as a state machine: a head is read, then a sized or chunked body if
 * there is one, then the request goes to the server's handler while the state is Busy. The answer
 * returns through send(), after which finish() either closes or goes back to reading a head.
 * Requests are handled one at a time, so bytes of a following request wait in the buffer or the
 * socket. Malformed input ends in fail(), which answers with an error and closes.
 */
#include "HttpConnection.h"

#include "HttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {

// Accepts the characters HTTP allows in methods and header names, so "Host :" with a space before
// the colon is refused.
bool isToken(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                        || QByteArray("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

// Refuses signs, blanks and empty text, which a number parser might let through; 15 digits always
// fit in 64 bits.
bool isDigits(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > 15)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Parses a request head (without the final blank line); an error text on failure.
QString parseHead(const QByteArray &head, HttpRequest &request)
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // Splitting at each single space means a doubled space yields a fourth, empty field and the
    // line is refused.
    const QList<QByteArray> first = lines.value(0).split(' ');
    if (first.size() != 3 || !isToken(first[0]) || first[1].isEmpty())
        return QStringLiteral("malformed request line");
    request.method = first[0];
    request.target = first[1];
    request.version = first[2];
    if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0")
        return QStringLiteral("unsupported HTTP version");
    if (!request.parseTarget())
        return QStringLiteral("request target is not a path");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.startsWith(' ') || line.startsWith('\t'))
            return QStringLiteral("folded header lines are not accepted");
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.left(colon)))
            return QStringLiteral("malformed header line");
        // Repeated headers are kept as separate entries, which the Content-Length check in
        // readHead() relies on.
        request.headers.append(std::make_pair(line.left(colon), line.mid(colon + 1).trimmed()));
    }
    return {};
}

} // namespace

// Being a child of the socket, the connection is deleted along with it.
HttpConnection::HttpConnection(QTcpSocket *socket, HttpServer *server) : QObject(socket), m_socket(socket), m_server(server)
{
    connectSocket();
    // Data may have arrived before readyRead was connected, and no new signal would announce it.
    QTimer::singleShot(0, this, &HttpConnection::readAvailable);
}

// Separate from the constructor because readHead() must attach the signals again after an upgrade
// is declined.
void HttpConnection::connectSocket()
{
    QTcpSocket *socket = m_socket;
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_state = State::Closed;
        if (m_chunkTimer)
            m_chunkTimer->stop();
        socket->deleteLater();
    });
}

// Repeats while a step completes something, because one readyRead may cover a head, its body and
// the next request. Busy and Closed stop the loop.
void HttpConnection::readAvailable()
{
    for (;;) {
        bool progressed = false;
        switch (m_state) {
        case State::Head:
            progressed = readHead();
            break;
        case State::Body:
            progressed = readBody();
            break;
        case State::Chunks:
            progressed = readChunks();
            break;
        case State::Busy:
        case State::Closed:
            return;
        }
        if (!progressed)
            return;
    }
}

// The buffer holds older bytes than the socket, so it is emptied first.
QByteArray HttpConnection::consume(qsizetype count)
{
    QByteArray taken = m_buffer.left(count);
    m_buffer.remove(0, taken.size());
    if (taken.size() < count)
        taken += m_socket->read(count - taken.size());
    return taken;
}

// May take more than the current request needs; the surplus stays in m_buffer as the start of the
// next one.
void HttpConnection::pullSocket()
{
    if (m_socket->bytesAvailable() > 0)
        m_buffer += m_socket->readAll();
}

bool HttpConnection::readHead()
{
    // Peek rather than read, so that an upgrade request can be handed on unread.
    const qsizetype limit = kMaxHeadBytes + 4;
    QByteArray data = m_buffer.left(limit);
    // The four extra bytes in the limit leave room for the closing blank line after a head of the
    // maximum size.
    if (data.size() < limit)
        data += m_socket->peek(limit - data.size());
    while (data.startsWith("\r\n")) { // stray line breaks between requests
        // The stream and the peeked copy must advance together, or the offset found below would
        // not fit what consume() removes.
        consume(2);
        data.remove(0, 2);
    }
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0) {
        if (data.size() >= limit)
            fail(431, QStringLiteral("request head too large"));
        return false;
    }
    // A fresh object keeps headers and body of the previous request out of this one.
    m_request = HttpRequest();
    const QString problem = parseHead(data.left(end), m_request);
    if (!problem.isEmpty()) {
        consume(end + 4);
        fail(400, problem);
        return false;
    }

    const QByteArray upgrade = m_request.header("Upgrade").value_or(QByteArray()).toLower();
    // The upgrade handler must find the whole request in the socket, which is impossible once part
    // of it has been moved to m_buffer.
    if (upgrade.contains("websocket") && m_buffer.isEmpty() && m_server->upgradeHandler()) {
        QTcpSocket *socket = m_socket;
        // Detached first so that this object does not react to signals while the handler decides.
        disconnect(socket, nullptr, this, nullptr);
        if (m_server->upgradeHandler()(m_request, socket)) {
            m_state = State::Closed;
            // Leaving the parent lets this object go while the socket lives on with its new user.
            setParent(nullptr);
            deleteLater();
            return false;
        }
        // Declined: the request continues below as an ordinary one.
        connectSocket();
    }

    consume(end + 4);
    const int lengthCount = m_request.headerCount("Content-Length");
    const bool chunked = m_request.header("Transfer-Encoding").has_value();
    if (chunked) {
        // The two headers could name different ends for the body, so the next request's start
        // would be in doubt.
        if (lengthCount > 0) {
            fail(400, QStringLiteral("both Content-Length and Transfer-Encoding"));
            return false;
        }
        if (m_request.header("Transfer-Encoding")->trimmed().toLower() != "chunked") {
            fail(501, QStringLiteral("only the chunked transfer coding is accepted"));
            return false;
        }
    }
    qsizetype length = 0;
    if (lengthCount > 0) {
        QByteArray first;
        for (const auto &[name, value] : m_request.headers) {
            if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
                continue;
            // Repeats are accepted only with identical text: "5" and "5" pass, "5" and "05" do
            // not.
            if (!isDigits(value) || (!first.isEmpty() && value != first)) {
                fail(400, QStringLiteral("bad Content-Length"));
                return false;
            }
            first = value;
        }
        length = first.toLongLong();
        if (length > kMaxBodyBytes) {
            fail(413, QStringLiteral("request body too large"));
            return false;
        }
    }
    const bool hasBody = chunked || length > 0;
    // Such a client holds its body back until told to go on. Coming after the length checks, this
    // is not sent for a body already refused by its declared size.
    if (hasBody && m_request.header("Expect").value_or(QByteArray()).toLower() == "100-continue")
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    if (chunked) {
        m_state = State::Chunks;
    } else if (length > 0) {
        m_bodyRemaining = length;
        m_state = State::Body;
    } else {
        dispatch();
    }
    return true;
}

// Waits for the complete body, then leaves any bytes beyond it for the next head.
bool HttpConnection::readBody()
{
    pullSocket();
    if (m_buffer.size() < m_bodyRemaining)
        return false;
    m_request.body = m_buffer.left(m_bodyRemaining);
    m_buffer.remove(0, m_bodyRemaining);
    m_bodyRemaining = 0;
    dispatch();
    return true;
}

// Only whole chunks leave the buffer, so an incomplete one is parsed again when more data arrives.
// For "5\r\nhello\r\n" the line ends at 1, 1+2+5+2 = 10 bytes are needed, and five are taken from
// offset 3.
bool HttpConnection::readChunks()
{
    pullSocket();
    for (;;) {
        const qsizetype lineEnd = m_buffer.indexOf("\r\n");
        if (lineEnd < 0) {
            // Bounds how much is buffered while waiting for the end of a size line.
            if (m_buffer.size() > 1024)
                fail(400, QStringLiteral("malformed chunk"));
            return false;
        }
        QByteArray sizeText = m_buffer.left(lineEnd);
        // Anything after a semicolon is a chunk extension and is ignored.
        const qsizetype semicolon = sizeText.indexOf(';');
        if (semicolon >= 0)
            sizeText.truncate(semicolon);
        bool ok = false;
        const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
        // Sizes are hexadecimal, so "1A" is 26; eight digits at most keep the sums below small.
        if (!ok || size < 0 || sizeText.trimmed().size() > 8) {
            fail(400, QStringLiteral("malformed chunk size"));
            return false;
        }
        if (size == 0) {
            // Trailer lines end with an empty line.
            const qsizetype trailerEnd = m_buffer.indexOf("\r\n\r\n", lineEnd);
            // Without trailers, "0\r\n\r\n" ends at offset 5. With them, the search finds the
            // blank line after the last one, and the trailer lines are dropped.
            if (m_buffer.mid(lineEnd, 4) == "\r\n\r\n" || trailerEnd >= 0) {
                const qsizetype end = (m_buffer.mid(lineEnd, 4) == "\r\n\r\n") ? lineEnd + 4 : trailerEnd + 4;
                m_buffer.remove(0, end);
                dispatch();
                return true;
            }
            return false;
        }
        if (m_request.body.size() + size > kMaxBodyBytes) {
            fail(413, QStringLiteral("request body too large"));
            return false;
        }
        if (m_buffer.size() < lineEnd + 2 + size + 2)
            return false;
        if (m_buffer.mid(lineEnd + 2 + size, 2) != "\r\n") {
            fail(400, QStringLiteral("malformed chunk"));
            return false;
        }
        m_request.body += m_buffer.mid(lineEnd + 2, size);
        m_buffer.remove(0, lineEnd + 2 + size + 2);
    }
}

// The handler may answer at once or later. The responder ignores an answer if the connection is
// gone, is no longer Busy, or has moved on to a request with a higher sequence number.
void HttpConnection::dispatch()
{
    m_state = State::Busy;
    const quint64 sequence = ++m_sequence;
    QPointer<HttpConnection> self(this);
    auto responder = [self, sequence](const HttpResponse &response) {
        if (!self || self->m_state != State::Busy || self->m_sequence != sequence)
            return;
        self->send(response);
    };
    if (m_server->handler())
        m_server->handler()(m_request, responder);
    else
        responder(HttpResponse::error(404, QStringLiteral("no such route")));
}

void HttpConnection::send(const HttpResponse &response)
{
    if (response.reset) {
        resetConnection();
        return;
    }
    const bool headOnly = m_request.method == "HEAD" || response.status == 204 || response.status == 304;
    // Without a Content-Length, closing is what marks the end of the body; after a truncated one
    // the client would otherwise keep waiting.
    m_closeAfter = response.close || m_request.wantsClose() || !response.sendContentLength || response.truncateAt >= 0;

    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + HttpResponse::reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // Gives the full size even for HEAD or a truncated body: 18 bytes cut to 9 are still announced
    // as 18, which is how the client notices the loss.
    if (response.sendContentLength && response.status != 204 && response.status != 304)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (m_closeAfter)
        head += "Connection: close\r\n";
    else if (m_request.version == "HTTP/1.0")
        head += "Connection: keep-alive\r\n";
    head += "\r\n";
    m_socket->write(head);

    QByteArray body = headOnly ? QByteArray() : response.body;
    if (response.truncateAt >= 0)
        body.truncate(response.truncateAt);
    // The state stays Busy until the last piece is out. With 10 bytes and a chunk size of 4, 4 go
    // at once, then 4 and 2 on the next two ticks.
    if (response.chunkDelayMs > 0 && !body.isEmpty()) {
        m_pendingBody = body;
        m_chunkSize = qMax(1, response.chunkSize);
        if (!m_chunkTimer) {
            m_chunkTimer = new QTimer(this);
            connect(m_chunkTimer, &QTimer::timeout, this, &HttpConnection::writeNextChunk);
        }
        m_chunkTimer->setInterval(response.chunkDelayMs);
        writeNextChunk();
        // If the first piece held everything, finish() has already run and the timer must stay
        // off.
        if (!m_pendingBody.isEmpty())
            m_chunkTimer->start();
        return;
    }
    m_socket->write(body);
    m_socket->flush(); // a client that half-closed still gets its reply
    finish();
}

void HttpConnection::writeNextChunk()
{
    if (m_state == State::Closed || m_socket->state() != QAbstractSocket::ConnectedState) {
        if (m_chunkTimer)
            m_chunkTimer->stop();
        return;
    }
    m_socket->write(m_pendingBody.left(m_chunkSize));
    m_pendingBody.remove(0, qMin<qsizetype>(m_chunkSize, m_pendingBody.size()));
    if (m_pendingBody.isEmpty()) {
        if (m_chunkTimer)
            m_chunkTimer->stop();
        finish();
    }
}

// The next read is queued rather than called, so it does not nest inside send(); it is needed
// because a waiting request may raise no further readyRead.
void HttpConnection::finish()
{
    if (m_closeAfter) {
        m_state = State::Closed;
        m_socket->disconnectFromHost();
        return;
    }
    m_state = State::Head;
    QTimer::singleShot(0, this, &HttpConnection::readAvailable);
}

// Closes after the answer, since after bad input the start of the next request cannot be relied
// on. Busy stops further reading meanwhile.
void HttpConnection::fail(int status, const QString &message)
{
    m_state = State::Busy;
    HttpResponse response = HttpResponse::error(status, message);
    response.close = true;
    send(response);
}

void HttpConnection::resetConnection()
{
    // Set before abort(), so a late answer or a pending chunk finds the connection closed.
    m_state = State::Closed;
    // A zero linger time makes the close send a reset instead of a normal shutdown.
    const qintptr descriptor = m_socket->socketDescriptor();
    if (descriptor >= 0) {
        struct linger option {
            1, 0
        };
        ::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &option, sizeof option);
    }
    m_socket->abort();
    m_socket->deleteLater();
}
