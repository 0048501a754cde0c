// A teacher's own lists in the program: taken in through the menu (preview,
// questions, recordings made by the real per-word step), kept across a
// restart, chosen on the menu bar, played with their own recordings, removed.

#include "screens/Cues.h"
#include "core/MenuTables.h"
#include "audio/SdlMp3Player.h"
#include "lists/ui/ListPreview.h"
#include "lists/ListImport.h"
#include "lists/ui/OwnLists.h"
#include "lists/VoiceMaker.h"
#include "screens/TTest.h"
#include "app/App.h"
#include "screens/FileDlg1.h"
#include "support/Fakes.h"

#include <QAction>
#include <QTableWidget>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <memory>

namespace {

// Mode factories build these with their own index, so mode shows which screen a list's start
// opened.
class StubExercise : public QWidget {
public:
    explicit StubExercise(int mode) : mode(mode) {}
    int mode;
};

// Matches the whole text, accelerator marks included, and returns the first match or null.
QAction *findAction(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Another addition's tooltip lines, as the record gives them: the lesson's
// key and the chosen mode.
class ModeLines final : public MenuAddition {
public:
    // No menu of its own, so the bar holds only the end item and the lists' menu.
    void addMenu(QMenuBar &, MenuHost &) override {}
    QString lessonToolTip(const QString &lessonKey, int modeCode) const override
    {
        // Uses the key it is given, which for a stored list is the list's id.
        return QStringLiteral("記録 %1 %2").arg(lessonKey).arg(modeCode);
    }
};

}  // namespace

// Each test runs against a fresh FakeWorld and a store folder emptied in init; initTestCase
// prepares the MDA recordings, the per-word script and the data location once. startProgram builds
// OwnLists before the menu so that every menu the switcher builds can carry it.
class OwnListsTest : public QObject {
    Q_OBJECT

    QTemporaryDir appDir;   // the program's folder: MDA/ and say_word.sh
    QTemporaryDir dataDir;  // the user's data folder
    QTemporaryDir lists;    // the teacher's files
    std::unique_ptr<FakeWorld> world;
    std::unique_ptr<ScreenSwitcher> switcher;
    std::unique_ptr<Services> services;
    // Owns the import, the preview, the progress and the store; recreated by startProgram, which
    // is what a restart amounts to here.
    std::unique_ptr<OwnLists> own;
    // A member, so it outlives every menu that lists it as an addition.
    ModeLines modeLines;
    MenuMemory memory;
    // Set once from VoiceMaker::missingPackages(); tests that need real recordings skip when it is
    // false.
    bool canRecord = false;

    // The folder the store is given, and the one the player test allows recordings below.
    QString storeFolder() const { return dataDir.filePath(QStringLiteral("lists")); }

