#pragma once

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesContainerViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesStoryboard.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Windows/OLApplication.h"
#include "BVUI/UI/Windows/OLWindowController.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/OLServerUserInfo.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLCookieStore.h"
#include "platform/OLNetwork.h"
#include "platform/OLNotificationCenter.h"
#include "support/Outcome.h"
#include "support/StandinValues.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QImage>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Writes what a widget shows into the windows folder of the test output.
inline QImage renderWindow(QWidget *widget, const QString &name)
{
    // The image is returned with or without an output folder; only the PNG depends on
    // BV_TEST_OUTPUT_DIR.
    const QImage image = widget->grab().toImage();
#ifdef BV_TEST_OUTPUT_DIR
    const QString folder = QStringLiteral(BV_TEST_OUTPUT_DIR) + QStringLiteral("/windows");
    // mkpath also creates parent folders and succeeds when the folder is already there. The name
    // becomes the file name, so a second picture of the same name replaces the first.
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
#else
    (void)name;
#endif
    return image;
}

// Every notification of the given names, in order, with its object.
class NotificationRecorder {
public:
    // The callbacks capture this, so a recorder has to stay at its address while it observes. It
    // sees only what is posted after it was made, which is why tests create it before the action
    // they check.
    explicit NotificationRecorder(const QStringList &names)
    {
        for (const QString &name : names)
            m_guards.emplace_back(OLNotificationCenter::defaultCenter().addObserver(name, [this](const OLNotification &n) {
                // One lock covers both appends, so the same index in the two lists belongs to the
                // same notification even when posts come from several threads.
                std::lock_guard lock(m_mutex);
                m_names << n.name;
                m_objects.push_back(n.object);
            }));
    }
    QStringList names() const
    {
        std::lock_guard lock(m_mutex);
        return m_names;
    }
    // Goes through names(), which takes the lock itself. Locking here as well would deadlock,
    // because std::mutex is not recursive.
    int count(const QString &name) const { return int(names().count(name)); }
    std::any object(int index) const
    {
        std::lock_guard lock(m_mutex);
        // An index past the end gives an empty any, so a cast by pointer yields null there. The
        // index must not be negative.
        return index < int(m_objects.size()) ? m_objects[index] : std::any();
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_names;
    std::vector<std::any> m_objects;
    // Declared last so that it is destroyed first: the guards go while the mutex and the lists
    // their callbacks write to still exist.
    std::vector<OLObserverGuard> m_guards;
};

// Answers the custom alerts as they show: records title and message, presses the
// next scripted button (the first when the script has run out).
class AlertResponder {
public:
    struct Seen {
        QString title;
        QString message;
    };

    // Chooses the button of the n-th alert (0-based); may change the world first.
    using Chooser = std::function<int(int alertIndex)>;

    // Answering starts at construction. With a script of {1} the first alert gets its second
    // button and later alerts get their first.
    explicit AlertResponder(std::deque<int> presses = {}) : m_presses(std::move(presses)) { start(); }
    explicit AlertResponder(Chooser chooser) : m_chooser(std::move(chooser)) { start(); }
    std::vector<Seen> seen() const { return m_seen; }
    int count() const { return int(m_seen.size()); }
    // Adds to the end of the script. It has no effect on a responder made with a chooser, which is
    // asked instead of the script.
    void press(int button) { m_presses.push_back(button); }

private:
    void start()
    {
        m_timer = std::make_unique<QTimer>();
        m_timer->setInterval(5);
        // The lambda has no context object, but its connection ends with the timer, which the
        // responder owns, so it can't be called after the responder is gone.
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { answer(); });
        m_timer->start();
    }
    void answer()
    {
        const auto alert = OLAlertHandler::currentController();
        // An alert stays visible for some ticks after its button was pressed. Comparing with the
        // last one answered keeps it from being recorded and pressed twice.
        if (!alert || !alert->window() || !alert->window()->isVisible() || m_last.lock() == alert)
            return;
        // Set before the chooser and the click: either may run an event loop, and a timer tick
        // inside it must find this alert already taken.
        m_last = alert;
        m_seen.push_back({alert->window()->windowTitle(), alert->messageLabel() ? alert->messageLabel()->text() : QString()});
        int index = 0;
        if (m_chooser) {
            // The alert is already in m_seen, so count() - 1 is its own index: 0 for the first
            // alert, 1 for the second.
            index = m_chooser(count() - 1);
        } else if (!m_presses.empty()) {
            index = m_presses.front();
            m_presses.pop_front();
        }
        OLButton *buttons[] = {alert->button1(), alert->button2(), alert->button3()};
        // An index outside 0 to 2, or one whose button is null, leaves the alert open. It is not
        // tried again, since m_last already names it.
        if (index >= 0 && index < 3 && buttons[index])
            alert->buttonClicked(buttons[index]);
    }

