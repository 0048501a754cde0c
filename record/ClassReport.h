#pragma once
// The class's report on paper (A4 landscape), laid out before it is drawn:
// for each class its table of learners × lessons, on as many pages as it
// needs, then the class's average per lesson as a chart, then one page per
// pupil to hand back. Pure: what goes on which page, from how much a page
// holds; the drawing (record/ui/ClassReportPdf) follows it page by page.

#include "record/ClassRecord.h"

#include <QDate>
#include <QString>
#include <vector>

namespace ClassReport {

// Sizes on the page, in any one unit (the drawing uses points).
struct Metrics {
    double pageWidth = 0;         // inside the margins
    double pageHeight = 0;        // inside the margins
    double titleHeight = 0;       // the page's title lines
    double headerHeight = 0;      // a table's heading row
    double rowHeight = 0;         // one learner's row
    double nameWidth = 0;         // the learner's number and name
    double lessonWidth = 0;       // one lesson's column
    double barWidth = 0;          // the least width of one lesson on the chart
    double pupilTitleHeight = 0;  // a pupil's page: the title lines
    double pupilRowHeight = 0;    // a pupil's page: one lesson's row
};

// How much one page holds; each at least 1.
struct Capacity {
    int tableRows = 1;     // learners on a class's table page
    int tableLessons = 1;  // lesson columns on a class's table page
    int chartLessons = 1;  // lessons on a chart page
    int pupilLessons = 1;  // lesson rows on a pupil's page
};
Capacity capacityFor(const Metrics &metrics);

// A class as the report counts it.
struct Part {
    int learners = 0;
    int lessons = 0;
};

struct Page {
    enum class Kind { Table, Chart, Pupil };
    Kind kind = Kind::Table;
    int part = 0;          // which class
    int firstLearner = 0;  // Table: the first learner's row; Pupil: the learner
    int learners = 0;      // Table: how many learners' rows; Pupil: 1
    int firstLesson = 0;   // Table: the first lesson column; Chart: the first bar; Pupil: the first lesson row
    int lessons = 0;       // how many of them
    bool operator==(const Page &other) const = default;
};

// For each class with learners: its table, learners in blocks of tableRows
// and within each block the lessons in blocks of tableLessons (a class
// without lessons gets its table of names alone); then its chart in blocks
// of chartLessons (none without lessons); then each pupil's page, continued
// on a further page where their lessons do not fit.
std::vector<Page> layOut(const std::vector<Part> &parts, const Capacity &capacity);

// What the report shows of one class, for the mode chosen.
struct ClassPart {
    QString className;             // as the title names it
    ClassOverview overview;        // the class's learners and their lessons
    std::vector<QString> lessons;  // the lessons run in the mode, in the report's order
};

struct Report {
    int mode = 0;
    QDate made;
    std::vector<ClassPart> parts;
};

// The learners of the overview by their class, in the order met; learners
// without a class together under "組なし".
Report reportFor(const ClassOverview &overview, int mode, const QDate &made);
std::vector<Part> partsOf(const Report &report);

}  // namespace ClassReport
