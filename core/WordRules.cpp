/*
 * Checks lesson words before they are kept and puts each fault into English and Japanese.
 * checkWords goes through the words in order, collecting every fault a word has: an empty meaning,
 * the spelling rules from spellingFault, the CP932 round trip of both fields, a repeated spelling
 * and the meaning's width. After that, one pass over all pairs looks for shared senses, so those
 * faults come last. Each WordFault carries its kind, its 1-based word number, the number of the
 * other word involved, the offending text and a detail, which english() and japanese() place into
 * their templates.
 */
#include "core/WordRules.h"

#include "core/SoundFiles.h"
#include "core/Cp932.h"

#include <QHash>
#include <QSet>

QString WordFault::english() const
{
    switch (kind) {
    case Kind::EmptyMeaning:
        return QStringLiteral("the meaning is empty");
    case Kind::EmptySpelling:
        return QStringLiteral("the spelling is empty");
    case Kind::SpellingTooLong:
        // text.size() counts UTF-16 units, so the count matches the test in spellingFault.
        return QStringLiteral("the spelling \"%1\" has %2 characters, more than %3")
            .arg(text)
            .arg(text.size())
            .arg(kLongestSpelling);
    case Kind::SpellingBlankEdge:
        return QStringLiteral("the spelling \"%1\" begins or ends with a blank").arg(text);
    case Kind::SpellingBadStart:
        return QStringLiteral("the spelling \"%1\" begins with \"%2\"").arg(text, detail);
    case Kind::SoundFileName:
        return QStringLiteral("the sound file of the spelling \"%1\" %2").arg(text, detail);
    case Kind::CueName:
        return QStringLiteral("the spelling \"%1\" would share its sound file with the answer cue %2")
            .arg(text, detail);
    case Kind::NoShiftJis:
        return QStringLiteral("\"%1\" has a character without a Shift_JIS (CP932) form").arg(text);
    case Kind::Repeated:
        return QStringLiteral("\"%1\" appears twice in this lesson").arg(text);
    // Halves are divided by 2.0 so an odd width shows its half, e.g. 41 halves read as 20.5.
    case Kind::MeaningTooWide: {
        const int halves = meaningWidthInHalves(text);
        return QStringLiteral("the meaning \"%1\" is %2 full-width characters wide; at most %3 fit on every screen")
            .arg(text)
            .arg(halves / 2.0)
            .arg(kWidestMeaningHalves / 2);
    }
    case Kind::SharedSense:
        // When several senses are shared, detail joins them with `", "`, so the outer quotes wrap
        // the whole list: `"a", "b"`.
        return QStringLiteral("shares the sense \"%1\" with word %2; the test shows only the meaning, so both "
                              "would fit")
            .arg(detail)
            .arg(other);
    }
    return {};
}

QString WordFault::japanese() const
{
    switch (kind) {
    case Kind::EmptyMeaning:
        return QStringLiteral("日本語の意味がありません。");
    case Kind::EmptySpelling:
        return QStringLiteral("英語のつづりがありません。");
    case Kind::SpellingTooLong:
        return QStringLiteral("「%1」は %2 文字あります。英語は %3 文字までです。")
            .arg(text)
            .arg(text.size())
            .arg(kLongestSpelling);
    case Kind::SpellingBlankEdge:
        return QStringLiteral("「%1」の前か後ろに空白があります。").arg(text);
    case Kind::SpellingBadStart:
        return QStringLiteral("「%1」は「%2」で始まっています。").arg(text, detail);
    case Kind::SoundFileName:
        // Only the spelling is shown here; the English reason in detail is replaced by a fixed
        // hint.
        return QStringLiteral("「%1」は音声ファイルの名前にできません（/ や \\ などの記号は使えません）。").arg(text);
    case Kind::CueName:
        return QStringLiteral("「%1」は正解・不正解の音と同じ名前になります。").arg(text);
    case Kind::NoShiftJis:
        // detail is empty when every single character survives CP932 alone and only the whole text
        // fails, so "?" stands in.
        return QStringLiteral("「%1」の「%2」はこのプログラムでは使えない文字です。")
            .arg(text, detail.isEmpty() ? QStringLiteral("?") : detail);
    case Kind::Repeated:
        return QStringLiteral("「%1」が２回出てきます。").arg(text);
    case Kind::MeaningTooWide:
        return QStringLiteral("意味「%1」が長すぎます（全角 %2 文字まで）。").arg(text).arg(kWidestMeaningHalves / 2);
    case Kind::SharedSense:
        return QStringLiteral("意味「%1」が %2 番目の単語と同じです（テストでどちらの単語か分かりません）。")
            .arg(detail)
            .arg(other);
    }
    return {};
}

