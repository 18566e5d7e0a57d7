#include "Zephyl/OLZephylFloatingWindow.h"

#include "BVAlert/Alerts/OLAlertNotifications.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Windows/OLWindowLevel.h"
#include "UI/OLX11Window.h"
#include "platform/OLQueue.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWindow>

namespace {
QPainterPath outlinePath(const QSize &size)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPoint(0, 0), size).adjusted(1, 1, -1, -1), 15, 15);
    return path;
}

// The panel's outline, drawn above the tiles so that none of them cuts it.
class OLZephylWindowOutline : public QWidget {
public:
    explicit OLZephylWindowOutline(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("windowOutline"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Tiles end at the rounded outline: what lies outside it stays clear.
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        outside = outside.subtracted(outlinePath(size()));
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillPath(outside, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(OLColor::customGray2(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outlinePath(size()));
    }
};
} // namespace

OLZephylFloatingWindow::OLZephylFloatingWindow(const QRect &contentRect)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("OLZephylFloatingWindow"));
    // Non-activating: showing the bar or clicking its buttons leaves the presenter's
    // application in front; a click into a field asks for the keyboard (eventFilter).
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Tool tips also while the presenter is in another application.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    if (contentRect.isValid())
        setGeometry(contentRect);
    OLWindowLevel::setLevel(this, OLWindowLevel::popUpMenu);
    setProperty(kAllSpacesProperty, true);
    m_outline = new OLZephylWindowOutline(this);
    m_outline->setGeometry(rect());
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
    // Presses reach the deepest widget, not this window: watched application-wide.
    qApp->installEventFilter(this);
}

OLZephylFloatingWindow::~OLZephylFloatingWindow() { m_observers.clear(); }

bool OLZephylFloatingWindow::takesKeyboard(const QWidget *widget)
{
    if (!widget || !widget->isEnabled() || !(widget->focusPolicy() & Qt::ClickFocus))
        return false;
    return !qobject_cast<const QAbstractButton *>(widget) && !qobject_cast<const QComboBox *>(widget)
           && !qobject_cast<const QAbstractItemView *>(widget);
}

void OLZephylFloatingWindow::setAcceptsKeyboard(bool accepts)
{
    QWindow *handle = windowHandle();
    if (!handle)
        return;
    handle->setFlag(Qt::WindowDoesNotAcceptFocus, !accepts);
    if (accepts && !isActiveWindow())
        activateWindow();
}

bool OLZephylFloatingWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() == this && takesKeyboard(widget))
            setAcceptsKeyboard(true);
    }
    return QWidget::eventFilter(watched, event);
}

bool OLZephylFloatingWindow::event(QEvent *event)
{
    // Once the presenter is back in another application, the next button click leaves
    // that application in front again.
    if (event->type() == QEvent::WindowDeactivate)
        setAcceptsKeyboard(false);
    // Out of task bars and pagers, each time before the window is mapped.
    if (event->type() == QEvent::Show)
        OLX11Window::keepOutOfTaskbar(windowHandle());
    return QWidget::event(event);
}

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
    painter.fillPath(outlinePath(size), OLColor::customGray3());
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
    if (m_outline) {
        m_outline->setGeometry(rect());
        m_outline->raise();
    }
}

void OLZephylFloatingWindow::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // Whatever joins the panel goes below its outline.
    if (m_outline && event->added() && event->child() != m_outline && event->child()->isWidgetType())
        m_outline->raise();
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
