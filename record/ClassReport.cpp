/*
 * Turns a class overview into pages. reportFor groups learners by class and lists each class's
 * lessons, and partsOf reduces that report to counts per class. capacityFor turns page sizes into
 * how many rows, columns and bars fit, and layOut combines counts and capacity into the ordered
 * pages. A Page's part is an index into the report's parts, so partsOf must keep their order.
 */
#include "record/ClassReport.h"

#include <algorithm>
#include <cmath>

namespace ClassReport {

namespace {

// How many items of size each fit in room, at least 1: room 500 with each 20 gives 25. The 1e-9
// stops a quotient computed as 24.9999999 from dropping to 24. A non-positive room or size gives
// 1.
int fitting(double room, double each)
{
    if (each <= 0 || room <= 0)
        return 1;
    return std::max(1, static_cast<int>(std::floor(room / each + 1e-9)));
}

}  // namespace

Capacity capacityFor(const Metrics &metrics)
{
    Capacity capacity;
    // Learners' rows share the page height with the title and the heading row, and lesson columns
    // share the width with the name column.
    capacity.tableRows = fitting(metrics.pageHeight - metrics.titleHeight - metrics.headerHeight, metrics.rowHeight);
    capacity.tableLessons = fitting(metrics.pageWidth - metrics.nameWidth, metrics.lessonWidth);
    capacity.chartLessons = fitting(metrics.pageWidth, metrics.barWidth);
    capacity.pupilLessons =
        fitting(metrics.pageHeight - metrics.pupilTitleHeight - metrics.headerHeight, metrics.pupilRowHeight);
    return capacity;
}

std::vector<Page> layOut(const std::vector<Part> &parts, const Capacity &capacity)
{
    // Clamped again because a capacity of 0 would keep the blocks below from ever advancing.
    const int rows = std::max(1, capacity.tableRows);
    const int columns = std::max(1, capacity.tableLessons);
    const int bars = std::max(1, capacity.chartLessons);
    const int lines = std::max(1, capacity.pupilLessons);
    std::vector<Page> pages;
    // A class without learners is skipped but keeps its index.
    for (int part = 0; part < static_cast<int>(parts.size()); ++part) {
        const int learners = parts[part].learners;
        const int lessons = parts[part].lessons;
        if (learners <= 0)
            continue;
        // With 30 learners, 12 lessons, 25 rows and 8 columns, the table pages are rows 0–24 with
        // lessons 0–7, rows 0–24 with lessons 8–11, rows 25–29 with lessons 0–7, then rows 25–29
        // with lessons 8–11.
        for (int first = 0; first < learners; first += rows) {
            const int count = std::min(rows, learners - first);
            if (lessons <= 0)
                pages.push_back({Page::Kind::Table, part, first, count, 0, 0});
            for (int lesson = 0; lesson < lessons; lesson += columns)
                pages.push_back({Page::Kind::Table, part, first, count, lesson, std::min(columns, lessons - lesson)});
        }
        for (int lesson = 0; lesson < lessons; lesson += bars)
            pages.push_back({Page::Kind::Chart, part, 0, 0, lesson, std::min(bars, lessons - lesson)});
        for (int learner = 0; learner < learners; ++learner) {
            if (lessons <= 0)
                pages.push_back({Page::Kind::Pupil, part, learner, 1, 0, 0});
            for (int lesson = 0; lesson < lessons; lesson += lines)
                pages.push_back({Page::Kind::Pupil, part, learner, 1, lesson, std::min(lines, lessons - lesson)});
        }
    }
    return pages;
}

Report reportFor(const ClassOverview &overview, int mode, const QDate &made)
{
    Report report{mode, made, {}};
    for (const LearnerOverview &learner : overview.learners) {
        const QString name = learner.learner.className.isEmpty() ? QStringLiteral("組なし") : learner.learner.className;
        auto part = std::find_if(report.parts.begin(), report.parts.end(),
                                 [&name](const ClassPart &p) { return p.className == name; });
        if (part == report.parts.end()) {
            report.parts.push_back({name, {{}, overview.titles}, {}});
            // push_back may move the parts, so the iterator is set afresh to the new last part.
            part = report.parts.end() - 1;
        }
        part->overview.learners.push_back(learner);
    }
    for (ClassPart &part : report.parts)
        part.lessons = overviewLessons(part.overview, mode);
    return report;
}

std::vector<Part> partsOf(const Report &report)
{
    std::vector<Part> parts;
    for (const ClassPart &part : report.parts)
        parts.push_back({static_cast<int>(part.overview.learners.size()), static_cast<int>(part.lessons.size())});
    return parts;
}

}  // namespace ClassReport
