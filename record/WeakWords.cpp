/*
 * Scores each word's answer history, ranks the weak words, and builds a practice lesson from that
 * ranking. weakness() gives the score; rank() calls it for every history, drops words at or below
 * zero and orders the rest; compose() walks that order, asking the caller's MeaningOf for each
 * meaning, until the lesson is full.
 */
#include "record/WeakWords.h"

#include "core/Senses.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace WeakWords {

QString lessonKey()
{
    return QStringLiteral("weak-words");
}

QString lessonTitle()
{
    return QStringLiteral("苦手な単語");
}

namespace {

double decay(const QDateTime &at, const QDateTime &now)
{
    // Age in days, clamped at zero so an answer dated after now weighs 1; with kHalfLifeDays 14,
    // an answer 14 days old weighs 0.5 and one 28 days old 0.25.
    const double days = std::max<qint64>(0, at.msecsTo(now)) / 86'400'000.0;
    return std::exp2(-days / kHalfLifeDays);
}

}  // namespace

double weakness(const std::vector<Answer> &answers, const QDateTime &now)
{
    std::vector<Answer> ordered = answers;
    // Sorted by time, equal times kept in order, since a right answer counts only after the first
    // mistake. Example: wrong 14 days ago, then right today, gives 0.5 − 0.75 = −0.25, not weak;
    // right, then wrong today, gives 1.0.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Answer &a, const Answer &b) { return a.at < b.at; });
    double sum = 0;
    bool missed = false;
    for (const Answer &answer : ordered) {
        if (!answer.right) {
            missed = true;
            sum += decay(answer.at, now);
        } else if (missed) {
            sum -= kRightWeight * decay(answer.at, now);
        }
    }
    return sum;
}

std::vector<Ranked> rank(const std::vector<History> &histories, const QDateTime &now)
{
    std::vector<Ranked> ranked;
    for (const History &history : histories) {
        Ranked word{history.lessonKey, history.spelling, weakness(history.answers, now), 0, 0, {}};
        // Words at or within 1e-9 of zero are not weak and are left out, which also drops every
        // word never missed.
        if (word.weakness <= 1e-9)
            continue;
        // The counts and the last time cover every answer, not only those that were weighed.
        for (const Answer &answer : history.answers) {
            ++(answer.right ? word.right : word.wrong);
            if (!word.lastSeen.isValid() || answer.at > word.lastSeen)
                word.lastSeen = answer.at;
        }
        ranked.push_back(word);
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        // Weaknesses within 1e-9 of each other are taken as equal, so rounding does not decide the
        // order.
        if (std::abs(a.weakness - b.weakness) > 1e-9)
            return a.weakness > b.weakness;
        if (a.wrong != b.wrong)
            return a.wrong > b.wrong;
        if (a.lastSeen != b.lastSeen)
            return a.lastSeen > b.lastSeen;
        if (a.lessonKey != b.lessonKey)
            return a.lessonKey < b.lessonKey;
        return a.spelling < b.spelling;
    });
    return ranked;
}

Composed compose(const std::vector<Ranked> &ranked, const MeaningOf &meaningOf)
{
    Composed lesson;
    QSet<QString> spellings;
    std::vector<QStringList> takenSenses;
    for (const Ranked &word : ranked) {
        if (static_cast<int>(lesson.words.size()) >= kLessonWords)
            break;
        // A spelling already taken from another lesson is skipped, so the weaker occurrence is the
        // one kept.
        if (spellings.contains(word.spelling))
            continue;
        const std::optional<QString> meaning = meaningOf(word.lessonKey, word.spelling);
        if (!meaning)
            continue;
        const QStringList senses = meaningSenses(*meaning);
        // A meaning sharing a sense with any word already taken is skipped; the next, less weak
        // word may take its place.
        const bool clashes = std::any_of(takenSenses.cbegin(), takenSenses.cend(),
                                         [&](const QStringList &taken) { return shareASense(senses, taken); });
        if (clashes)
            continue;
        spellings.insert(word.spelling);
        takenSenses.push_back(senses);
        lesson.words.push_back(WordEntry{*meaning, word.spelling});
        // origins stays parallel to words, one lesson key per entry.
        lesson.origins.push_back(word.lessonKey);
    }
    return lesson;
}

}  // namespace WeakWords
