#include "shell/App.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>

App::App(const QString &appDir)
    : player_(appDir + QStringLiteral("/MDA")),
      ownLists_(lesson_, alerts_, appDir),
      switcher_([] { QCoreApplication::quit(); }),
      services_{lesson_, player_, alerts_, random_, switcher_, appDir},
      endSignals_([this](int) { endFromOutside(); })
{
    switcher_.setServices(&services_);
    player_.allowOwnRecordingsBelow(ownLists_.store().folder());
    registerScreens(switcher_, menuMemory_, {&ownLists_});
}

void App::start()
{
    switcher_.showMenu();
    switcher_.settle();
}

void App::importAtStart(const QString &path)
{
    QTimer::singleShot(0, &switcher_, [this, path] { ownLists_.importFile(path); });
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

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Wordmill"));
}

void identifyApplication()
{
    nameApplication();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.wordmill.Wordmill"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/app_icon.png")));
    installJapaneseDialogTexts();
}

bool installJapaneseDialogTexts()
{
    // The learner reads Japanese whatever the session's language, so the
    // toolkit's own buttons and dialogs (Yes, No, Cancel, file dialogs) are
    // always in Japanese. Without the translations installed they stay in
    // English and everything else works.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
