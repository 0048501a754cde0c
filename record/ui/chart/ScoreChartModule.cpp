// The record window's chart, built as a module of its own (see
// record/ui/ScoreChart.h): a line of a lesson's scores over time.

#include "record/ui/ScoreChart.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

namespace {

QWidget *makeChart(QWidget *parent)
{
    auto *view = new QChartView(parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

void showChart(QWidget *widget, const ScoreChartData *data)
{
    auto *view = qobject_cast<QChartView *>(widget);
    if (!view || !data)
        return;
    auto *chart = new QChart;
    chart->legend()->hide();
    // The chart reads its title as rich text: the lesson's own text is escaped.
    QString title = data->title.toHtmlEscaped();
    if (!data->note.isEmpty())
        title += QStringLiteral("<br><small>%1</small>").arg(data->note.toHtmlEscaped());
    chart->setTitle(title);
    auto *line = new QLineSeries(chart);
    auto *dots = new QScatterSeries(chart);
    dots->setMarkerSize(7);
    for (int i = 0; i < data->times.size() && i < data->values.size(); ++i) {
        line->append(static_cast<qreal>(data->times[i]), data->values[i]);
        dots->append(static_cast<qreal>(data->times[i]), data->values[i]);
    }
    chart->addSeries(line);
    chart->addSeries(dots);
    auto *xAxis = new QDateTimeAxis(chart);
    xAxis->setTitleText(QStringLiteral("日付"));
    auto *yAxis = new QValueAxis(chart);
    yAxis->setRange(0, data->top);
    yAxis->setLabelFormat(QStringLiteral("%d"));
    yAxis->setTitleText(data->valueTitle);
    // Whole-number ticks from 0: five evenly spread ticks would repeat a
    // label ("0 0 1 1 2") on a short axis and fall between scores on a long one.
    yAxis->setTickType(QValueAxis::TicksDynamic);
    yAxis->setTickAnchor(0);
    yAxis->setTickInterval(data->top <= 10 ? 1 : data->top <= 50 ? 10 : 20);
    // Laid by ScoreChart::fitTimeAxis: no label repeats.
    xAxis->setRange(QDateTime::fromMSecsSinceEpoch(data->axisFrom), QDateTime::fromMSecsSinceEpoch(data->axisTo));
    xAxis->setTickCount(std::max(2, data->tickCount));
    xAxis->setFormat(data->timeFormat);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
    QChart *old = view->chart();
    view->setChart(chart);
    delete old;
}

}  // namespace

class ScoreChartPlugin final : public QObject, public ScoreChartModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ScoreChartModule_iid)
    Q_INTERFACES(ScoreChartModule)

public:
    QWidget *make(QWidget *parent) override { return makeChart(parent); }
    void show(QWidget *chart, const ScoreChartData &data) override { showChart(chart, &data); }
};

#include "ScoreChartModule.moc"
