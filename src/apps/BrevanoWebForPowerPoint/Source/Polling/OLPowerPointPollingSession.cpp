/*
 * Keeps the questions of the open presentation in step with what its slides report, and writes
 * settings and charts back to PowerPoint. Notifications enter through notificationCallback. Slide
 * data goes to update, which creates or refreshes a question and puts it on the waiting lists;
 * refreshFinished later takes those lists and sends them out. The question collections, the
 * waiting lists and the result slides, keyed by lower-case GUID, are shared between threads under
 * threadLock. Write-backs through proxy() are made after that lock is released.
 */
#include "Polling/OLPowerPointPollingSession.h"

#include "DataObjects/Polling/OLHotSpotQuestionData.h"
#include "DataObjects/Polling/OLPowerPointResultSlideMessage.h"
#include "DataObjects/Polling/OLPresentationInfoWrapper.h"
#include "DataObjects/Polling/OLSlideHorizontalChartData.h"
#include "DataObjects/Polling/OLUnsupportedFeatureHandler.h"
#include "Polling/OLSlideUpdateQueue.h"
#include "PowerPointSetup/OLPowerPointMonitor.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "PowerPointSetup/OLPowerPointProxy.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Charts/OLChartColors.h"
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"
#include "BVDataObjects/DataObjects/QuestionOptions/OLQuestionOptions.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotAreas.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotGroup.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotImage.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsNotifications.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "platform/OLConfiguration.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

namespace {

const QString kApplyAllAction = QStringLiteral("applyAll");
const QString kLogComponent = QStringLiteral("OLPowerPointPollingSession");

enum class SlideKind { multipleChoice, shortAnswer, numeric, wordCloud, hotSpot, resultSlide, unsupported };

// The comparison is exact, including letter case. A true/false slide is handled as multiple
// choice, and any name not listed here counts as unsupported.
SlideKind slideKind(const QString &slideType)
{
    if (slideType == QLatin1String("MultiChoiceSlide") || slideType == QLatin1String("TrueFalse"))
        return SlideKind::multipleChoice;
    if (slideType == QLatin1String("ShortAnswerSlide"))
        return SlideKind::shortAnswer;
    if (slideType == QLatin1String("NumericSlide"))
        return SlideKind::numeric;
    if (slideType == QLatin1String("WordCloudSlideV2"))
        return SlideKind::wordCloud;
    if (slideType == QLatin1String("HotSpot"))
        return SlideKind::hotSpot;
    if (slideType == QLatin1String("MultiChoiceResultSlide"))
        return SlideKind::resultSlide;
    return SlideKind::unsupported;
}

// The slide's first question when it is of the kind its slide type names.
std::shared_ptr<OLQuestion> questionOfKind(SlideKind kind, const QString &questionXML)
{
    // XML that cannot be read and a list without questions both give null, as does a question of
    // another class than the slide type promises. The caller then creates no question for the
    // slide.
    const auto list = OLXMLObject::fromXmlString<OLQuestionList>(questionXML);
    if (!list || list->questions().isEmpty())
        return nullptr;
    const auto question = list->questions().first();
    switch (kind) {
    case SlideKind::multipleChoice:
        return std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question) ? question : nullptr;
    case SlideKind::shortAnswer:
        return std::dynamic_pointer_cast<OLShortAnswerQuestion>(question) ? question : nullptr;
    case SlideKind::wordCloud:
        if (auto shortAnswer = std::dynamic_pointer_cast<OLShortAnswerQuestion>(question)) {
            // A word cloud arrives as a short-answer question. This flag is the one thing that
            // tells them apart later, when isWordCloud decides how the question is drawn.
            shortAnswer->setWordCloud(true);
            return question;
        }
        return nullptr;
    case SlideKind::numeric:
        return std::dynamic_pointer_cast<OLNumericResponseQuestion>(question) ? question : nullptr;
    case SlideKind::hotSpot:
        return std::dynamic_pointer_cast<OLHotSpotQuestion>(question) ? question : nullptr;
    case SlideKind::resultSlide:
    case SlideKind::unsupported:
        break;
    }
    return nullptr;
}

bool isWordCloud(const std::shared_ptr<OLQuestion> &question)
{
    const auto shortAnswer = std::dynamic_pointer_cast<OLShortAnswerQuestion>(question);
    return shortAnswer && shortAnswer->wordCloud();
}

