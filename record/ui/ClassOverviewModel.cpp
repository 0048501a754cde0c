/*
 * Serves a ClassOverview as a Qt table model. Its rows are overview_.learners in their stored
 * order. Its columns are the four fixed ones followed by one per key in lessons_. lessons_ is
 * rebuilt from the overview and the mode inside a model reset whenever either of them changes.
 * setSince changes only which rows are marked, so it signals dataChanged instead of resetting.
 * data answers the row-wide roles before it looks at the column, and hands lesson cells to
 * lessonData, which reads the learner's summary for that lesson in the current mode.
 */
#include "record/ui/ClassOverviewModel.h"

#include "core/Navigator.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace {

// The background of every cell in a row whose learner has not practised since since_.
const QColor kNotPractised(253, 226, 226);

}  // namespace

ClassOverviewModel::ClassOverviewModel(QObject *parent) : QAbstractTableModel(parent) {}

void ClassOverviewModel::setOverview(ClassOverview overview)
{
    // A reset rather than dataChanged, because the number of columns follows lessons_, which
    // depends on the overview.
    beginResetModel();
    overview_ = std::move(overview);
    lessons_ = overviewLessons(overview_, mode_);
    endResetModel();
}

void ClassOverviewModel::setMode(int mode)
{
    beginResetModel();
    mode_ = mode;
    // The lesson columns are chosen per mode, so a change of mode can add or drop columns.
    lessons_ = overviewLessons(overview_, mode_);
    endResetModel();
}

void ClassOverviewModel::setSince(const QDate &day)
{
    since_ = day;
    // An empty table has no cell to name: index(0, 0) to index(-1, …) would be invalid, so nothing
    // is signalled. Every column is included because the marking colours the whole row.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

std::vector<Learner> ClassOverviewModel::notPractised() const
{
    std::vector<Learner> learners;
    for (const LearnerOverview &learner : overview_.learners) {
        // The order is overview_.learners' own order, the model's row order before any proxy sorts
        // it.
        if (!practisedSince(learner, since_))
            learners.push_back(learner.learner);
    }
    return learners;
}

int ClassOverviewModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(overview_.learners.size());
}

int ClassOverviewModel::columnCount(const QModelIndex &parent) const
{
    // For example, three lessons give 4 + 3 = 7 columns.
    return parent.isValid() ? 0 : FirstLessonColumn + static_cast<int>(lessons_.size());
}

QVariant ClassOverviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LearnerOverview &row = overview_.learners[static_cast<std::size_t>(index.row())];
    const Learner &learner = row.learner;
    // Worked out once per call because several roles below use it.
    const bool missing = !practisedSince(row, since_);
    // These roles are answered before the column is looked at, so every cell of a row gives the
    // same id, flag and background.
    switch (role) {
    case LearnerIdRole:
        return learner.id;
    case NotPractisedRole:
        return missing;
    case Qt::BackgroundRole:
        return missing ? QVariant(QBrush(kNotPractised)) : QVariant();
    default:
        break;
    }
    // Lesson columns map to lessons_ by offset: with FirstLessonColumn at 4, column 6 reads
    // lessons_[2].
    if (index.column() >= FirstLessonColumn)
        return lessonData(row, lessons_[static_cast<std::size_t>(index.column() - FirstLessonColumn)], role);
    switch (index.column()) {
    case ClassColumn:
        // A default learner, or one of another account, shows defaultLearnerName() in place of a
        // class name.
        if (role == Qt::DisplayRole)
            return learner.isDefault || learner.isOtherAccount() ? defaultLearnerName() : learner.className;
        // Sorting by 組 or 番号 gives back the overview's own row order, which these columns use as
        // their key.
        if (role == SortRole)
            return index.row();  // the overview's order: 組 in natural order, then 番号
        break;
    case NumberColumn:
        if (role == Qt::DisplayRole)
            return learner.number > 0 ? QVariant(learner.number) : QVariant();
        if (role == SortRole)
            return index.row();
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case NameColumn:
        if (role == Qt::DisplayRole)
            return learner.name;
        if (role == Qt::ToolTipRole)
            return learner.kana.isEmpty() ? learner.name : learner.name + QLatin1Char('\n') + learner.kana;
        // Sorts by kana, or by the name where there is no kana. QChar(1) sorts below any printable
        // character, so a shorter kana comes first and learners with equal kana are ordered by
        // name.
        if (role == SortRole)
            return (learner.kana.isEmpty() ? learner.name : learner.kana) + QChar(1) + learner.name;
        break;
    case LastColumn:
        if (role == Qt::DisplayRole)
            return row.lastPractised.isValid() ? recordDate(row.lastPractised) : QStringLiteral("なし");
        // A learner who never practised gets -1, below any real time, so they come first in
        // ascending order.
        if (role == SortRole)
            return row.lastPractised.isValid() ? row.lastPractised.toMSecsSinceEpoch() : qint64(-1);
        if (role == Qt::ToolTipRole && missing)
            return QStringLiteral("%1 から練習していません").arg(since_.toString(QStringLiteral("yyyy/MM/dd")));
        if (role == Qt::FontRole && missing) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        if (role == Qt::ForegroundRole && missing)
            return QBrush(QColor(160, 0, 0));
        break;
    default:
        break;
    }
    return {};
}

