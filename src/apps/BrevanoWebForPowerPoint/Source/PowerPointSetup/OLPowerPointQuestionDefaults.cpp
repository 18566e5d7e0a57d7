/*
 * Supplies the starting values of a new question by asking the current software settings on each
 * call, so a change there shows at the next read. Without a settings object each getter falls back
 * to a fixed value of its own. No call depends on an earlier one.
 */
#include "PowerPointSetup/OLPowerPointQuestionDefaults.h"

#include "BVSettings/Settings/OLSettingsController.h"

namespace {
// The settings object is replaced whole after a load from the server; each read takes
// the one in place at that moment.
std::shared_ptr<OLSoftwareSettings> settings() { return OLSettingsController::sharedInstance()->softwareSettings(); }
} // namespace

// Derived from showResults, so the two cannot disagree on one settings state; without settings
// afterPolling makes this true.
bool OLPowerPointQuestionDefaults::showResultsValue() const { return showResults() != OLShowResultsType::hide; }

OLShowResultsType OLPowerPointQuestionDefaults::showResults() const
{
    // The local shared pointer keeps this object alive through the read, even if the controller
    // swaps in another meanwhile.
    auto s = settings();
    return s ? s->showResults() : OLShowResultsType::afterPolling;
}

bool OLPowerPointQuestionDefaults::showCountdownTimer() const
{
    auto s = settings();
    return s && s->showCountdownTimer();
}

qint64 OLPowerPointQuestionDefaults::countdownTime() const
{
    auto s = settings();
    // The 60 stands in only for absent settings; a stored 0 is returned as it is.
    return s ? s->countdownTime() : 60;
}

OLChartValueFormatType OLPowerPointQuestionDefaults::chartValueFormat() const
{
    auto s = settings();
    return s ? s->chartValueFormat() : OLChartValueFormatType::percent;
}

bool OLPowerPointQuestionDefaults::showCorrectAnswerIndicators() const
{
    auto s = settings();
    return s && s->showCorrectAnswerIndicators();
}

bool OLPowerPointQuestionDefaults::useBulletsOnChart() const
{
    auto s = settings();
    // Unlike the other two switches, this one is on when there are no settings.
    return !s || s->useBulletsOnChart();
}

OLChartColorType OLPowerPointQuestionDefaults::chartColorType() const
{
    auto s = settings();
    return s ? s->chartColorType() : OLChartColorType::scheme;
}

QList<QColor> OLPowerPointQuestionDefaults::definedColors() const
{
    auto s = settings();
    return s ? s->definedColors() : OLSoftwareSettings::defaultChartColors();
}

QColor OLPowerPointQuestionDefaults::definedLabelColor() const
{
    auto s = settings();
    return s ? s->definedLabelColor() : QColor(Qt::black);
}
