#include "Redoziv/OLRedozivWindowController.h"

#include "Redoziv/OLRedozivViewController.h"
#include "UI/OLFloatingWindow.h"

#include <QVBoxLayout>
#include <QWidget>

OLRedozivWindowController::OLRedozivWindowController()
    : m_contentViewController(std::make_shared<OLRedozivViewController>())
{
    QWidget *content = m_contentViewController->view();
    m_window = std::make_unique<OLFloatingWindow>(QRect(QPoint(0, 0), content->size()));
    m_window->setObjectName(QStringLiteral("redozivWindowController"));
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(OLFloatingWindow::kFrameWidth, OLFloatingWindow::kFrameWidth,
                               OLFloatingWindow::kFrameWidth, OLFloatingWindow::kFrameWidth);
    content->setParent(m_window.get());
    layout->addWidget(content);
}

OLRedozivWindowController::~OLRedozivWindowController()
{
    // The content view belongs to its controller, not to the window.
    if (QWidget *content = m_contentViewController->view())
        content->setParent(nullptr);
}

void OLRedozivWindowController::showWindow()
{
    m_contentViewController->viewWillAppear();
    m_window->show();
}

void OLRedozivWindowController::close()
{
    if (!m_window->isVisible())
        return;
    m_contentViewController->viewWillDisappear();
    m_window->hide();
}
