// The baselines for the start-up harness, built with the same compiler and
// flags as the program: a plain Qt Widgets window of a given size and
// nothing else, or (with "text") the same window showing one line of
// Japanese in the program's default face, the least any window with text
// costs the toolkit (font configuration, the font database, one face).
// Usage: bare_window WIDTH HEIGHT [text]

#include "PhaseClock.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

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
    if (argc > 3 && std::strcmp(argv[3], "text") == 0) {
        QFont font = QApplication::font();
        font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")});
        QApplication::setFont(font);
        auto *label = new QLabel(QStringLiteral("単語の練習　Lesson"), &window);
        label->move(10, 10);
    }
    window.show();
    clock.mark("menu_built_and_shown");
    clock.print();
    return QApplication::exec();
}
