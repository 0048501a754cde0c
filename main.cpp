/*
 * Sets up the Qt application, its identity and fonts, then starts App from the program's folder.
 */
#include "shell/App.h"
#include "shell/Geometry.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    identifyApplication();
    installFontSubstitutions();
    installDefaultFont();

    App app(QCoreApplication::applicationDirPath());
    app.start();
    return QApplication::exec();
}
