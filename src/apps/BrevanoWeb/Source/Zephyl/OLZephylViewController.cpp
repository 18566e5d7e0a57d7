/*
 * Drives a floating polling bar: it builds an expanded and a collapsed form, opens and closes
 * polls through the session, and shows the response count, the chart and two strips. Clicks and
 * menu calls start the work on the main thread; the engine answers with notifications that may
 * come on other threads and are queued back before a widget is touched. Visibility flags feed one
 * layout state, from which the window size is computed. An open that must wait for a picture
 * carries a ticket, which a newer request, an exit or a change of session makes void.
 */
#include "Zephyl/OLZephylViewController.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVClikra/Clikra/OLClikraControllerDelegate.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Other/OLScreenshotGenerator.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVMobileResponses/MobileResponses/OLEndMobileResponsesAction.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsViewController.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsWindowController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLImageThemeButtonCell.h"
#include "BVUI/UI/Buttons/OLRoundedButtonCell.h"
#include "BVUI/UI/Views/OLCustomView.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVUI/UI/Windows/OLWindowSharing.h"
#include "UI/OLZephylImages.h"
#include "Zephyl/OLOverflowMenuController.h"
#include "Zephyl/OLQuestionGenerator.h"
#include "Zephyl/OLQuestionMenuController.h"
#include "Zephyl/OLRedozivFooterViewController.h"
#include "Zephyl/OLSessionInformationViewController.h"
#include "Zephyl/OLZephylFloatingWindow.h"
#include "Zephyl/OLZephylNotifications.h"
#include "Zephyl/OLZephylPollingButtonCell.h"
#include "Zephyl/OLZephylPollingSession.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QEvent>

#include <algorithm>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QParallelAnimationGroup>
#include <QScreen>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Guards the factory below, which setChartPaneFactory writes and the constructor reads.
std::mutex g_factoryMutex;
// Allocated at first use and not deleted, so the reference stays valid while static objects are
// destroyed at exit. The function takes no lock itself: callers hold g_factoryMutex for as long as
// they use the reference.
OLZephylChartPaneFactory &chartPaneFactory()
{
    static auto *factory = new OLZephylChartPaneFactory;
    return *factory;
}

std::shared_ptr<OLSoftwareSettings> softwareSettings() { return OLSettingsController::sharedInstance()->softwareSettings(); }

// Starts at 0, the count shown before a poll. Font and palette are copied, changed and set back,
// because a widget hands both out as constants.
QLabel *makeCountLabel(QWidget *parent, int pixelSize, bool bold)
{
    auto *label = new QLabel(QStringLiteral("0"), parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, OLColor::customGray4());
    label->setPalette(palette);
    return label;
}

// The height is fixed to that of the bar and just the width varies. The cell's class matters: the
// colour set-up and updateChartVisibility find it again with a dynamic cast.
OLButton *makeImageButton(const QString &image, const QString &name, QWidget *parent, int width)
{
    auto cell = std::make_shared<OLImageThemeButtonCell>(OLZephylImages::image(image, OLColor::customGray4()));
    auto *button = new OLButton(cell, parent);
    button->setObjectName(name);
    button->setFixedSize(width, OLZephylPlacement::kBarHeight);
    return button;
}

// Hides the view from the tree's layout without deleting it.
void detach(QWidget *view)
{
    // A view without a parent is already out of the tree and is left alone. Once detached it has
    // no owner in Qt, so either pinToEdges takes it back or the destructor deletes it.
    if (view && view->parentWidget()) {
        view->hide();
        view->setParent(nullptr);
    }
}

// The counterpart of detach. The container must already have a layout. Changing the parent leaves
// a widget hidden even if it was visible before, so the show at the end is needed.
void pinToEdges(QWidget *container, QWidget *view)
{
    view->setParent(container);
    container->layout()->addWidget(view);
    view->show();
}

} // namespace

// Forwards the menus' and the clicker link's calls to the bar on the main queue.
class OLZephylViewController::Delegate : public OLQuestionMenuControllerDelegate,
                                         public OLOverflowMenuControllerDelegate,
                                         public OLClikraControllerDelegate {
public:
    explicit Delegate(OLZephylViewController *bar) : m_bar(bar) {}
    void openPollingForQuestion(const std::shared_ptr<OLQuestion> &q) override
    {
        run([q](OLZephylViewController *b) { b->openPollingForQuestion(q); });
    }
    void addHotspotQuestion() override
    {
        run([](OLZephylViewController *b) { b->addHotspotQuestion(); });
    }
    void countdownTimerClicked() override
    {
        run([](OLZephylViewController *b) { b->countdownTimerClicked(); });
    }
    void anonymousClicked() override
    {
        run([](OLZephylViewController *b) { b->anonymousClicked(); });
    }
    void sessionInformationClicked() override
    {
        run([](OLZephylViewController *b) { b->sessionInformationClicked(); });
    }
    void settingsClicked() override
    {
        run([](OLZephylViewController *b) { b->settingsClicked(); });
    }
    void clikraExited() override
    {
        run([](OLZephylViewController *b) { b->clikraExited(); });
    }
    void mobileResponsesConnectionError() override
    {
        run([](OLZephylViewController *b) { b->mobileResponsesConnectionError(); });
    }
    void displayError(const QString &message) override
    {
        run([message](OLZephylViewController *b) { b->displayError(message); });
    }

private:
    // On the main thread the call runs at once. From another thread it is queued with a weak
    // pointer of its own, since both this delegate and the bar may be gone when it runs; the bar
    // is therefore tested inside the queued part. The callers above capture their question or
    // message by value for the same reason.
    template <typename F>
    void run(F fn)
    {
        if (OLQueue::isMainThread()) {
            if (m_bar)
                fn(m_bar.data());
            return;
        }
        QPointer<OLZephylViewController> bar = m_bar;
        OLQueue::main()->async([bar, fn] {
            if (bar)
                fn(bar.data());
        });
    }
    // Weak, so a menu or clicker controller that still holds the delegate after the bar has gone
    // ends up calling nothing.
    QPointer<OLZephylViewController> m_bar;
};

// Affects controllers built afterwards, as the constructor calls the factory once. Without a
// factory a bar has no chart pane, hence the null tests on m_contentContainer throughout.
void OLZephylViewController::setChartPaneFactory(OLZephylChartPaneFactory factory)
{
    std::lock_guard lock(g_factoryMutex);
    chartPaneFactory() = std::move(factory);
}

