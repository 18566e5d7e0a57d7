#pragma once

#include <QImage>

// Pictures of the dashboard: the bundle's image when it has one, else drawn here.
namespace OLDashboardImages {
// The settings button's gear, white on transparent.
QImage settingsImage();
} // namespace OLDashboardImages
