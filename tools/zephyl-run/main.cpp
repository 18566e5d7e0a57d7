// brevano-zephyl-run: one whole Zephyl poll of Brevano web on the offscreen platform,
// against the hosted stand-in, as scripts/run does without a display. It drives the
// web application's own dashboard, session window and Zephyl bar in this process:
// Start Zephyl, a session on a course, a multiple-choice and a short-answer question
// answered by the stand-in's participants, each closed through review, then the exit
// with the end of the session. Prints the tallies and the paths of the result pictures.
// Usage: brevano-zephyl-run <control base URL> <output folder> [participants]
#include "AppDelegate.h"
#include "../RunToolSupport.h"
#include "Dashboard/OLDashboardViewController.h"
#include "DataObjects/OLZephylQuestionDefaults.h"
#include "MainWindow/OLMainWindowController.h"
#include "UI/OLWebScenes.h"
#include "Zephyl/OLQuestionMenuController.h"
#include "Zephyl/OLZephylFloatingWindow.h"
#include "Zephyl/OLZephylPollingSession.h"
#include "Zephyl/OLZephylViewController.h"
#include "Zephyl/OLZephylWindowController.h"

#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"
#include "BVDataObjects/DataObjects/Results/OLResult.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesContainerViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesCourseSelectionViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesEndSessionViewController.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/OLServerUserInfo.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLCookieStore.h"
#include "platform/OLNetwork.h"
#include "platform/OLPlatform.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkCookie>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Set once in main, before the first call that uses it, and always ends in "/", so the paths
// handed to control() start without one: "signIn", not "/signIn".
QString g_control;

QJsonObject control(const QByteArray &method, const QString &path, const QJsonObject &body = {})
{
    return RunTool::call(g_control, method, path, body);
}

using RunTool::say;
using RunTool::waitUntil;

int fail(const QString &message) { return RunTool::fail("brevano-zephyl-run", message); }

// Waits until the bar's count stops growing (the participants have answered), asking the
// stand-in for answers itself when none arrive on their own.
qint64 collectResponses(OLZephylViewController *bar, int participants)
{
    // Reads the number the bar shows rather than one from the session. Text that is not a plain
    // number, an empty label included, converts to 0 and so counts as no answer yet.
    auto count = [bar] { return bar->responseCountLabel()->text().toLongLong(); };
    // Participants get four seconds to answer on their own; only a count still at 0 after that
    // leads to the simulate request, so answers are not asked for on top of those already
    // arriving.
    if (!waitUntil([&] { return count() > 0; }, 4000)) {
        control("POST", "polling/simulate",
                {{"devices", participants}, {"ratePerSecond", 0}, {"kind", bar->property("kind").toString()}});
    }
    // -1 can't equal a real count, so the first pass always records the count and restarts the
    // clock.
    qint64 last = -1;
    QElapsedTimer stable;
    stable.start();
    // Ends when the full number has answered, or when a count above 0 has stood still for more
    // than 1.5 s. With 25 participants and 18 answers, it ends about 1.5 s after the 18th. A count
    // of 0 never passes as settled and waits out the 30 s. The outcome of the wait is ignored: the
    // caller gets whatever count is shown.
    waitUntil(
        [&] {
            const qint64 now = count();
            if (now != last) {
                last = now;
                stable.restart();
            }
            return now >= participants || (now > 0 && stable.elapsed() > 1500);
        },
        30000);
    return count();
}

