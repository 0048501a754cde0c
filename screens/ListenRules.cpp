/*
 * Pure rules for the listening test. They decide whether it may run at all, reorder the words so
 * those with recordings come first, track how many replays a word has left, and build the texts
 * shown to the learner.
 */
#include "screens/ListenRules.h"

#include "core/LessonState.h"
#include "core/SoundFiles.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace ListenRules {

Refusal refusal(bool audible, bool ownRecordings, int words, int silentWords)
{
    // No sound outranks every other refusal.
    if (!audible)
        return Refusal::NoSound;
    // With every word recorded, the test runs even without the lesson's own recordings.
    if (silentWords <= 0)
        return Refusal::None;
    if (!ownRecordings)
        return Refusal::MissingRecording;
    // For example, 10 words with 3 silent run on the 7 recorded ones; 10 of 10 silent is refused.
    return silentWords >= words ? Refusal::NoRecordings : Refusal::None;
}

QString refusalMessage(Refusal refusal, const QString &missingWord)
{
    const QString instead = QStringLiteral("\r聞き取りではなく、ふつうの単語のテストをします。");
    switch (refusal) {
    case Refusal::None:
        // None has no message and falls through to the empty string.
        break;
    case Refusal::NoSound:
        return QStringLiteral("音が出ないため、聞き取りテストはできません。\r"
                              "（音声の部品か、音を出す装置がありません）")
               + instead;
    case Refusal::MissingRecording:
        return QStringLiteral("「%1」の音声ファイルがないため、聞き取りテストはできません。").arg(missingWord)
               + instead;
    case Refusal::NoRecordings:
        return QStringLiteral("この単語リストには音声のある単語がないため、聞き取りテストはできません。") + instead;
    }
    return {};
}

int putHeardWordsFirst(LessonState &lesson, const std::function<bool(const QString &spelling)> &hasRecording)
{
    // Copied out of the 1-based word table, then written back in the new order.
    std::vector<WordEntry> words;
    for (int i = 1; i <= lesson.WordCount; ++i)
        words.push_back(lesson.Words(i));
    // Stable, so each group keeps its shuffled order. For example, a (recorded), b (silent), c
    // (recorded) becomes a, c, b, and 2 is returned.
    const auto silent = std::stable_partition(words.begin(), words.end(),
                                              [&](const WordEntry &entry) { return hasRecording(entry.Spelling); });
    for (int i = 1; i <= lesson.WordCount; ++i)
        lesson.Words(i) = words[static_cast<std::size_t>(i - 1)];
    return static_cast<int>(silent - words.begin());
}

bool recordingExists(const LessonState &lesson, const QString &spelling)
{
    // Only a regular file counts; a directory of that name does not.
    return QFileInfo(wordSoundPath(lesson, spelling)).isFile();
}

Hearing pressToHear(int heard)
{
    // Zero or fewer presses means the first hearing. Presses 1 to kReplays are replays; any later
    // press is refused.
    if (heard <= 0)
        return Hearing::First;
    return heard <= kReplays ? Hearing::Replay : Hearing::Refused;
}

int replaysLeft(int heard)
{
    // Presses 0 and 1 both leave kReplays replays; press kReplays + 1 leaves 0. The clamp keeps
    // the result within 0 to kReplays.
    return std::clamp(kReplays + 1 - std::max(heard, 1), 0, kReplays);
}

QString meaningPlaceText()
{
    return QStringLiteral("聞き取りテスト");
}

QString answeredText(const QString &meaning, const QString &spelling)
{
    // Meaning and spelling are joined by a full-width space.
    return meaning + QStringLiteral("　") + spelling;
}

QString refusedText()
{
    return QStringLiteral("もう聞けません");
}

QString replayHint(int left)
{
    return QStringLiteral("F5キー：もう一度聞く\nあと%1回").arg(left);
}

QString leftOutMessage(int leftOut, int asked)
{
    return QStringLiteral("音声のない単語が%1語あります。\rその単語を除いた%2語で聞き取りテストをします。")
        .arg(leftOut)
        .arg(asked);
}

QString scoreNote(int leftOut, int asked)
{
    return QStringLiteral("（音声のない%1語を除いた%2語で採点）").arg(leftOut).arg(asked);
}

}  // namespace ListenRules
