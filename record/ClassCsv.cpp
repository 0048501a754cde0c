/*
 * Turns each learner's recorded runs and answers into the rows of the class spreadsheet, headings
 * first. classSummaryRows asks summarise for one summary per lesson and mode and adds the
 * learner's five identifying cells in front of each. classAnswerRows links each answer to its run
 * by id to fill in the lesson title and the mode. answerKindName gives the Japanese word for how
 * an answer was judged, and both answer rows and callers elsewhere use it. Nothing here reads or
 * writes files.
 */
#include "record/ClassCsv.h"

#include <map>

std::vector<QStringList> classSummaryRows(const std::vector<LearnerRuns> &learners)
{
    std::vector<QStringList> rows{{QStringLiteral("組"), QStringLiteral("学年"), QStringLiteral("番号"),
                                   QStringLiteral("氏名"), QStringLiteral("ふりがな"), QStringLiteral("レッスン"),
                                   QStringLiteral("練習"), QStringLiteral("回数"), QStringLiteral("最高点"),
                                   QStringLiteral("前回の点"), QStringLiteral("最後の日")}};
    for (const LearnerRuns &entry : learners) {
        const Learner &learner = entry.learner;
        // A number of zero or less is shown as an empty cell, not as "0".
        const QStringList who{learner.className, learner.grade,
                              learner.number > 0 ? QString::number(learner.number) : QString(), learner.name,
                              learner.kana};
        const Summaries summaries = summarise(entry.runs);
        // Learners who never ran anything still get one row so the teacher sees them: five cells
        // of who, then six cells where only 回数 holds "0", giving the same eleven columns as the
        // headings.
        if (summaries.empty()) {
            rows.push_back(who + QStringList{{}, {}, QStringLiteral("0"), {}, {}, {}});
            continue;
        }
        // A lesson's name as its latest run recorded it.
        std::map<QString, QString> titles;
        // Later runs overwrite earlier ones for the same key, so the title kept is that of the
        // last run in the order entry.runs holds them.
        for (const RunRow &run : entry.runs)
            titles[run.lessonKey] = run.lessonTitle;
        // Each summary key is a pair of lesson key and mode, so one learner gives one row per
        // lesson and mode, in the order Summaries keeps them.
        for (const auto &[key, summary] : summaries) {
            rows.push_back(who
                           + QStringList{lessonDisplayName(key.first, titles[key.first]), recordModeName(key.second),
                                         QString::number(summary.runs),
                                         summary.best ? QString::number(summary.best->score) : QString(),
                                         summary.last ? QString::number(summary.last->score) : QString(),
                                         recordDate(summary.lastAt)});
        }
    }
    return rows;
}

QString answerKindName(AnswerKind kind)
{
    switch (kind) {
    case AnswerKind::Right:
        return QStringLiteral("正解");
    case AnswerKind::Wrong:
        return QStringLiteral("不正解");
    case AnswerKind::Copied:
        return QStringLiteral("書き写し");
    case AnswerKind::Seen:
        return QStringLiteral("表示");
    }
    // Reached only for a value outside the four enumerators; the cell is then left empty.
    return {};
}

std::vector<QStringList> classAnswerRows(const std::vector<LearnerRuns> &learners)
{
    std::vector<QStringList> rows{{QStringLiteral("組"), QStringLiteral("番号"), QStringLiteral("氏名"),
                                   QStringLiteral("ふりがな"), QStringLiteral("レッスン"), QStringLiteral("練習"),
                                   QStringLiteral("単語"), QStringLiteral("結果"), QStringLiteral("時刻")}};
    for (const LearnerRuns &entry : learners) {
        // Runs indexed by id so each answer finds its run without a scan; the pointers point into
        // entry.runs and are used only while entry is alive.
        std::map<qint64, const RunRow *> runs;
        for (const RunRow &run : entry.runs)
            runs[run.id] = &run;
        const Learner &who = entry.learner;
        for (const AnswerRow &answer : entry.answers) {
            const auto run = runs.find(answer.runId);
            // An answer whose run is not among the learner's runs still gets a row: its lesson is
            // named from its own key with no title, and its mode cell stays empty.
            const RunRow *of = run != runs.end() ? run->second : nullptr;
            rows.push_back({who.className, who.number > 0 ? QString::number(who.number) : QString(), who.name, who.kana,
                            lessonDisplayName(answer.lessonKey, of ? of->lessonTitle : QString()),
                            of ? recordModeName(of->mode) : QString(), answer.spelling, answerKindName(answer.kind),
                            answer.at.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))});
        }
    }
    return rows;
}
