#include "shell/App.h"
#include "shell/Geometry.h"

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // No display name: the toolkit would append it to every caption. A window
    // whose caption is empty shows the application name instead, and message
    // boxes take it as their title.
    QApplication::setApplicationName(QStringLiteral("Wordmill"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.wordmill.Wordmill"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/app_icon.png")));
    installFontSubstitutions();
    installDefaultFont();

    App app(QCoreApplication::applicationDirPath());
    app.start();
    return QApplication::exec();
}
