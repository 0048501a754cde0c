// wordmill-lesson as a teacher runs it: its command line (read by
// QCommandLineParser: help, version, unknown options, the forms of every
// command) and `import`, which takes a list in through the same importer as
// the program's menu, saying in English what the menu says in Japanese.

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The tool's path is fixed at build time from WORDMILL_BUILD_DIR, so the tool must already be
// built in that folder.
const QString kTool = QStringLiteral(WORDMILL_BUILD_DIR "/wordmill-lesson");

// status stays -1 when the tool did not finish, so any expected exit status then fails to match.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

}  // namespace

// Every run points XDG_DATA_HOME at dataHome, so the tool keeps its lists under a temporary
// Wordmill/lists folder and never in the user's own data folder. List files are written into files
// and passed to the tool by path.
class LessonToolTest : public QObject {
    Q_OBJECT

    QTemporaryDir dataHome;  // the user's data folder, where lists are kept
    QTemporaryDir files;     // the teacher's files

    QString listsFolder() const { return dataHome.filePath(QStringLiteral("Wordmill/lists")); }

    // The system environment is copied and only XDG_DATA_HOME is replaced. After 60000 ms without
    // finishing, an empty Run is returned with status -1 and no output. Both streams are decoded
    // as UTF-8 so Japanese messages compare as text.
    Run run(const QStringList &arguments)
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
        tool.setProcessEnvironment(environment);
        tool.start(kTool, arguments);
        if (!tool.waitForFinished(60000))
            return {};
        return Run{tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
                   QString::fromUtf8(tool.readAllStandardError())};
    }

    // Returns the full path of the written file, or an empty string if it cannot be opened. An
    // empty path is then passed to the tool as an argument as it stands.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(files.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return file.fileName();
    }

    // Counts the entries of the "lists" array in index.json. A missing index gives 0, and so does
    // JSON that does not parse, because the empty document yields an empty object.
    int storedLists() const
    {
        QFile index(listsFolder() + QStringLiteral("/index.json"));
        if (!index.open(QIODevice::ReadOnly))
            return 0;
        return static_cast<int>(
            QJsonDocument::fromJson(index.readAll()).object().value(QStringLiteral("lists")).toArray().size());
    }

