#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class OLQuestion;
class OLResults;
struct OLAddInMacro;
struct OLResultSlideData;

// The one way to PowerPoint, as the task pane, the polling session and the converters
// hold it. Every operation runs on the caller's thread and returns once its scripts
// have run (or been ended after the runner's time-out).
class OLPowerPointProxyProtocol {
public:
    virtual ~OLPowerPointProxyProtocol() = default;

    // Sends one macro; false when it could not be run (refused text, runner failure).
    virtual bool runMacro(const OLAddInMacro &macro) = 0;

    virtual void getCurrentSlideInfo(const QString &action) = 0;
    virtual void getPresentationInfo(const QString &action) = 0;
    virtual void refreshSlides(const QString &action) = 0;
    virtual void requestThemeColors(const QString &action) = 0;
    virtual void updateQuestionData(const std::shared_ptr<OLQuestion> &question) = 0;
    virtual void updateChartType(const std::shared_ptr<OLQuestion> &question) = 0;
    virtual void updateShapeVisibility(const std::shared_ptr<OLQuestion> &question, bool chartVisible,
                                       bool correctAnswerIndicatorVisible, bool countdownTimerVisible,
                                       bool hotspotAreasVisible) = 0;
    virtual void updateResultsIndex(const std::shared_ptr<OLQuestion> &question, qint64 resultsIndex) = 0;
    virtual void updateCountdownTimer(const std::shared_ptr<OLQuestion> &question) = 0;
    virtual void sendCountdownTime(qint64 timeRemaining) = 0;
    virtual void updateCorrectAnswerIndicators(const std::shared_ptr<OLQuestion> &question) = 0;
    virtual void advanceSlide(bool isForward, bool shouldEndPolling) = 0;
    virtual void goToSlide(qint64 slideIndex) = 0;
    virtual void addTable(const std::shared_ptr<OLQuestion> &question) = 0;
    virtual void reAlignHorizontalChart(const std::shared_ptr<OLQuestion> &question) = 0;
    virtual void insertResultSlide(const std::shared_ptr<OLQuestion> &question) = 0;
    virtual void deleteResultSlides(const QStringList &guids) = 0;
    virtual void clearCurrentLegacySlideTable() = 0;
    virtual void resetAnimationTimeline() = 0;
    virtual void showHidePresentation() = 0;
    virtual void insertHotSpotArea(const std::shared_ptr<OLQuestion> &question) = 0;
    virtual void clearHotSpotAreas(const std::shared_ptr<OLQuestion> &question) = 0;
    virtual void startBWABetaConversion() = 0;
    // The slide-show window's frame; the zero rectangle when there is none.
    virtual QRectF getPresentationBounds() = 0;

    // Question slides and the pictures, tables and texts of their results. Pictures are
    // PNG files in PowerPoint's charts folder, handed over by path once written whole.
    virtual void insertSlide(const std::shared_ptr<OLQuestion> &question, bool addChart) = 0;
    virtual void insertHotSpotSlide(const std::shared_ptr<OLQuestion> &question, const QString &imageFile) = 0;
    // The time spent drawing the picture, in whole milliseconds (0 when nothing was drawn).
    virtual qint64 updateWordCloud(const std::shared_ptr<OLQuestion> &question, bool showInitialResults) = 0;
    virtual void addInitialChart(const std::shared_ptr<OLQuestion> &question, bool resetPosition) = 0;
    // results none: the question's own. The drawing time as for updateWordCloud.
    // beforeMacro, when given, runs once the picture is drawn, just before its macro.
    virtual qint64 updateChart(const std::shared_ptr<OLQuestion> &question, const std::shared_ptr<OLResults> &results,
                               double maxValue, qint64 startingRank, const std::function<void()> &beforeMacro = {}) = 0;
    virtual void addResponsesOnly(const std::shared_ptr<OLQuestion> &question, const std::shared_ptr<OLResults> &results) = 0;
    virtual void updateTable(const std::shared_ptr<OLQuestion> &question, const std::shared_ptr<OLResults> &results,
                             qint64 startingRank, bool showCorrect) = 0;
    // The chart of a result slide, of the record's chart type; nothing while a slide show starts.
    virtual void updateResultSlideChart(const std::shared_ptr<OLQuestion> &question, const OLResultSlideData &resultSlideData,
                                        const std::shared_ptr<OLResults> &results) = 0;
    virtual void addHotSpotPlotImage(const std::shared_ptr<OLQuestion> &question, bool showCorrectIncorrect,
                                     bool includeHotSpotAreas) = 0;
};
