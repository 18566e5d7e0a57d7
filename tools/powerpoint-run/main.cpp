// brevano-powerpoint-run: one whole slide-show poll of Brevano web for PowerPoint on the
// offscreen platform, against the hosted and PowerPoint stand-ins, as scripts/run does
// without a display. The add-in application starts in this process as the program does
// (its settings prepared by brevano-run-setup), signs in, joins the PowerPoint stand-in
// and opens a hosted session; then the stand-in's slide show runs through the deck. On
// each question slide the Redoziv opens polling by itself, the stand-in's participants
// answer, and the add-in's end-polling message closes the poll. Prints per slide the
// tally and the macros and pictures that reached PowerPoint; the pictures are copied
// into the output folder.
// Usage: brevano-powerpoint-run <hosted control URL> <PowerPoint control URL> <output folder> [participants]
//        [--clicker-helper <program>] (the clicker-receiver helper the application starts)
#include "AppDelegate.h"
#include "../RunToolSupport.h"
#include "MainWindow/OLAddInApplication.h"
#include "MainWindow/OLAddInReport.h"
#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "PowerPointSetup/OLPowerPointSocketServer.h"
#include "PowerPointSetup/OLPowerPointProxy.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResult.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVUI/UI/Windows/OLModalSession.h"
#include "platform/OLBundle.h"
#include "platform/OLNetwork.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLPlatform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <functional>

namespace {

using RunTool::call;
using RunTool::say;
// Set once a modal window came up: nobody answers it here, so the run ends with an error.
std::atomic<bool> g_modalWindowSeen{false};

// Every wait of the run gives up at once when a modal window came up.
bool waitUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    return RunTool::waitUntil([&] { return g_modalWindowSeen || predicate(); }, timeoutMs) && !g_modalWindowSeen;
}

int fail(const QString &message) { return RunTool::fail("brevano-powerpoint-run", message); }

// The run's own bundle folder: the program's Info.plist and resources (links), and the
// clicker helper as "Clikra.app", where the application looks for it. Empty on failure.
QString runBundle(const QString &folder, const QString &programBundle, const QString &helper)
{
    const QString app = QDir(folder).filePath(QStringLiteral("Brevano web for PowerPoint.app"));
    QDir(app).removeRecursively();
    const QString helperFolder = app + QStringLiteral("/Contents/Resources/Clikra.app/Contents/MacOS");
    if (!QDir().mkpath(helperFolder)
        || !QFile::copy(programBundle + QStringLiteral("/Contents/Info.plist"), app + QStringLiteral("/Contents/Info.plist")))
        return {};
    const QDir resources(programBundle + QStringLiteral("/Contents/Resources"));
    for (const QString &entry : resources.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (!QFile::link(resources.filePath(entry), app + QStringLiteral("/Contents/Resources/") + entry))
            return {};
    if (!QFile::link(QFileInfo(helper).absoluteFilePath(), helperFolder + QStringLiteral("/Clikra")))
        return {};
    return app;
}

QString withSlash(const QString &url) { return url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/'); }

// The Redoziv's window while the toolbar shows it, and the bar's response counter in it.
QWidget *redozivWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("redozivWindowController"))
            return widget;
    return nullptr;
}

QLabel *responseCountLabel()
{
    QWidget *window = redozivWindow();
    return window ? window->findChild<QLabel *>(QStringLiteral("responseCountLabel")) : nullptr;
}

// What the participants send for a question: the hosted stand-in's simulation kinds.
QString simulationKind(const OLQuestion &question)
{
    switch (question.type()) {
    case OLQuestionType::shortAnswer:
    case OLQuestionType::wordCloud:
        return QStringLiteral("text");
    case OLQuestionType::numericResponse:
        return QStringLiteral("numeric");
    case OLQuestionType::hotSpot:
        return QStringLiteral("hotspot");
    default:
        return QStringLiteral("multipleChoice");
    }
}