// The limit becomes the number of answers but never less than 2: five answers give 5, one answer
// gives 2. The floor matters because update adjusts limits of 2 or more only, so a question that
// dropped to 1 would no longer follow its answers.
qint64 clampedResponseLimit(const OLMultipleChoiceQuestion &question)
{
    return std::max<qint64>(question.answerCount(), 2);
}

// Applies one slide's answer lines; true when an answer was changed, added or removed.
bool applyAnswerText(OLMultipleChoiceQuestion &question, const QString &answerText)
{
    bool changed = false;
    const QStringList lines = answerText.split(QLatin1Char('\n'));
    // Lines and answers are matched by position. With answers A, B, C and the text "A\nX", B
    // becomes X and C is removed below. Empty text still splits into one empty line, so one answer
    // without text remains. Lines past kMaxAnswerCount add nothing.
    for (qsizetype i = 0; i < lines.size() && i < kMaxAnswerCount; ++i) {
        if (i < question.answerCount()) {
            const auto answer = question.answer(i);
            if (answer && answer->text() != lines[i]) {
                answer->setText(lines[i]);
                changed = true;
            }
        } else {
            question.addAnswer(std::make_shared<OLAnswer>(lines[i]));
            changed = true;
        }
    }
    // Surplus answers go from the end, which leaves the positions matched above unchanged.
    while (question.answerCount() > lines.size()) {
        question.removeAnswer(question.answerCount() - 1);
        changed = true;
    }
    return changed;
}

} // namespace

// The session is created on the first call; the language makes that initialization happen once
// even when threads race for it.
std::shared_ptr<OLPowerPointPollingSession> OLPowerPointPollingSession::sharedSession()
{
    // Leaked on purpose: engine threads and add-in messages may still arrive at exit.
    static auto *session = new std::shared_ptr<OLPowerPointPollingSession>(std::make_shared<OLPowerPointPollingSession>());
    return *session;
}

OLPowerPointPollingSession::OLPowerPointPollingSession(std::shared_ptr<OLPowerPointProxyProtocol> proxy)
    : m_powerPointProxy(std::move(proxy)), m_unsupportedFeatureHandler(std::make_shared<OLUnsupportedFeatureHandler>()),
      m_livePictures(std::make_shared<OLSlideUpdateQueue>()), m_countdownUpdates(std::make_shared<OLSlideUpdateQueue>())
{
    auto &center = OLNotificationCenter::defaultCenter();
    for (const QString &name :
         {kNotificationSlideData, OLPowerPointProxy::kRefreshStartedNotification, kNotificationRefreshFinished,
          kNotificationApplyAllPowerPointSlideAndChartSettings, kNotificationApplyAllPowerPointCountdownSettings,
          kNotificationResultSlideGUIDs, kNotificationSlideShowSlideChanged, kNotificationSlideShowEnded,
          kNotificationSlideHorizontalChartDataUpdated, kNotificationHotSpotQuestionData}) {
        // Each callback captures this, so the observers must not outlive the session; the
        // destructor drops them before anything else.
        m_observers.emplace_back(center.addObserver(name, [this](const OLNotification &n) { notificationCallback(n); }));
    }
}

OLPowerPointPollingSession::~OLPowerPointPollingSession()
{
    // The observers go first so that no further notification can start work on this object while
    // the two update queues are being stopped.
    m_observers.clear();
    m_livePictures->cancelAndWait();
    m_countdownUpdates->cancelAndWait();
}

std::shared_ptr<OLPowerPointProxyProtocol> OLPowerPointPollingSession::proxy() const
{
    // A proxy given to the constructor takes precedence. Otherwise the shared one is asked for at
    // each call and not stored.
    if (m_powerPointProxy)
        return m_powerPointProxy;
    return OLPowerPointProxy::sharedProxy();
}

OLResultsChartType OLPowerPointPollingSession::chartType(OLResultsChartTypeTag tag)
{
    switch (tag) {
    case OLResultsChartTypeTag::unknown:
        return OLResultsChartType::unknown;
    case OLResultsChartTypeTag::vertical:
        return OLResultsChartType::vertical;
    case OLResultsChartTypeTag::horizontal:
        return OLResultsChartType::horizontal;
    // Two tags have no chart type of their own: offset charts are treated as results only and
    // distributed pies as plain pies. An offset chart is also reported as unsupported in
    // checkForUnsupportedFeatures.
    case OLResultsChartTypeTag::offset:
    case OLResultsChartTypeTag::resultsOnly:
        return OLResultsChartType::resultsOnly;
    case OLResultsChartTypeTag::pie:
    case OLResultsChartTypeTag::distributedPie:
        return OLResultsChartType::pie;
    case OLResultsChartTypeTag::doughnut:
        return OLResultsChartType::doughnut;
    }
    // Reached when the tag holds a number outside the listed values, for instance after a cast
    // from a raw value.
    return OLResultsChartType::unknown;
}

