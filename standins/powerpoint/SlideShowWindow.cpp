/*
 * Paints a slide's number and title with one routine, shared by the live window and the off-screen
 * image, so both look alike at equal sizes. showSlide stores the values that the next paint event
 * reads.
 */
#include "SlideShowWindow.h"

#include <QFont>
#include <QPainter>

void SlideShowWindow::showSlide(int index, const QString &title)
{
    m_index = index;
    m_title = title;
    setTitle(QStringLiteral("PowerPoint Slide Show - Slide %1").arg(index));
    update();
}

void SlideShowWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, size(), m_index, m_title);
}

QImage SlideShowWindow::render(int index, const QString &title, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    paint(painter, size, index, title);
    return image;
}

void SlideShowWindow::paint(QPainter &painter, const QSize &size, int index, const QString &title)
{
    const int height = size.height();
    const QRect area(QPoint(0, 0), size);
    painter.fillRect(area, QColor(0x20, 0x24, 0x2b));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // The floor of 16 pixels takes over below a height of 192.
    font.setPixelSize(std::max(16, height / 12));
    painter.setFont(font);
    painter.drawText(area.adjusted(0, 0, 0, -height / 6), Qt::AlignCenter, QStringLiteral("Slide %1").arg(index));
    font.setPixelSize(std::max(12, height / 20));
    painter.setFont(font);
    // Opposite shifts of a sixth separate the two texts: at height 1080 their centres lie at 450
    // and 630.
    painter.drawText(area.adjusted(40, height / 6, -40, 0), Qt::AlignCenter | Qt::TextWordWrap, title);
}