// Says on stderr which windows come up, once each, with their texts: an alert there waits
// for a presenter that the offscreen run does not have.
void reportWindows(QObject *owner)
{
    auto *timer = new QTimer(owner);
    timer->setInterval(500);
    QObject::connect(timer, &QTimer::timeout, [seen = QList<QPointer<QWidget>>()]() mutable {
        if (QWidget *modal = OLAddInReport::waitingModalWindow(); modal && !g_modalWindowSeen) {
            g_modalWindowSeen = true;
            std::fprintf(stderr, "brevano-powerpoint-run: modal window %s waits for an answer: %s\n",
                         qPrintable(modal->objectName()), qPrintable(OLAddInReport::describeWindow(modal)));
            OLModalSession::refuseNewSessions(true);
            modal->close();
        }
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || seen.contains(window))
                continue;
            seen.append(window);
            QStringList texts;
            for (const QLabel *label : window->findChildren<QLabel *>())
                if (label->isVisible() && !label->text().isEmpty())
                    texts << label->text();
            std::fprintf(stderr, "brevano-powerpoint-run: window %s: %s\n", qPrintable(window->objectName()),
                         qPrintable(texts.join(QStringLiteral(" | "))));
        }
    });
    timer->start();
}

class PowerPointRun {
public:
    PowerPointRun(QString hosted, QString powerPoint, QString outputFolder, int participants, bool clickers)
        : m_hosted(std::move(hosted)), m_powerPoint(std::move(powerPoint)), m_outputFolder(std::move(outputFolder)),
          m_participants(participants), m_clickers(clickers)
    {
    }

    int run();

private:
    bool startApplication();
    bool openHostedSession();
    void keepHotSpotPictures(const QJsonArray &slides);
    bool startSlideShow();
    // One slide of the show: polled when it holds a question. False when a poll did not
    // open or close.
    bool showSlide(int index, const QJsonObject &slide);
    qint64 collectResponses(const OLQuestion &question);
    QStringList reportMacros(int index);
    void endSlideShowAndSession();

    QJsonObject powerPoint(const QByteArray &method, const QString &path, const QJsonObject &body = {}) const
    {
        return call(m_powerPoint, method, path, body);
    }

    QString m_hosted;
    QString m_powerPoint;
    QString m_outputFolder;
    int m_participants;
    bool m_clickers;
    std::shared_ptr<std::atomic<bool>> m_slideShowStarted = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> m_slideShowEnded = std::make_shared<std::atomic<bool>>(false);
    std::vector<OLObserverGuard> m_observers;
};

bool PowerPointRun::startApplication()
{
    auto &centre = OLNotificationCenter::defaultCenter();
    m_observers.emplace_back(centre.addObserver(OLPowerPointProxy::kSlideShowStartedNotification,
                                                [started = m_slideShowStarted](const OLNotification &) { *started = true; }));
    m_observers.emplace_back(centre.addObserver(kNotificationSlideShowEnded,
                                                [ended = m_slideShowEnded](const OLNotification &) { *ended = true; }));
    auto signedIn = std::make_shared<std::atomic<bool>>(false);
    for (const QString &name : {kNotificationUserSignedIn, kNotificationUserAutoSignedIn})
        m_observers.emplace_back(centre.addObserver(name, [signedIn](const OLNotification &) { *signedIn = true; }));
    AppDelegate::shared()->applicationDidFinishLaunching();
    // Without a clicker helper beside the run, its missing-helper alert would wait for a
    // presenter. Set once the start-up has registered its defaults, before the sign-in,
    // which waits for the hosted service's regions.
    const auto software = [] { return OLSettingsController::sharedInstance()->softwareSettings(); };
    software()->setSupportsClickers(m_clickers);
    if (!waitUntil([&] { return OLAccountInfo::sharedInfo()->account() != nullptr && *signedIn; }, 60000))
        return false;
    // The sign-in takes the account's stored settings, which an earlier run (the program's
    // own, with clickers off) may have left otherwise: the run's choice is put back, and the
    // clicker link follows it as the preferences window would have it.
    if (software()->supportsClickers() != m_clickers) {
        software()->setSupportsClickers(m_clickers);
        if (m_clickers)
            OLClikraController::sharedController()->startClikra();
        else
            OLClikraController::sharedController()->stopClikra();
    }
    say(m_clickers ? QStringLiteral("Clickers are on: the clicker helper's stand-in runs beside the application")
                   : QStringLiteral("Clickers are off in this run"));
    const auto account = OLAccountInfo::sharedInfo()->account();
    say(QStringLiteral("Brevano web for PowerPoint: signed in as %1 %2").arg(account->firstName(), account->lastName()));
    // PowerPoint was started with the add-in, which was told to send its messages to this
    // application's socket.
    const auto server = OLPowerPointMessenger::sharedMessenger()->socketServer();
    if (!server || !waitUntil(
                       [&] {
                           const QJsonObject channel = powerPoint("GET", QStringLiteral("state")).value("channel").toObject();
                           return channel.value("useSocket").toBool() && channel.value("port").toInt() == server->listeningPort();
                       },
                       60000))
        return false;
    say(QStringLiteral("PowerPoint: the add-in answers the application over its socket"));
    return true;
}