void OLPowerPointPollingSession::notificationCallback(const OLNotification &notification)
{
    const QString &name = notification.name;
    if (name == kNotificationSlideData) {
        // The pointer form of any_cast gives null for another payload type, so a notification with
        // an unexpected object is ignored instead of throwing.
        if (const auto *data = std::any_cast<OLSlideData>(&notification.object)) {
            // Held for as long as update runs. refreshFinished waits on the same m_slideDataSettle
            // before it takes the waiting lists.
            OLAddInMessageSettle::Handling handling(m_slideDataSettle);
            update(*data);
        }
    } else if (name == OLPowerPointProxy::kRefreshStartedNotification) {
        refreshStarted();
    } else if (name == kNotificationRefreshFinished) {
        refreshFinished(notification.object);
    } else if (name == kNotificationResultSlideGUIDs) {
        const auto *message = std::any_cast<OLPowerPointResultSlideMessage>(&notification.object);
        if (message) {
            resultSlidesReported(*message);
        } else {
            // A notification without a message payload means there are no result slides to keep,
            // so the record is emptied.
            std::lock_guard lock(threadLock());
            m_resultSlides.clear();
        }
    } else if (name == kNotificationSlideShowSlideChanged) {
        if (currentlyPolledQuestion())
            closePolling();
    } else if (name == kNotificationSlideShowEnded) {
        clearResults();
    } else if (name == kNotificationSlideHorizontalChartDataUpdated) {
        if (const auto *data = std::any_cast<OLSlideHorizontalChartData>(&notification.object))
            horizontalChartDataUpdated(*data);
    } else if (name == kNotificationHotSpotQuestionData) {
        if (const auto *data = std::any_cast<OLHotSpotQuestionData>(&notification.object))
            hotSpotQuestionDataReported(*data);
    } else if (name == kNotificationApplyAllPowerPointSlideAndChartSettings) {
        // Both the payload type and the pointer inside it are tested before the settings are
        // dereferenced.
        if (const auto *settings = std::any_cast<std::shared_ptr<OLSoftwareSettings>>(&notification.object); settings && *settings)
            applyAllSlideAndChartSettings(**settings);
    } else if (name == kNotificationApplyAllPowerPointCountdownSettings) {
        if (const auto *settings = std::any_cast<std::shared_ptr<OLSoftwareSettings>>(&notification.object); settings && *settings)
            applyAllCountdownSettings(**settings);
    } else {
        OLPollingSession::notificationCallback(notification);
    }
}

bool OLPowerPointPollingSession::unsupportedFeatureCheckApplies()
{
    // Presentations last saved by this application were checked when they were made.
    const auto info = OLPowerPointProxy::sharedProxy()->currentPresentationInfo();
    // Without presentation information the origin is unknown, so the check is made.
    if (!info || !info->brevanoPresentationInfo)
        return true;
    return info->brevanoPresentationInfo->lastSaveProduct != kAppFullName;
}

// MARK: Slide data

void OLPowerPointPollingSession::forgetPresentation()
{
    clearQuestions();
    {
        std::lock_guard lock(threadLock());
        m_resultSlides.clear();
        m_questionsToUpdate.clear();
        m_questionsToReAlign.clear();
        m_chartsToUpdate.clear();
        // Forgetting the processed slides lets the unsupported-feature check run again for slides
        // of the next presentation, even if a GUID returns.
        m_processedSlides.clear();
        m_navigationAfterResults.reset();
    }
    m_unsupportedFeatureHandler->reset();
}

QString OLPowerPointPollingSession::indicatorStylePassPhrase()
{
    return OLConfiguration::string(kIndicatorStylePassPhraseKey, kDefaultIndicatorStylePassPhrase);
}

