#pragma once

#include "BVUI/UI/Windows/OLStoryboard.h"

#include <QAction>
#include <QObject>
#include <QPointer>

#include <memory>

class OLFileSystemProtocol;
class OLMainWindowController;

// The web application's delegate: the fixed start-up order, the quit rule while
// Zephyl mode is open, the shut-down and the three menu items. Lives for the whole
// process; main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    enum class TerminateReply { terminateCancel, terminateNow };

    AppDelegate();
    ~AppDelegate() override;

    // The delegate of the shared application, or null.
    static AppDelegate *shared();

    QAction *aboutMenuItem() const { return m_aboutMenuItem; }
    QAction *helpMenuItem() const { return m_helpMenuItem; }
    QAction *preferencesMenuItem() const { return m_preferencesMenuItem; }
    // The interface file's outlets.
    void setMenuItems(QAction *about, QAction *help, QAction *preferences);

    bool zephylPolling() const { return m_zephylPolling; }
    void setZephylPolling(bool polling) { m_zephylPolling = polling; }
    const OLStoryboard &storyboard() const { return m_storyboard; }
    OLMainWindowController *mainWindowController() const { return m_mainWindowController.get(); }
    std::shared_ptr<OLFileSystemProtocol> fileSystem() const { return m_fileSystem; }

    void applicationDidFinishLaunching();
    TerminateReply applicationShouldTerminate(QObject *sender);
    void applicationWillTerminate();
    void menuClicked(QObject *sender);

    // The settings suite both applications share.
    static QString applicationGroupIdentifier();
    // The configuration key of the web application's crash-report DSN (empty: off).
    static inline const QString kWebCrashReportDsnKey = QStringLiteral("webCrashReportDsn");

private:
    QPointer<QAction> m_aboutMenuItem;
    QPointer<QAction> m_helpMenuItem;
    QPointer<QAction> m_preferencesMenuItem;
    bool m_zephylPolling = false;
    OLStoryboard m_storyboard;
    std::unique_ptr<OLMainWindowController> m_mainWindowController;
    std::shared_ptr<OLFileSystemProtocol> m_fileSystem;
};

// The name of the notifications the delegate posts (no object, main thread).
inline const QString kNotificationShowPreferences = QStringLiteral("OLShowPreferences");
inline const QString kNotificationQuitZephyl = QStringLiteral("OLQuitZephylNotification");
