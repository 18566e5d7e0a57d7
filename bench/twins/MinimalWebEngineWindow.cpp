// The least a Qt WebEngine window does to come up, set up as the applications set up the
// engine on this machine: the start-up benchmark's floor. Prints "SHOWN" once its page
// has loaded, then idles until it is ended.
#include <QApplication>
#include <QWebEngineView>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv)
{
    // The engine refuses to run sandboxed as the superuser.
    if (::geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && QByteArray(platform) == "offscreen" && !std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QWebEngineView view;
    view.resize(800, 600);
    bool shown = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&shown](bool) {
        if (shown)
            return;
        shown = true;
        std::printf("SHOWN\n");
        std::fflush(stdout);
    });
    view.setHtml(QStringLiteral("<html><body>Ready</body></html>"));
    view.show();
    return QApplication::exec();
}
