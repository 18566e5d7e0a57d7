/*
 * Controls PowerPoint by running AppleScript text. A slide operation builds an OLAddInMacro, and
 * runMacro() passes it to the runScript() overload for macros, which either holds it while the
 * add-in is being set up or lets sendMacro() turn it into a script. Window, slide show and
 * registration calls build their scripts directly and are not held. All of them end in the timed
 * runScript(), which logs failures and announces when PowerPoint is slow to answer. The stored
 * colours and file system are guarded by m_lock, the held macros by a lock of their own.
 */
#include "PowerPointSetup/OLPowerPointProxy.h"

#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointScripts.h"
#include "TaskPane/OLQuestionPushQueue.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVCharts/WordCloud/OLWordCloudGenerator.h"
#include "BVDataObjects/DataObjects/QuestionOptions/OLMultipleChoiceQuestionOptions.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"
#include "platform/OLSharedInstance.h"
#include "platform/OLTimer.h"

#include <atomic>
#include <utility>

namespace {

OLSharedInstance<OLPowerPointProxy> &sharedSlot()
{
    // Allocated once and never deleted, so the slot remains usable while other static objects are
    // destroyed at exit.
    static auto *slot = new OLSharedInstance<OLPowerPointProxy>;
    return *slot;
}

void logError(const QString &message)
{
    OLLogger::sharedLogger()->logMessage(message, OLPowerPointProxy::kLogComponent, OLLogLevel::error);
}

} // namespace

std::shared_ptr<OLPowerPointProxy> OLPowerPointProxy::sharedProxy() { return sharedSlot().get(); }

std::shared_ptr<OLFileSystemProtocol> OLPowerPointProxy::fileSystem() const
{
    std::lock_guard lock(m_lock);
    return m_fileSystem;
}

void OLPowerPointProxy::setFileSystem(const std::shared_ptr<OLFileSystemProtocol> &fileSystem)
{
    std::lock_guard lock(m_lock);
    m_fileSystem = fileSystem;
}

QList<QColor> OLPowerPointProxy::chartColors() const
{
    std::lock_guard lock(m_lock);
    return m_chartColors;
}

void OLPowerPointProxy::setChartColors(const QList<QColor> &colors)
{
    {
        std::lock_guard lock(m_lock);
        m_chartColors = colors;
    }
    // The generators are called after the lock is released, so they neither hold up readers of the
    // colours nor block themselves if they ask for them.
    OLChartGenerator::sharedGenerator()->setSchemeChartColors(colors);
    OLWordCloudGenerator::sharedGenerator()->setSchemeChartColors(colors);
}

QColor OLPowerPointProxy::labelColor() const
{
    std::lock_guard lock(m_lock);
    return m_labelColor;
}

void OLPowerPointProxy::setLabelColor(const QColor &color)
{
    {
        std::lock_guard lock(m_lock);
        m_labelColor = color;
    }
    // Only the chart generator takes the label colour; the word cloud generator is given the chart
    // colours alone.
    OLChartGenerator::sharedGenerator()->setLabelColor(color);
}

QString OLPowerPointProxy::powerPointPath() { return OLPowerPointUtility::sharedUtility()->currentPowerPointPath(); }

namespace {
// Scripts that have run past the not-answering mark and not yet ended.
std::atomic<int> g_slowScripts{0};
} // namespace

bool OLPowerPointProxy::powerPointNotAnswering() { return g_slowScripts.load() > 0; }

OLAppleScript::Result OLPowerPointProxy::runScript(const QString &script, double timeoutSeconds)
{
    // 0 running, 1 past the mark, 2 ended: whichever of the mark and the end comes second
    // sees the other's state.
    auto state = std::make_shared<std::atomic<int>>(0);
    // The state is shared with the timer's closure, so a callback that runs after this function
    // has returned still has valid memory.
    const auto watch = OLTimer::schedule(kNotAnsweringSeconds, false, OLQueue::global(), [state] {
        int running = 0;
        // The counter spans all running scripts. If two pass the mark it goes 0, 1, 2, and only
        // the first posts true. This post comes from the global queue, so an observer must not
        // expect the main thread.
        if (state->compare_exchange_strong(running, 1) && g_slowScripts.fetch_add(1) == 0)
            OLNotificationCenter::defaultCenter().post(kNotAnsweringNotification, std::any(true));
    });
    OLAppleScript::Result result = OLAppleScript::run(script, timeoutSeconds);
    watch->invalidate();
    // An old value of 1 means the mark was passed and counted, so it is counted back; the script
    // that brings the counter to 0 posts false, on the calling thread. An old value of 0 means the
    // script was quick, and the 2 left behind makes a late timer callback fail its exchange.
    if (state->exchange(2) == 1 && g_slowScripts.fetch_sub(1) == 1)
        OLNotificationCenter::defaultCenter().post(kNotAnsweringNotification, std::any(false));
    // Logged here for all callers, so they need not log a script that did not exit. A script that
    // exited with a non-zero code is not logged.
    if (!result.exited())
        logError(result.failureDescription());
    return result;
}

