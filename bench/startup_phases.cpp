// The program's own start (main.cpp) cut into phases for the start-up
// harness: each mark closes the phase that ran since the one before. The
// background picture is loaded once on its own (the menu then finds it in the
// pixmap cache). The player is prepared as the menu prepares it, before the
// menu is built: vbmp3_init only asks for SDL to be loaded and the device
// opened on a thread of its own, and player_first_init is what the main
// thread spends on it. On the event loop's second turn after the menu is shown (the opening
// thread starts on the first), device_wait is how long a call into the player
// waits for the device, and device_ready the moment, from the start of the
// process, it was ready by.

#include "PhaseClock.h"
#include "app/App.h"
#include "frame/FormWindow.h"
#include "frame/Geometry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTimer>

int main(int argc, char *argv[])
{
    PhaseClock clock;
    clock.mark("libraries");
    QApplication application(argc, argv);
    clock.mark("toolkit");
    identifyApplication();
    clock.mark("style_and_texts");
    installFontSubstitutions();
    installDefaultFont();
    // The font database is filled on first use: lay out a caption in two of
    // the menu's faces so the menu's own phase is counted without it.
    QFontMetrics(layoutFont(Face::PMincho, 18)).horizontalAdvance(QStringLiteral("単語の練習"));
    QFontMetrics(layoutFont(Face::Default, 9)).horizontalAdvance(QStringLiteral("Lesson"));
    clock.mark("fonts");
    // What the menu's frame decodes, into the cache the frame then reads.
    visiblePicture(QStringLiteral(":/assets/menu_background.jpg"), QSize(twipsToPixels(7920), twipsToPixels(6552)));
    clock.mark("pictures");

    App app(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    clock.mark("screens_registered");
    app.player().vbmp3_init();
    clock.mark("player_first_init");
    app.start();
    clock.mark("menu_built_and_shown");
    // The device is opened from the event loop's first turn on; a call made
    // on a later turn waits for it as the exercise's first word would.
    QTimer::singleShot(0, [&clock, &app] {
        app.player().driverName();
        clock.mark("device_wait");
        clock.moment("device_ready");
        clock.print();
    });
    return QApplication::exec();
}
