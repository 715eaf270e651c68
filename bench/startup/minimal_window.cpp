// The yardstick of the start-up benchmark: a Qt program that shows one empty window of the
// program's size and reports it the same way the program does.
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "app/startup_report.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 572);
    pl::ReportFirstShow(&window);
    window.show();
    return app.exec();
}