    std::unique_ptr<QTimer> m_timer;
    std::deque<int> m_presses;
    Chooser m_chooser;
    std::vector<Seen> m_seen;
    std::weak_ptr<OLAlertWindowController> m_last; // a new alert may reuse a freed one's address
};

inline QByteArray jsonBytes(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// The hosted stand-in with a signed-in presenter whose region, cookie and account
// the clients use.
class SessionWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs after construction, so a derived fixture's standinArguments() is the one used
        // here.
        m_standin = std::make_unique<StandinProcess>(QStringLiteral(BV_HOSTED_STANDIN), standinArguments());
        // A failed ASSERT leaves only this function. GoogleTest then skips the test body but still
        // calls TearDown, which therefore has to cope with a setup that stopped halfway.
        ASSERT_TRUE(m_standin->isRunning()) << m_standin->output().toStdString();
        m_control = StandinControl(*m_standin);
        // Cleared before signing in, so that no cookie of an earlier test goes out with this one's
        // requests.
        OLCookieStore::shared().deleteAllCookies();
        OLMobileResponsesWebService::sharedInstance();
        const auto region = standinRegion(m_control);
        ASSERT_TRUE(region);
        OLServerURLs::setCurrentRegion(region);
        ASSERT_TRUE(m_control.signInAndStoreCookie());
        // An account is signed in, so settings go to the server.
        OLAccountInfo::sharedInfo()->setAccount(
            *OLJsonCoding::objectFromJsonString<OLServerUserInfoPtr>(QStringLiteral(R"({"id":"instructor-1"})")));
        auto settings = OLSettingsController::sharedInstance();
        settings->registerDefaults();
        settings->softwareSettings()->setDefaultCourse(QString());
        settings->softwareSettings()->setSupportsClickers(false);
        // The handler shares ownership of the counter, so a call that comes after the fixture is
        // gone still has a live integer to count in.
        m_terminations = std::make_shared<int>(0);
        OLApplication::setTerminateHandler([count = m_terminations] { ++*count; });
    }
    void TearDown() override
    {
        // The window goes first, so its panes don't react to the session end and the disconnect
        // that follow.
        m_window.reset();
        OLApplication::setTerminateHandler({});
        if (auto service = OLMobileResponsesWebService::sharedInstance(); service->isConnected()) {
            Outcome<bool> ended;
            service->endSession(QStringLiteral("teardown"), true, [ended] { ended.set(true); });
            // Waits at most five seconds and goes on either way, so an end request without an
            // answer delays the teardown but can't hang it.
            ended.wait(5000);
        }
        OLMobileResponsesWebService::sharedInstance()->atmosphereService()->disconnect();
        // Account, region and cookies are cleared only now because the end request above is still
        // made on behalf of the signed-in presenter.
        OLAccountInfo::sharedInfo()->setAccount(nullptr);
        OLServerURLs::setCurrentRegion(nullptr);
        OLCookieStore::shared().deleteAllCookies();
        spinFor(20);
    }

    // A derived fixture overrides this to start the process with other arguments. It is read once,
    // in SetUp.
    virtual QStringList standinArguments() const { return {}; }

    // The reply's object whatever its status (some tests read the stand-in's error replies).
    QJsonObject call(const QByteArray &method, const QString &path, const QByteArray &body = {})
    {
        return m_control.send(method, path, body).object();
    }
    // The default body is an empty object, sent as {}, so these requests carry valid JSON even
    // without fields.
    QJsonObject post(const QString &path, const QJsonObject &body = {}) { return call("POST", path, jsonBytes(body)); }
    QJsonObject get(const QString &path) { return call("GET", path); }
    void fault(const QJsonObject &rule) { post(QStringLiteral("faults"), rule); }
    // Logged requests of a service, optionally of one path (as fault rules match it).
    QJsonArray requests(const QString &service, const QString &path = {}) { return m_control.requests(service, path); }
    // The log keeps a request's body as a string, so it is parsed a second time here. A body that
    // isn't a JSON object gives an empty object.
    static QJsonObject bodyOf(const QJsonValue &entry)
    {
        return QJsonDocument::fromJson(entry.toObject().value(QStringLiteral("body")).toString().toUtf8()).object();
    }
    QJsonObject pollingSession(const QString &id)
    {
        for (const QJsonValue s : get(QStringLiteral("polling/state")).value(QStringLiteral("sessions")).toArray())
            if (s.toObject().value(QStringLiteral("id")).toString() == id)
                return s.toObject();
        return {};
    }
    void seedCourses(const QJsonArray &courses)
    {
        // The user id has to equal the account id set in SetUp, or the courses would belong to
        // somebody else.
        post(QStringLiteral("courses"), {{"userId", "instructor-1"}, {"courses", courses}});
    }
    static QJsonObject course(const QString &id, const QString &name)
    {
        return {{"id", id}, {"name", name}, {"isFavorite", false}, {"lmsType", ""}};
    }

    // Creates a session through the service as the course selection pane would.
    bool startSessionDirectly(const QString &sessionId = {}, const std::optional<OLServerCourse> &course = std::nullopt)
    {
        auto service = OLMobileResponsesWebService::sharedInstance();
        // Shared with the completions: one that comes after a timed-out wait finds it alive.
        Outcome<bool> authenticated;
        service->authenticate([authenticated](bool ok) { authenticated.set(ok); });
        // The wait comes first in the condition, so the value is read only after the completion
        // has delivered one.
        if (!authenticated.wait() || !authenticated.get()) {
            // ADD_FAILURE lets the function go on to return false, where ASSERT could not be used
            // because the result is not void. Callers stop on that false with ASSERT_TRUE; the
            // logged requests show how far things got.
            ADD_FAILURE() << "authentication failed: "
                          << QJsonDocument(requests(QStringLiteral("account"))).toJson().toStdString();
            return false;
        }
        Outcome<OLPXCreateSessionResult> result;
        service->createSession(sessionId, course, [result](OLPXCreateSessionResult r) { result.set(r); });
        const bool created = result.wait() && result.get() == OLPXCreateSessionResult::success;
        if (!created)
            ADD_FAILURE() << "session not created: " << QJsonDocument(requests(QStringLiteral("api"))).toJson().toStdString()
                          << QJsonDocument(requests(QStringLiteral("polling"))).toJson().toStdString();
        return created;
    }

    // The session window made from the storyboard, shown.
    OLMobileResponsesContainerViewController *openWindow(bool show = true)
    {
        // A second call destroys the earlier window controller. The pointer returned below belongs
        // to the controller held here and must not be used after m_window is reset.
        m_window = OLMobileResponsesStoryboard::instantiateSessionWindowController();
        if (!m_window)
            return nullptr;
        if (show)
            m_window->showWindow();
        // Null as well when the content is of another class, so callers check the result before
        // using it.
        return qobject_cast<OLMobileResponsesContainerViewController *>(m_window->contentViewController());
    }

    std::unique_ptr<StandinProcess> m_standin;
    StandinControl m_control;
    std::unique_ptr<OLWindowController> m_window;
    std::shared_ptr<int> m_terminations;
};
