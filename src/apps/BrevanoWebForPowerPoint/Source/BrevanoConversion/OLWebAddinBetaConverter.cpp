/*
 * Collects the question slides that the PowerPoint side reports through notifications and redraws
 * them in the current form. startConversion() empties the list and asks the proxy to begin; each
 * slide-data notification then adds one question to the polling session and to m_convertedSlides,
 * and the finishing notification sends that list back through the proxy and hides the progress
 * run. The list and the run are shared between these steps under m_mutex, while m_settle holds the
 * finish back until slide data in hand has been dealt with.
 */
#include "BrevanoConversion/OLWebAddinBetaConverter.h"

#include "Alerts/OLProgressDisplayController.h"
#include "DataObjects/BrevanoConversion/OLWebAddInBetaSlideData.h"
#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "PowerPointSetup/OLPowerPointProxy.h"

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/QuestionOptions/OLMultipleChoiceQuestionOptions.h"
#include "BVDataObjects/DataObjects/QuestionOptions/OLNumericResponseQuestionOptions.h"
#include "BVDataObjects/DataObjects/QuestionOptions/OLShortAnswerQuestionOptions.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "platform/OLQueue.h"

namespace {

const QString kSlideConversionAction = QStringLiteral("slideConversion");

// Only unreadable question JSON makes this fail. Options that do not parse or decode are passed
// over, and the question keeps the options it was built with.
template <typename Question, typename Options>
std::shared_ptr<OLQuestion> decode(const OLWebAddInBetaSlideData &slideData)
{
    const auto json = OLJsonReader::parse(slideData.questionJson);
    std::shared_ptr<Question> question = json ? Question::fromJson(*json) : nullptr;
    if (!question)
        return nullptr;
    if (const auto optionsJson = OLJsonReader::parse(slideData.optionsJson)) {
        if (const auto options = Options::fromJson(*optionsJson)) {
            question->setOptions(options);
            // Resolved at compile time, so the other options types need not have
            // correctAnswerIndicators().
            if constexpr (std::is_same_v<Options, OLMultipleChoiceQuestionOptions>)
                question->setHasCorrectAnswerIndicator(options->correctAnswerIndicators());
        }
    }
    return question;
}

} // namespace

// The observers are registered in the body, once every member exists, because a notification may
// call in from then on. The callbacks hold this, so the object has to stay at its address.
OLWebAddinBetaConverter::OLWebAddinBetaConverter(std::shared_ptr<OLPowerPointProxyProtocol> proxy,
                                                 OLProgressDisplayProtocol *progressDisplay,
                                                 std::shared_ptr<OLPollingSession> session)
    : m_powerPointProxy(std::move(proxy)),
      m_progressDisplay(progressDisplay ? progressDisplay : OLProgressDisplayController::sharedController()),
      m_session(session ? std::move(session) : OLPowerPointPollingSession::sharedSession())
{
    auto &center = OLNotificationCenter::defaultCenter();
    for (const QString &name : {kNotificationBetaAddInSlideData, kNotificationBetaAddInSlideDataFinished})
        m_observers.emplace_back(center.addObserver(name, [this](const OLNotification &n) { notificationCallback(n); }));
}

OLWebAddinBetaConverter::~OLWebAddinBetaConverter() { m_observers.clear(); }

// A null proxy is kept as null and the shared one is looked up at each call, unlike the progress
// display and session, which are settled at construction.
std::shared_ptr<OLPowerPointProxyProtocol> OLWebAddinBetaConverter::proxy() const
{
    if (m_powerPointProxy)
        return m_powerPointProxy;
    return OLPowerPointProxy::sharedProxy();
}

QList<std::shared_ptr<OLQuestion>> OLWebAddinBetaConverter::convertedSlides() const
{
    std::lock_guard lock(m_mutex);
    return m_convertedSlides;
}

void OLWebAddinBetaConverter::startConversion() { startConversion(m_progressDisplay->currentModalProgress()); }

void OLWebAddinBetaConverter::startConversion(OLModalProgressRun run)
{
    {
        // Emptying the list keeps an earlier conversion's questions from being written back a
        // second time. The lock ends before the proxy is called, so slide data arriving on another
        // thread is not held up by that call.
        std::lock_guard lock(m_mutex);
        m_convertedSlides.clear();
        m_progressRun = run;
    }
    proxy()->startBWABetaConversion();
}

void OLWebAddinBetaConverter::notificationCallback(const OLNotification &notification)
{
    if (notification.name == kNotificationBetaAddInSlideData) {
        // The pointer form of any_cast gives null for a payload of another type, which is then
        // ignored instead of throwing.
        if (const auto *data = std::any_cast<OLWebAddInBetaSlideData>(&notification.object)) {
            OLAddInMessageSettle::Handling handling(m_settle);
            processSlideData(*data);
        }
    } else if (notification.name == kNotificationBetaAddInSlideDataFinished) {
        // Waits before completeConversion() takes m_mutex: processSlideData() needs the same
        // mutex, so waiting with it held would block the very handlers being waited for.
        m_settle.waitUntilSettled();
        completeConversion();
    }
}