namespace {

void switchIndicatorStyleOnPassPhrase(const QString &questionText)
{
    // The whole question text must equal the phrase, apart from letter case. An empty phrase turns
    // the switch off, since otherwise a question without text would match it.
    const QString phrase = OLPowerPointPollingSession::indicatorStylePassPhrase();
    if (phrase.isEmpty() || questionText.compare(phrase, Qt::CaseInsensitive) != 0)
        return;
    const auto settings = OLSettingsController::sharedInstance();
    const auto software = settings->softwareSettings();
    // Once the style is set there is nothing to save. Slide data arrives repeatedly for the same
    // question, and without this test each arrival would save to the server again.
    if (software->caiType() == OLCAIType::blinkingRectangle)
        return;
    software->setCaiType(OLCAIType::blinkingRectangle);
    settings->saveToServer();
}

} // namespace

void OLPowerPointPollingSession::update(const OLSlideData &slideData)
{
    std::lock_guard lock(threadLock());
    // The check is made the first time a GUID is seen since the presentation was last forgotten.
    // The contains test comes first, so known slides do not ask for the presentation information
    // again.
    const bool checkApplies = !m_processedSlides.contains(slideData.guid) && unsupportedFeatureCheckApplies();
    std::shared_ptr<OLQuestion> question = questionLookup().value(slideData.guid);

    // A known question is kept and refreshed below, so other holders of the pointer see the new
    // values. A picture slide never creates a question, but one already known for its GUID is
    // still refreshed.
    if (question || slideData.pictureSlide) {
        if (checkApplies && slideData.pictureSlide)
            checkForUnsupportedFeatures(slideData, question);
    } else {
        const SlideKind kind = slideKind(slideData.slideType);
        if (kind == SlideKind::unsupported) {
            if (checkApplies) {
                m_unsupportedFeatureHandler->handleUnsupportedSlideType(slideData.slideType);
                checkForUnsupportedFeatures(slideData, nullptr);
            }
        } else {
            question = questionOfKind(kind, slideData.questionXML);
            if (checkApplies)
                checkForUnsupportedFeatures(slideData, question);
            if (question) {
                // The slide's GUID replaces whatever the XML carried, because the lookup, the
                // result slides and later messages all find the question by it.
                question->setGuid(slideData.guid);
                // The reported layout is stored right away, so the comparisons further down find
                // no difference and a new question is not queued because of its layout alone.
                question->setHorizontalChartData(slideData.horizontalChartData);
                question->setAnswerShapePosition(slideData.answerShapePosition);
                // The lookup and the list must hold the same object, since settings applied
                // through the list have to be seen by lookups.
                questionLookup().insert(slideData.guid, question);
                questions().append(question);
            }
        }
    }

    if (question) {
        bool changed = false;
        question->setText(slideData.questionText);

        const OLResultsChartType newChartType = chartType(slideData.chartType);
        if (question->chartType() != newChartType) {
            question->setChartType(newChartType);
            changed = true;
        }
        const bool horizontal = question->chartType() == OLResultsChartType::horizontal;
        bool reAlign = false;
        // The old position has to be compared before the setter below replaces it. If either side
        // has no position there is nothing to compare, and no realignment is queued.
        if (horizontal && question->answerShapePosition() && slideData.answerShapePosition
            && !question->answerShapePosition()->equals(*slideData.answerShapePosition))
            reAlign = true;
        question->setAnswerShapePosition(slideData.answerShapePosition);
        // The same order applies here: compare, then store. A changed layout of a horizontal chart
        // calls for a redraw and not just a realignment.
        if (horizontal && question->horizontalChartData() && slideData.horizontalChartData
            && !question->horizontalChartData()->equals(*slideData.horizontalChartData))
            changed = true;
        question->setHorizontalChartData(slideData.horizontalChartData);

        auto colors = question->chartColors();
        // A colour type number that matches no enum value gives an empty optional, and the
        // question keeps its present type.
        if (const auto colorType = fromRawValue<OLChartColorType>(slideData.chartColorType);
            colorType && colors && colors->colorType() != *colorType) {
            colors->setColorType(*colorType);
            changed = true;
        }
        // Colours from the slide's tag win. If the slide has none but the type still says defined,
        // there is nothing to draw with, so the scheme colours are used.
        if (colors) {
            if (!slideData.rgbColors.isEmpty())
                colors->setDefinedColorsFromTag(slideData.rgbColors);
            else if (colors->colorType() == OLChartColorType::defined)
                colors->setColorType(OLChartColorType::scheme);
        }

        // Options that are missing or cannot be parsed leave the question's present display
        // results as they are.
        if (const auto json = OLJsonReader::parse(slideData.optionsJson)) {
            if (const auto options = OLQuestionOptions::fromJson(*json))
                question->setDisplayResults(options->displayResults());
        }

        const auto multipleChoice = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question);
        if (multipleChoice) {
            if (applyAnswerText(*multipleChoice, slideData.answerText))
                changed = true;
            // This comes after the answers have been applied because it uses their number. A limit
            // of 4 with three answers left becomes 3, while a single-response question stays
            // single.
            if (multipleChoice->responseLimit() >= 2)
                multipleChoice->setResponseLimit(clampedResponseLimit(*multipleChoice));
            // A count of zero does not turn the indicators off; the question keeps its present
            // setting.
            if (slideData.caiCount >= 1)
                multipleChoice->setCorrectAnswerIndicators(true);
        }

        // A time below 1 means no timer. The question's stored countdown time is left alone in
        // that case.
        if (slideData.countdownTime < 1) {
            question->setHasCountdownTimer(false);
        } else {
            question->setHasCountdownTimer(true);
            question->setCountdownTime(slideData.countdownTime);
        }
        if (multipleChoice)
            multipleChoice->setUseBulletsOnChart(slideData.chartLabelFormat == OLLabelFormatTag::bullets);
        question->setNumberFormatTag(slideData.chartNumberFormat);
        // Just the count tag selects counts; every other number format is shown as percentages.
        question->setChartValueFormat(slideData.chartNumberFormat == OLNumberFormatTag::count ? OLChartValueFormatType::count
                                                                                                : OLChartValueFormatType::percent);
        // Hidden results take precedence over live charting, which otherwise decides between
        // showing them during polling and after it.
        if (!question->showResultsValue())
            question->setShowResults(OLShowResultsType::hide);
        else
            question->setShowResults(slideData.liveCharting ? OLShowResultsType::duringPolling : OLShowResultsType::afterPolling);

        // The question waits here until refreshFinished writes it back. Each slide message adds
        // it, so it can be in the list twice; a redraw is queued only when something visible in
        // the chart changed.
        m_questionsToUpdate.append(question);
        if (reAlign)
            m_questionsToReAlign.append(question);
        if (changed)
            m_chartsToUpdate.append(question);
        switchIndicatorStyleOnPassPhrase(question->text());
    }
    // Slides without a question are marked too, so an unsupported slide is reported once and not
    // at each message.
    m_processedSlides.insert(slideData.guid, slideData.guid);
}

