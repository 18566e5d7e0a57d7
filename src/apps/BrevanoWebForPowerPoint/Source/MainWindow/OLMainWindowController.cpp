/*
 * Builds the main window with its menu and toolbar and turns both Quit and the closing of the
 * window into a terminate request to the application. The constructor makes the menu first, then
 * the toolbar view, and installs the event filter last, through windowDidLoad(). From then on the
 * controller sees the window's close events in eventFilter(), while the other menu items go to the
 * AppDelegate.
 */
#include "MainWindow/OLMainWindowController.h"

#include "AppDelegate.h"
#include "MainWindow/OLAddInApplication.h"
#include "Toolbar/OLToolbarViewController.h"

#include "platform/OLLocalizedString.h"

#include <QAction>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMenuBar>

OLMainWindowController::OLMainWindowController() : m_window(std::make_unique<QMainWindow>())
{
    m_window->setObjectName(QStringLiteral("mainWindow"));
    m_window->setWindowTitle(QStringLiteral("Brevano web for PowerPoint"));

    // The application menu: About, Preferences and Quit, and Help.
    QMenuBar *bar = m_window->menuBar();
    QMenu *appMenu = bar->addMenu(QStringLiteral("Brevano web for PowerPoint"));
    appMenu->setObjectName(QStringLiteral("applicationMenu"));
    QAction *about = appMenu->addAction(OLLocalizedString("About Brevano web for PowerPoint", "menu item"));
    QAction *preferences = appMenu->addAction(OLLocalizedString("Preferences…", "menu item"));
    preferences->setShortcut(QKeySequence::Preferences);
    appMenu->addSeparator();
    QAction *quit = appMenu->addAction(OLLocalizedString("Quit Brevano web for PowerPoint", "menu item"));
    quit->setShortcut(QKeySequence::Quit);
    QMenu *helpMenu = bar->addMenu(OLLocalizedString("Help", "menu title"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    QAction *help = helpMenu->addAction(OLLocalizedString("Quick Start Guide", "menu item"));
    // The delegate is looked up at each click and not captured, so an item clicked while there is
    // none does nothing.
    for (QAction *item : {about, preferences, help})
        connect(item, &QAction::triggered, this, [item] {
            if (AppDelegate *delegate = AppDelegate::shared())
                delegate->menuClicked(item);
        });
    connect(quit, &QAction::triggered, this, [] { OLAddInApplication::shared().terminate(); });
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->setMenuItems(about, help, preferences);

    // The window owns the toolbar view as its central widget; m_content is a QPointer and turns
    // null when the window takes the view down with it.
    auto *content = new OLToolbarViewController(m_window.get());
    m_content = content;
    m_window->setCentralWidget(content);
    // Has to follow setCentralWidget(), or the size hint would not count the toolbar.
    m_window->resize(m_window->sizeHint());
    windowDidLoad();
}

OLMainWindowController::~OLMainWindowController()
{
    // The members are destroyed after this body, so taking the filter off here keeps events sent
    // during the window's destruction from reaching eventFilter().
    if (m_window)
        m_window->removeEventFilter(this);
}

QWidget *OLMainWindowController::window() const { return m_window.get(); }

void OLMainWindowController::windowDidLoad()
{
    // Qt follows the layout for the key-view loop by itself; the controller is the
    // window's delegate through an event filter.
    m_window->installEventFilter(this);
}

bool OLMainWindowController::windowShouldClose()
{
    // The focus is taken away before terminate(), so a field being edited gets its focus-out event
    // while the application is still running normally.
    if (QWidget *focus = m_window->focusWidget())
        focus->clearFocus();
    OLAddInApplication::shared().terminate();
    return true;
}

void OLMainWindowController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// isTerminating() keeps a close event that arrives during the quit from asking for the quit a
// second time.
bool OLMainWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The window closes in any case; the quit may be refused while a session runs.
    if (watched == m_window.get() && event->type() == QEvent::Close && !OLAddInApplication::shared().isTerminating())
        windowShouldClose();
    // The base class returns false, so the window still handles its close event; the result of
    // windowShouldClose() is not used to hold it back.
    return QObject::eventFilter(watched, event);
}
