/*
 * Turns the bar locations of a drawn multiple-choice chart into click areas and reports which bar
 * was clicked. setAnswerLocations() builds one area per bar, and layoutAreas() places them again
 * after a resize. A click travels from the area through the adapter to viewClicked() on the main
 * thread, and from there to the delegate. The index it carries is the bar's position in the list
 * of locations.
 */
#include "Zephyl/CorrectAnswers/OLMultipleChoiceCorrectAnswerViewController.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Views/OLClickableView.h"
#include "BVUI/UI/Views/OLClickableViewDelegate.h"
#include "Zephyl/CorrectAnswers/OLMainForward.h"

class OLMultipleChoiceCorrectAnswerViewController::Adapter : public OLClickableViewDelegate {
public:
    explicit Adapter(OLMultipleChoiceCorrectAnswerViewController *c) : m_controller(c) {}
    void viewClicked(int withIndex) override
    {
        olForwardToWidget(m_controller,
                          [withIndex](OLMultipleChoiceCorrectAnswerViewController *c) { c->viewClicked(withIndex); });
    }

private:
    QPointer<OLMultipleChoiceCorrectAnswerViewController> m_controller;
};

OLMultipleChoiceCorrectAnswerViewController::OLMultipleChoiceCorrectAnswerViewController(QWidget *parent)
    : QWidget(parent), m_adapter(std::make_shared<Adapter>(this))
{
    setObjectName(QStringLiteral("OLMultipleChoiceCorrectAnswerViewController"));
    setAttribute(Qt::WA_TranslucentBackground);
}

OLMultipleChoiceCorrectAnswerViewController::~OLMultipleChoiceCorrectAnswerViewController() { m_adapter.reset(); }

void OLMultipleChoiceCorrectAnswerViewController::setAnswerLocations(const QList<QRectF> &locations)
{
    m_answerLocations = locations;
    // The old areas are deleted at once; an entry that is already null is skipped by delete.
    for (const auto &area : std::as_const(m_areas))
        delete area.data();
    m_areas.clear();
    QColor highlight = OLColor::customGray4();
    highlight.setAlphaF(0.6f);
    for (int i = 0; i < locations.size(); ++i) {
        auto *area = new OLClickableView(this);
        area->setObjectName(QStringLiteral("answerArea%1").arg(i));
        area->setViewIndex(i);
        area->setDelegate(m_adapter);
        area->setHighlightColor(highlight);
        // A child created after its parent was shown stays hidden until it is shown itself.
        area->show();
        m_areas.append(area);
    }
    layoutAreas();
}

QList<QRectF> OLMultipleChoiceCorrectAnswerViewController::areaFrames() const
{
    QList<QRectF> frames;
    // The height in half-chart points: a view 300 high at scale 0.5 gives 600.
    const double h = height() / scale();
    for (const QRectF &location : m_answerLocations) {
        const double w = location.width();
        // A bar at x 200 and 100 wide gives x 100 - 7.5 = 92.5 and width 50 + 15 = 65.
        frames.append(QRectF(location.x() * 0.5 - 0.075 * w, 0, w * 0.5 + 0.15 * w, h));
    }
    return frames;
}

QList<OLClickableView *> OLMultipleChoiceCorrectAnswerViewController::areaViews() const
{
    QList<OLClickableView *> views;
    for (const auto &area : m_areas)
        if (area)
            views.append(area.data());
    return views;
}

void OLMultipleChoiceCorrectAnswerViewController::layoutAreas()
{
    const QList<QRectF> frames = areaFrames();
    // A view 398 wide has the scale 398 / 796 = 0.5, so a frame at x 92.5 and 65 wide lands at
    // 46.25 and 32.5 wide, before rounding to whole pixels.
    const double s = scale();
    for (int i = 0; i < m_areas.size() && i < frames.size(); ++i)
        if (m_areas.at(i))
            m_areas.at(i)->setGeometry(QRectF(frames.at(i).x() * s, 0, frames.at(i).width() * s, height()).toRect());
}

void OLMultipleChoiceCorrectAnswerViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutAreas();
}

void OLMultipleChoiceCorrectAnswerViewController::viewClicked(int withIndex)
{
    if (auto delegate = m_delegate.lock())
        delegate->answerClicked(withIndex);
}