void OLPowerPointPollingSession::checkForUnsupportedFeatures(const OLSlideData &slideData,
                                                             const std::shared_ptr<OLQuestion> &question)
{
    auto &handler = *m_unsupportedFeatureHandler;
    const auto report = [&handler](bool condition, OLUnsupportedFeature feature) {
        if (condition)
            handler.handleUnsupportedFeature(feature);
    };
    report(slideData.readOnly, OLUnsupportedFeature::readOnlySlide);
    report(slideData.hasResponseCounter, OLUnsupportedFeature::responseCounter);
    report(slideData.hasPrompt, OLUnsupportedFeature::answerPrompt);
    report(slideData.hasStats, OLUnsupportedFeature::statistics);
    report(slideData.hasCountdownSound, OLUnsupportedFeature::countdownSound);
    report(slideData.chartType == OLResultsChartTypeTag::offset, OLUnsupportedFeature::offsetChart);
    report(slideData.pictureSlide, OLUnsupportedFeature::pictureSlide);
    // The checks above need the slide data alone. The ones below read the question, which is null
    // for unsupported types and unreadable XML.
    if (!question)
        return;
    report(question->readOnly(), OLUnsupportedFeature::readOnlySlide);
    report(question->firstResponseOnly(), OLUnsupportedFeature::firstResponseOnly);
    report(question->incorrectPoints() != 0, OLUnsupportedFeature::incorrectPointValue);
    const auto &pointValue = question->correctPointValue();
    // A point value falls under one heading at most. A value of -1 is reported as negative only,
    // and 5 against 3 correct points as a differing correct value; no value at all reports
    // neither.
    report(pointValue && *pointValue < 0, OLUnsupportedFeature::negativePointValue);
    report(pointValue && *pointValue >= 0 && *pointValue != question->correctPoints(), OLUnsupportedFeature::correctPointValue);
    report(question->responseGrid() != 0, OLUnsupportedFeature::responseGrid);
    report(question->speedScoring(), OLUnsupportedFeature::speedScoring);
    if (const auto multipleChoice = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question)) {
        // A limit above 1 is accepted only when it equals the number of answers. Three out of five
        // is reported and then raised to 5, so this check also changes the question.
        if (multipleChoice->responseLimit() > 1 && multipleChoice->responseLimit() != multipleChoice->answerCount()) {
            handler.handleUnsupportedFeature(OLUnsupportedFeature::multipleResponseLimit);
            multipleChoice->setResponseLimit(clampedResponseLimit(*multipleChoice));
        }
        report(multipleChoice->bulletStyle() != 2, OLUnsupportedFeature::bulletStyle);
        report(multipleChoice->demographic(), OLUnsupportedFeature::demographicQuestion);
        report(multipleChoice->team(), OLUnsupportedFeature::teamQuestion);
    }
}

