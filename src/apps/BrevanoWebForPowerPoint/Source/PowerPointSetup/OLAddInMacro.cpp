/*
 * Turns questions, paths and settings into macro calls for the PowerPoint add-in, each a macro
 * name plus a list of text parameters. The small helpers at the top convert single values to their
 * text forms, and the builders below them put those texts in order and hand them to macro(), which
 * makes the result. Parameters carry no names, so their order and number are the contract with the
 * add-in, and an unused one is sent empty rather than left out. Nothing is sent from here and no
 * state is kept between calls.
 */
#include "PowerPointSetup/OLAddInMacro.h"

#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/XML/OLXMLObject.h"
#include "BVDataObjects/Extensions/OLString.h"

QString OLAddInMacro::guid(const QString &guid) { return OLString::unhyphenatedUUIDRepresentation(guid); }
QString OLAddInMacro::encoded(const QString &text) { return OLString::powerPointEncodedString(text); }
QString OLAddInMacro::flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
// Not interchangeable with flag(): addChart and updateQuestionXML send this capitalised form,
// while the other builders with a boolean send the lower-case one.
QString OLAddInMacro::truthValue(bool value) { return value ? kXMLTrueValue : kXMLFalseValue; }
QString OLAddInMacro::number(qint64 value) { return QString::number(value); }

QString OLAddInMacro::bullets(const OLQuestion &question)
{
    // The cast gives null for a question of another type, which therefore reports "0" just like a
    // multiple choice question with bullets turned off.
    const auto *multipleChoice = dynamic_cast<const OLMultipleChoiceQuestion *>(&question);
    return multipleChoice && multipleChoice->useBulletsOnChart() ? QStringLiteral("1") : QStringLiteral("0");
}

QString OLAddInMacro::numberFormat(const OLQuestion &question) { return number(toRawValue(question.numberFormatTag())); }
QString OLAddInMacro::colorType(const OLQuestion &question) { return toRawValue(question.chartColors()->colorType()); }
QString OLAddInMacro::definedColors(const OLQuestion &question) { return question.chartColors()->definedColorTagString(); }
QString OLAddInMacro::slideType(const OLQuestion &question) { return toRawValue(question.slideType()); }
QString OLAddInMacro::questionType(const OLQuestion &question) { return toRawValue(question.type()); }

// Maps the chart type to the add-in's own code, which is unrelated to the enum's value: pie gives
// "3", doughnut "5". Unknown shares "0" with vertical, so a question without a known type still
// gets a valid code. There is no default label, which lets the compiler warn when a new enum value
// is not handled here.
QString OLAddInMacro::chartCode(OLResultsChartType type)
{
    switch (type) {
    case OLResultsChartType::resultsOnly:
        return QStringLiteral("9");
    case OLResultsChartType::pie:
        return QStringLiteral("3");
    case OLResultsChartType::doughnut:
        return QStringLiteral("5");
    case OLResultsChartType::horizontal:
        return QStringLiteral("1");
    case OLResultsChartType::unknown:
    case OLResultsChartType::vertical:
        break;
    }
    return QStringLiteral("0");
}

// Live means exactly duringPolling; any other setting counts as not live.
bool OLAddInMacro::liveResults(const OLQuestion &question) { return question.showResults() == OLShowResultsType::duringPolling; }

QString OLAddInMacro::encodedQuestionListXml(const std::shared_ptr<OLQuestion> &question)
{
    OLQuestionList list;
    // A null question is left out, so the result is then the encoded XML of an empty list.
    if (question)
        list.questions().append(question);
    return encoded(list.xmlString());
}

QString OLAddInMacro::tableText(const QStringList &pieces)
{
    QString text;
    for (const QString &piece : pieces) {
        // The test is on the text gathered so far, not on the position. For "A" and then an empty
        // piece the result ends in a separator, but with the empty piece first none is written, so
        // the number of separators does not always tell the number of pieces.
        if (!text.isEmpty())
            text += kTableSeparator;
        text += encoded(piece);
    }
    return text;
}

// Marks the label as the first characters of the text, so the text must already begin with it;
// this is not checked. With an 8-character label the result is start 0 and length 8. An empty text
// returns the default line, whose start and length are both -1.
OLAddInMacro::TableLine OLAddInMacro::TableLine::labelled(const QString &text, const QString &label)
{
    if (text.isEmpty())
        return {};
    return {text, 0, label.size()};
}

namespace {
OLAddInMacro macro(const char *name, QStringList parameters = {}) { return {QString::fromLatin1(name), std::move(parameters)}; }
} // namespace

// The question must not be null, since it is dereferenced for its type, GUID and text. It comes as
// a shared pointer because the XML helper appends it to a list, which the builders taking a plain
// reference do not need.
OLAddInMacro OLAddInMacro::addSlide(const std::shared_ptr<OLQuestion> &question)
{
    // Stays empty for a question that is not multiple choice, but is still sent, so that the XML
    // and the live flag keep their positions.
    QString answers;
    if (const auto multipleChoice = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question)) {
        QStringList texts;
        for (const auto &answer : multipleChoice->allAnswers())
            texts << (answer ? answer->text() : QString());
        // Joined first and encoded afterwards, so the line feeds go through the encoding together
        // with the texts.
        answers = encoded(texts.join(QLatin1Char('\n')));
    }
    return macro("AddSlide", {slideType(*question), guid(question->guid()), encoded(question->text()), answers,
                              encodedQuestionListXml(question), flag(liveResults(*question))});
}