// Builds the widget tree first, then connects the delegates, and subscribes to notifications after
// that: a callback can come from another thread as soon as an observer exists, and it needs the
// counter and the widgets in place. A null session falls back to the shared one.
OLZephylViewController::OLZephylViewController(QWidget *parent, std::shared_ptr<OLZephylPollingSession> session)
    : QWidget(parent), m_session(session ? std::move(session) : OLZephylPollingSession::sharedSession()), m_self(this)
{
    setObjectName(QStringLiteral("OLZephylViewController"));
    // Read under the engine's lock on the counter's thread; shown on the main thread.
    m_counter = std::make_unique<OLResponseCounter>(
        QStringLiteral("Zephyl response counter"), [session = m_session] { return session->responseCountForCurrentlyPolledQuestion(); },
        [self = QPointer<OLZephylViewController>(this)](qint64 count) {
            // The bar may be gone when a count arrives. Otherwise the labels of both forms are
            // written, so the number is right whichever form is shown next.
            if (!self)
                return;
            const QString text = QString::number(count);
            self->m_responseCountLabel->setText(text);
            self->m_collapsedResponseCountLabel->setText(text);
        });
    // Both images are kept for the life of the bar, because pollingOpenedStep and
    // pollingClosedStep swap them on the two polling buttons.
    m_openPollingImage = OLZephylImages::image(QStringLiteral("openPolling"));
    m_closePollingImage = OLZephylImages::image(QStringLiteral("closePolling"));

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // Holds one of the two forms at a time. Its height is fixed, so the bar itself keeps its size
    // while the strips and the chart below it come and go.
    m_containerView = new QWidget(this);
    m_containerView->setObjectName(QStringLiteral("containerView"));
    m_containerView->setFixedHeight(OLZephylPlacement::kBarHeight);
    auto *containerLayout = new QVBoxLayout(m_containerView);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_containerView);

    m_redozivSessionInfoView = new QWidget(this);
    m_redozivSessionInfoView->setObjectName(QStringLiteral("redozivSessionInfoView"));
    auto *stripLayout = new QVBoxLayout(m_redozivSessionInfoView);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    m_sessionInfoViewController = new OLSessionInformationViewController(m_redozivSessionInfoView);
    stripLayout->addWidget(m_sessionInfoViewController);
    m_layout->addWidget(m_redozivSessionInfoView);

    m_redozivContentView = new QWidget(this);
    m_redozivContentView->setObjectName(QStringLiteral("redozivContentView"));
    auto *contentLayout = new QVBoxLayout(m_redozivContentView);
    contentLayout->setContentsMargins(6, 0, 6, 6);
    {
        // The lock is held while the factory runs, so a factory must not call setChartPaneFactory:
        // a std::mutex cannot be locked twice by one thread.
        std::lock_guard lock(g_factoryMutex);
        if (chartPaneFactory())
            m_contentContainer = chartPaneFactory()(m_redozivContentView);
    }
    // There may be no factory, and a pane may have no widget; the content view then stays empty.
    if (m_contentContainer && m_contentContainer->paneWidget())
        contentLayout->addWidget(m_contentContainer->paneWidget());
    // The stretch factor of 1 gives the spare height to the chart area, as the bar and the two
    // strips have fixed heights.
    m_layout->addWidget(m_redozivContentView, 1);

    m_redozivFooterView = new QWidget(this);
    m_redozivFooterView->setObjectName(QStringLiteral("redozivFooterView"));
    auto *footerLayout = new QVBoxLayout(m_redozivFooterView);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    m_footerViewController = new OLRedozivFooterViewController(m_redozivFooterView, m_session);
    footerLayout->addWidget(m_footerViewController);
    m_layout->addWidget(m_redozivFooterView);
    m_layout->addStretch(0);

    m_questionMenuController = new OLQuestionMenuController(this);
    m_overflowMenuController = new OLOverflowMenuController(this);
    buildExpandedView();
    buildCollapsedView();
    pinToEdges(m_containerView, m_expandedView);

    // Set-up.
    m_delegate = std::make_shared<Delegate>(this);
    // One delegate serves both menus and, where clickers are supported, the clicker link. The bar
    // keeps its own reference to it until the destructor.
    m_questionMenuController->setDelegate(m_delegate);
    m_overflowMenuController->setDelegate(m_delegate);
    // This form was built as a child of the container, so it has to be taken out here: collapsed()
    // would otherwise report a collapsed bar from the start.
    detach(m_collapsedView);
    m_redozivContentView->hide();
    m_redozivFooterView->hide();
    setFooterHeight(0);
    setSessionInfoHeight(OLZephylPlacement::kStripHeight);
    auto settings = softwareSettings();
    if (settings && settings->supportsClickers())
        OLClikraController::sharedController()->setDelegate(m_delegate);

    auto &center = OLNotificationCenter::defaultCenter();
    // Observers run on the posting thread; the destructor removes them before anything
    // they touch goes, and they reach the widgets only through the main queue.
    auto observe = [&](const QString &name) {
        m_observers.emplace_back(center.addObserver(name, [this](const OLNotification &n) { notificationCallback(n); }));
    };
    for (const QString &name :
         {kNotificationPollingOpened, kNotificationPollingClosed, OLZephylNotifications::endSessionCancelled,
          kNotificationUpdateLiveChart, OLZephylNotifications::sessionCreated, OLZephylNotifications::quitZephyl,
          OLZephylNotifications::showPreferences, OLZephylNotifications::ignoreReconnect,
          OLZephylNotifications::noOrphanedSessionsFound, kScreenCaptureStatusChangedNotification})
        observe(name);
    // The participants' screenshots and hot spots need the screen: a desktop that cannot
    // give it is known before the first poll.
    m_questionMenuController->setScreenCaptureStatus(OLScreenshotGenerator::status());
    // Comes after the observers are registered, so that a status change posted during the check
    // reaches notificationCallback.
    OLScreenshotGenerator::checkAvailability();
}

// Cuts off the callers first: the observers, then the counter, then the delegate. Widgets that
// still have a parent are deleted by Qt later, in the base class destructor, so just the detached
// form needs deleting here.
OLZephylViewController::~OLZephylViewController()
{
    m_observers.clear();
    m_counter.reset();
    m_delegate.reset();
    if (m_animation)
        m_animation->stop();
    // The collapsed or expanded form that is out of the tree has no parent.
    for (QWidget *form : {m_expandedView, m_collapsedView})
        if (form && !form->parentWidget())
            delete form;
}

