#pragma once

class QWidget;

// Whether a window may appear in screen captures. Linux has no such switch: "none"
// makes the window fully transparent until it is set back, and the type stays readable
// as the window property "OLWindowSharingType" (0 none, 1 read-only).
namespace OLWindowSharing {

enum class Type { none = 0, readOnly = 1 };

inline constexpr const char *kPropertyName = "OLWindowSharingType";

void setSharingType(QWidget *window, Type type);
Type sharingType(const QWidget *window);

} // namespace OLWindowSharing
