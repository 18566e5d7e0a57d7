// Brevano web for PowerPoint: drives PowerPoint and polls its slides.
#include "AppDelegate.h"
#include "MainWindow/OLAddInApplication.h"
#include "MainWindow/OLAddInReport.h"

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
        std::fprintf(stderr, "Brevano web for PowerPoint: no display found; running on the offscreen platform.\n");
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        platform = "offscreen";
    }
    const bool offscreen = platform && QByteArray(platform) == "offscreen";
    // The sign-in page's web view: its sandbox cannot run as root; it stays on for everyone else.
    OLWebEngineEnvironment::prepare();
    if (offscreen && !std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    if (!std::getenv("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.debug=false\nqt.webenginecontext.info=false"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevano web for PowerPoint"));
    // Crash reports name the release they come from.
    QApplication::setApplicationVersion(OLBundleVersion::fullVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral("com.osterlin.Brevano-Web-Add-In"));
    // Only closing the toolbar window asks to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    OLPlatform::installShutdownHook();

    int status = 0;
    {
        AppDelegate delegate;
        OLProgramSignals::watchTerminationSignals(&delegate, [] { OLAddInApplication::shared().terminate(); });
        QObject::connect(&application, &QGuiApplication::applicationStateChanged, &delegate,
                         [&delegate](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive)
                                 delegate.applicationDidBecomeActive();
                             else
                                 delegate.applicationDidResignActive();
                         });
        std::unique_ptr<OLAddInReport> report;
        if (offscreen)
            report = std::make_unique<OLAddInReport>();
        QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
        status = QApplication::exec();
        if (report)
            report->check();
    }
    OLPlatform::shutdown();
    return status;
}
