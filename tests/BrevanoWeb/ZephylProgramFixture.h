#pragma once

// The real "Brevano web" driven through its own windows against the hosted stand-in:
// selectors, waits and the fixture that starts it signed in and enters Zephyl mode.
// Shared by the offscreen program tests and the display tests.
#include "WebAppTestSupport.h"

#include "BVSettings/Settings/OLSettingsController.h"
#include "support/ProgramDriver.h"

#include <QJsonDocument>
#include <QRect>
#include <QSize>

#ifdef BW_PROGRAM

namespace zephylprogram {


inline const QString kBar = QStringLiteral("OLZephylFloatingWindow");
inline const QString kSessionWindow = QStringLiteral("mobileResponsesWindow");
inline const QString kDashboard = QStringLiteral("mainWindow");
// Generous: CI also runs the program under the sanitizers, several times slower.
inline constexpr int kStartMs = 60000;
inline constexpr int kWaitMs = 45000;

inline QJsonObject inBar(const QString &name) { return byName(name, kBar); }
inline QJsonObject inSessionWindow(const QString &name) { return byName(name, kSessionWindow); }

inline QString text(ProgramDriver &program, const QJsonObject &selector) { return program.widget(selector).value("text").toString(); }

inline bool waitForText(ProgramDriver &program, const QJsonObject &selector, const QString &expected, int timeoutMs = kWaitMs)
{
    return waitFor([&] { return text(program, selector) == expected; }, timeoutMs);
}

inline bool waitForEnabled(ProgramDriver &program, const QJsonObject &selector, int timeoutMs = kWaitMs)
{
    return waitFor([&] { return program.widget(selector).value("enabled").toBool(); }, timeoutMs);
}

inline QRect barFrame(ProgramDriver &program)
{
    const QJsonArray geometry = program.widget(byWindow(kBar)).value("geometry").toArray();
    return geometry.size() == 4 ? QRect(geometry[0].toInt(), geometry[1].toInt(), geometry[2].toInt(), geometry[3].toInt())
                                : QRect();
}

inline QSize barSize(ProgramDriver &program) { return barFrame(program).size(); }

inline bool waitForBarFrame(ProgramDriver &program, const QRect &frame)
{
    return waitFor([&] { return barFrame(program) == frame; }, kWaitMs);
}

inline std::string describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The bar's window reaches its size once its resize animation has run.
inline bool waitForBarSize(ProgramDriver &program, QSize size)
{
    return waitFor([&] { return barSize(program) == size; }, kWaitMs);
}

inline std::string describe(const QJsonValue &value)
{
    return value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString()
                            : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString();
}

inline int timesShown(const ProgramDriver &program, const QString &window)
{
    int shown = 0;
    for (const QJsonValue event : program.events())
        if (event.toObject().value("event") == "shown" && event.toObject().value("name") == window)
            ++shown;
    return shown;
}

class ZephylProgram : public HostedWebFixture {
protected:
    void SetUp() override
    {
        HostedWebFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The program starts signed in from a remembered sign-in.
        if (!storedCookiesWork())
            GTEST_SKIP() << "no hardware address to encrypt stored cookies";
        const auto settings = OLSettingsController::sharedInstance();
        settings->softwareSettings()->setRememberMe(true);
        settings->systemSettings()->setRememberedUserData(QList<QNetworkCookie>{signInCookie()});
        settings->softwareSettings()->setSupportsClickers(false);
        settings->softwareSettings()->setDefaultCourse(QString());
        settings->systemSettings()->setZephylRedozivPosition(QRectF());
        control("POST", "courses",
                {{"userId", "instructor-1"},
                 {"courses",
                  QJsonArray{QJsonObject{{"id", "c1"}, {"name", "Biology 101"}, {"isFavorite", false}, {"lmsType", ""}}}}});
    }

    void startSignedIn(ProgramDriver &program)
    {
        ASSERT_TRUE(program.start(kStartMs)) << program.diagnostics();
        ASSERT_TRUE(waitForText(program, byName("signInButton", kDashboard), "Sign Out", kStartMs)) << program.diagnostics();
        ASSERT_TRUE(waitForEnabled(program, byName("startZephylButton", kDashboard))) << program.diagnostics();
    }

    // From the dashboard's Start to the floating bar, through the session window's
    // course choice; returns the hosted session's ID.
    void enterZephyl(ProgramDriver &program, QString *sessionId)
    {
        const QStringList before = sessionIds();
        ASSERT_TRUE(program.click(byName("startZephylButton", kDashboard))) << program.diagnostics();
        ASSERT_TRUE(program.waitFor(byWindow(kSessionWindow), kWaitMs)) << program.diagnostics();
        EXPECT_TRUE(program.waitForGone(byWindow(kDashboard), kWaitMs));
        ASSERT_NO_FATAL_FAILURE(startSessionOnTheCourse(program, before, sessionId));
    }

