#pragma once
// What the record's benches share: boxes that say nothing, a catalogue of no
// lessons (generated words belong to none, so the catalogue costs nothing in
// what is measured), and the clocks.

#include "record/RecordStore.h"
#include "record/Summary.h"
#include "frame/Alerts.h"
#include "core/LessonCatalogue.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QStringList>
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

// Runs and answers as learners leave them over `days` days: the 22 lessons,
// the first `modes` modes, 30 answers a run on 40 words a lesson, about one
// in four wrong, scores where the mode has them. Each run goes to one of the
// learners at random; to the default learner when none are given.
inline void generateRuns(RecordStore &store, int runs, int answersPerRun, int days, int modes, quint32 seed,
                         const QStringList &learners = {})
{
    QSqlDatabase db = store.database();
    db.transaction();
    QRandomGenerator random(seed);
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-days);
    for (int i = 0; i < runs; ++i) {
        const int mode = static_cast<int>(random.bounded(modes));
        const QString key = QStringLiteral("N%1").arg(1 + random.bounded(22));
        const QDateTime at = start.addSecs(static_cast<qint64>(i) * days * 86400 / runs);
        RunRow run{0, mode, key, key, at, at.addSecs(180), answersPerRun, 0, {}, RunOutcome::Finished, {}};
        if (!learners.isEmpty())
            run.learnerId = learners[static_cast<int>(random.bounded(learners.size()))];
        const qint64 id = *store.startRun(run);
        int right = 0;
        for (int a = 0; a < answersPerRun; ++a) {
            const bool ok = random.bounded(4) != 0;
            right += ok;
            store.addAnswer({id, key, QStringLiteral("word%1").arg(random.bounded(40)),
                             ok ? AnswerKind::Right : AnswerKind::Wrong, at.addSecs(a * 5)});
        }
        run.id = id;
        run.right = right;
        if (modeHasScore(mode))
            run.score = right * 100 / answersPerRun;
        store.endRun(run);
    }
    db.commit();
}
