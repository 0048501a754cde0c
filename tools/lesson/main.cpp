// wordmill-lesson: writes, reads and checks lesson files.
//   wordmill-lesson encode SOURCE OUT.dat   readable UTF-8 source → stored lesson
//   wordmill-lesson decode FILE.dat         stored lesson → readable UTF-8 on stdout
//   wordmill-lesson check FILE…             checks sources or stored lessons

#include "shell/LessonFile.h"
#include "tools/lesson/LessonTool.h"

#include <QCoreApplication>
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

int usage()
{
    say(stderr, QStringLiteral("usage: wordmill-lesson encode SOURCE OUT.dat\n"
                               "       wordmill-lesson decode FILE.dat\n"
                               "       wordmill-lesson check FILE..."));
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 3 && args[0] == QStringLiteral("encode"))
        return encode(args[1], args[2]);
    if (args.size() == 2 && args[0] == QStringLiteral("decode"))
        return decode(args[1]);
    if (args.size() >= 2 && args[0] == QStringLiteral("check"))
        return check(args.mid(1));
    return usage();
}
