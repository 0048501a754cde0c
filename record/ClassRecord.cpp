/*
 * Groups a roster's learners for the teacher's views, orders them, and builds class overviews,
 * averages, weak-word rankings and CSV files from their recorded runs. classGroups lists the
 * groups a set of learners offers, and learnersIn picks one group's learners and sorts them.
 * readClassRuns reads each learner's runs through a RecordStore, and makeOverview, classAverage
 * and classSummaryRows work on that result without touching the store. readClassWeakWords takes
 * each learner's histories and hands them to classWeakWords, which merges the per-learner
 * WeakWords rankings. writeClassCsv reads the runs, builds the rows and writes each file through
 * QSaveFile.
 */
#include "record/ClassRecord.h"

#include "record/Csv.h"
#include "record/RecordLog.h"
#include "core/MenuTables.h"

#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

QString ClassGroup::label() const
{
    switch (kind) {
    case Kind::Everyone:
        return QStringLiteral("すべての組");
    case Kind::Class:
        return className;
    case Kind::NoClass:
        // The label embeds the default learner's name, so it follows whatever defaultLearnerName
        // returns.
        return QStringLiteral("組なし・%1").arg(defaultLearnerName());
    case Kind::Hidden:
        return QStringLiteral("名簿から外れた学習者");
    }
    return {};
}

bool naturalLess(const QString &a, const QString &b)
{
    // A run of digits (half- or full-width) as its number.
    const auto number = [](const QString &text, qsizetype &at) {
        qulonglong value = 0;
        for (; at < text.size() && text[at].isDigit(); ++at)
            value = value * 10 + static_cast<qulonglong>(std::max(0, text[at].digitValue()));
        return value;
    };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // Both sides start a digit run, so each whole run is read as a number and i and j jump
        // past it; "1-2" against "1-10" compares 2 with 10 and comes first. Runs of equal value,
        // such as "01" and "1", count as equal and the comparison goes on after them.
        if (a[i].isDigit() && b[j].isDigit()) {
            const qulonglong numberA = number(a, i);
            const qulonglong numberB = number(b, j);
            if (numberA != numberB)
                return numberA < numberB;
            continue;
        }
        // Any other characters compare by their UTF-16 value.
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // One string ran out: the one with fewer characters left comes first, so "ab" is before "abc",
    // and equal strings give false, as std::sort requires of a strict ordering.
    return a.size() - i < b.size() - j;
}

namespace {

bool inGroup(const ClassGroup &group, const Learner &learner)
{
    switch (group.kind) {
    case ClassGroup::Kind::Everyone:
        // Everyone takes the default learner too, unless it is hidden.
        return !learner.hidden;
    case ClassGroup::Kind::Class:
        // The default learner never counts as a member of a class, even when its className
        // matches.
        return !learner.hidden && !learner.isDefault && learner.className == group.className;
    case ClassGroup::Kind::NoClass:
        return !learner.hidden && (learner.isDefault || learner.className.isEmpty());
    case ClassGroup::Kind::Hidden:
        // The default learner never joins the hidden group, even when hidden.
        return learner.hidden && !learner.isDefault;
    }
    return false;
}

bool learnerBefore(const Learner &a, const Learner &b)
{
    // The default learner sorts after everyone else.
    if (a.isDefault != b.isDefault)
        return b.isDefault;
    // Learners without a class after every class.
    if (a.className.isEmpty() != b.className.isEmpty())
        return b.className.isEmpty();
    if (a.className != b.className)
        return naturalLess(a.className, b.className);
    // A learner without a number goes after those with one.
    const int numberA = a.number > 0 ? a.number : std::numeric_limits<int>::max();
    const int numberB = b.number > 0 ? b.number : std::numeric_limits<int>::max();
    return std::tie(numberA, a.kana, a.name, a.id) < std::tie(numberB, b.kana, b.name, b.id);
}

}  // namespace

