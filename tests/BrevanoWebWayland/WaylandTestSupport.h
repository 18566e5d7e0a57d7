#pragma once

// What the Wayland display tests share: where a widget is on the compositor's screen; what
// a capture shows and how long a window was off the screen, as on X11.
#include "support/CaptureChecks.h"
#include "support/DisplaySession.h"
#include "support/ProgramDriver.h"
#include "support/WaylandSession.h"

#include <QJsonArray>

#include <optional>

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

using namespace capturechecks;

} // namespace waylandtest
