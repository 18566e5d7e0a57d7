#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// The Redoziv's images, drawn in code at the size the bar shows them: the countdown's
// "countdown_play" and "countdown_pause" and the paging's "results_previous" and
// "results_next" (16 points), and the bar's "play", "stop",
// "collapse_redoziv", "expand_redoziv", "repoll", "add_slide", "connection_info",
// "countdown_timer" and "mobile_responses" (20 points). An unknown name gives a null image.
namespace OLRedozivImages {

QImage image(const QString &name, const QColor &color);

} // namespace OLRedozivImages