// MARK: Refresh

void OLPowerPointPollingSession::refreshStarted()
{
    std::lock_guard lock(threadLock());
    // Findings are gathered per refresh, so those of the previous one are dropped before new
    // slides are checked.
    m_unsupportedFeatureHandler->reset();
}

void OLPowerPointPollingSession::refreshFinished(const std::any &action)
{
    const auto *text = std::any_cast<QString>(&action);
    // Initial charts are drawn for every refresh except the one made to start a slide show,
    // including a refresh that carries no action text.
    const bool drawInitialCharts = !text || *text != OLPowerPointProxy::kStartSlideShowRefreshAction;
    // The write-back belongs to the PowerPoint that answered the refresh: one quit and
    // started again while the end waits holds another presentation, or none.
    const qint64 answering = OLPowerPointMonitor::runningProcess();
    // Slide data may still be in the middle of update on another thread, and taking the lists too
    // early would miss its question. The wait is made without threadLock, which update needs in
    // order to finish.
    m_slideDataSettle.waitUntilSettled();
    QList<std::shared_ptr<OLQuestion>> toUpdate, toReAlign, charts;
    {
        // Swapping empties the shared lists in one step. Slide data that arrives from here on
        // collects for the next refresh, and the lock is free during the calls to PowerPoint.
        std::lock_guard lock(threadLock());
        toUpdate.swap(m_questionsToUpdate);
        toReAlign.swap(m_questionsToReAlign);
        charts.swap(m_chartsToUpdate);
    }
    // The lists have already been taken, so these slides are dropped here and are not carried over
    // to a later refresh.
    if (OLPowerPointMonitor::runningProcess() != answering) {
        OLLogger::sharedLogger()->logMessage(
            QStringLiteral("PowerPoint quit before the refresh ended: %1 slides are not written back").arg(toUpdate.size()),
            kLogComponent, OLLogLevel::warning);
        return;
    }
    const auto powerPoint = proxy();
    for (const auto &question : toUpdate)
        powerPoint->updateQuestionData(question);
    for (const auto &question : toReAlign)
        powerPoint->reAlignHorizontalChart(question);
    if (drawInitialCharts) {
        for (const auto &question : charts) {
            // Word clouds are drawn by a call of their own; the other questions get a chart with
            // their initial results.
            if (isWordCloud(question))
                powerPoint->updateWordCloud(question, true);
            else
                powerPoint->updateChart(question, question->initialResults(), 0, 1);
        }
    }
    // Findings are shown after the write-back, so the message does not hold it up. A refresh that
    // stopped early shows none.
    if (m_unsupportedFeatureHandler->foundUnsupportedFeatures())
        m_unsupportedFeatureHandler->showUnsupportedFeatures();
}

// MARK: Result slides

bool OLPowerPointPollingSession::hasResultSlide(const std::shared_ptr<OLQuestion> &question)
{
    std::lock_guard lock(threadLock());
    // Result slides are stored under lower-case GUIDs, so each lookup has to convert its key in
    // the same way or it would miss entries.
    return question && m_resultSlides.contains(question->guid().toLower());
}

void OLPowerPointPollingSession::resultSlideRemoved(const std::shared_ptr<OLQuestion> &question)
{
    if (!question)
        return;
    std::lock_guard lock(threadLock());
    m_resultSlides.remove(question->guid().toLower());
}

void OLPowerPointPollingSession::addResultSlide(const OLResultSlideData &resultSlideData)
{
    std::lock_guard lock(threadLock());
    // An entry already stored under this GUID is replaced.
    m_resultSlides.insert(resultSlideData.guid.toLower(), resultSlideData);
}