std::optional<WordFault> spellingFault(const QString &spelling, WordSet set)
{
    using K = WordFault::Kind;
    // Word numbers are 0 here; checkWords fills in the word's number.
    const auto fault = [&](K kind, QString detail = {}) {
        return std::optional<WordFault>(WordFault{kind, 0, 0, spelling, std::move(detail)});
    };
    if (spelling.isEmpty())
        return fault(K::EmptySpelling);
    if (spelling.size() > kLongestSpelling)
        return fault(K::SpellingTooLong);
    // isSpace also catches Unicode blanks such as a tab or the ideographic space, not only the
    // ASCII blank.
    if (spelling.front().isSpace() || spelling.back().isSpace())
        return fault(K::SpellingBlankEdge);
    // The offending first character goes into detail, e.g. "-" for "-ish".
    for (QChar first : {QLatin1Char('\''), QLatin1Char(' '), QLatin1Char('-')}) {
        if (spelling.front() == first)
            return fault(K::SpellingBadStart, QString(first));
    }
    // The player opens exactly the names this rule lets through.
    if (const QString problem = soundFileNameProblem(spelling + QStringLiteral(".mp3")); !problem.isEmpty())
        return fault(K::SoundFileName, problem);
    // A lesson word's sound file must not be one of the answer cues, which
    // lie in the same folder.
    if (set == WordSet::Lesson) {
        for (Cue cue : {Cue::Right, Cue::Wrong}) {
            const QString cueFile = cueFileName(cue);
            // The comparison ignores case, so "ok" and "NO" clash as well; other word sets skip
            // this test.
            if ((spelling + QStringLiteral(".mp3")).compare(cueFile, Qt::CaseInsensitive) == 0)
                return fault(K::CueName, cueFile);
        }
    }
    return std::nullopt;
}

bool survivesCp932(const QString &text)
{
    // A text passes only if decoding gives back exactly the same string, so a character that
    // encodes but decodes to something else fails as well.
    const auto bytes = encodeCp932(text);
    if (!bytes)
        return false;
    const auto back = decodeCp932(*bytes);
    return back && *back == text;
}

QChar firstCharWithoutCp932(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A pair of surrogates is one character with no CP932 form.
        if (text.at(i).isHighSurrogate() || text.at(i).isLowSurrogate())
            return text.at(i);
        // Tests one UTF-16 unit at a time; a null QChar comes back when each unit survives alone.
        if (!survivesCp932(text.mid(i, 1)))
            return text.at(i);
    }
    return {};
}

std::vector<WordFault> checkWords(const std::vector<WordEntry> &words, WordSet set)
{
    using K = WordFault::Kind;
    std::vector<WordFault> faults;
    QHash<QString, int> seen;  // spelling → where it first appears
    for (std::size_t i = 0; i < words.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const WordEntry &word = words[i];
        // A meaning of blanks only counts as empty; checking goes on, so one word can collect
        // several faults.
        if (word.Meaning.trimmed().isEmpty())
            faults.push_back({K::EmptyMeaning, number, 0, word.Meaning, {}});
        if (auto fault = spellingFault(word.Spelling, set)) {
            fault->word = number;
            faults.push_back(*fault);
        }
        // Both fields are tested, so one word can yield two NoShiftJis faults.
        for (const QString *field : {&word.Meaning, &word.Spelling}) {
            if (!survivesCp932(*field)) {
                const QChar bad = firstCharWithoutCp932(*field);
                QString shown = bad.isNull() ? QString() : QString(bad);
                // For a well-formed pair the high half comes back, and indexOf finds that same
                // first occurrence, so both halves are shown as one character.
                if (bad.isHighSurrogate()) {
                    const qsizetype at = field->indexOf(bad);
                    shown = field->mid(at, 2);
                }
                faults.push_back({K::NoShiftJis, number, 0, *field, shown});
            }
        }
        // Exact, case-sensitive match. Only the first occurrence is recorded, so copies at words
        // 2, 5 and 9 give faults at 5 and 9, both naming 2.
        if (const auto earlier = seen.constFind(word.Spelling); earlier != seen.cend())
            faults.push_back({K::Repeated, number, *earlier, word.Spelling, {}});
        else
            seen.insert(word.Spelling, number);
        // Compares the width in halves, e.g. "りんご(apple)" is 3 × 2 + 7 = 13.
        if (meaningWidthInHalves(word.Meaning) > kWidestMeaningHalves)
            faults.push_back({K::MeaningTooWide, number, 0, word.Meaning, {}});
    }

    std::vector<QStringList> senses;
    senses.reserve(words.size());
    for (const WordEntry &word : words)
        senses.push_back(meaningSenses(word.Meaning));
    // Each pair is checked once; the later word carries the fault, and the earlier one goes in as
    // other.
    for (std::size_t a = 0; a < words.size(); ++a) {
        for (std::size_t b = a + 1; b < words.size(); ++b) {
            QStringList shared;
            for (const QString &sense : senses[a]) {
                // Duplicates are skipped, so a sense that appears twice in word a is listed once.
                if (senses[b].contains(sense) && !shared.contains(sense))
                    shared << sense;
            }
            if (!shared.isEmpty())
                faults.push_back({K::SharedSense, static_cast<int>(b) + 1, static_cast<int>(a) + 1, words[b].Spelling,
                                  shared.join(QStringLiteral("\", \""))});
        }
    }
    return faults;
}

int meaningWidthInHalves(const QString &meaning)
{
    int halves = 0;
    for (QChar ch : meaning) {
        const char16_t code = ch.unicode();
        // Latin-1 and half-width katakana (U+FF61–FF9F) count one half; everything else counts
        // two, including each surrogate half, so one character outside the BMP counts 4.
        const bool halfWidth = code < 0x0100 || (code >= 0xFF61 && code <= 0xFF9F);
        halves += halfWidth ? 1 : 2;
    }
    return halves;
}