// Lays the row out from left to right: logo, polling button, question drop-down and response
// count, then, behind a stretch, chart, collapse, overflow and exit. The logo and the exit button
// form the two ends of the bar, which is why the corner rounding is set on them.
void OLZephylViewController::buildExpandedView()
{
    m_expandedView = new QWidget(m_containerView);
    m_expandedView->setObjectName(QStringLiteral("expandedView"));
    auto *row = new QHBoxLayout(m_expandedView);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_expandedLogoView = new OLCustomView(m_expandedView);
    m_expandedLogoView->setObjectName(QStringLiteral("expandedLogoView"));
    m_expandedLogoView->setFixedSize(54, 54);
    auto *logoLayout = new QHBoxLayout(m_expandedLogoView);
    auto *logo = new QLabel(m_expandedLogoView);
    logo->setPixmap(QPixmap::fromImage(OLZephylImages::image(QStringLiteral("logo"), OLColor::accent1())));
    logoLayout->addWidget(logo, 0, Qt::AlignCenter);
    row->addWidget(m_expandedLogoView);

    auto pollingCell = std::make_shared<OLZephylPollingButtonCell>(OLLocalizedString("Open", "open polling button text"));
    pollingCell->setImage(m_openPollingImage);
    m_pollingButton = new OLButton(pollingCell, m_expandedView);
    m_pollingButton->setObjectName(QStringLiteral("pollingButton"));
    // The button's text is taken from the cell so that the two agree at the start. Later changes
    // go through the button's setText.
    m_pollingButton->setText(pollingCell->title());
    m_pollingButton->setFixedSize(128, 54);
    m_pollingButton->setToolTip(OLLocalizedString("Open polling", "open polling button tool tip"));
    row->addWidget(m_pollingButton);

    auto dropCell = std::make_shared<OLImageThemeButtonCell>(OLZephylImages::image(QStringLiteral("dropDown")));
    m_dropDownButton = new OLButton(dropCell, m_expandedView);
    m_dropDownButton->setObjectName(QStringLiteral("dropDownButton"));
    m_dropDownButton->setFixedSize(34, 54);
    m_dropDownButton->setToolTip(OLLocalizedString("Choose a question type", "question menu button tool tip"));
    row->addWidget(m_dropDownButton);
    row->addSpacing(8);

    m_responsesView = new OLCustomView(m_expandedView);
    m_responsesView->setObjectName(QStringLiteral("responsesView"));
    m_responsesView->setFixedSize(150, 40);
    auto *responses = new QHBoxLayout(m_responsesView);
    responses->setContentsMargins(10, 0, 10, 0);
    m_responsesLabel = makeCountLabel(m_responsesView, 13, false);
    m_responsesLabel->setText(OLLocalizedString("Responses", "response count caption"));
    m_responseCountLabel = makeCountLabel(m_responsesView, 20, true);
    m_responseCountLabel->setObjectName(QStringLiteral("responseCountLabel"));
    m_responseCountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    responses->addWidget(m_responsesLabel);
    responses->addWidget(m_responseCountLabel, 1);
    row->addWidget(m_responsesView, 0, Qt::AlignVCenter);
    row->addStretch(1);

    m_chartButton = makeImageButton(QStringLiteral("chart"), QStringLiteral("chartButton"), m_expandedView, 46);
    // A checkable button has already flipped its state when clicked is emitted. Clicking it while
    // the chart is hidden therefore makes buttonClicked read true and show the chart.
    m_chartButton->setCheckable(true);
    m_chartButton->setToolTip(OLLocalizedString("Show results", "chart button tool tip"));
    m_collapseButton = makeImageButton(QStringLiteral("collapse"), QStringLiteral("collapseButton"), m_expandedView, 40);
    m_collapseButton->setToolTip(OLLocalizedString("Collapse", "collapse button tool tip"));
    m_overflowButton = makeImageButton(QStringLiteral("overflow"), QStringLiteral("overflowButton"), m_expandedView, 40);
    m_overflowButton->setToolTip(OLLocalizedString("More", "overflow button tool tip"));
    // Uses a rounded cell, unlike its neighbours. roundBottomCorners casts to this class to change
    // the lower right corner, so another cell class would silently keep its shape.
    auto exitCell = std::make_shared<OLRoundedButtonCell>(OLZephylImages::image(QStringLiteral("exit"), OLColor::customGray4()));
    m_exitButton = new OLButton(exitCell, m_expandedView);
    m_exitButton->setObjectName(QStringLiteral("exitButton"));
    m_exitButton->setFixedSize(48, 54);
    m_exitButton->setToolTip(OLLocalizedString("Exit Zephyl", "exit button tool tip"));
    for (OLButton *b : {m_chartButton, m_collapseButton, m_overflowButton, m_exitButton})
        row->addWidget(b);

    // Set-up colours.
    if (auto cell = std::dynamic_pointer_cast<OLImageThemeButtonCell>(m_dropDownButton->cell()))
        cell->setCustomImageColor(QColor(Qt::white));
    // The exit button is left out because its cell is of another class, for which this cast would
    // give null.
    for (OLButton *b : {m_chartButton, m_collapseButton, m_overflowButton})
        if (auto cell = std::dynamic_pointer_cast<OLImageThemeButtonCell>(b->cell())) {
            cell->setFillColor(Qt::white);
            // updateChartVisibility uses the same grey as the chart button's fill while the chart
            // is shown, so a hovered button looks like a switched-on one.
            cell->setHoverColor(OLColor::customGray1());
        }
    m_responsesView->setBackgroundColor(Qt::white);
    m_expandedLogoView->setBackgroundColor(Qt::white);
    m_expandedLogoView->setRoundTopLeft(true);
    m_expandedLogoView->setRoundBottomLeft(true);

    // One slot serves all six buttons and tells them apart by pointer. The lambda copies b, since
    // the loop variable is gone when a click comes, and passing this as context makes Qt drop the
    // connections with the bar.
    for (OLButton *b : {m_pollingButton, m_dropDownButton, m_chartButton, m_collapseButton, m_overflowButton, m_exitButton})
        connect(b, &QPushButton::clicked, this, [this, b] { buttonClicked(b); });
}

// The narrow form has no drop-down; a right-click on its polling button opens the question menu
// instead. Its button and count label are separate widgets from those of the expanded form, so a
// change of polling state has to be applied to both sets.
void OLZephylViewController::buildCollapsedView()
{
    m_collapsedView = new QWidget(m_containerView);
    m_collapsedView->setObjectName(QStringLiteral("collapsedView"));
    auto *row = new QHBoxLayout(m_collapsedView);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_collapsedLogoView = new OLCustomView(m_collapsedView);
    m_collapsedLogoView->setObjectName(QStringLiteral("collapsedLogoView"));
    m_collapsedLogoView->setFixedSize(54, 54);
    auto *logoLayout = new QHBoxLayout(m_collapsedLogoView);
    auto *logo = new QLabel(m_collapsedLogoView);
    logo->setPixmap(QPixmap::fromImage(OLZephylImages::image(QStringLiteral("logo"), OLColor::accent1())));
    logoLayout->addWidget(logo, 0, Qt::AlignCenter);
    row->addWidget(m_collapsedLogoView);

    auto cell = std::make_shared<OLZephylPollingButtonCell>(m_openPollingImage);
    m_collapsedPollingButton = new OLButton(cell, m_collapsedView);
    m_collapsedPollingButton->setObjectName(QStringLiteral("collapsedPollingButton"));
    m_collapsedPollingButton->setFixedSize(64, 54);
    m_collapsedPollingButton->setToolTip(OLLocalizedString("Open polling", "open polling button tool tip"));
    m_collapsedPollingButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_collapsedPollingButton, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The property works as a switch. pollingOpenedStep sets it to false and pollingClosedStep
        // back to true, so the menu cannot offer a new question while a poll is open.
        if (QMenu *menu = m_collapsedPollingButton->property("contextMenu").toBool() ? questionMenu() : nullptr)
            menu->popup(m_collapsedPollingButton->mapToGlobal(pos));
    });
    m_collapsedPollingButton->setProperty("contextMenu", true);
    row->addWidget(m_collapsedPollingButton);
    row->addSpacing(8);

    m_collapsedResponsesView = new OLCustomView(m_collapsedView);
    m_collapsedResponsesView->setObjectName(QStringLiteral("collapsedResponsesView"));
    m_collapsedResponsesView->setFixedSize(70, 40);
    auto *responses = new QHBoxLayout(m_collapsedResponsesView);
    responses->setContentsMargins(6, 0, 6, 0);
    m_collapsedResponseCountLabel = makeCountLabel(m_collapsedResponsesView, 20, true);
    m_collapsedResponseCountLabel->setObjectName(QStringLiteral("collapsedResponseCountLabel"));
    m_collapsedResponseCountLabel->setAlignment(Qt::AlignCenter);
    responses->addWidget(m_collapsedResponseCountLabel);
    row->addWidget(m_collapsedResponsesView, 0, Qt::AlignVCenter);
    row->addStretch(1);

    auto expandCell =
        std::make_shared<OLRoundedButtonCell>(OLZephylImages::image(QStringLiteral("expand"), OLColor::customGray4()));
    m_expandButton = new OLButton(expandCell, m_collapsedView);
    m_expandButton->setObjectName(QStringLiteral("expandButton"));
    m_expandButton->setFixedSize(46, 54);
    m_expandButton->setToolTip(OLLocalizedString("Expand", "expand button tool tip"));
    row->addWidget(m_expandButton);

    m_collapsedResponsesView->setBackgroundColor(Qt::white);
    m_collapsedLogoView->setBackgroundColor(Qt::white);
    m_collapsedLogoView->setRoundTopLeft(true);
    m_collapsedLogoView->setRoundBottomLeft(true);

    for (OLButton *b : {m_collapsedPollingButton, m_expandButton})
        connect(b, &QPushButton::clicked, this, [this, b] { buttonClicked(b); });
}

QMenu *OLZephylViewController::questionMenu() const
{
    return m_questionMenuController ? m_questionMenuController->menu() : nullptr;
}

QMenu *OLZephylViewController::overflowMenu() const
{
    return m_overflowMenuController ? m_overflowMenuController->menu() : nullptr;
}

// There is no separate flag: the collapsed form has a parent just while it sits in the container,
// so the answer follows detach and pinToEdges. In expand it turns false as soon as the form is
// detached, before the window has grown.
bool OLZephylViewController::collapsed() const { return m_collapsedView && m_collapsedView->parentWidget(); }