    // In the session window: "Biology 101" and Start Session; the session is created,
    // the window closes and the bar floats. The new session is the one not in `before`.
    void startSessionOnTheCourse(ProgramDriver &program, const QStringList &before, QString *sessionId)
    {
        const QJsonObject course = inSessionWindow("coursePopUpButton");
        ASSERT_TRUE(waitFor(
            [&] {
                const QJsonObject popUp = program.widget(course);
                return popUp.value("enabled").toBool() && popUp.value("items").toArray().contains(QJsonValue("Biology 101"));
            },
            kWaitMs))
            << describe(program.widget(course)) << program.diagnostics();
        ASSERT_TRUE(program.choose(course, "Biology 101")) << program.diagnostics();
        ASSERT_TRUE(waitForEnabled(program, inSessionWindow("startButton"))) << program.diagnostics();
        ASSERT_TRUE(program.click(inSessionWindow("startButton"))) << program.diagnostics();

        // The session is created, the session window closes, the bar floats.
        ASSERT_TRUE(program.waitFor(byWindow(kBar), kWaitMs)) << program.diagnostics();
        EXPECT_TRUE(program.waitForGone(byWindow(kSessionWindow), kWaitMs));
        EXPECT_TRUE(program.find(byWindow(kDashboard)).isEmpty());
        ASSERT_TRUE(waitFor(
            [&] {
                for (const QJsonValue s : sessions())
                    if (!before.contains(s.toObject().value("id").toString())
                        && s.toObject().value("presenterConnected").toBool()) {
                        *sessionId = s.toObject().value("id").toString();
                        return true;
                    }
                return false;
            },
            kWaitMs))
            << describe(control("GET", "polling/state"));
    }

    // From the exit button through the end prompt's End back to the dashboard; a
    // session in which nothing was polled ends without the prompt.
    void exitWithEnd(ProgramDriver &program, const QString &sessionId, bool prompted = true)
    {
        const int shownBefore = timesShown(program, kSessionWindow);
        ASSERT_TRUE(program.click(inBar("exitButton"))) << program.diagnostics();
        ASSERT_TRUE(program.waitForGone(byWindow(kBar), kWaitMs));
        if (prompted) {
            const QJsonObject name = inSessionWindow("sessionNameTextField");
            ASSERT_TRUE(program.waitFor(name, kWaitMs)) << program.diagnostics();
            ASSERT_TRUE(program.setText(name, "Zephyl by the test")) << program.diagnostics();
            ASSERT_TRUE(waitForEnabled(program, inSessionWindow("endButton")));
            ASSERT_TRUE(program.click(inSessionWindow("endButton"))) << program.diagnostics();
        }
        ASSERT_TRUE(program.waitFor(byWindow(kDashboard), kWaitMs)) << program.diagnostics();
        EXPECT_EQ(timesShown(program, kSessionWindow) > shownBefore, prompted);
        EXPECT_TRUE(program.waitForGone(byWindow(kSessionWindow), kWaitMs));
        EXPECT_TRUE(program.find(byWindow(kBar)).isEmpty());
        EXPECT_TRUE(waitFor([&] { return !sessionIds().contains(sessionId); }, kWaitMs)) << sessionId.toStdString();
    }

    QJsonArray sessions() { return control("GET", "polling/state").value("sessions").toArray(); }
    QStringList sessionIds()
    {
        QStringList ids;
        for (const QJsonValue s : sessions())
            ids << s.toObject().value("id").toString();
        return ids;
    }
    QJsonObject session(const QString &id)
    {
        for (const QJsonValue s : sessions())
            if (s.toObject().value("id").toString() == id)
                return s.toObject();
        return {};
    }
    // The question open on the stand-in, as it received it.
    QString openQuestion(const QString &id)
    {
        return QString::fromUtf8(QJsonDocument(session(id).value("question").toObject()).toJson(QJsonDocument::Compact));
    }
    bool waitForOpenQuestion(const QString &id, const QString &part)
    {
        return waitFor([&] { return openQuestion(id).contains(part); }, kWaitMs);
    }
    QStringList kinds(const QString &id, const char *list)
    {
        QStringList kinds;
        for (const QJsonValue entry : session(id).value(QLatin1String(list)).toArray())
            kinds << entry.toObject().value("kind").toString();
        return kinds;
    }
    void simulate(const QString &id, int devices, bool join)
    {
        const QJsonObject reply = control("POST", "polling/simulate", {{"sessionId", id}, {"devices", devices}, {"join", join}});
        ASSERT_TRUE(reply.contains("runId")) << describe(reply);
    }
    // Pops up a menu by its button and chooses an item of it (or of a submenu).
    void chooseFromMenu(ProgramDriver &program, const QString &button, const QStringList &path)
    {
        ASSERT_TRUE(program.click(inBar(button))) << program.diagnostics();
        for (const QString &item : path) {
            // The item's menu may take a moment to pop up (a submenu opens after its item).
            ASSERT_TRUE(waitFor([&] { return program.trigger(item); }, kWaitMs))
                << item.toStdString() << ": " << program.lastError().toStdString();
        }
        EXPECT_TRUE(waitFor([&] { return !program.menu().value("ok").toBool(); }, kWaitMs));
    }
};

} // namespace zephylprogram

#endif
