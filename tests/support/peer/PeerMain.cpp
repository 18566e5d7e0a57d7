// The presenter's own application in the display tests: a window with a text field and
// a busy, many-coloured picture that no window of ours resembles, so that a screen
// capture shows plainly whether it holds what lies under the bar or the bar itself.
// Maximised, or full screen with "--full-screen" (as a slide show is).
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class PeerWindow : public QWidget {
public:
    PeerWindow()
    {
        setObjectName(QStringLiteral("peerWindow"));
        setWindowTitle(QStringLiteral("Presenter's application"));
        auto *layout = new QVBoxLayout(this);
        auto *field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("peerField"));
        field->setFixedWidth(240);
        layout->addWidget(field, 0, Qt::AlignLeft | Qt::AlignBottom);
        layout->setContentsMargins(40, 40, 40, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Diagonal bands of saturated colours, crossed by a grid of thin dark lines.
        const QColor colours[] = {QColor(230, 40, 40), QColor(40, 170, 60), QColor(40, 80, 220), QColor(240, 200, 20),
                                  QColor(200, 40, 200), QColor(20, 200, 200)};
        for (int x = -height(); x < width(); x += 24) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colours[((x + height()) / 24) % 6]);
            const QPoint band[] = {QPoint(x, 0), QPoint(x + 24, 0), QPoint(x + 24 + height(), height()),
                                   QPoint(x + height(), height())};
            painter.drawPolygon(band, 4);
        }
        painter.setPen(QPen(QColor(20, 20, 20), 1));
        for (int x = 0; x < width(); x += 37)
            painter.drawLine(x, 0, x, height());
        for (int y = 0; y < height(); y += 29)
            painter.drawLine(0, y, width(), y);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Presenter peer"));
    PeerWindow window;
    if (QApplication::arguments().contains(QStringLiteral("--full-screen")))
        window.showFullScreen();
    else
        window.showMaximized();
    return application.exec();
}