bool OLZephylViewController::pollingTimerRunning() const { return m_counter->isRunning(); }

// For a widget that is itself the top level, window() returns the widget. A bar that has not been
// placed in a window thus gives null here, and the callers skip their window work.
QWidget *OLZephylViewController::barWindow() const
{
    QWidget *top = window();
    return top != this ? top : nullptr;
}

// Queues even when called on the main thread, so a caller that holds the engine's lock can return
// before the work is done. The bar is tested just before fn runs, which is why the lambdas passed
// in may capture a bare this.
void OLZephylViewController::postToMain(std::function<void()> fn)
{
    QPointer<OLZephylViewController> self = m_self;
    OLQueue::main()->async([self, fn = std::move(fn)] {
        if (self)
            fn();
    });
}

// Buttons and polling.

void OLZephylViewController::buttonClicked(OLButton *sender)
{
    if (!sender)
        return;
    if (sender == m_pollingButton || sender == m_collapsedPollingButton) {
        togglePolling();
    } else if (sender == m_dropDownButton || sender == m_overflowButton) {
        QMenu *menu = sender == m_dropDownButton ? questionMenu() : overflowMenu();
        // The point (0, height) is the button's lower left corner, so the menu drops from its
        // bottom edge.
        if (menu)
            menu->popup(sender->mapToGlobal(QPoint(0, sender->height())));
    } else if (sender == m_exitButton) {
        exitZephyl();
    } else if (sender == m_chartButton) {
        updateChartVisibility(m_chartButton->isChecked());
    } else if (sender == m_collapseButton) {
        collapse();
    } else if (sender == m_expandButton) {
        expand();
    }
}

// Covers the three controls that can start or close a poll. They are switched off when a request
// starts, so that a second click cannot start another, and come back through the opened or closed
// step, a failed open or a dropped one.
void OLZephylViewController::setButtonsEnabled(bool enabled)
{
    for (OLButton *b : {m_pollingButton, m_collapsedPollingButton, m_dropDownButton})
        b->setEnabled(enabled);
}

void OLZephylViewController::togglePolling()
{
    setButtonsEnabled(false);
    if (m_session->polling()) {
        // The buttons stay off here; pollingClosedStep enables them when the closed notification
        // arrives.
        m_session->closePolling();
        return;
    }
    auto settings = softwareSettings();
    // Four answer choices are used when there are no settings.
    const int answers = settings ? int(settings->zephylDefaultAnswerChoices()) : 4;
    pollQuestion(OLQuestionGenerator::multipleChoiceQueston(answers, false));
}

// The question menu comes in here, and so does a finished hot-spot question. A null question is
// let through, because pollQuestion handles it by enabling the buttons again.
void OLZephylViewController::openPollingForQuestion(const std::shared_ptr<OLQuestion> &question)
{
    setButtonsEnabled(false);
    pollQuestion(question);
}

// Works in three steps: a capture of the bar's screen without the bar's window, the making of the
// question on the global queue, and the opening back on the main thread. The ticket is tested
// before the second step and again before the third. Without a visible window on a screen nothing
// is started.
void OLZephylViewController::addHotspotQuestion()
{
    QWidget *window = barWindow();
    QScreen *screen = window && window->isVisible() ? window->screen() : nullptr;
    if (!screen)
        return;
    // The bar is off the screen for the capture only; the question is made once it is back,
    // its image written off the main thread so that the bar draws itself meanwhile. No
    // second question is started until then, and leaving Zephyl meanwhile opens nothing.
    setButtonsEnabled(false);
    // Taken before the capture begins, so that a session change or an exit from this point on
    // makes the ticket void.
    const DeferredOpen open = deferOpen();
    QPointer<QScreen> target(screen);
    QPointer<OLZephylViewController> self = m_self;
    // Shared by the two callbacks below: the capture fills it and the completion reads it,
    // possibly after this method has returned. It stays empty when no picture was taken.
    auto image = std::make_shared<std::optional<QImage>>();
    OLWindowSharing::captureWithoutUntilDone(
        window,
        [image, target](const OLWindowSharing::CaptureDone &done) {
            OLScreenshotGenerator::sharedGenerator()->takeScreenshot(target.data(), [image, done](std::optional<QImage> taken) {
                *image = std::move(taken);
                // Called with or without a picture, because it marks the end of the capture; the
                // completion below tells the two cases apart.
                done();
            });
        },
        [self, image, open] {
            if (!self)
                return;
            if (!open.stillWanted())
                return self->dropDeferredOpen(QStringLiteral("hot-spot question"));
            if (!*image || (*image)->isNull()) {
                self->setButtonsEnabled(true);
                return;
            }
            // The question text is read here, while the lambda is being made, and not on the
            // global queue. The picture is copied into the lambda, which is cheap because QImage
            // shares its pixel data.
            OLQueue::global()->async([self, open, picture = **image, text = OLQuestionGenerator::questionText()] {
                auto question = OLQuestionGenerator::hotspotQuestion(picture, text);
                OLQueue::main()->async([self, open, question] {
                    if (!self)
                        return;
                    // Tested again, as the session may have ended or a newer request been made
                    // while the question was being prepared.
                    if (!open.stillWanted())
                        return self->dropDeferredOpen(QStringLiteral("hot-spot question"));
                    // Passes through pollQuestion like a menu choice, but takes no second
                    // screenshot there, since that branch leaves out hot spots.
                    self->openPollingForQuestion(question);
                });
            });
        },
        [open] { return open.stillWanted(); });
}

// Issues the ticket for an open that has to wait. The counter goes up by one and the ticket keeps
// the new number, which makes earlier tickets void: after tickets 4 and 5 have been issued, 4 no
// longer matches and 5 does. The current session's id is noted too and stays empty when there is
// no session.
OLZephylViewController::DeferredOpen OLZephylViewController::deferOpen()
{
    DeferredOpen open;
    // The pointer to the counter is copied, not its value, so that stillWanted sees later changes.
    open.latest = m_openRequests;
    open.request = ++*m_openRequests;
    if (auto service = OLMobileResponsesWebService::sharedInstance())
        if (const auto session = service->currentSession())
            open.sessionId = session->sessionId;
    return open;
}

// True while the counter still stands at this ticket's number, no session is being ended and the
// current session is the one noted by deferOpen. exitZephyl raises the counter without issuing a
// ticket, which voids whatever is pending. A ticket that has no counter is refused.
bool OLZephylViewController::DeferredOpen::stillWanted() const
{
    if (!latest || latest->load() != request)
        return false;
    auto service = OLMobileResponsesWebService::sharedInstance();
    // A session being ended is still the current one until the service has answered.
    if (service && service->sessionEnding())
        return false;
    const auto session = service ? service->currentSession() : std::nullopt;
    // Compares two optionals. No session then and none now counts as equal, so a poll prepared
    // without a session may go ahead; an id against none, or two different ids, does not match.
    return (session ? std::optional<QString>(session->sessionId) : std::nullopt) == sessionId;
}

// Must run on the main thread, as it touches the buttons. The presenter sees no alert; the reason
// goes to the log alone.
void OLZephylViewController::dropDeferredOpen(const QString &what)
{
    if (auto logger = OLLogger::sharedLogger())
        logger->logMessage(QStringLiteral("Polling not opened for the %1: the session ended or the bar moved on while it was prepared")
                               .arg(what),
                           QStringLiteral("OLZephylViewController"), OLLogLevel::info);
    setButtonsEnabled(true);
}

