/*
 * Runs the WebSocket side of the presenter channel. takeUpgrade vets an HTTP request for the
 * presenter path and either answers with an error or hands the TCP socket to the QWebSocketServer;
 * acceptConnection then ties the finished WebSocket to its session and gives it a number. Outgoing
 * messages queue as bundles in the session's unacked list, go out once SOCKET_OPEN has been sent,
 * and stay there until the client echoes their ACK. Sockets are looked up by number through
 * record() and current(), and frames of both directions are kept in bounded logs that frames()
 * reports and resend() searches.
 */
#include "PollingHub.h"

#include "HttpRequest.h"
#include "HttpResponse.h"
#include "PollingFrame.h"
#include "RequestLog.h"
#include "StandinClock.h"
#include "StandinState.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

namespace {

const QString kPresenterPath = QStringLiteral("polling-server/legacy/pollingPresenter");

qint64 nowMs() { return StandinClock::nowMs(); }

QString isoTime(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

// The path must be the prefix segments plus exactly one more:
// "/polling-server/legacy/pollingPresenter/s1" gives "s1", while a shorter or longer path gives an
// empty text. Empty segments are skipped, so doubled or trailing slashes make no difference.
QString sessionOfPath(const QString &path)
{
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList prefix = kPresenterPath.split(QLatin1Char('/'));
    if (segments.size() != prefix.size() + 1 || segments.mid(0, prefix.size()) != prefix)
        return {};
    return segments.last();
}

} // namespace

PollingHub::PollingHub(PollingState &state, StandinState &standin, RequestLog &log, QObject *parent)
    : QObject(parent), m_state(state), m_standin(standin), m_log(log),
      m_server(new QWebSocketServer(QStringLiteral("standin_hosted polling"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_server, &QWebSocketServer::newConnection, this, &PollingHub::acceptConnection);
}

PollingHub::~PollingHub() = default;

// True means the socket has been dealt with, by a refusal or by starting the handshake, and the
// log entry has its status. False leaves both socket and request to the caller, with nothing
// logged here.
bool PollingHub::takeUpgrade(const HttpRequest &request, QTcpSocket *socket)
{
    const QString sessionId = sessionOfPath(request.routePath());
    if (sessionId.isEmpty())
        return false; // not the presenter socket: the plain request path answers 404

    const size_t entry = m_log.append(QStringLiteral("polling"), request);
    auto refuseLogged = [&](int status, const QString &message) {
        m_log.setStatus(entry, status);
        refuse(socket, status, message);
        return true;
    };
    PollingConfig &config = m_state.config;
    // A positive count is used up: 2 refuses the next two upgrades and lets the third go on to the
    // checks below. A negative count refuses without end, and 0 refuses none.
    if (config.refuseUpgradeStatus != 0 && config.refuseUpgradeCount != 0) {
        if (config.refuseUpgradeCount > 0)
            --config.refuseUpgradeCount;
        return refuseLogged(config.refuseUpgradeStatus, QStringLiteral("upgrade refused by the control route"));
    }
    if (request.method != "GET")
        return refuseLogged(405, QStringLiteral("the presenter socket is opened with GET"));
    // Checked here so that a bad handshake gets a status line, not a silent close.
    const QByteArray key = request.header("Sec-WebSocket-Key").value_or(QByteArray());
    if (request.headerCount("Sec-WebSocket-Key") != 1 || QByteArray::fromBase64(key).size() != 16)
        return refuseLogged(400, QStringLiteral("the upgrade needs one Sec-WebSocket-Key of 16 bytes in base64"));
    if (request.headerCount("Sec-WebSocket-Version") != 1 || request.header("Sec-WebSocket-Version").value_or("") != "13")
        return refuseLogged(426, QStringLiteral("only WebSocket version 13 is spoken"));
    // The session is looked up before the sign-in check because that check compares against its
    // userId. An unknown session therefore gives 404 even to a client that is not signed in.
    const PollingSession *session = m_state.session(sessionId);
    if (!session)
        return refuseLogged(404, QStringLiteral("no active session \"%1\"").arg(sessionId));
    if (config.requireSignIn) {
        const auto user = m_standin.signedInUser(request);
        if (!user)
            return refuseLogged(401, QStringLiteral("not signed in"));
        if (*user != session->userId)
            return refuseLogged(401, QStringLiteral("the session belongs to another user"));
    }
    m_log.setStatus(entry, 101);
    // acceptConnection sees only the finished QWebSocket, so the request headers are parked here
    // under the session id. The entry has to be queued before handleConnection(), so that it is
    // there whenever the handshake finishes.
    PendingUpgrade pending;
    pending.sessionId = sessionId;
    for (const auto &[name, value] : request.headers)
        pending.headers.append(QJsonArray{QString::fromUtf8(name), QString::fromUtf8(value)});
    m_pending.push_back(pending);
    while (m_pending.size() > 1000) // handshakes that never completed
        m_pending.pop_front();
    // QWebSocketServer reads the handshake from the socket itself and writes the 101 reply, so the
    // request head must still be unread at this point.
    m_server->handleConnection(socket);
    return true;
}

// Writes a whole HTTP reply by hand, because the socket has already left the plain request path,
// and then closes the connection.
void PollingHub::refuse(QTcpSocket *socket, int status, const QString &message)
{
    const HttpResponse body = HttpResponse::error(status, message);
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + HttpResponse::reasonPhrase(status) + "\r\n";
    reply += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.body.size())
             + "\r\nConnection: close\r\n\r\n" + body.body;
    // Closing a TCP socket with unread input can reset the connection and lose the reply, so the
    // input is drained first.
    socket->readAll(); // the request head, peeked so far
    // Connected before disconnectFromHost(), which can emit disconnected at once when no bytes are
    // waiting to be written.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The first "\r\n" ends the status line, so two characters further on is the start of the
    // headers. The version header goes in there to tell the client which version to retry with.
    if (status == 426)
        reply.insert(reply.indexOf("\r\n") + 2, "Sec-WebSocket-Version: 13\r\n");
    socket->write(reply);
    socket->disconnectFromHost();
}

void PollingHub::acceptConnection()
{
    // Drains the queue, since several sockets may be waiting by the time this slot runs.
    while (m_server->hasPendingConnections()) {
        QWebSocket *ws = m_server->nextPendingConnection();
        if (!ws)
            return;
        ws->setParent(this);
        ws->setMaxAllowedIncomingFrameSize(kMaxIncomingMessage);
        ws->setMaxAllowedIncomingMessageSize(kMaxIncomingMessage);
        const QString sessionId = sessionOfPath(ws->requestUrl().path());
        QJsonArray headers;
        // The oldest entry for the session is taken and erased, so two upgrades for one session
        // are matched in arrival order. Without a match the socket is recorded with no headers.
        const auto pending =
            std::find_if(m_pending.begin(), m_pending.end(), [&](const PendingUpgrade &p) { return p.sessionId == sessionId; });
        if (pending != m_pending.end()) {
            headers = pending->headers;
            m_pending.erase(pending);
        }
        PollingSession *session = m_state.session(sessionId);
        if (!session) { // ended during the handshake
            ws->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("session ended"));
            ws->deleteLater();
            continue;
        }
        // One presenter socket per session: a newer one replaces the older.
        if (SocketRecord *old = current(sessionId)) {
            // The entry is removed before the close, so that onClosed() finds the old number no
            // longer current and leaves the session's state to the new socket.
            m_current.remove(sessionId);
            if (old->socket)
                old->socket->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("replaced"));
        }
        SocketRecord entry;
        entry.number = m_nextSocket++;
        entry.sessionId = sessionId;
        entry.openedMs = nowMs();
        entry.headers = headers;
        entry.socket = ws;
        m_sockets.push_back(entry);
        // The handlers capture the number instead of a record pointer and look it up on each
        // signal, so a signal for a record that is gone is ignored.
        const int number = entry.number;
        m_current.insert(sessionId, number);
        connect(ws, &QWebSocket::textMessageReceived, this, [this, number](const QString &text) {
            if (SocketRecord *r = record(number))
                onText(r, text);
        });
        // Binary input is only recorded, as base64 because the log holds text. It is not searched
        // for an ACK and settles no bundle.
        connect(ws, &QWebSocket::binaryMessageReceived, this, [this, number](const QByteArray &data) {
            SocketRecord *r = record(number);
            if (!r)
                return;
            FrameRecord frame;
            frame.incoming = true;
            frame.sessionId = r->sessionId;
            frame.socket = number;
            frame.timeMs = nowMs();
            frame.text = QString::fromLatin1(data.toBase64());
            frame.binary = true;
            logFrame(frame);
        });
        connect(ws, &QWebSocket::disconnected, this, [this, number] { onClosed(number); });
        // socketOpenSent goes back to false so that flush() holds bundles until this socket has
        // had its SOCKET_OPEN. opened() must come last: it finds the socket through m_current and
        // may set that flag to true again.
        session->socketsOpened++;
        session->socketOpenSent = false;
        session->lastActivity = entry.openedMs;
        session->orphaned = false;
        opened(m_sockets.back());
    }
}

