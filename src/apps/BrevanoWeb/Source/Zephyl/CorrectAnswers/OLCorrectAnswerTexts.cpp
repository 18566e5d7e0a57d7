/*
 * Builds the one-line correct-answer strings for numeric and short-answer questions. Both builders
 * return an empty string when there is nothing to show, and otherwise send a localized pattern
 * through format, which fills its "%@" marks in order.
 */
#include "Zephyl/CorrectAnswers/OLCorrectAnswerTexts.h"

#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"
#include "platform/OLLocalizedString.h"

namespace OLCorrectAnswerTexts {

QString format(const QString &format, const QStringList &arguments)
{
    QString result;
    qsizetype next = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = format.indexOf(QStringLiteral("%@"), from);
        if (at < 0) {
            result += format.mid(from);
            return result;
        }
        result += format.mid(from, at - from);
        // A mark with no argument left becomes empty text and surplus arguments are ignored: "%@ -
        // %@" with only "1" gives "1 - ".
        result += next < arguments.size() ? arguments.at(next) : QString();
        ++next;
        // The search goes on in the pattern, not in the result, so a "%@" inside an argument such
        // as a keyword is kept as it is.
        from = at + 2;
    }
}

QString numericText(const std::shared_ptr<OLNumericResponseQuestion> &question)
{
    // The scoring method is dereferenced below, so an unset one has to end here.
    if (!question || !question->numericScoringMethod())
        return QString();
    auto text = [](double v) { return OLNumberFormatters::sharedFormatter()->stringForPoints(v, 16, false); };
    if (*question->numericScoringMethod() == OLNumericScoringMethod::range)
        return format(
            OLLocalizedString("Correct Range: %@ - %@",
                              "correct range label, first parameter is the min value, second parameter is the max value"),
            {text(question->minValue()), text(question->maxValue())});
    return format(OLLocalizedString("Correct Value: %@", "correct value label"), {text(question->correctValue())});
}

QString keywordText(const std::shared_ptr<OLShortAnswerQuestion> &question)
{
    if (!question || question->keywords().isEmpty())
        return QString();
    return format(OLLocalizedString("Correct Keyword(s): %@", "correct keyword label, parameter is the correct keywords"),
                  {question->keywords().join(QLatin1Char(';'))});
}

} // namespace OLCorrectAnswerTexts
