/*
 * Keeps the window's background as a ready-made image, which paintEvent() copies to the screen.
 * Moves and resizes rebuild it through drawBackground(), and paintEvent() does so too if the sizes
 * have drifted apart.
 */
#include "UI/OLFloatingWindow.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Windows/OLWindowLevel.h"

#include <QPainter>

OLFloatingWindow::OLFloatingWindow(const QRect &contentRect) : OLFloatingPanel(contentRect)
{
    setObjectName(QStringLiteral("OLFloatingWindow"));
    setAccessibleName(QStringLiteral("Redoziv"));
    OLWindowLevel::setLevel(this, kWindowLevel);
    drawBackground();
}

void OLFloatingWindow::setFrame(const QRect &frame)
{
    setGeometry(frame);
    // A hidden widget gets its resize event only once it is about to be shown, so the image is
    // rebuilt here without waiting for it.
    drawBackground();
}

void OLFloatingWindow::drawBackground()
{
    const QSize size = this->size();
    if (size.isEmpty()) {
        // A painter cannot open on an image without pixels, so an empty window keeps a null one.
        m_background = QImage();
        return;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(image.rect(), OLColor::customViewBackground());
    // A stroke of twice the frame's width centred on the edge: half of it falls inside.
    painter.setPen(QPen(OLColor::customGray(), 2 * kFrameWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    m_background = image;
    update();
}

void OLFloatingWindow::paintEvent(QPaintEvent *)
{
    if (m_background.size() != size())
        drawBackground();
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);
}

void OLFloatingWindow::resizeEvent(QResizeEvent *event)
{
    OLFloatingPanel::resizeEvent(event);
    drawBackground();
}