// A denied socket stays connected but gets no bundles, since socketOpenSent remains false. The
// same holds when sendSocketOpen is switched off in the configuration, until sendSocketOpen() is
// called for the session.
void PollingHub::opened(SocketRecord &record)
{
    if (m_state.config.socketDenied) {
        sendSocketDenied(record.sessionId);
        return;
    }
    if (m_state.config.sendSocketOpen)
        sendSocketOpen(record.sessionId);
}

bool PollingHub::sendSocketOpen(const QString &sessionId)
{
    SocketRecord *r = current(sessionId);
    PollingSession *session = m_state.session(sessionId);
    if (!r || !session)
        return false;
    sendFrame(*r, PollingFrame::framed(QStringLiteral(R"({"type":"SOCKET_OPEN"})")));
    // This frame carries no length prefix: a setting of 3 sends just "xxx", between SOCKET_OPEN
    // and the waiting bundles.
    if (m_state.config.frameAfterOpenChars > 0)
        sendFrame(*r, QString(m_state.config.frameAfterOpenChars, QLatin1Char('x')));
    // flush() returns at once while this flag is false, so it is set first. The drop is scheduled
    // after the flush, so the waiting bundles are handed to the socket before the delay starts.
    session->socketOpenSent = true;
    flush(*session);
    scheduleDrop(sessionId);
    return true;
}