// Unlike addSlide this has no answers parameter, and the image path comes last. The path is passed
// as it is, without the text encoding, as file paths are in the other builders too.
OLAddInMacro OLAddInMacro::addHotSpotSlide(const std::shared_ptr<OLQuestion> &question, const QString &imageFilePath)
{
    return macro("AddHotSpotSlide", {slideType(*question), guid(question->guid()), encoded(question->text()),
                                     encodedQuestionListXml(question), flag(liveResults(*question)), imageFilePath});
}

OLAddInMacro OLAddInMacro::addTables(const OLQuestion &question) { return macro("AddTables", {guid(question.guid())}); }

OLAddInMacro OLAddInMacro::addChart(const OLQuestion &question, const QString &chartFilePath, bool resetPosition)
{
    return macro("AddChart", {guid(question.guid()), questionType(question), chartFilePath, chartCode(question.chartType()),
                              numberFormat(question), bullets(question), colorType(question), definedColors(question),
                              truthValue(resetPosition)});
}

OLAddInMacro OLAddInMacro::addResponsesOnly(const OLQuestion &question, const QString &responsesOnlyText)
{
    // The fixed "9" is the code chartCode gives for resultsOnly; the question's own chart type is
    // not consulted. The responses text is passed on unencoded.
    return macro("AddResponsesOnly", {guid(question.guid()), responsesOnlyText, QStringLiteral("9"), numberFormat(question),
                                      bullets(question), colorType(question), definedColors(question)});
}

OLAddInMacro OLAddInMacro::reAlignHorizontalChartForSlide(const OLQuestion &question)
{
    return macro("ReAlignHorizontalChartForSlide", {guid(question.guid())});
}

OLAddInMacro OLAddInMacro::addWordCloudImageToSlidesWithGUID(const OLQuestion &question, const QString &imageFilePath)
{
    return macro("AddWordCloudImageToSlidesWithGUID",
                 {guid(question.guid()), imageFilePath, colorType(question), definedColors(question)});
}

OLAddInMacro OLAddInMacro::addHotSpotPlotImage(const OLQuestion &question, const QString &imageFilePath)
{
    return macro("AddHotSpotPlotImage", {guid(question.guid()), imageFilePath});
}

// The label positions travel as separate numbers and count characters of the text before encoding,
// so they must be taken from the plain line, as TableLine::labelled does.
OLAddInMacro OLAddInMacro::updateSlideTable(const OLQuestion &question, const QStringList &ranks, const QStringList &answers,
                                            const TableLine &correctAnswerLine, const TableLine &correctCountLine)
{
    return macro("UpdateSlideTable",
                 {guid(question.guid()), tableText(ranks), tableText(answers),
                  encoded(correctAnswerLine.text), number(correctAnswerLine.labelStart), number(correctAnswerLine.labelLength),
                  encoded(correctCountLine.text), number(correctCountLine.labelStart), number(correctCountLine.labelLength)});
}

OLAddInMacro OLAddInMacro::clearCurrentSlideTable() { return macro("ClearCurrentSlideTable"); }

OLAddInMacro OLAddInMacro::updateResultSlideChart(const QString &resultSlideGuid, OLResultsChartType resultSlideChartType,
                                                  const QString &chartFilePath, const OLQuestion &question)
{
    // The GUID and chart type belong to the result slide, while number format and colours come
    // from the question, so the question's own chart type has no effect here.
    return macro("UpdateResultSlideChart",
                 {guid(resultSlideGuid), chartCode(resultSlideChartType), chartFilePath, QStringLiteral("0"),
                  numberFormat(question), colorType(question), definedColors(question)});
}

OLAddInMacro OLAddInMacro::insertResultSlide(const OLQuestion &question)
{
    return macro("InsertResultSlide", {guid(question.guid()), encoded(question.text())});
}

OLAddInMacro OLAddInMacro::deleteResultSlides(const QStringList &guids)
{
    QStringList wire;
    for (const QString &g : guids)
        wire << guid(g);
    // The whole list is one parameter: two GUIDs give a single text with "|" between them. An
    // empty list still sends one parameter, an empty text.
    return macro("DeleteResultSlides", {wire.join(kGuidSeparator)});
}

OLAddInMacro OLAddInMacro::updateQuestionXML(const std::shared_ptr<OLQuestion> &question)
{
    // Live results go out as "True" or "False" here, though addSlide sends the same value as
    // "true" or "false". The question must not be null.
    return macro("UpdateQuestionXML",
                 {guid(question->guid()), encodedQuestionListXml(question), numberFormat(*question), bullets(*question),
                  truthValue(liveResults(*question)), slideType(*question), colorType(*question), definedColors(*question)});
}