private slots:
    // init runs before each test function and each of its data rows, so every count of stored
    // lists starts from an empty store.
    void init() { QDir(listsFolder()).removeRecursively(); }

    // Help and version exit with 0, malformed command lines with 2, and an unreadable file with 1.
    // An empty expected string matches any output, since every string contains the empty one.
    void readsItsCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");  // a part of standard output
        QTest::addColumn<QString>("err");  // a part of standard error
        QTest::newRow("--help") << QStringList{"--help"} << 0
                                << "wordmill-lesson import LIST [--title T] [--keep-clashes]"
                                << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "--keep-clashes"
                            << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "wordmill-lesson 1.0"
                                   << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                        << "Unknown option 'bogus'";
        // An option after a command's arguments is still checked and refused.
        QTest::newRow("unknown option after a command") << QStringList{"check", "a.txt", "--fast"} << 2 << ""
                                                        << "Unknown option 'fast'";
        QTest::newRow("nothing") << QStringList{} << 2 << ""
                                 << "usage: wordmill-lesson encode";
        QTest::newRow("unknown command") << QStringList{"make", "a"} << 2 << ""
                                         << "usage:";
        QTest::newRow("encode without its output") << QStringList{"encode", "a.txt"} << 2 << ""
                                                   << "usage:";
        QTest::newRow("decode of two files") << QStringList{"decode", "a.dat", "b.dat"} << 2 << ""
                                             << "usage:";
        QTest::newRow("check of nothing") << QStringList{"check"} << 2 << ""
                                          << "usage:";
        QTest::newRow("import of nothing") << QStringList{"import"} << 2 << ""
                                           << "usage:";
        QTest::newRow("import of two lists") << QStringList{"import", "a.csv", "b.csv"} << 2 << ""
                                             << "usage:";
        QTest::newRow("--title without its title") << QStringList{"import", "a.csv", "--title"} << 2 << ""
                                                   << "Missing value after '--title'";
        QTest::newRow("--title for decode") << QStringList{"decode", "a.dat", "--title", "T"} << 2 << ""
                                            << "usage:";
        // The command line itself is well formed here, so the status is 1 rather than 2, and the
        // error names the file.
        QTest::newRow("a file that is not there") << QStringList{"decode", "/nonexistent/a.dat"} << 1 << ""
                                                  << "a.dat";
    }
    void readsItsCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Run result = run(arguments);
        QCOMPARE(result.status, status);
        // On failure the whole of the stream is printed, not only the part that was looked for.
        QVERIFY2(result.out.contains(out), qPrintable(result.out));
        QVERIFY2(result.err.contains(err), qPrintable(result.err));
    }

    // Words with shipped recordings only, so no spoken word is made here.
    void importsAsTheMenuDoes_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("said");  // a part of what the tool says (stdout and stderr)
        // A stored list is reported with its title, its slot (L1 for the first list) and its id.
        QTest::newRow("taken in") << QByteArray("dog,犬\nbook,本\n") << QStringList{"--title", "Unit 1"} << 0 << 1
                                  << "stored as \"Unit 1\" (L1, id ";
        QTest::newRow("--title=") << QByteArray("dog,犬\n") << QStringList{"--title=Unit 2"} << 0 << 1
                                  << "stored as \"Unit 2\" (L1, id ";
        // With no --title the file's base name, "list" from list.csv, becomes the title.
        QTest::newRow("the file's name as the title")
            << QByteArray("dog,犬\n") << QStringList{} << 0 << 1 << "stored as \"list\" (L1, id ";
        QTest::newRow("a wave dash folded, said") << QByteArray("dog,\u301Cの犬\n") << QStringList{} << 0 << 1
                                                  << "note: marks such as the wave dash changed to forms this program "
                                                     "can keep (row 1)";
        // One row the importer refuses makes the whole list fail, with exit status 1 and nothing
        // stored.
        QTest::newRow("refused, by row") << QByteArray("dog,犬\nand/or,または\n") << QStringList{} << 1 << 0
                                         << "list.csv: refused, nothing stored";
        // Both words have the meaning 犬. Without --keep-clashes the clash refuses the list; with
        // it the list is kept and the clash is reported by row.
        QTest::newRow("a clash refused") << QByteArray("dog,犬\nbook,犬\n") << QStringList{} << 1 << 0
                                         << "give --keep-clashes to keep them, nothing stored";
        QTest::newRow("a clash kept") << QByteArray("dog,犬\nbook,犬\n") << QStringList{"--keep-clashes"} << 0 << 1
                                      << "kept: row 2: shares the sense";
        // The title has 15 full-width characters against a limit of 9.
        QTest::newRow("a title too wide")
            << QByteArray("dog,犬\n") << QStringList{"--title", "とても長い題名の単語リストです"} << 1 << 0
            << "does not fit: at most 9 full-width characters";
        // The rule the menu's preview has always had, now the tool's too.
        QTest::newRow("a title Shift_JIS cannot keep") << QByteArray("dog,犬\n") << QStringList{"--title", "犬🐶"} << 1
                                                       << 0 << "holds a character Shift_JIS (CP932) cannot keep";
    }
    void importsAsTheMenuDoes()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(int, stored);
        QFETCH(QString, said);
        const Run result =
            run(QStringList{QStringLiteral("import"), write(QStringLiteral("list.csv"), list)} + options);
        QCOMPARE(result.status, status);
        // A message may come on either stream, so both are searched together.
        QVERIFY2((result.out + result.err).contains(said), qPrintable(result.out + result.err));
        QCOMPARE(storedLists(), stored);
        // Nothing of a list not taken in is left in the store.
        if (stored == 0) {
            const QStringList left = QDir(listsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            QVERIFY2(left.isEmpty() || left == QStringList{QStringLiteral("index.json")}, qPrintable(left.join(u',')));
        }
    }

    // A list with the title of a kept one replaces it, as the menu does
    // once the teacher says yes, in a new slot under the same id.
    void theSameTitleReplaces()
    {
        const QString path = write(QStringLiteral("list.csv"), "dog,犬\n");
        const Run first = run({QStringLiteral("import"), path});
        QCOMPARE(first.status, 0);
        // The id is taken as 36 characters of lowercase hex digits and hyphens, so that the second
        // import can be checked against it.
        const QRegularExpressionMatch stored =
            QRegularExpression(QStringLiteral("stored as \"list\" \\(L1, id ([0-9a-f-]{36})\\)")).match(first.out);
        QVERIFY2(stored.hasMatch(), qPrintable(first.out));
        const Run again = run({QStringLiteral("import"), path});
        QCOMPARE(again.status, 0);
        // The second import goes to slot L2 but keeps the first import's id.
        QVERIFY2(again.out.contains(QStringLiteral("stored as \"list\" (L2, id %1)").arg(stored.captured(1))),
                 qPrintable(again.out));
        QCOMPARE(storedLists(), 1);
        // The old slot's folder is removed once the list has moved to L2.
        QVERIFY(!QFileInfo::exists(listsFolder() + QStringLiteral("/L1")));
    }

    // A store that cannot be written says where, and keeps nothing.
    void aStoreFailureSaysWhy()
    {
        // A directory named index.json stops the tool from writing its index file at that path.
        QVERIFY(QDir().mkpath(listsFolder() + QStringLiteral("/index.json")));
        const Run result = run({QStringLiteral("import"), write(QStringLiteral("list.csv"), "dog,犬\n")});
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains(listsFolder() + QStringLiteral(": cannot be written")), qPrintable(result.err));
        // The failed import leaves that directory as the only entry and adds no slot folder.
        QCOMPARE(QDir(listsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("index.json")});
    }
};

// Makes a QCoreApplication without any GUI, which is enough for QProcess.
QTEST_GUILESS_MAIN(LessonToolTest)
#include "test_lessontool.moc"