// Copies the footer's present choices for countdown and anonymity to the question, then opens it
// at once or after a screenshot has been added. Either way the question is added to the session
// before openPolling names it by its guid.
void OLZephylViewController::pollQuestion(const std::shared_ptr<OLQuestion> &question)
{
    if (!question) {
        setButtonsEnabled(true);
        return;
    }
    question->setHasCountdownTimer(m_footerViewController && m_footerViewController->countdownTimerVisible());
    // The footer needs no null test here, because the flag was set just above and can be true only
    // with a footer.
    if (question->hasCountdownTimer())
        question->setCountdownTime(m_footerViewController->storedCountdownTime());
    question->setAnonymous(m_footerViewController && m_footerViewController->anonymousVisible());
    auto settings = softwareSettings();
    if (question->type() != OLQuestionType::hotSpot && settings && settings->zephylSendScreenshotToParticipants()) {
        QPointer<OLZephylViewController> self = m_self;
        // A copy of the shared pointer keeps the session alive until the upload ends, even if the
        // bar is gone by then.
        auto session = m_session;
        const DeferredOpen open = deferOpen();
        // The completion runs on the upload's thread; adding and opening are safe there.
        OLQuestionGenerator::addScreenshotToQuestion(question, this, [this, self, session, question, open] {
            // Tested before addQuestion, so that a question nobody waits for any more does not
            // enter the session's table.
            if (!open.stillWanted()) {
                OLQueue::main()->async([self] {
                    if (self)
                        self->dropDeferredOpen(QStringLiteral("question with its screenshot"));
                });
                return;
            }
            // Widgets are destroyed on this thread, so the bar cannot vanish between the test of
            // self and the call to addAndOpen. On another thread it could, hence the separate way
            // below.
            if (OLQueue::isMainThread()) {
                if (self)
                    addAndOpen(question);
                return;
            }
            // Off the main thread the bar may be gone: open through the session, report
            // to the bar only while it is there.
            session->addQuestion(question);
            session->openPolling(question->guid(), [self, question](bool ok, const std::optional<OLError> &) {
                OLQueue::main()->async([self, ok, question] {
                    // The chart state is asked from the bar here, when the result reaches the main
                    // thread. addAndOpen instead reads the shared flag at the moment the open
                    // completes.
                    if (self)
                        self->openCompleted(ok, self->chartVisible(), question);
                });
            });
        });
        return;
    }
    addAndOpen(question);
}

void OLZephylViewController::addAndOpen(const std::shared_ptr<OLQuestion> &question)
{
    m_session->addQuestion(question);
    QPointer<OLZephylViewController> self = m_self;
    // The completion may run on a service thread, also after this controller went: only the
    // flag, which the completion shares, is read there.
    std::shared_ptr<std::atomic<bool>> chartFlag = m_chartVisible;
    m_session->openPolling(question->guid(), [self, question, chartFlag](bool ok, const std::optional<OLError> &) {
        // Read before queueing, so that openCompleted learns whether the chart was shown when the
        // answer came, even if the presenter switches it before the queued part runs.
        const bool chartShown = chartFlag->load();
        OLQueue::main()->async([self, ok, chartShown, question] {
            if (self)
                self->openCompleted(ok, chartShown, question);
        });
    });
}

// Fits the chart to the results mode after an open. A visible chart is hidden when results are to
// come after polling and is otherwise redrawn for the new question. A hidden one is shown when
// results are wanted during polling, and in the other modes it stays hidden.
void OLZephylViewController::openCompleted(bool success, bool chartVisibleThen, const std::shared_ptr<OLQuestion> &question)
{
    if (!success) {
        OLAlertHandler::showAlert(kAppName, OLLocalizedString("Unable to open polling.", "alert text"));
        setButtonsEnabled(true);
        return;
    }
    // The buttons are not touched on success: pollingOpenedStep sets them when the opened
    // notification comes.
    auto settings = softwareSettings();
    const OLShowResultsType mode = settings ? settings->zephylResultsMode() : OLShowResultsType::afterPolling;
    if (chartVisibleThen) {
        if (mode == OLShowResultsType::afterPolling)
            updateChartVisibility(false);
        else if (m_contentContainer)
            m_contentContainer->showChart(question);
    } else if (mode == OLShowResultsType::duringPolling) {
        updateChartVisibility(true);
    }
}

void OLZephylViewController::startPollingTimer() { m_counter->start(); }

void OLZephylViewController::stopPollingTimer() { m_counter->stop(); }

// Turns both polling buttons into close buttons. They are enabled one by one and not through
// setButtonsEnabled, because the drop-down has to stay off while a poll is open.
void OLZephylViewController::pollingOpenedStep()
{
    m_pollingButton->setEnabled(true);
    m_pollingButton->setText(OLLocalizedString("Close", "close polling button text"));
    if (auto cell = m_pollingButton->cell())
        cell->setImage(m_closePollingImage);
    const QString tip = OLLocalizedString("Close polling", "close polling button tooltip");
    m_pollingButton->setToolTip(tip);
    m_collapsedPollingButton->setEnabled(true);
    if (auto cell = m_collapsedPollingButton->cell())
        cell->setImage(m_closePollingImage);
    m_collapsedPollingButton->setProperty("contextMenu", false);
    m_collapsedPollingButton->setToolTip(tip);
    m_dropDownButton->setEnabled(false);
    m_pollingButton->update();
    m_collapsedPollingButton->update();
    // This step was queued, so the question is tested for null before the analytics record is
    // started; without a question no record begins.
    if (auto polled = m_session->currentlyPolledQuestion()) {
        // A value of -1 reports that no countdown timer is visible.
        const qint64 countdown = m_footerViewController && m_footerViewController->countdownTimerVisible()
                                     ? m_footerViewController->storedCountdownTime()
                                     : -1;
        if (auto reporter = OLAnalyticsReporter::sharedReporter())
            reporter->startPolling(*polled, countdown, true);
    }
}

// Undoes pollingOpenedStep on both forms and enables the drop-down too, this time through
// setButtonsEnabled. It then decides whether the chart has to appear or be refreshed.
void OLZephylViewController::pollingClosedStep()
{
    setButtonsEnabled(true);
    m_pollingButton->setText(OLLocalizedString("Open", "open polling button text"));
    if (auto cell = m_pollingButton->cell())
        cell->setImage(m_openPollingImage);
    const QString tip = OLLocalizedString("Open polling", "open polling button tool tip");
    m_pollingButton->setToolTip(tip);
    if (auto cell = m_collapsedPollingButton->cell())
        cell->setImage(m_openPollingImage);
    m_collapsedPollingButton->setProperty("contextMenu", true);
    m_collapsedPollingButton->setToolTip(tip);
    m_pollingButton->update();
    m_collapsedPollingButton->update();
    auto settings = softwareSettings();
    const OLShowResultsType mode = settings ? settings->zephylResultsMode() : OLShowResultsType::afterPolling;
    // The chart opens by itself when four things hold: results are to come after polling, which is
    // also assumed without settings, the chart is not yet shown, there is a question to show, and
    // the bar is not collapsed.
    if (mode == OLShowResultsType::afterPolling && !m_chartVisible->load() && m_session->lastPolledQuestion() && !collapsed()) {
        updateChartVisibility(true);
        // The chart has just been drawn by updateChartVisibility, so the refresh below would do it
        // twice.
        return;
    }
    if (m_chartVisible->load())
        updateChart();
}

