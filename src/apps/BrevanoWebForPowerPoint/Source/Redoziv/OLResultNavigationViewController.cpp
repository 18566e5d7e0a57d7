#include "Redoziv/OLResultNavigationViewController.h"

#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "Redoziv/OLRedozivImages.h"

#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLImageThemeButtonCell.h"
#include "BVUI/UI/Views/OLSpinningIndicator.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace {

bool isNavigationAction(const QString &action)
{
    return action == OLResultNavigationViewController::kLoadAction || action == OLResultNavigationViewController::kPreviousAction
           || action == OLResultNavigationViewController::kNextAction;
}

// Only ranked results page: short answers (word clouds too) and numeric responses.
bool isPagedKind(const OLQuestion &question)
{
    return dynamic_cast<const OLShortAnswerQuestion *>(&question) || dynamic_cast<const OLNumericResponseQuestion *>(&question);
}

OLButton *arrowButton(const QString &imageName, const QString &objectName, const QString &toolTip, QWidget *parent)
{
    auto cell = std::make_shared<OLImageThemeButtonCell>(OLRedozivImages::image(imageName, OLColor::customGray4()));
    cell->setFillColor(OLColor::customViewBackground());
    cell->setHoverColor(OLColor::customGray1());
    auto *button = new OLButton(cell, parent);
    button->setObjectName(objectName);
    button->setFixedSize(26, 24);
    button->setFlat(true);
    button->setToolTip(toolTip);
    return button;
}

} // namespace

OLResultNavigationViewController::OLResultNavigationViewController(std::shared_ptr<OLPollingSession> session,
                                                                   std::shared_ptr<OLPowerPointProxyProtocol> proxy)
    : m_session(std::move(session)), m_proxy(std::move(proxy)), m_view(new QWidget),
      m_requests(OLQueue::serial(QStringLiteral("OLResultNavigationViewController")))
{
    m_view->setObjectName(QStringLiteral("OLResultNavigationViewController"));
    auto *layout = new QHBoxLayout(m_view.data());
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);

    m_previousButton =
        arrowButton(QStringLiteral("results_previous"), QStringLiteral("previousButton"),
                    OLLocalizedString("Previous page of results", "result paging previous tool tip"), m_view.data());
    m_nextButton = arrowButton(QStringLiteral("results_next"), QStringLiteral("nextButton"),
                               OLLocalizedString("Next page of results", "result paging next tool tip"), m_view.data());

    // The label and the spinner share one place, wide enough for "99 of 99", so the
    // buttons never move.
    auto *middle = new QWidget(m_view.data());
    auto *stack = new QGridLayout(middle);
    stack->setContentsMargins(0, 0, 0, 0);
    m_countLabel = new QLabel(middle);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    m_countLabel->setTextFormat(Qt::PlainText);
    m_countLabel->setAlignment(Qt::AlignCenter);
    QPalette palette = m_countLabel->palette();
    palette.setColor(QPalette::WindowText, OLColor::customTextColor());
    m_countLabel->setPalette(palette);
    m_progressIndicator = new OLSpinningIndicator(middle, 16);
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    stack->addWidget(m_countLabel, 0, 0, Qt::AlignCenter);
    stack->addWidget(m_progressIndicator, 0, 0, Qt::AlignCenter);
    middle->setMinimumWidth(m_countLabel->fontMetrics().horizontalAdvance(countLabelText(98, 99)) + 12);

    layout->addWidget(m_previousButton);
    layout->addWidget(middle, 1);
    layout->addWidget(m_nextButton);
    for (OLButton *button : {m_previousButton, m_nextButton})
        connect(button, &QPushButton::clicked, this, [this, button] { buttonClicked(button); });

    m_view->installEventFilter(this);
    m_self = this;
    // Removing the observers waits for a delivery under way, so `this` outlives every call.
    auto observer = [this](const OLNotification &n) { notificationCallback(n); };
    auto &center = OLNotificationCenter::defaultCenter();
    for (const QString &name : {kNotificationSlideInfo, kNotificationReloadResultsNavigation})
        m_observers.emplace_back(center.addObserver(name, observer));
}

