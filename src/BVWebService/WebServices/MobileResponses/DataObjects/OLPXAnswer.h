#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <memory>
#include <optional>

class OLAnswer;

// One answer choice of a multiple-choice question as the mobile-response service takes
// it: the letter shown, the key the device sends back, text and HTML, and points and the
// correct mark when the question is scored / has correct answers.
class OLPXAnswer {
public:
    // points: the question's correct points, earned only by a correct answer and present
    // only when scoringEnabled; correctAnswer present only when hasCorrect. The HTML is a
    // paragraph of the escaped text.
    OLPXAnswer(const OLAnswer &answer, const QString &displayValue, const QString &transmitValue, double points,
               bool scoringEnabled, bool hasCorrect);
    virtual ~OLPXAnswer();

    const QString &displayValue() const { return m_displayValue; }
    void setDisplayValue(const QString &value) { m_displayValue = value; }
    const QString &transmitValue() const { return m_transmitValue; }
    void setTransmitValue(const QString &value) { m_transmitValue = value; }
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    const QString &html() const { return m_html; }
    void setHtml(const QString &html) { m_html = html; }
    const std::optional<double> &points() const { return m_points; }
    void setPoints(const std::optional<double> &points) { m_points = points; }
    const std::optional<bool> &correctAnswer() const { return m_correctAnswer; }
    void setCorrectAnswer(const std::optional<bool> &correct) { m_correctAnswer = correct; }

    // The four texts are required; "points" and "correctAnswer" may be missing or null.
    static std::shared_ptr<OLPXAnswer> fromJson(const OLJsonValue &json);
    OLJsonValue toJson() const;

private:
    OLPXAnswer() = default;

    QString m_displayValue;
    QString m_transmitValue;
    QString m_text;
    QString m_html;
    std::optional<double> m_points;
    std::optional<bool> m_correctAnswer;
};

using OLPXAnswerPtr = std::shared_ptr<OLPXAnswer>;
