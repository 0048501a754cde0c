#include "app/App.h"

#include "app/AppIcon.h"
#include "app/AppLog.h"
#include "app/Registry.h"
#include "core/AppName.h"
#include "frame/HeldKeys.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QTranslator>

#include <functional>
#include <memory>

namespace {

// Runs work once a window has first been exposed, that is once the window
// system has put it on screen, so that the work does not hold up its first
// appearance; after a second at the latest, should that never happen.
void whenFirstExposed(QWidget *window, QObject *context, std::function<void()> work)
{
    auto pending = std::make_shared<std::function<void()>>(std::move(work));
    const auto runOnce = [pending] {
        if (!*pending)
            return;
        const std::function<void()> now = std::move(*pending);
        *pending = nullptr;
        now();
    };
    QTimer::singleShot(1000, context, runOnce);
    QWindow *handle = window ? window->windowHandle() : nullptr;
    if (!handle)
        return;
    // A child of the native window: it goes with the window, should that go
    // first.
    class FirstExpose final : public QObject {
    public:
        FirstExpose(QWindow *handle, QObject *context, std::function<void()> run)
            : QObject(handle),
              context_(context),
              run_(std::move(run))
        {
            handle->installEventFilter(this);
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
                watched->removeEventFilter(this);
                QTimer::singleShot(0, context_, run_);
            }
            return false;
        }

    private:
        QObject *context_;
        std::function<void()> run_;
    };
    new FirstExpose(handle, context, runOnce);
}

}  // namespace

App::App(const QString &appDir)
    : player_(appDir + QStringLiteral("/MDA")),
      ownLists_(lesson_, alerts_, appDir),
      switcher_([] { QCoreApplication::quit(); }),
      catalogue_(appDir, ownLists_.store()),
      runKeeper_(catalogue_),
      schoolServer_(runKeeper_, appDir),
      recordMenu_(runKeeper_, alerts_, appDir),
      listenChoice_(lesson_, ListenChoice::defaultSettingsFile()),
      learnerMenu_(runKeeper_),
      teacherMenu_(runKeeper_, recordMenu_, alerts_, appDir),
      services_{lesson_, player_, alerts_, random_, switcher_, appDir, runKeeper_},
      endSignals_([this](int) { endFromOutside(); })
{
    player_.allowOwnRecordingsBelow(ownLists_.store().folder());
    recordMenu_.setSchoolServer(&schoolServer_);
    teacherMenu_.setSchoolServer(&schoolServer_);
    // A computer's first start with a server: the roster comes from it.
    QObject::connect(&schoolServer_, &SchoolServer::rosterArrived, &learnerMenu_, [this] { learnerMenu_.offerOnce(); });
    registerScreens(switcher_, services_, menuMemory_,
                    {&recordMenu_, &ownLists_, &listenChoice_, &learnerMenu_, &teacherMenu_});
    // Before any window: every screen and box made from now on gets it.
    installHeldKeyFilter();
}

void App::start()
{
    switcher_.showMenu();
    switcher_.settle();
    // The icon and the record come once the menu is on screen, never on the
    // way to it: decoding the icon's pictures and handing them to the window
    // system, and loading the database library (while the sound library is
    // loaded on its own thread), would hold up the menu's first appearance.
    // The menu window takes the icon as soon as it is set, and every later
    // window has it.
    // Folders an import left when the program died are swept then too.
    whenFirstExposed(switcher_.current(), &runKeeper_, [this] {
        installApplicationIcon();
        runKeeper_.open();
        ownLists_.store().sweepLeftovers();
        schoolServer_.start();
    });
}

void App::importAtStart(const QString &path)
{
    QTimer::singleShot(0, &switcher_, [this, path] { ownLists_.importFile(path); });
}

void App::endFromOutside()
{
    if (ending_)
        return;
    if (!endingSince_.isValid())
        endingSince_.start();
    // Work under way stops at once: an import leaves nothing stored and
    // nothing behind, its steps are stopped. Every box and every window
    // besides the current screen closes: file dialogs, the preview, the
    // progress, questions, the record window.
    schoolServer_.stop();
    ownLists_.endNow();
    recordMenu_.endNow();
    learnerMenu_.endNow();
    teacherMenu_.endNow();
    alerts_.closeAll();
    const int closed = closeOtherWindows(switcher_.current());
    // A box or dialog with an event loop of its own returns once that loop
    // turns, and a step being stopped ends on its signal (or is killed after
    // its grace): try again then, so no screen is destroyed under a handler
    // still running. A window that will not go holds the end up briefly only.
    const bool waiting = alerts_.openBoxes() > 0 || closed > 0 || ownLists_.busy();
    if (waiting && endingSince_.elapsed() < kLongestEndWaitMs) {
        QTimer::singleShot(10, &switcher_, [this] { endFromOutside(); });
        return;
    }
    ending_ = true;
    // A run still open is kept as ended by the signal before the program goes.
    runKeeper_.runLeft(RunLog::Leave::Signal);
    runKeeper_.flush();
    player_.vbmp3_free();
    switcher_.quit();
}

QString listFromArguments(const QStringList &arguments, const QString &startDir)
{
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return {};
    return QDir::cleanPath(QDir(startDir).absoluteFilePath(arguments.at(1)));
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
        qCWarning(lcApp) << "the toolkit's Japanese texts are not installed (qt6-translations-l10n):"
                         << "its own buttons and dialogs stay in English";
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