// Picks the action by the notification's name; an unknown name has no effect. The calling thread
// may be one of the engine's, so steps that touch widgets go through postToMain, while the
// counter, the clicker link and the atomic chart flag are used directly.
void OLZephylViewController::notificationCallback(const OLNotification &notification)
{
    namespace N = OLZephylNotifications;
    const QString &name = notification.name;
    if (name == kNotificationPollingOpened) {
        // The opened poll has no responses yet: the count of the poll before must not
        // stand until the first tick (queued ahead of every tick's update).
        postToMain([this] {
            m_responseCountLabel->setText(QStringLiteral("0"));
            m_collapsedResponseCountLabel->setText(QStringLiteral("0"));
        });
        startPollingTimer();
        postToMain([this] { pollingOpenedStep(); });
    } else if (name == kScreenCaptureStatusChangedNotification) {
        // A missing key gives an invalid QVariant, which reads as false here and as an empty text
        // below, so a notification without these entries shows no alert.
        const bool tell = notification.userInfo.value(QStringLiteral("tellPresenter")).toBool();
        const QString reason = notification.userInfo.value(QStringLiteral("reason")).toString();
        postToMain([this, tell, reason] {
            m_questionMenuController->setScreenCaptureStatus(OLScreenshotGenerator::status());
            // Once per run, without holding up the poll that found it out.
            if (tell)
                OLQueue::main()->async([reason] { OLAlertHandler::showAlert(kAppName, reason); });
        });
    } else if (name == kNotificationPollingClosed) {
        stopPollingTimer();
        postToMain([this] { pollingClosedStep(); });
    } else if (name == N::endSessionCancelled) {
        postToMain([this] { showBarWindow(); });
    } else if (name == kNotificationUpdateLiveChart) {
        // Engine thread with its lock held: read the flag, draw later.
        const auto *question = std::any_cast<std::shared_ptr<OLQuestion>>(&notification.object);
        // The pointer form of any_cast gives null where the reference form would throw. A hidden
        // chart, an object of another type and a null question thus all end here without queueing
        // work.
        if (!m_chartVisible->load() || !question || !*question)
            return;
        // The pointer above looks into the notification, which may be gone when the queued part
        // runs; the copied shared_ptr keeps the question alive until then.
        auto polled = *question;
        postToMain([this, polled] {
            if (m_contentContainer)
                m_contentContainer->showChart(polled);
        });
    } else if (name == N::sessionCreated) {
        // Brings the clicker link into line with the setting: it is started when wanted and idle,
        // and stopped when unwanted and running. In the other two cases nothing changes.
        auto settings = softwareSettings();
        auto clikra = OLClikraController::sharedController();
        const OLClikraState state = clikra->state();
        // Connecting counts as running, so a link that is still being set up is not started a
        // second time.
        const bool running = state == OLClikraState::connecting || state == OLClikraState::connected;
        if (settings && settings->supportsClickers()) {
            if (!running)
                clikra->startClikra();
        } else if (running) {
            clikra->stopClikra();
        }
    } else if (name == N::quitZephyl) {
        // Observers run within the posting call, so on the main thread the steps of exitZephyl are
        // done before the poster goes on.
        if (OLQueue::isMainThread())
            exitZephyl();
        else
            postToMain([this] { exitZephyl(); });
    } else if (name == N::showPreferences) {
        // Settings need the bar's window to hang from, and settings that are already open are left
        // as they are.
        postToMain([this] {
            if (barWindow() && !m_settingsWindowController)
                settingsClicked();
        });
    } else if (name == N::ignoreReconnect) {
        postToMain([this] {
            // The bar goes first, which also saves its position, and then the end of the session
            // is announced.
            orderOutBarWindow();
            OLNotificationCenter::defaultCenter().post(N::endSessionZephyl);
        });
    } else if (name == N::noOrphanedSessionsFound) {
        auto service = OLMobileResponsesWebService::sharedInstance();
        // While the service is still connected the bar stays up and no session is ended.
        if (service && service->connected())
            return;
        postToMain([this] {
            orderOutBarWindow();
            OLNotificationCenter::defaultCenter().post(N::endSessionZephyl);
        });
    }
}

// Hides the bar, closes a running poll and then posts the prompt about ending the session. If the
// presenter cancels, endSessionCancelled brings the bar back through showBarWindow.
void OLZephylViewController::exitZephyl()
{
    // Leaving ends the hosted session: an open still being prepared must not reach it.
    ++*m_openRequests;
    orderOutBarWindow();
    if (m_session->polling())
        m_session->closePolling();
    // The action travels as a std::any, so a receiver must cast it to exactly this enumeration
    // type.
    OLNotificationCenter::defaultCenter().post(OLZephylNotifications::endSessionPrompt,
                                               std::any(OLEndMobileResponsesAction::exitZephyl));
}

// Queued although the delegate already calls on the main thread, so that the caller returns before
// the alert is shown.
void OLZephylViewController::displayError(const QString &message)
{
    postToMain([message] { OLAlertHandler::showAlert(kAppName, message, {OLLocalizedString("Close", "button text")}); });
}

void OLZephylViewController::clikraExited() { showClickerDisconnectedAlert(); }

void OLZephylViewController::mobileResponsesConnectionError() { showClickerDisconnectedAlert(); }

// An exit of the clicker link and a connection error look the same to the presenter. The lambda
// uses nothing of the bar, but postToMain still drops the alert when the bar has gone.
void OLZephylViewController::showClickerDisconnectedAlert()
{
    postToMain([] {
        OLAlertHandler::showAlert(kAppName, OLLocalizedString("Clicker support has been disconnected.", "disconnected message"),
                                  {OLLocalizedString("Close", "button text")});
    });
}

// Layout and placement.

OLZephylPlacement::State OLZephylViewController::layoutState() const
{
    // The values go in by position: chart, collapsed, session strip, footer strip. As all four are
    // booleans, a swapped pair would still compile and give the wrong window size.
    return {m_chartVisible->load(), collapsed(), m_sessionInfoVisible, m_footerVisible};
}

void OLZephylViewController::showBarWindow()
{
    QWidget *window = barWindow();
    if (!window)
        return;
    // Done before show, so that the window already has its size and place when it becomes visible.
    viewWillAppear();
    window->show();
    window->raise();
}

void OLZephylViewController::orderOutBarWindow()
{
    QWidget *window = barWindow();
    // A window that is already hidden is skipped, so a repeated call does not save its position
    // again.
    if (!window || !window->isVisible())
        return;
    viewWillDisappear();
    window->hide();
}

// Sets both counts back to 0 and places the window. The size comes from the layout state;
// placedFrame works out the position from the present frame, the saved one and the usable areas of
// the screens. A bar outside a floating window has just its counts reset.
void OLZephylViewController::viewWillAppear()
{
    m_responseCountLabel->setText(QStringLiteral("0"));
    m_collapsedResponseCountLabel->setText(QStringLiteral("0"));
    auto *window = qobject_cast<OLZephylFloatingWindow *>(barWindow());
    if (!window)
        return;
    // This runs at each showing. Without the unique connection a second showing would connect the
    // slot again, and one move would then call it twice.
    connect(window, &OLZephylFloatingWindow::windowDidMove, this, &OLZephylViewController::windowDidMove, Qt::UniqueConnection);
    const QRectF saved = OLSettingsController::sharedInstance()->systemSettings()->zephylRedozivPosition();
    QList<QRect> visibleFrames;
    for (QScreen *screen : QGuiApplication::screens())
        visibleFrames << screen->availableGeometry();
    std::optional<QRect> mainFrame;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        mainFrame = primary->availableGeometry();
    const QSize size = OLZephylPlacement::windowSize(layoutState());
    const QRect frame = OLZephylPlacement::placedFrame(window->geometry(), size, saved, visibleFrames, mainFrame);
    m_movingWindow = true;
    window->setFrame(frame);
    m_movingWindow = false;
    // The lower corners are round just when the frame is exactly one bar high. With a strip or the
    // chart below, the bar no longer forms the bottom edge.
    roundBottomCorners(frame.height() == OLZephylPlacement::kBarHeight);
}

// Saves the whole frame, which viewWillAppear reads back at the next showing. Must run while the
// window still has its frame, so orderOutBarWindow calls it before hide.
void OLZephylViewController::viewWillDisappear()
{
    QWidget *window = barWindow();
    if (!window)
        return;
    const QRect frame = window->geometry();
    OLSettingsController::sharedInstance()->systemSettings()->setZephylRedozivPosition(QRectF(frame));
}

