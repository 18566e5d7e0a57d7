#pragma once

#include "DataObjects/Polling/OLResultSlideData.h"
#include "DataObjects/Polling/OLSlideData.h"
#include "PowerPointSetup/OLAddInMessageSettle.h"

#include "BVPolling/Polling/OLPollingSession.h"

#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class OLPowerPointProxyProtocol;
class OLSlideUpdateQueue;
class OLSoftwareSettings;
class OLUnsupportedFeatureHandler;
struct OLHotSpotQuestionData;
struct OLPowerPointResultSlideMessage;
struct OLSlideHorizontalChartData;

inline const QString kNotificationShowResultNavigation = QStringLiteral("OLNotificationShowResultNavigation");
inline const QString kNotificationSendResultsScreenShot = QStringLiteral("OLNotificationSendResultsScreenShot");

// The add-in application's polling session: the engine's question table kept in step
// with the question slides of the open presentation, and every poll drawn into its
// slide. Slide data is applied at once; what goes back into the slides is queued and
// written when the refresh ends.
//
// The engine's threadLock also guards resultSlides, processedSlides and the three work
// lists; it is held for single reads and writes, never across a macro or a drawing.
class OLPowerPointPollingSession : public OLPollingSession {
public:
    static std::shared_ptr<OLPowerPointPollingSession> sharedSession();

    // A question whose text is this phrase (any case) switches the correct-answer indicator
    // style to the blinking rectangle. The phrase is a configuration value.
    static inline const QString kIndicatorStylePassPhraseKey = QStringLiteral("indicatorStylePassPhrase");
    static inline const QString kDefaultIndicatorStylePassPhrase = QStringLiteral("Set boxes to blink!");
    static QString indicatorStylePassPhrase();

    // The proxy every macro and drawing goes to (tests hand in their own).
    explicit OLPowerPointPollingSession(std::shared_ptr<OLPowerPointProxyProtocol> proxy = {});
    ~OLPowerPointPollingSession() override;

    void update(const OLSlideData &slideData);
    // Forgets the presentation seen so far: its questions, the slides seen, result slides,
    // the write-backs not yet sent and the unsupported-feature findings. For another
    // presentation, or a test that starts afresh on the one shared session.
    void forgetPresentation();
    bool hasResultSlide(const std::shared_ptr<OLQuestion> &question);
    void resultSlideRemoved(const std::shared_ptr<OLQuestion> &question);
    void addResultSlide(const OLResultSlideData &resultSlideData);
    std::optional<OLResultSlideData> resultSlide(const QString &guid);
    void applyAllSlideAndChartSettings(const OLSoftwareSettings &softwareSettings);
    void applyAllCountdownSettings(const OLSoftwareSettings &softwareSettings);

    std::shared_ptr<OLUnsupportedFeatureHandler> unsupportedFeatureHandler() const { return m_unsupportedFeatureHandler; }
    bool pagingAvailable() const { return m_pagingAvailable.load(); }
    // Waits until no live picture or countdown second is being sent or waiting (tests).
    void waitForSlideUpdates();

    void notificationCallback(const OLNotification &notification) override;

    // Engine hooks.
    void openPollingSuccessHandler(const std::shared_ptr<OLQuestion> &question) override;
    void closePollingWithResponsesHandler(const std::shared_ptr<OLQuestion> &question) override;
    void closePollingResultHandler(const std::shared_ptr<OLQuestion> &question, bool showCorrectAnswers) override;
    void updateCountdownTimeHandler(qint64 timeRemaining) override;
    bool shouldStartLiveResults(const std::shared_ptr<OLQuestion> &question) override;
    void updateLiveChartHandler(const std::shared_ptr<OLQuestion> &chartQuestion) override;
    void updateCountdownTimeRemainingHandler() override;
    QList<QColor> schemeColors() override;
    bool sendChartToParticipants() override;
    bool shouldTransitionToReview(const std::shared_ptr<OLQuestion> &question) override;
    void reviewHandler(const std::shared_ptr<OLQuestion> &question, std::function<void()> completion) override;

    // The chart type a slide's chart code stands for.
    static OLResultsChartType chartType(OLResultsChartTypeTag tag);

private:
    void checkForUnsupportedFeatures(const OLSlideData &slideData, const std::shared_ptr<OLQuestion> &question);
    // Whether slides are examined for features this application cannot poll.
    bool unsupportedFeatureCheckApplies();
    void refreshStarted();
    void refreshFinished(const std::any &action);
    void resultSlidesReported(const OLPowerPointResultSlideMessage &message);
    void horizontalChartDataUpdated(const OLSlideHorizontalChartData &data);
    void hotSpotQuestionDataReported(const OLHotSpotQuestionData &data);
    void askToDeleteOrphans(const QStringList &orphans);
    // Gives a horizontal chart without a layout its table twin's; threadLock held.
    void takeHorizontalChartDataLocked(const std::shared_ptr<OLQuestion> &question);
    std::shared_ptr<OLPowerPointProxyProtocol> proxy() const;

    std::shared_ptr<OLPowerPointProxyProtocol> m_powerPointProxy;
    QHash<QString, OLResultSlideData> m_resultSlides;
    QList<std::shared_ptr<OLQuestion>> m_questionsToUpdate;
    QList<std::shared_ptr<OLQuestion>> m_questionsToReAlign;
    QList<std::shared_ptr<OLQuestion>> m_chartsToUpdate;
    QHash<QString, QString> m_processedSlides;
    std::atomic<bool> m_pagingAvailable{false};
    // Offered once the close has put the first page on the slide (under threadLock).
    std::shared_ptr<OLQuestion> m_navigationAfterResults;
    std::shared_ptr<OLUnsupportedFeatureHandler> m_unsupportedFeatureHandler;
    std::shared_ptr<OLSlideUpdateQueue> m_livePictures;
    std::shared_ptr<OLSlideUpdateQueue> m_countdownUpdates;
    OLAddInMessageSettle m_slideDataSettle; // slide data against the refresh's end
    std::vector<OLObserverGuard> m_observers;
};
