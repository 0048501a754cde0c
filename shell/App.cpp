#include "shell/App.h"

#include <QCoreApplication>

App::App(const QString &appDir)
    : player_(appDir + QStringLiteral("/MDA")),
      switcher_([] { QCoreApplication::quit(); }),
      services_{lesson_, player_, alerts_, random_, switcher_, appDir}
{
    switcher_.setServices(&services_);
    registerScreens(switcher_, menuMemory_);
}

void App::start()
{
    switcher_.showMenu();
    switcher_.settle();
}