OLResultNavigationViewController::~OLResultNavigationViewController()
{
    m_observers.clear();
    delete m_view.data();
}

std::shared_ptr<OLPollingSession> OLResultNavigationViewController::session() const
{
    return m_session ? m_session : std::shared_ptr<OLPollingSession>(OLPowerPointPollingSession::sharedSession());
}

std::shared_ptr<OLPowerPointProxyProtocol> OLResultNavigationViewController::proxy() const
{
    return m_proxy ? m_proxy : std::shared_ptr<OLPowerPointProxyProtocol>(OLPowerPointProxy::sharedProxy());
}

bool OLResultNavigationViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The view appears when it, or the panel holding it, is shown in the bar: the bar's own
    // window going away and back (hidden around every capture) leaves the page as it was.
    if (watched == m_view.data() && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        const bool inWindow = m_view->isVisibleTo(m_view->window());
        if (event->type() == QEvent::Show && !m_shownInWindow)
            viewDidAppear();
        m_shownInWindow = event->type() == QEvent::Show || inWindow;
    }
    return QObject::eventFilter(watched, event);
}

void OLResultNavigationViewController::viewDidAppear() { sendRequest(kLoadAction, true); }

void OLResultNavigationViewController::buttonClicked(QObject *sender)
{
    if (sender == m_previousButton)
        sendRequest(kPreviousAction, true);
    else if (sender == m_nextButton)
        sendRequest(kNextAction, true);
}

bool OLResultNavigationViewController::requestOutstanding() const
{
    std::lock_guard lock(m_lock);
    return !m_pendingAction.isEmpty();
}

void OLResultNavigationViewController::sendRequest(const QString &action, bool showSpinner)
{
    if (!m_view)
        return;
    quint64 generation = 0;
    {
        std::lock_guard lock(m_lock);
        generation = ++m_generation;
        m_pendingAction = action;
        m_pendingGeneration = generation;
    }
    if (showSpinner) {
        m_countLabel->hide();
        m_progressIndicator->startAnimation();
    }
    m_previousButton->setEnabled(false);
    m_nextButton->setEnabled(false);
    // The macros wait for their scripts, and the echo may come back before they end:
    // the request is noted above, then sent off the main thread.
    m_requests->async([proxy = proxy(), action] {
        if (proxy)
            proxy->getCurrentSlideInfo(action);
    });
    OLQueue::after(kRequestTimeout, OLQueue::main(), [self = m_self, generation] {
        if (self)
            self->requestTimedOut(generation);
    });
}

void OLResultNavigationViewController::requestTimedOut(quint64 generation)
{
    QString action;
    {
        std::lock_guard lock(m_lock);
        if (m_pendingAction.isEmpty() || m_pendingGeneration != generation)
            return;
        action = m_pendingAction;
        m_pendingAction.clear();
    }
    OLLogger::sharedLogger()->logMessage(
        QStringLiteral("No slide information from the add-in for %1 within %2 s").arg(action).arg(kRequestTimeout), kLogComponent,
        OLLogLevel::warning);
    // The label comes back with the page it showed before the request.
    showIdle();
}

void OLResultNavigationViewController::notificationCallback(const OLNotification &notification)
{
    if (notification.name == kNotificationSlideInfo) {
        if (const auto *info = std::any_cast<OLSlideInfo>(&notification.object))
            slideInfoReceived(*info);
    } else if (notification.name == kNotificationReloadResultsNavigation) {
        // The label and spinner stay as they are: the view is already showing a page.
        OLQueue::main()->async([self = m_self] {
            if (self)
                self->sendRequest(kLoadAction, false);
        });
    }
}

