// The proxy's presentation state and the slide-show start.
//
// Before every show the questions are refreshed behind the progress window. Every wait
// on the add-in ends: the refresh by the progress window's time-out (counted from the
// add-in's last message, so a large deck still answering is not given up) or the
// presenter's cancel, the add-in's next step after it by kSlideShowStartTimeout. A start
// that ends without a show clears slideShowStarting, so result charts are drawn again, and
// tells the presenter unless the presenter cancelled it.

#include "PowerPointSetup/OLPowerPointProxy.h"

#include "BrevanoConversion/OLWebAddinBetaConverter.h"

#include "Alerts/OLProgressDisplayController.h"
#include "DataObjects/Polling/OLPowerPointThemeColors.h"
#include "Extensions/OLRunningApplicationExtensions.h"
#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointMonitor.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVDataObjects/FileSystem/OLFileSystem.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLPreferences.h"
#include "platform/OLQueue.h"

#include <QGuiApplication>

namespace {

void log(const QString &message, OLLogLevel level)
{
    OLLogger::sharedLogger()->logMessage(message, OLPowerPointProxy::kLogComponent, level);
}

// A slide index as the add-in writes it: a decimal integer, else nothing.
std::optional<qint64> slideIndexValue(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

void tellPresenter(const QString &title, const QString &message)
{
    // Queued: the failure may be found on any thread, and the alert is modal.
    OLQueue::main()->async([title, message] { OLAlertHandler::showAlert(title, message); });
}

QString notStartedTitle() { return OLLocalizedString("The Slide Show Did Not Start", "alert title"); }

int screenCount()
{
    int count = 0;
    OLQueue::syncOnMain([&count] { count = int(QGuiApplication::screens().size()); });
    return count;
}

} // namespace

OLPowerPointProxy::OLPowerPointProxy() : m_fileSystem(OLFileSystem::sharedFileSystem())
{
    auto &center = OLNotificationCenter::defaultCenter();
    for (const QString &name : {kNotificationThemeColors, kNotificationSlideInfo, kNotificationRefreshFinished,
                                kNotificationPresentationInfo, kApplicationDidBecomeActiveNotification,
                                kSlideShowStartedNotification, kNotificationSlideShowEnded, kNotificationSlideData,
                                kNotificationBetaAddInSlideData, kNotificationPowerPointRestarted})
        m_observers.emplace_back(center.addObserver(name, [this](const OLNotification &n) { notificationCallback(n); }));

    m_userDefaults = OLSettingsController::sharedInstance()->userDefaultsObject();
    if (m_userDefaults)
        m_socketSettingObserver = m_userDefaults->addObserver(kUsePowerPointSocketsMacKey, [this](const QString &key) {
            if (key == kUsePowerPointSocketsMacKey)
                setSocketInfo();
        });
}

OLPowerPointProxy::~OLPowerPointProxy()
{
    if (m_userDefaults && m_socketSettingObserver)
        m_userDefaults->removeObserver(m_socketSettingObserver);
}

std::optional<OLSlideInfo> OLPowerPointProxy::currentSlideInfo() const
{
    std::lock_guard lock(m_lock);
    return m_currentSlideInfo;
}

std::optional<OLPresentationInfoWrapper> OLPowerPointProxy::currentPresentationInfo() const
{
    std::lock_guard lock(m_lock);
    return m_currentPresentationInfo;
}

void OLPowerPointProxy::setEventsSupported() { m_eventsSupported.store(true); }

bool OLPowerPointProxy::beginSlideShowRefresh() { return !m_slideShowRefreshActive.exchange(true); }

void OLPowerPointProxy::markSlideShowStarting()
{
    {
        std::lock_guard lock(m_lock);
        m_slideInfoCountAtShowStart = m_slideInfoCount;
    }
    ++m_slideShowStartGeneration;
    m_slideShowStarting.store(true);
    m_sendCurrentSlideInfoNotification.store(false);
}

void OLPowerPointProxy::abandonSlideShowStart(const QString &why, const QString &presenterMessage)
{
    ++m_slideShowStartGeneration;
    m_slideShowStarting.store(false);
    m_slideShowStartedFromToolbar.store(false);
    log(QStringLiteral("The slide show was not started: ") + why, OLLogLevel::warning);
    if (!presenterMessage.isEmpty())
        tellPresenter(notStartedTitle(), presenterMessage);
}

QString OLPowerPointProxy::addInDidNotAnswerMessage()
{
    return OLLocalizedString("The add-in in PowerPoint did not answer. Please make sure PowerPoint is running with the "
                             "add-in loaded and try again.",
                             "alert message");
}

void OLPowerPointProxy::noteSlideShowRefreshAnswer()
{
    if (!m_slideShowRefreshActive.load())
        return;
    m_slideShowRefreshAnswered.store(true);
    if (const OLModalProgressRun run = m_slideShowRefreshRun.load())
        OLProgressDisplayController::sharedController()->restartModalProgressTimeout(run);
}

void OLPowerPointProxy::armSlideShowStartTimeout()
{
    const quint64 generation = m_slideShowStartGeneration.load();
    OLQueue::after(kSlideShowStartTimeout, OLQueue::global(), [this, generation] {
        if (m_slideShowStartGeneration.load() == generation && m_slideShowStarting.load()
            && !m_slideShowRefreshActive.load())
            abandonSlideShowStart(QStringLiteral("the add-in did not answer in time"), addInDidNotAnswerMessage());
    });
}

void OLPowerPointProxy::slideShowStartingReported()
{
    if (!beginSlideShowRefresh()) {
        log(QStringLiteral("Slide show start ignored: the slides are being refreshed for a show"), OLLogLevel::info);
        return;
    }
    markSlideShowStarting();
    OLQueue::main()->async([this] { startRefreshForSlideshow(true); });
}

void OLPowerPointProxy::startSlideShow(bool fromPowerPoint)
{
    // No test of PowerPoint running here: the record of running applications can miss it,
    // and a show asked for must be tried. A PowerPoint that is not there fails the start.
    if (powerPointPath().isEmpty()) {
        tellPresenter(OLLocalizedString("PowerPoint Cannot Be Found", "alert title"),
                      OLLocalizedString("The system was unable to locate PowerPoint. Please make sure it is installed and "
                                        "try again.",
                                        "alert message"));
        log(QStringLiteral("The slide show was not started: no PowerPoint was found"), OLLogLevel::warning);
        return;
    }
    if (!m_eventsSupported.load() || fromPowerPoint) {
        if (!beginSlideShowRefresh()) {
            log(QStringLiteral("Slide show start ignored: the slides are being refreshed for a show"), OLLogLevel::info);
            return;
        }
        markSlideShowStarting();
        OLQueue::main()->async([this, fromPowerPoint] { startRefreshForSlideshow(fromPowerPoint); });
        return;
    }
    // The add-in reports the show starting (message 16), which refreshes the slides.
    markSlideShowStarting();
    m_slideShowStartedFromToolbar.store(true);
    const auto info = currentSlideInfo();
    const qint64 index = info ? slideIndexValue(info->slideIndex).value_or(0) : 0;
    armSlideShowStartTimeout();
    if (!runSlideShow(index))
        abandonSlideShowStart(QStringLiteral("PowerPoint did not run the show"),
                              OLLocalizedString("PowerPoint did not start the slide show. Please make sure PowerPoint is "
                                                "running with a presentation open and try again.",
                                                "alert message"));
}

void OLPowerPointProxy::startRefreshForSlideshow(bool fromPowerPoint)
{
    m_slideShowRefreshActive.store(true);
    const OLModalProgressResult result = OLProgressDisplayController::sharedController()->showModalProgress(
        OLLocalizedString("Refreshing Slides", "progress text"),
        [this, fromPowerPoint](OLModalProgressRun run) {
            m_slideShowRefreshRun.store(run);
            m_slideShowRefreshAnswered.store(false);
            m_sendCurrentSlideInfoNotification.store(fromPowerPoint && !m_slideShowStartedFromToolbar.load());
            requestThemeColors(QStringLiteral("refreshRequestThemeColors"));
            getPresentationInfo(kStartSlideShowRefreshAction);
        },
        kSlideShowRefreshTimeout);
    const bool converted = m_slideShowConversionPending.exchange(false);
    if (result == OLModalProgressResult::hidden && converted && m_slideShowRefreshActive.load()) {
        // The beta slides were converted in place of the refresh, and the conversion ended
        // the progress window: the show goes on from the converted questions. Off the main
        // thread, as the add-in's own end of a refresh would be.
        OLQueue::global()->async([this] { slideShowRefreshFinished(); });
        return;
    }
    // Still active: the run ended without the add-in's end of the refresh.
    if (!m_slideShowRefreshActive.exchange(false))
        return;
    switch (result) {
    case OLModalProgressResult::cancelled:
        return abandonSlideShowStart(QStringLiteral("the refresh was cancelled"));
    case OLModalProgressResult::timedOut:
        if (!m_slideShowRefreshAnswered.load())
            return abandonSlideShowStart(QStringLiteral("the refresh timed out"), addInDidNotAnswerMessage());
        return abandonSlideShowStart(
            QStringLiteral("the refresh timed out"),
            OLLocalizedString("PowerPoint stopped sending the slides before the refresh was finished. Please try "
                              "starting the slide show again.",
                              "alert message"));
    case OLModalProgressResult::refused:
        return abandonSlideShowStart(
            QStringLiteral("another progress window was open"),
            OLLocalizedString("Another task was still waiting for PowerPoint. Please try again when it has finished.",
                              "alert message"));
    case OLModalProgressResult::hidden:
        return abandonSlideShowStart(QStringLiteral("the refresh was ended elsewhere"), addInDidNotAnswerMessage());
    }
}

void OLPowerPointProxy::slideShowRefreshFinished()
{
    // A refresh that timed out or was cancelled has already given up its show.
    if (!m_slideShowRefreshActive.exchange(false)) {
        log(QStringLiteral("A slide show refresh finished after it was given up"), OLLogLevel::info);
        return;
    }
    OLQueue::main()->async(
        [run = m_slideShowRefreshRun.load()] { OLProgressDisplayController::sharedController()->hideModalProgress(run); });
    if (m_eventsSupported.load()) {
        startSlideShow();
        if (m_sendCurrentSlideInfoNotification.load()) {
            // The slide is read when the report goes out: one the presenter moved to
            // meanwhile is reported, never the one shown at the start. Only a report heard
            // since the show began counts: one from before it (the task pane's question
            // answered while the presenter was still on another slide) names a slide the
            // show may not be on, and the bar would poll that slide's question.
            OLQueue::after(kSlideInfoNotificationDelay, OLQueue::global(), [this] {
                std::optional<OLSlideInfo> info;
                {
                    std::lock_guard lock(m_lock);
                    if (m_slideInfoCount > m_slideInfoCountAtShowStart)
                        info = m_currentSlideInfo;
                }
                if (info) {
                    info->action = kPowerPointEventAction;
                    OLNotificationCenter::defaultCenter().post(kNotificationSlideInfo, *info);
                } else {
                    // No slide heard of since the show began: PowerPoint is asked, and its
                    // answer comes as the report of the slide shown, so the first slide is
                    // handled like every other (its picture sent, its poll opened).
                    getCurrentSlideInfo(kPowerPointEventAction);
                }
            });
        }
    } else {
        armSlideShowStartTimeout();
        getCurrentSlideInfo(kStartSlideShowAction);
    }
    m_slideShowStartedFromToolbar.store(false);
}

void OLPowerPointProxy::startSlideShow()
{
    if (!m_eventsSupported.load()) {
        activatePowerPoint();
        runMacro(OLAddInMacro::slideShowStarted());
    }
    m_slideShowRunning.store(true);
    OLNotificationCenter::defaultCenter().post(kSlideShowStartedNotification);
}

bool OLPowerPointProxy::runSlideShow(qint64 slideIndex)
{
    const bool ran = runSlideShowScript(screenCount() >= 2);
    goToSlide(slideIndex);
    return ran;
}

void OLPowerPointProxy::bringPowerPointToFront()
{
    if (!m_slideShowRunning.load())
        selectLastDocumentWindow();
}

void OLPowerPointProxy::slideInfoReceived(const OLSlideInfo &info)
{
    {
        std::lock_guard lock(m_lock);
        m_currentSlideInfo = info;
        ++m_slideInfoCount;
    }
    if (info.action != kStartSlideShowAction)
        return;
    // A late answer, after its start was given up, starts nothing.
    if (!m_slideShowStarting.load()) {
        log(QStringLiteral("Slide information for a slide show start that was given up"), OLLogLevel::info);
        return;
    }
    const qint64 index = slideIndexValue(info.slideIndex).value_or(0);
    if (index <= 0)
        return abandonSlideShowStart(QStringLiteral("no slide to start at"));
    runSlideShow(index);
    startSlideShow();
}

std::shared_ptr<OLWebAddinBetaConverter> OLPowerPointProxy::bwaBetaConverter()
{
    std::lock_guard lock(m_lock);
    // Kept for the rest of the run: beta slides reported later are converted too.
    if (!m_bwaBetaConverter)
        m_bwaBetaConverter = std::make_shared<OLWebAddinBetaConverter>();
    return m_bwaBetaConverter;
}

void OLPowerPointProxy::presentationInfoReceived(const OLPresentationInfoWrapper &wrapper)
{
    {
        std::lock_guard lock(m_lock);
        m_currentPresentationInfo = wrapper;
    }
    if (wrapper.action == kTaskPanePresentationCheckAction)
        return;
    if (wrapper.presentationInfo) {
        // Slides of the earlier beta web add-in are converted instead of refreshed; for a
        // show, the conversion's end then starts it.
        if (wrapper.action == kStartSlideShowRefreshAction && m_slideShowRefreshActive.load())
            m_slideShowConversionPending.store(true);
        bwaBetaConverter()->startConversion();
        return;
    }
    const auto &desktop = wrapper.brevanoPresentationInfo;
    if (desktop && desktop->bvOS != QStringLiteral("6"))
        runMacro(OLAddInMacro::convertPCSlides());
    OLNotificationCenter::defaultCenter().post(kRefreshStartedNotification);
    refreshSlides(wrapper.action);
}

void OLPowerPointProxy::notificationCallback(const OLNotification &notification)
{
    const QString &name = notification.name;
    if (name == kNotificationSlideData || name == kNotificationBetaAddInSlideData) {
        noteSlideShowRefreshAnswer();
    } else if (name == kNotificationThemeColors) {
        if (const auto *colors = std::any_cast<OLPowerPointThemeColors>(&notification.object)) {
            setChartColors(colors->chartColors);
            setLabelColor(colors->labelColor);
        }
    } else if (name == kNotificationSlideInfo) {
        if (const auto *info = std::any_cast<OLSlideInfo>(&notification.object))
            slideInfoReceived(*info);
    } else if (name == kNotificationPresentationInfo) {
        noteSlideShowRefreshAnswer();
        if (const auto *wrapper = std::any_cast<OLPresentationInfoWrapper>(&notification.object))
            presentationInfoReceived(*wrapper);
    } else if (name == kApplicationDidBecomeActiveNotification) {
        bringPowerPointToFront();
    } else if (name == kSlideShowStartedNotification) {
        ++m_slideShowStartGeneration;
        m_slideShowStarting.store(false);
    } else if (name == kNotificationSlideShowEnded) {
        m_slideShowRunning.store(false);
        // A show that ends before it was confirmed must not keep result charts silenced.
        ++m_slideShowStartGeneration;
        m_slideShowStarting.store(false);
    } else if (name == kNotificationRefreshFinished) {
        const auto *action = std::any_cast<QString>(&notification.object);
        if (action && *action == kStartSlideShowRefreshAction)
            slideShowRefreshFinished();
    } else if (name == kNotificationPowerPointRestarted) {
        // The set-up waits for its scripts: never on the thread that saw the activation.
        OLQueue::global()->async([] { sharedProxy()->powerPointRestarted(); });
    }
}

void OLPowerPointProxy::resetLinkState()
{
    std::shared_ptr<OLPowerPointMonitor> monitor;
    std::shared_ptr<OLWebAddinBetaConverter> converter;
    {
        std::lock_guard lock(m_lock);
        std::swap(monitor, m_powerPointMonitor);
        std::swap(converter, m_bwaBetaConverter);
        m_currentSlideInfo.reset();
        m_currentPresentationInfo.reset();
        m_addInPath.clear();
    }
    {
        std::lock_guard lock(m_heldMacrosLock);
        m_holdingMacros = false;
        m_heldMacros.clear();
    }
    ++m_slideShowStartGeneration;
    m_eventsSupported.store(false);
    m_slideShowStarting.store(false);
    m_slideShowRunning.store(false);
    m_sendCurrentSlideInfoNotification.store(false);
    m_slideShowStartedFromToolbar.store(false);
    m_slideShowRefreshActive.store(false);
    m_slideShowConversionPending.store(false);
    m_slideShowRefreshRun.store(0);
} // the monitor and the converter go here, outside the lock
