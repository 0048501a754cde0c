#pragma once
// The class as the teacher sees it: which learners are shown together (a
// class, everyone, those without a class, those no longer in the roster),
// each learner's lessons in a mode (best, last, runs, last date) with who
// has not practised since a day, the words most learners of the class keep
// missing, and the class's CSV read from the record and written. The rules
// are pure; readClassRuns, readClassWeakWords and writeClassCsv read the
// record through a store (on the writer's thread in the program).

#include "record/ClassCsv.h"
#include "record/Learner.h"
#include "record/RecordStore.h"
#include "record/RosterMatch.h"
#include "record/Summary.h"
#include "record/WeakWords.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

// Learners shown together.
struct ClassGroup {
    enum class Kind {
        Everyone,  // every learner in the roster, and the default learner
        Class,     // the learners in the roster of one 組
        NoClass,   // learners without a 組: the default learners (名簿外, this computer's and, with a
                   // server, others'), a roster without 組
        Hidden,    // learners no longer in their class's roster, of any 組
    };
    Kind kind = Kind::Everyone;
    QString className;  // Class only

    // "すべての組", the 組 as written, "組なし・名簿外", "名簿から外れた学習者".
    QString label() const;
    bool operator==(const ClassGroup &other) const = default;
};

// Everyone first, then every 組 in natural order (1-2 before 1-10), then
// those without a 組, then, when there are any, those no longer in the roster.
std::vector<ClassGroup> classGroups(const std::vector<Learner> &learners);
// The group's learners by 組 (natural order), 出席番号, ふりがな and name; the
// default learner last.
std::vector<Learner> learnersIn(const ClassGroup &group, const std::vector<Learner> &learners);
// Whether a comes before b in natural order: runs of digits compared as numbers.
bool naturalLess(const QString &a, const QString &b);
// "2-1 3番 𠮷田　花子": how a learner is named in lists and questions.
QString learnerLabel(const Learner &learner);

// What reading the roster changes of a matched learner, in Japanese: how
// they were matched, then each thing that changes ("組 1-2 → 2-1").
QString matchChanges(const RosterPreview::Match &match);

struct LearnerOverview {
    Learner learner;
    Summaries summaries;      // every lesson and mode
    QDateTime lastPractised;  // the latest run in any mode; invalid when never
};

struct ClassOverview {
    std::vector<LearnerOverview> learners;
    std::map<QString, QString> titles;  // the latest recorded title of each lesson key
};

ClassOverview makeOverview(const std::vector<LearnerRuns> &learners);
// The lessons any learner of the overview ran in the mode: the 22 in the
// menu's order, then the others by title.
std::vector<QString> overviewLessons(const ClassOverview &overview, int mode);
// Whether the learner practised, in any mode, on the day or later (local time).
bool practisedSince(const LearnerOverview &learner, const QDate &day);
// A lesson's name in this overview: its menu caption, else its recorded title.
QString overviewLessonName(const ClassOverview &overview, const QString &key);
// "11/04": a day in a table's narrow cell (the year is in its tooltip); empty for none.
QString monthDay(const QDateTime &at);
// A column's short name: "L3" for lesson 3, an own list by its title.
QString lessonShortName(const QString &key, const QString &title);

// What the report counts for a learner's lesson in the mode: the best score
// where the mode has scores, else the number of runs; nothing when never run.
std::optional<int> reportValue(const Summaries &summaries, const QString &key, int mode);
struct LessonAverage {
    double value = 0;  // the mean of the report values
    int learners = 0;  // of how many learners
};
// The class's average of the report values of a lesson; nothing when no
// learner has one.
std::optional<LessonAverage> classAverage(const ClassOverview &overview, const QString &key, int mode);

// A word that learners of the class keep missing.
struct ClassWeakWord {
    QString lessonKey;
    QString spelling;
    int learners = 0;     // how many keep missing it
    int wrong = 0;        // their wrong answers, all told
    double weakness = 0;  // their weakness, summed
};
// Every word weak for at least one learner (WeakWords' rule, each learner's
// answers apart), most learners first, then the greater summed weakness,
// then more wrong answers, then lesson key and spelling.
std::vector<ClassWeakWord> classWeakWords(const std::vector<std::vector<WeakWords::History>> &learners,
                                          const QDateTime &now);

// The learners' runs (and with answers their answers), each learner's read
// apart; ok, when given, false when any could not be read.
std::vector<LearnerRuns> readClassRuns(RecordStore &store, const std::vector<Learner> &learners, bool withAnswers,
                                       bool *ok = nullptr);
// The class's weak words, from each learner's answers.
std::vector<ClassWeakWord> readClassWeakWords(RecordStore &store, const std::vector<Learner> &learners,
                                              const QDateTime &now);

struct ClassCsvResult {
    bool ok = false;
    QStringList written;  // the files written, in order
    QString failedFile;   // the file that could not be written, empty when the record could not be read
    QString error;        // why, in English (the database's or the file's own words)
    int summaryRows = 0;  // rows written, headings aside
    int answerRows = 0;
};
// Writes the class's CSV (classSummaryRows) to summaryFile and, when
// answersFile is given, every answer (classAnswerRows) to it; each file is
// written whole or not at all.
ClassCsvResult writeClassCsv(RecordStore &store, const std::vector<Learner> &learners, const QString &summaryFile,
                             const QString &answersFile = {});