    // Returns the full path, or an empty string when the file cannot be opened; a file of the same
    // name is written over, which lets a test import first.csv twice.
    QString writeList(const QString &name, const QByteArray &text)
    {
        QFile file(lists.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(text);
        return file.fileName();
    }

    FileDlg1 *menu() const { return dynamic_cast<FileDlg1 *>(switcher->current()); }

    // The program as it starts: the menu with the lists' menu on its bar.
    void startProgram()
    {
        // A new OwnLists over the same store folder finds the lists an earlier one kept, which the
        // restart relies on.
        own = std::make_unique<OwnLists>(world->lesson, world->alerts, appDir.path(), ListStore(storeFolder()));
        // Ending the program does nothing here.
        switcher = std::make_unique<ScreenSwitcher>([] {});
        services = std::make_unique<Services>(
            Services{world->lesson, world->player, world->alerts, world->random, *switcher, appDir.path()});
        switcher->setMenuFactory([this] {
            // Each menu build gets the lists first, then modeLines; the lists' menu lands after
            // the end item.
            return std::make_unique<FileDlg1>(*services, memory, std::vector<MenuAddition *>{own.get(), &modeLines});
        });
        for (int mode = 0; mode <= 4; ++mode)
            switcher->setModeFactory(mode, [mode] { return std::make_unique<StubExercise>(mode); });
        // The first menu is built on settle.
        switcher->showMenu();
        switcher->settle();
    }

    // Imports the file as the menu does, the preview answered as
    // acceptPreview and titleToType say, and waits for the import's end;
    // whether the list was taken in.
    bool importList(const QString &path)
    {
        // The spy exists before importFile, so an importEnded sent during the call is caught.
        QSignalSpy ended(own.get(), &OwnLists::importEnded);
        // False means the file was refused before any preview, as a list with a bad line is.
        if (!own->importFile(path))
            return false;
        // An import that has not ended yet must be showing its preview; its summary and remarks
        // are kept in previews for the test to read.
        if (ended.isEmpty()) {
            ListPreview *preview = own->preview();
            if (!preview || !preview->isVisible())
                return false;
            previews << preview->summary->text() + u'\n' + preview->remarks->text();
            if (!acceptPreview) {
                preview->cancelButton->click();
            } else {
                // An empty titleToType keeps the title the preview offers.
                if (!titleToType.isEmpty())
                    preview->titleBox->setText(titleToType);
                preview->takeIn->click();
            }
        }
        // Up to two minutes, for the real voice step to record new words.
        if (ended.isEmpty() && !ended.wait(120000))
            return false;
        // The import's result is the bool first argument of its first importEnded.
        return ended.first().first().toBool();
    }

    // A per-word step that takes its time: it writes its temporary file,
    // ignores SIGTERM as a hung step would, and would sleep for a minute.
    QString slowVoiceStep()
    {
        const QString path = lists.filePath(QStringLiteral("slow_word.sh"));
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly))
            return {};
        // $2 is the output path the step is given; its .part file lets a test wait until the step
        // is running in the list's folder.
        script.write("#!/bin/sh\ntrap '' TERM\n: > \"$2.part\"\nsleep 60\n");
        script.close();
        // The owner's execute bit is added after closing, so the step can be run as a program.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    // The index names no list and the store holds nothing but it.
    void expectEmptyStore()
    {
        QVERIFY(own->store().lists().empty());
        const QStringList left = QDir(storeFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // An absent or empty folder passes as well; on failure the message lists what was left.
        QVERIFY2(left.isEmpty() || left == QStringList{QStringLiteral("index.json")}, qPrintable(left.join(u',')));
    }

    QMenu *listsMenu() const
    {
        // Null when the bar has no lists' menu.
        QAction *action = findAction(menu()->menuBar()->actions(), QStringLiteral("単語リスト(&L)"));
        return action ? action->menu() : nullptr;
    }

    // Each preview's summary and remarks, one entry per preview importList answered; cleared in
    // init.
    QStringList previews;
    // When false, importList answers the preview with its cancel button.
    bool acceptPreview = true;
    QString titleToType;

private slots:
    void initTestCase()
    {
        // Set before any OwnLists is built, so the user's data location is dataDir.
        qputenv("XDG_DATA_HOME", dataDir.path().toUtf8());
        QVERIFY(QDir(appDir.path()).mkpath(QStringLiteral("MDA")));
        const QString tone = QStringLiteral(WORDMILL_SOURCE_DIR "/tests/fixtures/tone.mp3");
        // One tone under four names: dog and book as shipped words, OK and no as the cues'
        // recordings.
        for (const char *name : {"dog.mp3", "book.mp3", "OK.mp3", "no.mp3"})
            QVERIFY(QFile::copy(tone, appDir.filePath(QStringLiteral("MDA/") + QString::fromLatin1(name))));
        // The program's own per-word step, placed in the program folder beside MDA.
        QVERIFY(QFile::copy(QStringLiteral(WORDMILL_SOURCE_DIR "/tools/say_word.sh"),
                            appDir.filePath(QStringLiteral("say_word.sh"))));
        canRecord = VoiceMaker::missingPackages().isEmpty();
    }

    void init()
    {
        // Each test starts with no stored lists, so the first list taken in gets slot L1.
        QDir(storeFolder()).removeRecursively();
        world = std::make_unique<FakeWorld>();
        // With its trailing slash, a spelling plus .mp3 can be appended directly.
        world->lesson.SoundDir = appDir.filePath(QStringLiteral("MDA/"));
        memory = MenuMemory{};
        previews.clear();
        acceptPreview = true;
        titleToType.clear();
        startProgram();
    }

    void cleanup()
    {
        // Menus built by the switcher carry own as an addition, so the switcher goes before own.
        switcher.reset();
        own.reset();
    }

    void theMenuSitsAfterEnd()
    {
        const QList<QAction *> bar = menu()->menuBar()->actions();
        QCOMPARE(bar.size(), 2);
        QCOMPARE(bar[0]->text(), QStringLiteral("終了(&E)"));
        QCOMPARE(bar[1]->text(), QStringLiteral("単語リスト(&L)"));
        QVERIFY(findAction(listsMenu()->actions(), QStringLiteral("単語リストを読み込む…")));
        // Removal is off while the store holds no list.
        QVERIFY(!findAction(listsMenu()->actions(), QStringLiteral("削除…"))->isEnabled());
    }

    void aStoredListShowsTheChosenModesRecordAsItsTooltip_data()
    {
        QTest::addColumn<int>("option");  // the mode button on the menu
        // One row per mode option, named by its caption.
        for (int option = 0; option < kModeOptionCount; ++option)
            QTest::newRow(qPrintable(modeOption(option)->caption)) << option;
    }

    void aStoredListShowsTheChosenModesRecordAsItsTooltip()
    {
        // Words the program has recordings of: nothing to make.
        titleToType = QStringLiteral("Unit 3");
        QVERIFY(importList(writeList(QStringLiteral("unit3.csv"), "英語,日本語\r\ndog,犬\r\nbook,本\r\n")));
        QFETCH(int, option);
        menu()->Option2[option]->click();
        // The list entries' tooltips show only when the menu allows them.
        QVERIFY(listsMenu()->toolTipsVisible());
        // The signal the menu sends before opening is emitted by hand, so the entries are read as
        // they would be on opening.
        emit listsMenu()->aboutToShow();
        // An entry is the title with the word count in brackets.
        QAction *listAction = findAction(listsMenu()->actions(), QStringLiteral("Unit 3 (2)"));
        QVERIFY(listAction);
        const QStringList lines = listAction->toolTip().split(QLatin1Char('\n'));
        // Two lines: the record line of ModeLines first, then the list's own line.
        QCOMPARE(lines.size(), 2);
        // The record knows the list by its id.
        QCOMPARE(lines[0],
                 QStringLiteral("記録 %1 %2").arg(own->store().lists().front().id).arg(modeOption(option)->modeCode));
        // The list's own line starts with the file it came from.
        QVERIFY2(lines[1].startsWith(QStringLiteral("unit3.csv、")), qPrintable(lines[1]));
    }

    void aListIsTakenInWithItsOwnRecordingsAndKeptAcrossARestart()
    {
        if (!canRecord)
            QSKIP("flite, sox or lame is not installed (tools/install-deps.sh installs them)");
        const QString path =
            writeList(QStringLiteral("unit 3.csv"), "英語,日本語\r\ndog,犬\r\nno,いいえ\r\nOK,よろしい\r\nBook,本\r\n");
        titleToType = QStringLiteral("Unit 3");
        QVERIFY(importList(path));
        // The preview counted all four rows below the header.
        QVERIFY2(previews.first().contains(QStringLiteral("4 語が見つかりました")), qPrintable(previews.first()));
        // "dog" is shipped; "no" and "OK" are the cues' names; "Book" is
        // shipped only as "book".
        QVERIFY(previews.first().contains(QStringLiteral("新しく音声を作る単語: 3 語")));
        // The menu says the list is ready and how to play it.
        QCOMPARE(world->alerts.messages, QStringList{listReadyMessage(QStringLiteral("Unit 3"))});
        // The ready message tells where on the menu to find the list.
        QVERIFY(world->alerts.messages[0].contains(QStringLiteral("「単語リスト」で「Unit 3」を選んで")));
        // The first slot, since init emptied the store.
        const QString folder = storeFolder() + QStringLiteral("/L1/");
        for (const char *made : {"no.mp3", "OK.mp3", "Book.mp3"})
            QVERIFY2(QFileInfo(folder + QString::fromLatin1(made)).size() > 1000, made);
        // dog plays from MDA, so no copy is made for the list.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("dog.mp3")));
        // The list taken in is the chosen lesson, by its id.
        const QString id = own->store().lists().front().id;
        // The list's id is a UUID, apart from its slot name.
        QVERIFY(!QUuid::fromString(id).isNull());
        // Taking a list in makes it the chosen lesson, keyed by id, with its own folder to search
        // for sounds.
        QCOMPARE(world->lesson.LessonKey, id);
        QCOMPARE(world->lesson.ListSoundDirs, QStringList{folder});

        // A restart: a new program over the same data folder.
        cleanup();
        world = std::make_unique<FakeWorld>();
        world->lesson.SoundDir = appDir.filePath(QStringLiteral("MDA/"));
        startProgram();
        QAction *listAction = findAction(listsMenu()->actions(), QStringLiteral("Unit 3 (4)"));
        QVERIFY(listAction);
        // A fresh lesson state has no lesson chosen, so the entry is not checked.
        QVERIFY(!listAction->isChecked());
        menu()->Option2[3]->click();  // 単語のテスト
        // Triggering the entry starts the list in the mode kept in memory: code 1, screen 1.
        listAction->trigger();
        switcher->settle();
        auto *exercise = dynamic_cast<StubExercise *>(switcher->current());
        QVERIFY(exercise);
        QCOMPARE(exercise->mode, 1);
        QCOMPARE(world->lesson.WordCount, 4);
        QCOMPARE(world->lesson.LessonKey, id);
        QCOMPARE(world->lesson.LessonTitle, QStringLiteral("Unit 3"));
        // Words keep the file's order: the second row is no.
        QCOMPARE(world->lesson.Words(2).Spelling, QStringLiteral("no"));

        // One rule for a word's recording: the list's own first, then MDA;
        // the cues always from MDA.
        QCOMPARE(wordSoundPath(world->lesson, QStringLiteral("no")), folder + QStringLiteral("no.mp3"));
        QCOMPARE(wordSoundPath(world->lesson, QStringLiteral("Book")), folder + QStringLiteral("Book.mp3"));
        QCOMPARE(wordSoundPath(world->lesson, QStringLiteral("dog")),
                 world->lesson.SoundDir + QStringLiteral("dog.mp3"));
        // Even with the list's own no.mp3, the wrong-answer cue opens MDA/no.mp3; that open is the
        // second-to-last call recorded.
        PlayCue(Cue::Wrong, world->player, world->alerts, world->lesson);
        QCOMPARE(world->player.calls.last(2).first(),
                 QStringLiteral("open ") + world->lesson.SoundDir + QStringLiteral("no.mp3"));
    }

    void noInAListPlaysItsOwnRecordingOnTheTestScreen()
    {
        // The real word test over a list of one word, "no": the loudspeaker
        // plays the list's recording, a wrong answer the cue.
        const QString folder = storeFolder() + QStringLiteral("/L7/");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(QStringLiteral(WORDMILL_SOURCE_DIR "/tests/fixtures/tone.mp3"),
                            folder + QStringLiteral("no.mp3")));
        // One word, meaning いいえ and spelling no, goes into the lesson with this folder as its only
        // list folder.
        QVERIFY(takeLesson(world->lesson, QStringLiteral("L7"), QStringLiteral("自分"),
                           {{QStringLiteral("いいえ"), QStringLiteral("no")}}, {folder}));
        TTest screen(*services);
        // Only the calls the screen makes from here on are kept.
        world->player.calls.clear();
        // The loudspeaker button opens the list's no.mp3.
        screen.Command4->click();
        QVERIFY(world->player.calls.contains(QStringLiteral("open ") + folder + QStringLiteral("no.mp3")));
        screen.Text1->setText(QStringLiteral("yes"));
        // A wrong answer plays the cue from MDA, not the word.
        screen.Command1->click();
        QVERIFY(
            world->player.calls.contains(QStringLiteral("open ") + world->lesson.SoundDir + QStringLiteral("no.mp3")));
    }

