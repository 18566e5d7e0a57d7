#include "Zephyl/OLZephylFloatingWindow.h"

#include "BVAlert/Alerts/OLAlertNotifications.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Windows/OLWindowLevel.h"
#include "platform/OLQueue.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

OLZephylFloatingWindow::OLZephylFloatingWindow(const QRect &contentRect)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("OLZephylFloatingWindow"));
    // Non-activating: showing or clicking the bar leaves the presenter's application in front.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    if (contentRect.isValid())
        setGeometry(contentRect);
    OLWindowLevel::setLevel(this, OLWindowLevel::popUpMenu);
    setProperty(kAllSpacesProperty, true);
    drawBackground();

    QPointer<OLZephylFloatingWindow> self(this);
    auto observer = [self](const OLNotification &n) {
        OLQueue::main()->async([self, n] {
            if (self)
                self->notificationCallback(n);
        });
    };
    auto &center = OLNotificationCenter::defaultCenter();
    m_observers.emplace_back(center.addObserver(QString::fromLatin1(kNotificationShowingModalAlert), observer));
    m_observers.emplace_back(center.addObserver(QString::fromLatin1(kNotificationHideModalAlert), observer));
}

OLZephylFloatingWindow::~OLZephylFloatingWindow() { m_observers.clear(); }

void OLZephylFloatingWindow::setFrame(const QRect &frame)
{
    setGeometry(frame);
    drawBackground();
}

void OLZephylFloatingWindow::drawBackground()
{
    const QSize size = this->size();
    if (size.isEmpty()) {
        m_background = QImage();
        return;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(image.rect()).adjusted(1, 1, -1, -1), 15, 15);
    painter.fillPath(path, OLColor::customGray3());
    painter.setPen(QPen(OLColor::customGray2(), 2));
    painter.drawPath(path);
    painter.end();
    m_background = image;
    update();
}

void OLZephylFloatingWindow::notificationCallback(const OLNotification &notification)
{
    if (notification.name == QLatin1String(kNotificationShowingModalAlert))
        OLWindowLevel::setLevel(this, OLWindowLevel::floating);
    else if (notification.name == QLatin1String(kNotificationHideModalAlert))
        OLWindowLevel::setLevel(this, OLWindowLevel::popUpMenu);
}

void OLZephylFloatingWindow::paintEvent(QPaintEvent *)
{
    if (m_background.size() != size())
        drawBackground();
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);
}

void OLZephylFloatingWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    drawBackground();
}

void OLZephylFloatingWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void OLZephylFloatingWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        emit windowDidMove();
    }
    QWidget::mouseMoveEvent(event);
}

void OLZephylFloatingWindow::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
