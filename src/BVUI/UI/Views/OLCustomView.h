#pragma once

#include <QColor>
#include <QPainterPath>
#include <QWidget>

#include <optional>

// A background view whose corners are rounded one by one. While no corner is
// rounded the view is "layer-backed": it shows its layer colour (set whenever
// `backgroundColor` is written) and draws nothing itself; once a corner is
// rounded it fills the rounded shape with `backgroundColor`.
class OLCustomView : public QWidget {
    Q_OBJECT
public:
    explicit OLCustomView(QWidget *parent = nullptr);

    bool roundTopRight() const { return m_roundTopRight; }
    void setRoundTopRight(bool round);
    bool roundBottomRight() const { return m_roundBottomRight; }
    void setRoundBottomRight(bool round);
    bool roundTopLeft() const { return m_roundTopLeft; }
    void setRoundTopLeft(bool round);
    bool roundBottomLeft() const { return m_roundBottomLeft; }
    void setRoundBottomLeft(bool round);
    QColor backgroundColor() const { return m_backgroundColor; }
    // Stores the colour and gives it to the layer when there is one; no redraw.
    void setBackgroundColor(const QColor &color);

    bool wantsLayer() const { return m_wantsLayer; }
    // The layer's background colour; none until one has been set.
    std::optional<QColor> layerBackgroundColor() const { return m_layerBackgroundColor; }
    // The filled shape while a corner is rounded.
    QPainterPath shapePath() const;

protected:
    void setLayerBackgroundColor(const QColor &color);
    void paintEvent(QPaintEvent *event) override;

private:
    void cornersChanged();

    bool m_roundTopRight = false;
    bool m_roundBottomRight = false;
    bool m_roundTopLeft = false;
    bool m_roundBottomLeft = false;
    QColor m_backgroundColor;
    bool m_wantsLayer = true;
    std::optional<QColor> m_layerBackgroundColor;
};