bool PollingHub::sendSocketDenied(const QString &sessionId)
{
    SocketRecord *r = current(sessionId);
    if (!r)
        return false;
    sendFrame(*r, PollingFrame::framed(QStringLiteral(R"({"type":"SOCKET_DENIED"})")));
    return true;
}

// Each text is logged whatever it holds, but only an ACK changes the session. The client's text is
// parsed as bare JSON, so one with a length prefix gets an empty type and is merely logged.
void PollingHub::onText(SocketRecord *r, const QString &text)
{
    FrameRecord frame;
    frame.incoming = true;
    frame.sessionId = r->sessionId;
    frame.socket = r->number;
    frame.timeMs = nowMs();
    frame.text = text;
    QJsonObject object;
    frame.type = PollingFrame::typeOf(text, &object);
    logFrame(frame);
    if (frame.type != QLatin1String("ACK"))
        return;
    const QJsonValue id = object.value(QStringLiteral("id"));
    PollingSession *session = m_state.session(r->sessionId);
    if (!session || !id.isString())
        return;
    // An echo must repeat the announced count to settle its bundle.
    auto &bundles = session->unacked;
    // A bundle announced as 3 stays queued if the echo says 2, says "3" as a string or leaves the
    // count out. The sent test keeps an echo from settling a bundle that is waiting to go out
    // again after a reconnect.
    const auto found = std::find_if(bundles.begin(), bundles.end(), [&](const PollingBundle &b) {
        return b.sent && b.id == id.toString() && object.value(QStringLiteral("numberOfMessages")) == QJsonValue(b.announced);
    });
    if (found != bundles.end())
        bundles.erase(found);
}

