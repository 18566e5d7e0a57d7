/*
 * Checks that the application's support folder is "Osterlin/Brevano web" under the user's generic
 * data location, and that the chart, hotspot and analytics folders are direct children of it.
 */
#include "MainWindow/OLPaths.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

TEST(WebApplicationPaths, FoldersSitInsideOsterlinBrevanoWeb)
{
    const QString root =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Osterlin/Brevano web");
    // Both sides are cleaned, so a doubled or trailing slash does not count as a difference.
    EXPECT_EQ(QDir::cleanPath(OLPaths::appApplicationSupportDirectory()), QDir::cleanPath(root));
    EXPECT_EQ(OLPaths::zephylChartDirectory(), OLPaths::appApplicationSupportDirectory() + QStringLiteral("/ChartImages"));
    EXPECT_EQ(OLPaths::zephylHotspotImageDirectory(),
              OLPaths::appApplicationSupportDirectory() + QStringLiteral("/HotspotImages"));
    EXPECT_EQ(OLPaths::analyticsDirectory(), OLPaths::appApplicationSupportDirectory() + QStringLiteral("/Analytics"));
}
