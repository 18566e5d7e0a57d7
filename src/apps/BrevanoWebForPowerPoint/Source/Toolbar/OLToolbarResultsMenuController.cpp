/*
 * Keeps the results menu filled and opens the page of a chosen entry. Two notifications lead, by
 * way of the main queue, to updateResultsMenuCourses(), which has OLSignedInPages fill the menu
 * and connect its entries to the two click handlers. A handler reads the course or session back
 * from the entry, builds the page address and passes it to openSignedIn().
 */
#include "Toolbar/OLToolbarResultsMenuController.h"

#include "BVSignIn/SignIn/OLSignedInPages.h"
#include "BVUI/UI/Views/OLMenu.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesNotifications.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLQueue.h"

OLToolbarResultsMenuController::OLToolbarResultsMenuController(QObject *parent)
    : QObject(parent), m_menu(std::make_unique<OLMenu>()),
      m_self(std::make_shared<QPointer<OLToolbarResultsMenuController>>(this))
{
    m_menu->setObjectName(QStringLiteral("resultsMenu"));
    QAction *title = m_menu->addAction(OLLocalizedString("Results", "results pop-up title"));
    title->setObjectName(QStringLiteral("resultsMenuTitle"));

    // Observers run on the posting thread; the menu is rebuilt on the main queue.
    auto self = m_self;
    // The callbacks capture the shared pointer and not this. It is tested when the queued work
    // runs, because the controller can go between the posting and the rebuild.
    for (const QString &name : {kNotificationCourseListUpdated, kNotificationMobileResponsesSessionEnded})
        m_observers.emplace_back(OLNotificationCenter::defaultCenter().addObserver(name, [self](const OLNotification &) {
            OLQueue::main()->async([self] {
                if (*self)
                    (*self)->updateResultsMenuCourses();
            });
        }));
}

OLToolbarResultsMenuController::~OLToolbarResultsMenuController()
{
    // The observers go first so that no new work is queued; clearing the pointer then turns work
    // already queued into a no-op.
    m_observers.clear();
    m_self->clear();
}

void OLToolbarResultsMenuController::updateResultsMenuCourses()
{
    // The 1 stands for the title item added in the constructor, which stays in front of the filled
    // entries.
    OLSignedInPages::fillResultsMenu(m_menu.get(), 1, this,
                                     {[this](QAction *item) { resultsMenuItemClicked(item); },
                                      [this](QAction *item) { resultsSessionMenuItemClicked(item); }, true});
}

void OLToolbarResultsMenuController::resultsMenuItemClicked(QAction *menuItem)
{
    // An entry that carries no course opens nothing.
    if (const std::optional<OLServerCourse> course = OLSignedInPages::courseOf(menuItem))
        openSignedIn(OLSignedInPages::coursePageAddress(OLServerURLs::instructorServerURL(), *course));
}

void OLToolbarResultsMenuController::resultsSessionMenuItemClicked(QAction *menuItem)
{
    if (const std::optional<OLPXSession> session = OLSignedInPages::sessionWithCourseOf(menuItem))
        openSignedIn(OLSignedInPages::recentSessionPageAddress(OLServerURLs::instructorServerURL(), *session));
}

void OLToolbarResultsMenuController::openSignedIn(const QString &address)
{
    // Both callbacks hold the shared pointer, so they can still be called after the controller is
    // gone: the first then answers false and the second emits nothing.
    auto self = m_self;
    OLSignedInPages::open(address, QString::fromLatin1(kComponent), [self] { return !self->isNull(); },
                          [self](const QUrl &url) {
                              if (*self)
                                  emit(*self)->openedResultsPage(url);
                          });
}
