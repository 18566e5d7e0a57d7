/*
 * Puts the bar's view into a floating window it owns, registers a storyboard factory for the pair,
 * and leaves showing and hiding to the view.
 */
#include "Zephyl/OLZephylWindowController.h"

#include "Zephyl/OLZephylFloatingWindow.h"
#include "Zephyl/OLZephylPlacement.h"
#include "Zephyl/OLZephylViewController.h"

#include "BVUI/UI/Windows/OLStoryboard.h"

#include <QVBoxLayout>

namespace {
// Runs during static initialisation; a controller made through this factory gets a null session.
const bool kRegistered = OLStoryboard::registerInitialController(
    QString::fromLatin1(OLZephylWindowController::kStoryboardName),
    []() -> std::unique_ptr<QObject> { return std::make_unique<OLZephylWindowController>(); });
} // namespace

OLZephylWindowController::OLZephylWindowController(std::shared_ptr<OLZephylPollingSession> session)
    : m_window(
        std::make_unique<OLZephylFloatingWindow>(QRect(0, 0, OLZephylPlacement::kExpandedWidth, OLZephylPlacement::kBarHeight)))
{
    (void)kRegistered;
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window, as Qt parent, deletes the view, so m_content is a plain pointer valid only while
    // m_window lives.
    m_content = new OLZephylViewController(m_window.get(), std::move(session));
    layout->addWidget(m_content);
    m_window->setWindowTitle(QStringLiteral("Zephyl"));
}

// Defined here because deleting through the unique_ptr needs the complete window type, which the
// header only forward-declares.
OLZephylWindowController::~OLZephylWindowController() = default;

void OLZephylWindowController::showWindow() { m_content->showBarWindow(); }

void OLZephylWindowController::orderOut() { m_content->orderOutBarWindow(); }
