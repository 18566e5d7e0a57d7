/*
 * Runs one nested event loop per modal window and tracks them on a stack of pointers to sessions
 * that live in run()'s own frames. The stop functions only mark a session and ask its loop to
 * exit; it leaves the stack when its run() call unwinds. The stack has no lock, which is why
 * everything here belongs on the main thread.
 */
#include "BVUI/UI/Windows/OLModalSession.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <vector>

namespace {
struct Session {
    QEventLoop *loop = nullptr;
    // Turns null when the window is destroyed, so currentWindow() and stop(window) never meet a
    // dangling pointer.
    QPointer<QWidget> window;
    // Tells a stop from the window's destruction, which also exits the loop; run() returns it.
    bool stopped = false;
};

std::vector<Session *> &sessions()
{
    static auto *stack = new std::vector<Session *>();
    return *stack;
}

bool g_refusing = false; // main thread only
} // namespace

namespace OLModalSession {

bool run(QWidget *window)
{
    if (!window || !QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return false;
    if (g_refusing)
        return false;
    QEventLoop loop;
    Session session{&loop, window, false};
    sessions().push_back(&session);

    // A window destroyed while its session runs ends the session instead of
    // leaving the caller waiting for ever.
    const auto connection = QObject::connect(window, &QObject::destroyed, &loop, [&session] { session.loop->exit(1); });
    if (window->windowModality() != Qt::ApplicationModal) {
        const bool wasVisible = window->isVisible();
        window->setWindowModality(Qt::ApplicationModal);
        if (wasVisible)
            window->show();
    }
    if (!window->isVisible())
        window->show();
    // A stop that came while the window was being shown must not be lost.
    if (!session.stopped)
        loop.exec(QEventLoop::DialogExec);
    // The lambda refers to the session in this frame, so the connection must not outlive it.
    QObject::disconnect(connection);

    auto &stack = sessions();
    std::erase(stack, &session);
    return session.stopped;
}

void stop()
{
    auto &stack = sessions();
    if (stack.empty())
        return;
    // A stopped session stays on the stack until its run() unwinds, so a second stop() before then
    // reaches the same session again.
    Session *innermost = stack.back();
    innermost->stopped = true;
    innermost->loop->exit(0);
}

void stop(QWidget *window)
{
    if (!window)
        return;
    // No early exit after a match: if the window runs several nested sessions, all of them end.
    for (Session *session : sessions()) {
        if (session->window == window) {
            session->stopped = true;
            session->loop->exit(0);
        }
    }
}

void stopAll()
{
    for (Session *session : sessions()) {
        session->stopped = true;
        session->loop->exit(0);
    }
}

int depth() { return int(sessions().size()); }

QWidget *currentWindow()
{
    const auto &stack = sessions();
    return stack.empty() ? nullptr : stack.back()->window.data();
}

void refuseNewSessions(bool refuse) { g_refusing = refuse; }

bool refusesNewSessions() { return g_refusing; }

} // namespace OLModalSession
