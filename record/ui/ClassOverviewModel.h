#pragma once
// The class overview's table: one row per learner (組, 番号, 氏名, the day
// they last practised in any mode), one column per lesson run in the chosen
// mode, each cell the best and last score (the words of the last run where
// the mode has no score), the number of runs and the last day. Rows of
// learners who have not practised since the chosen day are marked. Sorted
// through a proxy by SortRole: by 番号 within 組, by ふりがな, by day, by a
// lesson's best score.

#include "record/ClassRecord.h"

#include <QAbstractTableModel>
#include <QDate>

class ClassOverviewModel final : public QAbstractTableModel {
public:
    enum Column { ClassColumn, NumberColumn, NameColumn, LastColumn, FirstLessonColumn };
    static constexpr int SortRole = Qt::UserRole;
    static constexpr int LearnerIdRole = Qt::UserRole + 1;
    // Whether the row's learner has not practised since the day chosen.
    static constexpr int NotPractisedRole = Qt::UserRole + 2;

    explicit ClassOverviewModel(QObject *parent = nullptr);

    void setOverview(ClassOverview overview);
    void setMode(int mode);
    void setSince(const QDate &day);
    const ClassOverview &overview() const { return overview_; }
    int mode() const { return mode_; }
    QDate since() const { return since_; }
    const std::vector<QString> &lessons() const { return lessons_; }
    // The learners who have not practised since the day, in the table's order.
    std::vector<Learner> notPractised() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVariant lessonData(const LearnerOverview &learner, const QString &key, int role) const;

    ClassOverview overview_;
    std::vector<QString> lessons_;
    int mode_ = 1;
    QDate since_;
};