std::optional<OLResultSlideData> OLPowerPointPollingSession::resultSlide(const QString &guid)
{
    std::lock_guard lock(threadLock());
    const auto it = m_resultSlides.constFind(guid.toLower());
    if (it == m_resultSlides.constEnd())
        return std::nullopt;
    // The caller gets a copy made under the lock, which stays valid when the record is cleared or
    // changed by another thread.
    return *it;
}

void OLPowerPointPollingSession::resultSlidesReported(const OLPowerPointResultSlideMessage &message)
{
    {
        std::lock_guard lock(threadLock());
        // The message describes all result slides, so the old record is emptied and built again
        // from it below.
        m_resultSlides.clear();
    }
    // Slides are compared without regard to letter case: a live result slide whose
    // GUID only differs in case is never taken for an orphan and deleted.
    QSet<QString> allSlides;
    for (const QString &guid : message.allSlideGuids)
        allSlides.insert(guid.toUpper());
    QStringList orphans;
    for (const OLResultSlideData &entry : message.resultSlideData) {
        const QString key = entry.guid.toLower();
        OLResultSlideData record{key, entry.chartTypeTag, chartType(entry.chartTypeTag)};
        {
            std::lock_guard lock(threadLock());
            // A GUID that appears twice in the message is handled once, so its chart is not
            // updated again and it is not counted twice as an orphan.
            if (m_resultSlides.contains(key))
                continue;
            m_resultSlides.insert(key, record);
        }
        // The lock has been released by now, so the call to PowerPoint does not hold up other
        // threads. A result slide whose question is not known yet is recorded without a chart
        // update.
        if (const auto question = this->question(key))
            proxy()->updateResultSlideChart(question, record, nullptr);
        // The key is compared without hyphens and in upper case, so the reported slide GUIDs are
        // expected without hyphens as well.
        if (!allSlides.contains(OLString::unhyphenatedUUIDRepresentation(key).toUpper()))
            orphans.append(key);
    }
    if (!orphans.isEmpty())
        askToDeleteOrphans(orphans);
}

void OLPowerPointPollingSession::askToDeleteOrphans(const QStringList &orphans)
{
    const QString message =
        orphans.size() == 1
            ? OLLocalizedString("There is a slide dependent on slide(s) that have been deleted. This slide will not work "
                                "without the deleted slide(s). Would you like to remove it?",
                                "dependent slide warning")
            : OLLocalizedString("There are %d slide(s) dependent on slide(s) that have been deleted. These slide(s) will not "
                                "work without the deleted slide(s). Would you like to remove them?",
                                "dependent slide warning, parameter is the number of slides that will be deleted")
                  .replace(QStringLiteral("%d"), QString::number(orphans.size()));
    const auto powerPoint = proxy();
    // The question is put to the user later on the main queue, and this method returns without
    // waiting for the reply. The block holds its own copies of the list and the proxy pointer.
    OLQueue::main()->async([powerPoint, orphans, message] {
        const int pressed = OLAlertHandler::showAlert(
            kAppName, message, {OLLocalizedString("Yes", "button text"), OLLocalizedString("No", "button text")});
        // Only the first button, Yes, has the index 0; any other result leaves the slides in
        // place.
        if (pressed != 0)
            return;
        // The macro waits for PowerPoint: off the main thread.
        OLQueue::global()->async([powerPoint, orphans] { powerPoint->deleteResultSlides(orphans); });
    });
}

// MARK: Layout and hot-spot areas

void OLPowerPointPollingSession::horizontalChartDataUpdated(const OLSlideHorizontalChartData &data)
{
    const auto question = this->question(data.guid);
    if (!question || !data.horizontalChartData)
        return;
    {
        std::lock_guard lock(threadLock());
        if (question->chartType() != OLResultsChartType::horizontal)
            return;
        // A layout equal to the stored one stops here. Without this test, a redraw that made
        // PowerPoint report the same layout again would lead to another redraw.
        if (question->horizontalChartData() && question->horizontalChartData()->equals(*data.horizontalChartData))
            return;
        question->setHorizontalChartData(data.horizontalChartData);
    }
    // The chart is redrawn after the lock is released, with the question's initial results.
    proxy()->updateChart(question, question->initialResults(), 0, 1);
}

