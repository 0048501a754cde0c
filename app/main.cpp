#include "app/App.h"
#include "frame/Geometry.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    identifyApplication();
    installFontSubstitutions();
    installDefaultFont();

    App app(QCoreApplication::applicationDirPath());
    app.start();
    // "wordmill LIST": the list is read in as the menu's 単語リスト does.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        app.importAtStart(arguments.at(1));
    return QApplication::exec();
}
