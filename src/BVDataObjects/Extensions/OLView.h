#pragma once

#include <QImage>

#include <optional>

class QWidget;

// View helpers; main thread only, as widgets require.
namespace OLView {

// Pins view to all four edges of otherView (its container), through the container's
// grid layout (made, without margins, when the container has no layout). The caller
// has already made view a child of otherView.
void fillView(QWidget *view, QWidget *otherView);
// The view's bounds drawn into an image; nothing when that gives no image.
std::optional<QImage> viewImage(QWidget *view);
// Whether the pointer is inside the view's bounds: a point on the left or top edge is
// inside, one on the right or bottom edge outside. False for a view in no window.
bool isMouseInBounds(const QWidget *view);
// Fills the view with the theme's view background and writes its text in the theme's
// text colour (the look of the themed pages and dialogs).
void applyThemeBackground(QWidget *view);

} // namespace OLView
