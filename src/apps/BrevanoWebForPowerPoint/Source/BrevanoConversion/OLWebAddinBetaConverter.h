#pragma once

#include "Alerts/OLProgressDisplayProtocol.h"
#include "PowerPointSetup/OLAddInMessageSettle.h"

#include "platform/OLNotificationCenter.h"

#include <QList>

#include <memory>
#include <mutex>
#include <vector>

class OLPollingSession;
class OLPowerPointProxyProtocol;
class OLProgressDisplayProtocol;
class OLQuestion;
struct OLWebAddInBetaSlideData;

// Turns slides of the earlier beta web add-in (question and options as JSON) into
// current polling slides: each becomes a question filed in the polling session, and at
// the end every converted question is written back into its slide and drawn.
// Notifications are handled one at a time, whichever thread delivers them.
class OLWebAddinBetaConverter {
public:
    // Null arguments stand for the shared proxy, progress window and polling session.
    explicit OLWebAddinBetaConverter(std::shared_ptr<OLPowerPointProxyProtocol> proxy = {},
                                     OLProgressDisplayProtocol *progressDisplay = nullptr,
                                     std::shared_ptr<OLPollingSession> session = {});
    ~OLWebAddinBetaConverter();
    OLWebAddinBetaConverter(const OLWebAddinBetaConverter &) = delete;
    OLWebAddinBetaConverter &operator=(const OLWebAddinBetaConverter &) = delete;

    // The conversion's end hides the progress run it was started for: the one showing now,
    // or the given one (the run whose block starts the conversion).
    void startConversion();
    void startConversion(OLModalProgressRun run);
    void notificationCallback(const OLNotification &notification);
    void processSlideData(const OLWebAddInBetaSlideData &slideData);
    void completeConversion();

    QList<std::shared_ptr<OLQuestion>> convertedSlides() const;

    // The question a beta slide stands for; null for slides that are not converted
    // (hot spots, unknown kinds, JSON that does not decode).
    static std::shared_ptr<OLQuestion> questionFromSlideData(const OLWebAddInBetaSlideData &slideData);

private:
    std::shared_ptr<OLPowerPointProxyProtocol> proxy() const;

    std::shared_ptr<OLPowerPointProxyProtocol> m_powerPointProxy;
    OLProgressDisplayProtocol *m_progressDisplay;
    std::shared_ptr<OLPollingSession> m_session;
    mutable std::recursive_mutex m_mutex; // one notification at a time
    QList<std::shared_ptr<OLQuestion>> m_convertedSlides;
    OLModalProgressRun m_progressRun = 0;
    OLAddInMessageSettle m_settle; // slide data against the conversion's end
    std::vector<OLObserverGuard> m_observers;
};
