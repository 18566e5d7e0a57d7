#pragma once

#include <QFont>

// Fonts of the generated pictures. "Tahoma" is asked for by name; when
// fontconfig does not know it, the copy that Debian's fonts-wine installs is
// registered once; without it the default sans-serif face is used.
class OLChartFonts {
public:
    // "Tahoma" (or the sans-serif fallback) at the given size in points.
    static QFont tahoma(double pointSize);
    // The application's system font at the given size in points.
    static QFont systemFont(double pointSize);
    // Whether a face called "Tahoma" is available to the process.
    static bool hasTahoma();
};
