#pragma once
// What the record's benches share: boxes that say nothing, a catalogue of no
// lessons (generated words belong to none, so the catalogue costs nothing in
// what is measured), and the clocks.

#include "frame/Alerts.h"
#include "core/LessonCatalogue.h"

#include <QElapsedTimer>
#include <ctime>

class SilentAlerts final : public Alerts {
public:
    void message(const QString &) override {}
    bool question(const QString &) override { return false; }
    void beep() override {}
};

class NoLessons final : public LessonCatalogue {
public:
    std::optional<std::vector<WordEntry>> words(const QString &) const override { return std::nullopt; }
    QString title(const QString &) const override { return {}; }
    QStringList soundFolders(const QString &) const override { return {}; }
    QString shippedLessonHolding(const QString &) const override { return {}; }
};

// CPU time of the calling thread: what the work costs without the other
// programs sharing the cores.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline double ms(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}