// Runs one question from opening to tally. The caller passes in how the question is opened, as the
// two kinds start from different controls. False means only that the poll did not open or close in
// time; a poll that closed without responses still returns true, so the run goes on.
bool poll(OLZephylViewController *bar, const std::function<void()> &open, const QString &kind, int participants,
          const QString &outputFolder)
{
    auto session = OLZephylPollingSession::sharedSession();
    // A dynamic property carries the kind to collectResponses(), which reads it back for the
    // simulate request. It has to be set before that call, and each poll overwrites the previous
    // one's.
    bar->setProperty("kind", kind);
    open();
    // Polling alone is not enough: the same button closes the poll further down, so it must be
    // enabled too.
    if (!waitUntil([&] { return session->polling() && bar->pollingButton()->isEnabled(); }, 15000))
        return false;
    // Taken while the poll is open, so that the "no responses" line can still name the question if
    // the close leaves no last polled question.
    const auto polled = session->currentlyPolledQuestion();
    const qint64 counted = collectResponses(bar, participants);
    // While a poll runs, the polling button closes it; the wait below confirms this by the session
    // no longer polling.
    bar->buttonClicked(bar->pollingButton());
    if (!waitUntil([&] { return !session->polling() && bar->pollingButton()->isEnabled(); }, 15000))
        return false;
    // The polled copy of a close with responses holds them; its results are the tally.
    const auto question = session->lastPolledQuestion();
    const auto results = question ? question->results() : nullptr;
    if (!question || !results || question->responseCount() == 0) {
        say(QStringLiteral("%1 (%2): no responses").arg(polled ? polled->text() : QString(), kind));
        return true;
    }
    QStringList tally;
    for (const auto &row : results->results())
        tally << QStringLiteral("%1: %2").arg(row->name()).arg(row->count());
    // Prints the closed question's own response count beside the number the bar showed before the
    // close, so that a difference between the two can be seen in the output.
    say(QStringLiteral("%1 (%2): %3 responses, shown as %4 | %5")
            .arg(question->text(), kind)
            .arg(question->responseCount())
            .arg(counted)
            .arg(tally.join(QStringLiteral(", "))));
    // Short-answer results are a table of rows, not a chart.
    if (question->type() != OLQuestionType::multipleChoice)
        return true;
    const OLChartFileData picture = OLChartGenerator::sharedGenerator()->chartFile(
        results, question, true, question->chartValueFormat(), 0, QSizeF(1592, 972));
    // The generator gives a bare file name, resolved here against the output folder. An empty name
    // means there is no picture; the poll still counts as done.
    if (!picture.fileName.isEmpty())
        say(QStringLiteral("  result picture: %1").arg(QDir(outputFolder).absoluteFilePath(picture.fileName)));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QApplication is constructed, so this must come first. A
    // value already in the environment wins, which lets the run be watched on a real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt requires this attribute to be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    OLPlatform::installShutdownHook();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3 || arguments.size() > 4) {
        std::fprintf(stderr, "usage: brevano-zephyl-run <control base URL> <output folder> [participants]\n");
        return 2;
    }
    g_control = arguments[1].endsWith(QLatin1Char('/')) ? arguments[1] : arguments[1] + QLatin1Char('/');
    const QString outputFolder = QDir(arguments[2]).absolutePath();
    // Text that is no number converts to 0 and is raised to 1, as are 0 and negative values: "abc"
    // and "-5" both give 1. Left out, it is 25.
    const int participants = arguments.size() == 4 ? std::max(1, arguments[3].toInt()) : 25;
    // Declared outside the block below because the block's end destroys the window controller and
    // the delegate, in that order, before the platform is shut down.
    int status = 0;
    {
        // The web application's start-up parts that a poll needs.
        auto settings = OLSettingsController::sharedInstance();
        settings->registerDefaults();
        settings->softwareSettings()->setSupportsClickers(false);
        OLQuestionDefaults::setSharedDefaults(std::make_shared<OLZephylQuestionDefaults>());
        // The folder is made before the chart generator is loaded with it.
        QDir().mkpath(outputFolder);
        OLChartGenerator::sharedGenerator()->load(outputFolder);

        const QJsonArray regions = control("GET", QStringLiteral("regions?endpoint=production")).value("regions").toArray();
        const auto regionJson =
            regions.isEmpty() ? std::nullopt : OLJsonReader::parse(QJsonDocument(regions.first().toObject()).toJson());
        if (!regionJson)
            return fail(QStringLiteral("the stand-in at %1 gave no region").arg(g_control));
        // The region and the cookie and account below are shared state, put in place before any
        // window is created; the region and account are cleared again at the end.
        OLServerURLs::setCurrentRegion(OLRegion::fromJson(*regionJson));
        const QString cookieValue =
            control("POST", QStringLiteral("signIn"), {{"userId", "instructor-1"}}).value("value").toString();
        QNetworkCookie cookie("osterlin_session", cookieValue.toUtf8());
        cookie.setPath(QStringLiteral("/"));
        OLCookieStore::shared().setCookies({cookie}, QUrl(QStringLiteral("http://127.0.0.1/")));
        OLAccountInfo::sharedInfo()->setAccount(
            *OLJsonCoding::objectFromJsonString<OLServerUserInfoPtr>(QStringLiteral(R"({"id":"instructor-1"})")));
        // The name must stay the same as the one searched for in the course list below, and the
        // course must exist before the session window loads that list.
        control("POST", QStringLiteral("courses"),
                {{"userId", "instructor-1"},
                 {"append", true},
                 {"courses", QJsonArray{QJsonObject{
                                 {"id", "zephyl-demo"}, {"name", "Zephyl demo"}, {"isFavorite", false}, {"lmsType", ""}}}}});

        AppDelegate delegate;
        OLMainWindowController main;
        main.showWindow();
        OLDashboardViewController *dashboard = main.contentViewController();
        say(QStringLiteral("Zephyl: Start on the dashboard"));
        dashboard->buttonClicked(dashboard->startZephylButton());
        auto *container = qobject_cast<OLMobileResponsesContainerViewController *>(
            OLWebScenes::contentViewControllerOf(dashboard->mobileResponsesWindowController()));
        auto *pane = container ? container->courseSelectionViewController() : nullptr;
        if (!pane)
            return fail(QStringLiteral("the session window did not open"));
        // Filled in by the wait below and tested in place of its result; -1 means not found. The
        // loop has no early exit, so of several courses with this name the last is taken.
        int courseIndex = -1;
        waitUntil(
            [&] {
                for (int i = 0; i < pane->coursePopUpButton()->count(); ++i)
                    if (auto course = pane->courseOfItem(i); course && course->name == QLatin1String("Zephyl demo"))
                        courseIndex = i;
                return courseIndex >= 0;
            },
            15000);
        if (courseIndex < 0)
            return fail(QStringLiteral("the course list did not load"));
        pane->coursePopUpButton()->setCurrentIndex(courseIndex);
        // Setting the index from code does not emit the combo box's activated signal, as a user's
        // choice would, so the handler is called directly.
        pane->popUpChanged(pane->coursePopUpButton());
        if (!waitUntil([&] { return pane->startButton()->isEnabled(); }, 10000))
            return fail(QStringLiteral("the session could not be started"));
        pane->startButton()->click();
        // Asks the dashboard afresh on each call, since the bar's window controller may appear
        // only after the session has started; until then the cast gives null.
        auto barController = [&] { return qobject_cast<OLZephylWindowController *>(dashboard->zephylWindowController()); };
        if (!waitUntil([&] { return barController() && barController()->window()->isVisible(); }, 20000))
            return fail(QStringLiteral("the Zephyl bar did not open"));
        const auto current = OLMobileResponsesWebService::sharedInstance()->currentSession();
        say(QStringLiteral("Zephyl: session %1 on course \"Zephyl demo\"; the bar floats, the dashboard is hidden")
                .arg(current ? current->sessionId : QStringLiteral("?")));
        OLZephylViewController *bar = barController()->contentViewController();

        bool ok = poll(
            bar, [bar] { bar->buttonClicked(bar->pollingButton()); }, QStringLiteral("multipleChoice"), participants,
            outputFolder);
        // The second poll is skipped if the first failed to open or close.
        ok = ok
             && poll(
                 bar,
                 [bar] { bar->questionMenuController()->menuItemClicked(bar->questionMenuController()->shortAnswerMenuItem()); },
                 QStringLiteral("text"), participants, outputFolder);
        // Does not return here: the session is still ended below, and the failure is kept for the
        // exit status.
        if (!ok)
            status = fail(QStringLiteral("a poll did not open or close"));

        // The exit asks to end the session; the end pane's End ends it.
        auto *timer = new QTimer(&application);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [dashboard, timer] {
            auto *c = qobject_cast<OLMobileResponsesContainerViewController *>(
                OLWebScenes::contentViewControllerOf(dashboard->mobileResponsesWindowController()));
            auto *end = c ? c->endSessionViewController() : nullptr;
            // Each tick that finds the pane not yet open, not yet modal or its button disabled
            // does nothing and leaves the work to a later one.
            if (!end || !end->isVisible() || !c->isRunningEndSessionModal() || !end->endButton()->isEnabled())
                return;
            // Stopped before the click, so that events handled during the click can't bring a
            // second one.
            timer->stop();
            end->endButton()->click();
        });
        timer->start();
        bar->buttonClicked(bar->exitButton());
        if (!waitUntil([&] { return dashboard->window()->isVisible() && !delegate.zephylPolling(); }, 20000))
            status = fail(QStringLiteral("the session did not end"));
        else
            say(QStringLiteral("Zephyl: session ended, the dashboard is back; %1 questions left in the Zephyl session")
                    .arg(OLZephylPollingSession::sharedSession()->questionCount()));
        // Covers the case where the end pane never became ready. The timer belongs to the
        // application and outlives this block, while its handler uses the dashboard, so it must
        // not fire after the block ends.
        timer->stop();
        OLAccountInfo::sharedInfo()->setAccount(nullptr);
        OLServerURLs::setCurrentRegion(nullptr);
    }
    OLPlatform::shutdown();
    return status;
}
