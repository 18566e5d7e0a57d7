/*
 * Shows the results of a question as a drawn chart or a table and lets the user mark the correct
 * answers after the poll. displayChart() picks the view; for charts updateImage() copies the
 * question, draws it on the drawing thread and hands the result back to applyDrawing() on the main
 * thread, where sequence numbers drop outdated drawings. The correct-answers button first fetches
 * the last polled question; setEditMode() shows the editor for the question type. Edits change
 * both the shown question and the fetched one, and sendCorrectAnswersIfNeeded() sends the latter
 * when editing ends. An opening poll ends editing and clears the chart.
 */
#include "Zephyl/OLChartViewController.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVCharts/Charts/OLHotSpotPlotGenerator.h"
#include "BVCharts/WordCloud/OLWordCloudGenerator.h"
#include "BVDataObjects/DataObjects/Charts/OLChartColors.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotAreas.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotGroup.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Extensions/OLImage.h"
#include "BVDataObjects/Extensions/OLImageView.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVPolling/Polling/OLPollingSession.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLImageThemeButtonCell.h"
#include "BVUI/UI/Buttons/OLToggleButtonCell.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXHotSpotQuestion.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "Zephyl/CorrectAnswers/OLCorrectAnswerContainerViewController.h"
#include "Zephyl/CorrectAnswers/OLMainForward.h"
#include "Zephyl/OLResultTableViewController.h"
#include "Zephyl/OLZephylPollingSession.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"
#include "platform/OLRunLoopThread.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <chrono>

namespace {

std::shared_ptr<OLSoftwareSettings> softwareSettings() { return OLSettingsController::sharedInstance()->softwareSettings(); }

// Falls back to percent when no settings are loaded.
OLChartValueFormatType settingFormat()
{
    const auto settings = softwareSettings();
    return settings ? settings->zephylChartValueFormat() : OLChartValueFormatType::percent;
}

// The points written into the fetched question once it has a correct answer; 0 without settings.
double correctPoints()
{
    const auto settings = softwareSettings();
    return settings ? settings->zephylCorrectPoints() : 0.0;
}

// A tick: the correct-answers button shows an image only.
QImage correctAnswersImage()
{
    QImage image(22, 22, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(OLColor::customTextColor(), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(4, 12), QPointF(9, 17), QPointF(18, 5)}));
    return image;
}

} // namespace

// ---------------------------------------------------------------------------

OLChartImageView::OLChartImageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chartImageView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(200, 120);
}

// A new image can have another shape and so another place inside the same widget. layoutChanged is
// emitted here as well as on resize, so that the overlays follow.
void OLChartImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
    emit layoutChanged();
}

// Where the image is drawn inside the widget, in logical pixels. Dividing by the device pixel
// ratio matters on dense screens: 1592 pixels at ratio 2 count as 796. Without an image the
// rectangle is empty, which the overlay code tests for.
QRect OLChartImageView::imageRect() const
{
    if (m_image.isNull())
        return QRect();
    return OLImageView::imageRect(size(), (QSizeF(m_image.size()) / m_image.devicePixelRatio()).toSize());
}

void OLChartImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), m_image);
}

void OLChartImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit layoutChanged();
}

// ---------------------------------------------------------------------------

class OLChartViewController::Adapter : public OLMultipleChoiceCorrectAnswerViewControllerDelegate,
                                       public OLHotspotCorrectAnswerViewControllerDelegate,
                                       public OLCorrectAnswerControlsDelegate {
public:
    // Keeps a guarded pointer, so a call that arrives after the chart view is gone does nothing.
    explicit Adapter(OLChartViewController *c) : m_chart(c) {}
    void answerClicked(int atIndex) override
    {
        olForwardToWidget(m_chart, [atIndex](OLChartViewController *c) { c->answerClicked(atIndex); });
    }
    void hotspotsUpdated() override
    {
        olForwardToWidget(m_chart, [](OLChartViewController *c) { c->hotspotsUpdated(); });
    }
    void numericResponseCorrectAnswerChanged(const std::optional<OLPXCorrectValue> &values,
                                             const std::optional<OLNumericScoringMethod> &method) override
    {
        // The arguments are captured by value, because off the main thread the call runs after
        // this function has returned.
        olForwardToWidget(m_chart,
                          [values, method](OLChartViewController *c) { c->numericResponseCorrectAnswerChanged(values, method); });
    }
    void keywordsChanged(const QStringList &keywords) override
    {
        olForwardToWidget(m_chart, [keywords](OLChartViewController *c) { c->keywordsChanged(keywords); });
    }
    void addHotspotClicked() override
    {
        olForwardToWidget(m_chart, [](OLChartViewController *c) { c->addHotspotClicked(); });
    }
    void clearHotspotsClicked() override
    {
        olForwardToWidget(m_chart, [](OLChartViewController *c) { c->clearHotspotsClicked(); });
    }

private:
    QPointer<OLChartViewController> m_chart;
};

