#pragma once

#include "BVDataObjects/DataObjects/QuestionOptions/OLQuestionOptions.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericScoringMethod.h"

#include <memory>
#include <optional>

// The options of numeric-response questions: the base settings plus the scoring method
// (none: not scored) and its values. The values stay whatever the method; nothing checks
// that minValue does not exceed maxValue. Encoded, it carries only the base keys.
class OLNumericResponseQuestionOptions : public OLQuestionOptions {
public:
    OLNumericResponseQuestionOptions();
    ~OLNumericResponseQuestionOptions() override;

    // The base keys, then "numericScoringMethod" ("VALUE" or "RANGE"), "correctValue",
    // "minValue" and "maxValue"; null for a wrong type or another method text.
    static std::shared_ptr<OLNumericResponseQuestionOptions> fromJson(const OLJsonValue &json);

    const std::optional<OLNumericScoringMethod> &numericScoringMethod() const { return m_numericScoringMethod; }
    void setNumericScoringMethod(const std::optional<OLNumericScoringMethod> &method) { m_numericScoringMethod = method; }
    double correctValue() const { return m_correctValue; }
    void setCorrectValue(double value) { m_correctValue = value; }
    double minValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }

protected:
    std::shared_ptr<OLQuestionOptions> makeEmpty() const override;
    void copyFields(OLQuestionOptions &target) const override;
    bool decodeFields(const OLJsonObject &object) override;

private:
    std::optional<OLNumericScoringMethod> m_numericScoringMethod;
    double m_correctValue = 0;
    double m_minValue = 0;
    double m_maxValue = 1;
};