// Runs a script whose output is not needed. An empty optional is logged with the given description
// and returns false. True means that the script exited, whatever its exit code.
bool OLPowerPointProxy::runScriptText(const std::optional<QString> &script, const char *what, double timeoutSeconds)
{
    if (!script) {
        logError(QStringLiteral("Refused to run %1: the PowerPoint or add-in path holds a line break").arg(QLatin1String(what)));
        return false;
    }
    return runScript(*script, timeoutSeconds).exited();
}

bool OLPowerPointProxy::runScript(const QString &macroName, const QStringList &parameters)
{
    // The set-up thread skips the hold, because its own macros have to go out while those of other
    // threads wait.
    if (!isAddInSetUpThread()) {
        std::lock_guard lock(m_heldMacrosLock);
        // The flag is tested and the macro appended under the same lock, which ends before
        // sendMacro() runs, so a slow script does not block other threads here. True for a held
        // macro means accepted, not sent.
        if (m_holdingMacros) {
            // The add-in has no channel yet: an answer now would be lost.
            m_heldMacros.append({macroName, parameters});
            return true;
        }
    }
    return sendMacro(macroName, parameters);
}

namespace {
// The question whose slide a macro sent from this thread now belongs to, for naming it to
// the presenter; none for a macro held and sent later.
thread_local const OLQuestion *t_macroQuestion = nullptr;

// Sets the thread's current question for one scope and restores the previous one at the end, so
// nested uses work. It does not own the question, which must outlive the scope.
struct MacroForQuestion {
    explicit MacroForQuestion(const OLQuestion *question) : previous(std::exchange(t_macroQuestion, question)) {}
    ~MacroForQuestion() { t_macroQuestion = previous; }
    const OLQuestion *previous;
};
} // namespace

bool OLPowerPointProxy::sendMacro(const QString &macroName, const QStringList &parameters)
{
    const auto script = OLPowerPointScripts::macroCall(powerPointPath(), macroName, parameters);
    if (!script)
        return runScriptText(script, "the macro call");
    const OLAppleScript::Result result = runScript(*script);
    if (result.status == OLAppleScript::Status::tooLong) {
        // Not only a log line: the presenter would see a slide that never changes.
        logError(QStringLiteral("%1 not sent: %2").arg(macroName, result.failureDescription()));
        const OLQuestion *question = t_macroQuestion;
        // The question is known only if a MacroForQuestion is alive on this thread; otherwise the
        // general text is shown.
        alertPresenter(question ? OLLocalizedString("The slide \u201c%1\u201d could not be updated in PowerPoint: its question "
                                                   "is too long to be sent. Shorten its text or answers and try again.",
                                                   "alert message")
                                     .arg(slideName(*question))
                               : OLLocalizedString("A change could not be sent to PowerPoint: it is too long.", "alert message"));
    }
    return result.exited();
}

bool OLPowerPointProxy::runMacro(const OLAddInMacro &macro) { return runScript(macro.name, macro.parameters); }

void OLPowerPointProxy::alertPresenter(const QString &message)
{
    // Shown later on the main queue, so any thread may call this and none waits for the alert.
    OLQueue::main()->async([message] { OLAlertHandler::showAlert(kAppName, message); });
}

QString OLPowerPointProxy::slideName(const OLQuestion &question)
{
    constexpr qsizetype kShown = 40;
    // simplified() trims the text and turns line breaks and runs of spaces into single spaces, so
    // the name fits on one line. Text of 40 characters is shown whole; of 41, the first 40 are
    // kept and an ellipsis is added.
    const QString text = question.text().simplified();
    if (text.isEmpty())
        return OLLocalizedString("untitled question", "slide name");
    return text.size() <= kShown ? text : text.left(kShown) + QChar(0x2026);
}