void OLResultNavigationViewController::slideInfoReceived(const OLSlideInfo &info)
{
    if (!isNavigationAction(info.action)) {
        // A slide shown in the show: the label belonged to the slide before. The echoes of
        // other requests (the task pane's, the polling button's) are not answers to ours.
        if (info.action == OLPowerPointProxy::kPowerPointEventAction)
            clearCountLabel();
        return;
    }
    QString action = info.action;
    {
        std::lock_guard lock(m_lock);
        // Not asked for, or asked and given up on: the stored index was not changed by
        // the asking, so nothing is lost by leaving it.
        if (m_pendingAction != action)
            return;
        // A step is meant for the slide whose page the label shows. When the add-in
        // reports another slide (the show moved on unseen), that slide is not paged: the
        // label only takes up its stored page, so the next press is for it.
        if (action != kLoadAction && m_slideGuid && m_slideGuid->compare(info.guid, Qt::CaseInsensitive) != 0)
            action = kLoadAction;
        m_pendingAction.clear();
        m_slideGuid = info.guid;
    }

    const auto polling = session();
    const auto question = polling && !info.guid.isEmpty() ? polling->question(info.guid) : nullptr;
    const auto display = question ? question->displayResults() : nullptr;
    if (!question || !display || !isPagedKind(*question) || question->showResults() == OLShowResultsType::hide) {
        clearCountLabel();
        return;
    }

    const qint64 perPage = question->maxResultsPerPage();
    const qint64 pages = pageCount(display->results().size(), perPage);
    const Step next = step(action, info.resultsIndex, pages);
    if (next.fill) {
        auto page = std::make_shared<OLResults>();
        page->setResponseCount(display->responseCount());
        page->setResults(display->subResults(next.index, perPage));
        if (!page->results().isEmpty()) {
            const qint64 startingRank = perPage * next.index + 1;
            if (const auto powerPoint = proxy()) {
                // One scale for every page: the largest share over all rows.
                powerPoint->updateChart(question, page, display->maxValue(), startingRank);
                powerPoint->updateTable(question, page, startingRank, true);
                powerPoint->updateResultsIndex(question, next.index);
            }
        }
    }
    if (action != kLoadAction)
        OLAnalyticsReporter::sharedReporter()->logPagingUsed(question->guid());
    updateCountLabel(next.index, question);
}

OLResultNavigationViewController::Step OLResultNavigationViewController::step(const QString &action, qint64 storedIndex,
                                                                              qint64 pages)
{
    // A negative stored index counts as the first page.
    const qint64 index = std::max<qint64>(0, storedIndex);
    if (action == kPreviousAction)
        return index >= 1 ? Step{index - 1, true} : Step{index, false};
    if (action == kNextAction) {
        if (pages < 2)
            return {0, false};
        return index + 1 < pages ? Step{index + 1, true} : Step{index, false};
    }
    return {index, false};
}

qint64 OLResultNavigationViewController::pageCount(qint64 rows, qint64 perPage)
{
    if (rows <= 0 || perPage <= 0)
        return 0;
    return (rows + perPage - 1) / perPage;
}

QString OLResultNavigationViewController::countLabelText(qint64 index, qint64 pages)
{
    QString text = OLLocalizedString("%d of %d", "result page display, first parameter is the current page number, "
                                                 "second parameter is the total number of pages");
    for (const qint64 number : {index + 1, pages}) {
        const qsizetype at = text.indexOf(QLatin1String("%d"));
        if (at >= 0)
            text.replace(at, 2, QString::number(number));
    }
    return text;
}

void OLResultNavigationViewController::updateCountLabel(qint64 index, const std::shared_ptr<OLQuestion> &question)
{
    OLQueue::main()->async([self = m_self, index, question] {
        if (!self || !self->m_view)
            return;
        // The page count is read again: the results may have changed since the echo.
        const auto display = question ? question->displayResults() : nullptr;
        self->m_countLabel->setText(
            display ? countLabelText(index, pageCount(display->results().size(), question->maxResultsPerPage())) : QString());
        self->showIdle();
    });
}

void OLResultNavigationViewController::clearCountLabel()
{
    OLQueue::main()->async([self = m_self] {
        if (!self || !self->m_view)
            return;
        self->m_countLabel->clear();
        self->showIdle();
    });
}

void OLResultNavigationViewController::showIdle()
{
    // A request sent since keeps its spinner until its own answer or time-out.
    if (!m_view || requestOutstanding())
        return;
    m_countLabel->show();
    m_progressIndicator->stopAnimation();
    m_previousButton->setEnabled(true);
    m_nextButton->setEnabled(true);
}
