/*
 * Pairs a settable implementation of the defaults interface with access to the one object
 * currently in use. Readers get that object as an OLQuestionDefaultsProtocol, which has getters
 * only; the setters exist on this class alone, so an application that customises values fills in
 * its own instance and then installs it. Installing another object affects later sharedDefaults()
 * calls, while changing an installed instance shows through at once, because the slot shares the
 * object and does not copy it.
 */
#pragma once

#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaultsProtocol.h"

#include <memory>

// The built-in question defaults, and the process-wide slot that every model object reads
// its starting values from.
class OLQuestionDefaults : public OLQuestionDefaultsProtocol {
public:
    // Gives both colour lists a single entry, opaque black, and the label the same colour; the
    // other settings start from the member initialisers.
    OLQuestionDefaults();

    // The installed defaults: the built-in ones until an application installs its own.
    static std::shared_ptr<OLQuestionDefaultsProtocol> sharedDefaults();
    // Installs another defaults object; objects made afterwards read it. A null pointer
    // puts new built-in defaults in place.
    static void setSharedDefaults(const std::shared_ptr<OLQuestionDefaultsProtocol> &defaults);

    bool showResultsValue() const override { return m_showResultsValue; }
    void setShowResultsValue(bool value) { m_showResultsValue = value; }
    OLShowResultsType showResults() const override { return m_showResults; }
    void setShowResults(OLShowResultsType value) { m_showResults = value; }
    bool showCountdownTimer() const override { return m_showCountdownTimer; }
    void setShowCountdownTimer(bool value) { m_showCountdownTimer = value; }
    qint64 countdownTime() const override { return m_countdownTime; }
    void setCountdownTime(qint64 value) { m_countdownTime = value; }
    OLChartValueFormatType chartValueFormat() const override { return m_chartValueFormat; }
    void setChartValueFormat(OLChartValueFormatType value) { m_chartValueFormat = value; }
    bool showCorrectAnswerIndicators() const override { return m_showCorrectAnswerIndicators; }
    void setShowCorrectAnswerIndicators(bool value) { m_showCorrectAnswerIndicators = value; }
    bool useBulletsOnChart() const override { return m_useBulletsOnChart; }
    void setUseBulletsOnChart(bool value) { m_useBulletsOnChart = value; }
    OLChartColorType chartColorType() const override { return m_chartColorType; }
    void setChartColorType(OLChartColorType value) { m_chartColorType = value; }
    QList<QColor> definedColors() const override { return m_definedColors; }
    void setDefinedColors(const QList<QColor> &colors) { m_definedColors = colors; }
    QList<QColor> definedWordCloudColors() const override { return m_definedWordCloudColors; }
    void setDefinedWordCloudColors(const QList<QColor> &colors) { m_definedWordCloudColors = colors; }
    QColor definedLabelColor() const override { return m_definedLabelColor; }
    void setDefinedLabelColor(const QColor &color) { m_definedLabelColor = color; }
    bool forceDefinedColors() const override { return m_forceDefinedColors; }
    void setForceDefinedColors(bool value) { m_forceDefinedColors = value; }

private:
    bool m_showResultsValue = false;
    OLShowResultsType m_showResults = OLShowResultsType::afterPolling;
    bool m_showCountdownTimer = false;
    // Independent of m_showCountdownTimer: the starting time is 10 even while the timer is off.
    qint64 m_countdownTime = 10;
    OLChartValueFormatType m_chartValueFormat = OLChartValueFormatType::percent;
    bool m_showCorrectAnswerIndicators = false;
    bool m_useBulletsOnChart = false;
    OLChartColorType m_chartColorType = OLChartColorType::scheme;
    QList<QColor> m_definedColors;
    // Taken by OLShortAnswerQuestion::setWordCloud(true) in place of m_definedColors when
    // m_forceDefinedColors is set.
    QList<QColor> m_definedWordCloudColors;
    QColor m_definedLabelColor;
    // While false, OLShortAnswerQuestion::setWordCloud() leaves the question's chart colours as
    // they are; while true it overwrites them, also on a copy, since copyFields() goes through
    // that setter.
    bool m_forceDefinedColors = false;
};
