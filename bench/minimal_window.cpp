// minimal_window: the bare Qt window that window-figures.sh compares Flashdock's start with, a main window
// holding one label, built and linked as the program is.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Flashdock"))); // the window owns it
    window.show();
    return QApplication::exec();
}
