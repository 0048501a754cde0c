#include "lists/ListImport.h"

#include "lists/ListStore.h"
#include "core/WordRules.h"

#include <QFileInfo>

QStringList spellingsToVoice(const std::vector<WordEntry> &words, const QString &soundDir)
{
    QStringList spellings;
    for (const WordEntry &word : words) {
        if (needsOwnVoice(word.Spelling, soundDir) && !spellings.contains(word.Spelling))
            spellings << word.Spelling;
    }
    return spellings;
}

QString titleFromFileName(const QString &fileName)
{
    return fitTitle(QFileInfo(fileName).completeBaseName());
}

std::optional<ListRemark> titleProblem(const QString &title)
{
    const QString wanted = title.simplified();
    const QString tooWide = QStringLiteral("the title \"%1\" does not fit: at most %2 full-width characters")
                                .arg(title)
                                .arg(kWidestTitleHalves / 2);
    if (wanted.isEmpty())
        return ListRemark{0, QStringLiteral("題名を入れて下さい。"), tooWide};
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
