#pragma once

#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"

#include <QString>
#include <QStringList>

#include <memory>

class OLQuestion;

// One call of a macro of the PowerPoint add-in: its name and its text parameters, in the
// wire forms the add-in reads. The builders below are the one place that knows each
// macro's parameter list; the proxy sends what they build.
struct OLAddInMacro {
    QString name;
    QStringList parameters;

    bool operator==(const OLAddInMacro &other) const = default;

    // Parameter encodings.
    static QString guid(const QString &guid); // 32 upper-case hexadecimal digits
    static QString encoded(const QString &text); // the PowerPoint text encoding
    static QString flag(bool value); // "true" / "false"
    static QString truthValue(bool value); // "True" / "False"
    static QString number(qint64 value);
    static QString bullets(const OLQuestion &question);
    static QString numberFormat(const OLQuestion &question);
    static QString colorType(const OLQuestion &question);
    static QString definedColors(const OLQuestion &question);
    static QString slideType(const OLQuestion &question);
    static QString questionType(const OLQuestion &question);
    static QString chartCode(OLResultsChartType type);
    static bool liveResults(const OLQuestion &question);
    // The question-list XML of a list holding just this question, encoded.
    static QString encodedQuestionListXml(const std::shared_ptr<OLQuestion> &question);

    // Separators inside parameters.
    static inline const QString kTableSeparator = QStringLiteral("|##|");
    static inline const QString kGuidSeparator = QStringLiteral("|");
    // The pieces encoded, each after the table separator once the text is not empty (so
    // leading empty pieces leave no separator behind).
    static QString tableText(const QStringList &pieces);

    // The macros, by name; parameters as the add-in expects them.
    static OLAddInMacro addSlide(const std::shared_ptr<OLQuestion> &question);
    static OLAddInMacro addHotSpotSlide(const std::shared_ptr<OLQuestion> &question, const QString &imageFilePath);
    static OLAddInMacro addTables(const OLQuestion &question);
    static OLAddInMacro addChart(const OLQuestion &question, const QString &chartFilePath, bool resetPosition);
    static OLAddInMacro addResponsesOnly(const OLQuestion &question, const QString &responsesOnlyText);
    static OLAddInMacro reAlignHorizontalChartForSlide(const OLQuestion &question);
    static OLAddInMacro addWordCloudImageToSlidesWithGUID(const OLQuestion &question, const QString &imageFilePath);
    static OLAddInMacro addHotSpotPlotImage(const OLQuestion &question, const QString &imageFilePath);
    // A line without a label sends the label start and length -1 and -1.
    struct TableLine {
        QString text;
        qint64 labelStart = -1;
        qint64 labelLength = -1;
        static TableLine labelled(const QString &text, const QString &label);
    };
    static OLAddInMacro updateSlideTable(const OLQuestion &question, const QStringList &ranks, const QStringList &answers,
                                         const TableLine &correctAnswerLine, const TableLine &correctCountLine);
    static OLAddInMacro clearCurrentSlideTable();
    static OLAddInMacro updateResultSlideChart(const QString &resultSlideGuid, OLResultsChartType resultSlideChartType,
                                               const QString &chartFilePath, const OLQuestion &question);
    static OLAddInMacro insertResultSlide(const OLQuestion &question);
    static OLAddInMacro deleteResultSlides(const QStringList &guids);
    static OLAddInMacro updateQuestionXML(const std::shared_ptr<OLQuestion> &question);
    static OLAddInMacro updateChartType(const OLQuestion &question);
    static OLAddInMacro updateShapeVisibility(const OLQuestion &question, bool chartVisible, bool correctAnswerIndicatorVisible,
                                              bool countdownTimerVisible, bool hotspotAreasVisible);
    // indicatorStyle: "1" checkmark, "5" blinking rectangle.
    static OLAddInMacro addCorrectAnswerIndicatorToSlide(const OLQuestion &question, const QString &indicatorStyle,
                                                         const QString &correctAnswers);
    static OLAddInMacro removeCorrectAnswerIndicatorFromSlide(const OLQuestion &question);
    static OLAddInMacro addCountdownTimer(const OLQuestion &question);
    static OLAddInMacro removeCountdownTimer(const OLQuestion &question);
    static OLAddInMacro setCountdownTime(qint64 timeRemaining);
    static OLAddInMacro updateResultsIndex(const OLQuestion &question, qint64 resultsIndex);
    static OLAddInMacro advanceSlide(bool isForward, bool shouldEndPolling);
    static OLAddInMacro goToSlide(qint64 slideIndex);
    static OLAddInMacro sendCurrentSlideInfo(const QString &action);
    static OLAddInMacro sendSelectedSlides();
    static OLAddInMacro getPresentationInfo(const QString &action);
    static OLAddInMacro refreshSlides(const QString &action);
    static OLAddInMacro sendThemeColors(const QString &action);
    static OLAddInMacro convertPCSlides();
    static OLAddInMacro sendBetaAddInSlideData();
    static OLAddInMacro slideShowStarted();
    static OLAddInMacro showHidePresentation();
    static OLAddInMacro resetAnimationTimelineForCurrentSlide();
    static OLAddInMacro addHotSpotAreaToSlide(const OLQuestion &question);
    static OLAddInMacro clearHotSpotAreasFromSlide(const OLQuestion &question);
    static OLAddInMacro setUseSocket(bool useSockets, qint64 socketPort);
    static OLAddInMacro setPaths(const QString &relayPath, const QString &hotSpotImagesDirectory);
    // The nine labels as given; each is encoded here.
    static OLAddInMacro setShapeDescriptionText(const QStringList &labels);
    static OLAddInMacro setPresentationInfo(const QString &fullVersion, const QString &productName);
};
