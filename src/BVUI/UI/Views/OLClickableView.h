#pragma once

#include "BVUI/UI/Views/OLClickableViewDelegate.h"

#include <QAccessible>
#include <QColor>
#include <QWidget>

#include <memory>
#include <optional>

// A view that reports mouse-downs and accessibility presses to its delegate with
// its index, and shows `highlightColor` while the pointer is over it.
class OLClickableView : public QWidget {
    Q_OBJECT
public:
    explicit OLClickableView(QWidget *parent = nullptr);

    int viewIndex() const { return m_viewIndex; }
    void setViewIndex(int index) { m_viewIndex = index; }
    std::weak_ptr<OLClickableViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(const std::weak_ptr<OLClickableViewDelegate> &delegate) { m_delegate = delegate; }
    std::optional<QColor> highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const std::optional<QColor> &color) { m_highlightColor = color; }

    // The layer's background colour; none until the pointer first enters.
    std::optional<QColor> layerBackgroundColor() const { return m_layerBackgroundColor; }

    bool canBecomeKeyView() const { return true; }
    QAccessible::Role accessibilityRole() const { return QAccessible::Button; }
    bool isAccessibilityElement() const { return true; }
    bool isAccessibilityEnabled() const { return true; }
    // Reports the press to the delegate, when there is one; always answers true.
    bool accessibilityPerformPress();

    void mouseEntered();
    void mouseExited();
    // Tracks enter and exit over the whole bounds, whatever window is active.
    void updateTrackingAreas();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void reportClick();

    int m_viewIndex = 0;
    std::weak_ptr<OLClickableViewDelegate> m_delegate;
    std::optional<QColor> m_highlightColor;
    std::optional<QColor> m_layerBackgroundColor;
};