std::vector<ClassGroup> classGroups(const std::vector<Learner> &learners)
{
    std::vector<ClassGroup> groups{{ClassGroup::Kind::Everyone, {}}};
    QStringList classes;
    bool hidden = false;
    for (const Learner &learner : learners) {
        // A hidden learner's class does not become a group of its own; it only makes the hidden
        // group appear.
        if (learner.hidden && !learner.isDefault)
            hidden = true;
        else if (!learner.isDefault && !learner.className.isEmpty() && !classes.contains(learner.className))
            classes << learner.className;
    }
    std::sort(classes.begin(), classes.end(), naturalLess);
    for (const QString &name : classes)
        groups.push_back({ClassGroup::Kind::Class, name});
    // The NoClass group is always offered, even when no learner belongs to it.
    groups.push_back({ClassGroup::Kind::NoClass, {}});
    if (hidden)
        groups.push_back({ClassGroup::Kind::Hidden, {}});
    return groups;
}

std::vector<Learner> learnersIn(const ClassGroup &group, const std::vector<Learner> &learners)
{
    std::vector<Learner> chosen;
    std::copy_if(learners.begin(), learners.end(), std::back_inserter(chosen),
                 [&group](const Learner &learner) { return inGroup(group, learner); });
    // Filter first, then sort, so the order of the learners given has no effect on the result.
    std::sort(chosen.begin(), chosen.end(), learnerBefore);
    return chosen;
}

QString learnerLabel(const Learner &learner)
{
    QStringList parts;
    if (!learner.className.isEmpty())
        parts << learner.className;
    // A learner with no class and number zero is labelled by name alone.
    if (learner.number > 0)
        parts << QStringLiteral("%1番").arg(learner.number);
    parts << learner.name;
    return parts.join(QLatin1Char(' '));
}

QString matchChanges(const RosterPreview::Match &match)
{
    QStringList parts{match.byRosterId ? QStringLiteral("名簿の ID で一致") : QStringLiteral("氏名とふりがなで一致")};
    const Learner &kept = match.kept;
    const RosterLearner &read = match.read;
    const auto change = [&parts](const QString &what, const QString &before, const QString &after) {
        // Only fields that differ are listed, and an empty side reads なし; a number of zero or less
        // is treated as empty, so 0 against 5 reads "番号 なし → 5".
        if (before != after)
            parts << QStringLiteral("%1 %2 → %3")
                         .arg(what, before.isEmpty() ? QStringLiteral("なし") : before,
                              after.isEmpty() ? QStringLiteral("なし") : after);
    };
    const auto number = [](int n) { return n > 0 ? QString::number(n) : QString(); };
    change(QStringLiteral("組"), kept.className, read.className);
    change(QStringLiteral("学年"), kept.grade, read.grade);
    change(QStringLiteral("番号"), number(kept.number), number(read.number));
    change(QStringLiteral("氏名"), kept.name, read.name);
    change(QStringLiteral("ふりがな"), kept.kana, read.kana);
    // A hidden learner who is matched comes back to the roster, which is listed last.
    if (kept.hidden)
        parts << QStringLiteral("名簿に戻る");
    return parts.join(QStringLiteral("、"));
}

ClassOverview makeOverview(const std::vector<LearnerRuns> &learners)
{
    ClassOverview overview;
    // Shared across every learner, so each lesson's title is taken from the latest run of the
    // whole class, not of one learner.
    std::map<QString, QDateTime> titledAt;
    for (const LearnerRuns &entry : learners) {
        LearnerOverview row{entry.learner, summarise(entry.runs), {}};
        for (const RunRow &run : entry.runs) {
            if (!row.lastPractised.isValid() || run.startedAt > row.lastPractised)
                row.lastPractised = run.startedAt;
            QDateTime &at = titledAt[run.lessonKey];
            // The comparison is >= so that, between runs with the same start time, the one met
            // later wins, and a run's title is kept even when its time ties.
            if (!at.isValid() || run.startedAt >= at) {
                at = run.startedAt;
                overview.titles[run.lessonKey] = run.lessonTitle;
            }
        }
        overview.learners.push_back(std::move(row));
    }
    return overview;
}

