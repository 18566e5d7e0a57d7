// The toolbar's results menu: its entries under the pop-up's title, its rebuilds, and
// the instructor pages it opens through the account server's signed callback, which go
// to the desktop only when they are the region's own addresses.
#include "HostedAddInFixture.h"
#include "WindowRender.h"

#include "Toolbar/OLToolbarResultsMenuController.h"

#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesNotifications.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "platform/OLNotificationCenter.h"

#include <QMenu>

namespace {

OLServerCourse course(const QString &id, const QString &name)
{
    OLServerCourse c;
    c.courseId = id;
    c.name = name;
    return c;
}

// The name and polling session id are fixed because the tests look for them later: the name is the
// entry's title in the menu, and "ps-9" ends the address of the session's results page. Only the
// course varies; with nullopt the session is still listed but has no page to open.
OLPXSession session(const std::optional<OLServerCourse> &course)
{
    OLPXSession s;
    s.sessionName = QStringLiteral("Monday lecture");
    s.pollingSessionId = QStringLiteral("ps-9");
    s.course = course;
    return s;
}

// Text of each item as the menu shows it, without shortcut marks ("-" for a separator,
// "[x]" for a disabled one), below nothing.
QStringList texts(const QMenu *menu)
{
    // iconText() is derived from the item's text with single ampersands removed and "&&" reduced
    // to "&". A course name holding an ampersand therefore reads back unchanged only if the menu
    // escaped it.
    QStringList out;
    for (const QAction *item : menu->actions())
        out << (item->isSeparator() ? QStringLiteral("-")
                                    : item->isEnabled() ? item->iconText() : QStringLiteral("[%1]").arg(item->iconText()));
    return out;
}

// Returns the first match among the items the menu holds at the moment, or null. The callers
// trigger or read the result directly, so the title must be listed by then. They look items up
// anew after a rebuild instead of keeping pointers.
QAction *itemTitled(const QMenu *menu, const QString &title)
{
    for (QAction *item : menu->actions())
        if (item->iconText() == title)
            return item;
    return nullptr;
}

// popup() returns at once, unlike exec(), so the helper waits until the menu is visible before
// rendering it. A failed ASSERT here leaves only this helper; the calling test goes on.
void showMenu(QMenu *menu, const QString &name)
{
    menu->popup(QPoint(40, 40));
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    renderWindow(menu, name);
    menu->hide();
}

class ToolbarResultsMenu : public HostedAddInFixture {
protected:
    void TearDown() override
    {
        // Both services are shared instances that outlive a test, so a session or course list left
        // in them would show up in the next test's menu.
        OLMobileResponsesWebService::sharedInstance()->setLastRunSession(std::nullopt);
        OLGatewayAPIWebService::sharedInstance()->setCourses({});
        HostedAddInFixture::TearDown();
    }
};

} // namespace

TEST_F(ToolbarResultsMenu, ListsTheRecentSessionAndCoursesOnceEachBelowTheTitle)
{
    OLToolbarResultsMenuController controller;
    QMenu *menu = controller.resultsMenu();
    // With a recent session and no courses.
    OLMobileResponsesWebService::sharedInstance()->setLastRunSession(session(course("c-1", "Biology")));
    // Updating twice in a row must give the same five items: a rebuild replaces the entries and
    // does not append to them.
    controller.updateResultsMenuCourses();
    controller.updateResultsMenuCourses();
    EXPECT_EQ(texts(menu), (QStringList{"Results", "[Recent Session]", "Monday lecture", "-", "[No Courses Available]"}));
    showMenu(menu, QStringLiteral("OLToolbarResultsMenuController-noCourses"));

    // Courses appear in the gateway's order, exactly as named (no markup, no shortcut marks),
    // indented under their header.
    OLGatewayAPIWebService::sharedInstance()->setCourses(
        {course("c-2", QStringLiteral("Zoology & <b>Fall</b>")), course("c-1", QStringLiteral("Biology"))});
    OLNotificationCenter::defaultCenter().post(kNotificationCourseListUpdated);
    // The rebuild may come after post() returns, so the item count signals it: title, session
    // header, session, separator, courses header and two courses make 7, up from 5.
    ASSERT_TRUE(waitFor([&] { return menu->actions().size() == 7; }));
    EXPECT_EQ(texts(menu),
              (QStringList{"Results", "[Recent Session]", "Monday lecture", "-", "[Courses]", "Zoology & <b>Fall</b>", "Biology"}));
    // A property that was never set converts to 0, so expecting 1 also proves that the menu set
    // it.
    EXPECT_EQ(itemTitled(menu, QStringLiteral("Biology"))->property("indentationLevel").toInt(), 1);
    EXPECT_EQ(itemTitled(menu, QStringLiteral("Monday lecture"))->property("indentationLevel").toInt(), 1);
    showMenu(menu, QStringLiteral("OLToolbarResultsMenuController"));

    // A session end rebuilds it: without a recent session only the courses stay.
    OLMobileResponsesWebService::sharedInstance()->setLastRunSession(std::nullopt);
    OLNotificationCenter::defaultCenter().post(kNotificationMobileResponsesSessionEnded);
    // Title, courses header and two courses: the separator goes along with the session part.
    ASSERT_TRUE(waitFor([&] { return menu->actions().size() == 4; }));
    EXPECT_EQ(texts(menu), (QStringList{"Results", "[Courses]", "Zoology & <b>Fall</b>", "Biology"}));
}