    void thePlayerOpensRecordingsOfOwnListsOnly_data()
    {
        QTest::addColumn<QString>("relative");  // below the user's data folder
        QTest::addColumn<bool>("opens");
        // Only a file directly inside a slot folder under lists opens; a deeper folder, the lists
        // folder itself, another folder and a path climbing out with .. are refused.
        QTest::newRow("a list's recording") << "lists/L3/tone.mp3" << true;
        QTest::newRow("a folder deeper") << "lists/L3/deeper/tone.mp3" << false;
        QTest::newRow("beside the lists") << "lists/tone.mp3" << false;
        QTest::newRow("another folder") << "elsewhere/L3/tone.mp3" << false;
        QTest::newRow("climbing out") << "lists/L3/../../elsewhere/L3/tone.mp3" << false;
    }
    void thePlayerOpensRecordingsOfOwnListsOnly()
    {
        QFETCH(QString, relative);
        QFETCH(bool, opens);
        const QString path = dataDir.filePath(relative);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // The copy's result is left unchecked because rows share dataDir: the climbing-out path
        // names elsewhere/L3/tone.mp3, the file the row before made, and the isFile check covers
        // both cases.
        QFile::copy(QStringLiteral(WORDMILL_SOURCE_DIR "/tests/fixtures/tone.mp3"), path);
        QVERIFY(QFileInfo(path).isFile());
        // Rooted at MDA and allowed recordings below the lists folder only.
        SdlMp3Player player(appDir.filePath(QStringLiteral("MDA")));
        player.allowOwnRecordingsBelow(dataDir.filePath(QStringLiteral("lists")));
        Mp3Info info{};
        // A nonzero result means the file was opened.
        QCOMPARE(player.vbmp3_open(path, info) != 0, opens);
        player.vbmp3_free();
    }

