/*
 * Paints a translucent panel from a cached rounded picture and covers its children with an outline
 * widget that also clears the corners. The picture is rebuilt whenever the size changes, at the
 * latest in paintEvent(), while resizeEvent() and childEvent() keep the outline fitted and on top.
 * Notifications about modal alerts are passed to the main queue, where they switch the window
 * level.
 */
#include "Zephyl/OLZephylFloatingWindow.h"

#include "BVAlert/Alerts/OLAlertNotifications.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Windows/OLWaylandFloating.h"
#include "BVUI/UI/Windows/OLWindowLevel.h"
#include "platform/OLQueue.h"

#include <QChildEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
// Used for both the fill and the stroke, so the two coincide. The inset of 1 is half the pen's
// width of 2: at 100 x 54 the path runs from (1, 1) to (99, 53) and the stroke just reaches the
// panel's edge.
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
        // The outline covers the whole panel; without this the tiles beneath would get no clicks.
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
        // Back to normal blending before the stroke, which in Clear mode would erase pixels
        // instead of colouring them.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(OLColor::customGray2(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outlinePath(size()));
    }
};
} // namespace

OLZephylFloatingWindow::OLZephylFloatingWindow(const QRect &contentRect) : OLFloatingPanel(contentRect)
{
    setObjectName(QStringLiteral("OLZephylFloatingWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    OLWindowLevel::setLevel(this, OLWindowLevel::popUpMenu);
    // The child event for the outline itself arrives inside this constructor call, while m_outline
    // is still null; childEvent() tests for that.
    m_outline = new OLZephylWindowOutline(this);
    m_outline->setGeometry(rect());
    drawBackground();

    QPointer<OLZephylFloatingWindow> self(this);
    auto observer = [self](const OLNotification &n) {
        // Each notification gets its own task, as showing and hiding lead to different levels and
        // their order matters. A task that runs after the panel is destroyed finds self null.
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
    OLWaylandFloating::setFrame(this, frame);
    drawBackground();
}

// Uses the widget's present size, so it has to run after a resize, not before. An empty size
// leaves a null image, since there is nothing to paint on.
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
    // Ends painting before the image is copied to the member.
    painter.end();
    m_background = image;
    update();
}

// The levels are set outright, not counted: a repeated notification changes nothing.
void OLZephylFloatingWindow::notificationCallback(const OLNotification &notification)
{
    if (notification.name == QLatin1String(kNotificationShowingModalAlert))
        OLWindowLevel::setLevel(this, OLWindowLevel::floating);
    else if (notification.name == QLatin1String(kNotificationHideModalAlert))
        OLWindowLevel::setLevel(this, OLWindowLevel::popUpMenu);
}

void OLZephylFloatingWindow::paintEvent(QPaintEvent *)
{
    // Catches a size change that has not been drawn yet. The update() inside drawBackground() asks
    // for one more paint, which finds equal sizes and stops there.
    if (m_background.size() != size())
        drawBackground();
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);
}

void OLZephylFloatingWindow::resizeEvent(QResizeEvent *event)
{
    OLFloatingPanel::resizeEvent(event);
    drawBackground();
    if (m_outline) {
        // No layout manages the outline, so it is fitted by hand.
        m_outline->setGeometry(rect());
        m_outline->raise();
    }
}

// A child may still be under construction when this event arrives, so only its QObject side is
// examined; children that are not widgets, such as layouts, have no place in the stacking order.
void OLZephylFloatingWindow::childEvent(QChildEvent *event)
{
    OLFloatingPanel::childEvent(event);
    // Whatever joins the panel goes below its outline.
    if (m_outline && event->added() && event->child() != m_outline && event->child()->isWidgetType())
        m_outline->raise();
}
