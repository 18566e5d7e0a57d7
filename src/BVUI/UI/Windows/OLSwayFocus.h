#pragma once

#include <QByteArray>
#include <QObject>

class QLocalSocket;

// On sway the compositor gives the keyboard to every window it maps or that is clicked,
// and a Wayland client cannot hand it to another program's window. sway's own IPC
// (the socket named by SWAYSOCK) can: this follows which window of another program had
// the keyboard last and gives it back to that window. Main thread; nothing outside sway.
class OLSwayFocus : public QObject {
    Q_OBJECT
public:
    // The one follower, or null outside a sway session on the wayland platform.
    static OLSwayFocus *shared();

    // Gives the keyboard back to the other program's window that had it last (asking sway's
    // tree first when no focus change to it has been seen).
    void giveBack();
    // Centres this program's floating windows on the output: sway keeps a floating window's
    // corner where it was when the window grows, which can put part of it off the screen,
    // and a Wayland client cannot move itself.
    void centreFloatingWindows();
    // sway's ID of that window (0 while none is known).
    qint64 lastOtherWindow() const { return m_lastOther; }

private:
    explicit OLSwayFocus(const QString &socketPath);
    void send(QLocalSocket *socket, quint32 type, const QByteArray &payload);
    void readEvents();
    void readReplies();
    void takeFocused(const QJsonObject &node);

    QLocalSocket *m_events = nullptr;
    QLocalSocket *m_commands = nullptr;
    QByteArray m_eventBuffer;
    QByteArray m_commandBuffer;
    qint64 m_lastOther = 0;
    // A hand-back waits for sway's tree to name the window.
    bool m_giveBackAsked = false;
    qint64 m_pid = 0;
};
