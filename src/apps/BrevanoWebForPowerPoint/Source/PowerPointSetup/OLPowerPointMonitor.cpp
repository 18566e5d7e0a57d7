/*
 * Watches the workspace's application activations and reports those of a compatible PowerPoint.
 * The constructor remembers the process running at that moment and registers an observer; on each
 * matching activation the observer posts that PowerPoint became active, then compares process IDs
 * to detect a restart. The remembered ID is a shared atomic that the observer co-owns, so it does
 * not touch the monitor object itself.
 */
#include "PowerPointSetup/OLPowerPointMonitor.h"

#include "Extensions/OLRunningApplicationExtensions.h"
#include "platform/OLWorkspace.h"

namespace {

std::optional<OLRunningApplication> activatedPowerPoint(const OLNotification &notification)
{
    const QVariant entry = notification.userInfo.value(OLWorkspace::kApplicationKey);
    // canConvert alone would also accept types that merely convert, so the exact type is checked
    // as well.
    if (!entry.canConvert<OLRunningApplication>() || entry.metaType() != QMetaType::fromType<OLRunningApplication>())
        return std::nullopt;
    const auto application = entry.value<OLRunningApplication>();
    if (!OLRunningApplicationExtensions::isCompatibleVersionOfPowerPoint(application))
        return std::nullopt;
    return application;
}

qint64 runningPowerPointProcess()
{
    for (const OLRunningApplication &application : OLWorkspace::runningApplications())
        if (OLRunningApplicationExtensions::isCompatibleVersionOfPowerPoint(application))
            return application.processIdentifier;
    return 0;
}

} // namespace

qint64 OLPowerPointMonitor::runningProcess() { return runningPowerPointProcess(); }

// The capture reads m_knownProcess, so that member must stay declared before m_token.
OLPowerPointMonitor::OLPowerPointMonitor()
    : m_knownProcess(std::make_shared<std::atomic<qint64>>(runningPowerPointProcess())),
      m_token(OLWorkspace::notificationCenter().addObserver(
          OLWorkspace::kDidActivateApplicationNotification, [known = m_knownProcess](const OLNotification &notification) {
              const auto application = activatedPowerPoint(notification);
              if (!application)
                  return;
              OLNotificationCenter::defaultCenter().post(kNotificationPowerPointDidBecomeActive);
              const qint64 process = application->processIdentifier;
              const qint64 before = known->exchange(process);
              // From 0 to 500 is a first start and from 500 to 500 a plain return; only 500 to 720
              // posts a restart, with 720.
              if (before != 0 && process > 0 && process != before)
                  OLNotificationCenter::defaultCenter().post(kNotificationPowerPointRestarted, std::any(process));
          }))
{}

OLPowerPointMonitor::~OLPowerPointMonitor() { OLWorkspace::notificationCenter().removeObserver(m_token); }

void OLPowerPointMonitor::applicationActivated(const OLNotification &notification)
{
    if (activatedPowerPoint(notification))
        OLNotificationCenter::defaultCenter().post(kNotificationPowerPointDidBecomeActive);
}
