#pragma once

#include <QRect>
#include <QWidget>

// The alert's own window: it floats at the pop-up-menu level, above floating
// windows such as the Zephyl bar.
class OLAlertWindow : public QWidget {
    Q_OBJECT
public:
    explicit OLAlertWindow(const QRect &contentRect = QRect(0, 0, 420, 160),
                           Qt::WindowFlags styleMask = Qt::Dialog | Qt::WindowTitleHint);
};
