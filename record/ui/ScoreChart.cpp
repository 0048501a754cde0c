#include "record/ui/ScoreChart.h"

#include "core/Modules.h"

#include <algorithm>

namespace ScoreChart {

namespace {

// Set by the first make() that finds the module; show() only draws on a
// chart make() returned.
ScoreChartModule *loadedModule = nullptr;

constexpr qint64 kHour = 3'600'000;
constexpr qint64 kDay = 24 * kHour;

}  // namespace

void fitTimeAxis(ScoreChartData &data, const QDateTime &now)
{
    const qint64 first = data.times.isEmpty() ? now.toMSecsSinceEpoch() - 6 * kDay : data.times.front();
    const qint64 last = data.times.isEmpty() ? now.toMSecsSinceEpoch() : data.times.back();
    if (last - first < 2 * kDay) {
        // Five labels at least half an hour apart: their minutes differ.
        const qint64 pad = std::max<qint64>(kHour, (last - first) / 20);
        data.axisFrom = first - pad;
        data.axisTo = last + pad;
        data.tickCount = 5;
        data.timeFormat = QStringLiteral("MM/dd hh:mm");
        return;
    }
    // Whole days from the day before the first point to the day after the
    // last, a label every step days at noon: labels a whole number of days
    // apart never share a date, and noon keeps the date right across a
    // change of summer time.
    const QDate from = QDateTime::fromMSecsSinceEpoch(first).date().addDays(-1);
    QDate to = QDateTime::fromMSecsSinceEpoch(last).date().addDays(1);
    const bool years = from.year() != to.year();
    const qint64 mostSteps = years ? 4 : 7;  // a label with its year is twice as wide
    const qint64 days = from.daysTo(to);
    const qint64 step = (days + mostSteps - 1) / mostSteps;
    const qint64 steps = (days + step - 1) / step;
    to = from.addDays(steps * step);
    const QTime noon(12, 0);
    data.axisFrom = QDateTime(from, noon).toMSecsSinceEpoch();
    data.axisTo = QDateTime(to, noon).toMSecsSinceEpoch();
    data.tickCount = static_cast<int>(steps) + 1;
    data.timeFormat = years ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("MM/dd");
}

QWidget *make(const QString &programDir, QWidget *parent)
{
    if (!loadedModule)
        loadedModule = loadModuleInterface<ScoreChartModule>(programDir, QLatin1String(kModuleName));
    return loadedModule ? loadedModule->make(parent) : nullptr;
}

void show(QWidget *chart, const ScoreChartData &data)
{
    if (chart && loadedModule)
        loadedModule->show(chart, data);
}

}  // namespace ScoreChart
