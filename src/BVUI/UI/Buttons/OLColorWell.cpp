/*
 * Paints a colour as a framed swatch and lets the user change it. A click leads through the
 * clicked signal to activate(), which waits for the dialog and then stores the colour before
 * emitting, so a slot that reads color() gets the new value.
 */
#include "BVUI/UI/Buttons/OLColorWell.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <QColorDialog>
#include <QPainter>

OLColorWell::OLColorWell(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { activate(); });
}

void OLColorWell::setColor(const QColor &color)
{
    // An invalid colour is ignored and the well keeps the one it has.
    if (!color.isValid() || color == m_color)
        return;
    m_color = color;
    update();
}

void OLColorWell::activate()
{
    // The same panel on every desktop, so the wells look and behave alike everywhere.
    QColorDialog dialog(m_color, window());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(accessibleName().isEmpty() ? toolTip() : accessibleName());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QColor picked = dialog.selectedColor();
    if (!picked.isValid())
        return;
    m_color = picked;
    update();
    // Emitted for each accepted dialog, even when the picked colour equals the old one.
    emit colorChanged(picked);
}

void OLColorWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays sharp and
    // inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor border = hasFocus() && enabled ? OLColor::primary() : OLColor::customGray();
    painter.setPen(QPen(border, 1));
    painter.setBrush(enabled ? Qt::white : OLColor::customGray1());
    painter.drawRoundedRect(frame, 3, 3);
    // A disabled well shows its colour faded, so it reads as unavailable.
    QColor swatch = m_color;
    // Scales the colour's own alpha: 1.0 becomes 0.35 and 0.5 becomes 0.175.
    if (!enabled)
        swatch.setAlphaF(swatch.alphaF() * 0.35f);
    painter.setPen(QPen(OLColor::customGray2(), 1));
    painter.setBrush(swatch);
    painter.drawRoundedRect(frame.adjusted(3, 3, -3, -3), 2, 2);
}
