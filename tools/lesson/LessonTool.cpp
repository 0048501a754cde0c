/*
 * Turns lesson sources (UTF-8, one "meaning<TAB>spelling" a line) into WordEntry lists and back,
 * reads either such a source or a stored .dat lesson, and turns the faults of the shared word
 * rules into English problem lines that name the file and the line or word. parseSource and
 * readLesson collect problems instead of stopping, so a caller sees every bad line at once.
 * checkLesson then applies the rules for one lesson and checkAcrossLessons the rules that compare
 * spellings and glosses between lessons. sharedSenseProblems and meaningWidthProblems run
 * checkWords again and each keep one fault kind.
 */
#include "tools/lesson/LessonTool.h"

#include "core/SoundFiles.h"
#include "core/Cp932.h"
#include "core/LessonFile.h"
#include "core/MenuTables.h"
#include "core/WordRules.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Word numbers are 1-based, as describe and bareParticleProblems pass them.
QString where(const QString &fileName, int word)
{
    return QStringLiteral("%1: word %2").arg(fileName).arg(word);
}

}  // namespace

// A bad line is reported and skipped while the good lines still become words, so the result can
// hold both words and problems; lines are counted from 1 in messages.
LessonText parseSource(const QByteArray &utf8, const QString &fileName)
{
    LessonText text;
    const QString all = QString::fromUtf8(utf8);
    // QString::fromUtf8 replaces invalid sequences, so encoding back differs from the input
    // exactly when some byte was not valid UTF-8; parsing still goes on after the problem is
    // noted.
    if (all.toUtf8() != utf8)
        text.problems << QStringLiteral("%1: not valid UTF-8 text").arg(fileName);
    QStringList lines = all.split(QLatin1Char('\n'));
    // A final newline leaves one empty string after split; dropping only that one keeps "a\tb\n" a
    // single line, while an empty line anywhere else still fails the field count below.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Only one trailing CR, as a CRLF file has, is dropped here.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A field cannot keep a carriage return: "decode" ends every line in a
        // bare LF, so one at the end of a spelling would not survive printing
        // and reading back, and one inside a field is no part of a word.
        if (line.contains(QLatin1Char('\r'))) {
            text.problems << QStringLiteral("%1: line %2 holds a carriage return inside it").arg(fileName).arg(i + 1);
            continue;
        }
        const QStringList fields = line.split(QLatin1Char('\t'));
        // split keeps empty parts, so "x\t" gives two fields with an empty spelling and passes
        // here; empty fields are left to checkLesson. Example: "a\tb\tc" has 3 fields and is
        // reported as 2 TABs.
        if (fields.size() != 2) {
            text.problems << QStringLiteral("%1: line %2 should be a meaning and a spelling split by one TAB, "
                                            "but has %3 TAB(s)")
                                 .arg(fileName)
                                 .arg(i + 1)
                                 .arg(fields.size() - 1);
            continue;
        }
        text.words.push_back(WordEntry{fields[0], fields[1]});
    }
    return text;
}

// Each word ends in a bare LF, so for words holding no TAB, CR or LF the output parses back
// through parseSource to the same list.
QByteArray formatSource(const std::vector<WordEntry> &words)
{
    QByteArray out;
    for (const WordEntry &word : words)
        out += word.Meaning.toUtf8() + '\t' + word.Spelling.toUtf8() + '\n';
    return out;
}

