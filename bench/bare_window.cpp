// The baseline for the start-up harness: a plain Qt Widgets window of a
// given size and nothing else, built with the same compiler and flags as the
// program. Usage: bare_window WIDTH HEIGHT

#include "PhaseClock.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    PhaseClock clock;
    clock.mark("libraries");
    QApplication application(argc, argv);
    clock.mark("toolkit");
    const int width = argc > 2 ? std::atoi(argv[1]) : 528;
    const int height = argc > 2 ? std::atoi(argv[2]) : 460;
    QWidget window;
    window.resize(width, height);
    window.show();
    clock.mark("menu_built_and_shown");
    clock.print();
    return QApplication::exec();
}
