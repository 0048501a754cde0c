#include "app/App.h"
#include "frame/Geometry.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // "wordmill LIST": the list is read in as the menu's 単語リスト does. Its
    // path is taken against the folder the program was started in, before
    // the program's own folder becomes the working directory (App does that).
    const QString list = listFromArguments(QCoreApplication::arguments(), QDir::currentPath());
    identifyApplication();
    installFontSubstitutions();
    installDefaultFont();

    App app(QCoreApplication::applicationDirPath());
    app.start();
    if (!list.isEmpty())
        app.importAtStart(list);
    return QApplication::exec();
}