QString overviewLessonName(const ClassOverview &overview, const QString &key)
{
    const auto title = overview.titles.find(key);
    // A key with no recorded title is passed on with an empty title.
    return lessonDisplayName(key, title == overview.titles.end() ? QString() : title->second);
}

QString monthDay(const QDateTime &at)
{
    return at.isValid() ? at.toLocalTime().toString(QStringLiteral("MM/dd")) : QString();
}

QString lessonShortName(const QString &key, const QString &title)
{
    // Lessons the menu knows are shortened to "L" followed by the key without its first character;
    // other keys fall back to the display name.
    if (lessonByKey(key))
        return QStringLiteral("L") + key.mid(1);
    return lessonDisplayName(key, title);
}

std::vector<QString> overviewLessons(const ClassOverview &overview, int mode)
{
    std::set<QString> keys;
    for (const LearnerOverview &learner : overview.learners) {
        for (const auto &[key, summary] : learner.summaries) {
            if (key.second == mode)
                keys.insert(key.first);
        }
    }
    std::vector<QString> ordered;
    for (int i = 0; i < kLessonOptionCount; ++i) {
        const QString key = lessonOption(i)->key;
        // erase returns how many it removed, so a menu lesson is added only when some learner ran
        // it, and it leaves keys holding only lessons the menu does not have.
        if (keys.erase(key))
            ordered.push_back(key);
    }
    std::vector<std::pair<QString, QString>> others;  // title, key
    for (const QString &key : keys)
        others.emplace_back(overviewLessonName(overview, key), key);
    // Pairs sort by display name first and by key when names tie, so the order is the same from
    // run to run.
    std::sort(others.begin(), others.end());
    for (const auto &[title, key] : others)
        ordered.push_back(key);
    return ordered;
}

bool practisedSince(const LearnerOverview &learner, const QDate &day)
{
    // The last run is converted to local time before its date is taken, so a run just after
    // midnight counts for the new day.
    return learner.lastPractised.isValid() && learner.lastPractised.toLocalTime().date() >= day;
}

std::optional<int> reportValue(const Summaries &summaries, const QString &key, int mode)
{
    const auto found = summaries.find({key, mode});
    if (found == summaries.end())
        return std::nullopt;
    // In modes without a score the value is the number of runs; in scored modes a summary with no
    // best score gives nothing.
    if (!modeHasScore(mode))
        return found->second.runs;
    if (!found->second.best)
        return std::nullopt;
    return found->second.best->score;
}

std::optional<LessonAverage> classAverage(const ClassOverview &overview, const QString &key, int mode)
{
    LessonAverage average;
    double sum = 0;
    for (const LearnerOverview &learner : overview.learners) {
        // Learners with no value are left out of both the sum and the count: 80, 60 and one
        // learner with no value give 70 from 2 learners.
        if (const std::optional<int> value = reportValue(learner.summaries, key, mode)) {
            sum += *value;
            ++average.learners;
        }
    }
    if (average.learners == 0)
        return std::nullopt;
    average.value = sum / average.learners;
    return average;
}

