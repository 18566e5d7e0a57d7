#pragma once

#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Utilities/OLJsonValue.h"

#include <memory>

// The per-question settings that every kind shares. The starting values come from the
// shared question defaults at the moment of construction. The options limit nothing: the
// countdown and score limits are applied where questions are edited and run.
class OLQuestionOptions {
public:
    OLQuestionOptions();
    OLQuestionOptions(const OLQuestionOptions &) = delete;
    OLQuestionOptions &operator=(const OLQuestionOptions &) = delete;
    virtual ~OLQuestionOptions();

    bool scoreQuestion() const { return m_scoreQuestion; }
    void setScoreQuestion(bool value) { m_scoreQuestion = value; }
    bool hasCountdownTimer() const { return m_hasCountdownTimer; }
    void setHasCountdownTimer(bool value) { m_hasCountdownTimer = value; }
    qint64 countdownTime() const { return m_countdownTime; }
    void setCountdownTime(qint64 seconds) { m_countdownTime = seconds; }
    double correctPoints() const { return m_correctPoints; }
    void setCorrectPoints(double points) { m_correctPoints = points; }
    OLShowResultsType showResults() const { return m_showResults; }
    void setShowResults(OLShowResultsType value) { m_showResults = value; }
    const std::shared_ptr<OLResults> &displayResults() const { return m_displayResults; }
    void setDisplayResults(const std::shared_ptr<OLResults> &results) { m_displayResults = results; }
    OLChartValueFormatType chartValueFormat() const { return m_chartValueFormat; }
    void setChartValueFormat(OLChartValueFormatType value) { m_chartValueFormat = value; }

    // A new object of the receiver's class with the fields copied and the kept results
    // copied deeply: the copy shares nothing that can change.
    std::shared_ptr<OLQuestionOptions> copy() const;

    // Decodes the JSON object; null when it is not an object or "scoreQuestion",
    // "useCountdownTimer", "countdownTime", "correctPoints" or "displayResults" has the
    // wrong type. A bad "showResults" or "chartValueFormat" gives the default.
    static std::shared_ptr<OLQuestionOptions> fromJson(const OLJsonValue &json);
    // The seven base keys ("displayResults" only when present), also for the subclasses.
    OLJsonValue toJson() const;

protected:
    // Reads the keys of this class into a freshly constructed object; subclasses read
    // the base's keys first and then their own.
    virtual bool decodeFields(const OLJsonObject &object);

    virtual std::shared_ptr<OLQuestionOptions> makeEmpty() const;
    // Copies the fields onto `target` (made by makeEmpty()); subclasses call the base first.
    virtual void copyFields(OLQuestionOptions &target) const;

private:
    bool m_scoreQuestion = false;
    bool m_hasCountdownTimer = false;
    qint64 m_countdownTime = 0;
    double m_correctPoints = 1.0;
    OLShowResultsType m_showResults = OLShowResultsType::afterPolling;
    std::shared_ptr<OLResults> m_displayResults;
    OLChartValueFormatType m_chartValueFormat = OLChartValueFormatType::percent;
};