bool PowerPointRun::openHostedSession()
{
    const auto service = OLMobileResponsesWebService::sharedInstance();
    auto authenticated = std::make_shared<std::atomic<int>>(0);
    service->authenticate([authenticated](bool ok) { *authenticated = ok ? 1 : 2; });
    if (!waitUntil([&] { return *authenticated != 0; }, 20000) || *authenticated != 1)
        return false;
    auto created = std::make_shared<std::atomic<int>>(-1);
    service->createSession(QStringLiteral("PPT-RUN"), std::nullopt,
                           [created](OLPXCreateSessionResult result) { *created = int(result); });
    if (!waitUntil([&] { return *created >= 0; }, 20000) || *created != int(OLPXCreateSessionResult::success))
        return false;
    if (!waitUntil([&] { return service->isConnected(); }, 20000))
        return false;
    const auto session = service->currentSession();
    say(QStringLiteral("Hosted session %1 connected; %2 participants answer").arg(session ? session->sessionId : QStringLiteral("?")).arg(m_participants));
    return true;
}

void PowerPointRun::keepHotSpotPictures(const QJsonArray &slides)
{
    // A hot-spot slide's picture is kept where the application put it when the slide was
    // made; for the sample deck it is PowerPoint's own drawing of the slide.
    const QString folder = OLGlobalPaths::powerPoint2016HotSpotImagesDirectory();
    QDir().mkpath(folder);
    for (int index = 1; index <= slides.size(); ++index) {
        const QJsonObject slide = slides[index - 1].toObject();
        if (slide.value("type").toString() != QLatin1String("HotSpot"))
            continue;
        const QString path = QDir(folder).filePath(
            OLString::unhyphenatedUUIDRepresentation(slide.value("guid").toString()).toUpper() + QStringLiteral(".png"));
        if (QFileInfo::exists(path))
            continue;
        powerPoint("POST", QStringLiteral("deck"), {{"currentSlide", index}});
        powerPoint("POST", QStringLiteral("show/picture"), {{"path", path}});
    }
    powerPoint("POST", QStringLiteral("deck"), {{"currentSlide", 1}});
}

bool PowerPointRun::startSlideShow()
{
    // The add-in reports PowerPoint's events; the show starts on PowerPoint's side, which
    // refreshes the slides and shows the Redoziv.
    powerPoint("POST", QStringLiteral("events"), {{"supported", true}});
    powerPoint("POST", QStringLiteral("show/start"), {{"slide", 1}});
    if (!waitUntil([this] { return m_slideShowStarted->load(); }, 90000))
        return false;
    const auto session = OLPowerPointPollingSession::sharedSession();
    const bool bar = waitUntil([] { return redozivWindow() != nullptr; }, 10000);
    // Over TCP the slides' messages may be handled after the refresh's end.
    qsizetype questions = 0;
    waitUntil(
        [&] {
            std::lock_guard lock(session->threadLock());
            questions = session->questions().size();
            return questions > 0;
        },
        5000);
    say(QStringLiteral("Slide show started from PowerPoint: %1 questions refreshed; %2")
            .arg(questions)
            .arg(bar ? QStringLiteral("the Redoziv floats over the show") : QStringLiteral("no Redoziv")));
    return bar;
}

