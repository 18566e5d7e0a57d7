#pragma once

#include "BVDataObjects/DataObjects/QuestionOptions/OLNumericResponseQuestionOptions.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"

#include <memory>
#include <optional>

// The most decimals with which numeric-response values are written and read.
constexpr int kNumericResponseValuePrecision = 16;

// A question answered with a number. Results are the distinct values received, ranked;
// the question may be scored by one exact value or by a range (in its options).
class OLNumericResponseQuestion : public OLQuestion {
public:
    OLNumericResponseQuestion();
    // Reads a "numeric" element.
    explicit OLNumericResponseQuestion(const OLXMLNodePtr &node);
    explicit OLNumericResponseQuestion(DecodingTag);
    ~OLNumericResponseQuestion() override;

    // The base question's keys only; the options stay plain (not scored) until the caller
    // assigns numeric options.
    static std::shared_ptr<OLNumericResponseQuestion> fromJson(const OLJsonValue &json);

    std::shared_ptr<OLNumericResponseQuestion> copy() const
    {
        return std::static_pointer_cast<OLNumericResponseQuestion>(OLXMLObject::copy());
    }

    // Through numeric options; none, 0, 0 and 1 (setters ignored) with other options.
    std::optional<OLNumericScoringMethod> numericScoringMethod() const;
    void setNumericScoringMethod(const std::optional<OLNumericScoringMethod> &method);
    double correctValue() const;
    void setCorrectValue(double value);
    double minValue() const;
    void setMinValue(double value);
    double maxValue() const;
    void setMaxValue(double value);

    // Stored responses whose text, as received, is a correct answer.
    qint64 correctCount() const;
    // The text read as a typed numeric response in the user's locale and judged by the
    // scoring method (exact equality, or a range with both bounds included).
    bool isResponseCorrect(const QString &response) const;

    bool hasCorrectAnswers() const override;
    bool allowsChartFormatToggle() const override;
    OLSlideType slideType() const override;
    qint64 maxResultsPerPage() const override;
    // One row per distinct value (a text that is no plain "." number counts as 0), named
    // in the user's notation; larger count first, then by the name's code points.
    std::shared_ptr<OLResults> results() const override;
    std::shared_ptr<OLResults> initialResults() const override;
    OLXMLNodePtr xmlRepresentation() const override;

protected:
    std::shared_ptr<OLXMLObject> makeEmpty() const override;

private:
    // The scoring applied to a number read from a response (none: not correct).
    bool isCorrectNumber(const std::optional<double> &number) const;
    OLNumericResponseQuestionOptions *numericOptions() const;
    void setUpKind(bool countdownFromDefaults);
};
