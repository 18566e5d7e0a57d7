#pragma once

#include <QImage>
#include <QString>

// The toolbar's images, drawn in code at the size the toolbar shows them (24 by 24):
// "sign_in", "sign_out", "refresh", "mobile_responses", "mobile_responses_connected",
// "mobile_responses_connection_error", "save", "polling_mode", "results", "add_slide",
// "slide_show", "feedback", "preferences", "user", "receiver_connected" and
// "receiver_disconnected". An unknown name gives a null image.
namespace OLToolbarImages {

inline constexpr int kSide = 24;

QImage image(const QString &name);

} // namespace OLToolbarImages
