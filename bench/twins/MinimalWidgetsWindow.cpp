// The start-up benchmark's floor program: the minimal window, shown, idling until it is
// ended.
#include "MinimalWidgetsWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    MinimalWidgetsWindow window;
    window.show();
    return QApplication::exec();
}
