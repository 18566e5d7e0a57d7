#pragma once

#include "platform/OLQueue.h"

#include <QPointer>

#include <utility>

// Runs fn on the widget on the main thread: at once when already there, else queued;
// nothing when the widget has gone by then. The delegate adapters of these views use it.
template <typename W, typename F>
void olForwardToWidget(const QPointer<W> &widget, F fn)
{
    if (OLQueue::isMainThread()) {
        if (widget)
            fn(widget.data());
        return;
    }
    OLQueue::main()->async([widget, fn = std::move(fn)] {
        if (widget)
            fn(widget.data());
    });
}
