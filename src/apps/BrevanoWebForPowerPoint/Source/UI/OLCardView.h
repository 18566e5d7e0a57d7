#pragma once

#include "UI/OLCardViewDelegate.h"

#include <QPainterPath>
#include <QVariant>
#include <QWidget>

#include <memory>

// A quick-start card: a white rounded card with a thin border in the theme's secondary
// colour and a 35-point header band in its primary colour. A click goes to the
// delegate, with the card's represented object, and no further; without a delegate it
// is passed on as usual.
class OLCardView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInset = 2;
    static constexpr double kCornerRadius = 4;
    static constexpr double kHeaderHeight = 35;

    explicit OLCardView(QWidget *parent = nullptr);

    std::weak_ptr<OLCardViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(const std::weak_ptr<OLCardViewDelegate> &delegate) { m_delegate = delegate; }
    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant &object) { m_representedObject = object; }

    // The card's outline and its header band within a rectangle (widget coordinates).
    static QRectF cardRect(const QRectF &bounds);
    static QPainterPath headerPath(const QRectF &bounds);
    static void draw(QPainter &painter, const QRectF &bounds);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::weak_ptr<OLCardViewDelegate> m_delegate;
    QVariant m_representedObject;
};
