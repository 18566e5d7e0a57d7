#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <vector>

class OLObserverGuard;

// The toolbar's results pop-up menu: its title item, then the last ended session and
// the signed-in instructor's courses. Choosing an entry opens that course's results
// page, or that session's gradebook page, on the instructor web site signed in. The
// menu is rebuilt when the course list is reloaded and when a session ends; the toolbar
// rebuilds it when it loads. Main thread only.
class OLToolbarResultsMenuController : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kComponent = "OLToolbarResultsMenuController";

    explicit OLToolbarResultsMenuController(QObject *parent = nullptr);
    ~OLToolbarResultsMenuController() override;

    // The pop-up's menu; its first item is the pop-up's own title and stays.
    QMenu *resultsMenu() const { return m_menu.get(); }

    void updateResultsMenuCourses();
    void resultsMenuItemClicked(QAction *menuItem);
    void resultsSessionMenuItemClicked(QAction *menuItem);

signals:
    // A signed-in results page went to the desktop's browser.
    void openedResultsPage(const QUrl &url);

private:
    void openSignedIn(const QString &address);

    std::unique_ptr<QMenu> m_menu;
    std::shared_ptr<QPointer<OLToolbarResultsMenuController>> m_self;
    std::vector<OLObserverGuard> m_observers;
};