void OLPowerPointPollingSession::hotSpotQuestionDataReported(const OLHotSpotQuestionData &data)
{
    // An unknown GUID and a question of another kind both give null here, and the message is
    // ignored.
    const auto hotSpot = std::dynamic_pointer_cast<OLHotSpotQuestion>(question(data.guid));
    if (!hotSpot || !hotSpot->image() || !hotSpot->hotSpotAreas())
        return;
    // The test below is written as "not greater than zero" so that a size that is not a number is
    // refused along with zero and negative ones.
    const QSizeF size = data.imageRect.size();
    // Areas are kept as fractions of the image: without a size they cannot be placed, and
    // replacing the question's areas would lose the ones its slide stores.
    if (!(size.width() > 0) || !(size.height() > 0)) {
        OLLogger::sharedLogger()->logMessage(
            QStringLiteral("Ignoring hot-spot areas without a usable image size for ") + data.guid, kLogComponent,
            OLLogLevel::error);
        return;
    }
    std::lock_guard lock(threadLock());
    // The image and the shapes are given the same size, since the areas are meaningful only in
    // relation to the image they were measured on.
    hotSpot->image()->setSize(size);
    auto &groups = hotSpot->hotSpotAreas()->groups();
    // The reported rectangles replace the stored areas completely. An empty report therefore
    // leaves the question without areas.
    groups.clear();
    for (const QRectF &rect : data.hotSpotAreas) {
        // Each rectangle gets a group of its own, marked correct, so the areas count separately.
        auto group = std::make_shared<OLHotSpotGroup>();
        group->setValueType(OLAnswerValueType::correct);
        auto shape = std::make_shared<OLHotSpotRectangleShape>();
        shape->setRect(rect);
        shape->updateFromRect(size);
        group->shapes().append(shape);
        groups.append(group);
    }
}

// MARK: Apply to all

void OLPowerPointPollingSession::applyAllSlideAndChartSettings(const OLSoftwareSettings &settings)
{
    QList<std::shared_ptr<OLQuestion>> snapshot;
    {
        std::lock_guard lock(threadLock());
        // The copy shares the question objects and keeps them alive if the presentation is
        // forgotten meanwhile. The lock is not held during the PowerPoint calls that follow.
        snapshot = questions();
    }
    const auto powerPoint = proxy();
    for (const auto &question : snapshot) {
        question->setChartValueFormat(settings.chartValueFormat());
        question->setNumberFormatTag(settings.chartValueFormat() == OLChartValueFormatType::count ? OLNumberFormatTag::count
                                                                                                   : OLNumberFormatTag::zeroDecimal);
        question->setShowResults(settings.showResults());
        // This value has to agree with the line above, because update hides the results of any
        // question where it is false.
        question->setShowResultsValue(settings.showResults() != OLShowResultsType::hide);
        if (const auto multipleChoice = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question)) {
            multipleChoice->setUseBulletsOnChart(settings.useBulletsOnChart());
            multipleChoice->setCorrectAnswerIndicators(settings.showCorrectAnswerIndicators());
        }
        // Word clouds and hot-spot questions keep their own way of being drawn, so the chosen
        // chart type is not applied to them.
        if (!isWordCloud(question) && !std::dynamic_pointer_cast<OLHotSpotQuestion>(question)) {
            question->setChartType(settings.chartType());
            // Results already on display are used for the redraw, so applying settings after a
            // poll does not reset the chart to its initial values.
            const auto results = question->displayResults() ? question->displayResults() : question->initialResults();
            powerPoint->updateChart(question, results, 0, 1);
            powerPoint->updateChartType(question);
        }
        powerPoint->updateCorrectAnswerIndicators(question);
        // The question's data is written last, once all the new settings are in it.
        powerPoint->updateQuestionData(question);
    }
    // The current slide is asked for once, after all questions are done, with an action that tells
    // this request from others.
    powerPoint->getCurrentSlideInfo(kApplyAllAction);
}

void OLPowerPointPollingSession::applyAllCountdownSettings(const OLSoftwareSettings &settings)
{
    QList<std::shared_ptr<OLQuestion>> snapshot;
    {
        std::lock_guard lock(threadLock());
        snapshot = questions();
    }
    const auto powerPoint = proxy();
    for (const auto &question : snapshot) {
        question->setHasCountdownTimer(settings.showCountdownTimer());
        // The time is stored even when the timer is switched off, so the question already has it
        // if the timer is turned on later.
        question->setCountdownTime(settings.countdownTime());
        powerPoint->updateCountdownTimer(question);
        // Both the timer on the slide and the stored question data are updated, so that the two
        // agree at the next refresh.
        powerPoint->updateQuestionData(question);
    }
    powerPoint->getCurrentSlideInfo(kApplyAllAction);
}
