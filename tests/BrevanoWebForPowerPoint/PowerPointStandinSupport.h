#pragma once

// What the PowerPoint link's tests share: the PowerPoint stand-in with its osascript runner.

#include "support/AddInMessageListener.h"
#include "support/StandinControl.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

// Points the runner at the osascript stand-in and discovery at a PowerPoint bundle.
void usePowerPointBundle(const QString &bundlePath = QStringLiteral(BV_POWERPOINT_BUNDLE));
// A PowerPoint bundle folder (Info.plist copied from the built one) at path.
bool makePowerPointBundle(const QString &bundlePath);

// The stand-in playing the PowerPoint at bundlePath, loading the built OLSharedLib.
std::unique_ptr<StandinProcess> startPowerPoint(const QString &bundlePath = QStringLiteral(BV_POWERPOINT_BUNDLE),
                                                const QStringList &extraArguments = {});

// Puts the PowerPoint link back as a fresh process has it, whatever an earlier test in this
// process left: the proxy's launch and add-in state, the socket server stopped, no progress
// run, the clock unscaled, a fresh PowerPoint discovery and PowerPoint's folders gone.
void resetPowerPointLink();
// The messenger's message port listening on its socket file again: a test's own server of
// the same name (AddInMessageListener) takes the file over and removes it when it goes.
void restoreMessengerPort();

// The stand-in's decoded script log.
QJsonArray scriptLog(const StandinControl &control);
QJsonArray sentMessages(const StandinControl &control);
// The script log as "Macro(p1,p2)" for macros and the operation's name for the rest.
QStringList scriptSummary(const QJsonArray &log);
// A PNG file of the given size at path.
bool writePng(const QString &path, int width = 40, int height = 20);

class OLBundle;
class OLClikraController;

// The clicker helper's stand-in where the clicker link looks for it: "Clikra.app" in a
// main bundle of the test's own, the link on a free port and the helper's info file named
// by the environment. The destructor stops the controller it was given, then puts the
// bundle, the port and the environment back.
class ClickerHelperBundle {
public:
    ClickerHelperBundle();
    ~ClickerHelperBundle();
    ClickerHelperBundle(const ClickerHelperBundle &) = delete;
    ClickerHelperBundle &operator=(const ClickerHelperBundle &) = delete;

    bool isReady() const { return m_ready; }
    void stopAtEnd(std::shared_ptr<OLClikraController> controller) { m_controller = std::move(controller); }
    // A value the started helper wrote in its info file ("control", "pid"); 0 before it did.
    qint64 info(const QByteArray &key) const;

private:
    bool m_ready = false;
    QString m_infoPath;
    std::shared_ptr<OLBundle> m_previousBundle;
    std::shared_ptr<OLClikraController> m_controller;
};

// Answers every modal alert that comes up while it lives (its first button) and keeps
// "title|message" of each, so that a test whose code tells the presenter never waits on
// an alert nobody sees. At its end it answers, too, the alerts already queued for the
// main thread (the code posts them there), so none comes up in a later test.
class AlertAnswerer {
public:
    AlertAnswerer();
    ~AlertAnswerer();
    AlertAnswerer(const AlertAnswerer &) = delete;
    AlertAnswerer &operator=(const AlertAnswerer &) = delete;
    QStringList shown() const { return m_shown; }

private:
    QTimer m_timer;
    QStringList m_shown;
};