    // Own folders are looked in first, in order (the lesson of weak words
    // can draw on several lists); a word named like a cue never plays it.
    void aWordIsPlayedFromTheFirstFolderThatHasIt_data()
    {
        QTest::addColumn<QStringList>("folders");  // of "A/", "B/"
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<QString>("expected");  // "A/", "B/" or "MDA/" + spelling + ".mp3"
        // With no own folders the MDA path is given without checking for the file: there is no MDA
        // folder here.
        QTest::newRow("a shipped lesson") << QStringList() << "walrus"
                                          << "MDA/";
        QTest::newRow("in the first folder") << QStringList{"A/", "B/"} << "walrus"
                                             << "A/";
        QTest::newRow("in the second folder only") << QStringList{"A/", "B/"} << "kettle"
                                                   << "B/";
        // dog is in neither folder, so MDA is used.
        QTest::newRow("in none: the shipped one") << QStringList{"A/", "B/"} << "dog"
                                                  << "MDA/";
        // no, a cue's name, plays from B, the one folder holding it.
        QTest::newRow("a cue name in a folder") << QStringList{"A/", "B/"} << "no"
                                                << "B/";
        // OK is in neither folder; instead of the MDA cue the path points into the first own
        // folder, where no file is, so nothing plays.
        QTest::newRow("a cue name in none stays silent") << QStringList{"A/", "B/"} << "OK"
                                                         << "A/";
    }
    void aWordIsPlayedFromTheFirstFolderThatHasIt()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, spelling);
        QFETCH(QString, expected);
        QTemporaryDir sounds;
        // Empty files suffice: the lookup goes by which files exist.
        for (const char *file : {"A/walrus.mp3", "B/walrus.mp3", "B/kettle.mp3", "B/no.mp3"}) {
            QVERIFY(QDir(sounds.path()).mkpath(QFileInfo(sounds.filePath(QString::fromLatin1(file))).path()));
            QFile made(sounds.filePath(QString::fromLatin1(file)));
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
        const QString root = sounds.path() + QLatin1Char('/');
        LessonState lesson;
        lesson.SoundDir = root + QStringLiteral("MDA/");
        for (const QString &folder : folders)
            lesson.ListSoundDirs << root + folder;
        QCOMPARE(wordSoundPath(lesson, spelling), root + expected + spelling + QStringLiteral(".mp3"));
    }

    void aRefusedListIsExplainedAndNothingIsStored()
    {
        // The second line, and/or, is the one the alert names.
        const QString path = writeList(QStringLiteral("bad.csv"), "yes,はい\nand/or,または\nmilk,牛乳\n");
        QVERIFY(!importList(path));
        QCOMPARE(world->alerts.messages.size(), 1);
        QVERIFY2(world->alerts.messages[0].contains(QStringLiteral("2 行目")), qPrintable(world->alerts.messages[0]));
        // Refused before any preview, with nothing stored and no slot folder made.
        QVERIFY(previews.isEmpty());
        QVERIFY(own->store().lists().empty());
        QVERIFY(!QFileInfo::exists(storeFolder() + QStringLiteral("/L1")));
    }

