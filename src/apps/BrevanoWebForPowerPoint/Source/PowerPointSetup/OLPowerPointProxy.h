#pragma once

#include "PowerPointSetup/OLPowerPointProxyProtocol.h"

#include "Alerts/OLProgressDisplayProtocol.h"

#include "BVCharts/Charts/OLChartType.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"
#include "DataObjects/Polling/OLPresentationInfoWrapper.h"
#include "DataObjects/Polling/OLSlideInfo.h"
#include "platform/OLAppleScript.h"
#include "platform/OLNotificationCenter.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class OLFileSystemProtocol;
class OLWebAddinBetaConverter;
class OLPowerPointMonitor;
class OLPreferences;
class OLResults;

// The add-in application's full name, as SetPresentationInfo sends it and as a
// presentation's last-save product is compared with it.
inline const QString kAppFullName = QStringLiteral("Brevano web for PowerPoint");

// Drives PowerPoint through AppleScript: add-in macros, the add-in's registration and
// the few plain scripts (activate, slide show, window bounds and their read-back).
// Answers come back only as add-in messages, never as script results.
//
// The proxy also keeps what is known of the presentation between two add-in messages
// and drives the slide-show start. Its flags are atomic and its records sit under a
// short lock of their own; both are read and written from any thread.
class OLPowerPointProxy : public OLPowerPointProxyProtocol {
public:
    static inline const QString kLogComponent = QStringLiteral("OLPowerPointProxy");
    // Posted with true when a script to PowerPoint has run for kNotAnsweringSeconds, and
    // with false once no such script runs any more (its end or its time-out).
    static inline const QString kNotAnsweringNotification = QStringLiteral("OLNotificationPowerPointNotAnswering");
    static constexpr double kNotAnsweringSeconds = 3.0;
    // Whether a script to PowerPoint has been running that long now.
    static bool powerPointNotAnswering();

    static std::shared_ptr<OLPowerPointProxy> sharedProxy();

    // Observes the add-in notifications, the application's activation and the channel
    // setting from creation until it goes.
    OLPowerPointProxy();
    ~OLPowerPointProxy() override;
    OLPowerPointProxy(const OLPowerPointProxy &) = delete;
    OLPowerPointProxy &operator=(const OLPowerPointProxy &) = delete;

    // The chosen installation's application path ("" when none was found).
    static QString powerPointPath();

    // Runs the script text and waits; a failure of the runner is logged.
    OLAppleScript::Result runScript(const QString &script, double timeoutSeconds = OLAppleScript::kTimeoutSeconds);
    // Builds the macro call and runs it; true once the runner has exited. False, with a
    // log line, when the call could not be written (a path with a line break) or the
    // runner failed or was ended after its time-out. While the add-in is being set up the
    // call is held (true) and sent, in order, right after the set-up macros.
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

    // A new PowerPoint process: a show of the old one is over, and the add-in is set up.
    void powerPointRestarted();

    // The plain scripts of the launch and the slide show; each false when the script
    // could not be written or run.
    bool registerAddIn(const QString &addInPath, bool powerPointRunning);
    // The show's script has no "if it is running": a PowerPoint that is not there makes it
    // fail (true only when it ran and exited with 0).
    bool runSlideShowScript(bool presenterView);
    bool selectLastDocumentWindow();
    bool activatePowerPoint();
    // PowerPoint reads the numbers as left, top, right and bottom.
    bool setPresentationWindowBounds(const QRectF &bounds);

    // Drawing operations.
    void insertSlide(const std::shared_ptr<OLQuestion> &question, bool addChart) override;
    // The image goes to PowerPoint only when the image validator accepts the file.
    void insertHotSpotSlide(const std::shared_ptr<OLQuestion> &question, const QString &imageFile) override;
    qint64 updateWordCloud(const std::shared_ptr<OLQuestion> &question, bool showInitialResults) override;
    void addInitialChart(const std::shared_ptr<OLQuestion> &question, bool resetPosition) override;
    qint64 updateChart(const std::shared_ptr<OLQuestion> &question, const std::shared_ptr<OLResults> &results,
                       double maxValue, qint64 startingRank, const std::function<void()> &beforeMacro = {}) override;
    void addResponsesOnly(const std::shared_ptr<OLQuestion> &question, const std::shared_ptr<OLResults> &results) override;
    void updateTable(const std::shared_ptr<OLQuestion> &question, const std::shared_ptr<OLResults> &results,
                     qint64 startingRank, bool showCorrect) override;
    void updateResultSlideChart(const std::shared_ptr<OLQuestion> &question, const OLResultSlideData &resultSlideData,
                                const std::shared_ptr<OLResults> &results) override;
    void addHotSpotPlotImage(const std::shared_ptr<OLQuestion> &question, bool showCorrectIncorrect,
                             bool includeHotSpotAreas) override;