// Also runs for sockets that were replaced or whose session ended. Those get only their closing
// time and code, because the session's state follows the current socket alone.
void PollingHub::onClosed(int number)
{
    SocketRecord *r = record(number);
    if (!r)
        return;
    r->closedMs = nowMs();
    if (r->socket) {
        r->closeCode = int(r->socket->closeCode());
        r->socket->deleteLater();
    }
    if (m_current.value(r->sessionId, 0) == number) {
        m_current.remove(r->sessionId);
        if (PollingSession *session = m_state.session(r->sessionId)) {
            session->socketOpenSent = false;
            session->orphaned = true;
            session->lastActivity = r->closedMs;
            // Unechoed bundles go out again on the next socket.
            for (PollingBundle &bundle : session->unacked)
                bundle.sent = false;
            // Without resendUnacked the whole queue is emptied, including bundles that had not
            // been sent on any socket yet.
            if (!m_state.config.resendUnacked)
                session->unacked.clear();
        }
    }
}

// Sends and logs in one step, so resend() can later find the frame. The type is not filled in for
// outgoing frames, which matters to the type filter in frames().
void PollingHub::sendFrame(SocketRecord &r, const QString &text)
{
    if (!r.socket)
        return;
    r.socket->sendTextMessage(text);
    FrameRecord frame;
    frame.sessionId = r.sessionId;
    frame.socket = r.number;
    frame.timeMs = nowMs();
    frame.text = text;
    logFrame(frame);
}

// The ACK and its messages share one frame. Bundle "b-1" holding just a QUEUE_CLEAR goes out as
// 46|{"id":"b-1","numberOfMessages":1,"type":"ACK"}22|{"type":"QUEUE_CLEAR"}. The bundle stays in
// unacked, marked as sent, until its echo arrives.
void PollingHub::sendWholeBundle(SocketRecord &r, PollingBundle &bundle)
{
    QString text =
        PollingFrame::framed(PollingFrame::compactJson(QJsonObject{{QStringLiteral("type"), QStringLiteral("ACK")},
                                                                   {QStringLiteral("id"), bundle.id},
                                                                   {QStringLiteral("numberOfMessages"), bundle.announced}}));
    text += PollingFrame::frame(bundle.messages);
    sendFrame(r, text);
    bundle.sent = true;
}

// Does nothing without a current socket or before SOCKET_OPEN, so callers may queue at any time;
// sendSocketOpen() calls it again later.
void PollingHub::flush(PollingSession &session)
{
    SocketRecord *r = current(session.id);
    if (!r || !session.socketOpenSent)
        return;
    // Sent bundles precede unsent ones, so only the unsent tail needs a look.
    auto first = session.unacked.end();
    // With sent, sent, unsent, unsent the walk back stops at the third bundle, and the last two go
    // out in queue order.
    while (first != session.unacked.begin() && !std::prev(first)->sent)
        --first;
    for (auto it = first; it != session.unacked.end(); ++it)
        sendWholeBundle(*r, *it);
}

// Queues first and sends if it can, so an id comes back even with no socket connected; an empty
// result means there is no such session. A negative announced stands for the real count, while any
// other value is sent as given, so 5 can be announced for two messages.
QString PollingHub::sendBundle(const QString &sessionId, const QList<QString> &messages, int announced, const QString &id)
{
    PollingSession *session = m_state.session(sessionId);
    if (!session)
        return {};
    PollingBundle bundle;
    bundle.id = id.isEmpty() ? QStringLiteral("b-%1").arg(m_nextBundle++) : id;
    bundle.messages = messages;
    bundle.announced = announced >= 0 ? announced : int(messages.size());
    // The oldest bundle makes room, sent or not, so the queue does not grow past the limit.
    if (session->unacked.size() >= kMaxUnackedBundles)
        session->unacked.pop_front(); // a client that never echoes must not exhaust memory
    session->unacked.push_back(bundle);
    flush(*session);
    return bundle.id;
}