void OLPowerPointProxy::getCurrentSlideInfo(const QString &action)
{
    // Two separate macros, sent in this order; the second goes out even if the first fails.
    runMacro(OLAddInMacro::sendCurrentSlideInfo(action));
    runMacro(OLAddInMacro::sendSelectedSlides());
}

void OLPowerPointProxy::getPresentationInfo(const QString &action) { runMacro(OLAddInMacro::getPresentationInfo(action)); }
void OLPowerPointProxy::refreshSlides(const QString &action)
{
    // The refresh reads every slide back: the task pane's edits queued before it go first,
    // or it would read a slide in the middle of one and file its old question.
    OLQuestionPushQueue::sharedQueue()->waitForPushes();
    runMacro(OLAddInMacro::refreshSlides(action));
}
void OLPowerPointProxy::requestThemeColors(const QString &action) { runMacro(OLAddInMacro::sendThemeColors(action)); }

void OLPowerPointProxy::updateQuestionData(const std::shared_ptr<OLQuestion> &question)
{
    if (!question)
        return;
    // Must stay a named local: sendMacro() reads the pointer during the call below, and a
    // temporary would already have reset it.
    MacroForQuestion naming(question.get());
    runMacro(OLAddInMacro::updateQuestionXML(question));
}

void OLPowerPointProxy::updateChartType(const std::shared_ptr<OLQuestion> &question)
{
    // A null question is ignored without a log line, here and in the methods below that take a
    // question.
    if (question)
        runMacro(OLAddInMacro::updateChartType(*question));
}

void OLPowerPointProxy::updateShapeVisibility(const std::shared_ptr<OLQuestion> &question, bool chartVisible,
                                              bool correctAnswerIndicatorVisible, bool countdownTimerVisible,
                                              bool hotspotAreasVisible)
{
    if (question)
        runMacro(OLAddInMacro::updateShapeVisibility(*question, chartVisible, correctAnswerIndicatorVisible,
                                                     countdownTimerVisible, hotspotAreasVisible));
}

void OLPowerPointProxy::updateResultsIndex(const std::shared_ptr<OLQuestion> &question, qint64 resultsIndex)
{
    if (question)
        runMacro(OLAddInMacro::updateResultsIndex(*question, resultsIndex));
}

void OLPowerPointProxy::updateCountdownTimer(const std::shared_ptr<OLQuestion> &question)
{
    if (!question)
        return;
    // The question's option decides between adding and removing, so callers change the option
    // first and then call this.
    if (question->options()->hasCountdownTimer())
        runMacro(OLAddInMacro::addCountdownTimer(*question));
    else
        runMacro(OLAddInMacro::removeCountdownTimer(*question));
}

void OLPowerPointProxy::sendCountdownTime(qint64 timeRemaining) { runMacro(OLAddInMacro::setCountdownTime(timeRemaining)); }

void OLPowerPointProxy::updateCorrectAnswerIndicators(const std::shared_ptr<OLQuestion> &question)
{
    // The cast also yields null for a null question, so this covers both a missing question and
    // one of another type.
    const auto multipleChoice = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question);
    if (!multipleChoice)
        return;
    const auto options = std::dynamic_pointer_cast<OLMultipleChoiceQuestionOptions>(multipleChoice->options());
    if (!options)
        return;
    // With the option off, the indicator is removed from the slide and the answers are not looked
    // at.
    if (!options->correctAnswerIndicators()) {
        runMacro(OLAddInMacro::removeCorrectAnswerIndicatorFromSlide(*multipleChoice));
        return;
    }
    const bool blinking = OLSettingsController::sharedInstance()->softwareSettings()->caiType() == OLCAIType::blinkingRectangle;
    QString correct;
    // One digit per answer, in answer order: four answers with the second and fourth correct give
    // "0101". A null answer counts as "0", so the digits after it keep their positions.
    for (const auto &answer : multipleChoice->allAnswers())
        correct += answer && answer->correct() ? QLatin1Char('1') : QLatin1Char('0');
    // The type parameter is "5" for the blinking rectangle setting and "1" for any other indicator
    // type.
    runMacro(OLAddInMacro::addCorrectAnswerIndicatorToSlide(*multipleChoice, blinking ? QStringLiteral("5") : QStringLiteral("1"),
                                                            correct));
}

void OLPowerPointProxy::advanceSlide(bool isForward, bool shouldEndPolling)
{
    runMacro(OLAddInMacro::advanceSlide(isForward, shouldEndPolling));
}

