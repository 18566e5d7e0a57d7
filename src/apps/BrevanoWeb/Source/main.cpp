// Brevano web: the dashboard and Zephyl polling.
#include "AppDelegate.h"
#include "MainWindow/OLWebApplication.h"
#include "MainWindow/OLDashboardReport.h"

#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVUI/UI/Web/OLWebEngineEnvironment.h"
#include "BVUI/UI/Windows/OLProgramSignals.h"
#include "platform/OLPlatform.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>
#include <cstdlib>


int main(int argc, char **argv)
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if ((!platform || !*platform) && !OLProgramSignals::hasDisplay()) {
        std::fprintf(stderr, "Brevano web: no display found; running on the offscreen platform.\n");
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        platform = "offscreen";
    }
    const bool offscreen = platform && QByteArray(platform) == "offscreen";
    // The web view's sandbox cannot run as root; it stays on for everyone else.
    OLWebEngineEnvironment::prepare();
    if (offscreen && !std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);

    // The web engine's start-up report is for its developers, not for the presenter's terminal.
    if (!std::getenv("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.debug=false\nqt.webenginecontext.info=false"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevano web"));
    // Crash reports name the release they come from.
    QApplication::setApplicationVersion(OLBundleVersion::fullVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral("com.osterlin.Brevano-Web"));
    // Closing the dashboard asks to quit; a hidden dashboard in Zephyl mode does not.
    QApplication::setQuitOnLastWindowClosed(false);
    OLPlatform::installShutdownHook();

    int status = 0;
    {
        AppDelegate delegate;
        OLProgramSignals::watchTerminationSignals(&delegate, [] { OLWebApplication::shared().terminate(nullptr); });
        std::unique_ptr<OLDashboardReport> report;
        if (offscreen)
            report = std::make_unique<OLDashboardReport>();
        QTimer::singleShot(0, &delegate, [&delegate, &report] {
            delegate.applicationDidFinishLaunching();
            // What the launch put up is reported at once, not at the report's next look.
            if (report)
                report->check();
        });
        status = QApplication::exec();
        if (report)
            report->check();
    }
    OLPlatform::shutdown();
    return status;
}