// With a bundleSize of 2, five messages become bundles of 2, 2 and 1, and the id of the last is
// returned. An empty list queues nothing and returns an empty id. The lower bound of 1 matters: a
// step of 0 would loop forever.
QString PollingHub::enqueue(const QString &sessionId, const QList<QString> &messages)
{
    const qsizetype size = std::max(1, m_state.config.bundleSize);
    QString last;
    for (qsizetype start = 0; start < messages.size(); start += size)
        last = sendBundle(sessionId, messages.mid(start, size), -1, QString());
    return last;
}

// Looks in three places: the queued bundle with the given id, then the newest logged frame that
// starts with a matching ACK, then, if no id was given, the newest queued bundle. An empty
// bundleId asks for the latest one. sentId is written on each success and must not be null.
bool PollingHub::resend(const QString &sessionId, const QString &bundleId, QString *sentId)
{
    PollingSession *session = m_state.session(sessionId);
    SocketRecord *r = current(sessionId);
    if (!session || !r)
        return false;
    if (!bundleId.isEmpty()) {
        for (PollingBundle &bundle : session->unacked) {
            if (bundle.id == bundleId) {
                sendWholeBundle(*r, bundle);
                *sentId = bundle.id;
                return true;
            }
        }
    }
    // Echoed bundles are no longer kept; their frames are in the record of sent frames.
    for (auto it = m_outgoing.rbegin(); it != m_outgoing.rend(); ++it) {
        if (it->sessionId != sessionId)
            continue;
        // Frames without a number before a bar, such as filler or raw text, are passed over. In
        // "46|{...}22|{...}" the 46 characters after the bar are the ACK alone, so the messages
        // behind it do not disturb the JSON parse.
        const qsizetype bar = it->text.indexOf(QLatin1Char('|'));
        if (bar <= 0)
            continue;
        bool ok = false;
        const qsizetype length = it->text.left(bar).toLongLong(&ok);
        QJsonObject ack;
        // A bundle's frame starts with its ACK, which is plain ASCII.
        if (!ok || PollingFrame::typeOf(it->text.mid(bar + 1, length), &ack) != QLatin1String("ACK"))
            continue;
        const QString id = ack.value(QStringLiteral("id")).toString();
        if (!bundleId.isEmpty() && id != bundleId)
            continue;
        // Appending to a deque invalidates its iterators, and trimming the log may remove this
        // very entry, so the text is copied first.
        const QString text = it->text; // sendFrame appends to m_outgoing
        sendFrame(*r, text);
        *sentId = id;
        return true;
    }
    // Reached when the log holds no ACK frame for the session, for instance after clearFrames() or
    // while the bundles are still waiting to be sent.
    if (bundleId.isEmpty() && !session->unacked.empty()) {
        sendWholeBundle(*r, session->unacked.back());
        *sentId = session->unacked.back().id;
        return true;
    }
    return false;
}

// Puts the data on the socket as it is, with no prefix, no ACK and no place in the queue, so it is
// not repeated after a reconnect. In text mode, bytes that are not valid UTF-8 become replacement
// characters.
bool PollingHub::sendRaw(const QString &sessionId, const QByteArray &data, bool binary)
{
    SocketRecord *r = current(sessionId);
    if (!r || !r->socket)
        return false;
    if (binary) {
        r->socket->sendBinaryMessage(data);
        FrameRecord frame;
        frame.sessionId = sessionId;
        frame.socket = r->number;
        frame.timeMs = nowMs();
        frame.text = QString::fromLatin1(data.toBase64());
        frame.binary = true;
        logFrame(frame);
        return true;
    }
    sendFrame(*r, QString::fromUtf8(data));
    return true;
}

void PollingHub::sendQueueClear(const QString &sessionId)
{
    sendBundle(sessionId, {QStringLiteral(R"({"type":"QUEUE_CLEAR"})")}, -1, QString());
}

