// wordmill-lesson: writes, reads and checks lesson files.
//   wordmill-lesson encode SOURCE OUT.dat   readable UTF-8 source → stored lesson
//   wordmill-lesson decode FILE.dat         stored lesson → readable UTF-8 on stdout
//   wordmill-lesson check FILE…             checks sources or stored lessons
//   wordmill-lesson import LIST [--title T] [--keep-clashes]
//                                           takes a teacher's list in as the program does

#include "lists/ListImport.h"
#include "lists/ListReader.h"
#include "lists/ListStore.h"
#include "lists/WordRecorder.h"
#include "core/AppName.h"
#include "core/LessonFile.h"
#include "tools/lesson/LessonTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <map>

namespace {

void say(FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
}

// The program's folder (MDA/, the recording step, modules/): the tool's own
// in the build tree, the program's installed place seen from bin/ otherwise.
QString programFolder()
{
    const QString here = QCoreApplication::applicationDirPath();
    if (QFileInfo(here + QStringLiteral("/MDA")).isDir())
        return here;
    return QDir::cleanPath(here + QStringLiteral("/" WORDMILL_APP_DIR_FROM_BIN));
}

int usage()
{
    say(stderr, QStringLiteral("usage: wordmill-lesson encode SOURCE OUT.dat\n"
                               "       wordmill-lesson decode FILE.dat\n"
                               "       wordmill-lesson check FILE...\n"
                               "       wordmill-lesson import LIST [--title T] [--keep-clashes]"));
    return 2;
}

int encode(const QString &sourcePath, const QString &outPath)
{
    const LessonText text = readLesson(sourcePath);
    if (!text.problems.isEmpty()) {
        for (const QString &problem : text.problems)
            say(stderr, problem);
        return 1;
    }
    const auto bytes = encodeLesson(text.words);
    if (!bytes) {
        say(stderr, QStringLiteral("%1: a character has no Shift_JIS (CP932) form; run check for details")
                        .arg(sourcePath));
        return 1;
    }
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.commit()) {
        say(stderr, QStringLiteral("%1: cannot be written").arg(outPath));
        return 1;
    }
    return 0;
}

int decode(const QString &path)
{
    const LessonRead read = readLessonFile(path);
    if (read.error) {
        say(stderr, QStringLiteral("%1: %2").arg(path, read.error->message()));
        return 1;
    }
    const QByteArray text = formatSource(read.words);
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    return 0;
}

int check(const QStringList &paths)
{
    QStringList problems;
    std::map<QString, std::vector<WordEntry>> sources;
    std::map<QString, std::vector<WordEntry>> stored;
    for (const QString &path : paths) {
        LessonText text = readLesson(path);
        problems += text.problems;
        const QString name = QFileInfo(path).fileName();
        problems += checkLesson(name, text.words);
        if (path.endsWith(QStringLiteral(".dat"))) {
            stored[name] = std::move(text.words);
        } else {
            // What the build would write must read back as the same words.
            if (const auto bytes = encodeLesson(text.words)) {
                const LessonRead back = parseLesson(*bytes, name);
                bool same = !back.error && back.words.size() == text.words.size();
                for (std::size_t i = 0; same && i < text.words.size(); ++i)
                    same = back.words[i].Meaning == text.words[i].Meaning
                        && back.words[i].Spelling == text.words[i].Spelling;
                if (!same)
                    problems << QStringLiteral("%1: does not read back unchanged once encoded").arg(name);
            }
            sources[name] = std::move(text.words);
        }
    }
    problems += checkAcrossLessons(sources);
    problems += checkAcrossLessons(stored);
    for (const QString &problem : problems)
        say(stderr, problem);
    if (problems.isEmpty())
        say(stdout, QStringLiteral("%1 lesson file(s) checked: all well").arg(paths.size()));
    return problems.isEmpty() ? 0 : 1;
}

