#pragma once

#include "PowerPointSetup/OLPowerPointProxyProtocol.h"

#include "platform/OLAppleScript.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

// Drives PowerPoint through AppleScript: add-in macros, the add-in's registration and
// the few plain scripts (activate, slide show, window bounds and their read-back).
// Answers come back only as add-in messages, never as script results.
class OLPowerPointProxy : public OLPowerPointProxyProtocol {
public:
    static inline const QString kLogComponent = QStringLiteral("OLPowerPointProxy");

    static std::shared_ptr<OLPowerPointProxy> sharedProxy();

    OLPowerPointProxy() = default;
    OLPowerPointProxy(const OLPowerPointProxy &) = delete;
    OLPowerPointProxy &operator=(const OLPowerPointProxy &) = delete;

    // The chosen installation's application path ("" when none was found).
    static QString powerPointPath();

    // Runs the script text and waits; a failure of the runner is logged.
    OLAppleScript::Result runScript(const QString &script);
    // Builds the macro call and runs it; true once the runner has exited. False, with a
    // log line, when the call could not be written (a path with a line break) or the
    // runner failed or was ended after its time-out.
    bool runScript(const QString &macroName, const QStringList &parameters);
    bool runMacro(const OLAddInMacro &macro) override;

    // Macro-only operations.
    void getCurrentSlideInfo(const QString &action) override;
    void getPresentationInfo(const QString &action) override;
    void refreshSlides(const QString &action) override;
    void requestThemeColors(const QString &action) override;
    void updateQuestionData(const std::shared_ptr<OLQuestion> &question) override;
    void updateChartType(const std::shared_ptr<OLQuestion> &question) override;
    void updateShapeVisibility(const std::shared_ptr<OLQuestion> &question, bool chartVisible, bool correctAnswerIndicatorVisible,
                               bool countdownTimerVisible, bool hotspotAreasVisible) override;
    void updateResultsIndex(const std::shared_ptr<OLQuestion> &question, qint64 resultsIndex) override;
    void updateCountdownTimer(const std::shared_ptr<OLQuestion> &question) override;
    void sendCountdownTime(qint64 timeRemaining) override;
    void updateCorrectAnswerIndicators(const std::shared_ptr<OLQuestion> &question) override;
    void advanceSlide(bool isForward, bool shouldEndPolling) override;
    void goToSlide(qint64 slideIndex) override;
    void addTable(const std::shared_ptr<OLQuestion> &question) override;
    void reAlignHorizontalChart(const std::shared_ptr<OLQuestion> &question) override;
    void insertResultSlide(const std::shared_ptr<OLQuestion> &question) override;
    void deleteResultSlides(const QStringList &guids) override;
    void clearCurrentLegacySlideTable() override;
    void resetAnimationTimeline() override;
    void showHidePresentation() override;
    void insertHotSpotArea(const std::shared_ptr<OLQuestion> &question) override;
    void clearHotSpotAreas(const std::shared_ptr<OLQuestion> &question) override;
    void startBWABetaConversion() override;
    QRectF getPresentationBounds() override;

    // The plain scripts of the launch and the slide show; each false when the script
    // could not be written or run.
    bool registerAddIn(const QString &addInPath, bool powerPointRunning);
    bool runSlideShowScript(bool presenterView);
    bool selectLastDocumentWindow();
    bool activatePowerPoint();
    // PowerPoint reads the numbers as left, top, right and bottom.
    bool setPresentationWindowBounds(const QRectF &bounds);

private:
    bool runScriptText(const std::optional<QString> &script, const char *what);
};
