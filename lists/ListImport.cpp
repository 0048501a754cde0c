/*
 * Helpers for taking a list in: which spellings still need a voice, the title offered and its
 * checks, and the Japanese texts shown for a replacement, a finished import and silent words. None
 * of them keeps state; the importer calls several of them as it runs an import.
 */
#include "lists/ListImport.h"

#include "lists/ListStore.h"
#include "core/WordRules.h"

#include <QFileInfo>

QStringList spellingsToVoice(const std::vector<WordEntry> &words, const QString &soundDir)
{
    QStringList spellings;
    for (const WordEntry &word : words) {
        // Each spelling is kept once, even when the list repeats it, so no word is voiced twice.
        if (needsOwnVoice(word.Spelling, soundDir) && !spellings.contains(word.Spelling))
            spellings << word.Spelling;
    }
    return spellings;
}

QString offeredTitle(const ReadList &list)
{
    // A sheet with no title row falls back on the file name without its last extension; for
    // example, list.v2.xlsx gives list.v2.
    return titleCutAtWord(list.sheetTitle.isEmpty() ? QFileInfo(list.fileName).completeBaseName() : list.sheetTitle);
}

QString titleCutAtWord(const QString &text)
{
    const QString whole = text.simplified();
    const QString fitted = fitTitle(whole);
    if (fitted.size() == whole.size())
        return whole;
    const auto separator = [](QChar c) {
        return c.isSpace() || c == u'_' || c == u'-' || c == u'.' || c == u'・' || c == u'、' || c == u'。';
    };
    const auto latin = [](QChar c) { return c.unicode() < 128; };
    // The longest start of the room that ends where a word ends.
    for (qsizetype end = fitted.size(); end > 0; --end) {
        const QChar last = whole.at(end - 1);
        const QChar next = whole.at(end);
        if (!separator(next) && (separator(last) || latin(last) == latin(next)))
            continue;
        QString cut = whole.left(end);
        // Separators left at the end of the cut are dropped; a cut made only of separators is
        // passed over for a shorter end.
        while (!cut.isEmpty() && separator(cut.back()))
            cut.chop(1);
        if (!cut.isEmpty())
            return cut;
    }
    return fitted;
}

TitleRoom titleRoom(const QString &title)
{
    const QString wanted = title.simplified();
    const int used = meaningWidthInHalves(wanted);
    if (wanted.isEmpty())
        return {QStringLiteral("題名を入れて下さい（全角 %1 文字、半角 %2 文字まで）。")
                    .arg(kWidestTitleHalves / 2)
                    .arg(kWidestTitleHalves),
                false};
    if (used > kWidestTitleHalves)
        return {QStringLiteral("長すぎます。半角 %1 文字分（全角なら %2 文字）短くして下さい。")
                    .arg(used - kWidestTitleHalves)
                    .arg((used - kWidestTitleHalves + 1) / 2),
                false};
    if (!survivesCp932(wanted))
        return {QStringLiteral("題名に使えない文字があります。"), false};
    const int left = kWidestTitleHalves - used;
    // Full-width room rounds down: 5 halves left means 2 full-width characters.
    return {QStringLiteral("あと半角 %1 文字（全角なら %2 文字）入ります。").arg(left).arg(left / 2), true};
}

ListChanges compareLists(const std::vector<WordEntry> &stored, const std::vector<WordEntry> &read)
{
    ListChanges changes;
    // Finds the first word with the spelling, so a spelling repeated in a list is compared by its
    // first meaning only.
    const auto meaningIn = [](const std::vector<WordEntry> &words, const QString &spelling) -> const QString * {
        for (const WordEntry &word : words) {
            if (word.Spelling == spelling)
                return &word.Meaning;
        }
        return nullptr;
    };
    for (const WordEntry &word : stored) {
        if (!meaningIn(read, word.Spelling))
            changes.gone << word.Spelling;
    }
    for (const WordEntry &word : read) {
        const QString *before = meaningIn(stored, word.Spelling);
        if (!before)
            changes.added << word.Spelling;
        else if (*before != word.Meaning)
            changes.changed << QStringLiteral("%1（%2 → %3）").arg(word.Spelling, *before, word.Meaning);
    }
    return changes;
}