TEST_F(ToolbarResultsMenu, EntriesOpenTheirResultsPagesSignedIn)
{
    signIn();
    OLToolbarResultsMenuController controller;
    std::vector<QUrl> announced;
    QObject::connect(&controller, &OLToolbarResultsMenuController::openedResultsPage,
                     [&](const QUrl &url) { announced.push_back(url); });
    const QString base = OLServerURLs::instructorServerURL();
    // With an empty base the expected addresses below would shrink to bare fragments.
    ASSERT_FALSE(base.isEmpty());
    OLGatewayAPIWebService::sharedInstance()->setCourses({course("c-17", "Biology 101")});
    OLMobileResponsesWebService::sharedInstance()->setLastRunSession(session(course("c-17", "Biology 101")));
    controller.updateResultsMenuCourses();

    itemTitled(controller.resultsMenu(), QStringLiteral("Biology 101"))->trigger();
    ASSERT_TRUE(waitFor([&] { return opened.size() == 1; }, 20000));
    // The page address is what the account server is asked to sign. What reaches the desktop is
    // the server's token page, which carries that address along as the place to go next.
    EXPECT_EQ(signedCallbacks(), QStringList{base + "#/courseId/c-17/results"});
    EXPECT_EQ(opened[0].path(), QStringLiteral("/authenticate/token")) << opened[0].toString().toStdString();
    EXPECT_EQ(nextOf(opened[0]), base + "#/courseId/c-17/results");

    itemTitled(controller.resultsMenu(), QStringLiteral("Monday lecture"))->trigger();
    ASSERT_TRUE(waitFor([&] { return opened.size() == 2; }, 20000));
    // The session's page is its course's results page plus the polling session id: "c-17" and
    // "ps-9" here.
    EXPECT_EQ(nextOf(opened[1]), base + "#/courseId/c-17/results/gradebookSessionId/ps-9");
    EXPECT_EQ(announced, opened);

    // A session without a course, and "No Courses Available", are listed but open nothing
    // and ask the account server nothing.
    OLMobileResponsesWebService::sharedInstance()->setLastRunSession(session(std::nullopt));
    OLGatewayAPIWebService::sharedInstance()->setCourses({});
    controller.updateResultsMenuCourses();
    itemTitled(controller.resultsMenu(), QStringLiteral("Monday lecture"))->trigger();
    itemTitled(controller.resultsMenu(), QStringLiteral("No Courses Available"))->trigger();
    // The handlers are also called directly with no item and with the title item, neither of which
    // stands for a course or a session.
    controller.resultsMenuItemClicked(nullptr);
    controller.resultsSessionMenuItemClicked(controller.resultsMenu()->actions().first());
    // Nothing signals that a page was not opened, so the test allows half a second for a stray
    // one. Both counts must stay at the 2 left by the earlier clicks.
    spinFor(500);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(signedCallbacks().size(), 2);
}

TEST_F(ToolbarResultsMenu, OpensWhatTheAccountServerAnswersOnlyWhenItIsTheRegionsOwn)
{
    signIn();
    OLToolbarResultsMenuController controller;
    OLGatewayAPIWebService::sharedInstance()->setCourses({course("c-17", "Biology 101")});
    controller.updateResultsMenuCourses();
    const QString account = standin->baseUrl(QStringLiteral("account"));
    QUrl https(account);
    // Same host, port and path as the account address, with only the scheme changed.
    https.setScheme(QStringLiteral("https"));
    struct Case {
        QString address;
        bool opens;
    };
    // The first two addresses lie under the account server's own base, over its given scheme and
    // over https. The others each break that: a foreign host, a private IP address, a local file,
    // a script, an address without scheme or host, and the region's host with a user name and
    // password in front.
    const Case cases[] = {
        {account + QStringLiteral("instructor/#/courseId/c-17/results"), true},
        {https.toString() + QStringLiteral("instructor/"), true},
        {QStringLiteral("https://evil.example.com/results"), false},
        {QStringLiteral("http://10.0.0.1/instructor/"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("instructor/relative"), false},
        {QStringLiteral("https://user:pw@") + https.host() + QStringLiteral("/instructor/"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // The answer must be in place before the click, as the click makes the controller ask for
        // it.
        post(QStringLiteral("config"), {{"signedUrl", c.address}});
        // Both lists grow across the cases, so each case counts from where the last one ended.
        const size_t before = opened.size();
        const qsizetype asked = signedCallbacks().size();
        itemTitled(controller.resultsMenu(), QStringLiteral("Biology 101"))->trigger();
        // Waiting for the request first shows that the server was really asked; otherwise a
        // refused case would also pass if the click had done nothing.
        ASSERT_TRUE(waitFor([&] { return signedCallbacks().size() == asked + 1; }, 20000));
        if (c.opens) {
            ASSERT_TRUE(waitFor([&] { return opened.size() == before + 1; }, 20000));
            // The address is opened exactly as answered, fragment included.
            EXPECT_EQ(opened.back(), QUrl(c.address));
        } else {
            spinFor(400);
            EXPECT_EQ(opened.size(), before);
        }
    }
}