OLAddInMacro OLAddInMacro::updateChartType(const OLQuestion &question)
{
    return macro("UpdateChartType", {guid(question.guid()), chartCode(question.chartType())});
}

OLAddInMacro OLAddInMacro::updateShapeVisibility(const OLQuestion &question, bool chartVisible,
                                                 bool correctAnswerIndicatorVisible, bool countdownTimerVisible,
                                                 bool hotspotAreasVisible)
{
    // Four booleans in a row: a swapped pair would still compile, so keep this order the same as
    // in the declaration.
    return macro("UpdateShapeVisibility", {guid(question.guid()), flag(chartVisible), flag(correctAnswerIndicatorVisible),
                                           flag(countdownTimerVisible), flag(hotspotAreasVisible)});
}

OLAddInMacro OLAddInMacro::addCorrectAnswerIndicatorToSlide(const OLQuestion &question, const QString &indicatorStyle,
                                                            const QString &correctAnswers)
{
    return macro("AddCorrectAnswerIndicatorToSlide", {guid(question.guid()), indicatorStyle, correctAnswers});
}

OLAddInMacro OLAddInMacro::removeCorrectAnswerIndicatorFromSlide(const OLQuestion &question)
{
    return macro("RemoveCorrectAnswerIndicatorFromSlide", {guid(question.guid())});
}

OLAddInMacro OLAddInMacro::addCountdownTimer(const OLQuestion &question)
{
    // Sends the question's full countdown time; later values go through setCountdownTime, which
    // names no question.
    return macro("AddCountdownTimer", {guid(question.guid()), QStringLiteral("0"), number(question.countdownTime())});
}

OLAddInMacro OLAddInMacro::removeCountdownTimer(const OLQuestion &question)
{
    return macro("RemoveCountdownTimer", {guid(question.guid())});
}

OLAddInMacro OLAddInMacro::setCountdownTime(qint64 timeRemaining) { return macro("SetCountdownTime", {number(timeRemaining)}); }

OLAddInMacro OLAddInMacro::updateResultsIndex(const OLQuestion &question, qint64 resultsIndex)
{
    return macro("UpdateResultsIndex", {guid(question.guid()), number(resultsIndex)});
}

OLAddInMacro OLAddInMacro::advanceSlide(bool isForward, bool shouldEndPolling)
{
    return macro("AdvanceSlide", {flag(isForward), flag(shouldEndPolling)});
}

OLAddInMacro OLAddInMacro::goToSlide(qint64 slideIndex) { return macro("GoToSlide", {number(slideIndex)}); }
OLAddInMacro OLAddInMacro::sendCurrentSlideInfo(const QString &action) { return macro("SendCurrentSlideInfo", {action}); }
OLAddInMacro OLAddInMacro::sendSelectedSlides() { return macro("SendSelectedSlides"); }
OLAddInMacro OLAddInMacro::getPresentationInfo(const QString &action) { return macro("GetPresentationInfo", {action}); }
OLAddInMacro OLAddInMacro::refreshSlides(const QString &action) { return macro("RefreshSlides", {action}); }
OLAddInMacro OLAddInMacro::sendThemeColors(const QString &action) { return macro("SendThemeColors", {action}); }
OLAddInMacro OLAddInMacro::convertPCSlides() { return macro("ConvertPCSlides"); }
OLAddInMacro OLAddInMacro::sendBetaAddInSlideData() { return macro("SendBetaAddInSlideData"); }
OLAddInMacro OLAddInMacro::slideShowStarted() { return macro("SlideShowStarted"); }
OLAddInMacro OLAddInMacro::showHidePresentation() { return macro("ShowHidePresentation"); }
OLAddInMacro OLAddInMacro::resetAnimationTimelineForCurrentSlide() { return macro("ResetAnimationTimelineForCurrentSlide"); }

OLAddInMacro OLAddInMacro::addHotSpotAreaToSlide(const OLQuestion &question)
{
    return macro("AddHotSpotAreaToSlide", {guid(question.guid())});
}

OLAddInMacro OLAddInMacro::clearHotSpotAreasFromSlide(const OLQuestion &question)
{
    return macro("ClearHotSpotAreasFromSlide", {guid(question.guid())});
}

OLAddInMacro OLAddInMacro::setUseSocket(bool useSockets, qint64 socketPort)
{
    return macro("SetUseSocket", {flag(useSockets), number(socketPort)});
}

OLAddInMacro OLAddInMacro::setPaths(const QString &relayPath, const QString &hotSpotImagesDirectory)
{
    return macro("SetPaths", {relayPath, hotSpotImagesDirectory});
}

OLAddInMacro OLAddInMacro::setShapeDescriptionText(const QStringList &labels)
{
    QStringList wire;
    for (const QString &label : labels)
        wire << encoded(label);
    // Each label becomes a parameter of its own, so the caller's list decides both their number
    // and order; neither is checked.
    return macro("SetShapeDescriptionText", wire);
}

OLAddInMacro OLAddInMacro::setPresentationInfo(const QString &fullVersion, const QString &productName)
{
    // The leading "8" is a constant and is not derived from fullVersion.
    return macro("SetPresentationInfo", {QStringLiteral("8"), fullVersion, productName});
}