QVariant ClassOverviewModel::lessonData(const LearnerOverview &learner, const QString &key, int role) const
{
    // Summaries are keyed by the lesson and the mode together, so each mode keeps its own figures
    // for the same lesson.
    const auto found = learner.summaries.find({key, mode_});
    const LessonSummary *summary = found == learner.summaries.end() ? nullptr : &found->second;
    const bool scored = modeHasScore(mode_);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // With no summary, or a scored mode with no best score, the key is -1, so learners without a
    // record sort below every real value.
    if (role == SortRole) {
        if (!summary)
            return -1;
        if (scored)
            return summary->best ? summary->best->score : -1;
        return summary->runs;
    }
    // Alignment is already answered above, so an empty cell is still centred.
    if (!summary)
        return {};
    // Practice counts the words remembered in the last run (lastRight); other modes without a
    // score count the cards asked (lastAsked).
    const QString counted = mode_ == ModeCode::Practice ? QStringLiteral("%1語").arg(summary->lastRight)
                                                        : QStringLiteral("%1枚").arg(summary->lastAsked);
    if (role == Qt::DisplayRole) {
        // For example, best 85, last 70 and 4 runs show "85 / 70" above "4回" and the month and
        // day. A missing score shows "—".
        const QString first = scored ? QStringLiteral("%1 / %2").arg(
                                  summary->best ? QString::number(summary->best->score) : QStringLiteral("—"),
                                  summary->last ? QString::number(summary->last->score) : QStringLiteral("—"))
                                     : counted;
        return QStringLiteral("%1\n%2回 %3").arg(first).arg(summary->runs).arg(monthDay(summary->lastAt));
    }
    if (role == Qt::ToolTipRole) {
        QStringList lines{overviewLessonName(overview_, key)};
        if (scored) {
            if (summary->best)
                lines << QStringLiteral("最高 %1点（%2）").arg(summary->best->score).arg(recordDate(summary->best->at));
            if (summary->last)
                lines << QStringLiteral("前回 %1点").arg(summary->last->score);
        } else {
            lines << (mode_ == ModeCode::Practice ? QStringLiteral("前回 思い出せた単語 %1").arg(counted)
                                                  : QStringLiteral("前回 見たカード %1").arg(counted));
        }
        lines << QStringLiteral("%1回、最後は %2").arg(summary->runs).arg(recordDate(summary->lastAt));
        return lines.join(QLatin1Char('\n'));
    }
    return {};
}

QVariant ClassOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // Lesson headers show the short name built from the recorded title, and the full name as the
    // tooltip and accessible text.
    if (section >= FirstLessonColumn && section < columnCount()) {
        const QString &key = lessons_[static_cast<std::size_t>(section - FirstLessonColumn)];
        const auto title = overview_.titles.find(key);
        if (role == Qt::DisplayRole)
            return lessonShortName(key, title == overview_.titles.end() ? QString() : title->second);
        if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
            return overviewLessonName(overview_, key);
        return {};
    }
    // The fixed columns give a header only for DisplayRole.
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ClassColumn:
        return QStringLiteral("組");
    case NumberColumn:
        return QStringLiteral("番号");
    case NameColumn:
        return QStringLiteral("氏名");
    case LastColumn:
        return QStringLiteral("最後の練習");
    default:
        return {};
    }
}
