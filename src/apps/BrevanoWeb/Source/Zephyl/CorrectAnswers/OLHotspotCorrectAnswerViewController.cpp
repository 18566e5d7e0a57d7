/*
 * Turns a question's rectangle shapes into child views that can be edited, and the views back into
 * answer groups. Callbacks of the views pass through Adapter to the editor, which updates
 * m_hotspotRectangles where needed and tells its own delegate through notify. Edits are not
 * written to m_question here; currentHotspotGroups builds the result from the views on request.
 */
#include "Zephyl/CorrectAnswers/OLHotspotCorrectAnswerViewController.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotAreas.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotGroup.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"
#include "Zephyl/CorrectAnswers/OLMainForward.h"

// The views hold their delegate weakly, which calls for a shared_ptr owner; the editor is a widget
// that can belong to a Qt parent, so this small object stands in for it.
class OLHotspotCorrectAnswerViewController::Adapter : public OLHotSpotRectangleViewDelegate {
public:
    explicit Adapter(OLHotspotCorrectAnswerViewController *editor) : m_editor(editor) {}
    void rectangleViewDeleted(OLHotSpotRectangleView *view) override
    {
        // Guards against a view that is deleted before the lambda runs.
        QPointer<OLHotSpotRectangleView> v(view);
        olForwardToWidget(m_editor, [v](OLHotspotCorrectAnswerViewController *e) {
            if (v)
                e->rectangleViewDeleted(v.data());
        });
    }
    void didEndMoveResizeOperation(OLHotSpotRectangleView *view) override
    {
        QPointer<OLHotSpotRectangleView> v(view);
        olForwardToWidget(m_editor, [v](OLHotspotCorrectAnswerViewController *e) { e->didEndMoveResizeOperation(v.data()); });
    }

private:
    QPointer<OLHotspotCorrectAnswerViewController> m_editor;
};

OLHotspotCorrectAnswerViewController::OLHotspotCorrectAnswerViewController(QWidget *parent)
    : QWidget(parent), m_adapter(std::make_shared<Adapter>(this))
{
    setObjectName(QStringLiteral("OLHotspotCorrectAnswerViewController"));
    setAttribute(Qt::WA_TranslucentBackground);
}

// The adapter goes before QWidget's destructor deletes the child views, so they no longer reach a
// half-destroyed editor through it.
OLHotspotCorrectAnswerViewController::~OLHotspotCorrectAnswerViewController() { m_adapter.reset(); }

void OLHotspotCorrectAnswerViewController::setImageSize(const QSizeF &size)
{
    m_imageSize = size;
    resize(size.toSize());
}

// Deletes the views at once, so it must not run inside an event handler of one of them. Entries
// whose view is already gone are null and skipped.
void OLHotspotCorrectAnswerViewController::clearHotspots(bool notifyDelegate)
{
    for (const auto &view : std::as_const(m_hotspotRectangles))
        if (view)
            delete view.data();
    m_hotspotRectangles.clear();
    if (notifyDelegate)
        notify();
}

void OLHotspotCorrectAnswerViewController::setQuestion(const std::shared_ptr<OLHotSpotQuestion> &question)
{
    m_question = question;
    // Loading a question is no edit, so the old rectangles go without a notification.
    clearHotspots(false);
    if (!question || !question->hotSpotAreas() || m_imageSize.isEmpty())
        return;
    for (const auto &group : question->hotSpotAreas()->groups()) {
        if (!group)
            continue;
        for (const auto &shape : group->shapes()) {
            // Shapes of other kinds get no view and so do not appear in currentHotspotGroups
            // either.
            auto rectangle = std::dynamic_pointer_cast<OLHotSpotRectangleShape>(shape);
            if (!rectangle)
                continue;
            // The rectangle is brought to the shown picture size first, then read; a shape that
            // still has none is skipped.
            rectangle->updateRect(m_imageSize);
            if (rectangle->rect())
                addRectangleView(*rectangle->rect(), false);
        }
    }
}

OLHotSpotRectangleView *OLHotspotCorrectAnswerViewController::addRectangleView(const QRectF &rect,
                                                                               bool shouldBecomeFirstResponder)
{
    auto *view = new OLHotSpotRectangleView(rect, m_imageSize, this);
    view->setDelegate(m_adapter);
    // A child added to a parent that is already visible stays hidden until it is shown.
    view->show();
    m_hotspotRectangles.append(view);
    if (shouldBecomeFirstResponder)
        view->becomeFirstResponder();
    return view;
}

void OLHotspotCorrectAnswerViewController::addHotspot()
{
    if (m_imageSize.isEmpty())
        return;
    // A new area takes a fifth of the picture each way, centred: on 400 by 300 it is 80 by 60 at
    // (160, 120).
    const double width = 0.2 * m_imageSize.width();
    const double height = 0.2 * m_imageSize.height();
    addRectangleView(QRectF(0.5 * m_imageSize.width() - 0.5 * width, 0.5 * m_imageSize.height() - 0.5 * height, width, height),
                     true);
    notify();
}

void OLHotspotCorrectAnswerViewController::clearHotspots() { clearHotspots(true); }

void OLHotspotCorrectAnswerViewController::rectangleViewDeleted(OLHotSpotRectangleView *view)
{
    // Taken off the list before notify, so a listener that asks for the groups no longer gets this
    // one.
    const qsizetype index = m_hotspotRectangles.indexOf(QPointer<OLHotSpotRectangleView>(view));
    if (index >= 0)
        m_hotspotRectangles.removeAt(index);
    if (view)
        view->deleteLater();
    if (view)
        view->hide();
    notify();
}

void OLHotspotCorrectAnswerViewController::didEndMoveResizeOperation(OLHotSpotRectangleView *) { notify(); }

QList<std::shared_ptr<OLHotSpotGroup>> OLHotspotCorrectAnswerViewController::currentHotspotGroups() const
{
    QList<std::shared_ptr<OLHotSpotGroup>> groups;
    // Fractions of a picture of no size are meaningless.
    if (m_imageSize.isEmpty())
        return groups;
    for (const auto &view : m_hotspotRectangles) {
        if (!view)
            continue;
        auto group = std::make_shared<OLHotSpotGroup>();
        group->setValueType(OLAnswerValueType::correct);
        auto shape = std::make_shared<OLHotSpotRectangleShape>();
        // An untouched view answers its stored area, so one lying partly outside the picture is
        // not cut merely by being shown.
        shape->setRect(view->hotspotRect());
        // Has to follow setRect, as it works from that rectangle and the picture size.
        shape->updateFromRect(m_imageSize);
        group->shapes().append(shape);
        groups.append(group);
    }
    return groups;
}

void OLHotspotCorrectAnswerViewController::notify()
{
    if (auto delegate = m_delegate.lock())
        delegate->hotspotsUpdated();
}