// times includes the drop made right now: 3 drops at once and leaves two for later, each used up
// by a following SOCKET_OPEN. A value of 1 or less means a single drop. A new plan replaces the
// session's earlier one.
bool PollingHub::drop(const QString &sessionId, bool abort, int code, int times, int intervalMs)
{
    if (!current(sessionId))
        return false;
    DropPlan plan;
    plan.abort = abort;
    plan.code = code;
    plan.intervalMs = intervalMs;
    plan.remaining = std::max(0, times - 1);
    m_drops.insert(sessionId, plan);
    dropNow(sessionId, plan);
    return true;
}

void PollingHub::dropNow(const QString &sessionId, const DropPlan &plan)
{
    SocketRecord *r = current(sessionId);
    if (!r || !r->socket)
        return;
    // abort() cuts the connection without a closing handshake, so plan.code is not used; close()
    // sends the code and the reason to the client.
    if (plan.abort)
        r->socket->abort();
    else
        r->socket->close(QWebSocketProtocol::CloseCode(plan.code), QStringLiteral("dropped by the control route"));
}

void PollingHub::scheduleDrop(const QString &sessionId)
{
    auto found = m_drops.find(sessionId);
    if (found == m_drops.end() || found->remaining <= 0)
        return;
    found->remaining--;
    const DropPlan plan = *found;
    // The timer acts only if this same socket is still current when it fires, so a newer socket is
    // not hit by an older plan's delay. The drop was counted above either way. The plan is
    // captured by value because its entry may be removed in the meantime.
    const int number = m_current.value(sessionId, 0);
    QTimer::singleShot(plan.intervalMs, this, [this, sessionId, plan, number] {
        if (m_current.value(sessionId, 0) == number)
            dropNow(sessionId, plan);
    });
}

// The drop plan and the current entry go before the close, so onClosed() records only the closing
// time and code and does not mark the session as orphaned.
void PollingHub::endSession(const QString &sessionId)
{
    m_drops.remove(sessionId);
    if (SocketRecord *r = current(sessionId)) {
        m_current.remove(sessionId);
        if (r->socket)
            r->socket->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("session ended"));
    }
}

// True as soon as the socket is accepted, even if SOCKET_OPEN has not been sent or the socket was
// denied.
bool PollingHub::presenterConnected(const QString &sessionId) const { return m_current.contains(sessionId); }

// Prefers the session of the newest socket, open or closed, as long as that session still exists.
// Failing that it is the last created session, or an empty text if that one is gone too.
QString PollingHub::currentSessionId() const
{
    for (auto it = m_sockets.rbegin(); it != m_sockets.rend(); ++it) {
        if (m_state.sessions.contains(it->sessionId))
            return it->sessionId;
    }
    return m_state.sessions.contains(m_state.lastCreated) ? m_state.lastCreated : QString();
}

void PollingHub::logFrame(FrameRecord frame)
{
    // Both lists share one counter, which lets frames() put them back into a single sequence.
    frame.order = m_frameOrder++;
    auto &list = frame.incoming ? m_incoming : m_outgoing;
    qsizetype &chars = frame.incoming ? m_incomingChars : m_outgoingChars;
    const size_t limit = size_t(frame.incoming ? kMaxIncomingFrames : kMaxOutgoingFrames);
    // The size is read before the frame is moved into the list. These totals must follow each push
    // and pop, as the trimming below relies on them; the newest frame is kept even if it alone is
    // over the size limit.
    chars += frame.text.size();
    list.push_back(std::move(frame));
    // Bounded by count and by size, so a long simulated run cannot exhaust memory.
    while (list.size() > 1 && (list.size() > limit || chars > kMaxRecordedChars)) {
        chars -= list.front().text.size();
        list.pop_front();
    }
}

