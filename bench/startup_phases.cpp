// The program's own start (main.cpp) cut into phases for the start-up
// harness: each mark closes the phase that ran since the one before. The
// background picture is loaded once on its own (the menu then finds it in the
// pixmap cache), and the player is prepared and waited for before the menu is
// built, so the menu's own work is counted without either.

#include "PhaseClock.h"
#include "shell/App.h"
#include "shell/Geometry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPixmap>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    PhaseClock clock;
    clock.mark("libraries");
    QApplication application(argc, argv);
    clock.mark("toolkit");
    QApplication::setApplicationName(QStringLiteral("Wordmill"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.wordmill.Wordmill"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/app_icon.png")));
    clock.mark("style_and_icon");
    installFontSubstitutions();
    installDefaultFont();
    // The font database is filled on first use: lay out a caption in two of
    // the menu's faces so the menu's own phase is counted without it.
    QFontMetrics(layoutFont(Face::PMincho, 18)).horizontalAdvance(QStringLiteral("単語の練習"));
    QFontMetrics(layoutFont(Face::Default, 9)).horizontalAdvance(QStringLiteral("Lesson"));
    clock.mark("fonts");
    const QPixmap background(QStringLiteral(":/assets/menu_background.jpg"));
    clock.mark("pictures");

    App app(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    clock.mark("screens_registered");
    app.player().vbmp3_init();
    app.player().driverName();
    clock.mark("player_first_init");
    app.start();
    clock.mark("menu_built_and_shown");
    clock.print();
    return QApplication::exec();
}
