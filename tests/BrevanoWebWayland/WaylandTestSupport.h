#pragma once

// What the Wayland display tests share: where a widget is on the compositor's screen, and
// how long a window was off it.
#include "support/DisplaySession.h"
#include "support/ProgramDriver.h"
#include "support/WaylandSession.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace waylandtest {

inline QRect frameOf(ProgramDriver &program, const QJsonObject &selector)
{
    const QJsonArray g = program.widget(selector).value("geometry").toArray();
    return g.size() == 4 ? QRect(g[0].toInt(), g[1].toInt(), g[2].toInt(), g[3].toInt()) : QRect();
}

// The compositor's window of a program's top-level window, found by its size and the
// process (a Wayland client does not know where its windows are).
inline std::optional<WaylandWindow> placed(const WaylandSession &session, qint64 pid, QSize size)
{
    for (const WaylandWindow &window : session.windowsOf(pid))
        if (window.rect.size() == size)
            return window;
    return std::nullopt;
}

// Where a widget of a window is on the screen, given where the compositor put the window.
inline QRect onScreen(ProgramDriver &program, const QJsonObject &widget, const QString &window, const WaylandWindow &placedWindow)
{
    const QRect inQt = frameOf(program, widget);
    const QRect windowInQt = frameOf(program, QJsonObject{{"window", window}});
    return inQt.translated(placedWindow.rect.topLeft() - windowInQt.topLeft());
}

inline int distance(QRgb p, QRgb q)
{
    return std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
}

// Of the pixels where the bar and what lies under it differ plainly, the share that a
// capture shows nearer to the bar than to what lies under it: 0 for a capture without
// the bar, whatever the encoding blurred.
inline double barShare(const QImage &capture, const QImage &under, const QImage &bar)
{
    if (capture.isNull() || capture.size() != under.size() || under.size() != bar.size())
        return 1;
    const QImage c = capture.convertToFormat(QImage::Format_RGB32);
    const QImage u = under.convertToFormat(QImage::Format_RGB32);
    const QImage b = bar.convertToFormat(QImage::Format_RGB32);
    qint64 plain = 0;
    qint64 nearBar = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            if (distance(u.pixel(x, y), b.pixel(x, y)) < 150)
                continue;
            ++plain;
            nearBar += distance(c.pixel(x, y), b.pixel(x, y)) < distance(c.pixel(x, y), u.pixel(x, y));
        }
    return plain ? double(nearBar) / double(plain) : 1;
}

// Watches from a thread of its own whether the compositor shows a window, and measures
// the longest time it did not (a bar taken off the screen for a capture).
class OffScreenWatch {
public:
    explicit OffScreenWatch(std::function<bool()> shown)
        : m_thread([this, shown = std::move(shown)] {
              QElapsedTimer clock;
              clock.start();
              qint64 goneSince = -1;
              while (!m_stop) {
                  const bool isShown = shown();
                  const qint64 now = clock.elapsed();
                  std::lock_guard lock(m_mutex);
                  if (!isShown && goneSince < 0)
                      goneSince = now;
                  if (isShown && goneSince >= 0) {
                      m_longest = std::max(m_longest, now - goneSince);
                      ++m_gaps;
                      goneSince = -1;
                  }
              }
          })
    {}
    ~OffScreenWatch() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    qint64 longestMs()
    {
        std::lock_guard lock(m_mutex);
        return m_longest;
    }
    int gaps()
    {
        std::lock_guard lock(m_mutex);
        return m_gaps;
    }

private:
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    qint64 m_longest = 0;
    int m_gaps = 0;
    std::thread m_thread;
};

} // namespace waylandtest