// An empty argument does not filter. A given type leaves out outgoing frames, since they are
// logged without one, and a direction other than "in" or "out" gives an empty array.
QJsonArray PollingHub::frames(const QString &sessionId, const QString &direction, const QString &type) const
{
    std::vector<const FrameRecord *> chosen;
    auto take = [&](const std::deque<FrameRecord> &list) {
        for (const FrameRecord &frame : list) {
            if (!sessionId.isEmpty() && frame.sessionId != sessionId)
                continue;
            if (!type.isEmpty() && frame.type != type)
                continue;
            chosen.push_back(&frame);
        }
    };
    if (direction.isEmpty() || direction == QLatin1String("in"))
        take(m_incoming);
    if (direction.isEmpty() || direction == QLatin1String("out"))
        take(m_outgoing);
    // All incoming frames were gathered before the outgoing ones. Sorting by order interleaves
    // them as they happened, even where several share a millisecond.
    std::sort(chosen.begin(), chosen.end(), [](const FrameRecord *a, const FrameRecord *b) { return a->order < b->order; });
    QJsonArray result;
    for (const FrameRecord *frame : chosen) {
        result.append(QJsonObject{{QStringLiteral("direction"), frame->incoming ? QStringLiteral("in") : QStringLiteral("out")},
                                  {QStringLiteral("sessionId"), frame->sessionId},
                                  {QStringLiteral("socket"), frame->socket},
                                  {QStringLiteral("timeMs"), double(frame->timeMs)},
                                  {QStringLiteral("time"), isoTime(frame->timeMs)},
                                  {QStringLiteral("text"), frame->text},
                                  {QStringLiteral("binary"), frame->binary},
                                  {QStringLiteral("type"), frame->incoming && !frame->binary && !frame->type.isEmpty()
                                                               ? QJsonValue(frame->type)
                                                               : QJsonValue(QJsonValue::Null)}});
    }
    return result;
}

// The totals are zeroed along with the lists, or logFrame() would trim new frames too early.
// Afterwards resend() can no longer find bundles that were already echoed.
void PollingHub::clearFrames()
{
    m_incoming.clear();
    m_outgoing.clear();
    m_incomingChars = 0;
    m_outgoingChars = 0;
}

// Closed sockets stay listed until reset(). A negative time or code means none has been recorded
// and is reported as null.
QJsonArray PollingHub::sockets() const
{
    QJsonArray result;
    for (const SocketRecord &r : m_sockets) {
        result.append(QJsonObject{
            {QStringLiteral("socket"), r.number},
            {QStringLiteral("sessionId"), r.sessionId},
            {QStringLiteral("openedMs"), double(r.openedMs)},
            {QStringLiteral("closedMs"), r.closedMs < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(double(r.closedMs))},
            {QStringLiteral("closeCode"), r.closeCode < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(r.closeCode)},
            {QStringLiteral("headers"), r.headers}});
    }
    return result;
}

// Drops sockets, plans and logs, but leaves the bundles held by the sessions alone. The socket
// counter runs on, so a drop timer started earlier cannot match a socket opened later.
void PollingHub::reset()
{
    for (SocketRecord &r : m_sockets) {
        if (!r.socket)
            continue;
        // Signals are cut first, because abort() would otherwise run onClosed() in the middle of
        // this loop. That is also why deleteLater() is called here.
        r.socket->disconnect(this);
        r.socket->abort();
        r.socket->deleteLater();
    }
    m_current.clear();
    m_drops.clear();
    m_pending.clear();
    clearFrames();
    m_sockets.clear();
}

PollingHub::SocketRecord *PollingHub::current(const QString &sessionId)
{
    // Socket number 0 stands for no socket, here and in the other lookups of m_current.
    const int number = m_current.value(sessionId, 0);
    return number > 0 ? record(number) : nullptr;
}

// lower_bound gives the first record whose number is not smaller, so equality is checked as well:
// if the list starts at 4 after a reset, a search for 2 lands on 4 and gives null.
PollingHub::SocketRecord *PollingHub::record(int number)
{
    // Numbers grow with every socket, so the list is sorted by them.
    const auto found =
        std::lower_bound(m_sockets.begin(), m_sockets.end(), number, [](const SocketRecord &r, int n) { return r.number < n; });
    return found != m_sockets.end() && found->number == number ? &*found : nullptr;
}