    // Picture sizes; other charts take the chart generator's default size.
    static constexpr double kWordCloudWidth = 2048.0;
    static constexpr double kWordCloudHeight = 1024.0;
    static constexpr double kResultSlideChartWidth = 2048.0;
    static constexpr double kResultSlideChartHeight = 880.0;
    // Rows of a responses-only text, whatever the question's page size.
    static constexpr qint64 kResponsesOnlyRowLimit = 10;
    // Word-cloud pictures go into this folder inside the charts folder.
    static inline const QString kWordCloudImagesFolderName = QStringLiteral("WordCloudImages");

    // The chart generator's kind for a chart type: bar charts are drawn as cylinders.
    static OLChartType chartKind(OLResultsChartType chartType);
    // Moves a file written whole to "<stem>.png" in the folder, or to "<stem>_1.png",
    // "<stem>_2.png" ... when that name is taken; never replaces a file. The new path, or
    // "" when the move failed (the temporary file is then removed).
    static QString moveToNewName(OLFileSystemProtocol &files, const QString &temporary, const QString &folder,
                                 const QString &stem);

    // Presentation state the drawing reads; the slide-show start sets and clears it.
    bool slideShowStarting() const { return m_slideShowStarting.load(); }
    void setSlideShowStarting(bool starting) { m_slideShowStarting.store(starting); }
    std::shared_ptr<OLFileSystemProtocol> fileSystem() const;
    void setFileSystem(const std::shared_ptr<OLFileSystemProtocol> &fileSystem);
    // The presentation's theme: the chart colours go to the chart and word-cloud
    // generators, the label colour to the chart generator. Empty and black until the
    // add-in reports the theme.
    QList<QColor> chartColors() const;
    void setChartColors(const QList<QColor> &colors);
    QColor labelColor() const;
    void setLabelColor(const QColor &color);

    // ---- Launch and add-in set-up -------------------------------------------------

    static inline const QString kAddInResourceName = QStringLiteral("BrevanoWebAddIn");
    static inline const QString kAddInResourceType = QStringLiteral("ppam");
    static inline const QString kAddInFileName = QStringLiteral("BrevanoWebAddIn.ppam");
    static inline const QString kRelayFileName = QStringLiteral("slidewire.1.0.0");

    // Main thread, once at start-up: makes PowerPoint ready to be driven. False when no
    // PowerPoint was found (after its alert) or the bundle holds no add-in file.
    bool launchPowerPoint();
    // Registers and loads the add-in (starting PowerPoint when it is not running) and sends
    // the set-up macros in their order: SetUseSocket, SetPaths, SetShapeDescriptionText,
    // SetPresentationInfo, SendThemeColors "Initialize". Every other macro asked for
    // meanwhile, from any thread, is held and sent after them. Can be run again (a
    // restarted PowerPoint); false when the registration script failed.
    bool setUpAddIn(const QString &addInPath);
    // Holds every macro from now until the next set-up has sent its macros (or a launch
    // that stops early lets them go). Called before the launch is handed to a worker, so
    // that nothing asked for in between overtakes the set-up.
    void holdMacrosUntilAddInSetUp();
    // Sends the held macros in order and stops holding.
    void releaseHeldMacros();
    bool holdingMacros() const;
    // Main thread, at quit: returns once the add-in set-up under way has ended and sent what
    // was held for after it, running the main loop meanwhile (the quit's progress window
    // shows when it takes long). Gives up after kQuitSetUpWaitLimit, logging how many held
    // macros are dropped; returns at once when nothing is held.
    void finishAddInSetUpBeforeQuit();
    // The set-up's own limits (the registration that starts PowerPoint, then one script
    // time-out per set-up macro) with room for the held macros.
    static constexpr double kQuitSetUpWaitLimit = 240.0;
    // How long the registration script that starts PowerPoint may run.
    static constexpr double kLaunchScriptTimeout = 120.0;
    // The add-in path the launch registered ("" before a launch got that far).
    QString addInPath() const;
    // SetUseSocket with the channel setting read now and the socket server's port; also sent
    // whenever the channel setting changes. While the server is not listening the add-in is
    // told to use the message port, whatever the setting says.
    void setSocketInfo();
    void setPaths();
    void setShapeDescriptions();
    void setPresentationInfo();
    // The relay's full path in the bundle's resources; "" without a resource folder.
    static QString relayPath();
    // The nine shape labels, localised where they are.
    static QStringList shapeDescriptionLabels();
    std::shared_ptr<OLPowerPointMonitor> powerPointMonitor() const;

