/*
 * Supplies chart fonts at a usable point size. Both font getters pass their size through the same
 * clamp, and the choice of face rests on a single lookup whose answer is kept for the process.
 */
#include "BVCharts/Charts/OLChartFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cmath>
#include <mutex>

namespace {
const QString kTahoma = QStringLiteral("Tahoma");
const QString kWineTahomaPath = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");

double sanePointSize(double size)
{
    // Qt refuses sizes at or below 0; tiny sizes still lay out.
    if (!std::isfinite(size) || size < 0.01)
        return 0.01;
    // Caps the size at 10000; NaN and infinities never reach this line, since the check above
    // turns them into 0.01.
    return std::min(size, 10000.0);
}

bool registerTahoma()
{
    static std::once_flag once;
    static bool available = false;
    // Runs once per process, so the first call has to come after the QGuiApplication exists; an
    // earlier one fixes the answer at false.
    std::call_once(once, [] {
        if (!QGuiApplication::instance())
            return;
        if (QFontDatabase::families().contains(kTahoma, Qt::CaseInsensitive)) {
            available = true;
            return;
        }
        if (QFile::exists(kWineTahomaPath) && QFontDatabase::addApplicationFont(kWineTahomaPath) >= 0)
            available = QFontDatabase::families().contains(kTahoma, Qt::CaseInsensitive);
    });
    return available;
}
} // namespace

bool OLChartFonts::hasTahoma() { return registerTahoma(); }

QFont OLChartFonts::tahoma(double pointSize)
{
    QFont font(registerTahoma() ? kTahoma : QStringLiteral("sans-serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(sanePointSize(pointSize));
    return font;
}

QFont OLChartFonts::systemFont(double pointSize)
{
    QFont font = QGuiApplication::instance() ? QGuiApplication::font() : QFont();
    font.setPointSizeF(sanePointSize(pointSize));
    return font;
}
