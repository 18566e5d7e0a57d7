#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class OLNumericResponseQuestion;
class OLShortAnswerQuestion;

// The read-only correct-answer lines under a chart.
namespace OLCorrectAnswerTexts {

// Each "%@" of the format in turn replaced by the next argument.
QString format(const QString &format, const QStringList &arguments);
// "Correct Range: a - b", "Correct Value: v" or "" by the scoring method.
QString numericText(const std::shared_ptr<OLNumericResponseQuestion> &question);
// "Correct Keyword(s): a;b" or "" without keywords.
QString keywordText(const std::shared_ptr<OLShortAnswerQuestion> &question);

} // namespace OLCorrectAnswerTexts