    // ---- Presentation state and slide show -----------------------------------------

    static inline const QString kStartSlideShowRefreshAction = QStringLiteral("OLStartSlideShowRefreshAction");
    static inline const QString kStartSlideShowAction = QStringLiteral("StartSlideShow");
    static inline const QString kPowerPointEventAction = QStringLiteral("PowerPointEvent");
    static inline const QString kTaskPanePresentationCheckAction = QStringLiteral("taskPanePresentationCheck");
    static inline const QString kSlideShowStartedNotification = QStringLiteral("OLSlideShowStarted");
    static inline const QString kRefreshStartedNotification = QStringLiteral("OLNotificationRefreshStarted");
    static inline const QString kApplicationDidBecomeActiveNotification = QStringLiteral("OLApplicationDidBecomeActive");
    // How long the slide-show refresh may go without a message from the add-in (its slide
    // data, presentation information) before the progress window gives up.
    static constexpr double kSlideShowRefreshTimeout = 60.0;
    // How long a started show may wait for the add-in's next step (its slide
    // information, or its report of the show starting) before it counts as not started.
    static constexpr double kSlideShowStartTimeout = 15.0;
    // The delay of the slide information posted after a show PowerPoint started.
    static constexpr double kSlideInfoNotificationDelay = 0.5;

    bool eventsSupported() const { return m_eventsSupported.load(); }
    std::optional<OLSlideInfo> currentSlideInfo() const;
    std::optional<OLPresentationInfoWrapper> currentPresentationInfo() const;
    // The converter of beta add-in slides, made at the first conversion.
    std::shared_ptr<OLWebAddinBetaConverter> bwaBetaConverter();
    bool slideShowRunning() const { return m_slideShowRunning.load(); }
    bool sendCurrentSlideInfoNotification() const { return m_sendCurrentSlideInfoNotification.load(); }
    bool slideShowStartedFromToolbar() const { return m_slideShowStartedFromToolbar.load(); }
    // Whether a slide-show refresh is under way (from its request to its end).
    bool slideShowRefreshActive() const { return m_slideShowRefreshActive.load(); }

    // Add-in message 15: the add-in reports PowerPoint's events from now on.
    void setEventsSupported();
    // Add-in message 16: PowerPoint starts a show; the questions are refreshed first, on
    // the main thread. Ignored while a slide-show refresh runs.
    void slideShowStartingReported();

    // The toolbar's start button (false) or PowerPoint's own start (true). With PowerPoint
    // closed nothing starts.
    void startSlideShow(bool fromPowerPoint);
    // Main thread: refreshes the slides behind the progress window; its end (the add-in's
    // refresh-finished, the presenter's cancel or the time-out) decides the show.
    void startRefreshForSlideshow(bool fromPowerPoint);
    // Selects PowerPoint's last document window, unless a show runs.
    void bringPowerPointToFront();
    // Runs the show (with the presenter view from two screens on) and goes to the slide;
    // false when the show's script failed.
    bool runSlideShow(qint64 slideIndex);

    void notificationCallback(const OLNotification &notification);

    // The presenter hears of it in an alert on the main thread; the caller does not wait.
    static void alertPresenter(const QString &message);
    // How a slide is named to the presenter: its question's text, cut short.
    static QString slideName(const OLQuestion &question);

