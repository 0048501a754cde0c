/*
 * Writes a class report as an A4 landscape PDF. write() has ClassReport lay the report out into
 * pages, using a capacity derived from metrics(). It then draws each page as a table, a chart or
 * one pupil's sheet through Page, which works in millimetres, and adds a page-number footer. It
 * checks the stop flag between pages. ClassReportJob runs write() on a thread of its own into a
 * QSaveFile and posts progress and the end back to the job's thread as queued calls. The job and
 * the thread share one State: its mutex guards the finished flag and the posting of messages, and
 * stop() waits on its condition variable.
 */
#include "record/ui/ClassReportPdf.h"

#include "record/RecordLog.h"
#include "frame/Geometry.h"
#include "core/Navigator.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMetaObject>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ClassReportPdf {

namespace {

// The page in millimetres: A4 landscape inside margins of 10 mm, the page
// number in a footer of its own.
constexpr double kMargin = 10;
// 297 - 20 = 277 mm of width for drawing.
constexpr double kWidth = 297 - 2 * kMargin;
constexpr double kFooter = 6;
// 210 - 20 - 6 = 184 mm for a page's content; the footer strip lies below it.
constexpr double kHeight = 210 - 2 * kMargin - kFooter;
// Page::px converts millimetres with this value, so it must match the writer's setResolution.
constexpr int kDpi = 300;
constexpr double kLegendRowHeight = 4.6;
constexpr int kLegendColumns = 4;

const QColor kLine(170, 170, 170);
const QColor kShade(242, 242, 242);
const QColor kBar(70, 110, 170);

QFont faceOf(double points, bool bold = false)
{
    QFont font;
    // The face the program's windows use, and the one that holds every
    // character a name may have (𠮷).
    font.setFamilies({defaultFamily(), namesFallbackFamily()});
    // A point size, so the letters keep their printed size whatever the writer's resolution.
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QString valueText(std::optional<int> value)
{
    return value ? QString::number(*value) : QStringLiteral("—");
}

QString averageText(const std::optional<LessonAverage> &average)
{
    return average ? QString::number(average->value, 'f', 1) : QStringLiteral("—");
}

// Draws in millimetres from the paintable area's top-left corner.
class Page {
public:
    Page(QPainter &painter) : painter_(painter) {}

    // For example, 10 mm becomes 10 × 300 / 25.4 ≈ 118 device pixels.
    static double px(double mm) { return mm * kDpi / 25.4; }
    QRectF rect(double x, double y, double w, double h) const { return QRectF(px(x), px(y), px(w), px(h)); }

    void text(double x, double y, double w, double h, const QString &text, const QFont &font,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, const QColor &colour = Qt::black)
    {
        painter_.setFont(font);
        painter_.setPen(colour);
        const QRectF box = rect(x, y, w, h);
        // Never cut off in the middle: a text too long ends in an ellipsis.
        const QString shown = QFontMetricsF(font, painter_.device()).elidedText(text, Qt::ElideRight, box.width());
        painter_.drawText(box, static_cast<int>(align), shown);
    }
    void fill(double x, double y, double w, double h, const QColor &colour)
    {
        painter_.fillRect(rect(x, y, w, h), colour);
    }
    void line(double x1, double y1, double x2, double y2, const QColor &colour = kLine, double width = 0.2)
    {
        // The pen width is converted as well: the default 0.2 mm is about 2.4 pixels.
        painter_.setPen(QPen(colour, px(width)));
        painter_.drawLine(QPointF(px(x1), px(y1)), QPointF(px(x2), px(y2)));
    }

private:
    QPainter &painter_;
};

QString measureName(int mode)
{
    return modeHasScore(mode) ? QStringLiteral("最高点") : QStringLiteral("練習した回数");
}

void drawTitle(Page &page, const ClassReport::Report &report, const QString &title, const QString &detail)
{
    page.text(0, 0, kWidth, 7, title, faceOf(13, true));
    // The second line gives the day the report was made, followed by the page's own detail.
    page.text(0, 7, kWidth, 5,
              QStringLiteral("%1 作成　%2").arg(report.made.toString(QStringLiteral("yyyy/MM/dd")), detail), faceOf(8));
}

void drawTable(Page &page, const ClassReport::Report &report, const ClassReport::Page &at,
               const ClassReport::Metrics &m)
{
    // at.part chooses the class. at.firstLearner with at.learners, and at.firstLesson with
    // at.lessons, choose the slice of rows and columns this page draws.
    const ClassReport::ClassPart &part = report.parts[static_cast<std::size_t>(at.part)];
    const int learners = static_cast<int>(part.overview.learners.size());
    // For example, 35 learners with firstLearner 30 and learners 5 give "35人のうち 31〜35 人目".
    drawTitle(
        page, report,
        QStringLiteral("%1　%2　%3の一覧").arg(part.className, recordModeName(report.mode), measureName(report.mode)),
        QStringLiteral("%1人のうち %2〜%3 人目")
            .arg(learners)
            .arg(at.firstLearner + 1)
            .arg(at.firstLearner + at.learners));
    const double top = m.titleHeight;
    const double numberWidth = 9;
    const QFont head = faceOf(7, true);
    const QFont body = faceOf(7.5);
    // The shading spans only the name column and this page's lessons, not the full page width.
    page.fill(0, top, m.nameWidth + at.lessons * m.lessonWidth, m.headerHeight, kShade);
    page.text(0, top, numberWidth, m.headerHeight, QStringLiteral("番号"), head, Qt::AlignCenter);
    page.text(numberWidth + 1, top, m.nameWidth - numberWidth - 1, m.headerHeight, QStringLiteral("氏名"), head);
    for (int i = 0; i < at.lessons; ++i) {
        const QString &key = part.lessons[static_cast<std::size_t>(at.firstLesson + i)];
        const auto title = part.overview.titles.find(key);
        page.text(m.nameWidth + i * m.lessonWidth, top, m.lessonWidth, m.headerHeight,
                  lessonShortName(key, title == part.overview.titles.end() ? QString() : title->second), head,
                  Qt::AlignCenter);
    }
    double y = top + m.headerHeight;
    // y moves down one row per learner, so after the loop it marks the bottom of the last row,
    // where the closing rules below are drawn.
    for (int row = 0; row < at.learners; ++row, y += m.rowHeight) {
        const LearnerOverview &learner = part.overview.learners[static_cast<std::size_t>(at.firstLearner + row)];
        if (row % 2 == 1)
            page.fill(0, y, m.nameWidth + at.lessons * m.lessonWidth, m.rowHeight, kShade);
        // A number of 0 or less leaves the cell blank.
        page.text(0, y, numberWidth - 1, m.rowHeight,
                  learner.learner.number > 0 ? QString::number(learner.learner.number) : QString(), body,
                  Qt::AlignRight | Qt::AlignVCenter);
        page.text(numberWidth + 1, y, m.nameWidth - numberWidth - 1, m.rowHeight, learner.learner.name, body);
        for (int i = 0; i < at.lessons; ++i) {
            const QString &key = part.lessons[static_cast<std::size_t>(at.firstLesson + i)];
            page.text(m.nameWidth + i * m.lessonWidth, y, m.lessonWidth, m.rowHeight,
                      valueText(reportValue(learner.summaries, key, report.mode)), body, Qt::AlignCenter);
        }
    }
    // The horizontal rules are the top, the line under the header and the bottom. Vertical rules
    // stand at each lesson boundary, from the left of the first lesson (i = 0) to the right of the
    // last (i = lessons).
    const double right = m.nameWidth + at.lessons * m.lessonWidth;
    page.line(0, top, right, top);
    page.line(0, top + m.headerHeight, right, top + m.headerHeight);
    page.line(0, y, right, y);
    for (int i = 0; i <= at.lessons; ++i)
        page.line(m.nameWidth + i * m.lessonWidth, top, m.nameWidth + i * m.lessonWidth, y);
    // With no lessons, only the bare header is drawn, with this message below it.
    if (part.lessons.empty())
        page.text(0, y + 4, kWidth, 6, QStringLiteral("この練習の記録はまだありません。"), faceOf(9));
}

void drawChart(Page &page, const ClassReport::Report &report, const ClassReport::Page &at,
               const ClassReport::Metrics &m)
{
    const ClassReport::ClassPart &part = report.parts[static_cast<std::size_t>(at.part)];
    drawTitle(page, report,
              QStringLiteral("%1　%2　組の平均（レッスンごと）").arg(part.className, recordModeName(report.mode)),
              QStringLiteral("%1の、記録のある人の平均").arg(measureName(report.mode)));
    std::vector<std::optional<LessonAverage>> averages;
    double highest = 0;
    // Lessons without an average stay empty and do not raise the highest value.
    for (int i = 0; i < at.lessons; ++i) {
        averages.push_back(
            classAverage(part.overview, part.lessons[static_cast<std::size_t>(at.firstLesson + i)], report.mode));
        if (averages.back())
            highest = std::max(highest, averages.back()->value);
    }
    // Scores up to 100; counts of runs up to a round number above the highest.
    const bool scored = modeHasScore(report.mode);
    double top = 100;
    double step = 20;
    // For example, a highest of 37 gives floor(log10 37) = 1, so step 10. Then 37 × 1.1 = 40.7
    // rounds up to 50, five steps, so the step stays. A highest of 0 gives step 1 and top 1.
    if (!scored) {
        step = std::max(1.0, std::pow(10.0, std::floor(std::log10(std::max(1.0, highest)))));
        top = std::max(step, std::ceil(highest * 1.1 / step) * step);
        if (top / step > 10)
            step *= 2;
    }
    // A ceiling division: 10 lessons over 4 columns need 3 legend rows.
    const int legendRows = (at.lessons + kLegendColumns - 1) / kLegendColumns;
    const double axisLeft = 12;
    const double chartTop = m.titleHeight + 6;
    // Below the axis the chart leaves 14 mm for the short names and counts, plus room for the
    // legend rows.
    const double chartBottom = kHeight - legendRows * kLegendRowHeight - 14;
    const double chartHeight = chartBottom - chartTop;
    // max(1, …) keeps a page with no lessons from dividing by zero.
    const double slot = (kWidth - axisLeft) / std::max(1, at.lessons);
    const QFont small = faceOf(7);
    // The small tolerance keeps the last grid line from being lost when the repeated sums of step
    // drift.
    for (double value = 0; value <= top + 1e-9; value += step) {
        const double y = chartBottom - chartHeight * value / top;
        page.line(axisLeft, y, kWidth, y, value == 0 ? Qt::black : kLine);
        page.text(0, y - 2, axisLeft - 1.5, 4, QString::number(value, 'f', 0), small,
                  Qt::AlignRight | Qt::AlignVCenter);
    }
    page.line(axisLeft, chartTop, axisLeft, chartBottom, Qt::black);
    for (int i = 0; i < at.lessons; ++i) {
        const QString &key = part.lessons[static_cast<std::size_t>(at.firstLesson + i)];
        const auto title = part.overview.titles.find(key);
        const QString shortName = lessonShortName(key, title == part.overview.titles.end() ? QString() : title->second);
        const double x = axisLeft + i * slot;
        if (const std::optional<LessonAverage> &average = averages[static_cast<std::size_t>(i)]) {
            // A bar is cut at top, so it never rises above the chart.
            const double height = chartHeight * std::min(average->value, top) / top;
            // A bar takes 60% of its slot, but never more than 12 mm, centred in the slot.
            const double barWidth = std::min(slot * 0.6, 12.0);
            page.fill(x + (slot - barWidth) / 2, chartBottom - height, barWidth, height, kBar);
            // The average sits above the bar. The number of learners with a record sits below the
            // short name.
            page.text(x, chartBottom - height - 4.5, slot, 4, averageText(average), small, Qt::AlignCenter);
            page.text(x, chartBottom + 4.5, slot, 4, QStringLiteral("%1人").arg(average->learners), small,
                      Qt::AlignCenter);
        }
        page.text(x, chartBottom + 0.8, slot, 4, shortName, faceOf(7, true), Qt::AlignCenter);
    }
    // Which lesson each short name stands for.
    const double legendTop = chartBottom + 11;
    const double legendWidth = kWidth / kLegendColumns;
    for (int i = 0; i < at.lessons; ++i) {
        const QString &key = part.lessons[static_cast<std::size_t>(at.firstLesson + i)];
        const auto title = part.overview.titles.find(key);
        const QString recorded = title == part.overview.titles.end() ? QString() : title->second;
        // The legend fills column by column: lesson i goes to column i / legendRows and row i %
        // legendRows. With 3 rows, lesson 4 is in column 1, row 1.
        page.text((i / legendRows) * legendWidth, legendTop + (i % legendRows) * kLegendRowHeight, legendWidth - 2,
                  kLegendRowHeight,
                  QStringLiteral("%1　%2").arg(lessonShortName(key, recorded), overviewLessonName(part.overview, key)),
                  small);
    }
}

void drawPupil(Page &page, const ClassReport::Report &report, const ClassReport::Page &at,
               const ClassReport::Metrics &m)
{
    const ClassReport::ClassPart &part = report.parts[static_cast<std::size_t>(at.part)];
    // A pupil page draws the single learner at firstLearner. It marks itself as a continuation
    // when it starts past the first lesson.
    const LearnerOverview &pupil = part.overview.learners[static_cast<std::size_t>(at.firstLearner)];
    const Learner &who = pupil.learner;
    page.text(0, 0, kWidth, 9, who.name, faceOf(16, true));
    QStringList about;
    if (!who.className.isEmpty())
        about << who.className;
    if (who.number > 0)
        about << QStringLiteral("%1番").arg(who.number);
    if (!who.kana.isEmpty())
        about << who.kana;
    page.text(0, 9, kWidth, 6, about.join(QStringLiteral("　")), faceOf(10));
    page.text(0, 15, kWidth, 6,
              QStringLiteral("%1の記録　%2 作成%3")
                  .arg(recordModeName(report.mode), report.made.toString(QStringLiteral("yyyy/MM/dd")),
                       at.firstLesson > 0 ? QStringLiteral("（続き）") : QString()),
              faceOf(9));

    const int mode = report.mode;
    const bool scored = modeHasScore(mode);
    const QStringList headings =
        scored ? QStringList{QStringLiteral("レッスン"), QStringLiteral("最高"),     QStringLiteral("前回"),
                             QStringLiteral("回数"),     QStringLiteral("最後の日"), QStringLiteral("組の平均")}
               : QStringList{QStringLiteral("レッスン"), QStringLiteral("回数"),
                             mode == ModeCode::Practice ? QStringLiteral("前回思い出せた語")
                                                        : QStringLiteral("前回見たカード"),
                             QStringLiteral("最後の日"), QStringLiteral("組の平均回数")};
    // The lesson column is 110 mm and every other column 30 mm. The third column is 40 mm when the
    // mode has no score. This gives 260 mm scored and 240 mm unscored, within the 277 mm width.
    std::vector<double> widths{110};
    for (int i = 1; i < headings.size(); ++i)
        widths.push_back(i == 2 && !scored ? 40 : 30);
    double right = 0;
    for (double w : widths)
        right += w;
    const double top = m.pupilTitleHeight;
    const QFont head = faceOf(9, true);
    const QFont body = faceOf(10);
    page.fill(0, top, right, m.headerHeight, kShade);
    double x = 0;
    for (int i = 0; i < headings.size(); ++i) {
        page.text(x + 1.5, top, widths[static_cast<std::size_t>(i)] - 3, m.headerHeight, headings[i], head,
                  i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        x += widths[static_cast<std::size_t>(i)];
    }
    double y = top + m.headerHeight;
    for (int row = 0; row < at.lessons; ++row, y += m.pupilRowHeight) {
        const QString &key = part.lessons[static_cast<std::size_t>(at.firstLesson + row)];
        const auto found = pupil.summaries.find({key, mode});
        const LessonSummary *summary = found == pupil.summaries.end() ? nullptr : &found->second;
        QStringList cells{overviewLessonName(part.overview, key)};
        // A lesson with no summary shows 0 runs and "—" for the rest, except the class average.
        const QString runs = summary ? QString::number(summary->runs) : QStringLiteral("0");
        const QString lastDay = summary ? recordDate(summary->lastAt) : QStringLiteral("—");
        if (scored)
            cells << valueText(summary && summary->best ? std::optional(summary->best->score) : std::nullopt)
                  << valueText(summary && summary->last ? std::optional(summary->last->score) : std::nullopt) << runs
                  << lastDay;
        else
            cells << runs
                  << valueText(summary
                                   ? std::optional(mode == ModeCode::Practice ? summary->lastRight : summary->lastAsked)
                                   : std::nullopt)
                  << lastDay;
        // The class's average comes last in both layouts, so the cells line up with the headings.
        cells << averageText(classAverage(part.overview, key, mode));
        if (row % 2 == 1)
            page.fill(0, y, right, m.pupilRowHeight, kShade);
        x = 0;
        for (int i = 0; i < cells.size(); ++i) {
            page.text(x + 1.5, y, widths[static_cast<std::size_t>(i)] - 3, m.pupilRowHeight, cells[i], body,
                      i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            x += widths[static_cast<std::size_t>(i)];
        }
    }
    page.line(0, top, right, top);
    page.line(0, top + m.headerHeight, right, top + m.headerHeight);
    page.line(0, y, right, y);
    if (part.lessons.empty())
        page.text(0, y + 4, kWidth, 6, QStringLiteral("この練習の記録はまだありません。"), faceOf(10));
}

}  // namespace

// The layout's capacity is derived from these same values, so changing one changes how rows and
// lessons are split into pages as well as how they are drawn.
ClassReport::Metrics metrics()
{
    ClassReport::Metrics m;
    m.pageWidth = kWidth;
    m.pageHeight = kHeight;
    m.titleHeight = 14;
    m.headerHeight = 9;
    m.rowHeight = 4.0;
    m.nameWidth = 50;
    m.lessonWidth = 10;
    m.barWidth = 11;
    m.pupilTitleHeight = 24;
    m.pupilRowHeight = 6.8;
    return m;
}

Outcome write(const ClassReport::Report &report, QIODevice &device, const std::atomic<bool> &stop,
              const std::function<void(int, int)> &progress)
{
    const ClassReport::Metrics m = metrics();
    const std::vector<ClassReport::Page> pages =
        ClassReport::layOut(ClassReport::partsOf(report), ClassReport::capacityFor(m));
    QPdfWriter writer(&device);
    writer.setTitle(QStringLiteral("成績表"));
    writer.setCreator(QStringLiteral("Wordmill"));
    writer.setResolution(kDpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        return Outcome::Failed;
    Page page(painter);
    const int total = std::max<int>(1, static_cast<int>(pages.size()));
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
        // Checked before each page, so a stop takes effect only once the page being drawn is
        // finished.
        if (stop.load())
            break;
        // The writer starts with one page open, so a new page is added only between pages.
        if (i > 0)
            writer.newPage();
        const ClassReport::Page &at = pages[static_cast<std::size_t>(i)];
        switch (at.kind) {
        case ClassReport::Page::Kind::Table:
            drawTable(page, report, at, m);
            break;
        case ClassReport::Page::Kind::Chart:
            drawChart(page, report, at, m);
            break;
        case ClassReport::Page::Kind::Pupil:
            drawPupil(page, report, at, m);
            break;
        }
        // The footer sits in the strip below kHeight: 184 + 6 - 4 = 186 mm from the top.
        page.text(0, kHeight + kFooter - 4, kWidth, 4, QStringLiteral("%1 / %2").arg(i + 1).arg(total), faceOf(7),
                  Qt::AlignRight | Qt::AlignVCenter, Qt::darkGray);
        if (progress)
            progress(i + 1, total);
    }
    // An empty layout still yields a one-page PDF, carrying this message.
    if (pages.empty())
        page.text(0, 0, kWidth, 8, QStringLiteral("この組には学習者がいません。"), faceOf(12));
    painter.end();
    // The flag is read again here, so a stop that arrives after the last page still makes the
    // outcome Stopped.
    return stop.load() ? Outcome::Stopped : Outcome::Written;
}

}  // namespace ClassReportPdf

// Held through shared_ptr by the job and by the thread, so a detached thread keeps its state after
// the job has let go. The mutex guards finished and the posting of messages. stop is atomic so
// that write() can read it without the lock.
struct ClassReportJob::State {
    std::mutex mutex;
    std::condition_variable ended;
    std::atomic<bool> stop{false};
    bool finished = false;
    std::thread thread;
};

ClassReportJob::~ClassReportJob()
{
    // The destructor stops the job, so no message reaches an object that no longer exists.
    stop();
}

bool ClassReportJob::busy() const
{
    // No state means the job was never started or has been stopped.
    if (!state_)
        return false;
    std::lock_guard<std::mutex> lock(state_->mutex);
    return !state_->finished;
}

bool ClassReportJob::start(ClassReport::Report report, const QString &path)
{
    if (busy())
        return false;
    // A finished thread is joined before its State is replaced. Destroying a std::thread that is
    // still joinable would end the program.
    if (state_ && state_->thread.joinable())
        state_->thread.join();
    auto state = std::make_shared<State>();
    state_ = state;
    path_ = path;
    // Tells the interface unless the job was stopped: then nobody waits for
    // it. Under the lock, so that stop() (and the job's end) and a message
    // cannot cross.
    const auto tell = [state, job = this](std::function<void(ClassReportJob *)> step) {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->stop.load())
            return;
        // Queued, so the step runs on the job's own thread. Stop is checked again there, in case
        // it came after the message was posted.
        QMetaObject::invokeMethod(
            job,
            [job, state, step = std::move(step)] {
                if (!state->stop.load())
                    step(job);
            },
            Qt::QueuedConnection);
    };
    // The thread holds its own copy of state, so the flags live as long as it runs.
    state->thread = std::thread([state, tell, report = std::move(report), path] {
        QSaveFile file(path);
        ClassReportPdf::Outcome outcome = ClassReportPdf::Outcome::Failed;
        QString error;
        if (file.open(QIODevice::WriteOnly)) {
            // Progress is told once per finished page.
            outcome = ClassReportPdf::write(report, file, state->stop, [&tell](int pages, int total) {
                tell([pages, total](ClassReportJob *job) { emit job->progressed(pages, total); });
            });
            // A report stopped or failed leaves no file behind.
            if (outcome != ClassReportPdf::Outcome::Written)
                file.cancelWriting();
            // After cancelWriting, commit returns false and discards the file. Only a report that
            // was Written is turned into a failure with the file's error.
            if (!file.commit() && outcome == ClassReportPdf::Outcome::Written) {
                outcome = ClassReportPdf::Outcome::Failed;
                error = file.errorString();
            }
        } else {
            error = file.errorString();
        }
        if (outcome == ClassReportPdf::Outcome::Failed)
            qCWarning(lcRecord) << "the class's report" << path << "could not be written:" << error;
        else if (outcome == ClassReportPdf::Outcome::Stopped)
            qCInfo(lcRecord) << "the class's report" << path << "was stopped before its end; no file was made";
        // Done before the end is told, so that the job is no longer busy
        // when its end is heard.
        {
            // Set and signalled under the mutex, so stop()'s wait cannot miss it.
            std::lock_guard<std::mutex> lock(state->mutex);
            state->finished = true;
            state->ended.notify_all();
        }
        // Posted after finished is set, so a handler of ended sees busy() as false.
        tell([outcome, path, error](ClassReportJob *job) { emit job->ended(outcome, path, error); });
    });
    return true;
}

void ClassReportJob::stop(int waitMs)
{
    if (!state_)
        return;
    // state_ is moved out: busy() turns false at once, and a second stop() returns at its first
    // check.
    std::shared_ptr<State> state = std::move(state_);
    std::unique_lock<std::mutex> lock(state->mutex);
    // Set under the lock, so any later tell posts nothing. Messages already posted see the flag
    // when they arrive.
    state->stop = true;
    const bool finished =
        state->ended.wait_for(lock, std::chrono::milliseconds(waitMs), [&state] { return state->finished; });
    lock.unlock();
    if (finished) {
        state->thread.join();
    } else {
        // A page that takes longer than the wait: the thread ends alone, after
        // its page, and tells nobody.
        qCWarning(lcRecord) << "the class's report is still drawing a page; the program goes on without it";
        state->thread.detach();
    }
}
