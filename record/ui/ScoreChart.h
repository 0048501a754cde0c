#pragma once
// The chart of the record window lives in a module of its own, loaded when
// the window first opens: the chart library and the OpenGL libraries it
// brings are then never loaded on the way to the menu.

#include <QString>
#include <QVector>
#include <QtPlugin>

class QWidget;

struct ScoreChartData {
    QString title;
    QString valueTitle;     // the vertical axis: 得点, 思い出せた語, 見た語
    int top = 100;          // the vertical axis runs 0..top
    QVector<qint64> times;  // ms since the epoch, one per point
    QVector<int> values;
};

namespace ScoreChart {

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

#define ScoreChartModule_iid "org.wordmill.ScoreChartModule/1"
Q_DECLARE_INTERFACE(ScoreChartModule, ScoreChartModule_iid)