    // Forgets the launch and everything the add-in reported: no monitor, no add-in path,
    // no events, no slide or presentation records, no show starting or running, nothing
    // held. For a fresh launch against another PowerPoint (the tests start one each).
    void resetLinkState();

private:
    bool runScriptText(const std::optional<QString> &script, const char *what,
                       double timeoutSeconds = OLAppleScript::kTimeoutSeconds);
    // Runs the macro at once, held or not; a call too long for the runner is logged and the
    // presenter told, naming the slide of the question it was sent for.
    bool sendMacro(const QString &macroName, const QStringList &parameters);
    static bool isAddInSetUpThread();
    // Whether the picture a macro would name was written; when not, the macro is skipped,
    // logged, and the presenter told once until a picture is written again.
    bool pictureWritten(const QString &path, const OLQuestion &question);

    // Marks the show running and announces it.
    void startSlideShow();
    // Claims the one slide-show refresh; false when one is already under way.
    bool beginSlideShowRefresh();
    void slideShowRefreshFinished();
    void markSlideShowStarting();
    // Clears the starting flags when the show never came; logs why and, with a message,
    // tells the presenter.
    void abandonSlideShowStart(const QString &why, const QString &presenterMessage = {});
    static QString addInDidNotAnswerMessage();
    // An answer of the add-in during the slide-show refresh: its time-out starts again.
    void noteSlideShowRefreshAnswer();
    void armSlideShowStartTimeout();
    void presentationInfoReceived(const OLPresentationInfoWrapper &wrapper);
    void slideInfoReceived(const OLSlideInfo &info);


    struct DrawnPicture {
        QString path;
        qint64 milliseconds = 0; // around the generator call only
    };
    // Sets the chart generator's kind and draws at the size (an empty size: its default).
    DrawnPicture drawChart(OLChartType kind, const std::shared_ptr<OLResults> &results,
                           const std::shared_ptr<OLQuestion> &question, bool useBullets, double maxValue, const QSizeF &size);

    // Writes the picture under a new name in the word-cloud folder and gives its path;
    // "" when the folder cannot be made.
    QString wordCloudFile(const QImage &image);
    // Names tried for one picture before the write counts as failed.
    static constexpr int kMaxWordCloudNameAttempts = 1000;

    std::atomic<bool> m_slideShowStarting{false};
    std::atomic<bool> m_pictureFailureTold{false};
    mutable std::mutex m_lock; // guards the records below; held for single reads and writes only
    std::shared_ptr<OLFileSystemProtocol> m_fileSystem;
    QList<QColor> m_chartColors;
    QColor m_labelColor = QColor(0, 0, 0);
    std::optional<OLSlideInfo> m_currentSlideInfo;
    // Counts the slide reports heard; the count when the last show start was marked tells
    // a report from within that show from one heard before it (answers to the task pane's
    // or the refresh's questions, when PowerPoint may have shown another slide).
    quint64 m_slideInfoCount = 0;
    quint64 m_slideInfoCountAtShowStart = 0;
    std::optional<OLPresentationInfoWrapper> m_currentPresentationInfo;
    std::shared_ptr<OLWebAddinBetaConverter> m_bwaBetaConverter;
    std::shared_ptr<OLPowerPointMonitor> m_powerPointMonitor;
    QString m_addInPath;

    std::atomic<bool> m_eventsSupported{false};
    std::atomic<bool> m_slideShowRunning{false};
    std::atomic<bool> m_sendCurrentSlideInfoNotification{false};
    std::atomic<bool> m_slideShowStartedFromToolbar{false};
    std::atomic<bool> m_slideShowRefreshActive{false};
    // The slide-show refresh met beta slides: their conversion ends the progress window.
    std::atomic<bool> m_slideShowConversionPending{false};
    // The add-in has answered during the slide-show refresh now showing.
    std::atomic<bool> m_slideShowRefreshAnswered{false};
    // The progress run of that refresh: its end hides only that run.
    std::atomic<OLModalProgressRun> m_slideShowRefreshRun{0};
    // Counts show starts, so a time-out armed for an earlier start leaves a newer one alone.
    std::atomic<quint64> m_slideShowStartGeneration{0};

    // The chart generator's kind is shared state: setting it and drawing with it go
    // together, so that a chart drawn on another thread meanwhile cannot change it.
    std::mutex m_chartKindLock;

    // Macros asked for while the add-in is set up, in the order asked.
    mutable std::mutex m_heldMacrosLock;
    bool m_holdingMacros = false;
    QList<std::pair<QString, QStringList>> m_heldMacros;

    std::vector<OLObserverGuard> m_observers;
    std::shared_ptr<OLPreferences> m_userDefaults;
    std::shared_ptr<void> m_socketSettingObserver;
};