// m_movedX carries the answer of one resizedFrame call into the next. A reported move clears it,
// so that the next resize works from the new position without that memory.
void OLZephylViewController::windowDidMove() { m_movedX = false; }

QRect OLZephylViewController::windowWillPositionSheet(const QRect &rect) const
{
    return rect.translated(0, OLZephylPlacement::kSheetOffset);
}

// Changes the end pieces of both forms, not just the visible one, so that the other is already
// right when collapse or expand brings it in.
void OLZephylViewController::roundBottomCorners(bool round)
{
    m_expandedLogoView->setRoundBottomLeft(round);
    m_collapsedLogoView->setRoundBottomLeft(round);
    for (OLButton *b : {m_exitButton, m_expandButton}) {
        if (auto cell = std::dynamic_pointer_cast<OLRoundedButtonCell>(b->cell()))
            cell->setRoundBottomRight(round);
        // The change was made on the cell, so the button has to be told to repaint.
        b->update();
    }
    m_expandedLogoView->update();
    m_collapsedLogoView->update();
}

bool OLZephylViewController::isAnimating() const { return m_animation && m_animation->state() == QAbstractAnimation::Running; }

// Works out the target frame, adjusts the lower corners and takes the window there through an
// animation group, to which the caller may add its own animations. The group is used without
// animation too, so that those additions still reach their end values.
void OLZephylViewController::resizeWindow(int width, int height, bool animated, const AdditionalAnimations &additionalAnimations)
{
    auto *window = qobject_cast<OLZephylFloatingWindow *>(barWindow());
    if (!window)
        return;
    // A Wayland compositor sends the sizes it last saw with every change of focus: one
    // from the middle of an animation would come back after it and stick.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        animated = false;
    const QRect current = window->geometry();
    // The right size is not enough while an animation runs: the geometry is then a passing value,
    // and the animation would carry the window on to its old target.
    if (current.width() == width && current.height() == height && !isAnimating())
        return;
    std::optional<QRect> visible;
    if (QScreen *screen = window->screen())
        visible = screen->availableGeometry();
    const auto resize = OLZephylPlacement::resizedFrame(current, QSize(width, height), visible, m_movedX);
    m_movedX = resize.movedX;
    roundBottomCorners(height == OLZephylPlacement::kBarHeight);

    // Two groups setting the same frame would work against each other. Stopping a group short of
    // its end does not emit finished, so the old target frame is not applied.
    if (m_animation) {
        m_animation->stop();
        m_animation->deleteLater();
    }
    auto *group = new QParallelAnimationGroup(this);
    m_animation = group;
    auto *frameAnimation = new QVariantAnimation(group);
    frameAnimation->setStartValue(current);
    frameAnimation->setEndValue(resize.frame);
    // Converts seconds to milliseconds, so 0.2 would give 200. A duration of 0 makes this
    // animation jump straight to its end value.
    frameAnimation->setDuration(animated ? int(OLZephylPlacement::kAnimationSeconds * 1000) : 0);
    QPointer<OLZephylFloatingWindow> target(window);
    connect(frameAnimation, &QVariantAnimation::valueChanged, this, [this, target](const QVariant &value) {
        if (!target)
            return;
        m_movingWindow = true;
        target->setFrame(value.toRect());
        m_movingWindow = false;
    });
    group->addAnimation(frameAnimation);
    // Called before the group starts, so the added animations run in step with the window's.
    if (additionalAnimations)
        additionalAnimations(*group);
    // Sets the target frame once more at the end, in case the last step or an outside change left
    // the window elsewhere.
    connect(group, &QAbstractAnimation::finished, this, [this, target, frame = resize.frame] {
        if (target) {
            m_movingWindow = true;
            target->setFrame(frame);
            m_movingWindow = false;
        }
    });
    if (animated) {
        group->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        // The window jumps first, then the group is started and moved to its end. Animations added
        // by the caller have durations of their own, and this carries them to their last values.
        m_movingWindow = true;
        window->setFrame(resize.frame);
        m_movingWindow = false;
        group->start(QAbstractAnimation::DeleteWhenStopped);
        // The group can still be used here even if it has already stopped, because
        // DeleteWhenStopped deletes it later, from the event loop.
        group->setCurrentTime(group->totalDuration());
    }
}

// Reads the visibility flags through layoutState, so callers must have changed them before the
// call.
void OLZephylViewController::setWindowSize()
{
    const QSize size = OLZephylPlacement::windowSize(layoutState());
    resizeWindow(size.width(), size.height(), true);
}

void OLZephylViewController::setSessionInfoHeight(int height)
{
    m_sessionInfoHeight = height;
    m_redozivSessionInfoView->setFixedHeight(height);
}

void OLZephylViewController::setFooterHeight(int height)
{
    m_footerHeight = height;
    m_redozivFooterView->setFixedHeight(height);
}

// Fills or empties the pane, then brings the button, its fill, the flag and the content view into
// the same state. The resize comes last because the window size depends on the flag.
void OLZephylViewController::updateChartVisibility(bool visible)
{
    if (visible)
        updateChart();
    else if (m_contentContainer)
        m_contentContainer->showNoResultsView();
    // Setting the state from code does not emit clicked, so this does not come back through
    // buttonClicked.
    m_chartButton->setChecked(visible);
    if (auto cell = std::dynamic_pointer_cast<OLImageThemeButtonCell>(m_chartButton->cell()))
        cell->setFillColor(visible ? OLColor::customGray1() : QColor(Qt::white));
    m_chartVisible->store(visible);
    m_redozivContentView->setVisible(visible);
    setWindowSize();
}

void OLZephylViewController::updateChart()
{
    if (!m_contentContainer)
        return;
    // During a poll its own question is drawn, otherwise the last one polled. Before the first
    // poll there may be neither, and the pane then shows its no-results view.
    auto question = m_session->polling() ? m_session->currentlyPolledQuestion() : m_session->lastPolledQuestion();
    if (question)
        m_contentContainer->showChart(question);
    else
        m_contentContainer->showNoResultsView();
}

// One strip serves both the countdown timer and the anonymous mark, so it stays while either is
// wanted. With both on, switching one off changes nothing here, and switching off the second hides
// the strip.
void OLZephylViewController::updateFooterVisibility()
{
    if (!m_footerViewController)
        return;
    const bool wanted = m_footerViewController->countdownTimerVisible() || m_footerViewController->anonymousVisible();
    if (m_footerVisible && !wanted) {
        setFooterHeight(0);
        // Changed before setWindowSize, which takes the strip's share of the height from this
        // flag.
        m_footerVisible = false;
        setWindowSize();
        m_redozivFooterView->hide();
    } else if (!m_footerVisible && wanted) {
        setFooterHeight(OLZephylPlacement::kStripHeight);
        m_footerVisible = true;
        setWindowSize();
        m_redozivFooterView->show();
    }
}

// Puts the narrow form into the container, hides the chart and the session strip and then shrinks
// the window. The footer strip stays, so the new height is one bar, or one bar and one strip while
// the footer is visible.
void OLZephylViewController::collapse()
{
    if (m_footerViewController)
        m_footerViewController->setCollapsed(true);
    if (m_sessionInfoViewController)
        m_sessionInfoViewController->setCollapsed(true);
    detach(m_expandedView);
    pinToEdges(m_containerView, m_collapsedView);
    if (m_contentContainer)
        m_contentContainer->showNoResultsView();
    // From here to the store of the flag this does the work of updateChartVisibility(false), but
    // without its resize, so the window is resized once, at the end.
    m_redozivContentView->hide();
    m_chartButton->setChecked(false);
    if (auto cell = std::dynamic_pointer_cast<OLImageThemeButtonCell>(m_chartButton->cell()))
        cell->setFillColor(Qt::white);
    m_chartVisible->store(false);
    // Remembered for expand, and read before the next line clears the flag.
    m_sessionInfoVisibleBeforeCollapse = m_sessionInfoVisible;
    m_sessionInfoVisible = false;
    setSessionInfoHeight(0);
    m_redozivSessionInfoView->hide();
    resizeWindow(OLZephylPlacement::kCollapsedWidth,
                 OLZephylPlacement::kBarHeight + (m_footerVisible ? OLZephylPlacement::kStripHeight : 0), true);
}

