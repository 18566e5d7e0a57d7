/*
 * Places widgets in containers, captures them as images, tests the pointer against their bounds
 * and applies theme colours. The functions are independent, keep no state, and do nothing or
 * return an empty answer for a null widget.
 */
#include "BVDataObjects/Extensions/OLView.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <QCursor>
#include <QGridLayout>
#include <QPixmap>
#include <QPalette>
#include <QWidget>
#include <QWindow>

void OLView::fillView(QWidget *view, QWidget *otherView)
{
    if (!view || !otherView || view == otherView)
        return;
    QLayout *layout = otherView->layout();
    if (!layout) {
        auto *grid = new QGridLayout(otherView); // owned by otherView
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        layout = grid;
    }
    // An existing layout is reused. In a grid the view shares cell 0,0 with earlier ones, while
    // another kind of layout places it after them.
    if (auto *grid = qobject_cast<QGridLayout *>(layout))
        grid->addWidget(view, 0, 0); // views pinned to one container overlap, as edges would have them
    else
        layout->addWidget(view);
}

std::optional<QImage> OLView::viewImage(QWidget *view)
{
    if (!view)
        return std::nullopt;
    const QImage image = view->grab().toImage();
    if (image.isNull())
        return std::nullopt;
    return image;
}

bool OLView::isMouseInBounds(const QWidget *view)
{
    // A top-level widget has no window handle until its native window is created, so a view not
    // yet shown normally gives false.
    if (!view || !view->window() || !view->window()->windowHandle())
        return false;
    const QPoint p = view->mapFromGlobal(QCursor::pos());
    return p.x() >= 0 && p.y() >= 0 && p.x() < view->width() && p.y() < view->height();
}

void OLView::applyThemeBackground(QWidget *view)
{
    if (!view)
        return;
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    // The theme colours are read now and stored in the palette; a later theme change needs another
    // call.
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    palette.setColor(QPalette::WindowText, OLColor::customTextColor());
    view->setPalette(palette);
}
