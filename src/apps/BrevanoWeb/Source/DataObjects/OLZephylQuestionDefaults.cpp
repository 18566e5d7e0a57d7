/*
 * Supplies the default values for new questions, reading the result mode, countdown and chart
 * format from the software settings and falling back to fixed values when there are none.
 */
#include "DataObjects/OLZephylQuestionDefaults.h"

#include "BVSettings/Settings/OLSettingsController.h"

namespace {
// May be null; each caller tests it and then uses its own fallback.
std::shared_ptr<OLSoftwareSettings> settings() { return OLSettingsController::sharedInstance()->softwareSettings(); }

QColor rgb(int r, int g, int b) { return QColor::fromRgbF(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }
} // namespace

// Derived from showResults, so without settings it is true, as the fallback there is afterPolling.
bool OLZephylQuestionDefaults::showResultsValue() const { return showResults() != OLShowResultsType::hide; }

OLShowResultsType OLZephylQuestionDefaults::showResults() const
{
    auto s = settings();
    return s ? s->zephylResultsMode() : OLShowResultsType::afterPolling;
}

qint64 OLZephylQuestionDefaults::countdownTime() const
{
    auto s = settings();
    return s ? s->zephylCountdownTime() : 60;
}

OLChartValueFormatType OLZephylQuestionDefaults::chartValueFormat() const
{
    auto s = settings();
    return s ? s->zephylChartValueFormat() : OLChartValueFormatType::percent;
}

QList<QColor> OLZephylQuestionDefaults::definedColors() const
{
    return {rgb(80, 95, 181),  rgb(242, 141, 42), rgb(176, 101, 146), rgb(56, 151, 211),  rgb(167, 169, 170),
            rgb(249, 206, 88), rgb(30, 160, 136), rgb(28, 106, 143),  rgb(163, 164, 207), rgb(230, 231, 232)};
}

QList<QColor> OLZephylQuestionDefaults::definedWordCloudColors() const
{
    // Every defined colour but the two greys.
    const QList<QColor> all = definedColors();
    // Picks by position and leaves out 4 (167, 169, 170) and 9 (230, 231, 232). A change to the
    // order or length of definedColors must be matched here.
    return {all[0], all[1], all[2], all[3], all[5], all[6], all[7], all[8]};
}
