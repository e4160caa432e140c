// corvane-bare-window: an empty Qt window of the app's size and nothing else.
// The start-up benchmark starts it beside the app as the reference of what
// Qt, the display and the machine take by themselves, so that the app's
// figures can be read against it.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(1200, 800);
    window.show();
    return QApplication::exec();
}
