#include "shell/App.h"

#include "shell/AppIcon.h"
#include "shell/HeldKeys.h"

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
      recorder_(alerts_, appDir),
      services_{lesson_, player_, alerts_, random_, switcher_, appDir, recorder_},
      endSignals_([this](int) { endFromOutside(); })
{
    switcher_.setServices(&services_);
    player_.allowOwnRecordingsBelow(ownLists_.store().folder());
    // The record shows an own list's meanings and takes its words into the
    // weak words like a lesson's.
    recorder_.setOtherLessons([this](const QString &key) {
        return ownLists_.store().words(key).value_or(std::vector<WordEntry>());
    });
    recorder_.setOtherSoundFolders([this](const QString &key) {
        return ownLists_.store().find(key) ? ownLists_.store().soundFolder(key) : QString();
    });
    registerScreens(switcher_, menuMemory_, {&recorder_, &ownLists_});
    // Before any window: every screen and box made from now on gets it.
    installHeldKeyFilter();
}

void App::start()
{
    switcher_.showMenu();
    switcher_.settle();
    // The icon and the record come once the menu is on screen, never on the
    // way to it: handing the icon's five pictures to the window system takes
    // longer than building the whole menu, and opening the record loads the
    // database library. The event loop's first turn sends the menu window to
    // the window system; this work waits for the second. The menu window
    // takes the icon as soon as it is set, and every later window has it.
    QTimer::singleShot(0, &recorder_, [this] {
        QTimer::singleShot(0, &recorder_, [this] {
            installApplicationIcon();
            recorder_.open();
        });
    });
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
    // A run still open is kept as ended by the signal before the program goes.
    recorder_.runLeft(RunLog::Leave::Signal);
    recorder_.flush();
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
    installJapaneseDialogTexts();
}

void installApplicationIcon()
{
    QApplication::setWindowIcon(applicationIcon());
}

QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : kWindowIconSizes)
        icon.addFile(QStringLiteral(":/assets/") + QString::fromStdString(appIconFileName(size)), QSize(size, size));
    return icon;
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
