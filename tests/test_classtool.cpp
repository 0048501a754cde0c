// wordmill-class as a teacher runs it: the real tool as a process, the
// record and the account's password in a private data folder, rosters and
// password files written beside it.

#include "record/RecordStore.h"
#include "record/TeacherPassword.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

// The test runs the built program at this path, put together at compile time from
// WORDMILL_BUILD_DIR, so the tool must be built before the test runs.
const QString kTool = QStringLiteral(WORDMILL_BUILD_DIR "/wordmill-class");

struct Run {
    // Stays -1 in the empty Run that run() returns when the tool does not finish in time, so any
    // comparison with 0, 1 or 2 fails.
    int status = -1;
    QString out;
    QString err;
};

// A heading row and two pupils of class 2-1 numbered 1 and 2. aRefusedRosterChangesNothing appends
// a fourth row that reuses number 1.
const QByteArray kClass = "組,番号,氏名,ふりがな\n"
                          "2-1,1,山田 太郎,やまだ たろう\n"
                          "2-1,2,佐藤 花子,さとう はなこ\n";

}  // namespace

// Both temporary folders live as long as the test object. init() empties dataHome before every
// test, but files keeps what earlier tests wrote, apart from the system password file.
class ClassToolTest : public QObject {
    Q_OBJECT

    QTemporaryDir dataHome;  // the account's data folder: the record and its password
    QTemporaryDir files;     // the teacher's files and the stand-in system folder

    // dataHome is given to the tool as XDG_DATA_HOME, so the tool writes its record here and the
    // test reads the same file.
    QString recordPath() const { return dataHome.filePath(QStringLiteral("Wordmill/record.sqlite")); }
    QString accountPasswordPath() const { return dataHome.filePath(QStringLiteral("Wordmill/teacher-password")); }
    // The etc folder is inside files and its path goes to every run through
    // --system-password-path, so the tool is pointed at a file in the temporary folder.
    QString systemPasswordPath() const { return files.filePath(QStringLiteral("etc/teacher-password")); }

    // WriteOnly truncates, so writing the same name again replaces the old content. If the file
    // cannot be opened the result is an empty string, and that empty string becomes the argument
    // passed on.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(files.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return file.fileName();
    }

    // The arguments are taken by value, so the options added here do not reach the caller's list.
    // A null QByteArray() means no --password-file at all. Any other value is written, with a
    // newline, to a file named password that each call overwrites.
    Run run(QStringList arguments, const QByteArray &password = "sensei")
    {
        if (!password.isNull())
            arguments << QStringLiteral("--password-file") << write(QStringLiteral("password"), password + '\n');
        arguments << QStringLiteral("--system-password-path") << systemPasswordPath();
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The rest of the environment is inherited. Only the data folder is redirected.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
        tool.setProcessEnvironment(environment);
        // No terminal to ask on (a session of its own): the tool must say so, not wait.
        tool.setStandardInputFile(QProcess::nullDevice());
        // setsid() in the child starts a new session without a controlling terminal. Together with
        // the null standard input, the tool has nowhere to prompt and must give up with an error.
        tool.setChildProcessModifier([] { ::setsid(); });
        tool.start(kTool, arguments);
        // The wait is at most 60 seconds. On a timeout the empty Run is returned, and the exit
        // code and output are read only from a finished process.
        if (!tool.waitForFinished(60000))
            return {};
        return Run{tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
                   QString::fromUtf8(tool.readAllStandardError())};
    }

    // The learners the record keeps, beside the default learner.
    QStringList learnerNames()
    {
        // The record is opened directly, under the name test-read. The "(unreadable)" entry makes
        // every comparison fail instead of looking like an empty class.
        QStringList names;
        RecordStore store(recordPath(), QStringLiteral("test-read"));
        if (store.open() != RecordStore::Opened::Ready)
            return {QStringLiteral("(unreadable)")};
        for (const Learner &learner : store.learners())
            if (!learner.isDefault)
                names << learner.name + (learner.hidden ? QStringLiteral(" (hidden)") : QString());
        return names;
    }

