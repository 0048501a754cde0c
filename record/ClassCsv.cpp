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
        const QStringList who{learner.className, learner.grade,
                              learner.number > 0 ? QString::number(learner.number) : QString(), learner.name,
                              learner.kana};
        const Summaries summaries = summarise(entry.runs);
        if (summaries.empty()) {
            rows.push_back(who + QStringList{{}, {}, QStringLiteral("0"), {}, {}, {}});
            continue;
        }
        // A lesson's name as its latest run recorded it.
        std::map<QString, QString> titles;
        for (const RunRow &run : entry.runs)
            titles[run.lessonKey] = run.lessonTitle;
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
