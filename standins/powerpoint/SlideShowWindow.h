#pragma once

#include <QImage>
#include <QRasterWindow>
#include <QString>

// The full-screen slide-show window: the current slide's index and title, so that tests
// can place floating windows above a running show.
class SlideShowWindow : public QRasterWindow {
public:
    void showSlide(int index, const QString &title);
    // What the window shows, drawn at the given size (for a test to look at).
    static QImage render(int index, const QString &title, const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static void paint(QPainter &painter, const QSize &size, int index, const QString &title);
    int m_index = 0;
    QString m_title;
};