std::vector<ClassWeakWord> classWeakWords(const std::vector<std::vector<WeakWords::History>> &learners,
                                          const QDateTime &now)
{
    std::map<std::pair<QString, QString>, ClassWeakWord> words;
    for (const std::vector<WeakWords::History> &histories : learners) {
        for (const WeakWords::Ranked &ranked : WeakWords::rank(histories, now)) {
            // One entry per lesson and spelling, so the same spelling in two lessons stays apart;
            // learners counts the entries rank returned for it, one per learner at most as long as
            // rank lists a word only once.
            ClassWeakWord &word = words[{ranked.lessonKey, ranked.spelling}];
            word.lessonKey = ranked.lessonKey;
            word.spelling = ranked.spelling;
            ++word.learners;
            word.wrong += ranked.wrong;
            word.weakness += ranked.weakness;
        }
    }
    std::vector<ClassWeakWord> ranked;
    for (auto &[key, word] : words)
        ranked.push_back(std::move(word));
    std::sort(ranked.begin(), ranked.end(), [](const ClassWeakWord &a, const ClassWeakWord &b) {
        if (a.learners != b.learners)
            return a.learners > b.learners;
        // Weakness values closer than 1e-9 count as equal, so sums that differ only by rounding
        // fall through to the wrong-answer count.
        if (std::abs(a.weakness - b.weakness) > 1e-9)
            return a.weakness > b.weakness;
        if (a.wrong != b.wrong)
            return a.wrong > b.wrong;
        return std::tie(a.lessonKey, a.spelling) < std::tie(b.lessonKey, b.spelling);
    });
    return ranked;
}

std::vector<LearnerRuns> readClassRuns(RecordStore &store, const std::vector<Learner> &learners, bool withAnswers,
                                       bool *ok)
{
    std::vector<LearnerRuns> read;
    bool allRead = true;
    for (const Learner &learner : learners) {
        bool runsRead = false;
        LearnerRuns entry{learner, store.runs(learner.id, &runsRead), {}};
        // Any one learner whose runs cannot be read makes the whole read count as failed, but the
        // others' runs are still returned.
        allRead = allRead && runsRead;
        // Answers are read only when asked for, and their reading is not checked.
        if (withAnswers)
            entry.answers = store.answers(learner.id);
        read.push_back(std::move(entry));
    }
    if (ok)
        *ok = allRead;
    return read;
}

std::vector<ClassWeakWord> readClassWeakWords(RecordStore &store, const std::vector<Learner> &learners,
                                              const QDateTime &now)
{
    std::vector<std::vector<WeakWords::History>> histories;
    histories.reserve(learners.size());
    for (const Learner &learner : learners)
        histories.push_back(store.histories(learner.id));
    return classWeakWords(histories, now);
}

ClassCsvResult writeClassCsv(RecordStore &store, const std::vector<Learner> &learners, const QString &summaryFile,
                             const QString &answersFile)
{
    ClassCsvResult result;
    bool read = false;
    const std::vector<LearnerRuns> everyone = readClassRuns(store, learners, !answersFile.isEmpty(), &read);
    // When the record cannot be read, nothing is written and failedFile stays empty, which tells
    // this case apart from a file that failed.
    if (!read) {
        result.error = QStringLiteral("the runs could not be read: %1").arg(store.lastError());
        return result;
    }
    const auto write = [&result](const QString &path, const std::vector<QStringList> &rows) {
        const QByteArray bytes = Csv::document(rows);
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
        // write or a failed commit leaves the old file as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            result.failedFile = path;
            result.error = QStringLiteral("%1: cannot be written: %2").arg(path, file.errorString());
            qCWarning(lcRecord).noquote() << "the class's CSV" << result.error;
            return false;
        }
        result.written << path;
        return true;
    };
    const std::vector<QStringList> summary = classSummaryRows(everyone);
    // The answers file is tried only after the summary is written; when it then fails, the summary
    // stays written and is listed in written while ok stays false.
    if (!write(summaryFile, summary))
        return result;
    // The heading row is not counted: three learners with no runs give four rows and a count of
    // three.
    result.summaryRows = static_cast<int>(summary.size()) - 1;
    if (!answersFile.isEmpty()) {
        const std::vector<QStringList> answers = classAnswerRows(everyone);
        if (!write(answersFile, answers))
            return result;
        result.answerRows = static_cast<int>(answers.size()) - 1;
    }
    result.ok = true;
    return result;
}
