#pragma once

// What the main job's run tools share: a stand-in's control route, waiting on the
// event loop, and their lines on stdout and stderr.
#include "platform/OLNetwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUrl>

#include <cstdio>
#include <functional>

namespace RunTool {

// A JSON call to a control route under base (ending in "/").
inline QJsonObject call(const QString &base, const QByteArray &method, const QString &path, const QJsonObject &body = {})
{
    OLHttpRequest request;
    request.url = QUrl(base + path);
    request.method = method;
    request.handleCookies = false;
    if (!body.isEmpty()) {
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        request.headers = {{"Content-Type", "application/json"}};
    }
    return QJsonDocument::fromJson(OLNetwork::shared().sendSync(request).body).object();
}

// Turns the event loop until the predicate holds.
inline bool waitUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!predicate()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

inline void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Says what went wrong under the tool's name; the exit status of a failed run.
inline int fail(const char *tool, const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", tool, qPrintable(message));
    return 1;
}

} // namespace RunTool
