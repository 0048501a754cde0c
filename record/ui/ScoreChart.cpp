#include "record/ui/ScoreChart.h"

#include "core/Modules.h"

namespace ScoreChart {

namespace {

// Set by the first make() that finds the module; show() only draws on a
// chart make() returned.
ScoreChartModule *loadedModule = nullptr;

}  // namespace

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