qint64 PowerPointRun::collectResponses(const OLQuestion &question)
{
    const auto session = OLPowerPointPollingSession::sharedSession();
    auto count = [&] {
        QLabel *label = responseCountLabel();
        return label ? label->text().toLongLong() : 0;
    };
    // Participants of a stand-in started with them answer by themselves; others are asked.
    if (!waitUntil([&] { return session->responseCountForCurrentlyPolledQuestion() > 0; }, 4000))
        call(m_hosted, "POST", QStringLiteral("polling/simulate"),
             {{"devices", m_participants}, {"ratePerSecond", 0}, {"kind", simulationKind(question)}});
    qint64 last = -1;
    QElapsedTimer stable;
    stable.start();
    waitUntil(
        [&] {
            const qint64 now = session->responseCountForCurrentlyPolledQuestion();
            if (now != last) {
                last = now;
                stable.restart();
            }
            return now >= m_participants || (now > 0 && stable.elapsed() > 1500);
        },
        30000);
    // The bar's counter follows within its pace.
    waitUntil([&] { return count() == session->responseCountForCurrentlyPolledQuestion(); }, 2000);
    return count();
}

QStringList PowerPointRun::reportMacros(int index)
{
    QStringList macros;
    int pictureNumber = 0;
    const QJsonArray entries = powerPoint("GET", QStringLiteral("log")).value("entries").toArray();
    for (const QJsonValue value : entries) {
        const QJsonObject entry = value.toObject();
        const QString macro = entry.value("macro").toString();
        if (macro.isEmpty())
            continue;
        macros << macro;
        const QJsonObject picture = entry.value("picture").toObject();
        if (picture.isEmpty())
            continue;
        const QString source = picture.value("path").toString();
        const QString kept =
            QDir(m_outputFolder).filePath(QStringLiteral("slide-%1-%2-%3.png").arg(index).arg(++pictureNumber).arg(macro));
        QFile::remove(kept);
        const bool copied = QFile::copy(source, kept);
        say(QStringLiteral("  picture (%1): %2, %3x%4%5")
                .arg(macro, copied ? kept : source)
                .arg(picture.value("width").toInt())
                .arg(picture.value("height").toInt())
                .arg(picture.value("ok").toBool() ? QString() : QStringLiteral(", does not decode")));
    }
    return macros;
}

