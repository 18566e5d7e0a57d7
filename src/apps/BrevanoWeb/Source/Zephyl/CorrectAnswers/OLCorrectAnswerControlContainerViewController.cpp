/*
 * Hosts three sets of correct-answer controls and shows one at a time. A show method makes its set
 * on first use, connects it to the shared adapter and passes it to display(). Reports run the
 * other way: the controls call the adapter, the adapter forwards to this container, and the
 * container calls its own delegate if that still exists. A numeric or short-answer question that
 * arrives before its controls is held until they are made.
 */
#include "Zephyl/CorrectAnswers/OLCorrectAnswerControlContainerViewController.h"

#include "Zephyl/CorrectAnswers/OLMainForward.h"

#include <QVBoxLayout>

// One object implements all three delegate interfaces, so the container, a widget owned by its
// parent, need not be held by a shared_ptr itself. The container is kept in a QPointer, which
// turns null when the widget is destroyed, and each call goes through olForwardToWidget().
class OLCorrectAnswerControlContainerViewController::Adapter : public OLHotspotCorrectAnswerControlsDelegate,
                                                               public OLNumericResponseCorrectAnswerControlsDelegate,
                                                               public OLKeywordCorrectAnswerControlsViewControllerDelegate {
public:
    explicit Adapter(OLCorrectAnswerControlContainerViewController *c) : m_container(c) {}
    void addHotspotClicked() override
    {
        olForwardToWidget(m_container, [](OLCorrectAnswerControlContainerViewController *c) { c->addHotspotClicked(); });
    }
    void clearHotspotsClicked() override
    {
        olForwardToWidget(m_container, [](OLCorrectAnswerControlContainerViewController *c) { c->clearHotspotsClicked(); });
    }
    void numericResponseCorrectAnswerChanged(const std::optional<OLPXCorrectValue> &values,
                                             const std::optional<OLNumericScoringMethod> &method) override
    {
        // Captures copies and not the reference parameters, so the lambda does not depend on how
        // long the caller's objects live.
        olForwardToWidget(m_container, [values, method](OLCorrectAnswerControlContainerViewController *c) {
            c->numericResponseCorrectAnswerChanged(values, method);
        });
    }
    void keywordsChanged(const QStringList &keywords) override
    {
        olForwardToWidget(m_container,
                          [keywords](OLCorrectAnswerControlContainerViewController *c) { c->keywordsChanged(keywords); });
    }

private:
    QPointer<OLCorrectAnswerControlContainerViewController> m_container;
};

