/*
 * Builds the service form of a multiple-choice question, reads and writes its answers, and renders
 * them as an HTML table. The constructor pairs each model answer with a letter and a response key
 * by its position. The letters are not sent in a member of their own, so every way of creating or
 * reading a question fills them from the same fixed list. The page takes its frame and question
 * text from the base class and puts the table between them.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXMultipleChoiceQuestion.h"

#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXHtml.h"

#include <algorithm>

namespace {
// Built once on the first call and shared; each question holds its own copy, which
// setDisplayValues() may change without touching this list.
const QStringList &letters()
{
    static const QStringList values = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                       QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("H"),
                                       QStringLiteral("I"), QStringLiteral("J")};
    return values;
}
} // namespace

OLPXMultipleChoiceQuestion::OLPXMultipleChoiceQuestion() : m_displayValues(letters()) {}

OLPXMultipleChoiceQuestion::OLPXMultipleChoiceQuestion(const OLQuestion &question)
    : OLPXQuestion(question), m_displayValues(letters())
{
    setType(OLPXQuestionType::multipleChoice);
    // The starting value for a limit below 2, and for a question that is not multiple choice.
    setScoringType(OLPXScoringType::singleResponse);
    const auto *multipleChoice = dynamic_cast<const OLMultipleChoiceQuestion *>(&question);
    if (!multipleChoice)
        return;
    setResponseLimit(multipleChoice->responseLimit());
    // A limit of 1 keeps the single-response kind; 2 or more switches to multiple response.
    if (multipleChoice->responseLimit() >= 2)
        setScoringType(OLPXScoringType::multipleResponse);

    const double points = question.options()->correctPoints();
    const bool scoringEnabled = question.includePoints();
    const bool hasCorrect = question.hasCorrectAnswers();
    // There are ten letters and ten keys; an answer beyond them could not be shown or
    // answered apart from the first, so it is not sent.
    const qint64 count = std::min<qint64>(multipleChoice->answerCount(), m_displayValues.size());
    m_answers.reserve(count);
    // Counts from 1 so that the remainder gives the key: i = 1 yields "A" with "1", i = 9 yields
    // "I" with "9", and i = 10 yields "J" with "0".
    for (qint64 i = 1; i <= count; ++i) {
        const auto answer = multipleChoice->answer(i - 1);
        if (!answer)
            continue;
        m_answers.append(std::make_shared<OLPXAnswer>(*answer, m_displayValues.at(i - 1), QString::number(i % 10), points,
                                                      scoringEnabled, hasCorrect));
    }
}

OLPXMultipleChoiceQuestion::~OLPXMultipleChoiceQuestion() = default;

std::shared_ptr<OLPXMultipleChoiceQuestion> OLPXMultipleChoiceQuestion::fromJson(const OLJsonValue &json)
{
    return decodedQuestion<OLPXMultipleChoiceQuestion>(json);
}

void OLPXMultipleChoiceQuestion::readFields(OLJsonObjectDecoder &decoder)
{
    OLPXQuestion::readFields(decoder);
    m_answers = decoder.optional<QList<OLPXAnswerPtr>>(QStringLiteral("answers"), {});
    // Restores the standard letters, as the JSON holds none for the question itself.
    m_displayValues = letters();
}

void OLPXMultipleChoiceQuestion::writeFields(OLJsonObjectEncoder &encoder) const
{
    OLPXQuestion::writeFields(encoder);
    encoder.add(QStringLiteral("answers"), m_answers);
}

QString OLPXMultipleChoiceQuestion::generatedHTML() const { return startHTML() + questionHTML() + answerHTML() + endHTML(); }

// Lays out one row per answer, the letter in a narrow right-aligned cell and the text beside it.
// Both go through escapedText(), because answer texts are plain text and not markup.
QString OLPXMultipleChoiceQuestion::answerHTML() const
{
    const QString size = QString::number(answerFontSize);
    const QString letterCell = QStringLiteral("<td style='vertical-align: top; text-align:right; font-family: Tahoma; "
                                              "font-size: %1px; width:1.5em;'>")
                                   .arg(size);
    const QString textCell =
        QStringLiteral("<td style='padding-left:0.5em; padding-bottom: 14px; font-family: Tahoma; font-size: %1px;'>").arg(size);
    QString html = QStringLiteral("<table style=\"width: 100%; table-layout:fixed;\">\n");
    for (qsizetype i = 0; i < m_answers.size(); ++i) {
        // A null entry still gets its row, with empty text, so the letters of the rows below do
        // not shift.
        const QString text = m_answers.at(i) ? m_answers.at(i)->text() : QString();
        html += QStringLiteral("<tr>\n");
        // value() returns an empty string past the end, where at() must not be called. A list set
        // or read from JSON may hold more than ten answers; the eleventh row then has no letter.
        html += letterCell + OLPXHtml::escapedText(m_displayValues.value(i)) + QStringLiteral(". </td>\n");
        html += textCell + OLPXHtml::escapedText(text) + QStringLiteral("</td>\n");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n");
    return html;
}
