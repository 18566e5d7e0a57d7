/*
 * Switches one window between an empty, a question and a conversion page according to what the
 * add-in reports. Notifications enter through notificationCallback(), which moves their window
 * changes to the main queue. A selection first passes through the push queue, where its model is
 * filled, and ends in showSelection(). When that model is empty, a presentation check may be sent,
 * and its answer comes back as another notification to showPresentationCheck().
 * m_selectedQuestions links the two: while it is set, a late answer to the check changes nothing.
 */
#include "TaskPane/OLTaskPaneWindowController.h"

#include "DataObjects/Polling/OLPresentationInfoWrapper.h"
#include "PowerPointSetup/OLPowerPointMonitor.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "TaskPane/OLConvertPresentationTaskPaneViewController.h"
#include "TaskPane/OLEmptyTaskPaneViewController.h"
#include "TaskPane/OLQuestionPushQueue.h"
#include "TaskPane/OLQuestionTaskPaneViewController.h"
#include "TaskPane/OLSelectedQuestions.h"
#include "TaskPane/OLSelectedQuestionsSource.h"

#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

// Qt::Window makes this a top-level window even when it is given a parent.
OLTaskPaneWindowController::OLTaskPaneWindowController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("taskPaneWindow"));
    setWindowTitle(OLLocalizedString("Brevano Task Pane"));
    resize(340, 720);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_container = new QStackedWidget(this);
    layout->addWidget(m_container);
    m_emptyPage = new OLEmptyTaskPaneViewController(m_container);
    m_questionPage = new OLQuestionTaskPaneViewController(m_container);
    m_convertPage = new OLConvertPresentationTaskPaneViewController(m_container);
    m_container->addWidget(m_emptyPage);
    m_container->addWidget(m_questionPage);
    m_container->addWidget(m_convertPage);
    m_container->setCurrentWidget(m_emptyPage);

    // The callbacks capture this, so the guards are kept in m_observers, where the destructor can
    // drop them before anything else goes.
    for (const QString &name : {kNotificationSelectedSlides, OLPowerPointProxy::kSlideShowStartedNotification, kNotificationSlideShowEnded,
                                kNotificationPowerPointDidBecomeActive, kNotificationPresentationInfo})
        m_observers.push_back(OLObserverGuard(OLNotificationCenter::defaultCenter().addObserver(
            name, [this](const OLNotification &n) { notificationCallback(n); })));
}

// The observers go first, so no delivery reaches a half-destroyed window.
OLTaskPaneWindowController::~OLTaskPaneWindowController() { m_observers.clear(); }

bool OLTaskPaneWindowController::showsQuestionPage() const { return m_container->currentWidget() == m_questionPage; }
bool OLTaskPaneWindowController::showsConvertPage() const { return m_container->currentWidget() == m_convertPage; }

void OLTaskPaneWindowController::notificationCallback(const OLNotification &notification)
{
    // Queued blocks hold this guarded pointer instead of this, because the window may be destroyed
    // before the main queue reaches them; they then find null and do nothing.
    QPointer<OLTaskPaneWindowController> self(this);
    if (notification.name == kNotificationSelectedSlides) {
        // The pointer form of any_cast gives null for another type instead of throwing, so a
        // notification that carries no GUID list is ignored.
        if (const auto *guids = std::any_cast<QStringList>(&notification.object))
            selectionReported(*guids);
    } else if (notification.name == OLPowerPointProxy::kSlideShowStartedNotification) {
        OLQueue::main()->async([self] {
            if (self) {
                self->m_slideShowRunning = true;
                self->hide();
            }
        });
    } else if (notification.name == kNotificationSlideShowEnded) {
        OLQueue::main()->async([self] {
            if (self) {
                self->m_slideShowRunning = false;
                self->show();
            }
        });
    } else if (notification.name == kNotificationPresentationInfo) {
        const auto *wrapper = std::any_cast<OLPresentationInfoWrapper>(&notification.object);
        // An answer with a different action belongs to some other request, and acting on it could
        // switch the page.
        if (!wrapper || wrapper->action != OLPowerPointProxy::kTaskPanePresentationCheckAction)
            return;
        // The web add-in's own information is there only in a presentation of its beta.
        const bool beta = wrapper->presentationInfo.has_value();
        // Only the flag goes into the block: wrapper points into the notification, which may be
        // gone by the time the block runs.
        OLQueue::main()->async([self, beta] {
            if (self)
                self->showPresentationCheck(beta);
        });
    } else if (notification.name == kNotificationPowerPointDidBecomeActive) {
        OLQueue::main()->async([self] {
            // Only forward, never key: the presenter is typing into PowerPoint.
            if (self && self->isVisible())
                self->raise();
        });
    }
}

void OLTaskPaneWindowController::selectionReported(const QStringList &guids)
{
    QPointer<OLTaskPaneWindowController> self(this);
    // The new selection is shown once the edits made before it have reached PowerPoint;
    // until then the page keeps the slides they were made on, with their progress.
    OLQuestionPushQueue::sharedQueue()->afterPushes([self, guids] {
        // The model is filled completely here before the main queue gets it, so the two threads do
        // not work on it at the same time.
        auto model = std::make_shared<OLSelectedQuestions>();
        for (const auto &question : OLSelectedQuestionsSource::sharedSource()->questions(guids))
            model->addQuestion(question);
        OLQueue::main()->async([self, model] {
            if (self)
                self->showSelection(model);
        });
    });
}

void OLTaskPaneWindowController::showSelection(const std::shared_ptr<OLSelectedQuestions> &model)
{
    // Unknown GUIDs are left out by the source, so selecting two slides it does not know gives a
    // count of 0 and leads to the empty page.
    if (model->count() > 0) {
        m_selectedQuestions = model;
        m_questionPage->setSelectedQuestions(model);
        m_container->setCurrentWidget(m_questionPage);
        return;
    }
    m_selectedQuestions.reset();
    m_questionPage->setSelectedQuestions(nullptr);
    m_container->setCurrentWidget(m_emptyPage);
    // The check is sent only if the model has a proxy. The action passed along is the one
    // notificationCallback() compares, so the two must stay the same.
    auto proxy = model->powerPointProxy();
    if (proxy)
        OLQuestionPushQueue::sharedQueue()->enqueue(
            [proxy] { proxy->getPresentationInfo(OLPowerPointProxy::kTaskPanePresentationCheckAction); });
}

void OLTaskPaneWindowController::showPresentationCheck(bool hasBetaSlides)
{
    // A question selected since the check was asked for keeps its page.
    if (m_selectedQuestions)
        return;
    // The cast gives both branches a common type; pointers to two unrelated page classes would not
    // compile in one conditional expression.
    m_container->setCurrentWidget(hasBetaSlides ? static_cast<QWidget *>(m_convertPage) : m_emptyPage);
}

void OLTaskPaneWindowController::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Becoming the active window asks the add-in to report the slide and selection again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        auto proxy = OLPowerPointProxy::sharedProxy();
        // An add-in that reports its events tells us of every selection by itself.
        if (proxy->eventsSupported())
            return;
        // Going through the push queue keeps this request behind edits already waiting there, so
        // the add-in is not asked about the selection ahead of them.
        OLQuestionPushQueue::sharedQueue()->enqueue([proxy] {
            proxy->getCurrentSlideInfo(QStringLiteral("RefreshTaskPane"));
        });
    }
}
