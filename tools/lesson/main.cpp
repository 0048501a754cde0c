// wordmill-lesson: writes, reads and checks lesson files.
//   wordmill-lesson encode SOURCE OUT.dat   readable UTF-8 source → stored lesson
//   wordmill-lesson decode FILE.dat         stored lesson → readable UTF-8 on stdout
//   wordmill-lesson check FILE…             checks sources or stored lessons
//   wordmill-lesson import LIST [--title T] [--keep-clashes]
//                                           takes a teacher's list in as the program does
//   wordmill-lesson --help | --version
// The command line is read by QCommandLineParser: an unknown option, or none
// of these forms, ends with the usage on stderr and exit status 2.

#include "lists/ListImporter.h"
#include "lists/ListReader.h"
#include "lists/ListStore.h"
#include "core/AppName.h"
#include "core/LessonFile.h"
#include "tools/lesson/LessonTool.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <map>
#include <optional>

namespace {

// All of the tool's output goes through here as UTF-8, one message a line.
void say(FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
}

// The program's folder (MDA/, the recording step, modules/): the tool's own
// in the build tree, the program's installed place seen from bin/ otherwise.
QString programFolder()
{
    // A folder MDA beside the executable marks the build tree; otherwise
    // WORDMILL_APP_DIR_FROM_BIN, a path relative to bin/ set when building, is joined on and
    // cleaned.
    const QString here = QCoreApplication::applicationDirPath();
    if (QFileInfo(here + QStringLiteral("/MDA")).isDir())
        return here;
    return QDir::cleanPath(here + QStringLiteral("/" WORDMILL_APP_DIR_FROM_BIN));
}

// The same text ends the --help output under "Commands:".
const QString kUsage = QStringLiteral("usage: wordmill-lesson encode SOURCE OUT.dat\n"
                                      "       wordmill-lesson decode FILE.dat\n"
                                      "       wordmill-lesson check FILE...\n"
                                      "       wordmill-lesson import LIST [--title T] [--keep-clashes]\n"
                                      "       wordmill-lesson --help | --version");

// The command line is none of the forms: exit status 2.
int usage()
{
    say(stderr, kUsage);
    return 2;
}

// Only the problems of reading the source stop it here, not the checkLesson rules; every failure
// gives status 1 and writes nothing to outPath.
int encode(const QString &sourcePath, const QString &outPath)
{
    const LessonText text = readLesson(sourcePath);
    if (!text.problems.isEmpty()) {
        for (const QString &problem : text.problems)
            say(stderr, problem);
        return 1;
    }
    // No bytes come back when some character has no CP932 form, as the message below tells the
    // user.
    const auto bytes = encodeLesson(text.words);
    if (!bytes) {
        say(stderr,
            QStringLiteral("%1: a character has no Shift_JIS (CP932) form; run check for details").arg(sourcePath));
        return 1;
    }
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed or
    // short write leaves any older outPath as it was.
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.commit()) {
        say(stderr, QStringLiteral("%1: cannot be written").arg(outPath));
        return 1;
    }
    return 0;
}

int decode(const QString &path)
{
    // Any read error stops before printing, so stdout gets either the whole lesson or nothing.
    const LessonRead read = readLessonFile(path);
    if (read.error) {
        say(stderr, QStringLiteral("%1: %2").arg(path, read.error->message()));
        return 1;
    }
    const QByteArray text = formatSource(read.words);
    // fwrite keeps the bytes exactly as formatSource made them, each line already ending in LF.
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    return 0;
}

