#include "PowerPointSetup/OLPowerPointMonitor.h"

#include "Extensions/OLRunningApplicationExtensions.h"
#include "platform/OLWorkspace.h"

OLPowerPointMonitor::OLPowerPointMonitor()
    : m_token(OLWorkspace::notificationCenter().addObserver(OLWorkspace::kDidActivateApplicationNotification,
                                                            &OLPowerPointMonitor::applicationActivated))
{}

OLPowerPointMonitor::~OLPowerPointMonitor() { OLWorkspace::notificationCenter().removeObserver(m_token); }

void OLPowerPointMonitor::applicationActivated(const OLNotification &notification)
{
    const QVariant entry = notification.userInfo.value(OLWorkspace::kApplicationKey);
    if (!entry.canConvert<OLRunningApplication>() || entry.metaType() != QMetaType::fromType<OLRunningApplication>())
        return;
    if (OLRunningApplicationExtensions::isCompatibleVersionOfPowerPoint(entry.value<OLRunningApplication>()))
        OLNotificationCenter::defaultCenter().post(kNotificationPowerPointDidBecomeActive);
}
