/*
 * Builds a top-level window around a content widget, which the layout reparents to it, then shows
 * and closes that window.
 */
#include "BVUI/UI/Windows/OLWindowController.h"

#include <QVBoxLayout>

OLWindowController::OLWindowController(QWidget *content, QObject *parent)
    : QObject(parent), m_window(std::make_unique<QWidget>()), m_content(content)
{
    auto *layout = new QVBoxLayout(m_window.get()); // owned by the window
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content) {
        layout->addWidget(content);
        // Copied once: a later change of the content's title does not reach the window.
        m_window->setWindowTitle(content->windowTitle());
    }
}

OLWindowController::~OLWindowController() = default;

void OLWindowController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void OLWindowController::close() { m_window->close(); }
