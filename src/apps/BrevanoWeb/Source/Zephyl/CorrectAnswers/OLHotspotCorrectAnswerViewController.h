/*
 * Lets an owner show, edit and read back the correct areas of a picture. The delegate's
 * notification carries no data, so the owner fetches the new state with currentHotspotGroups.
 */
#pragma once

#include "Zephyl/CorrectAnswers/OLHotSpotRectangleView.h"

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <memory>

class OLHotSpotGroup;
class OLHotSpotQuestion;

class OLHotspotCorrectAnswerViewControllerDelegate {
public:
    virtual ~OLHotspotCorrectAnswerViewControllerDelegate() = default;
    // Called after an add, a clear, a deletion and the end of a drag, but not when setQuestion
    // loads rectangles.
    virtual void hotspotsUpdated() = 0;
};

// The correct-area editor laid over the shown picture: rectangle views made from the
// question's rectangle shapes, turned back into one correct group per rectangle.
// Its view has exactly imageSize; set imageSize before question.
class OLHotspotCorrectAnswerViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLHotspotCorrectAnswerViewController(QWidget *parent = nullptr);
    ~OLHotspotCorrectAnswerViewController() override;

    std::weak_ptr<OLHotspotCorrectAnswerViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(const std::weak_ptr<OLHotspotCorrectAnswerViewControllerDelegate> &delegate) { m_delegate = delegate; }
    QSizeF imageSize() const { return m_imageSize; }
    // Rectangles already shown keep the size they were made with, so set the question again after
    // a change.
    void setImageSize(const QSizeF &size);
    std::shared_ptr<OLHotSpotQuestion> question() const { return m_question; }
    void setQuestion(const std::shared_ptr<OLHotSpotQuestion> &question);
    // An entry turns null when its view is deleted elsewhere; check before use.
    const QList<QPointer<OLHotSpotRectangleView>> &hotspotRectangles() const { return m_hotspotRectangles; }

    void addHotspot();
    void clearHotspots();
    // Makes new groups on each call; the list is empty while the picture has no size.
    QList<std::shared_ptr<OLHotSpotGroup>> currentHotspotGroups() const;
    void rectangleViewDeleted(OLHotSpotRectangleView *view);
    void didEndMoveResizeOperation(OLHotSpotRectangleView *view);
    // Does not notify. The returned view belongs to the editor.
    OLHotSpotRectangleView *addRectangleView(const QRectF &rect, bool shouldBecomeFirstResponder);
    void clearHotspots(bool notifyDelegate);

private:
    class Adapter;
    void notify();

    std::weak_ptr<OLHotspotCorrectAnswerViewControllerDelegate> m_delegate;
    QSizeF m_imageSize;
    std::shared_ptr<OLHotSpotQuestion> m_question;
    QList<QPointer<OLHotSpotRectangleView>> m_hotspotRectangles;
    // Owned here for the editor's lifetime, as the rectangle views hold it only weakly.
    std::shared_ptr<Adapter> m_adapter;
};
