/*
 * Owns the main window, fills it with the menu bar and the dashboard, and ties its closing to the
 * end of the application. Menu clicks go to the application delegate, except Quit, which calls
 * terminate directly. The controller watches the window through an event filter, so closing the
 * window ends in the same terminate call.
 */
#include "MainWindow/OLMainWindowController.h"

#include "AppDelegate.h"
#include "Dashboard/OLDashboardViewController.h"
#include "MainWindow/OLWebApplication.h"

#include "platform/OLLocalizedString.h"

#include <QAction>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMenuBar>

OLMainWindowController::OLMainWindowController() : m_window(std::make_unique<QMainWindow>())
{
    m_window->setObjectName(QStringLiteral("mainWindow"));
    m_window->setWindowTitle(QStringLiteral("Brevano web"));
    m_window->resize(900, 680);

    // The main menu: the application's items and Quit, and Help.
    QMenuBar *bar = m_window->menuBar();
    QMenu *appMenu = bar->addMenu(QStringLiteral("Brevano web"));
    appMenu->setObjectName(QStringLiteral("applicationMenu"));
    QAction *about = appMenu->addAction(OLLocalizedString("About Brevano web", "menu item"));
    QAction *preferences = appMenu->addAction(OLLocalizedString("Preferences…", "menu item"));
    preferences->setShortcut(QKeySequence::Preferences);
    appMenu->addSeparator();
    QAction *quit = appMenu->addAction(OLLocalizedString("Quit Brevano web", "menu item"));
    quit->setShortcut(QKeySequence::Quit);
    QMenu *helpMenu = bar->addMenu(OLLocalizedString("Help", "menu title"));
    QAction *help = helpMenu->addAction(OLLocalizedString("Brevano web Help", "menu item"));
    // The three items share one handler that passes on the clicked action. The delegate is looked
    // up at each click, so it need not exist yet when the menu is built.
    for (QAction *item : {about, preferences, help})
        connect(item, &QAction::triggered, this, [item] {
            if (AppDelegate *delegate = AppDelegate::shared())
                delegate->menuClicked(item);
        });
    connect(quit, &QAction::triggered, this, [] { OLWebApplication::shared().terminate(nullptr); });
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->setMenuItems(about, help, preferences);

    auto *content = new OLDashboardViewController(m_window.get());
    m_content = content;
    // The window takes ownership of the central widget and deletes it; m_content only refers to
    // it.
    m_window->setCentralWidget(content);
    windowDidLoad();
    // Stepping back while the add-in application leads: out of the way, not closed.
    connect(&OLWebApplication::shared(), &OLWebApplication::activationPolicyChanged, this, [this](OLActivationPolicy policy) {
        // A hidden window is left alone, since showMinimized would make it appear in the task bar.
        if (policy == OLActivationPolicy::accessory && m_window->isVisible())
            m_window->showMinimized();
    });
}

OLMainWindowController::~OLMainWindowController()
{
    // The window is destroyed after this body, and its last events must not reach a controller
    // that is already being taken down.
    if (m_window)
        m_window->removeEventFilter(this);
}

QWidget *OLMainWindowController::window() const { return m_window.get(); }

QObject *OLMainWindowController::contentViewControllerObject() const { return m_content.data(); }

void OLMainWindowController::setContentViewController(OLDashboardViewController *content)
{
    // The old content is deleted before the new one moves in. Passing the current content again
    // keeps it, and passing null removes it without a replacement.
    if (m_content && m_content != content)
        delete m_content.data();
    m_content = content;
    if (content)
        m_window->setCentralWidget(content);
}

void OLMainWindowController::windowDidLoad()
{
    // The key-view loop follows the layout by itself in Qt; the controller is the
    // window's delegate through an event filter.
    m_window->installEventFilter(this);
}

void OLMainWindowController::windowWillClose() { OLWebApplication::shared().terminate(this); }

void OLMainWindowController::showWindow()
{
    // Showing alone may leave the window behind others, so it is also raised and given the focus.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool OLMainWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The close is only observed: the base class returns false, so the event goes on to the window
    // after terminate has been called.
    if (watched == m_window.get() && event->type() == QEvent::Close)
        windowWillClose();
    return QObject::eventFilter(watched, event);
}