// Puts the wide form back and brings the session strip up again if it was visible before the
// collapse. The footer's visibility is taken as it is now.
void OLZephylViewController::expand()
{
    if (m_footerViewController)
        m_footerViewController->setCollapsed(false);
    if (m_sessionInfoViewController)
        m_sessionInfoViewController->setCollapsed(false);
    detach(m_collapsedView);
    if (m_sessionInfoVisibleBeforeCollapse)
        m_sessionInfoVisible = true;
    const bool strip = m_sessionInfoVisible;
    // With both strips this is one bar height and two strip heights, with neither just one bar
    // height.
    const int height = OLZephylPlacement::kBarHeight + (strip ? OLZephylPlacement::kStripHeight : 0)
                       + (m_footerVisible ? OLZephylPlacement::kStripHeight : 0);
    // The strip grows from 0 to its full height in the same group and over the same time as the
    // window, so that the two stay in step.
    resizeWindow(OLZephylPlacement::kExpandedWidth, height, true, [this, strip](QParallelAnimationGroup &group) {
        if (!strip)
            return;
        m_redozivSessionInfoView->show();
        auto *grow = new QVariantAnimation(&group);
        grow->setStartValue(0);
        grow->setEndValue(OLZephylPlacement::kStripHeight);
        grow->setDuration(int(OLZephylPlacement::kAnimationSeconds * 1000));
        connect(grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setSessionInfoHeight(v.toInt()); });
        // Sets the full height once more when the animation ends, whatever its last step
        // delivered.
        connect(grow, &QAbstractAnimation::finished, this, [this] { setSessionInfoHeight(OLZephylPlacement::kStripHeight); });
        group.addAnimation(grow);
    });
    pinToEdges(m_containerView, m_expandedView);
}

// Overflow menu.

void OLZephylViewController::countdownTimerClicked()
{
    if (!m_footerViewController) {
        updateFooterVisibility();
        return;
    }
    // The footer holds the state and a click turns it round. pollQuestion reads it from there for
    // the next question.
    const bool shown = !m_footerViewController->countdownTimerVisible();
    m_footerViewController->setCountdownTimerVisible(shown);
    m_footerViewController->countdownTimerView()->setVisible(shown);
    // The text names what the next click will do, not the present state.
    m_overflowMenuController->countdownTimerMenuItem()->setText(shown ? OLLocalizedString("Hide Countdown Timer", "menu text")
                                                                      : OLLocalizedString("Show Countdown Timer", "menu text"));
    // Just a poll that is already open needs its countdown started or stopped now; otherwise the
    // choice takes effect at the next open.
    if (m_session->polling()) {
        if (shown) {
            auto settings = softwareSettings();
            // Without settings the countdown is started with 60.
            m_session->startCountdownTimer(settings ? settings->zephylCountdownTime() : 60);
        } else {
            m_session->stopCountdownTimer();
        }
    }
    updateFooterVisibility();
}

void OLZephylViewController::anonymousClicked()
{
    if (!m_footerViewController) {
        updateFooterVisibility();
        return;
    }
    // Turned round like the countdown timer, but an open poll is left as it is: the choice reaches
    // a question when pollQuestion sets it before opening.
    const bool shown = !m_footerViewController->anonymousVisible();
    m_footerViewController->setAnonymousVisible(shown);
    m_footerViewController->anonymousView()->setVisible(shown);
    m_overflowMenuController->anonymousMenuItem()->setText(shown ? OLLocalizedString("Disable Anonymous", "menu text")
                                                                 : OLLocalizedString("Enable Anonymous", "menu text"));
    updateFooterVisibility();
}

void OLZephylViewController::sessionInformationClicked()
{
    // The old state is kept because the flag changes halfway: it must be turned before
    // setWindowSize reads it, while the height and the visibility are both worked out from the old
    // value.
    const bool wasShown = m_sessionInfoVisible;
    setSessionInfoHeight(wasShown ? 0 : OLZephylPlacement::kStripHeight);
    m_sessionInfoVisible = !wasShown;
    setWindowSize();
    m_redozivSessionInfoView->setVisible(!wasShown);
    m_overflowMenuController->sessionInformationMenuItem()->setText(
        m_sessionInfoVisible ? OLLocalizedString("Hide Session Information", "menu text")
                             : OLLocalizedString("Show Session Information", "menu text"));
}

void OLZephylViewController::settingsClicked()
{
    // This is a static setting, so it has to be in place before the window controller below is
    // built.
    OLSettingsViewController::setSettingsMode(OLSettingsMode::zephyl);
    // The assignment also deletes a controller left from an earlier call.
    m_settingsWindowController = std::make_unique<OLSettingsWindowController>();
    QWidget *sheet = m_settingsWindowController->window();
    QWidget *window = barWindow();
    if (!sheet || !window)
        return;
    // A sheet of the bar at the settings window's own size: centred under it, one bar
    // height lower than its top, kept on the bar's screen, and modal to the bar alone
    // (the bar's window is its transient parent).
    const QRect bar = window->geometry();
    // With the bar at x 100 and 600 wide, a sheet 400 wide goes to 100 + 200 / 2 = 200. A sheet
    // 700 wide gives 100 - 100 / 2 = 50 and so stands out equally on both sides.
    QRect placed = windowWillPositionSheet(
        QRect(QPoint(bar.x() + (bar.width() - sheet->width()) / 2, bar.y()), sheet->size()));
    if (QScreen *screen = window->screen()) {
        const QRect visible = screen->availableGeometry();
        // The right edge of a QRect is left + width - 1, hence the + 1: on a screen from 0 to 1919
        // a sheet 400 wide may start at 1520 at most and then ends at 1919. The inner max keeps
        // the upper limit from falling below the lower one, which std::clamp does not allow; a
        // sheet wider than the screen thus starts at its left edge.
        placed.moveLeft(std::clamp(placed.left(), visible.left(), std::max(visible.left(), visible.right() - placed.width() + 1)));
        // The same rule for the height: a sheet taller than the usable area keeps its top edge in
        // view.
        placed.moveTop(std::clamp(placed.top(), visible.top(), std::max(visible.top(), visible.bottom() - placed.height() + 1)));
    }
    // A sheet has no frame of its own: it hangs from the bar.
    sheet->setWindowFlags(Qt::Sheet | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    sheet->move(placed.topLeft());
    // Set before show, since a change of modality has no effect on a window that is already
    // visible.
    sheet->setWindowModality(Qt::WindowModal);
    // Forces the native window to be created. Until then windowHandle gives null and the transient
    // parent could not be set.
    sheet->winId();
    if (sheet->windowHandle() && window->windowHandle())
        sheet->windowHandle()->setTransientParent(window->windowHandle());
    // Lets eventFilter see the window close or hide, which is when the controller is released.
    sheet->installEventFilter(this);
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
}

bool OLZephylViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (m_settingsWindowController && watched == m_settingsWindowController->window()
        && (event->type() == QEvent::Close || event->type() == QEvent::Hide)) {
        // The sheet ended: order its window out and let the controller go after the event.
        watched->removeEventFilter(this);
        // The filter is already off at this point, so a Hide that follows the Close does not queue
        // a second reset, which could hit settings opened in the meantime.
        QPointer<OLZephylViewController> self = m_self;
        OLQueue::main()->async([self] {
            if (self)
                self->m_settingsWindowController.reset();
        });
    }
    // The event is passed on in each case, so the settings window still carries out its own
    // closing.
    return QWidget::eventFilter(watched, event);
}