std::shared_ptr<OLQuestion> OLWebAddinBetaConverter::questionFromSlideData(const OLWebAddInBetaSlideData &slideData)
{
    // An unknown raw text leaves this empty; an empty optional equals none of the types below, so
    // the result is null.
    const auto type = fromRawValue<OLQuestionType>(slideData.pollingType);
    std::shared_ptr<OLQuestion> question;
    if (type == OLQuestionType::multipleChoice)
        question = decode<OLMultipleChoiceQuestion, OLMultipleChoiceQuestionOptions>(slideData);
    else if (type == OLQuestionType::shortAnswer || type == OLQuestionType::wordCloud)
        question = decode<OLShortAnswerQuestion, OLShortAnswerQuestionOptions>(slideData);
    else if (type == OLQuestionType::numericResponse)
        question = decode<OLNumericResponseQuestion, OLNumericResponseQuestionOptions>(slideData);
    if (!question)
        return nullptr;
    // Word clouds share the short-answer class and differ by this flag alone. The cast holds
    // because this type was decoded as OLShortAnswerQuestion above.
    if (type == OLQuestionType::wordCloud)
        std::static_pointer_cast<OLShortAnswerQuestion>(question)->setWordCloud(true);
    question->setGuid(OLString::hyphenatedUUIDRepresentation(slideData.guid).toLower());

    if (const auto multipleChoice = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question)) {
        // The slide's lines win over the answers in the JSON. With three decoded answers and the
        // text "A\nB", answers 0 and 1 are renamed and answer 2 is removed; with four lines a
        // fourth answer is added. An empty text still splits into one empty line, so one answer
        // remains.
        const QStringList lines = slideData.answerText.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (const auto answer = multipleChoice->answer(i))
                answer->setText(lines[i]);
            else
                multipleChoice->addAnswer(std::make_shared<OLAnswer>(lines[i]));
        }
        while (multipleChoice->answerCount() > lines.size())
            multipleChoice->removeAnswer(multipleChoice->answerCount() - 1);
    }
    question->setNumberFormatTag(question->chartValueFormat() == OLChartValueFormatType::count ? OLNumberFormatTag::count
                                                                                               : OLNumberFormatTag::oneDecimal);
    // An unknown chart type leaves the question's own in place.
    if (const auto chartType = fromRawValue<OLResultsChartType>(slideData.chartType))
        question->setChartType(*chartType);
    question->setText(slideData.questionText);
    question->setShowResultsValue(question->showResults() != OLShowResultsType::hide);
    return question;
}

void OLWebAddinBetaConverter::processSlideData(const OLWebAddInBetaSlideData &slideData)
{
    // Held across both additions, so the session and the list receive the questions in the same
    // order.
    std::lock_guard lock(m_mutex);
    const auto question = questionFromSlideData(slideData);
    if (!question)
        return;
    m_session->addQuestion(question);
    m_convertedSlides.append(question);
}

void OLWebAddinBetaConverter::completeConversion()
{
    std::lock_guard lock(m_mutex);
    const auto powerPoint = proxy();
    for (const auto &question : m_convertedSlides) {
        powerPoint->updateQuestionData(question);
        if (question->hasCountdownTimer())
            powerPoint->updateCountdownTimer(question);
        if (question->hasCorrectAnswerIndicator())
            powerPoint->updateCorrectAnswerIndicators(question);
        const auto shortAnswer = std::dynamic_pointer_cast<OLShortAnswerQuestion>(question);
        // Has to come before the chart and table steps, since a word cloud is also a short-answer
        // question and would otherwise get both.
        if (shortAnswer && shortAnswer->wordCloud()) {
            powerPoint->updateWordCloud(question, true);
            continue;
        }
        // A vertical multiple-choice question gets a chart and no table; a numeric one with
        // another chart type gets responses and a table.
        if (question->chartType() == OLResultsChartType::vertical)
            powerPoint->addInitialChart(question, false);
        else
            powerPoint->addResponsesOnly(question, nullptr);
        if (shortAnswer || std::dynamic_pointer_cast<OLNumericResponseQuestion>(question))
            powerPoint->addTable(question);
    }
    powerPoint->getCurrentSlideInfo(kSlideConversionAction);
    // The task captures the display and the run number, not this, so it does not depend on the
    // converter still existing, and a later startConversion() cannot change which run it hides.
    OLProgressDisplayProtocol *progress = m_progressDisplay;
    OLQueue::main()->async([progress, run = m_progressRun] { progress->hideModalProgress(run); });
}
