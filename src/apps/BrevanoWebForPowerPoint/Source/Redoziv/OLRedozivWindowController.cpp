/*
 * Puts the bar's view inside a floating window and ties the two lifetimes together: the
 * constructor builds and nests them, showing and closing pass through the bar's controller, and
 * destruction separates them again.
 */
#include "Redoziv/OLRedozivWindowController.h"

#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "Redoziv/OLRedozivViewController.h"
#include "UI/OLFloatingWindow.h"

#include <QVBoxLayout>
#include <QWidget>

OLRedozivWindowController::OLRedozivWindowController(std::shared_ptr<OLPowerPointPollingSession> session,
                                                     std::shared_ptr<OLPowerPointProxy> proxy)
    : m_contentViewController(std::make_shared<OLRedozivViewController>(std::move(session), std::move(proxy)))
{
    QWidget *content = m_contentViewController->view();
    const int frame = OLFloatingWindow::kFrameWidth;
    // The frame is added on both sides, so a frame of 2 would make the 44-point bar's window 48
    // high.
    m_window = std::make_unique<OLFloatingWindow>(
        QRect(QPoint(0, 0), QSize(content->width() + 2 * frame, OLRedozivViewController::kBarHeight + 2 * frame)));
    m_window->setObjectName(QStringLiteral("redozivWindowController"));
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(frame, frame, frame, frame);
    // The bar sets the window's frame itself (collapse keeps the right edge, panes add height).
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    content->setParent(m_window.get());
    layout->addWidget(content);
}

// The controller is shared and may outlive the window, which would otherwise delete the view as
// its child while the controller still owns it.
OLRedozivWindowController::~OLRedozivWindowController()
{
    // The content view belongs to its controller, not to the window.
    if (QWidget *content = m_contentViewController->view())
        content->setParent(nullptr);
}

void OLRedozivWindowController::showWindow()
{
    // Runs before the window is shown, so the bar's appear step comes first.
    m_contentViewController->viewWillAppear();
    m_window->show();
}

void OLRedozivWindowController::close() { m_contentViewController->setWindowVisible(false); }
