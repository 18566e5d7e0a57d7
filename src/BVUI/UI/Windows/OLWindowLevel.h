#pragma once

class QWidget;

// Window levels as the windows record them. Linux has no numbered levels: any
// level above normal becomes stay-on-top, and the number stays readable as the
// window property "OLWindowLevel".
namespace OLWindowLevel {

inline constexpr int normal = 0;
inline constexpr int floating = 3;
inline constexpr int modalPanel = 8;
inline constexpr int modalDialog = 9; // our dialogs, one above modal panels
inline constexpr int popUpMenu = 101; // the custom alert

inline constexpr const char *kPropertyName = "OLWindowLevel";

void setLevel(QWidget *window, int level);
// The recorded level; normal for a window that has none.
int level(const QWidget *window);

} // namespace OLWindowLevel
