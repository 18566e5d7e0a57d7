#pragma once

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXSession.h"
#include "BVWebService/WebServices/OLServerCourse.h"

#include <QString>
#include <QUrl>

#include <functional>

class QAction;
class QMenu;
class QObject;

// Pages of the instructor web site opened in the desktop's browser already signed in,
// and the results menu of both applications that leads to them. Main thread only.
namespace OLSignedInPages {

// base + "#/courseId/<id>/results"
QString coursePageAddress(const QString &base, const OLServerCourse &course);
// base + "#/courseId/<course id>/results/gradebookSessionId/<polling session id>"
QString recentSessionPageAddress(const QString &base, const OLPXSession &session);

// Asks the account server for a signed-in form of the address on a worker (its answer
// can take up to the REST time-out) and opens what comes back in the desktop's browser,
// on the main queue, only when it is one of the region's own addresses; anything else is
// logged under the component and dropped. mayOpen is asked on the main thread right
// before the open (false: nothing opens); opened hears the address that was opened.
void open(const QString &address, const QString &component, std::function<bool()> mayOpen = {},
          std::function<void(const QUrl &)> opened = {});

struct ResultsMenuActions {
    std::function<void(QAction *)> courseClicked;
    std::function<void(QAction *)> sessionClicked;
    // Whether "No Courses Available" carries the course action (it opens nothing either way).
    bool noCoursesIsClickable = false;
};

// Rebuilds the menu below its first `keep` items: the last ended session under "Recent
// Session" and a separator, then the gateway's courses in its order under "Courses", or
// "No Courses Available". Entries carry their session or course as data (QVariant) and
// an "indentationLevel" of 1; their actions run in the context's thread and lifetime.
void fillResultsMenu(QMenu *menu, qsizetype keep, QObject *context, const ResultsMenuActions &actions);

// The entry's course or session, when it carries one (a session only with its course).
std::optional<OLServerCourse> courseOf(const QAction *item);
std::optional<OLPXSession> sessionWithCourseOf(const QAction *item);

} // namespace OLSignedInPages
