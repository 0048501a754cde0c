/*
 * Folds the record's runs into one LessonSummary per lesson key and mode, and renders those
 * summaries as tooltip text. It also supplies the names, dates and mode order the record window
 * shows. summarise() passes each run through addToSummaries, and toolTipText, lessonToolTipText
 * and studied read the resulting map.
 */
#include "record/Summary.h"

#include "core/MenuTables.h"
#include "core/Navigator.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <limits>

QString recordKey(const QString &lessonKey)
{
    const QString suffix = QStringLiteral(".dat");
    // Only a key whose stem is a known lesson loses the suffix: "N3.dat" becomes "N3" when
    // lessonByKey finds N3, and any other key is returned unchanged.
    if (lessonKey.endsWith(suffix, Qt::CaseInsensitive) && lessonByKey(lessonKey.chopped(suffix.size())))
        return lessonKey.chopped(suffix.size());
    return lessonKey;
}

QString lessonDisplayName(const QString &key, const QString &recordedTitle)
{
    if (const auto lesson = lessonByKey(key))
        return lesson->caption;
    // An unknown key with no recorded title falls back to the key itself.
    return recordedTitle.isEmpty() ? key : recordedTitle;
}

void addToSummaries(Summaries &summaries, const RunRow &run)
{
    LessonSummary &summary = summaries[{run.lessonKey, run.mode}];
    ++summary.runs;
    // With >=, a run added later with the same start replaces the earlier one; an invalid lastAt
    // marks a summary no run has reached yet.
    const bool latest = !summary.lastAt.isValid() || run.startedAt >= summary.lastAt;
    if (latest) {
        summary.lastAt = run.startedAt;
        summary.lastRight = run.right;
        summary.lastAsked = run.asked;
    }
    // Runs without a score count only toward runs and the latest run's figures.
    if (!run.score)
        return;
    // best and last are both set by the first scored run, so last is never empty when best is set,
    // which toolTipText relies on.
    if (!summary.last || run.startedAt >= summary.last->at)
        summary.last = DatedScore{*run.score, run.startedAt};
    // Example: scores 80, 90, 90 on three successive days give best 90 from the second day and
    // last 90 from the third.
    if (!summary.best || *run.score > summary.best->score
        || (*run.score == summary.best->score && run.startedAt < summary.best->at))
        summary.best = DatedScore{*run.score, run.startedAt};
}

Summaries summarise(const std::vector<RunRow> &runs)
{
    Summaries summaries;
    for (const RunRow &run : runs)
        addToSummaries(summaries, run);
    return summaries;
}

QString recordDate(const QDateTime &at)
{
    // Converted to local time first, so the date is the one on the computer's clock.
    return at.toLocalTime().toString(QStringLiteral("yyyy/MM/dd"));
}

QString recordDateTime(const QDateTime &at)
{
    return at.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

QString recordModeName(int mode)
{
    if (mode == ModeCode::Listen)
        return QStringLiteral("聞き取り");
    for (int i = 0; i < kModeOptionCount; ++i) {
        if (modeOption(i)->modeCode == mode)
            return modeOption(i)->caption.remove(QChar(0x3000));
    }
    return {};
}

std::vector<int> recordModes()
{
    std::vector<ModeOption> options;
    for (int i = 0; i < kModeOptionCount; ++i)
        options.push_back(*modeOption(i));
    // stable_sort keeps the table order for options at the same height.
    std::stable_sort(options.begin(), options.end(),
                     [](const ModeOption &a, const ModeOption &b) { return a.topTwips < b.topTwips; });
    std::vector<int> modes;
    for (const ModeOption &option : options)
        modes.push_back(option.modeCode);
    modes.push_back(ModeCode::Listen);
    return modes;
}

bool modeHasScore(int mode)
{
    return mode == ModeCode::Test || mode == ModeCode::Quiz || mode == ModeCode::Game || mode == ModeCode::Listen;
}

QString halfWidthDigits(QString text)
{
    for (QChar &c : text) {
        // Example: U+FF13 is three places after U+FF10, so it becomes '3'.
        if (c >= QChar(0xFF10) && c <= QChar(0xFF19))
            c = QChar(u'0' + (c.unicode() - 0xFF10));
    }
    return text;
}

std::optional<SummaryKey> latestRun(const std::vector<RunRow> &runs)
{
    const auto latest = std::max_element(runs.begin(), runs.end(), [](const RunRow &a, const RunRow &b) {
        // The id breaks ties of the same start, so the highest id wins; an empty list gives
        // nothing.
        return std::pair(a.startedAt.toMSecsSinceEpoch(), a.id) < std::pair(b.startedAt.toMSecsSinceEpoch(), b.id);
    });
    if (latest == runs.end())
        return std::nullopt;
    return SummaryKey{latest->lessonKey, latest->mode};
}

bool studied(const Summaries &summaries, const QString &key)
{
    // Summaries are ordered by key, then mode: the key's entries lie together.
    for (auto it = summaries.lower_bound({key, std::numeric_limits<int>::min()});
         it != summaries.end() && it->first.first == key; ++it) {
        if (it->second.runs > 0)
            return true;
    }
    return false;
}

QString outcomeName(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Finished:
        return QStringLiteral("最後まで");
    case RunOutcome::Return:
        return QStringLiteral("途中で戻った");
    case RunOutcome::End:
        return QStringLiteral("途中で終了");
    case RunOutcome::CloseBox:
        return QStringLiteral("途中で閉じた");
    case RunOutcome::Signal:
        return QStringLiteral("途中で終わった");
    case RunOutcome::Stopped:
        return QStringLiteral("途中で止まった");
    case RunOutcome::Open:
        break;
    }
    // Open, and any value outside the listed cases, get the generic interrupted wording.
    return QStringLiteral("中断");
}

QString toolTipText(const LessonSummary *summary, int mode)
{
    // A summary with no runs reads like a missing one.
    if (!summary || summary->runs == 0)
        return QStringLiteral("未学習");
    const QString lastDate = recordDate(summary->lastAt);
    switch (mode) {
    case ModeCode::Practice:
        return QStringLiteral("前回 %1　思い出せた単語 %2語").arg(lastDate).arg(summary->lastRight);
    case ModeCode::Flash:
        return QStringLiteral("前回 %1　見た語 %2語").arg(lastDate).arg(summary->lastAsked);
    default:
        break;
    }
    // A scored mode whose runs never produced a score shows only the last date.
    if (!summary->best)
        return QStringLiteral("前回 %1（最後まで終えた回はまだありません）").arg(lastDate);
    return QStringLiteral("最高 %1点（%2）\n前回 %3点（%4）")
        .arg(summary->best->score)
        .arg(recordDate(summary->best->at))
        .arg(summary->last->score)
        .arg(recordDate(summary->last->at));
}

QString lessonToolTipText(const Summaries &summaries, const QString &key, int mode)
{
    const auto chosen = summaries.find({key, mode});
    QString text = toolTipText(chosen == summaries.end() ? nullptr : &chosen->second, mode);
    // The menu shows the word test chosen either way: the record by ear says
    // whose it is.
    if (mode == ModeCode::Listen)
        text.prepend(QStringLiteral("聞き取り："));
    QStringList others;
    for (const int other : recordModes()) {
        const auto it = summaries.find({key, other});
        // Other modes are named in recordModes() order, leaving out the chosen mode and any mode
        // without runs.
        if (other != mode && it != summaries.end() && it->second.runs > 0)
            others << recordModeName(other);
    }
    if (!others.isEmpty())
        text += QStringLiteral("\nほかのモードで学習済み：%1").arg(others.join(QStringLiteral("、")));
    return text;
}
