#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QString>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QWidget>

#include <functional>

// Text that Qt lays out as rich text, for many seconds, whenever it takes it for markup:
// tables nested forty deep, about six hundred characters, as a participant can type them.
inline QString nestedTableMarkup()
{
    QString markup;
    while (markup.size() < 580)
        markup += QStringLiteral("<table><tr><td>");
    return markup + QStringLiteral("hello");
}

// The bound on showing one such text anywhere. The fault is a freeze of tens of seconds to
// minutes; plain text shows in a few milliseconds. The bound leaves room for a loaded
// machine and the sanitizer build, which draws several times slower, so that only the
// freeze fails it.
#ifdef __SANITIZE_ADDRESS__
inline constexpr qint64 kMarkupShowBoundMs = 3000;
#else
inline constexpr qint64 kMarkupShowBoundMs = 1000;
#endif

inline qint64 elapsedMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.elapsed();
}

// Milliseconds that showing the tool tip of `widget` at `at` (in its coordinates) takes,
// the way hovering there shows it.
inline qint64 toolTipShowMs(QWidget *widget, QPoint at)
{
    QHelpEvent hover(QEvent::ToolTip, at, widget->mapToGlobal(at));
    return elapsedMs([&] { QCoreApplication::sendEvent(widget, &hover); });
}

// What the tool tip on screen reads, its markup (if any) laid out.
inline QString shownToolTipText() { return QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(); }
