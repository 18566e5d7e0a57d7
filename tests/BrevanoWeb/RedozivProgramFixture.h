#pragma once

// The real "Brevano web for PowerPoint" on a desktop of the test's own (an X server with a
// window manager, or a Wayland desktop) over the PowerPoint stand-in's slide show on that
// desktop: what the X11 and the Wayland Redoziv tests share.
#include "AddInProgramSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QProcessEnvironment>

#if defined(BWA_PROGRAM) && defined(BV_POWERPOINT_STANDIN) && defined(BV_POWERPOINT_SAMPLE_DECK) && defined(BV_OSASCRIPT_STANDIN) \
    && defined(BV_POWERPOINT_BUNDLE)

namespace addinprogram {

inline const QString kRedoziv = QStringLiteral("redozivWindowController");
inline const QString kToolbar = QStringLiteral("mainWindow");
inline const QJsonObject kToolbarButton = byName(QStringLiteral("mobileResponsesButton"), kToolbar);

// Signed in by itself, information slides sent, the Redoziv always on; PowerPoint runs on
// the desktop with the sample deck's first two slides.
class RedozivProgram : public AddInProgram {
protected:
    // Starts the desktop (false, with the reason, when it cannot).
    virtual bool startDesktop(QString *error) = 0;
    // What a program needs in its environment to show on the desktop.
    virtual void addDesktopTo(QProcessEnvironment &environment) const = 0;
    // Called for each window the session's start passes through (the toolbar, the session window).
    virtual void checkWindow(ProgramDriver &, const QString &) {}

    void SetUp() override
    {
        AddInProgram::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!rememberSignIn())
            GTEST_SKIP() << kNoStoredCookies;
        QString error;
        ASSERT_TRUE(startDesktop(&error)) << error.toStdString();
        const auto settings = OLSettingsController::sharedInstance();
        settings->softwareSettings()->setSendNonPollingSlides(true);
        // The bar stays on information slides too, so their picture is taken beside it.
        settings->softwareSettings()->setRedozivAlwaysVisible(true);
        useFreePowerPointSocketPort();
        usePowerPointStandin();
        // PowerPoint shows its slide show on the desktop: it inherits this process's
        // environment for the moment of its start.
        QProcessEnvironment environment;
        addDesktopTo(environment);
        QMap<QByteArray, QByteArray> saved;
        for (const QString &key : environment.keys()) {
            saved.insert(key.toUtf8(), qgetenv(key.toUtf8().constData()));
            qputenv(key.toUtf8().constData(), environment.value(key).toUtf8());
        }
        m_powerPoint = std::make_unique<StandinProcess>(QStringLiteral(BV_POWERPOINT_STANDIN),
                                                        QStringList{QStringLiteral("--bundle"), QStringLiteral(BV_POWERPOINT_BUNDLE)});
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
        ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
        m_powerPointControl = StandinControl(*m_powerPoint);
        ASSERT_TRUE(m_powerPointControl
                        .post(QStringLiteral("deck"), {{"slides", QJsonArray{sampleSlide(0), sampleSlide(1)}}, {"currentSlide", 1}})
                        .value("ok")
                        .toBool());
    }

    // The program on the desktop, signed in, its toolbar up.
    void startSignedIn(ProgramDriver &program)
    {
        addDesktopTo(program.environment());
        ASSERT_TRUE(program.start()) << program.diagnostics();
        // On a desktop the program reports nothing on its output: the toolbar tells.
        ASSERT_TRUE(waitFor([&] { return program.widget(kToolbarButton).value("enabled").toBool(); }, kWaitMs))
            << program.diagnostics();
    }

    // The program signed in, with a hosted session started from the toolbar; then the show
    // started on PowerPoint's side, the Redoziv in the toolbar's place.
    void startShow(ProgramDriver &program)
    {
        ASSERT_NO_FATAL_FAILURE(startSignedIn(program));
        ASSERT_NO_FATAL_FAILURE(showFromASession(program));
    }

    void showFromASession(ProgramDriver &program)
    {
        control("POST", QStringLiteral("courses"),
                {{"userId", "instructor-1"},
                 {"courses", QJsonArray{QJsonObject{{"id", "c-1"}, {"name", "Biology 101"}, {"isFavorite", false}, {"lmsType", ""}}}}});
        ASSERT_NO_FATAL_FAILURE(checkWindow(program, kToolbar));
        ASSERT_TRUE(program.click(kToolbarButton)) << program.diagnostics();
        const QString sessionWindow = QStringLiteral("mobileResponsesWindow");
        ASSERT_TRUE(program.waitFor(byWindow(sessionWindow), kWaitMs)) << program.diagnostics();
        ASSERT_NO_FATAL_FAILURE(checkWindow(program, sessionWindow));
        const QJsonObject course = byName(QStringLiteral("coursePopUpButton"), sessionWindow);
        ASSERT_TRUE(waitFor([&] { return program.widget(course).value("items").toArray().contains(QStringLiteral("Biology 101")); },
                            kWaitMs))
            << program.diagnostics();
        ASSERT_TRUE(program.choose(course, QStringLiteral("Biology 101"))) << program.diagnostics();
        const QJsonObject start = byName(QStringLiteral("startButton"), sessionWindow);
        ASSERT_TRUE(waitFor([&] { return program.widget(start).value("enabled").toBool(); }, kWaitMs)) << program.diagnostics();
        ASSERT_TRUE(program.click(start)) << program.diagnostics();
        ASSERT_TRUE(waitFor([&] { return program.widget(kToolbarButton).value("text").toString() == QStringLiteral("Information"); },
                            kWaitMs))
            << program.diagnostics();
        program.close(byWindow(sessionWindow));

        m_powerPointControl.post(QStringLiteral("events"), {{"supported", true}});
        m_powerPointControl.post(QStringLiteral("show/start"), {{"slide", 1}});
        ASSERT_TRUE(program.waitFor(byWindow(kRedoziv), kWaitMs)) << program.diagnostics();
        // The refresh's progress window goes a moment after the refresh.
        ASSERT_TRUE(program.waitForGone(byWindow(QStringLiteral("ProgressWindow")), kWaitMs)) << program.diagnostics();
    }

    std::unique_ptr<StandinProcess> m_powerPoint;
    StandinControl m_powerPointControl;
};

} // namespace addinprogram

#endif
