// The floor of start-up for a Qt Widgets program on this display: a QApplication and one empty
// window, nothing else. The bench times it the way it times the players.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare Qt window"));
    window.resize(638, 564);
    window.show();
    return QApplication::exec();
}
