#include "BWA/BWALauncher.h"

#include "MainWindow/OLWebApplication.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSignIn/SignIn/OLSignInHandOver.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"
#include "platform/OLUserLock.h"

#include <QProcess>

namespace {
const QString kComponent = QStringLiteral("BWALauncher");
}

BWALauncher::BWALauncher(const QString &bwaLocation) : m_bwaLocation(bwaLocation), m_logger(OLLogger::sharedLogger()) {}

BWALauncher::~BWALauncher()
{
    // A child still running outlives the web application, as a program started from
    // the desktop would: its handle is let go without ending it.
    if (m_bwaProcess) {
        m_bwaProcess->disconnect(this);
        OLSignInHandOver::closeParentEnd(*m_bwaProcess);
        if (m_bwaProcess->state() != QProcess::NotRunning)
            m_bwaProcess->setParent(nullptr); // deliberately kept: destroying it would end the child
        else
            delete m_bwaProcess.data();
    }
}

void BWALauncher::launchBWA()
{
    // A child started now would outlive the quit that is under way.
    if (OLWebApplication::shared().isTerminating()) {
        m_logger->logMessage(QStringLiteral("Not launching Brevano web for PowerPoint during the quit"), kComponent,
                             OLLogLevel::info);
        return;
    }
    if (m_bwaProcess) {
        m_logger->logMessage(QStringLiteral("Brevano web for PowerPoint already running"), kComponent, OLLogLevel::info);
        return;
    }
    auto *process = new QProcess(this);
    m_bwaProcess = process;
    const QString launchPath =
        m_bwaLocation.isEmpty() ? QString() : OLString::stringByAppendingPathComponent(m_bwaLocation, kExecutable);
    if (launchPath.isEmpty()) {
        m_logger->logMessage(QStringLiteral("Brevano web for PowerPoint not found"), kComponent, OLLogLevel::info);
        OLAlertHandler::showAlert(kAppName, OLLocalizedString("Unable to launch Brevano web for PowerPoint", "alert message"));
        releaseProcess();
        return;
    }
    // The add-in application starts its own link with the clicker helper.
    OLClikraController::sharedController()->stopClikra();

    process->setProgram(launchPath);
    // The child shares the web application's terminal and input, as a task would.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    if (m_handOverCookies && !m_handOverCookies->isEmpty())
        OLSignInHandOver::attach(*process, *m_handOverCookies);

    connect(process, &QProcess::started, this, [this, process] {
        OLSignInHandOver::closeParentEnd(*process);
        OLWebApplication::shared().setActivationPolicy(OLActivationPolicy::accessory);
        emit childStarted(process->processId());
    });
    connect(process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) { childFinished(exitCode, status); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            childFailedToStart(process->errorString());
    });
    process->start();
}

void BWALauncher::childFinished(int exitCode, QProcess::ExitStatus status)
{
    m_logger->logMessage(QStringLiteral("Brevano web for PowerPoint exited"), kComponent, OLLogLevel::info);
    releaseProcess();
    emit childEnded(exitCode);
    // One copy per user: a child that found a copy running (started from the desktop, or
    // left from before) brought that one forward and ended at once. That copy is the
    // presenter's now; the dashboard stays, as it was before the press.
    if (status == QProcess::NormalExit && exitCode == 0 && OLUserLock::heldElsewhere(OLUserLock::addInApplicationLock())) {
        m_logger->logMessage(QStringLiteral("Brevano web for PowerPoint was already running; that copy was brought forward"),
                             kComponent, OLLogLevel::info);
        OLWebApplication::shared().setActivationPolicy(OLActivationPolicy::regular);
        if (OLSettingsController::sharedInstance()->softwareSettings()->supportsClickers())
            OLClikraController::sharedController()->startClikra();
        return;
    }
    OLQueue::main()->async([] { OLWebApplication::shared().terminate(nullptr); });
}

void BWALauncher::childFailedToStart(const QString &error)
{
    // The bundle is there but its program cannot run: the presenter hears of it, and
    // the clicker link handed over for nothing comes back.
    m_logger->logMessage(QStringLiteral("Brevano web for PowerPoint could not be started: ") + error, kComponent,
                         OLLogLevel::error);
    releaseProcess();
    if (OLSettingsController::sharedInstance()->softwareSettings()->supportsClickers())
        OLClikraController::sharedController()->startClikra();
    OLQueue::main()->async([] {
        OLAlertHandler::showAlert(kAppName, OLLocalizedString("Unable to launch Brevano web for PowerPoint", "alert message"));
    });
}

void BWALauncher::releaseProcess()
{
    if (!m_bwaProcess)
        return;
    QProcess *process = m_bwaProcess;
    m_bwaProcess = nullptr;
    OLSignInHandOver::closeParentEnd(*process);
    process->disconnect(this);
    process->deleteLater();
}
