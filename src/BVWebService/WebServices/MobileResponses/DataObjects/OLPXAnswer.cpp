/*
 * Builds an answer choice either from a question's answer or from JSON, and writes it as JSON.
 * Points and the correct mark are optional throughout: the constructor sets them only when asked,
 * and toJson() leaves out whichever is empty.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXAnswer.h"

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXHtml.h"

// Text and HTML both come from answer.text(), the text as it is and the HTML escaped. They are
// independent afterwards: setText() does not renew the HTML.
OLPXAnswer::OLPXAnswer(const OLAnswer &answer, const QString &displayValue, const QString &transmitValue, double points,
                       bool scoringEnabled, bool hasCorrect)
    : m_displayValue(displayValue), m_transmitValue(transmitValue), m_text(answer.text()),
      m_html(QStringLiteral("<p>") + OLPXHtml::escapedText(answer.text()) + QStringLiteral("</p>"))
{
    // With points 2, a correct answer gets 2 and a wrong one 0.0; without scoring the value stays
    // empty, which is not the same as 0.
    if (scoringEnabled)
        m_points = answer.correct() ? points : 0.0;
    // Independent of scoring: a wrong answer is marked false, while a question without correct
    // answers gets no mark.
    if (hasCorrect)
        m_correctAnswer = answer.correct();
}

OLPXAnswer::~OLPXAnswer() = default;

std::shared_ptr<OLPXAnswer> OLPXAnswer::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    std::shared_ptr<OLPXAnswer> answer(new OLPXAnswer);
    answer->m_displayValue = decoder.requiredString(QStringLiteral("displayValue"));
    answer->m_transmitValue = decoder.requiredString(QStringLiteral("transmitValue"));
    answer->m_text = decoder.requiredString(QStringLiteral("text"));
    // Taken as received, not rebuilt from the text.
    answer->m_html = decoder.requiredString(QStringLiteral("html"));
    answer->m_points = decoder.absentable<double>(QStringLiteral("points"));
    answer->m_correctAnswer = decoder.absentable<bool>(QStringLiteral("correctAnswer"));
    if (decoder.failed())
        return nullptr;
    return answer;
}

OLJsonValue OLPXAnswer::toJson() const
{
    OLJsonObjectEncoder encoder;
    encoder.add(QStringLiteral("displayValue"), m_displayValue);
    encoder.add(QStringLiteral("transmitValue"), m_transmitValue);
    encoder.add(QStringLiteral("text"), m_text);
    encoder.add(QStringLiteral("html"), m_html);
    encoder.addIfPresent(QStringLiteral("points"), m_points);
    encoder.addIfPresent(QStringLiteral("correctAnswer"), m_correctAnswer);
    return encoder.value();
}
