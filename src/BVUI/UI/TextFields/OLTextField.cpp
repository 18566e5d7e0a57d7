/*
 * Lets a line edit handle the text while a shared cell supplies the look. applyCell copies the
 * text settings into the widget, whereas the box is drawn from the cell at each paint.
 */
#include "BVUI/UI/TextFields/OLTextField.h"

#include <QPainter>

// A null cell is replaced by a plain one, so m_cell can be used without tests.
OLTextField::OLTextField(std::shared_ptr<OLTextFieldCell> cell, QWidget *parent)
    : QLineEdit(parent), m_cell(cell ? std::move(cell) : std::make_shared<OLTextFieldCell>())
{
    setFrame(false);
    applyCell();
}

void OLTextField::applyCell()
{
    QPalette pal = palette();
    // The box is the cell's; the line edit draws the text only.
    pal.setColor(QPalette::Base, Qt::transparent);
    if (const auto color = m_cell->textColor())
        pal.setColor(QPalette::Text, *color);
    setPalette(pal);
    setFont(m_cell->font());
    setAlignment((m_cell->alignment() & Qt::AlignHCenter) ? Qt::AlignHCenter | Qt::AlignVCenter
                                                          : Qt::AlignLeft | Qt::AlignVCenter);
    // textFrame returns a rectangle, not margins, so a large probe recovers them: insets of 15
    // give 15 and 1000 - 985 = 15.
    const QRectF probe(0, 0, 1000, 1000);
    const QRectF text = m_cell->textFrame(probe);
    setTextMargins(qRound(text.left()), 0, qRound(probe.right() - text.right()), 0);
    update();
}

void OLTextField::paintEvent(QPaintEvent *event)
{
    {
        // An empty cell value makes the cell draw only its box.
        const QString value = m_cell->stringValue();
        m_cell->setStringValue(QString());
        // This painter must be gone before the line edit opens its own on the same widget, hence
        // the inner block.
        QPainter painter(this);
        m_cell->draw(painter, QRectF(rect()));
        m_cell->setStringValue(value);
    }
    QLineEdit::paintEvent(event);
}
