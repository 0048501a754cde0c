#pragma once
// What the record says about each lesson and mode, worked out from its runs:
// the lesson buttons' tooltips and the record window's table both read it.

#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// How a run ended.
enum class RunOutcome {
    Open = 0,      // still running, or the program was killed during it
    Finished = 1,  // reached its end (the verdict, the test score, the last word or card)
    Return = 2,    // left by the return button
    End = 3,       // left by "終了"
    CloseBox = 4,  // left by the close box
    Signal = 5,    // the program was told to end from outside
};

// One run as the record keeps it.
struct RunRow {
    qint64 id = 0;
    int mode = 0;         // a ModeCode
    QString lessonKey;    // "N3", an own list's key, or the weak-words key
    QString lessonTitle;  // the menu caption of a lesson, else the list's title
    QDateTime startedAt;
    QDateTime endedAt;         // invalid while open
    int asked = 0;             // words asked (cards seen, words practised)
    int right = 0;             // of those, right (recalled in practice)
    std::optional<int> score;  // the score the learner saw
    RunOutcome outcome = RunOutcome::Open;
    QString learnerId;  // whose run; empty: the default learner's
};

struct DatedScore {
    int score = 0;
    QDateTime at;
};

// One lesson in one mode.
struct LessonSummary {
    int runs = 0;
    QDateTime lastAt;                // the latest run's start
    int lastRight = 0;               // right (recalled) in the latest run
    int lastAsked = 0;               // words asked (cards seen) in the latest run
    std::optional<DatedScore> best;  // the highest score, the earliest run that reached it
    std::optional<DatedScore> last;  // the score of the latest run that has one
};

using SummaryKey = std::pair<QString, int>;  // lesson key, mode
using Summaries = std::map<SummaryKey, LessonSummary>;

// The key a lesson is recorded under: the loader appends ".dat" to a menu
// lesson's key, which is taken off again.
QString recordKey(const QString &lessonKey);

// The name a lesson key shows in the record: its menu caption for the 22
// lessons, the recorded title otherwise.
QString lessonDisplayName(const QString &key, const QString &recordedTitle);

// Adds one run to the summaries; runs may come in any order.
void addToSummaries(Summaries &summaries, const RunRow &run);
Summaries summarise(const std::vector<RunRow> &runs);

// The tooltip line of a lesson button for a mode: best and last score with
// dates (test, quiz, game), the last date and words recalled (practice), the
// last date and cards seen (flash cards); "未学習" when never tried.
QString toolTipText(const LessonSummary *summary, int mode);
// The whole tooltip of a lesson for the chosen mode: that mode's line, then,
// when the lesson was studied in other modes too, a line naming them in the
// menu's order, so a lesson played only as a quiz does not read as never
// studied while the test is chosen.
QString lessonToolTipText(const Summaries &summaries, const QString &key, int mode);

// "2026/12/13", as the record shows dates.
QString recordDate(const QDateTime &at);
// "2026/12/13 06:30"
QString recordDateTime(const QDateTime &at);
// The Japanese name of a mode, as the menu shows it; the word test by ear
// is "聞き取り".
QString recordModeName(int mode);
// Every mode the record keeps: the menu's in the order its panel lists
// them, top first, then the word test by ear.
std::vector<int> recordModes();
// Whether the mode's runs end in a score (test, quiz, game, by ear).
bool modeHasScore(int mode);
// The text with its full-width digits written half-width, so that every
// number in the record window reads in one style.
QString halfWidthDigits(QString text);
// The lesson and mode of the run started last (of runs started at the same
// moment, the one kept last); nothing without runs.
std::optional<SummaryKey> latestRun(const std::vector<RunRow> &runs);
// Whether the lesson has a run in any mode.
bool studied(const Summaries &summaries, const QString &key);
// How a run ended, in Japanese.
QString outcomeName(RunOutcome outcome);