// Problems from every file are collected before anything is printed; the status is 1 when there is
// any.
int check(const QStringList &paths)
{
    QStringList problems;
    std::map<QString, std::vector<WordEntry>> sources;
    std::map<QString, std::vector<WordEntry>> stored;
    for (const QString &path : paths) {
        // A file that cannot be read still goes through checkLesson with no words, so it can also
        // get a word-count or unknown-lesson problem.
        LessonText text = readLesson(path);
        problems += text.problems;
        const QString name = QFileInfo(path).fileName();
        problems += checkLesson(name, text.words);
        // Sources and stored lessons form two groups for the rules across lessons, so a .txt and
        // the .dat made from it are never compared with each other.
        if (path.endsWith(QStringLiteral(".dat"))) {
            stored[name] = std::move(text.words);
        } else {
            // What the build would write must read back as the same words.
            if (const auto bytes = encodeLesson(text.words)) {
                const LessonRead back = parseLesson(*bytes, name);
                // Same means an equal count and every meaning and spelling equal in order; an
                // error while reading back counts as not the same. When encodeLesson gives no
                // bytes, no comparison is made.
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

// Tells in English what the import finds and answers its questions from the
// command line: the title from --title (else the file's name), clashes kept
// only with --keep-clashes, a list of the same title replaced.
class TerminalFront final : public ImportFront {
public:
    // The answers are fixed when the front is made, so every question of the importer is answered
    // at once inside the call, without waiting for input.
    TerminalFront(QString title, bool keepClashes) : title_(std::move(title)), keepClashes_(keepClashes) {}

    // Words with their source rows and the notes go to stdout; problems and clashes go to stderr,
    // clashes marked "kept: " when --keep-clashes was given. rows is read at the same index as
    // words.
    void listRead(const ReadList &list) override
    {
        if (!list.words.empty()) {
            say(stdout, QStringLiteral("%1: %2 word(s) found (meanings in column %3, spellings in column %4), "
                                       "%5 leading row(s) skipped")
                            .arg(list.fileName)
                            .arg(list.words.size())
                            .arg(list.meaningColumn, list.spellingColumn)
                            .arg(list.skippedRows));
            for (std::size_t i = 0; i < list.words.size(); ++i)
                say(stdout, QStringLiteral("  row %1: %2\t%3")
                                .arg(list.rows[i])
                                .arg(list.words[i].Meaning, list.words[i].Spelling));
        }
        for (const ListRemark &note : list.notes)
            say(stdout, QStringLiteral("note: ") + rowText(note));
        for (const ListRemark &problem : list.problems)
            say(stderr, rowText(problem));
        for (const ListRemark &clash : list.clashes)
            say(stderr, (keepClashes_ ? QStringLiteral("kept: ") : QString()) + rowText(clash));
    }
    void chooseTitle(const ReadList &, const QString &offered, int,
                     std::function<void(std::optional<QString>)> answer) override
    {
        // An empty --title takes the title the importer offers; the answer always holds a value,
        // so the title step is never cancelled from here.
        answer(title_.isEmpty() ? offered : title_);
    }
    void confirmClashes(const ReadList &list, std::function<void(bool)> answer) override
    {
        // Without --keep-clashes the message says why nothing is stored before false is answered.
        if (!keepClashes_)
            say(stderr,
                QStringLiteral("%1: two meanings share a sense; give --keep-clashes to keep them, nothing stored")
                    .arg(list.fileName));
        answer(keepClashes_);
    }
    // A list under the same title is always replaced.
    void confirmReplace(const QString &, std::function<void(bool)> answer) override { answer(true); }
    void voicesProgress(int done, int total) override
    {
        // A call with done 0 prints nothing, so the first line reads "recording 1 of N".
        if (done > 0)
            say(stdout, QStringLiteral("recording %1 of %2").arg(done).arg(total));
    }
    // The terminal never stops the recordings half way.
    void confirmKeepSilent(const QStringList &, std::function<void(bool)> answer) override { answer(true); }

    static QString rowText(const ListRemark &remark)
    {
        // A remark whose row is not positive is printed without a row prefix.
        return remark.row > 0 ? QStringLiteral("row %1: %2").arg(remark.row).arg(remark.english) : remark.english;
    }

private:
    QString title_;
    bool keepClashes_;
};

// What the import came to, said on the terminal; the exit status.
int importEnded(const ImportResult &result, const QString &storeFolder)
{
    // Every outcome but Stored returns 1; Declined and Interrupted print nothing here.
    switch (result.outcome) {
    case ImportResult::Outcome::Refused:
        say(stderr, QStringLiteral("%1: refused, nothing stored").arg(result.list.fileName));
        return 1;
    case ImportResult::Outcome::Declined:
    case ImportResult::Outcome::Interrupted:
        return 1;
    case ImportResult::Outcome::BadTitle:
    case ImportResult::Outcome::Failed:
        say(stderr, result.problem.english);
        return 1;
    case ImportResult::Outcome::Stored:
        break;
    }
    // Words left without a recording are only a warning: a stored list still ends with status 0.
    if (!result.silent.isEmpty()) {
        say(stderr, QStringLiteral("no recording for: %1").arg(result.silent.join(QStringLiteral(", "))));
        if (!result.missingPackages.isEmpty())
            say(stderr, QStringLiteral("install the Debian package(s) %1 to give new words a voice")
                            .arg(result.missingPackages.join(QStringLiteral(", "))));
    }
    // made() gives the count of new recordings shown at the end of the line.
    say(stdout, QStringLiteral("stored as \"%1\" (%2, id %3) in %4, %5 new recording(s)")
                    .arg(result.title, result.slot, result.key, storeFolder)
                    .arg(result.made()));
    return 0;
}

// Reads, checks, stores and gives voices to a teacher's list as the
// program's 単語リストを読み込む… does (lists/ListImporter), saying in
// English what it found.
int import(const QString &path, const QString &title, bool keepClashes)
{
    TerminalFront front(title, keepClashes);
    ListImporter importer(ListStore(), programFolder(), front);
    std::optional<int> status;
    // The lambda holds status and importer by reference; both live until this function returns,
    // and the connection goes with the importer.
    QObject::connect(&importer, &ListImporter::finished, &importer, [&](const ImportResult &result) {
        status = importEnded(result, importer.store().folder());
        QCoreApplication::exit(*status);
    });
    // If finished was already emitted during start, status is set and exec is skipped, since
    // QCoreApplication::exit has no effect while no event loop is running and exec would then
    // never return.
    importer.start(path);
    // The spoken words are made by processes whose ends arrive in the
    // application's event loop.
    if (!status)
        QCoreApplication::exec();
    // If the loop ends without finished having set a status, the import counts as failed.
    return status.value_or(1);
}

}  // namespace

int main(int argc, char *argv[])
{
    // The application object must exist before arguments() is read and before the importer runs
    // its event loop.
    QCoreApplication application(argc, argv);
    nameApplication();
    QCoreApplication::setApplicationVersion(QStringLiteral(WORDMILL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes, reads and checks Wordmill lesson files, and takes "
                                                    "a teacher's own word list in."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and the commands."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Shows the version."));
    const QCommandLineOption title(QStringLiteral("title"),
                                   QStringLiteral("import: the title to keep the list under (else the file's name)."),
                                   QStringLiteral("T"));
    const QCommandLineOption keepClashes(QStringLiteral("keep-clashes"),
                                         QStringLiteral("import: keep a list in which two meanings share a sense."));
    parser.addOptions({help, version, title, keepClashes});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("encode, decode, check or import."));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("What the command works on."),
                                 QStringLiteral("FILE..."));
    // parse, unlike process, leaves an error to the tool, so an unknown option ends in the usage
    // with status 2.
    if (!parser.parse(QCoreApplication::arguments())) {
        say(stderr, QStringLiteral("wordmill-lesson: %1").arg(parser.errorText()));
        return usage();
    }
    // --help and --version are handled before any command, so they win over whatever else is
    // given.
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        say(stdout, QStringLiteral("\nCommands:\n") + kUsage);
        return 0;
    }
    if (parser.isSet(version)) {
        say(stdout, QStringLiteral("wordmill-lesson %1").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    // --title and --keep-clashes belong only to import; given with any other form they make the
    // command line invalid.
    const bool importOptions = parser.isSet(title) || parser.isSet(keepClashes);
    if (args.size() == 2 && args[0] == QStringLiteral("import"))
        return import(args[1], parser.value(title), parser.isSet(keepClashes));
    if (importOptions)
        return usage();
    // encode takes exactly a source and an output path.
    if (args.size() == 3 && args[0] == QStringLiteral("encode"))
        return encode(args[1], args[2]);
    if (args.size() == 2 && args[0] == QStringLiteral("decode"))
        return decode(args[1]);
    // check takes one or more files, all passed on together so the rules across lessons can
    // compare them.
    if (args.size() >= 2 && args[0] == QStringLiteral("check"))
        return check(args.mid(1));
    return usage();
}
