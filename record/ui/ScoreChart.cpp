#include "record/ui/ScoreChart.h"

#include <QLibrary>

namespace ScoreChart {

namespace {

struct Module {
    MakeScoreChart make = nullptr;
    ShowScoreChart show = nullptr;
};

Module load(const QString &programDir)
{
    // The library is loaded once and stays for the rest of the program's
    // run, as the toolkit's own plugins do; this only remembers its entries.
    static Module module;
    static bool tried = false;
    if (tried)
        return module;
    tried = true;
    QLibrary library(programDir + QLatin1Char('/') + QLatin1String(kModuleName));
    if (!library.load())
        return module;
    module.make = reinterpret_cast<MakeScoreChart>(library.resolve("wordmillMakeScoreChart"));
    module.show = reinterpret_cast<ShowScoreChart>(library.resolve("wordmillShowScoreChart"));
    if (!module.make || !module.show)
        module = {};
    return module;
}

} // namespace

QWidget *make(const QString &programDir, QWidget *parent)
{
    const Module module = load(programDir);
    if (!module.make)
        return nullptr;
    return module.make(parent);
}

void show(QWidget *chart, const ScoreChartData &data)
{
    // A chart exists only once make() has loaded the module.
    const Module module = load(QString());
    if (chart && module.show)
        module.show(chart, &data);
}

} // namespace ScoreChart
