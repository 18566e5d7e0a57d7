#include "BVUI/UI/Windows/OLWindowSharing.h"

#include "BVDataObjects/Logger/OLLogger.h"
#include "platform/OLQueue.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <QThread>

#include <atomic>
#include <memory>

namespace OLWindowSharing {

namespace {

const QString kComponent = QStringLiteral("OLWindowSharing");
// How often the screen is read while waiting: about once a frame.
constexpr int kPollMs = 8;
// How long a Wayland compositor is given to draw the screen without a window it unmapped:
// seven frames at 60 Hz (four were too few for sway on a loaded machine).
constexpr int kWaylandSettleMs = 120;

void logMessage(const QString &message, OLLogLevel level)
{
    if (auto logger = OLLogger::sharedLogger())
        logger->logMessage(message, kComponent, level);
}

// The screen's picture of a rectangle in global coordinates.
QImage screenArea(QScreen *screen, const QRect &area)
{
    if (!screen)
        return {};
    const QRect local = area.translated(-screen->geometry().topLeft());
    return screen->grabWindow(0, local.x(), local.y(), local.width(), local.height()).toImage();
}

bool isUniform(const QImage &image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (line[x] != first)
                return false;
    }
    return true;
}

// The share of pixels two same-sized pictures have in common.
double sameShare(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 same = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column)
            same += p[column] == q[column];
    }
    return double(same) / double(qint64(x.width()) * x.height());
}

// One capture around a hidden window: polls the screen until the window's area no longer
// shows the window and has come to rest (the windows below have redrawn), then captures.
class HiddenCapture : public QObject {
public:
    HiddenCapture(QWidget *window, std::function<void(CaptureDone)> capture, std::function<void()> after,
                  std::function<bool()> showAgain)
        : QObject(qApp), m_window(window), m_capture(std::move(capture)), m_after(std::move(after)),
          m_showAgain(std::move(showAgain))
    {
        m_area = window->frameGeometry();
        m_screen = window->screen();
        m_shown = screenArea(m_screen, m_area);
        // A screen that shows no windows (the offscreen platform) cannot tell.
        m_readable = !m_shown.isNull() && !isUniform(m_shown);
        m_elapsed.start();
        window->hide();
        m_timer.setInterval(kPollMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
        poll();
    }

private:
    void poll()
    {
        if (!m_window) {
            finish(false);
            return;
        }
        const bool timedOut = m_elapsed.elapsed() >= kHideConfirmationMs;
        const QWindow *handle = m_window->windowHandle();
        // The window system has unmapped the window once Qt no longer calls it exposed.
        const bool unmapped = !handle || !handle->isExposed();
        if (!unmapped || !m_readable) {
            if (unmapped && !m_readable && settled())
                finish(true);
            else if (timedOut)
                finish(false);
            return;
        }
        const QImage now = screenArea(m_screen, m_area);
        // Gone once most of the area differs from the window's own picture; at rest once
        // two readings in a row agree.
        const bool gone = sameShare(now, m_shown) < 0.5;
        if (gone && !m_previous.isNull() && now == m_previous) {
            finish(true);
            return;
        }
        m_previous = gone ? now : QImage();
        if (timedOut)
            finish(false);
    }

    // A Wayland client cannot read the screen to see the window gone: the compositor
    // draws the screen without it within a few frames of the unmapping.
    bool settled()
    {
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            return true;
        if (m_unmappedAt < 0)
            m_unmappedAt = m_elapsed.elapsed();
        return m_elapsed.elapsed() - m_unmappedAt >= kWaylandSettleMs;
    }

    void finish(bool confirmed)
    {
        m_timer.stop();
        if (!confirmed)
            logMessage(QStringLiteral("The screen did not confirm within %1 ms that the window was hidden for a capture")
                           .arg(kHideConfirmationMs),
                       OLLogLevel::warning);
        if (!m_capture) {
            restore();
            return;
        }
        // The capture may end on another thread: the window comes back on the main thread.
        auto called = std::make_shared<std::atomic<bool>>(false);
        m_capture([this, called] {
            if (called->exchange(true))
                return;
            if (QThread::currentThread() == thread())
                restore();
            else
                QMetaObject::invokeMethod(this, [this] { restore(); }, Qt::QueuedConnection);
        });
    }

    void restore()
    {
        if (m_window) {
            if (!m_showAgain || m_showAgain()) {
                // Back as it was shown: without taking the focus from the presenter's application.
                const bool withoutActivating = m_window->testAttribute(Qt::WA_ShowWithoutActivating);
                m_window->setAttribute(Qt::WA_ShowWithoutActivating, true);
                m_window->show();
                m_window->setAttribute(Qt::WA_ShowWithoutActivating, withoutActivating);
            }
            setSharingType(m_window, Type::readOnly);
        }
        logMessage(QStringLiteral("Window hidden for a capture for %1 ms").arg(m_elapsed.elapsed()), OLLogLevel::debug);
        if (m_after)
            m_after();
        deleteLater();
    }

    QPointer<QWidget> m_window;
    std::function<void(CaptureDone)> m_capture;
    std::function<void()> m_after;
    std::function<bool()> m_showAgain;
    QRect m_area;
    QPointer<QScreen> m_screen;
    QImage m_shown;
    QImage m_previous;
    bool m_readable = false;
    qint64 m_unmappedAt = -1;
    QElapsedTimer m_elapsed;
    QTimer m_timer;
};

} // namespace

void setSharingType(QWidget *window, Type type)
{
    if (window)
        window->setProperty(kPropertyName, int(type));
}

Type sharingType(const QWidget *window)
{
    if (!window)
        return Type::readOnly;
    const QVariant value = window->property(kPropertyName);
    return value.isValid() && value.toInt() == int(Type::none) ? Type::none : Type::readOnly;
}

void captureWithout(QWidget *window, std::function<void()> capture, std::function<void()> after,
                    std::function<bool()> showAgain)
{
    captureWithoutUntilDone(
        window,
        [capture = std::move(capture)](const CaptureDone &done) {
            if (capture)
                capture();
            done();
        },
        std::move(after), std::move(showAgain));
}

void captureWithoutUntilDone(QWidget *window, std::function<void(CaptureDone done)> capture, std::function<void()> after,
                             std::function<bool()> showAgain)
{
    if (!window || !window->isVisible()) {
        if (window)
            setSharingType(window, Type::none);
        auto finish = [window = QPointer<QWidget>(window), after = std::move(after)] {
            auto restore = [window, after] {
                setSharingType(window, Type::readOnly);
                if (after)
                    after();
            };
            if (OLQueue::isMainThread())
                restore();
            else
                OLQueue::main()->async(restore);
        };
        if (capture)
            capture(finish);
        else
            finish();
        return;
    }
    setSharingType(window, Type::none);
    // Owned by the application; deletes itself when done.
    new HiddenCapture(window, std::move(capture), std::move(after), std::move(showAgain));
}

} // namespace OLWindowSharing