void OLPowerPointProxy::goToSlide(qint64 slideIndex) { runMacro(OLAddInMacro::goToSlide(slideIndex)); }

void OLPowerPointProxy::addTable(const std::shared_ptr<OLQuestion> &question)
{
    if (question)
        runMacro(OLAddInMacro::addTables(*question));
}

void OLPowerPointProxy::reAlignHorizontalChart(const std::shared_ptr<OLQuestion> &question)
{
    if (question)
        runMacro(OLAddInMacro::reAlignHorizontalChartForSlide(*question));
}

void OLPowerPointProxy::insertResultSlide(const std::shared_ptr<OLQuestion> &question)
{
    if (question)
        runMacro(OLAddInMacro::insertResultSlide(*question));
}

void OLPowerPointProxy::deleteResultSlides(const QStringList &guids) { runMacro(OLAddInMacro::deleteResultSlides(guids)); }
void OLPowerPointProxy::clearCurrentLegacySlideTable() { runMacro(OLAddInMacro::clearCurrentSlideTable()); }
void OLPowerPointProxy::resetAnimationTimeline() { runMacro(OLAddInMacro::resetAnimationTimelineForCurrentSlide()); }
void OLPowerPointProxy::showHidePresentation() { runMacro(OLAddInMacro::showHidePresentation()); }

void OLPowerPointProxy::insertHotSpotArea(const std::shared_ptr<OLQuestion> &question)
{
    if (question)
        runMacro(OLAddInMacro::addHotSpotAreaToSlide(*question));
}

void OLPowerPointProxy::clearHotSpotAreas(const std::shared_ptr<OLQuestion> &question)
{
    if (question)
        runMacro(OLAddInMacro::clearHotSpotAreasFromSlide(*question));
}

void OLPowerPointProxy::startBWABetaConversion() { runMacro(OLAddInMacro::sendBetaAddInSlideData()); }

QRectF OLPowerPointProxy::getPresentationBounds()
{
    const auto script = OLPowerPointScripts::presentationBoundsReadBack(powerPointPath());
    // All failures return a null rectangle: a refused path, a script that did not exit and a
    // non-zero exit code. Callers have to test for it before using the bounds.
    if (!script) {
        logError(QStringLiteral("Refused to read the slide show bounds: the PowerPoint path holds a line break"));
        return {};
    }
    const OLAppleScript::Result result = runScript(*script);
    if (!result.exited() || result.exitCode != 0)
        return {};
    return OLPowerPointScripts::presentationBoundsFromOutput(result.output);
}

bool OLPowerPointProxy::registerAddIn(const QString &addInPath, bool powerPointRunning)
{
    // Starting PowerPoint cold can take longer than any other script.
    const double timeout = powerPointRunning ? OLAppleScript::kTimeoutSeconds : kLaunchScriptTimeout;
    if (!powerPointRunning)
        OLLogger::sharedLogger()->logMessage(
            QStringLiteral("Starting PowerPoint with the add-in; the start may take up to %1 s").arg(kLaunchScriptTimeout),
            kLogComponent, OLLogLevel::info);
    return runScriptText(OLPowerPointScripts::registerAddIn(powerPointPath(), addInPath, powerPointRunning),
                         "the add-in registration", timeout);
}

bool OLPowerPointProxy::runSlideShowScript(bool presenterView)
{
    const auto script = OLPowerPointScripts::runSlideShow(powerPointPath(), presenterView);
    if (!script) {
        logError(QStringLiteral("Refused to run the slide show: the PowerPoint path holds a line break"));
        return false;
    }
    const OLAppleScript::Result result = runScript(*script);
    // Stricter than runScriptText(): the exit code must be 0 too, so true means that the script
    // itself reported success.
    return result.exited() && result.exitCode == 0;
}

bool OLPowerPointProxy::selectLastDocumentWindow()
{
    return runScriptText(OLPowerPointScripts::selectLastDocumentWindow(powerPointPath()), "the document window selection");
}

bool OLPowerPointProxy::activatePowerPoint()
{
    // Goes out even while macros are held, because runScriptText() does not look at the hold; the
    // same is true of the window scripts around it.
    return runScriptText(OLPowerPointScripts::activate(powerPointPath()), "the activation");
}

bool OLPowerPointProxy::setPresentationWindowBounds(const QRectF &bounds)
{
    return runScriptText(OLPowerPointScripts::setFrontDocumentWindowBounds(powerPointPath(), bounds), "the window placement");
}
