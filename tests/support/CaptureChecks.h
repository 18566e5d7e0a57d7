#pragma once

// What the display tests (X11 and Wayland) check in captures taken with a window off the
// screen: whether a capture shows the window, and how long the window was off the screen.
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace capturechecks {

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

// Watches from a thread of its own whether a window is on the screen (as `shown` tells:
// the window system's tree, or the screen's picture), and measures the longest time it
// was not (a bar taken off the screen for a capture).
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

} // namespace capturechecks
