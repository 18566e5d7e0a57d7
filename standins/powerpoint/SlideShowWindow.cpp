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
    painter.fillRect(QRect(QPoint(0, 0), size()), QColor(0x20, 0x24, 0x2b));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(std::max(16, height() / 12));
    painter.setFont(font);
    const QRect area(QPoint(0, 0), size());
    painter.drawText(area.adjusted(0, 0, 0, -height() / 6), Qt::AlignCenter, QStringLiteral("Slide %1").arg(m_index));
    font.setPixelSize(std::max(12, height() / 20));
    painter.setFont(font);
    painter.drawText(area.adjusted(40, height() / 6, -40, 0), Qt::AlignCenter | Qt::TextWordWrap, m_title);
}
