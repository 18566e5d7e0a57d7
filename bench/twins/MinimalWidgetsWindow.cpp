// The least a Qt Widgets window does to come up and paint: the floor of the add-in
// application's start-up benchmark. Prints "PAINTED" once its first paint has run, then
// idles until it is ended.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {
class Window : public QWidget {
public:
    Window()
    {
        // One control, so the style and a font are loaded as a real window loads them.
        auto *button = new QPushButton(QStringLiteral("Ready"), this);
        button->move(10, 10);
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
} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    Window window;
    window.resize(640, 80);
    window.show();
    return QApplication::exec();
}