// Reads, checks, stores and records a teacher's list as the program's
// 単語リストを読み込む… does, saying in English what it found.
int import(const QStringList &args)
{
    QString path, title;
    bool keepClashes = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--title") && i + 1 < args.size())
            title = args[++i];
        else if (args[i] == QStringLiteral("--keep-clashes"))
            keepClashes = true;
        else if (path.isEmpty() && !args[i].startsWith(QStringLiteral("--")))
            path = args[i];
        else
            return usage();
    }
    if (path.isEmpty())
        return usage();

    const QString appDir = programFolder();
    const ReadList list = readListFile(path, appDir);
    const auto rowText = [](const ListRemark &remark) {
        return remark.row > 0 ? QStringLiteral("row %1: %2").arg(remark.row).arg(remark.english) : remark.english;
    };
    if (!list.words.empty()) {
        say(stdout, QStringLiteral("%1: %2 word(s) found (meanings in column %3, spellings in column %4), "
                                   "%5 leading row(s) skipped")
                        .arg(list.fileName)
                        .arg(list.words.size())
                        .arg(list.meaningColumn, list.spellingColumn)
                        .arg(list.skippedRows));
        for (std::size_t i = 0; i < list.words.size(); ++i)
            say(stdout, QStringLiteral("  row %1: %2\t%3").arg(list.rows[i]).arg(list.words[i].Meaning, list.words[i].Spelling));
    }
    for (const ListRemark &note : list.notes)
        say(stdout, QStringLiteral("note: ") + rowText(note));
    for (const ListRemark &problem : list.problems)
        say(stderr, rowText(problem));
    for (const ListRemark &clash : list.clashes)
        say(stderr, (keepClashes ? QStringLiteral("kept: ") : QString()) + rowText(clash));
    if (list.refused()) {
        say(stderr, QStringLiteral("%1: refused, nothing stored").arg(list.fileName));
        return 1;
    }
    if (!list.clashes.empty() && !keepClashes) {
        say(stderr, QStringLiteral("%1: two meanings share a sense; give --keep-clashes to keep them, nothing stored")
                        .arg(list.fileName));
        return 1;
    }
    if (title.isEmpty())
        title = titleFromFileName(list.fileName);
    if (fitTitle(title) != title.simplified() || title.simplified().isEmpty()) {
        say(stderr, QStringLiteral("the title \"%1\" does not fit: at most %2 full-width characters")
                        .arg(title)
                        .arg(kWidestTitleHalves / 2));
        return 1;
    }
    title = title.simplified();

    ListStore store;
    const QString key = store.reserveKey();
    if (key.isEmpty()) {
        say(stderr, QStringLiteral("%1: cannot be written").arg(store.folder()));
        return 1;
    }
    const QStringList toRecord = spellingsToRecord(list.words, appDir + QStringLiteral("/MDA/"));
    const QStringList missing = toRecord.isEmpty() ? QStringList() : WordRecorder::missingPackages();
    QStringList silent = toRecord;
    if (missing.isEmpty() && !toRecord.isEmpty()) {
        WordRecorder recorder(WordRecorder::findScript(appDir), store.soundFolder(key), 2);
        QObject::connect(&recorder, &WordRecorder::progress, [](int done, int total) {
            say(stdout, QStringLiteral("recording %1 of %2").arg(done).arg(total));
        });
        recorder.runToEnd(toRecord);
        silent = recorder.failed();
    }
    QString error;
    if (!store.store(key, title, list.fileName, list.words, &error)) {
        store.release(key);
        say(stderr, QStringLiteral("%1: cannot be stored").arg(store.folder()));
        return 1;
    }
    if (!silent.isEmpty()) {
        say(stderr, QStringLiteral("no recording for: %1").arg(silent.join(QStringLiteral(", "))));
        if (!missing.isEmpty())
            say(stderr, QStringLiteral("install the Debian package(s) %1 to give new words a voice")
                            .arg(missing.join(QStringLiteral(", "))));
    }
    say(stdout, QStringLiteral("stored as \"%1\" (%2) in %3, %4 new recording(s)")
                    .arg(title, key, store.folder())
                    .arg(toRecord.size() - silent.size()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    nameApplication();
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 3 && args[0] == QStringLiteral("encode"))
        return encode(args[1], args[2]);
    if (args.size() == 2 && args[0] == QStringLiteral("decode"))
        return decode(args[1]);
    if (args.size() >= 2 && args[0] == QStringLiteral("check"))
        return check(args.mid(1));
    if (args.size() >= 2 && args[0] == QStringLiteral("import"))
        return import(args.mid(1));
    return usage();
}
