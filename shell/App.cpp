#include "shell/App.h"

#include "shell/AppIcon.h"

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>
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

void identifyApplication()
{
    QApplication::setApplicationName(QStringLiteral("Wordmill"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.wordmill.Wordmill"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(applicationIcon());
}

QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : kAppIconSizes)
        icon.addFile(QStringLiteral(":/assets/") + QString::fromStdString(appIconFileName(size)), QSize(size, size));
    return icon;
}
