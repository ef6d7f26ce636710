// The least a Qt Widgets window costs: an empty window of the game's size, shown until the
// process is ended.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    window.resize(741, 597);
    window.show();
    return QApplication::exec();
}
