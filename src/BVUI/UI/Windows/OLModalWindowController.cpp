#include "BVUI/UI/Windows/OLModalWindowController.h"

#include "BVUI/UI/Windows/OLModalSession.h"
#include "BVUI/UI/Windows/OLWindowLevel.h"

#include <QEvent>

OLModalWindowController::OLModalWindowController(std::unique_ptr<QWidget> window) : m_window(std::move(window))
{
    if (m_window) {
        m_window->installEventFilter(this);
        windowDidLoad();
    }
}

OLModalWindowController::~OLModalWindowController()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void OLModalWindowController::windowDidLoad() { OLWindowLevel::setLevel(m_window.get(), OLWindowLevel::modalDialog); }

void OLModalWindowController::windowWillClose()
{
    // Ends this window's own session, however it was started (runModal() or a caller's
    // OLModalSession::run on the window): with an alert open on top, stopping the
    // innermost session would answer the alert instead. Nothing when none runs.
    OLModalSession::stop(m_window.get());
}

bool OLModalWindowController::runModal()
{
    if (!m_window || m_running)
        return false;
    m_running = true;
    const bool stopped = OLModalSession::run(m_window.get());
    m_running = false;
    return stopped;
}

bool OLModalWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window.get() && event->type() == QEvent::Close)
        windowWillClose();
    return QObject::eventFilter(watched, event);
}
