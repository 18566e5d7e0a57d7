/*
 * Combines the platform's combo box frame with a title painted by a cell. Tags are stored as the
 * items' user data, so selecting and reading back go by tag, not by row. Before each title is
 * drawn, the cell is given the current text and font.
 */
#include "BVUI/UI/Buttons/OLPopUpButton.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>

OLPopUpButton::OLPopUpButton(QWidget *parent) : QComboBox(parent)
{
    m_cell.setTitleFont(font());
}

void OLPopUpButton::addItem(const QString &title, int tag) { QComboBox::addItem(title, tag); }

void OLPopUpButton::selectItem(std::optional<int> tag)
{
    // Keeps a selection made by code from emitting the index signals.
    const QSignalBlocker block(this);
    // findData gives -1 for an unknown tag, and index -1 clears the selection.
    setCurrentIndex(tag ? findData(*tag) : -1);
}

std::optional<int> OLPopUpButton::selectedTag() const
{
    // Without this test toInt would turn missing data into 0, which looks like a real tag.
    if (currentIndex() < 0)
        return std::nullopt;
    return currentData().toInt();
}

void OLPopUpButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The frame and arrow are the platform's; the title is the cell's.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    m_cell.setTitle(currentText());
    m_cell.setTitleFont(font());
    QColor disabled = m_cell.titleColor().value_or(palette().color(QPalette::ButtonText));
    // Kept to be restored after drawing; otherwise the dimming would build up over repaints, from
    // 0.45 to about 0.2 and on.
    const auto color = m_cell.titleColor();
    if (!isEnabled()) {
        disabled.setAlphaF(disabled.alphaF() * 0.45f);
        m_cell.setTitleColor(disabled);
    }
    // The cell's inset is measured from the frame's edge; the field already is inset.
    m_cell.drawTitle(painter, QRectF(field.x() - 7 + 2, field.y() - 3, field.width() + 32 - 4, field.height()));
    m_cell.setTitleColor(color);
}
