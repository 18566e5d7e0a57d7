/*
 * Declares the overflow menu's controller and the interface it calls back. A click goes from the
 * menu to menuItemClicked, which forwards it to the delegate, except for feedback, which the
 * controller handles itself. The delegate is held weakly, so its owner must keep it alive for
 * clicks to have an effect.
 */
#pragma once

#include "platform/OLNotificationCenter.h"

#include <QObject>

#include <memory>
#include <vector>

class QAction;
class QMenu;

class OLOverflowMenuControllerDelegate {
public:
    virtual ~OLOverflowMenuControllerDelegate() = default;
    virtual void countdownTimerClicked() = 0;
    virtual void anonymousClicked() = 0;
    virtual void sessionInformationClicked() = 0;
    virtual void settingsClicked() = 0;
};

// The bar's overflow menu: countdown, anonymity, session strip, settings, feedback.
// The anonymous item is disabled while a poll is open. Main thread.
class OLOverflowMenuController : public QObject {
    Q_OBJECT
public:
    explicit OLOverflowMenuController(QObject *parent = nullptr);
    ~OLOverflowMenuController() override;

    QMenu *menu() const { return m_menu.get(); }
    QAction *countdownTimerMenuItem() const { return m_countdownTimerMenuItem; }
    QAction *anonymousMenuItem() const { return m_anonymousMenuItem; }
    QAction *sessionInformationMenuItem() const { return m_sessionInformationMenuItem; }
    QAction *settingsMenuItem() const { return m_settingsMenuItem; }
    QAction *feedbackMenuItem() const { return m_feedbackMenuItem; }

    std::shared_ptr<OLOverflowMenuControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OLOverflowMenuControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    void menuItemClicked(QAction *sender);
    // "Zephyl web v" with the main bundle's major and minor version.
    static QString feedbackSubject();

private:
    std::unique_ptr<QMenu> m_menu;
    // These actions belong to the menu, which deletes them; the plain pointers are valid only as
    // long as m_menu lives.
    QAction *m_countdownTimerMenuItem = nullptr;
    QAction *m_anonymousMenuItem = nullptr;
    QAction *m_sessionInformationMenuItem = nullptr;
    QAction *m_settingsMenuItem = nullptr;
    QAction *m_feedbackMenuItem = nullptr;
    std::weak_ptr<OLOverflowMenuControllerDelegate> m_delegate;
    // Declared after the menu, so even without the explicit clear in the destructor the guards
    // would be destroyed before it.
    std::vector<OLObserverGuard> m_observers;
};
