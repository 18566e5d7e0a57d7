/*
 * Lets a replaceable cell stand in for the look and click rules of a QPushButton. Before each cell
 * paint, syncCell() copies the button's text, enabled flag and checked flag into the cell, which
 * then draws the whole rectangle. Clicks run the other way: the cell picks its next state and the
 * button takes its checked flag from it. With no cell, painting and clicking fall back to
 * QPushButton.
 */
#include "BVUI/UI/Buttons/OLButton.h"

#include "BVUI/UI/Buttons/OLThemeButtonCell.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

OLButton::OLButton(QWidget *parent) : QPushButton(parent) {}

OLButton::OLButton(std::shared_ptr<OLButtonCell> cell, QWidget *parent) : QPushButton(parent) { setCell(std::move(cell)); }

OLButton *OLButton::themed(const QString &title, QWidget *parent, bool secondary)
{
    auto cell = std::make_shared<OLThemeButtonCell>();
    cell->setDrawsBackground(!secondary);
    auto *button = new OLButton(cell, parent);
    // The size hint follows the font the cell draws in, so the title has its padding.
    button->setFont(cell->titleFont());
    button->setText(title);
    button->setMinimumHeight(28);
    return button;
}

OLButton::~OLButton()
{
    // The cell is shared and can outlive the button, so it is told that its view is going.
    if (m_cell)
        m_cell->setControlView(nullptr);
}

void OLButton::setCell(std::shared_ptr<OLButtonCell> cell)
{
    if (m_cell)
        m_cell->setControlView(nullptr);
    m_cell = std::move(cell);
    if (m_cell) {
        // A text already set on the button wins. The cell's title is taken over only when there is
        // none, because syncCell() would otherwise overwrite it with an empty string.
        if (text().isEmpty())
            setText(m_cell->title());
        setFlat(true);
        setAttribute(Qt::WA_Hover, m_cell->showsBorderOnlyWhileMouseInside());
        m_cell->setControlView(this);
    }
    update();
}

QSize OLButton::sizeHint() const
{
    const QSize size = QPushButton::sizeHint();
    return {size.width() + 15, size.height()};
}

void OLButton::syncCell()
{
    m_cell->setTitle(text());
    m_cell->setEnabled(isEnabled());
    // A checked flag cannot express mixed: nextCheckState() leaves the button unchecked for it, so
    // copying the flag here would turn mixed into off.
    if (isCheckable() && m_cell->state() != OLControlStateValue::mixed)
        m_cell->setState(isChecked() ? OLControlStateValue::on : OLControlStateValue::off);
}

QImage OLButton::renderImage()
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so whatever the cell does not paint
    // stays transparent.
    render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void OLButton::paintEvent(QPaintEvent *event)
{
    if (!m_cell) {
        QPushButton::paintEvent(event);
        return;
    }
    syncCell();
    QPainter painter(this);
    m_cell->draw(painter, QRectF(rect()));
}

void OLButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    if (m_cell && m_cell->showsBorderOnlyWhileMouseInside()) {
        m_cell->mouseEntered();
        update();
    }
}

void OLButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    if (m_cell && m_cell->showsBorderOnlyWhileMouseInside()) {
        m_cell->mouseExited();
        update();
    }
}

void OLButton::mousePressEvent(QMouseEvent *event)
{
    if (m_cell && event->button() == Qt::LeftButton) {
        m_cell->highlight(true, QRectF(rect()));
        update();
    }
    QPushButton::mousePressEvent(event);
}

void OLButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler goes first: a release over the button runs nextCheckState() and emits
    // clicked before the cell hears that the press is over.
    QPushButton::mouseReleaseEvent(event);
    if (m_cell && event->button() == Qt::LeftButton) {
        m_cell->highlight(false, QRectF(rect()));
        update();
    }
}

void OLButton::nextCheckState()
{
    if (!m_cell) {
        QPushButton::nextCheckState();
        return;
    }
    m_cell->setNextState();
    setChecked(m_cell->state() == OLControlStateValue::on);
}

void OLButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // Keeps the cell's flag right between paints too, for callers that ask the cell before the
    // next syncCell().
    if (m_cell && event->type() == QEvent::EnabledChange)
        m_cell->setEnabled(isEnabled());
}