// Builds the views, then subscribes to the polling notifications, and draws last. Without a
// session given, the shared polling session is used. m_self is a guarded pointer that callbacks
// copy instead of holding a bare this, which could outlive the widget.
OLChartViewController::OLChartViewController(QWidget *parent, std::shared_ptr<OLPollingSession> session)
    : QWidget(parent), m_session(session ? std::move(session)
                                         : std::static_pointer_cast<OLPollingSession>(OLZephylPollingSession::sharedSession())),
      m_self(this), m_adapter(std::make_shared<Adapter>(this))
{
    setObjectName(QStringLiteral("OLChartViewController"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    m_currentChartFormatType = settingFormat();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto toggleCell = std::make_shared<OLImageThemeButtonCell>(QString());
    toggleCell->setResizeOnHighlight(true);
    toggleCell->setFillColor(Qt::white);
    toggleCell->setHoverColor(Qt::white);
    toggleCell->setDrawsBorder(true);
    m_chartFormatToggleButton = new OLButton(toggleCell, this);
    m_chartFormatToggleButton->setObjectName(QStringLiteral("chartFormatToggleButton"));
    m_chartFormatToggleButton->setMinimumWidth(90);
    buttons->addWidget(m_chartFormatToggleButton);
    auto correctCell = std::make_shared<OLToggleButtonCell>(correctAnswersImage());
    correctCell->setTintImage(false);
    correctCell->setNormalBackgroundColor(Qt::white);
    QColor toggled = OLColor::customGray2();
    toggled.setAlphaF(0.4f);
    correctCell->setToggledBackgroundColor(toggled);
    correctCell->setDrawsBorder(true);
    m_correctAnswersButton = new OLButton(correctCell, this);
    m_correctAnswersButton->setObjectName(QStringLiteral("correctAnswersButton"));
    m_correctAnswersButton->setCheckable(true);
    m_correctAnswersButton->setFixedSize(40, 28);
    m_correctAnswersButton->setToolTip(OLLocalizedString("Mark the correct answers", "correct answers button tool tip"));
    buttons->addWidget(m_correctAnswersButton);
    layout->addLayout(buttons);

    m_chartImageView = new OLChartImageView(this);
    layout->addWidget(m_chartImageView, 1);

    // The overlays lie over the image as drawn inside the image view.
    m_multipleChoiceCorrectAnswerViewController = new OLMultipleChoiceCorrectAnswerViewController(m_chartImageView);
    m_multipleChoiceCorrectAnswerViewController->setDelegate(m_adapter);
    m_multipleChoiceCorrectAnswerViewController->hide();
    m_hotspotCorrectAnswerViewController = new OLHotspotCorrectAnswerViewController(m_chartImageView);
    m_hotspotCorrectAnswerViewController->setDelegate(m_adapter);
    // The same placeholder size that updateHotspotCorrectAreaView() uses while there is no
    // picture.
    m_hotspotCorrectAnswerViewController->resize(200, 200);
    m_hotspotCorrectAnswerViewController->hide();
    // Connected after both overlays exist, since layoutOverlays() uses them without a null test.
    connect(m_chartImageView, &OLChartImageView::layoutChanged, this, [this] { layoutOverlays(); });

    m_resultTableContainerView = new QWidget(this);
    m_resultTableContainerView->setObjectName(QStringLiteral("resultTableContainerView"));
    auto *tableLayout = new QVBoxLayout(m_resultTableContainerView);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    m_resultTableViewController = new OLResultTableViewController(m_resultTableContainerView);
    m_resultTableViewController->setCurrentChartFormatType(m_currentChartFormatType);
    tableLayout->addWidget(m_resultTableViewController);
    // Table and image view share the same place in the layout; displayChart() shows one and hides
    // the other.
    m_resultTableContainerView->hide();
    layout->addWidget(m_resultTableContainerView, 1);

    m_correctAnswerControlsViewController = new OLCorrectAnswerControlContainerViewController(this);
    m_correctAnswerControlsViewController->setDelegate(m_adapter);
    m_correctAnswerControlsViewController->hide();
    layout->addWidget(m_correctAnswerControlsViewController);

    m_correctAnswerContainerView = new QWidget(this);
    m_correctAnswerContainerView->setObjectName(QStringLiteral("correctAnswerContainerView"));
    auto *answerLayout = new QVBoxLayout(m_correctAnswerContainerView);
    answerLayout->setContentsMargins(0, 0, 0, 0);
    m_correctAnswerContainerViewController = new OLCorrectAnswerContainerViewController(m_correctAnswerContainerView);
    answerLayout->addWidget(m_correctAnswerContainerViewController);
    m_correctAnswerContainerView->hide();
    layout->addWidget(m_correctAnswerContainerView);

    connect(m_chartFormatToggleButton, &QPushButton::clicked, this, [this] { buttonClicked(m_chartFormatToggleButton); });
    connect(m_correctAnswersButton, &QPushButton::clicked, this, [this] { buttonClicked(m_correctAnswersButton); });

    // Correct answers can be marked only while no poll is running; pollingStateChanged() keeps to
    // the same rule.
    m_correctAnswersButton->setVisible(!polling());
    m_chartFormatToggleButton->setVisible(m_chartQuestion && m_chartQuestion->allowsChartFormatToggle());

    // Captures the guarded pointer by value, so the callback stays valid on another thread when
    // the view has been destroyed meanwhile.
    auto callback = [self = m_self](const OLNotification &n) {
        // The engine's threads: compare the name, then move to the main queue.
        if (n.name != kNotificationPollingOpened && n.name != kNotificationPollingClosed)
            return;
        olForwardToWidget(self, [n](OLChartViewController *c) { c->notificationCallback(n); });
    };
    m_openedObserver = OLObserverGuard(OLNotificationCenter::defaultCenter().addObserver(kNotificationPollingOpened, callback));
    m_closedObserver = OLObserverGuard(OLNotificationCenter::defaultCenter().addObserver(kNotificationPollingClosed, callback));
    // No question is set yet unless the class gives one by default, so this normally just clears
    // the chart.
    displayChart();
}

OLChartViewController::~OLChartViewController()
{
    m_openedObserver.reset();
    m_closedObserver.reset();
    m_adapter.reset();
}

// Without a session this counts as not polling.
bool OLChartViewController::polling() const { return m_session && m_session->polling(); }

// Brings the view in line with the question, the format and the edit mode. Call it after changing
// one of these, as the setters here do not redraw. Tables are filled at once, while images arrive
// later through applyDrawing().
void OLChartViewController::displayChart()
{
    if (!m_chartQuestion) {
        clearChart();
        return;
    }
    const OLQuestionType kind = m_chartQuestion->type();
    // A hot-spot picture keeps its place when editing begins: the row of the
    // editing controls stays reserved below it.
    const bool hotSpot = kind == OLQuestionType::hotSpot;
    QSizePolicy controlsPolicy = m_correctAnswerControlsViewController->sizePolicy();
    if (controlsPolicy.retainSizeWhenHidden() != hotSpot) {
        controlsPolicy.setRetainSizeWhenHidden(hotSpot);
        m_correctAnswerControlsViewController->setSizePolicy(controlsPolicy);
    }
    // Selected even while the container is hidden, so that the reserved row is that of the
    // hot-spot controls.
    if (hotSpot)
        m_correctAnswerControlsViewController->showHotspotControls();
    // These two types are shown as a table; other types, word clouds among them, go through the
    // image path.
    if (kind == OLQuestionType::shortAnswer || kind == OLQuestionType::numericResponse) {
        m_chartImageView->hide();
        m_resultTableContainerView->show();
        m_resultTableViewController->setCurrentChartFormatType(m_currentChartFormatType);
        m_resultTableViewController->setChartQuestion(m_chartQuestion);
    } else {
        m_resultTableContainerView->hide();
        m_chartImageView->show();
        updateImage(m_chartQuestion);
    }
    // The answer row is filled only after the poll and outside edit mode: during a poll it would
    // give the answer away, and while editing the controls stand in for it.
    if (!polling() && !m_editMode && m_chartQuestion->hasCorrectAnswers())
        showCorrectAnswerView(m_chartQuestion);
    m_chartFormatToggleButton->setVisible(m_chartQuestion->allowsChartFormatToggle());
    // The button names the format in use, not the one a click would switch to.
    m_chartFormatToggleButton->setText(m_currentChartFormatType == OLChartValueFormatType::percent
                                           ? OLLocalizedString("Percent", "chart value format button, percent")
                                           : OLLocalizedString("Count", "chart value format button, count"));
}

// Example: drawing 4 is under way and 3 was the last one applied. Both counters become 5, so when
// 4 arrives applyDrawing() sees 4 < 5 and drops it, and the next drawing gets 6.
void OLChartViewController::clearChart()
{
    // Drawings still under way belong to what was shown before.
    m_appliedSequence = ++m_drawSequence;
    m_chartImageView->setImage(QImage());
}

// Runs on the drawing thread and therefore takes its whole input as arguments instead of reading
// members of the view. The question passed in must be a private copy. A null question, or a type
// without a case here, gives an empty drawing with no time set.
OLChartDrawing OLChartViewController::draw(const std::shared_ptr<OLQuestion> &question, bool polling, bool editMode,
                                           bool useBullets, OLChartValueFormatType format)
{
    OLChartDrawing drawing;
    if (!question)
        return drawing;
    QElapsedTimer timer;
    switch (question->type()) {
    case OLQuestionType::multipleChoice: {
        timer.start();
        const auto results = question->results();
        // Drawn at a fixed size, whatever the size of the view. The bar locations come back with
        // the image, and the click overlay scales them to the picture as shown.
        const OLChartImageData data = OLChartGenerator::sharedGenerator()->chartImageData(
            results, question, useBullets, format, 0.0, QSizeF(kChartWidth, kChartHeight), !polling);
        drawing.generationMilliseconds = timer.elapsed();
        drawing.image = data.image;
        drawing.answerLocations = data.answerLocations;
        break;
    }
    case OLQuestionType::wordCloud: {
        timer.start();
        drawing.image = OLWordCloudGenerator::sharedGenerator()->generateWordCloud(question->results(), question,
                                                                                   QSizeF(kChartWidth, kChartHeight));
        drawing.generationMilliseconds = timer.elapsed();
        break;
    }
    // A question of this type that fails the cast leaves the image null and the time unset.
    case OLQuestionType::hotSpot:
        if (auto hotSpot = std::dynamic_pointer_cast<OLHotSpotQuestion>(question)) {
            timer.start();
            // The last argument is true only when the poll is closed and editing is off; while
            // editing, the overlay with the editable areas lies over this picture.
            drawing.image =
                OLHotSpotPlotGenerator::sharedGenerator()->combinedHotSpotPlotImage(hotSpot, false, !polling && !editMode);
            drawing.generationMilliseconds = timer.elapsed();
        }
        break;
    default:
        break;
    }
    return drawing;
}

// Starts a drawing and returns before it is done. Everything the drawing needs is read here on the
// main thread and captured by value; the worker gets no direct access to the view's members.
void OLChartViewController::updateImage(const std::shared_ptr<OLQuestion> &question)
{
    if (!question)
        return;
    // A copy of the question as it is now: the engine may still add responses to the
    // polled copy, and the editors change the shown question in place.
    std::shared_ptr<OLQuestion> snapshot;
    // The lock is held for the copy alone, so slow drawing does not hold up the threads that add
    // responses.
    if (m_session) {
        std::lock_guard lock(m_session->threadLock());
        snapshot = question->copy();
    } else {
        snapshot = question->copy();
    }
    if (!snapshot)
        return;
    const bool isPolling = polling();
    const bool editing = m_editMode;
    const auto settings = softwareSettings();
    const bool useBullets = settings ? settings->zephylUseBulletsOnChart() : false;
    const OLChartValueFormatType format = m_currentChartFormatType;
    // Numbers rise with the order of the requests. They let the worker skip a drawing and let
    // applyDrawing() refuse one that comes too late.
    const quint64 sequence = ++m_drawSequence;
    const OLQuestionType kind = snapshot->type();
    const QString guid = snapshot->guid();
    QPointer<OLChartViewController> self = m_self;
    // The counter is shared with the queued tasks and stays valid when the view is gone. If 7, 8
    // and 9 are requested while the thread is busy, 7 and 8 see that 9 was requested and return
    // undrawn. A task that has already passed the test is finished and can still be shown until 9
    // replaces it.
    m_requestedSequence->store(sequence);
    OLImage::drawingThread()->post(
        [self, snapshot, isPolling, editing, useBullets, format, sequence, kind, guid, requested = m_requestedSequence] {
            // A newer drawing is already on its way: this one would never be shown.
            if (sequence < requested->load())
                return;
            OLChartDrawing drawing = draw(snapshot, isPolling, editing, useBullets, format);
            // Carried along so that the main thread can compare it with the last drawing applied.
            drawing.sequence = sequence;
            // Live charts drawn while polling are not reported.
            if (!isPolling && drawing.generationMilliseconds)
                if (auto reporter = OLAnalyticsReporter::sharedReporter())
                    reporter->logChartGenerationTime(guid, *drawing.generationMilliseconds);
            // Widgets may be touched only on the main thread. The guarded pointer is tested there,
            // where the view is also destroyed, so it cannot vanish between the test and the call.
            OLQueue::main()->async([self, drawing, kind] {
                if (self)
                    self->applyDrawing(drawing, kind);
            });
        });
}

// Takes a finished drawing unless a later one, or a clearChart(), came first. The kind is that of
// the copy that was drawn, which may no longer be the type of the question now shown.
void OLChartViewController::applyDrawing(const OLChartDrawing &drawing, OLQuestionType kind)
{
    if (drawing.sequence < m_appliedSequence)
        return;
    m_appliedSequence = drawing.sequence;
    // The image goes in first, because the overlay steps below read imageRect(), which depends on
    // it.
    m_chartImageView->setImage(drawing.image);
    // The new locations rebuild the click areas, which must match the bars of exactly this image.
    if (kind == OLQuestionType::multipleChoice)
        m_multipleChoiceCorrectAnswerViewController->setAnswerLocations(drawing.answerLocations);
    if (kind == OLQuestionType::hotSpot)
        updateHotspotCorrectAreaView();
    layoutOverlays();
}

// Fits both overlays to the picture. With no picture they keep their old geometry, and the next
// image or resize brings them into place.
void OLChartViewController::layoutOverlays()
{
    const QRect rect = m_chartImageView->imageRect();
    if (rect.isEmpty())
        return;
    m_multipleChoiceCorrectAnswerViewController->setGeometry(rect);
    m_hotspotCorrectAnswerViewController->move(rect.topLeft());
    // The hot-spot overlay is loaded again only when the picture size has changed. A plain move of
    // the picture needs just the new position and leaves the overlay's content as it is.
    if (m_hotspotCorrectAnswerViewController->imageSize() != QSizeF(rect.size()) && m_chartQuestion
        && m_chartQuestion->type() == OLQuestionType::hotSpot)
        updateHotspotCorrectAreaView();
}

// Sizes the overlay to the picture and loads the question into it. Without a picture it gets a 200
// by 200 placeholder and no question, as there is no image size yet to place areas against.
void OLChartViewController::updateHotspotCorrectAreaView()
{
    const QRect rect = m_chartImageView->imageRect();
    m_hotspotCorrectAnswerViewController->setGeometry(rect.isEmpty() ? QRect(0, 0, 200, 200) : rect);
    if (rect.isEmpty())
        return;
    m_hotspotCorrectAnswerViewController->setImageSize(QSizeF(rect.size()));
    // The cast gives null when the question is missing or is no hot-spot question, and that null
    // is passed on.
    m_hotspotCorrectAnswerViewController->setQuestion(std::dynamic_pointer_cast<OLHotSpotQuestion>(m_chartQuestion));
}

// Fills the row below the chart that shows the correct answers. The row is visible only if the
// container chose a view for the question.
void OLChartViewController::showCorrectAnswerView(const std::shared_ptr<OLQuestion> &question)
{
    m_correctAnswerContainerViewController->setQuestion(question);
    m_correctAnswerContainerViewController->updateWithQuestion();
    // An empty row would still take the layout's spacing and move the chart.
    m_correctAnswerContainerView->setVisible(m_correctAnswerContainerViewController->shownView() != nullptr);
}

// Handles both buttons. The correct-answers button has three cases: end editing when it is on,
// ignore the click while a fetch runs, or else start a fetch whose reply turns editing on.
void OLChartViewController::buttonClicked(QObject *sender)
{
    if (sender == m_chartFormatToggleButton) {
        // The choice holds for this view until the next poll opens, when pollingStateChanged()
        // goes back to the setting.
        m_currentChartFormatType = m_currentChartFormatType == OLChartValueFormatType::percent ? OLChartValueFormatType::count
                                                                                               : OLChartValueFormatType::percent;
        displayChart();
        return;
    }
    if (sender != m_correctAnswersButton)
        return;
    if (m_editMode) {
        // Sending comes before leaving edit mode, since it also collects text still being typed in
        // the controls that setEditMode(false) hides. The redraw comes last, so that the image is
        // made with editing off.
        sendCorrectAnswersIfNeeded();
        setEditMode(false);
        displayChart();
        m_correctAnswersButton->setChecked(false);
        return;
    }
    if (m_fetching) {
        // One fetch at a time: the click that started it decides.
        m_correctAnswersButton->setChecked(true);
        return;
    }
    const auto service = OLMobileResponsesWebService::sharedInstance();
    const auto session = service ? service->currentSession() : std::nullopt;
    const auto current = service ? service->currentQuestion() : nullptr;
    // Without an open session and a current question there is nothing to fetch, and the mark set
    // by the click is taken back.
    if (!session || !current) {
        m_correctAnswersButton->setChecked(false);
        return;
    }
    // The edit handlers ignore changes while this is empty, so no edit can land in the result of
    // an earlier fetch.
    m_lastResultsQuestion.reset();
    m_fetching = true;
    m_correctAnswersButton->setChecked(true);
    // Identifies this request. If it is number 3 and a poll opens, the counter goes to 4 and the
    // reply for 3 is ignored.
    const quint64 fetch = ++m_fetchSequence;
    // Holding the question keeps it alive until the reply. Another question therefore cannot take
    // its address, and the pointer comparison below stays reliable.
    const auto fetchedFor = m_chartQuestion;
    QPointer<OLChartViewController> self = m_self;
    OLGatewayAPIWebService::sharedInstance()->getLastPolledQuestion(
        session->pollingSessionId, current->questionId(), [self, fetch, fetchedFor](const std::optional<OLResultsQuestion> &q) {
            // The reply may come on another thread, and the code inside touches members and
            // widgets, so it moves to the main queue first.
            OLQueue::main()->async([self, fetch, fetchedFor, q] {
                // A stale reply leaves the fetch flag and the button alone, because whoever raised
                // the counter has reset them or started a newer fetch.
                if (!self || fetch != self->m_fetchSequence)
                    return;
                self->m_fetching = false;
                // A poll opened or another question came while the fetch ran.
                if (self->m_chartQuestion != fetchedFor || self->polling()) {
                    self->m_correctAnswersButton->setChecked(false);
                    return;
                }
                self->m_lastResultsQuestion = q;
                // Edit mode needs the fetched question, since that is what gets sent back. Without
                // it the view stays as it was and the user is told.
                if (q) {
                    self->setEditMode(true);
                    self->displayChart();
                } else {
                    self->m_correctAnswersButton->setChecked(false);
                    OLAlertHandler::showAlert(kAppName,
                                              OLLocalizedString("Error retrieving last polled question", "alert message"));
                }
            });
        });
}

// Switches overlays, controls and chart colours to or from editing. It starts by hiding every
// editor and then shows the one for the question type, so nothing is left over from another type.
// It does not redraw; callers that keep the chart on screen call displayChart() afterwards.
void OLChartViewController::setEditMode(bool editing)
{
    m_editMode = editing;
    m_multipleChoiceCorrectAnswerViewController->hide();
    m_hotspotCorrectAnswerViewController->hide();
    m_correctAnswerControlsViewController->hide();
    m_correctAnswerContainerView->hide();
    if (m_chartQuestion) {
        switch (m_chartQuestion->type()) {
        case OLQuestionType::multipleChoice:
            m_multipleChoiceCorrectAnswerViewController->setVisible(editing);
            // While editing, the colours show the correct answers only. Afterwards a question with
            // correct answers gets the correct and incorrect colours, and one without goes back to
            // its defined colours.
            if (const auto &colors = m_chartQuestion->chartColors())
                colors->setColorType(editing ? OLChartColorType::correctOnly
                                             : (m_chartQuestion->hasCorrectAnswers() ? OLChartColorType::correctIncorrect
                                                                                     : OLChartColorType::defined));
            break;
        case OLQuestionType::hotSpot:
            m_hotspotCorrectAnswerViewController->setVisible(editing);
            // Hot spots need two parts: the overlay on the picture to edit the areas, and the
            // controls below to add or clear them.
            if (editing) {
                m_correctAnswerControlsViewController->showHotspotControls();
                m_correctAnswerControlsViewController->show();
            }
            break;
        case OLQuestionType::numericResponse:
            if (editing) {
                // The matching controls are chosen and given the question before they are shown,
                // so they do not appear with old content.
                m_correctAnswerControlsViewController->showNumericResponseControls();
                m_correctAnswerControlsViewController->setNumericResponseQuestion(
                    std::dynamic_pointer_cast<OLNumericResponseQuestion>(m_chartQuestion));
                m_correctAnswerControlsViewController->show();
            }
            break;
        // Word clouds are marked by keywords in the same way as short answers.
        case OLQuestionType::shortAnswer:
        case OLQuestionType::wordCloud:
            if (editing) {
                m_correctAnswerControlsViewController->showKeywordControls();
                m_correctAnswerControlsViewController->setShortAnswerQuestion(
                    std::dynamic_pointer_cast<OLShortAnswerQuestion>(m_chartQuestion));
                m_correctAnswerControlsViewController->show();
            }
            break;
        default:
            break;
        }
    }
    // The row was hidden above and comes back only when editing is off and no poll runs.
    if (!editing && !polling())
        showCorrectAnswerView(m_chartQuestion);
    // An overlay that has just been shown gets its place over the current picture here, without
    // waiting for the next resize.
    layoutOverlays();
}

// Flips the mark of one answer, both in the shown question and in the fetched one that will be
// sent. The index is the bar's position and is used for both lists, so their order has to agree.
// Two clicks on the same bar restore the marks, yet the question still counts as changed and is
// sent.
void OLChartViewController::answerClicked(int atIndex)
{
    auto question = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(m_chartQuestion);
    if (question && m_lastResultsQuestion) {
        if (auto answer = question->answer(atIndex))
            answer->setCorrect(!answer->correct());
        m_lastResultsQuestion->points = correctPoints();
        // The fetched list is optional and may be shorter than the shown one, hence the range test
        // before indexing.
        if (m_lastResultsQuestion->answers && atIndex >= 0 && atIndex < m_lastResultsQuestion->answers->size())
            (*m_lastResultsQuestion->answers)[atIndex].isCorrect = !m_lastResultsQuestion->answers->at(atIndex).isCorrect;
        m_correctAnswersUpdated = true;
    }
    // The bar colours depend on the marks, so the chart is drawn again.
    displayChart();
}

// Copies the reported answer into the shown question and the fetched one. A range of 5 to 9 sets
// minimum 5 and maximum 9; a single value arrives as 7 and 7, and its minimum is taken. Without a
// fetched question the report is ignored, because there would be nothing to send.
void OLChartViewController::numericResponseCorrectAnswerChanged(const std::optional<OLPXCorrectValue> &correctValues,
                                                                const std::optional<OLNumericScoringMethod> &scoringMethod)
{
    auto question = std::dynamic_pointer_cast<OLNumericResponseQuestion>(m_chartQuestion);
    if (!question || !m_lastResultsQuestion)
        return;
    question->setNumericScoringMethod(scoringMethod);
    if (scoringMethod && correctValues) {
        if (*scoringMethod == OLNumericScoringMethod::range) {
            question->setMinValue(correctValues->min);
            question->setMaxValue(correctValues->max);
        } else {
            question->setCorrectValue(correctValues->min);
        }
        m_lastResultsQuestion->points = correctPoints();
        m_lastResultsQuestion->correctValue = correctValues;
    } else {
        // No answer given: points and value are emptied together, so the question is sent without
        // a correct answer.
        m_lastResultsQuestion->points.reset();
        m_lastResultsQuestion->correctValue.reset();
    }
    m_correctAnswersUpdated = true;
}

// Keywords serve as the correct answer here. An empty list removes them together with the points,
// so a question without keywords carries no points.
void OLChartViewController::keywordsChanged(const QStringList &keywords)
{
    auto question = std::dynamic_pointer_cast<OLShortAnswerQuestion>(m_chartQuestion);
    if (!question || !m_lastResultsQuestion)
        return;
    question->setKeywords(keywords);
    if (!keywords.isEmpty()) {
        m_lastResultsQuestion->points = correctPoints();
        m_lastResultsQuestion->keywords = keywords;
    } else {
        m_lastResultsQuestion->points.reset();
        m_lastResultsQuestion->keywords.reset();
    }
    m_correctAnswersUpdated = true;
}

// The overlay owns the areas being edited; changes to them come back through hotspotsUpdated().
void OLChartViewController::addHotspotClicked() { m_hotspotCorrectAnswerViewController->addHotspot(); }

void OLChartViewController::clearHotspotsClicked() { m_hotspotCorrectAnswerViewController->clearHotspots(); }

// Takes the areas from the overlay into the shown question and then derives the rectangles to send
// from that question. The order matters, since the conversion reads the groups just stored.
void OLChartViewController::hotspotsUpdated()
{
    auto question = std::dynamic_pointer_cast<OLHotSpotQuestion>(m_chartQuestion);
    if (!question || !m_lastResultsQuestion)
        return;
    // A question that never had areas gets an empty container first, because the next step writes
    // into it.
    if (!question->hotSpotAreas())
        question->setHotSpotAreas(std::make_shared<OLHotSpotAreas>());
    // The whole list is replaced, so areas removed in the overlay disappear from the question too.
    question->hotSpotAreas()->groups() = m_hotspotCorrectAnswerViewController->currentHotspotGroups();
    m_lastResultsQuestion->correctAnswerRectangles = OLPXHotSpotQuestion::pulsaroCorrectAnswerRectangles(*question);
    // Points go with rectangles: when the conversion gives none, the points are emptied as well.
    if (m_lastResultsQuestion->correctAnswerRectangles)
        m_lastResultsQuestion->points = correctPoints();
    else
        m_lastResultsQuestion->points.reset();
    m_correctAnswersUpdated = true;
}

// Sends the fetched question with its edits, provided something changed and a session is open. It
// has to run while m_chartQuestion and m_lastResultsQuestion are still those that were edited.
void OLChartViewController::sendCorrectAnswersIfNeeded()
{
    // First, because a field still being typed in reports now. On the main thread the adapter
    // forwards at once, so the changed flag and the fetched question are up to date for the test
    // below.
    m_correctAnswerControlsViewController->endEditing();
    const auto service = OLMobileResponsesWebService::sharedInstance();
    const auto session = service ? service->currentSession() : std::nullopt;
    if (m_correctAnswersUpdated && m_lastResultsQuestion && m_chartQuestion && session) {
        // Captures nothing of the view, so the reply may come after the view is gone. The alert is
        // moved to the main queue because the reply may come on another thread.
        auto completion = [](bool ok) {
            if (ok)
                return;
            OLQueue::main()->async(
                [] { OLAlertHandler::showAlert(kAppName, OLLocalizedString("Error setting correct answer", "alert message")); });
        };
        const auto gateway = OLGatewayAPIWebService::sharedInstance();
        const QString id = session->pollingSessionId;
        // The class of the shown question decides the request. At most one is sent, and a class
        // without a branch sends nothing.
        if (std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(m_chartQuestion))
            gateway->editMultipleChoiceQuestion(id, *m_lastResultsQuestion, completion);
        else if (std::dynamic_pointer_cast<OLHotSpotQuestion>(m_chartQuestion))
            gateway->editHotspotQuestion(id, *m_lastResultsQuestion, completion);
        else if (std::dynamic_pointer_cast<OLNumericResponseQuestion>(m_chartQuestion))
            gateway->editNumericResponseQuestion(id, *m_lastResultsQuestion, completion);
        else if (std::dynamic_pointer_cast<OLShortAnswerQuestion>(m_chartQuestion))
            gateway->editShortAnswerQuestion(id, *m_lastResultsQuestion, completion);
    }
    // Cleared without waiting for the reply, so closing the editor again does not send the same
    // edits twice.
    m_correctAnswersUpdated = false;
}

// Ends editing when the view goes away, in the same order as the button: send first, then leave
// edit mode. The chart is not redrawn, as it is no longer on screen.
void OLChartViewController::viewWillDisappear()
{
    if (!m_editMode)
        return;
    sendCorrectAnswersIfNeeded();
    setEditMode(false);
    m_correctAnswersButton->setChecked(false);
}

void OLChartViewController::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for instance when the window is minimized.
    // Editing goes on in that case, and only a hide made by the program ends it.
    if (!event->spontaneous())
        viewWillDisappear();
}

void OLChartViewController::notificationCallback(const OLNotification &) { pollingStateChanged(); }

// Runs on the main thread when a poll opens or closes, and reads the state from the session rather
// than from the notification. Opening ends editing, drops the question and clears the chart.
// Closing leaves the chart as it is and only brings the buttons up to date.
void OLChartViewController::pollingStateChanged()
{
    const bool isPolling = polling();
    m_correctAnswersButton->setVisible(!isPolling);
    if (isPolling) {
        m_currentChartFormatType = settingFormat();
        m_resultTableViewController->setCurrentChartFormatType(m_currentChartFormatType);
        // A fetch still under way is for the poll before.
        ++m_fetchSequence;
        // The reply to the old fetch will return early and not reset this flag, so it is done
        // here; otherwise later clicks would be ignored.
        m_fetching = false;
        if (m_editMode)
            sendCorrectAnswersIfNeeded();
        // Sending and leaving edit mode both need the question, one to choose the request and the
        // other to restore its colours. It is therefore let go only after them.
        setEditMode(false);
        m_chartQuestion.reset();
        m_correctAnswersButton->setChecked(false);
        // The question is gone by now, so this clears the image and makes drawings still under way
        // outdated.
        displayChart();
    }
    // Evaluated after the reset above, so the format button disappears when a poll opens and stays
    // hidden until there is a question that allows it.
    m_chartFormatToggleButton->setVisible(m_chartQuestion && m_chartQuestion->allowsChartFormatToggle());
}
