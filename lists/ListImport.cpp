#include "lists/ListImport.h"

#include "lists/ListStore.h"

#include <QFileInfo>

QStringList spellingsToRecord(const std::vector<WordEntry> &words, const QString &soundDir)
{
    QStringList spellings;
    for (const WordEntry &word : words) {
        if (needsOwnRecording(word.Spelling, soundDir) && !spellings.contains(word.Spelling))
            spellings << word.Spelling;
    }
    return spellings;
}

QString titleFromFileName(const QString &fileName)
{
    return fitTitle(QFileInfo(fileName).completeBaseName());
}

QString silentWordsMessage(const QStringList &silent, const QStringList &missingPackages, bool cancelled)
{
    if (silent.isEmpty())
        return {};
    QStringList lines;
    const QString shown = silent.mid(0, 20).join(QStringLiteral("、"))
        + (silent.size() > 20 ? QStringLiteral(" ほか %1 語").arg(silent.size() - 20) : QString());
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
