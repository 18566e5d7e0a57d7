#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

class OLQuestion;
struct OLAddInMacro;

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
};
