// Every fuzzer seed and every input that ever made a fuzzer fail, run
// through the same checks in the ordinary build: a stored lesson either loads
// whole or leaves the lesson in memory alone with a Japanese message, and a
// lesson source reads, prints and encodes consistently, and a teacher's list
// splits, finds its columns and checks its rows consistently.

#include "fuzz/LessonChecks.h"
#include "fuzz/ListChecks.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void addFilesOf(const QString &target)
{
    QTest::addColumn<QString>("path");
    int rows = 0;
    for (const QString &folder : {QStringLiteral(WORDMILL_SOURCE_DIR "/tests/fuzz/corpus/") + target,
                                  QStringLiteral(WORDMILL_SOURCE_DIR "/tests/fixtures/fuzz/") + target}) {
        QDirIterator files(folder, QDir::Files);
        while (files.hasNext()) {
            const QString path = files.next();
            QTest::newRow(qPrintable(QDir(WORDMILL_SOURCE_DIR).relativeFilePath(path))) << path;
            ++rows;
        }
    }
    QVERIFY2(rows > 0, qPrintable("no seeds for " + target));
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

}  // namespace

class FuzzInputsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dataDir;

private slots:
    void storedLessonsLoadWholeOrNotAtAll_data() { addFilesOf(QStringLiteral("lesson_file")); }

    void storedLessonsLoadWholeOrNotAtAll()
    {
        QFETCH(QString, path);
        QVERIFY(QFileInfo(path).isFile());
        const QString failure = lessonchecks::checkStoredLesson(contentsOf(path), dataDir.path());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void lessonSourcesStayConsistent_data() { addFilesOf(QStringLiteral("lesson_source")); }

    void lessonSourcesStayConsistent()
    {
        QFETCH(QString, path);
        QVERIFY(QFileInfo(path).isFile());
        const QString failure = lessonchecks::checkLessonSource(contentsOf(path));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void listsReadConsistently_data() { addFilesOf(QStringLiteral("list_text")); }

    void listsReadConsistently()
    {
        QFETCH(QString, path);
        QVERIFY(QFileInfo(path).isFile());
        const QString failure = listchecks::checkListBytes(contentsOf(path));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QTEST_APPLESS_MAIN(FuzzInputsTest)
#include "test_fuzz_inputs.moc"