// The QWidget base is built before m_adapter, so the adapter can already take a QPointer to this
// object here.
OLCorrectAnswerControlContainerViewController::OLCorrectAnswerControlContainerViewController(QWidget *parent)
    : QWidget(parent), m_adapter(std::make_shared<Adapter>(this))
{
    setObjectName(QStringLiteral("OLCorrectAnswerControlContainerViewController"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_containerView = new QWidget(this);
    m_containerView->setObjectName(QStringLiteral("containerView"));
    auto *inner = new QVBoxLayout(m_containerView);
    inner->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_containerView);
}

// The container gives up its share of the adapter here, before the QWidget destructor deletes the
// child controls.
OLCorrectAnswerControlContainerViewController::~OLCorrectAnswerControlContainerViewController() { m_adapter.reset(); }

// Takes the other sets out of the layout, then adds and shows the given one. The argument must not
// be null, since it is shown without a check.
void OLCorrectAnswerControlContainerViewController::display(QWidget *controls)
{
    // The controls shown before stay with this container, out of sight.
    for (QWidget *shown : {static_cast<QWidget *>(m_hotspot.data()), static_cast<QWidget *>(m_numeric.data()),
                           static_cast<QWidget *>(m_keyword.data())})
        if (shown && shown != controls) {
            // removeWidget() ends only the layout's management. The widget remains a child of
            // m_containerView and would stay visible at its last place if it were not hidden too.
            m_containerView->layout()->removeWidget(shown);
            shown->hide();
        }
    // indexOf() gives -1 for a widget that is not in the layout, so showing the current set again
    // does not add it twice.
    if (m_containerView->layout()->indexOf(controls) < 0)
        m_containerView->layout()->addWidget(controls);
    controls->show();
}

void OLCorrectAnswerControlContainerViewController::showHotspotControls()
{
    // The QPointer also turns null if the controls are deleted from elsewhere, in which case a new
    // set is made.
    if (!m_hotspot) {
        m_hotspot = new OLHotspotCorrectAnswerControlsViewController(m_containerView);
        m_hotspot->setDelegate(m_adapter);
    }
    display(m_hotspot);
}

void OLCorrectAnswerControlContainerViewController::showNumericResponseControls()
{
    if (!m_numeric) {
        m_numeric = new OLNumericResponseCorrectAnswerControlsViewController(m_containerView);
        m_numeric->setDelegate(m_adapter);
        // Hands over the question held since setNumericResponseQuestion(), or null if none has
        // come. It must go before updateFromQuestion(), which takes no argument and works from
        // what was set.
        m_numeric->setNumericResponseQuestion(m_numericResponseQuestion);
        m_numeric->updateFromQuestion();
        // The held question has been handed over; later ones go straight to the controls, so
        // keeping it here would only prolong its life.
        m_numericResponseQuestion.reset();
    }
    display(m_numeric);
}

void OLCorrectAnswerControlContainerViewController::showKeywordControls()
{
    if (!m_keyword) {
        m_keyword = new OLKeywordCorrectAnswerControlsViewController(m_containerView);
        m_keyword->setDelegate(m_adapter);
        // Follows the same order as the numeric controls: delegate, question, refresh, then
        // release of the held question.
        m_keyword->setShortAnswerQuestion(m_shortAnswerQuestion);
        m_keyword->updateFromQuestion();
        m_shortAnswerQuestion.reset();
    }
    display(m_keyword);
}

// Before the controls exist, only the latest question is kept: after A and then B,
// showNumericResponseControls() starts with B. Once they exist they are refreshed at once, even
// while another set is on display.
void OLCorrectAnswerControlContainerViewController::setNumericResponseQuestion(
    const std::shared_ptr<OLNumericResponseQuestion> &question)
{
    if (m_numeric) {
        m_numeric->setNumericResponseQuestion(question);
        m_numeric->updateFromQuestion();
    } else {
        m_numericResponseQuestion = question;
    }
}

// Works like setNumericResponseQuestion() but with a holding place of its own, so a waiting
// numeric question is not displaced.
void OLCorrectAnswerControlContainerViewController::setShortAnswerQuestion(const std::shared_ptr<OLShortAnswerQuestion> &question)
{
    if (m_keyword) {
        m_keyword->setShortAnswerQuestion(question);
        m_keyword->updateFromQuestion();
    } else {
        m_shortAnswerQuestion = question;
    }
}

// Goes by which controls exist, not by which are on display, so a set that is hidden by now is
// told as well. The hotspot controls get no such call.
void OLCorrectAnswerControlContainerViewController::endEditing()
{
    if (m_numeric)
        m_numeric->endEditing();
    if (m_keyword)
        m_keyword->endEditing();
}

void OLCorrectAnswerControlContainerViewController::numericResponseCorrectAnswerChanged(
    const std::optional<OLPXCorrectValue> &correctValues, const std::optional<OLNumericScoringMethod> &scoringMethod)
{
    // lock() keeps the delegate alive for the length of the call. If it is gone or was never set,
    // the report is dropped, here and in the three methods below.
    if (auto d = m_delegate.lock())
        d->numericResponseCorrectAnswerChanged(correctValues, scoringMethod);
}

void OLCorrectAnswerControlContainerViewController::keywordsChanged(const QStringList &keywords)
{
    if (auto d = m_delegate.lock())
        d->keywordsChanged(keywords);
}

void OLCorrectAnswerControlContainerViewController::addHotspotClicked()
{
    if (auto d = m_delegate.lock())
        d->addHotspotClicked();
}

void OLCorrectAnswerControlContainerViewController::clearHotspotsClicked()
{
    if (auto d = m_delegate.lock())
        d->clearHotspotsClicked();
}