LessonText readLesson(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    // The choice goes only by the ".dat" suffix, matched case-sensitively; every other name is
    // parsed as a source.
    if (path.endsWith(QStringLiteral(".dat"))) {
        LessonRead read = readLessonFile(path);
        // Whatever words readLessonFile returns are kept, even when it also reports an error.
        LessonText text{std::move(read.words), {}};
        if (read.error)
            text.problems << QStringLiteral("%1: %2").arg(fileName, read.error->message());
        return text;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LessonText{{}, {QStringLiteral("%1: cannot be read").arg(path)}};
    return parseSource(file.readAll(), fileName);
}

// An empty string means the spelling has no fault.
QString spellingProblem(const QString &spelling)
{
    const auto fault = spellingFault(spelling);
    return fault ? fault->english() : QString();
}

namespace {

// A SharedSense fault carries two 1-based word numbers, other and word, and the shared sense in
// detail; both index words after subtracting 1, so they must lie in 1..words.size(). Every other
// kind is named by fault.word alone.
QString describe(const QString &fileName, const std::vector<WordEntry> &words, const WordFault &fault)
{
    if (fault.kind == WordFault::Kind::SharedSense)
        return QStringLiteral("%1: words %2 and %3 (\"%4\", \"%5\") share the sense \"%6\"; "
                              "the test shows only the meaning, so both would fit")
            .arg(fileName)
            .arg(fault.other)
            .arg(fault.word)
            .arg(words[static_cast<std::size_t>(fault.other) - 1].Spelling,
                 words[static_cast<std::size_t>(fault.word) - 1].Spelling, fault.detail);
    return where(fileName, fault.word) + QStringLiteral(": ") + fault.english();
}

}  // namespace

QStringList checkLesson(const QString &fileName, const std::vector<WordEntry> &words)
{
    QStringList problems;
    // completeBaseName drops only the last suffix, so "L3.txt" and "L3.dat" both look up the menu
    // lesson "L3".
    const QString key = QFileInfo(fileName).completeBaseName();
    if (const auto lesson = lessonByKey(key)) {
        // A file whose key is no menu lesson gets the unknown-lesson problem instead of a count
        // check.
        if (static_cast<int>(words.size()) != lesson->wordCount)
            problems << QStringLiteral("%1: has %2 words, but its menu caption \"%3\" promises %4")
                            .arg(fileName)
                            .arg(words.size())
                            .arg(lesson->caption)
                            .arg(lesson->wordCount);
    } else {
        problems << QStringLiteral("%1: no lesson of the menu is called %2").arg(fileName, key);
    }
    // This bound is checked whether or not a menu lesson was found.
    if (static_cast<int>(words.size()) > WordTable::kMaxWords)
        problems << QStringLiteral("%1: has %2 words; a lesson holds at most %3")
                        .arg(fileName)
                        .arg(words.size())
                        .arg(WordTable::kMaxWords);
    // checkWords runs the WordSet::Lesson rules once here; the particle rule is added after its
    // faults.
    for (const WordFault &fault : checkWords(words, WordSet::Lesson))
        problems << describe(fileName, words, fault);
    problems += bareParticleProblems(fileName, words);
    return problems;
}

// Identical spellings in several lessons are not reported here; only forms equal after toLower but
// different as written.
QStringList checkAcrossLessons(const std::map<QString, std::vector<WordEntry>> &lessons)
{
    QStringList problems;
    // lower-case form -> first spelling seen and where
    std::map<QString, std::pair<QString, QString>> firstSeen;
    for (const auto &[fileName, words] : lessons) {
        for (const WordEntry &word : words) {
            const QString folded = word.Spelling.toLower();
            // try_emplace leaves an existing entry as it is, and the map visits files by name, so
            // the first sighting wins: "Apple" in a.txt then "apple" in b.txt reports b.txt
            // against a.txt, and a later "APPLE" is also compared with "Apple".
            auto [it, inserted] = firstSeen.try_emplace(folded, word.Spelling, fileName);
            if (!inserted && it->second.first != word.Spelling)
                problems << QStringLiteral("%1: \"%2\" differs from \"%3\" in %4 only in letter case; "
                                           "their sound files would collide")
                                .arg(fileName, word.Spelling, it->second.first, it->second.second);
        }
    }
    problems += unevenNoteProblems(lessons);
    return problems;
}

namespace {

// A sense with its bracketed notes left out: "(原形)~である" -> "~である". The
// senses come folded (NFKC), so full-width brackets are half-width here.
QString withoutNotes(const QString &sense)
{
    QString bare;
    // depth counts nesting, so "(a(b))c" keeps only "c"; a ')' with no open bracket stays as text,
    // and an unclosed '(' drops everything after it.
    int depth = 0;
    for (QChar ch : sense) {
        if (ch == QLatin1Char('(')) {
            ++depth;
        } else if (ch == QLatin1Char(')') && depth > 0) {
            --depth;
        } else if (depth == 0) {
            bare += ch;
        }
    }
    // simplified trims and collapses whitespace, so spaces left around a removed note do not tell
    // two senses apart.
    return bare.simplified();
}

}  // namespace

// Every spelling seen in more than one lesson is checked pairwise, so a word in three lessons can
// give a problem for each pair of them.
QStringList unevenNoteProblems(const std::map<QString, std::vector<WordEntry>> &lessons)
{
    // spelling -> every lesson that holds it, with its meaning there
    std::map<QString, std::vector<std::pair<QString, QString>>> glosses;
    for (const auto &[fileName, words] : lessons) {
        for (const WordEntry &word : words)
            glosses[word.Spelling].push_back({fileName, word.Meaning});
    }
    QStringList problems;
    for (const auto &[spelling, seen] : glosses) {
        for (std::size_t a = 0; a < seen.size(); ++a) {
            // The senses of the earlier sighting are split once per a and reused for each later b.
            const QStringList senses = meaningSenses(seen[a].second);
            for (std::size_t b = a + 1; b < seen.size(); ++b) {
                // A spelling twice in one lesson is the repeat rule's matter.
                if (seen[a].first == seen[b].first)
                    continue;
                // A pair is reported when the two senses differ as text but are equal with notes
                // left out; "(原形)~である" against "~である" is reported, two identical senses are not.
                for (const QString &other : meaningSenses(seen[b].second)) {
                    const QString bare = withoutNotes(other);
                    // A sense that is nothing but notes leaves nothing to compare and would
                    // otherwise match every other such sense.
                    if (bare.isEmpty())
                        continue;
                    for (const QString &sense : senses) {
                        if (sense != other && withoutNotes(sense) == bare)
                            problems << QStringLiteral("%1: \"%2\" has the sense \"%3\" where %4 gives it as \"%5\"; "
                                                       "a word met in two lessons needs the same notes in both")
                                            .arg(seen[a].first, spelling, sense, seen[b].first, other);
                    }
                }
            }
        }
    }
    return problems;
}

QStringList sharedSenseProblems(const QString &fileName, const std::vector<WordEntry> &words)
{
    QStringList problems;
    for (const WordFault &fault : checkWords(words, WordSet::Lesson)) {
        if (fault.kind == WordFault::Kind::SharedSense)
            problems << describe(fileName, words, fault);
    }
    return problems;
}

QString bareParticleIn(const QString &sense)
{
    // The case particles, and the topic particle は. も is left out: "もの"
    // (thing) would read as も and の.
    static const QStringList particles{QStringLiteral("が"),   QStringLiteral("の"),  QStringLiteral("を"),
                                       QStringLiteral("に"),   QStringLiteral("へ"),  QStringLiteral("と"),
                                       QStringLiteral("で"),   QStringLiteral("は"),  QStringLiteral("から"),
                                       QStringLiteral("より"), QStringLiteral("まで")};
    // NFKC and simplified make full-width forms half-width and trim spaces; only a whole sense
    // equal to a particle, or to a particle followed by の, matches, so "からの" is caught and "～から"
    // is not.
    const QString text = sense.normalized(QString::NormalizationForm_KC).simplified();
    for (const QString &particle : particles) {
        if (text == particle || text == particle + QStringLiteral("の"))
            return particle;
    }
    return {};
}

QStringList bareParticleProblems(const QString &fileName, const std::vector<WordEntry> &words)
{
    QStringList problems;
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (const QString &sense : meaningSenses(words[i].Meaning)) {
            const QString particle = bareParticleIn(sense);
            if (particle.isEmpty())
                continue;
            // i + 1 is the 1-based word number; a word with two such senses gets two lines.
            problems << where(fileName, static_cast<int>(i) + 1)
                            + QStringLiteral(": the sense \"%1\" reads as the particle \"%2\"; put what it "
                                             "attaches to in front (\"～%2\") or write the word in kanji")
                                  .arg(sense, particle);
        }
    }
    return problems;
}

QStringList meaningWidthProblems(const QString &fileName, const std::vector<WordEntry> &words)
{
    QStringList problems;
    for (const WordFault &fault : checkWords(words, WordSet::Lesson)) {
        if (fault.kind == WordFault::Kind::MeaningTooWide)
            problems << describe(fileName, words, fault);
    }
    return problems;
}
