#pragma once

#include <QWebEnginePage>

// A web page that tells what the engine keeps to itself: when the main frame's document
// has arrived (its response, not yet its pictures), and when a frame inside the page
// failed to load or, when asked for, answered an HTTP error. A small script, run in every
// frame apart from the page's own scripts, reports on the console; nothing else the page
// writes there is printed, as it can carry what the page knows.
class OLProbedWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    // probeFrameStatus: each frame inside the page asks its own address again for the
    // status (one more request a frame), to report HTTP errors.
    OLProbedWebPage(QWebEngineProfile *profile, bool probeFrameStatus, QObject *parent = nullptr);

signals:
    void mainDocumentArrived();
    void subFrameLoadFailed();
    void subFrameHttpError(int status);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &sourceId) override;
};
