#include "shell/App.h"

#include <QCoreApplication>
#include <QTimer>

App::App(const QString &appDir)
    : player_(appDir + QStringLiteral("/MDA")),
      switcher_([] { QCoreApplication::quit(); }),
      services_{lesson_, player_, alerts_, random_, switcher_, appDir},
      endSignals_([this](int) { endFromOutside(); })
{
    switcher_.setServices(&services_);
    registerScreens(switcher_, menuMemory_);
}

void App::start()
{
    switcher_.showMenu();
    switcher_.settle();
}

void App::endFromOutside()
{
    if (alerts_.openBoxes() > 0) {
        // Each box returns once its own event loop turns; try again then.
        alerts_.closeAll();
        QTimer::singleShot(10, &switcher_, [this] { endFromOutside(); });
        return;
    }
    if (ending_)
        return;
    ending_ = true;
    alerts_.closeAll();
    player_.vbmp3_free();
    switcher_.quit();
}
