#pragma once
// The learner's weak words, ranked from their answers, and the lesson of the
// weakest that "苦手な単語で練習" opens.
//
// A word's weakness is the sum of its wrong answers, each weighing less as
// it ages (half as much after kHalfLifeDays), less kRightWeight times the
// same weighted sum of the right answers given after its first mistake.
// Recent mistakes say most about what the learner knows now; a right answer
// after a mistake shows the word is being learned and pulls it down the
// list; right answers before the first mistake excuse nothing. Copies and
// flash cards seen count neither way. A word is weak while its weakness is
// above zero.

#include "core/LessonState.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace WeakWords {

constexpr double kHalfLifeDays = 14.0;
constexpr double kRightWeight = 0.75;
// The most words a lesson holds.
constexpr int kLessonWords = 60;

// The key and title a lesson of weak words is taken into the state under.
QString lessonKey();
QString lessonTitle();

struct Answer {
    QDateTime at;
    bool right = false;
};

// Every judged answer (right or wrong) of one word, in any order.
struct History {
    QString lessonKey;
    QString spelling;
    std::vector<Answer> answers;
};

struct Ranked {
    QString lessonKey;
    QString spelling;
    double weakness = 0;
    int wrong = 0;
    int right = 0;
    QDateTime lastSeen;
};

double weakness(const std::vector<Answer> &answers, const QDateTime &now);

// The weak words, weakest first; ties go to more mistakes, then the later
// last answer, then lesson key and spelling.
std::vector<Ranked> rank(const std::vector<History> &histories, const QDateTime &now);

// The meaning a word has in its lesson now; nothing when the lesson no longer
// holds the word.
using MeaningOf = std::function<std::optional<QString>(const QString &lessonKey, const QString &spelling)>;

struct Composed {
    std::vector<WordEntry> words;
    std::vector<QString> origins;  // the lesson key each word came from
};

// Up to kLessonWords of the weakest words, weakest first: a spelling found in
// several lessons once; a word whose meaning shares a sense with a weaker
// word already taken is passed over for the next.
Composed compose(const std::vector<Ranked> &ranked, const MeaningOf &meaningOf);

}  // namespace WeakWords