QString replacementText(const QString &title, int storedWords, const ListChanges &changes)
{
    constexpr int kNamed = 8;
    const auto named = [](const QStringList &words) {
        // Names at most 8 words: 11 words show the first 8 followed by " ほか 3 語".
        return words.mid(0, kNamed).join(QStringLiteral("、"))
               + (words.size() > kNamed ? QStringLiteral(" ほか %1 語").arg(words.size() - kNamed) : QString());
    };
    QStringList lines{
        QStringLiteral("「%1」という単語リスト（%2 語）がもうあります。取り込むと、その中身と置き換わります。")
            .arg(title)
            .arg(storedWords)};
    if (changes.same())
        lines << QStringLiteral("単語と意味は今のリストと同じです。");
    if (!changes.gone.isEmpty())
        lines << QStringLiteral("なくなる単語 %1 語: %2").arg(changes.gone.size()).arg(named(changes.gone));
    if (!changes.added.isEmpty())
        lines << QStringLiteral("新しい単語 %1 語: %2").arg(changes.added.size()).arg(named(changes.added));
    if (!changes.changed.isEmpty())
        lines << QStringLiteral("意味が変わる単語 %1 語: %2").arg(changes.changed.size()).arg(named(changes.changed));
    lines << QStringLiteral("置き換えずに別のリストにするには、題名を変えて下さい。");
    // Joined with \n, unlike the \r used by the other texts here.
    return lines.join(u'\n');
}

QString listReadyMessage(const QString &title)
{
    return QStringLiteral("単語リスト「%1」を取り込みました。\r"
                          "練習するには、メニューで練習のしかたを選んでから、"
                          "メニューバーの「単語リスト」で「%1」を選んで下さい。")
        .arg(title);
}

std::optional<ListRemark> titleProblem(const QString &title)
{
    const QString wanted = title.simplified();
    const QString tooWide = QStringLiteral("the title \"%1\" does not fit: at most %2 full-width characters")
                                .arg(title)
                                .arg(kWidestTitleHalves / 2);
    // The checks run in order, so an empty title is told only that it is empty. Row 0 marks a
    // remark not tied to a row of the sheet.
    if (wanted.isEmpty())
        return ListRemark{0, QStringLiteral("題名を入れて下さい。"), tooWide};
    // If fitTitle changes the text, the title would be cut, so it is too wide.
    if (fitTitle(wanted) != wanted)
        return ListRemark{0,
                          QStringLiteral("題名が長すぎます。全角 %1 文字（半角 %2 文字）までにして下さい。")
                              .arg(kWidestTitleHalves / 2)
                              .arg(kWidestTitleHalves),
                          tooWide};
    if (!survivesCp932(wanted))
        return ListRemark{
            0, QStringLiteral("題名に使えない文字があります。"),
            QStringLiteral("the title \"%1\" holds a character Shift_JIS (CP932) cannot keep").arg(title)};
    return std::nullopt;
}

namespace {

// Up to 20 words, then how many more.
QString someWords(const QStringList &words)
{
    return words.mid(0, 20).join(QStringLiteral("、"))
           + (words.size() > 20 ? QStringLiteral(" ほか %1 語").arg(words.size() - 20) : QString());
}

}  // namespace

QString silentWordsMessage(const QStringList &silent, const QStringList &missingPackages, bool cancelled)
{
    if (silent.isEmpty())
        return {};
    QStringList lines;
    const QString shown = someWords(silent);
    // Missing packages outrank a cancellation, and either one outranks a plain failure. The lines
    // are joined with \r, which messageForDisplay turns into line breaks.
    if (!missingPackages.isEmpty()) {
        lines << QStringLiteral("音声を作るためのソフトがないため、次の単語は音が出ません。") << shown
              << QStringLiteral("Debian のパッケージ %1 を入れてから読み込み直すと、音声が作られます。")
                     .arg(missingPackages.join(QStringLiteral("、")));
    } else if (cancelled) {
        lines << QStringLiteral("音声作りを途中でやめたため、次の単語は音が出ません。") << shown;
    } else {
        lines << QStringLiteral("次の単語の音声を作れなかったため、音が出ません。") << shown;
    }
    return lines.join(u'\r');
}

QString keepSilentQuestion(const QStringList &silent)
{
    return QStringList{QStringLiteral("音声作りを途中でやめました。次の %1 語は音が出ません。").arg(silent.size()),
                       someWords(silent), QStringLiteral("音が出ないまま、この単語リストを取り込みますか？"),
                       QStringLiteral("「いいえ」を選ぶと、何も取り込みません。"),
                       QStringLiteral("音声は、あとで同じファイルを読み込み直すと作られます。")}
        .join(u'\r');
}
