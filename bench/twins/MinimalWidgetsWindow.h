#pragma once

// The least a Qt Widgets window does to come up and paint: the floor of the add-in
// application's start-up benchmark. Prints "PAINTED" once its first paint has run.
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>

class MinimalWidgetsWindow : public QWidget {
public:
    MinimalWidgetsWindow()
    {
        // One control, so the style and a font are loaded as a real window loads them.
        auto *button = new QPushButton(QStringLiteral("Ready"), this);
        button->move(10, 10);
        resize(640, 80);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), palette().window());
        if (m_painted)
            return;
        m_painted = true;
        // Reported once the paint has reached the screen, after this event.
        QTimer::singleShot(0, [] {
            std::printf("PAINTED\n");
            std::fflush(stdout);
        });
    }

private:
    bool m_painted = false;
};