private slots:
    // Runs before every test. It clears the data folder and removes any system password file that
    // setsAPasswordTheLibraryAccepts left in files. Then teacher-password runs with the default
    // password file. With nothing stored yet, that call must succeed, and the later tests rely on
    // "sensei" being the account password.
    void init()
    {
        QDir(dataHome.path()).removeRecursively();
        QVERIFY(QDir().mkpath(dataHome.path()));
        QFile::remove(systemPasswordPath());
        const Run set = run({QStringLiteral("teacher-password")});
        QVERIFY2(set.status == 0, qPrintable(set.err));
    }

    // Each row gives the arguments, the expected exit status and a fragment that stderr must
    // contain. Misuse gives 2; a roster file that cannot be read gives 1, with the file's name in
    // the error.
    void readsItsCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        QTest::newRow("nothing") << QStringList{} << 2 << "usage: wordmill-class roster";
        QTest::newRow("unknown command") << QStringList{"grades"} << 2 << "usage:";
        QTest::newRow("roster of nothing") << QStringList{"roster"} << 2 << "usage:";
        QTest::newRow("export of two folders") << QStringList{"export", "a", "b"} << 2 << "usage:";
        QTest::newRow("--yes for learners") << QStringList{"learners", "--yes"} << 2 << "usage:";
        QTest::newRow("--system for export") << QStringList{"export", "a", "--system"} << 2 << "usage:";
        QTest::newRow("unknown option") << QStringList{"learners", "--all"} << 2 << "Unknown option 'all'";
        QTest::newRow("a roster that is not there")
            << QStringList{"roster", "/nonexistent/class.csv"} << 1 << "class.csv";
    }
    void readsItsCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, err);
        // Every row runs with the right default password, so the expected errors are about the
        // arguments, not about the password.
        const Run result = run(arguments);
        QCOMPARE(result.status, status);
        QVERIFY2(result.err.contains(err), qPrintable(result.err));
    }

    // The preview changes nothing; --yes applies it, and `learners` then
    // lists the class.
    void rosterPreviewThenApply()
    {
        const QString roster = write(QStringLiteral("class.csv"), kClass);
        // Without --yes the tool only prints a preview. The rows are tab-separated: class, number,
        // name, reading.
        const Run preview = run({QStringLiteral("roster"), roster});
        QCOMPARE(preview.status, 0);
        QVERIFY2(preview.out.contains(QStringLiteral("new (2):")), qPrintable(preview.out));
        QVERIFY2(preview.out.contains(QStringLiteral("  2-1\t1\t山田 太郎\tやまだ たろう")), qPrintable(preview.out));
        QVERIFY2(preview.out.contains(QStringLiteral("nothing changed; run again with --yes")),
                 qPrintable(preview.out));
        // After the preview the record still holds only the default learner.
        QCOMPARE(learnerNames(), QStringList());

        const Run applied = run({QStringLiteral("roster"), roster, QStringLiteral("--yes")});
        QCOMPARE(applied.status, 0);
        QVERIFY2(applied.out.contains(QStringLiteral("applied: 0 matched, 2 new, 0 hidden")), qPrintable(applied.out));
        // The list must come out in this order, the order of the rows in the roster.
        QCOMPARE(learnerNames(), (QStringList{QStringLiteral("山田 太郎"), QStringLiteral("佐藤 花子")}));

        const Run listed = run({QStringLiteral("learners")});
        QCOMPARE(listed.status, 0);
        // Each listed line has class, number, name and reading, then a 0, then an empty field,
        // then the newline.
        QVERIFY2(listed.out.contains(QStringLiteral("2-1\t2\t佐藤 花子\tさとう はなこ\t0\t\n")),
                 qPrintable(listed.out));

        // Read again a year on: one pupil moved on, the other left the class.
        const Run again =
            run({QStringLiteral("roster"),
                 write(QStringLiteral("next.csv"), "組,番号,氏名,ふりがな\n2-1,5,山田 太郎,やまだ たろう\n"),
                 QStringLiteral("--yes")});
        // 山田 is still matched though his number went from 1 to 5. 佐藤 is missing from the new file
        // and is counted as hidden, not new or removed.
        QCOMPARE(again.status, 0);
        QVERIFY2(again.out.contains(QStringLiteral("applied: 1 matched, 0 new, 1 hidden")), qPrintable(again.out));
        const Run after = run({QStringLiteral("learners")});
        QVERIFY2(after.out.contains(QStringLiteral("2-1\t5\t山田 太郎\tやまだ たろう\t0\t\n")), qPrintable(after.out));
        // A hidden learner stays in the list, with "hidden" as an extra last field.
        QVERIFY2(after.out.contains(QStringLiteral("2-1\t2\t佐藤 花子\tさとう はなこ\t0\t\thidden\n")),
                 qPrintable(after.out));
    }

    void aRefusedRosterChangesNothing()
    {
        // Row 4, counting the heading as row 1, gives number 1 to a second pupil in 2-1. Even with
        // --yes the whole file is refused.
        const Run result = run({QStringLiteral("roster"),
                                write(QStringLiteral("twice.csv"), kClass + "2-1,1,鈴木 一郎,すずき いちろう\n"),
                                QStringLiteral("--yes")});
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains(QStringLiteral("row 4: number 1 is twice in class 2-1 (as in row 2)")),
                 qPrintable(result.err));
        QVERIFY2(!result.out.contains(QStringLiteral("applied")), qPrintable(result.out));
        // Neither of the two valid pupils was added: nothing is applied in part.
        QCOMPARE(learnerNames(), QStringList());
    }

    void aWrongPasswordRefusesEveryCommand_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // In these rows, class.csv and out are names that the test function turns into paths
        // inside files.
        QTest::newRow("roster") << QStringList{"roster", "class.csv", "--yes"};
        QTest::newRow("learners") << QStringList{"learners"};
        QTest::newRow("export") << QStringList{"export", "out", "--answers"};
        QTest::newRow("teacher-password") << QStringList{"teacher-password", "--new-password-file", "class.csv"};
    }
    void aWrongPasswordRefusesEveryCommand()
    {
        QFETCH(QStringList, arguments);
        write(QStringLiteral("class.csv"), kClass);
        // The tool's working directory is not files, so bare names would not find the roster or
        // the export folder.
        for (QString &argument : arguments)
            if (argument == QStringLiteral("class.csv") || argument == QStringLiteral("out"))
                argument = files.filePath(argument);
        // The stored password file is read before the run. It is empty if missing, and afterwards
        // it must be byte for byte the same.
        const QByteArray hashBefore = [&] {
            QFile file(accountPasswordPath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // "seito" does not match the "sensei" that init() stored.
        const Run result = run(arguments, "seito");
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains(QStringLiteral("wrong password")), qPrintable(result.err));
        // Nothing reaches stdout: no preview, no list.
        QVERIFY2(result.out.isEmpty(), qPrintable(result.out));
        QCOMPARE(learnerNames(), QStringList());
        // The export folder must not be created.
        QVERIFY(!QFileInfo::exists(files.filePath(QStringLiteral("out"))));
        QFile after(accountPasswordPath());
        QVERIFY(after.open(QIODevice::ReadOnly));
        // The same bytes also show that the teacher-password row did not replace the stored
        // password.
        QCOMPARE(after.readAll(), hashBefore);

        // Without a password file there is no terminal here: said, not waited on.
        const Run asked = run(arguments, QByteArray());
        QCOMPARE(asked.status, 1);
        QVERIFY2(asked.err.contains(QStringLiteral("give --password-file FILE")), qPrintable(asked.err));
    }

    void exportsTheClass()
    {
        QCOMPARE(
            run({QStringLiteral("roster"), write(QStringLiteral("class.csv"), kClass), QStringLiteral("--yes")}).status,
            0);
        // One run with two answers for 山田, none for 佐藤.
        {
            // The record is written directly, under the name test-write. The braces end the
            // store's life before the tool is started.
            RecordStore store(recordPath(), QStringLiteral("test-write"));
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
            QString yamada;
            for (const Learner &learner : store.learners())
                if (learner.name == QStringLiteral("山田 太郎"))
                    yamada = learner.id;
            QVERIFY(!yamada.isEmpty());
            // The first answer is given at this time and the second four seconds later.
            // answers.csv shows them as 09:30:05 and 09:30:09.
            const QDateTime at(QDate(2026, 12, 1), QTime(9, 30, 5));
            RunRow run;
            run.mode = 1;
            run.lessonKey = QStringLiteral("N3");
            run.lessonTitle = QStringLiteral("N3");
            run.startedAt = at;
            run.learnerId = yamada;
            // startRun returns an optional id. It is copied into run so that endRun updates that
            // same run.
            const auto id = store.startRun(run);
            QVERIFY(id);
            run.id = *id;
            QVERIFY(store.addAnswer({*id, QStringLiteral("N3"), QStringLiteral("dog"), AnswerKind::Right, at}));
            QVERIFY(
                store.addAnswer({*id, QStringLiteral("N3"), QStringLiteral("cat"), AnswerKind::Wrong, at.addSecs(4)}));
            // Two asked, one right, score 50: 山田's summary line has to end with 1, 50, 50 and the
            // day.
            run.endedAt = at.addSecs(60);
            run.asked = 2;
            run.right = 1;
            run.score = 50;
            run.outcome = RunOutcome::Finished;
            QVERIFY(store.endRun(run));
        }
        const QString folder = files.filePath(QStringLiteral("results"));
        // With --answers the tool writes answers.csv as well as class.csv into the folder.
        const Run result = run({QStringLiteral("export"), folder, QStringLiteral("--answers")});
        QCOMPARE(result.status, 0);

        // Each export must begin with the UTF-8 byte-order mark and use CRLF line ends. The three
        // mark bytes are cut off, and SkipEmptyParts drops the empty piece after the final CRLF.
        const auto rows = [](const QString &path) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return QStringList{QStringLiteral("(unreadable)")};
            QByteArray bytes = file.readAll();
            if (!bytes.startsWith("\xEF\xBB\xBF"))
                return QStringList{QStringLiteral("(no byte-order mark)")};
            return QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        };
        const QStringList summary = rows(folder + QStringLiteral("/class.csv"));
        QCOMPARE(summary.size(), 4);  // headings, the default learner, 山田's one lesson and mode, 佐藤
        QVERIFY2(summary.at(0).startsWith(QStringLiteral("組,学年,番号,氏名,ふりがな,レッスン")),
                 qPrintable(summary.at(0)));
        QVERIFY2(summary.at(2).startsWith(QStringLiteral("2-1,,1,山田 太郎,やまだ たろう,")),
                 qPrintable(summary.at(2)));
        QVERIFY2(summary.at(2).endsWith(QStringLiteral(",1,50,50,2026/12/01")), qPrintable(summary.at(2)));
        // 佐藤 has no runs, so the lesson fields are empty and the count is 0.
        QCOMPARE(summary.at(3), QStringLiteral("2-1,,2,佐藤 花子,さとう はなこ,,,0,,,"));

        const QStringList answers = rows(folder + QStringLiteral("/answers.csv"));
        // The heading plus 山田's two answers.
        QCOMPARE(answers.size(), 3);
        // Right is written as 正解 and Wrong as 不正解, with the answer's time to the second.
        QVERIFY2(answers.at(1).contains(QStringLiteral(",dog,正解,2026/12/01 09:30:05")), qPrintable(answers.at(1)));
        QVERIFY2(answers.at(2).contains(QStringLiteral(",cat,不正解,2026/12/01 09:30:09")), qPrintable(answers.at(2)));
        QVERIFY2(answers.at(2).startsWith(QStringLiteral("2-1,1,山田 太郎,やまだ たろう,")), qPrintable(answers.at(2)));
    }

    // The hash the tool writes is one the library accepts, in the account's
    // file and with --system in the system's, which then rules.
    void setsAPasswordTheLibraryAccepts()
    {
        // The system path comes first and the account path second, the order the Paths struct
        // takes.
        const TeacherPassword::Paths paths{systemPasswordPath(), accountPasswordPath()};
        QCOMPARE(TeacherPassword(paths).check("sensei"), TeacherPassword::Check::Right);

        // Uses the default "sensei" as the current password and reads the new one from a file, so
        // the password never appears among the arguments.
        const Run changed = run({QStringLiteral("teacher-password"), QStringLiteral("--new-password-file"),
                                 write(QStringLiteral("new"), "kyoushi\n")});
        QCOMPARE(changed.status, 0);
        TeacherPassword account(paths);
        // No system file exists yet, so the account's file is the one consulted.
        QCOMPARE(account.where(), TeacherPassword::Where::Account);
        QCOMPARE(account.check("kyoushi"), TeacherPassword::Check::Right);
        QCOMPARE(account.check("sensei"), TeacherPassword::Check::Wrong);

        // "kyoushi" is now the current password. With --system the new one goes to the system path
        // given to the tool.
        const Run system = run({QStringLiteral("teacher-password"), QStringLiteral("--system"),
                                QStringLiteral("--new-password-file"), write(QStringLiteral("new"), "kouchou\n")},
                               "kyoushi");
        QVERIFY2(system.status == 0, qPrintable(system.err));
        TeacherPassword both(paths);
        // Once a system file exists, it rules over the account's file.
        QCOMPARE(both.where(), TeacherPassword::Where::System);
        QCOMPARE(both.check("kouchou"), TeacherPassword::Check::Right);

        // The account's own can no longer be set where the system's rules.
        const Run refused = run({QStringLiteral("teacher-password"), QStringLiteral("--new-password-file"),
                                 write(QStringLiteral("new"), "x\n")},
                                "kouchou");
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("it is changed with --system")), qPrintable(refused.err));
        // Nothing the tool says holds the password.
        for (const Run &said : {changed, system, refused})
            QVERIFY(!(said.out + said.err).contains(QStringLiteral("kouchou")));
    }
};

// The tool is a separate process and the test builds no widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(ClassToolTest)
#include "test_classtool.moc"
