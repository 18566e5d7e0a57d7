// Brevano web for PowerPoint: drives PowerPoint and polls its slides.
#include "AppDelegate.h"
#include "MainWindow/OLAddInApplication.h"
#include "MainWindow/OLAddInReport.h"
#include "MainWindow/OLSingleInstance.h"

#include "BVCrypto/Encryption/OLCryptoLibrary.h"
#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVUI/UI/Windows/OLDeferredIconStyle.h"
#include "BVUI/UI/Windows/OLProgramSignals.h"
#include "platform/OLPlatform.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <malloc.h>


int main(int argc, char **argv)
{
    // Its threads mostly wait (on PowerPoint, the network, a timer) and allocate little:
    // one arena of the allocator's for all of them, not one each, each holding its pages.
    mallopt(M_ARENA_MAX, 2);
    OLCryptoLibrary::keepStateUntilExit();
    const bool offscreen = OLProgramSignals::preparePlatform("Brevano web for PowerPoint");
    QApplication application(argc, argv);
    QApplication::setStyle(new OLDeferredIconStyle); // menu bars without every image plugin
    QApplication::setApplicationName(QStringLiteral("Brevano web for PowerPoint"));
    // Crash reports name the release they come from.
    QApplication::setApplicationVersion(OLBundleVersion::fullVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral("com.osterlin.Brevano-Web-Add-In"));
    // Only closing the toolbar window asks to quit.
    QApplication::setQuitOnLastWindowClosed(false);

    // A second copy touches nothing the running one uses: it brings that one forward.
    if (!OLSingleInstance::claim()) {
        const bool reached = OLSingleInstance::bringFirstCopyForward();
        std::printf("Brevano web for PowerPoint: already running; %s\n",
                    reached ? "its window was brought forward" : "the running copy did not answer");
        std::fflush(stdout);
        return 0;
    }
    OLPlatform::installShutdownHook();

    int status = 0;
    {
        AppDelegate delegate;
        OLProgramSignals::watchTerminationSignals(&delegate, [] { OLAddInApplication::shared().terminateForSystem(); });
        OLSingleInstance::listen([] {
            if (AppDelegate *running = AppDelegate::shared())
                running->bringWindowForward();
        });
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
        if (report) {
            report->check();
            if (report->failed())
                status = 1;
        }
    }
    OLPlatform::shutdown();
    return status;
}
