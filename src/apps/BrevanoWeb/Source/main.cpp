// Brevano web: the dashboard and Zephyl polling.
#include "AppDelegate.h"
#include "MainWindow/OLWebApplication.h"
#include "MainWindow/OLDashboardReport.h"

#include "BVCrypto/Encryption/OLCryptoLibrary.h"
#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVUI/UI/Windows/OLFontPreload.h"
#include "BVUI/UI/Windows/OLProgramSignals.h"
#include "platform/OLPlatform.h"

#include <QApplication>
#include <QTimer>


int main(int argc, char **argv)
{
    OLCryptoLibrary::keepStateUntilExit();
    const bool offscreen = OLProgramSignals::preparePlatform("Brevano web");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevano web"));
    // Crash reports name the release they come from.
    QApplication::setApplicationVersion(OLBundleVersion::fullVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral("com.osterlin.Brevano-Web"));
    // Closing the dashboard asks to quit; a hidden dashboard in Zephyl mode does not.
    QApplication::setQuitOnLastWindowClosed(false);
    OLPlatform::installShutdownHook();
    // The dashboard's first label would read the font database on this thread; its
    // reading runs beside the start-up's first steps instead.
    OLFontPreload::begin();

    int status = 0;
    {
        AppDelegate delegate;
        OLProgramSignals::watchTerminationSignals(&delegate, [] { OLWebApplication::shared().terminateForSystem(); });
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
