#include "shell/App.h"
#include "shell/Geometry.h"

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("wordmill"));
    QApplication::setApplicationDisplayName(QStringLiteral("Wordmill"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/app_icon.png")));
    installFontSubstitutions();

    App app(QCoreApplication::applicationDirPath());
    app.start();
    return QApplication::exec();
}
