#pragma once
// The chart of the record window lives in a module of its own, loaded when
// the window first opens: the chart library and the OpenGL libraries it
// brings are then never loaded on the way to the menu.

#include <QDateTime>
#include <QString>
#include <QVector>
#include <QtPlugin>

class QWidget;

struct ScoreChartData {
    QString title;          // plain text, as every lesson text
    QString note;           // a line under the title, when a point is no score
    QString valueTitle;     // the vertical axis: what a point counts
    int top = 100;          // the vertical axis runs 0..top
    QVector<qint64> times;  // ms since the epoch, one per point, in order
    QVector<int> values;
    // The time axis (fitTimeAxis lays it): its ends in ms since the epoch,
    // how many evenly spread labels it has and their format.
    qint64 axisFrom = 0;
    qint64 axisTo = 0;
    int tickCount = 5;
    QString timeFormat;
};

namespace ScoreChart {

// Lays the time axis over the points so that every point lies inside it and
// no two labels read the same: runs less than two days apart are told apart
// by the hour and minute; longer spans get one label on the same local hour
// every whole number of days (the year too when the span crosses one), at
// most eight labels. With no points, the week up to now.
void fitTimeAxis(ScoreChartData &data, const QDateTime &now);

// The module's path from the program's folder. It lies in a folder of its
// own: a shared object directly in lib/<name>/ under a system prefix is taken
// for a library of the system's, and packaging tools would run ldconfig for it.
constexpr const char *kModuleName = "modules/libwordmill_chart.so";

// Makes an empty chart in the module; nothing when the module cannot be
// loaded (the window then says so where the chart would be).
QWidget *make(const QString &programDir, QWidget *parent);
// Shows these points on a chart made by make().
void show(QWidget *chart, const ScoreChartData &data);

}  // namespace ScoreChart

// What the module offers.
class ScoreChartModule {
public:
    virtual ~ScoreChartModule() = default;
    virtual QWidget *make(QWidget *parent) = 0;
    virtual void show(QWidget *chart, const ScoreChartData &data) = 0;
};

#define ScoreChartModule_iid "org.wordmill.ScoreChartModule/2"
Q_DECLARE_INTERFACE(ScoreChartModule, ScoreChartModule_iid)
