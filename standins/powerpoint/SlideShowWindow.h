#pragma once

#include <QRasterWindow>
#include <QString>

// The full-screen slide-show window: the current slide's index and title, so that tests
// can place floating windows above a running show.
class SlideShowWindow : public QRasterWindow {
public:
    void showSlide(int index, const QString &title);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_index = 0;
    QString m_title;
};