bool PowerPointRun::showSlide(int index, const QJsonObject &slide)
{
    const auto session = OLPowerPointPollingSession::sharedSession();
    const auto proxy = OLPowerPointProxy::sharedProxy();
    powerPoint("POST", QStringLiteral("log/clear"));
    if (index > 1) {
        powerPoint("POST", QStringLiteral("show/next"));
        waitUntil(
            [&] {
                const auto info = proxy->currentSlideInfo();
                return info && info->slideIndex.toInt() == index;
            },
            10000);
    }
    const QString title = slide.value("title").toString();
    const auto question = session->question(OLString::hyphenatedUUIDRepresentation(slide.value("guid").toString()).toLower());
    if (!question) {
        // An information slide: the bar hides unless it is kept visible.
        waitUntil([] { QWidget *w = redozivWindow(); return w && !w->isVisible(); }, 2000);
        QWidget *window = redozivWindow();
        say(QStringLiteral("Slide %1 \"%2\": information slide; the Redoziv is %3")
                .arg(index)
                .arg(title, window && window->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden")));
        return true;
    }
    // A question slide without results: the bar opens polling by itself.
    if (!waitUntil([&] { return session->polling(); }, 15000)) {
        say(QStringLiteral("Slide %1 \"%2\": polling did not open").arg(index).arg(title));
        return false;
    }
    const qint64 shown = collectResponses(*question);
    // The add-in's end-polling message (21) closes the poll.
    powerPoint("POST", QStringLiteral("send"), {{"id", 21}, {"payload", ""}});
    if (!waitUntil([&] { return !session->polling(); }, 20000)) {
        say(QStringLiteral("Slide %1 \"%2\": polling did not close").arg(index).arg(title));
        return false;
    }
    session->waitForSlideUpdates();
    // The final pictures go out after the close: give them a moment to reach PowerPoint.
    waitUntil([] { return false; }, 1000);
    const auto polled = session->lastPolledQuestion();
    const auto results = polled ? polled->results() : nullptr;
    QStringList tally;
    if (results)
        for (const auto &row : results->results())
            tally << QStringLiteral("%1: %2").arg(row->name()).arg(row->count());
    say(QStringLiteral("Slide %1 \"%2\": %3 responses, the Redoziv counted %4 | %5")
            .arg(index)
            .arg(question->text())
            .arg(polled ? polled->responseCount() : 0)
            .arg(shown)
            .arg(tally.isEmpty() ? QStringLiteral("no tally") : tally.join(QStringLiteral(", "))));
    const QStringList macros = reportMacros(index);
    say(QStringLiteral("  macros: %1").arg(macros.join(QStringLiteral(", "))));
    return true;
}

void PowerPointRun::endSlideShowAndSession()
{
    powerPoint("POST", QStringLiteral("show/end"));
    waitUntil([this] { return m_slideShowEnded->load() && !redozivWindow(); }, 15000);
    const auto service = OLMobileResponsesWebService::sharedInstance();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    service->endSession(QString(), true, [ended] { *ended = true; });
    waitUntil([&] { return ended->load(); }, 20000);
    say(QStringLiteral("Slide show ended, the toolbar is back; the hosted session ended"));
}

int PowerPointRun::run()
{
    QDir().mkpath(m_outputFolder);
    if (!startApplication())
        return fail(QStringLiteral("the application did not sign in or reach PowerPoint"));
    if (!openHostedSession())
        return fail(QStringLiteral("no hosted session could be opened"));
    const QJsonArray slides = powerPoint("GET", QStringLiteral("state")).value("slides").toArray();
    if (slides.isEmpty())
        return fail(QStringLiteral("the PowerPoint stand-in holds no deck"));
    keepHotSpotPictures(slides);
    if (!startSlideShow())
        return fail(QStringLiteral("the slide show did not start with the Redoziv"));
    int status = 0;
    for (int index = 1; index <= slides.size(); ++index)
        if (!showSlide(index, slides[index - 1].toObject()))
            status = 1;
    endSlideShowAndSession();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevano web for PowerPoint"));
    QApplication::setQuitOnLastWindowClosed(false);
    OLPlatform::installShutdownHook();
    QStringList arguments = QCoreApplication::arguments();
    QString helper;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--clicker-helper")); at > 0 && at + 1 < arguments.size()) {
        helper = arguments.takeAt(at + 1);
        arguments.removeAt(at);
    }
    if (arguments.size() < 4 || arguments.size() > 5) {
        std::fprintf(stderr, "usage: brevano-powerpoint-run <hosted control URL> <PowerPoint control URL> <output folder> "
                             "[participants] [--clicker-helper <program>]\n");
        return 2;
    }
    const QString outputFolder = QDir(arguments[3]).absolutePath();
    // The program's bundle, for the resources the start-up copies and reads; with a clicker
    // helper, a bundle of the run's own that holds it.
    QString bundle = QStringLiteral(BWA_BUNDLE_PATH);
    if (!helper.isEmpty()) {
        QDir().mkpath(outputFolder);
        bundle = runBundle(outputFolder, bundle, helper);
        if (bundle.isEmpty())
            return fail(QStringLiteral("the run's bundle with the clicker helper could not be made"));
    }
    OLBundle::setMain(OLBundle::fromPath(bundle));
    const int participants = arguments.size() == 5 ? std::max(1, arguments[4].toInt()) : 25;
    int status = 0;
    {
        AppDelegate delegate;
        reportWindows(&delegate);
        // The run ends the application itself once the show is over.
        OLAddInApplication::setExitFunction([](int) {});
        PowerPointRun run(withSlash(arguments[1]), withSlash(arguments[2]), outputFolder, participants,
                          !helper.isEmpty());
        status = run.run();
        if (g_modalWindowSeen) {
            std::fprintf(stderr, "brevano-powerpoint-run: the run ends: a modal window waited for an answer\n");
            status = 1;
        }
        OLAddInApplication::shared().terminate();
    }
    OLPlatform::shutdown();
    return status;
}
