/*
 * Builds the addresses of course and session result pages, opens them signed in and fills the menu
 * that leads to them. fillResultsMenu() stores a session or course in its entries; a click handler
 * can take it back with courseOf() or sessionWithCourseOf(), build the address and pass it to
 * open(). open() goes from the caller to the global queue for the account server's answer, then to
 * the main queue for the browser.
 */
#include "BVSignIn/SignIn/OLSignedInPages.h"

#include "BVUI/UI/Views/OLHeaderMenuItem.h"
#include "BVUI/UI/Views/OLPlainText.h"
#include "BVWebService/WebServices/AccountServer/OLAccountServerWebService.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "BVWebService/WebServices/Regions/OLServerAddressPolicy.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"
#include "platform/OLWorkspace.h"

#include <QAction>
#include <QMenu>

namespace OLSignedInPages {

QString coursePageAddress(const QString &base, const OLServerCourse &course)
{
    return base + QStringLiteral("#/courseId/") + course.courseId + QStringLiteral("/results");
}

QString recentSessionPageAddress(const QString &base, const OLPXSession &session)
{
    // A session without a course leaves the id empty: polling session "p1" then ends in
    // "#/courseId//results/gradebookSessionId/p1".
    return base + QStringLiteral("#/courseId/") + (session.course ? session.course->courseId : QString())
           + QStringLiteral("/results/gradebookSessionId/") + session.pollingSessionId;
}

void open(const QString &address, const QString &component, std::function<bool()> mayOpen,
          std::function<void(const QUrl &)> opened)
{
    // Both callbacks run after open() has returned, so they must own or guard whatever they
    // capture.
    OLQueue::global()->async([address, component, mayOpen = std::move(mayOpen), opened = std::move(opened)] {
        const std::optional<QString> signedIn = OLAccountServerWebService::sharedInstance()->authenticatedRequestURL(address);
        if (!signedIn)
            return;
        // The account server's answer goes to the desktop only when it is one of the
        // region's own addresses.
        const QUrl url(*signedIn, QUrl::StrictMode);
        // Strict parsing leaves a malformed answer invalid instead of repairing it, and an address
        // without a scheme is relative. Both are dropped before the policy is asked.
        if (!url.isValid() || url.isRelative() || !OLServerAddressPolicy::check(url, component))
            return;
        OLQueue::main()->async([url, mayOpen, opened] {
            // An empty mayOpen counts as consent. Asking this late lets the caller refuse if its
            // state changed while the server was answering.
            if (mayOpen && !mayOpen())
                return;
            OLWorkspace::openUrl(url);
            if (opened)
                opened(url);
        });
    });
}

void fillResultsMenu(QMenu *menu, qsizetype keep, QObject *context, const ResultsMenuActions &actions)
{
    if (!menu)
        return;
    const QList<QAction *> items = menu->actions();
    // With five items and a keep of 2, indices 4, 3 and 2 go. A negative keep counts as 0, and one
    // at or above the size removes nothing.
    for (qsizetype i = items.size() - 1; i >= std::max<qsizetype>(keep, 0); --i) {
        menu->removeAction(items[i]);
        // removeAction() does not delete. An action with another parent is only taken out, as its
        // owner may still use it.
        if (items[i]->parent() == menu)
            delete items[i];
    }
    // The menu becomes the parent of the new action, so the next rebuild deletes it. The
    // connection ends with the item or the context, whichever goes first, which keeps the captured
    // item pointer valid.
    const auto entry = [&](const QString &title, const QVariant &data, const std::function<void(QAction *)> &clicked) {
        // Session and course names come from the server and are shown as written.
        QAction *item = menu->addAction(OLPlainText::menuItemTitle(title));
        item->setData(data);
        item->setProperty("indentationLevel", 1);
        if (clicked)
            QObject::connect(item, &QAction::triggered, context, [item, clicked] { clicked(item); });
    };

    if (const std::optional<OLPXSession> session = OLMobileResponsesWebService::sharedInstance()->lastRunSession()) {
        menu->addAction(new OLHeaderMenuItem(OLLocalizedString("Recent Session", "recent session header"), menu));
        entry(session->sessionName, QVariant::fromValue(*session), actions.sessionClicked);
        menu->addSeparator();
    }

    const QList<OLServerCourse> courses = OLGatewayAPIWebService::sharedInstance()->courses();
    if (courses.isEmpty()) {
        auto *none = new OLHeaderMenuItem(OLLocalizedString("No Courses Available", "no courses available message"), menu);
        // No course is stored on this item here; the handler receives the item itself and has to
        // cope with courseOf() finding none.
        if (actions.noCoursesIsClickable && actions.courseClicked)
            QObject::connect(none, &QAction::triggered, context, [none, clicked = actions.courseClicked] { clicked(none); });
        menu->addAction(none);
        return;
    }
    menu->addAction(new OLHeaderMenuItem(OLLocalizedString("Courses", "courses header"), menu));
    for (const OLServerCourse &course : courses)
        entry(course.name, QVariant::fromValue(course), actions.courseClicked);
}

std::optional<OLServerCourse> courseOf(const QAction *item)
{
    if (!item || !item->data().canConvert<OLServerCourse>())
        return std::nullopt;
    return item->data().value<OLServerCourse>();
}

std::optional<OLPXSession> sessionWithCourseOf(const QAction *item)
{
    if (!item || !item->data().canConvert<OLPXSession>())
        return std::nullopt;
    OLPXSession session = item->data().value<OLPXSession>();
    // Refused here because recentSessionPageAddress() would otherwise build an address with an
    // empty course id.
    if (!session.course)
        return std::nullopt;
    return session;
}

} // namespace OLSignedInPages