    void questionsBeforeStoring_data()
    {
        // answer is what the one question gets; stored is the number of lists afterwards.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("stored");
        QTest::newRow("clash kept") << true << 2;
        QTest::newRow("clash refused") << false << 1;
    }
    void questionsBeforeStoring()
    {
        QFETCH(bool, answer);
        QFETCH(int, stored);
        // Words with shipped recordings only, so nothing is recorded here.
        QVERIFY(importList(writeList(QStringLiteral("first.csv"), "dog,犬\nbook,本\n")));
        // book's meaning now includes 犬, dog's meaning, which raises the one question about words
        // with the same meaning.
        const QString second = writeList(QStringLiteral("second.csv"), "dog,犬\nbook,犬、本\n");
        // The queued answer decides the import: yes keeps both lists, no ends it with nothing new
        // stored.
        world->alerts.answers = {answer};
        QCOMPARE(importList(second), answer);
        QCOMPARE(world->alerts.questions.size(), 1);
        QVERIFY(world->alerts.questions[0].contains(QStringLiteral("意味が同じ単語")));
        QCOMPARE(static_cast<int>(own->store().lists().size()), stored);
    }

    // A title that is a stored list's says so in the preview, with the words
    // that change, and 取り込む reads 置き換えて取り込む: taking it in replaces
    // the list without another question; another title keeps both.
    void aListOfTheSameTitleIsReplacedFromThePreview_data()
    {
        QTest::addColumn<QString>("typed");  // empty: the title offered
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QStringList>("kept");  // titles and word counts afterwards
        QTest::newRow("replaced") << QString() << true << QStringList{"first (2)"};
        QTest::newRow("another title") << "first 2" << true << QStringList{"first (3)", "first 2 (2)"};
        QTest::newRow("cancelled") << QString() << false << QStringList{"first (3)"};
    }
    void aListOfTheSameTitleIsReplacedFromThePreview()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(QStringList, kept);
        QVERIFY(importList(writeList(QStringLiteral("first.csv"), "dog,犬\nbook,本\ncat,ねこ\n")));
        // The stored list's id, to check that replacing keeps it.
        const QString firstId = own->store().lists().front().id;
        QSignalSpy ended(own.get(), &OwnLists::importEnded);
        // Same file name and so the same offered title, two words, and dog's meaning changed.
        QVERIFY(own->importFile(writeList(QStringLiteral("first.csv"), "dog,いぬ\nbook,本\n")));
        ListPreview *preview = own->preview();
        QVERIFY(preview && preview->isVisible());
        QVERIFY(preview->replaces());
        QCOMPARE(preview->takeIn->text(), QStringLiteral("置き換えて取り込む"));
        QVERIFY(!preview->replaceNote->isHidden());
        const QString note = preview->replaceNote->text();
        // The note names the stored list's word count, the words that go (cat) and each meaning
        // that changes.
        QVERIFY2(note.contains(QStringLiteral("「first」という単語リスト（3 語）がもうあります")), qPrintable(note));
        QVERIFY2(note.contains(QStringLiteral("なくなる単語 1 語: cat")), qPrintable(note));
        QVERIFY2(note.contains(QStringLiteral("意味が変わる単語 1 語: dog（犬 → いぬ）")), qPrintable(note));
        if (!typed.isEmpty()) {
            preview->titleBox->setText(typed);
            // Another title no longer matches a stored list, so the note hides and the button's
            // wording goes back.
            QVERIFY(!preview->replaces());
            QVERIFY(preview->replaceNote->isHidden());
            QCOMPARE(preview->takeIn->text(), QStringLiteral("取り込む"));
        }
        (accept ? preview->takeIn : preview->cancelButton)->click();
        // The import may end during the click or after it.
        QVERIFY(ended.count() == 1 || ended.wait(10000));
        // No row asks a question.
        QCOMPARE(world->alerts.questions, QStringList());
        QStringList lists;
        for (const StoredList &list : own->store().lists())
            lists << QStringLiteral("%1 (%2)").arg(list.title).arg(list.wordCount);
        // Sorted, since the store's order is not what is checked.
        lists.sort();
        QCOMPARE(lists, kept);
        // The replaced list keeps its id, so its record goes on; its slot is
        // never given twice and the old folder is gone.
        if (accept && typed.isEmpty()) {
            QCOMPARE(own->store().lists().front().id, firstId);
            // The first import took L1 and the replacement L2; L1 is gone, as checked below.
            QCOMPARE(own->store().lists().front().slot, QStringLiteral("L2"));
            QCOMPARE(world->lesson.LessonKey, firstId);
            QVERIFY(!QFileInfo::exists(storeFolder() + QStringLiteral("/L1")));
        }
    }

    // The preview shows every word, scrolling; offers the sheet's title row
    // as the title, cut at a word; and says, as the title is typed, how much
    // room is left in it.
    void thePreviewShowsEveryWordAndTheTitlesRoom()
    {
        // A title row and a header row come before the 30 words, so word n lies on sheet row n +
        // 2.
        QByteArray text = "英語 第3課 単語テスト,,\n番号,意味,英語\n";
        for (int i = 0; i < 30; ++i)
            text += QStringLiteral("%1,意味%1,word%2\n")
                        .arg(i + 1)
                        .arg(QChar(u'a' + i % 26) + QString(QChar(u'a' + i / 26)))
                        .toUtf8();
        const ReadList list = readListBytes(text, QStringLiteral("unit3_animals_and_plants.csv"), appDir.path());
        QVERIFY(!list.refused());
        // The title row is cut at a word boundary to fit.
        QCOMPARE(offeredTitle(list), QStringLiteral("英語 第3課"));
        ListPreview preview(list, offeredTitle(list), 0, world->alerts);
        QCOMPARE(preview.wordTable->rowCount(), 30);
        // The 30th word sits on sheet row 32.
        QCOMPARE(preview.wordTable->item(29, 0)->text(), QStringLiteral("32"));
        // Room is counted in half-width units, two to a full-width character: 8 half-width left is
        // 4 full-width.
        QCOMPARE(preview.titleRoomLine->text(), QStringLiteral("あと半角 8 文字（全角なら 4 文字）入ります。"));
        preview.titleBox->setText(QStringLiteral("英語 第3課 単語テスト"));
        // The whole title row is 3 half-width units over, which rounds up to 2 full-width.
        QCOMPARE(preview.titleRoomLine->text(),
                 QStringLiteral("長すぎます。半角 3 文字分（全角なら 2 文字）短くして下さい。"));
        preview.titleBox->clear();
        // An empty title asks for one.
        QVERIFY(preview.titleRoomLine->text().startsWith(QStringLiteral("題名を入れて下さい")));
    }

    // The progress of the spoken words is wide enough for its title.
    void theProgressShowsItsWholeTitle()
    {
        if (!canRecord)
            QSKIP("flite, sox or lame is not installed");
        // The slow step keeps the progress on screen while its size is checked.
        own->setVoiceScript(slowVoiceStep());
        QVERIFY(own->importFile(writeList(QStringLiteral("slow.csv"), "walrus,セイウチ\n")));
        own->preview()->takeIn->click();
        QProgressDialog *progress = own->progress();
        QVERIFY(progress && progress->isVisible());
        // Wide enough for the title text plus 160 pixels.
        QVERIFY(progress->width() >= progress->fontMetrics().horizontalAdvance(progress->windowTitle()) + 160);
        // endNow ends the import; busy clears once the step, which ignores SIGTERM, is killed
        // after the grace.
        own->endNow();
        QTRY_VERIFY_WITH_TIMEOUT(!own->busy(), VoiceMaker::kGraceMs + 2000);
    }

    void aLongTitleIsRefusedInThePreview()
    {
        const ReadList list = readListBytes("dog,犬\n", QStringLiteral("a.csv"), appDir.path());
        ListPreview preview(list, QStringLiteral("a"), 0, world->alerts);
        preview.titleBox->setText(QStringLiteral("とても長い題名の単語リスト"));
        preview.takeIn->click();
        // A title too long keeps the dialog from accepting and raises an alert; the same dialog
        // then accepts a short title.
        QCOMPARE(preview.result(), int(QDialog::Rejected));
        QVERIFY(world->alerts.messages.last().contains(QStringLiteral("題名が長すぎます")));
        preview.titleBox->setText(QStringLiteral("短い題名"));
        preview.takeIn->click();
        QCOMPARE(preview.result(), int(QDialog::Accepted));
    }

    // The words as they will be kept, under their sheet rows, and what was
    // folded said once for the whole file.
    void thePreviewSaysWhatWasFolded()
    {
        const ReadList list =
            readListBytes("English,Japanese\ndon\u2019t,\u301Cするな\ncat,ねこ\nT\u2010shirt,Tシャツ\n",
                          QStringLiteral("a.csv"), appDir.path());
        QVERIFY(!list.refused());
        ListPreview preview(list, QStringLiteral("a"), 0, world->alerts);
        // Table row 0 is sheet row 2.
        QCOMPARE(preview.wordTable->item(0, 0)->text(), QStringLiteral("2"));
        // The wave dash becomes the full-width tilde.
        QCOMPARE(preview.wordTable->item(0, 1)->text(), QStringLiteral("～するな"));
        QCOMPARE(preview.wordTable->item(0, 2)->text(), QStringLiteral("don't"));
        QCOMPARE(preview.wordTable->item(2, 2)->text(), QStringLiteral("T-shirt"));
        const QString remarks = preview.remarks->text();
        QVERIFY2(remarks.contains(QStringLiteral("〜 などの記号を、このプログラムで使える形に直しました（2 行目）。")),
                 qPrintable(remarks));
        QVERIFY2(
            remarks.contains(QStringLiteral("英語の ’ や – を、キーボードで打てる ' や - に直しました（2、4 行目）。")),
            qPrintable(remarks));
        QVERIFY2(!remarks.contains(QStringLiteral("0 行目")), qPrintable(remarks));
    }

    void removingTheChosenListClearsTheChoice()
    {
        QVERIFY(importList(writeList(QStringLiteral("mine.csv"), "dog,犬\nbook,本\n")));
        QCOMPARE(world->lesson.LessonKey, own->store().lists().front().id);
        QVERIFY(findAction(listsMenu()->actions(), QStringLiteral("削除…")));
        // The first removal is declined and the second accepted, so the loop's second round still
        // finds the one list.
        world->alerts.answers = {false, true};
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(static_cast<int>(own->store().lists().size()), 1);
            own->chooseAndRemove();
            QInputDialog *chooser = own->removeChooser();
            QVERIFY(chooser && chooser->isVisible());
            QCOMPARE(chooser->comboBoxItems(), QStringList{QStringLiteral("mine")});
            // Chooses the one title and accepts, as OK would.
            chooser->setTextValue(QStringLiteral("mine"));
            chooser->accept();
        }
        QVERIFY(own->store().lists().empty());
        QVERIFY(world->alerts.questions.last().contains(QStringLiteral("「mine」と、その音声を削除しますか")));
        // The removed list was the chosen lesson, so the key, the words and the list folders are
        // cleared.
        QVERIFY(world->lesson.LessonKey.isEmpty());
        QCOMPARE(world->lesson.WordCount, 0);
        QVERIFY(world->lesson.ListSoundDirs.isEmpty());
        // Both the list's .dat file and its L1 folder are gone.
        QVERIFY(!QFileInfo::exists(storeFolder() + QStringLiteral("/L1.dat")));
        QVERIFY(!QFileInfo::exists(storeFolder() + QStringLiteral("/L1")));
    }

    void withoutTheVoiceToolsNewWordsAreSilentAndTheMessageNamesThePackages()
    {
        const QByteArray path = qgetenv("PATH");
        // PATH holds only the teacher's folder, so the voice tools cannot be found; it is restored
        // before any check, so a failing check leaves PATH as it was.
        qputenv("PATH", lists.path().toUtf8());
        const bool taken = importList(writeList(QStringLiteral("new.csv"), "cat,ねこ\ndog,犬\n"));
        qputenv("PATH", path);
        QVERIFY(taken);
        QCOMPARE(world->alerts.messages.size(), 1);
        // cat has no shipped recording, so the message names it and the missing package.
        QVERIFY2(world->alerts.messages[0].contains(QStringLiteral("cat")), qPrintable(world->alerts.messages[0]));
        QVERIFY(world->alerts.messages[0].contains(QStringLiteral("flite")));
        // The list is still stored, its new words silent.
        QCOMPARE(static_cast<int>(own->store().lists().size()), 1);
    }

    void aCancelledRecordingLeavesTheRestSilentAndNoHalfFile()
    {
        if (!canRecord)
            QSKIP("flite, sox or lame is not installed");
        const QString folder = dataDir.filePath(QStringLiteral("cancel/"));
        // The real per-word step, writing into a folder of its own under dataDir.
        VoiceMaker maker(appDir.filePath(QStringLiteral("say_word.sh")), folder, 2);
        QStringList words;
        for (const char *word : {"apple", "banana", "cherry", "grape", "lemon", "melon", "peach", "plum"})
            words << QString::fromLatin1(word);
        // Cancels as soon as one word is done; the maker is the connection's context.
        connect(&maker, &VoiceMaker::progress, &maker, [&maker](int done, int) {
            if (done == 1)
                maker.cancel();
        });
        QSignalSpy finished(&maker, &VoiceMaker::finished);
        QSignalSpy stopped(&maker, &VoiceMaker::stopped);
        maker.start(words);
        QVERIFY(finished.wait(60000));
        QVERIFY(maker.cancelled());
        QVERIFY(stopped.count() == 1 || stopped.wait(5000));
        // Every word ends either made or failed, none lost between them.
        QCOMPARE(maker.made().size() + maker.failed().size(), words.size());
        // At least five of the eight are counted failed after a cancel at the first word.
        QVERIFY(maker.failed().size() >= 5);
        // Only whole .mp3 files of made words remain: no .part file and nothing for a failed word.
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            QVERIFY2(name.endsWith(QStringLiteral(".mp3")) && maker.made().contains(name.chopped(4)), qPrintable(name));
    }

    // キャンセル on the progress stops the steps at once and asks whether to
    // keep the list with its new words silent: yes keeps it and names them,
    // no keeps nothing and gives its folder up. The steps that ignore
    // SIGTERM are killed after the grace, and no temporary file is left.
    void cancellingTheSpokenWordsAsksWhetherToKeepTheList_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("kept without sound") << true;
        QTest::newRow("not taken in") << false;
    }
    void cancellingTheSpokenWordsAsksWhetherToKeepTheList()
    {
        if (!canRecord)
            QSKIP("flite, sox or lame is not installed");
        QFETCH(bool, keep);
        // The slow step keeps the import busy with its spoken words when cancel is clicked.
        own->setVoiceScript(slowVoiceStep());
        QSignalSpy ended(own.get(), &OwnLists::importEnded);
        QVERIFY(own->importFile(
            writeList(QStringLiteral("slow.csv"), "walrus,セイウチ\nkettle,やかん\nlantern,ランタン\n")));
        QVERIFY(own->preview());
        own->preview()->takeIn->click();
        QProgressDialog *progress = own->progress();
        QVERIFY(progress && progress->isVisible());
        QPointer<QProgressDialog> watched(progress);
        const QString folder = storeFolder() + QStringLiteral("/L1/");
        // Waits until the step for kettle has started, so steps are running at the click.
        QTRY_VERIFY(QFileInfo::exists(folder + QStringLiteral("kettle.mp3.part")));

        // The answer to the keep question, queued before the click.
        world->alerts.answers = {keep};
        QElapsedTimer sinceClick;
        sinceClick.start();
        // The progress's one push button is its cancel.
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        // Within a second the import has ended and the progress is hidden or deleted; the QPointer
        // turns null if it was deleted.
        QTRY_VERIFY_WITH_TIMEOUT(ended.count() == 1 && (!watched || !watched->isVisible()), 1000);
        // Under 100 ms from the click: the steps are not waited for before the question.
        QVERIFY2(sinceClick.elapsed() < 100, qPrintable(QString::number(sinceClick.elapsed())));

        QCOMPARE(world->alerts.questions.size(), 1);
        const QString question = world->alerts.questions[0];
        // All three words are named as silent, in file order.
        QVERIFY2(question.contains(QStringLiteral("次の 3 語は音が出ません")), qPrintable(question));
        QVERIFY(question.contains(QStringLiteral("walrus、kettle、lantern")));
        QVERIFY(question.contains(QStringLiteral("読み込み直す")));
        // importEnded carries the answer: kept or not.
        QCOMPARE(ended.first().first().toBool(), keep);
        // busy clears only once the steps that ignore SIGTERM are killed after the grace.
        QTRY_VERIFY_WITH_TIMEOUT(!own->busy(), VoiceMaker::kGraceMs + 2000);
        if (keep) {
            QCOMPARE(static_cast<int>(own->store().lists().size()), 1);
            QCOMPARE(world->alerts.messages.size(), 1);
            QVERIFY2(world->alerts.messages[0].contains(QStringLiteral("途中でやめた")),
                     qPrintable(world->alerts.messages[0]));
            QVERIFY(world->alerts.messages[0].contains(QStringLiteral("walrus、kettle、lantern")));
            // No half-made recording, and the import's hold on the folder is gone.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        } else {
            QCOMPARE(world->alerts.messages, QStringList());
            // No list is chosen and the store holds nothing.
            QVERIFY(world->lesson.LessonKey.isEmpty());
            expectEmptyStore();
        }
    }

    // A list that was not stored leaves nothing: an import ended while its
    // spoken words are made (the program ending), and one the store failed.
    void aListNotStoredLeavesNothing()
    {
        if (!canRecord)
            QSKIP("flite, sox or lame is not installed");
        own->setVoiceScript(slowVoiceStep());
        QSignalSpy ended(own.get(), &OwnLists::importEnded);
        QVERIFY(own->importFile(writeList(QStringLiteral("slow.csv"), "walrus,セイウチ\nkettle,やかん\n")));
        own->preview()->takeIn->click();
        // Waits until walrus's step has started in slot L1.
        QTRY_VERIFY(QFileInfo::exists(storeFolder() + QStringLiteral("/L1/walrus.mp3.part")));
        // endNow, as when the program ends, sends importEnded with false at once, during the call.
        own->endNow();
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().toBool(), false);
        // The progress is gone or hidden, and no message was shown.
        QVERIFY(!own->progress() || !own->progress()->isVisible());
        QCOMPARE(world->alerts.messages, QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(!own->busy(), VoiceMaker::kGraceMs + 2000);
        expectEmptyStore();

        // The step puts a folder where the list's file goes: the store fails
        // and says why.
        const QString step = lists.filePath(QStringLiteral("blocking_word.sh"));
        QFile script(step);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The step makes a folder named like the slot folder plus .dat, where the list's file
        // would go, then fails its word.
        script.write("#!/bin/sh\nmkdir -p \"$(dirname \"$2\").dat\"\nexit 1\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        own->setVoiceScript(step);
        // Taking in fails, so importList returns false, with one alert.
        QVERIFY(!importList(writeList(QStringLiteral("blocked.csv"), "walrus,セイウチ\n")));
        QCOMPARE(world->alerts.messages.size(), 1);
        QVERIFY2(world->alerts.messages[0].startsWith(QStringLiteral("単語リストを保存できません")),
                 qPrintable(world->alerts.messages[0]));
        QVERIFY(own->store().lists().empty());
        // The ended import took L1 and slots are never given twice, so this one had L2; nothing of
        // it is left.
        QVERIFY(!QFileInfo::exists(storeFolder() + QStringLiteral("/L2")));
    }

    // The file dialog opens in Documents, or in the home folder when there
    // is none, and never offers a folder's name as the file to read.
    void theFileDialogOffersNoFolderAsAFile_data()
    {
        QTest::addColumn<bool>("documents");  // the home folder holds Documents
        QTest::newRow("Documents") << true;
        QTest::newRow("no Documents") << false;
    }
    void theFileDialogOffersNoFolderAsAFile()
    {
        QFETCH(bool, documents);
        QTemporaryDir home;
        // HOME and XDG_CONFIG_HOME point at an empty home, so the dialog's start folder depends
        // only on whether Documents exists.
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
        // The guard puts both back even when a check returns early.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        if (documents)
            QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
        own->chooseAndImport();
        QFileDialog *dialog = own->fileDialog();
        QVERIFY(dialog && dialog->isVisible());
        const QString expected = documents ? home.filePath(QStringLiteral("Documents")) : home.path();
        // Canonical paths, so a link in the temporary path does not count as a difference.
        QCOMPARE(QFileInfo(dialog->directory().path()).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
        // fileNameEdit is the name field of the toolkit's own dialog; it must start empty.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QCOMPARE(name->text(), QString());
        dialog->reject();
    }

    // The menu's file dialog is the toolkit's own, on the heap: choosing a
    // file opens the preview of that file.
    void theFileDialogOpensThePreview()
    {
        const QString path = writeList(QStringLiteral("chosen.csv"), "dog,犬\n");
        own->chooseAndImport();
        QFileDialog *dialog = own->fileDialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        dialog->selectFile(path);
        // accept runs at once, and the preview opens during it.
        QMetaObject::invokeMethod(dialog, "accept");
        QVERIFY(own->preview() && own->preview()->isVisible());
        // The summary names the file and its count of words.
        QVERIFY(own->preview()->summary->text().contains(QStringLiteral("「chosen.csv」から 1 語")));
        own->preview()->cancelButton->click();
        // Cancelling the preview ends the import with nothing stored.
        QVERIFY(!own->importing());
        QVERIFY(own->store().lists().empty());
    }
};

QTEST_MAIN(OwnListsTest)
#include "test_ownlists.moc"
