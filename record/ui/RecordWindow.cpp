/*
 * A modal dialog showing one learner's record: a per-lesson table, a chart of one lesson and mode,
 * and a ranked list of weak words, with export, clearing and a weak-word lesson. It reads through
 * a RecordStore connection of its own on the keeper's file. load() reads the runs of learner(),
 * summarises them and fills the table and the chart. The weak words come from the keeper's writer
 * thread through rankWeakWords, or from the window's own store when that is not started. Export
 * writes CSV from runs_ and, on request, from the store's answers. Clearing goes through the
 * keeper and reloads on success.
 */
#include "record/ui/RecordWindow.h"

#include "record/Csv.h"
#include "record/RecordLog.h"
#include "record/RunKeeper.h"
#include "record/SchoolServer.h"
#include "record/ui/ScoreChart.h"
#include "frame/Alerts.h"
#include "frame/Captions.h"
#include "frame/Folders.h"
#include "core/MenuTables.h"
#include "core/Navigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionHeader>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <map>

namespace {

// A run's 正解数 in the export: a flash card is only seen, never answered, so
// a flash-card run has none (its cards seen are its 出題数), not a 0.
QString rightCell(const RunRow &run)
{
    // A flash-card run gets an empty cell; every other mode shows its right count, 0 included.
    return run.mode == ModeCode::Flash ? QString() : QString::number(run.right);
}

// The number is stored as an int in DisplayRole, so a sorted column orders numerically (9 before
// 10). nullopt leaves the cell empty.
QTableWidgetItem *numberItem(std::optional<int> value)
{
    auto *item = new QTableWidgetItem;
    if (value)
        item->setData(Qt::DisplayRole, *value);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QTableWidgetItem *textItem(const QString &text)
{
    return new QTableWidgetItem(halfWidthDigits(text));
}

// Columns that may hold long text share the width the others leave and
// wrap their text, rows growing to it; the others keep their content's
// width. A column is never cut off, nor is the table wider than its view.
void wrapColumns(QTableWidget *table, std::initializer_list<int> wrapping)
{
    table->setWordWrap(true);
    table->setTextElideMode(Qt::ElideNone);
    QHeaderView *header = table->horizontalHeader();
    // Scores and most counts have three digits; a longer count widens its own column.
    header->setMinimumSectionSize(table->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 8);
    // Every column fits its contents first; the listed columns then switch to Stretch, overriding
    // that.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int column : wrapping)
        header->setSectionResizeMode(column, QHeaderView::Stretch);
    // Row heights follow their contents, so wrapped text makes its row taller.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

// A header whose sections stand in groups: each group's name on a band
// across its sections, each section's own label below it. The lesson table's
// five modes then take the width of their three short labels, not of the
// mode's name over each.
class GroupedHeader final : public QHeaderView {
public:
    // first is the group's first logical section and span is how many sections follow from it.
    struct Group {
        int first = 0;
        int span = 0;
        QString name;
    };

    explicit GroupedHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
    {
        // Clickable sections let the lesson table sort by any heading.
        setSectionsClickable(true);
        setHighlightSections(false);
    }
    void setGroups(std::vector<Group> groups)
    {
        groups_ = std::move(groups);
        // The band changes the sections' sizes, so geometry is recomputed and the viewport
        // repainted.
        updateGeometries();
        viewport()->update();
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        // Room for the sort arrow only where it is drawn: reserved in every
        // section, it would take the width of a lesson's name from the table.
        if (isSortIndicatorShown() && logicalIndex != sortIndicatorSection())
            size.setWidth(size.width() - size.height() - style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this));
        // Every section grows by the band, grouped or not, so all headings share one height.
        size.setHeight(size.height() + band());
        return size;
    }

    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // The first group whose range holds the section is used.
        const auto group = std::find_if(groups_.begin(), groups_.end(), [logicalIndex](const Group &g) {
            return logicalIndex >= g.first && logicalIndex < g.first + g.span;
        });
        // An ungrouped section, such as the lesson column, is painted at full height with no band.
        if (group == groups_.end()) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        // The section's own label is painted below the band.
        QHeaderView::paintSection(painter, rect.adjusted(0, band(), 0, 0), logicalIndex);
        // The band is drawn whole across the group, each section showing its part.
        int width = 0;
        // Example: sections 40, 50 and 60 pixels wide give a 150-pixel band starting at the first
        // section's position. Clipped to this section's rect, each section paints only its slice,
        // and the slices join into one band.
        for (int section = group->first; section < group->first + group->span; ++section)
            width += sectionSize(section);
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = QRect(sectionViewportPosition(group->first), rect.top(), width, band());
        option.text = group->name;
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::Middle;
        option.state |= QStyle::State_Enabled;
        painter->save();
        painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), band()));
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        painter->restore();
    }

private:
    // The band is one line of the header's font plus 6 pixels.
    int band() const { return fontMetrics().height() + 6; }

    std::vector<Group> groups_;
};

// A counter giving each window's connection a distinct name: record-window-0, then
// record-window-1, and so on.
std::atomic<int> windowCount{0};

// The database's or the folder's own words for a failure, told in Japanese
// where they name a cause a teacher can act on; the words themselves follow
// for whoever looks after the computer.
QString reasonInJapanese(const QString &reason)
{
    // The checks run in order and the first match wins. Example: "attempt to write a readonly
    // database" gives 書き込めない場所です followed by the text in brackets. An empty reason gives the cause
    // alone.
    const QString lower = reason.toLower();
    QString cause = QStringLiteral("思いがけない問題が起きました");
    if (lower.contains(QLatin1String("full")))
        cause = QStringLiteral("ディスクがいっぱいです");
    else if (lower.contains(QLatin1String("readonly")) || lower.contains(QLatin1String("read-only"))
             || lower.contains(QLatin1String("permission")))
        cause = QStringLiteral("書き込めない場所です");
    else if (lower.contains(QLatin1String("cannot create the folder")))
        cause = QStringLiteral("記録のフォルダーを作れません");
    else if (lower.contains(QLatin1String("not a database")) || lower.contains(QLatin1String("malformed"))
             || lower.contains(QLatin1String("damaged")))
        cause = QStringLiteral("記録のファイルが壊れています");
    else if (lower.contains(QLatin1String("unable to open")))
        cause = QStringLiteral("記録のファイルを開けません");
    return reason.isEmpty() ? cause : QStringLiteral("%1（%2）").arg(cause, reason);
}

}  // namespace

RecordWindow::RecordWindow(RunKeeper &keeper, Alerts &alerts, const QString &programDir, Practise practiseWith,
                           QWidget *parent, int practiseMode, const std::optional<QString> &learnerId)
    : QDialog(parent),
      keeper_(keeper),
      alerts_(alerts),
      practise_(std::move(practiseWith)),
      learner_(learnerId)
{
    setWindowCaption(this, QStringLiteral("学習の記録"));
    // Window modality blocks input to the parent window and its ancestors only.
    setWindowModality(Qt::WindowModal);
    resize(980, 700);

    auto *layout = new QVBoxLayout(this);
    problemLine = new QLabel(this);
    problemLine->setAccessibleName(QStringLiteral("記録の問題"));
    problemLine->setWordWrap(true);
    problemLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problemLine->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; }"));
    // The problem line stays hidden until showProblem finds text.
    problemLine->hide();
    layout->addWidget(problemLine);
    serverLine = new QLabel(this);
    serverLine->setAccessibleName(QStringLiteral("学校のサーバー"));
    serverLine->setWordWrap(true);
    serverLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    serverLine->setTextFormat(Qt::PlainText);
    serverLine->hide();
    layout->addWidget(serverLine);
    auto *tableHead = new QHBoxLayout;
    tableHead->addWidget(new QLabel(QStringLiteral("レッスンごとの成績（見出しをクリックすると並べ替えます）"), this));
    tableHead->addStretch(1);
    studiedOnly = new QCheckBox(QStringLiteral("今までに学習したレッスンだけ"), this);
    // Checked at the start, so the table first lists only studied lessons.
    studiedOnly->setChecked(true);
    tableHead->addWidget(studiedOnly);
    layout->addLayout(tableHead);
    lessonTable = new QTableWidget(this);
    // fillLessonTable casts the horizontal header to GroupedHeader, which holds only because it is
    // installed here.
    lessonTable->setHorizontalHeader(new GroupedHeader(lessonTable));
    lessonTable->setAccessibleName(QStringLiteral("レッスンごとの成績"));
    lessonTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lessonTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    lessonTable->verticalHeader()->hide();
    lessonTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    layout->addWidget(lessonTable, 3);
    nothingStudied = new QLabel(QStringLiteral("まだ学習したレッスンはありません。"), this);
    nothingStudied->hide();
    layout->addWidget(nothingStudied);

    auto *middle = new QHBoxLayout;
    auto *chartSide = new QVBoxLayout;
    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("得点の推移："), this));
    lessonChoice = new QComboBox(this);
    lessonChoice->setAccessibleName(QStringLiteral("グラフのレッスン"));
    modeChoice = new QComboBox(this);
    modeChoice->setAccessibleName(QStringLiteral("グラフの練習"));
    for (int mode : recordModes())
        modeChoice->addItem(recordModeName(mode), mode);
    choices->addWidget(lessonChoice, 1);
    choices->addWidget(modeChoice);
    chartSide->addLayout(choices);
    // When ScoreChart::make returns null, a label saying the module is missing stands where the
    // chart would be.
    chartView = ScoreChart::make(programDir, this);
    if (!chartView) {
        auto *missing = new QLabel(QStringLiteral("グラフを表示できません（%1 が見つかりません）。")
                                       .arg(QLatin1String(ScoreChart::kModuleName)),
                                   this);
        missing->setAlignment(Qt::AlignCenter);
        chartView = missing;
    }
    chartView->setAccessibleName(QStringLiteral("得点のグラフ"));
    chartView->setMinimumHeight(240);
    chartSide->addWidget(chartView, 1);
    middle->addLayout(chartSide, 1);

    auto *weakSide = new QVBoxLayout;
    weakSide->addWidget(new QLabel(QStringLiteral("苦手な単語（間違いの多い順、最近の間違いほど重く）"), this));
    weakTable = new QTableWidget(0, 6, this);
    weakTable->setAccessibleName(QStringLiteral("苦手な単語"));
    weakTable->setHorizontalHeaderLabels({QStringLiteral("単語"), QStringLiteral("意味"), QStringLiteral("レッスン"),
                                          QStringLiteral("×"), QStringLiteral("○"), QStringLiteral("最後")});
    weakTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    weakTable->verticalHeader()->hide();
    weakTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The meaning and lesson columns wrap; the word, counts and date keep their content's width.
    wrapColumns(weakTable, {1, 2});
    weakSide->addWidget(weakTable, 1);
    middle->addLayout(weakSide, 1);
    layout->addLayout(middle, 4);

    auto *buttons = new QHBoxLayout;
    practiseButton = new QPushButton(QStringLiteral("苦手な単語で練習"), this);
    // The mode the weak words open in, the menu's choice unless changed here.
    practiseModeChoice = new QComboBox(this);
    practiseModeChoice->setAccessibleName(QStringLiteral("苦手な単語の練習のしかた"));
    practiseModeChoice->setToolTip(QStringLiteral("苦手な単語をどの練習で開くか選べます"));
    for (int mode : recordModes())
        practiseModeChoice->addItem(recordModeName(mode), mode);
    // findData gives -1 for a mode not offered, and std::max turns that into the first mode.
    practiseModeChoice->setCurrentIndex(std::max(0, practiseModeChoice->findData(practiseMode)));
    exportButton = new QPushButton(QStringLiteral("書き出す…"), this);
    clearButton = new QPushButton(QStringLiteral("記録を消す"), this);
    closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    buttons->addWidget(practiseButton);
    buttons->addWidget(practiseModeChoice);
    buttons->addSpacing(12);
    buttons->addWidget(exportButton);
    buttons->addStretch(1);
    buttons->addWidget(clearButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    // Another learner's record is only looked at: their weak words are
    // practised, and their record cleared, by them or on the teacher's side.
    if (learner_ && *learner_ != keeper_.learnerId()) {
        practiseButton->hide();
        practiseModeChoice->hide();
        clearButton->hide();
    }

    connect(practiseButton, &QPushButton::clicked, this, [this] { practise(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportRecord(); });
    connect(clearButton, &QPushButton::clicked, this, [this] { clearRecord(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(lessonChoice, &QComboBox::currentIndexChanged, this, [this] { fillChart(); });
    connect(modeChoice, &QComboBox::currentIndexChanged, this, [this] { fillChart(); });
    connect(studiedOnly, &QCheckBox::toggled, this, [this] { fillLessonTable(); });

    // A write that fails while the window is open shows at once.
    connect(&keeper_, &RunKeeper::notice, this, [this](RunKeeper::Notice notice) {
        if (notice == RunKeeper::Notice::Unwritable)
            showProblem();
    });

    // A connection of the window's own, to read while answers are written.
    store_ = std::make_unique<RecordStore>(keeper_.path(), QStringLiteral("record-window-%1").arg(windowCount++),
                                           StoreOptions{std::nullopt, 2000, true});
    // The store exists before load, which reads through it.
    load();
}

void RecordWindow::showServer(SchoolServer &server)
{
    // The same lambda serves the first show and both signals. An empty status hides the line.
    const auto show = [this, &server] {
        serverLine->setText(server.statusText());
        serverLine->setVisible(!serverLine->text().isEmpty());
    };
    connect(&server, &SchoolServer::statusChanged, this, show);
    connect(&keeper_, &RunKeeper::learnerChanged, this, show);
    show();
}

RecordWindow::~RecordWindow() = default;

QString RecordWindow::learner() const
{
    // Without a fixed id the keeper's current learner is read, so each load follows a change of
    // learner.
    return learner_.value_or(keeper_.learnerId());
}

void RecordWindow::load()
{
    const RecordStore::Opened opened = store_->open();
    // The read problem is reset on every load, so a problem that has cleared stops showing.
    readProblem_.clear();
    if (opened != RecordStore::Opened::Ready) {
        readProblem_ = store_->lastError();
        qCWarning(lcRecord) << "the record window cannot read" << keeper_.path() << ":" << readProblem_;
    }
    runs_.clear();
    // When the store does not open, runs_ stays empty and only readProblem_ explains why.
    if (opened == RecordStore::Opened::Ready) {
        // A file that opens but whose runs cannot be read (locked by another
        // program, damaged beyond the first pages) is said, not shown as an
        // empty record opening on the first lesson.
        bool read = false;
        runs_ = store_->runs(learner(), &read);
        if (!read)
            readProblem_ = store_->lastError();
    }
    showProblem();
    summaries_ = summarise(runs_);
    titles_.clear();
    // When one key's runs carry different titles, the latest in runs_ order is kept.
    for (const RunRow &run : runs_)
        titles_[run.lessonKey] = run.lessonTitle;
    fillLessonTable();

    // The chart starts on the lesson and mode of the latest run.
    const QSignalBlocker lessonBlock(lessonChoice);
    const QSignalBlocker modeBlock(modeChoice);
    lessonChoice->clear();
    for (const QString &key : lessonKeys(true))
        lessonChoice->addItem(shownName(key), key);
    // With no runs, both choices stay on their first item.
    if (const std::optional<SummaryKey> latest = latestRun(runs_)) {
        lessonChoice->setCurrentIndex(std::max(0, lessonChoice->findData(latest->first)));
        modeChoice->setCurrentIndex(std::max(0, modeChoice->findData(latest->second)));
    }
    fillChart();
    // Reset so the next weak-word list, from either source, is accepted.
    weakLoaded_ = false;
    // Ranking a long record's answers takes a while: the writer's thread does
    // it and the list comes once it is ready, the window usable meanwhile.
    const bool ranking = keeper_.rankWeakWords(
        this, [this](std::vector<WeakWords::Ranked> ranked) { showWeakWords(std::move(ranked)); }, learner());
    // When the keeper does not start ranking, the window ranks from its own store on the next turn
    // of the loop.
    if (!ranking)
        QTimer::singleShot(0, this, [this] { fillWeakWords(); });
}

void RecordWindow::showProblem()
{
    // What cannot be written matters most: from now on nothing is kept.
    QString text;
    // A write problem wins over a read problem; with neither, the line hides.
    if (!keeper_.writeProblem().isEmpty())
        text = QStringLiteral("学習の記録を保存できません。これからの練習は記録に残りません。\n理由：%1\nファイル：%2")
                   .arg(reasonInJapanese(keeper_.writeProblem()), keeper_.path());
    else if (!readProblem_.isEmpty())
        text = QStringLiteral("学習の記録を読めません。\n理由：%1\nファイル：%2")
                   .arg(reasonInJapanese(readProblem_), keeper_.path());
    problemLine->setText(text);
    problemLine->setVisible(!text.isEmpty());
}

std::vector<QString> RecordWindow::lessonKeys(bool withUnstudied) const
{
    std::vector<QString> keys;
    std::vector<QString> unstudied;
    // Lessons from the option table come in its order, studied ones first.
    for (int i = 0; i < kLessonOptionCount; ++i) {
        const QString key = lessonOption(i)->key;
        (studied(summaries_, key) ? keys : unstudied).push_back(key);
    }
    std::map<QString, QString> others;  // title → key
    for (const RunRow &run : runs_) {
        if (!lessonByKey(run.lessonKey))
            others[run.lessonTitle + QChar(0) + run.lessonKey] = run.lessonKey;
    }
    // Example: option A studied, option B not, and an own list X: the result is [A, X], with B
    // appended when withUnstudied is set.
    for (const auto &[title, key] : others) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
    if (withUnstudied)
        keys.insert(keys.end(), unstudied.begin(), unstudied.end());
    return keys;
}

QString RecordWindow::shownName(const QString &key) const
{
    const auto title = titles_.find(key);
    // A key with no run passes an empty title to lessonDisplayName.
    return halfWidthDigits(lessonDisplayName(key, title == titles_.end() ? QString() : title->second));
}

void RecordWindow::fillLessonTable()
{
    const std::vector<int> modes = recordModes();
    const std::vector<QString> keys = lessonKeys(!studiedOnly->isChecked());
    // Sorting stays off while filling; with it on, the table would move rows as items are set and
    // later setItem calls would land in the wrong rows.
    lessonTable->setSortingEnabled(false);
    // clear also removes the header items, so every heading is set again below.
    lessonTable->clear();
    lessonTable->setRowCount(static_cast<int>(keys.size()));
    // One lesson column plus three per mode: five modes give 16 columns.
    lessonTable->setColumnCount(1 + 3 * static_cast<int>(modes.size()));
    // Each mode's three columns under its name; a column's label read aloud
    // with its mode.
    lessonTable->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("レッスン")));
    std::vector<GroupedHeader::Group> groups;
    int first = 1;
    for (int mode : modes) {
        // A scored mode shows best, last and count. The others show the last date, a count of
        // right or seen words, and the run count.
        const QStringList labels =
            modeHasScore(mode)
                ? QStringList{QStringLiteral("最高"), QStringLiteral("前回"), QStringLiteral("回数")}
                : QStringList{QStringLiteral("前回"),
                              mode == ModeCode::Practice ? QStringLiteral("思い出せた") : QStringLiteral("見た語"),
                              QStringLiteral("回数")};
        for (int i = 0; i < labels.size(); ++i) {
            auto *heading = new QTableWidgetItem(labels[i]);
            // The accessible text and the tooltip carry the mode's name, which the band shows only
            // visually.
            heading->setData(Qt::AccessibleTextRole, recordModeName(mode) + QLatin1Char(' ') + labels[i]);
            heading->setToolTip(recordModeName(mode) + QStringLiteral("の") + labels[i]);
            lessonTable->setHorizontalHeaderItem(first + i, heading);
        }
        groups.push_back({first, static_cast<int>(labels.size()), recordModeName(mode)});
        first += static_cast<int>(labels.size());
    }
    // The cast relies on the GroupedHeader installed in the constructor.
    static_cast<GroupedHeader *>(lessonTable->horizontalHeader())->setGroups(groups);

    for (int row = 0; row < static_cast<int>(keys.size()); ++row) {
        const QString &key = keys[static_cast<std::size_t>(row)];
        auto *name = textItem(shownName(key));
        name->setData(Qt::UserRole, key);
        lessonTable->setItem(row, 0, name);
        int column = 1;
        for (int mode : modes) {
            const auto it = summaries_.find({key, mode});
            const LessonSummary *summary = it == summaries_.end() ? nullptr : &it->second;
            if (modeHasScore(mode)) {
                lessonTable->setItem(
                    row, column,
                    numberItem(summary && summary->best ? std::optional(summary->best->score) : std::nullopt));
                lessonTable->setItem(
                    row, column + 1,
                    numberItem(summary && summary->last ? std::optional(summary->last->score) : std::nullopt));
            } else {
                lessonTable->setItem(row, column, textItem(summary ? recordDate(summary->lastAt) : QString()));
                std::optional<int> count;
                if (summary)
                    count = mode == ModeCode::Practice ? summary->lastRight : summary->lastAsked;
                lessonTable->setItem(row, column + 1, numberItem(count));
            }
            // A lesson with no summary shows 0 runs, not an empty cell.
            lessonTable->setItem(row, column + 2, numberItem(summary ? summary->runs : 0));
            column += 3;
        }
    }
    wrapColumns(lessonTable, {0});
    nothingStudied->setVisible(keys.empty());
    // Sortable by any heading; until one is clicked the lessons keep their order.
    lessonTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    lessonTable->setSortingEnabled(true);
}

void RecordWindow::fillChart()
{
    const QString key = lessonChoice->currentData().toString();
    const int mode = modeChoice->currentData().toInt();
    const bool scored = modeHasScore(mode);

    ScoreChartData data;
    // What a point counts, said on the chart where it is not a score.
    data.title = QStringLiteral("%1　%2").arg(lessonChoice->currentText(), recordModeName(mode));
    if (mode == ModeCode::Flash)
        data.note = QStringLiteral("点は、1回に見たカードの数です");
    else if (mode == ModeCode::Practice)
        data.note = QStringLiteral("点は、1回に思い出せた単語の数です");
    data.valueTitle = scored                       ? QStringLiteral("得点")
                      : mode == ModeCode::Practice ? QStringLiteral("思い出せた単語の数")
                                                   : QStringLiteral("見たカードの数");
    QStringList points;
    // top starts at 100 for scores and at 1 for counts, so an empty chart still has a range.
    int top = scored ? 100 : 1;
    for (const RunRow &run : runs_) {
        if (run.lessonKey != key || run.mode != mode)
            continue;
        const std::optional<int> value =
            scored ? run.score : std::optional(run.mode == ModeCode::Practice ? run.right : run.asked);
        if (!value)
            continue;
        data.times << run.startedAt.toMSecsSinceEpoch();
        data.values << *value;
        top = std::max(top, *value);
        points << QStringLiteral("%1 %2%3")
                      .arg(recordDateTime(run.startedAt))
                      .arg(*value)
                      .arg(scored ? QStringLiteral("点") : QStringLiteral("語"));
    }
    // A little room above the highest point, so its mark is not cut.
    data.top = scored ? 105 : top + std::max(1, top / 10);
    ScoreChart::fitTimeAxis(data, QDateTime::currentDateTime());
    // The data is kept in chartData_ as well as being shown.
    chartData_ = data;
    ScoreChart::show(chartView, data);

    const QString head = QStringLiteral("%1、%2：").arg(lessonChoice->currentText(), recordModeName(mode));
    // Example: three points give the lesson and mode, then 3回。 and the three points joined. With
    // none, it says there is no record yet.
    chartView->setAccessibleDescription(points.isEmpty() ? head + QStringLiteral("まだ記録がありません")
                                                         : head + QStringLiteral("%1回。").arg(points.size())
                                                               + points.join(QStringLiteral("、")));
}

QString RecordWindow::chartDescription() const
{
    return chartView->accessibleDescription();
}

void RecordWindow::fillWeakWords()
{
    // A store that is not open gives an empty list. Ranking is against the current UTC time.
    showWeakWords(WeakWords::rank(store_->isOpen() ? store_->histories(learner()) : std::vector<WeakWords::History>{},
                                  QDateTime::currentDateTimeUtc()));
}

void RecordWindow::showWeakWords(std::vector<WeakWords::Ranked> ranked)
{
    // The first list to arrive wins until load resets the flag. A keeper's ranking arriving after
    // practise has ranked synchronously is ignored.
    if (weakLoaded_)
        return;
    weak_ = std::move(ranked);
    constexpr int kShown = 100;
    // At most 100 rows are shown; weak_ keeps every ranked word, and practise passes them all.
    const int rows = std::min<int>(kShown, static_cast<int>(weak_.size()));
    const WeakWords::MeaningOf meaningOf = keeper_.meaningLookup();
    weakTable->setSortingEnabled(false);
    // setRowCount also drops any rows left from a longer list.
    weakTable->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const WeakWords::Ranked &word = weak_[static_cast<std::size_t>(row)];
        weakTable->setItem(row, 0, textItem(word.spelling));
        weakTable->setItem(row, 1, textItem(meaningOf(word.lessonKey, word.spelling).value_or(QString())));
        weakTable->setItem(row, 2, textItem(shownName(word.lessonKey)));
        weakTable->setItem(row, 3, numberItem(word.wrong));
        weakTable->setItem(row, 4, numberItem(word.right));
        weakTable->setItem(row, 5, textItem(recordDate(word.lastSeen)));
    }
    weakLoaded_ = true;
}

void RecordWindow::practise()
{
    // Before the writer's list arrives, the button ranks synchronously from the window's own
    // store.
    if (!weakLoaded_)
        fillWeakWords();
    // The window goes first: the lesson opens from the menu behind it.
    const std::vector<WeakWords::Ranked> weak = weak_;
    const Practise practise = practise_;
    const int mode = practiseModeChoice->currentData().toInt();
    if (!weak.empty())
        close();
    if (practise)
        practise(weak, mode);
}

bool RecordWindow::exportTo(const QString &runsFile, bool withAnswers)
{
    std::vector<QStringList> rows{{QStringLiteral("番号"), QStringLiteral("開始"), QStringLiteral("終了"),
                                   QStringLiteral("練習"), QStringLiteral("レッスン"), QStringLiteral("出題数"),
                                   QStringLiteral("正解数"), QStringLiteral("得点"), QStringLiteral("終わり方")}};
    std::map<qint64, const RunRow *> byId;
    // An answer names its lesson by key only: an own list's title comes from its runs.
    std::map<QString, QString> titles;
    for (const RunRow &run : runs_) {
        // byId and titles point into runs_, which stays unchanged during the export.
        byId[run.id] = &run;
        titles[run.lessonKey] = run.lessonTitle;
        rows.push_back({QString::number(run.id), recordDateTime(run.startedAt),
                        run.endedAt.isValid() ? recordDateTime(run.endedAt) : QString(), recordModeName(run.mode),
                        lessonDisplayName(run.lessonKey, run.lessonTitle), QString::number(run.asked), rightCell(run),
                        run.score ? QString::number(*run.score) : QString(), outcomeName(run.outcome)});
    }
    QStringList failed;
    // A failure to open, write or flush records the file's name and goes on, so both files are
    // still attempted.
    const auto write = [&](const QString &file, const std::vector<QStringList> &content) {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(Csv::document(content)) < 0
            || !out.flush()) {
            qCWarning(lcRecord) << "the record could not be written out to" << file << ":" << out.errorString();
            failed << QFileInfo(file).fileName();
        }
    };
    write(runsFile, rows);
    // Where each file went and how many rows it holds, headings aside.
    QStringList written{QStringLiteral("%1（%2行）").arg(QDir::toNativeSeparators(runsFile)).arg(rows.size() - 1)};
    if (withAnswers) {
        static const QString kinds[] = {QStringLiteral("×"), QStringLiteral("○"), QStringLiteral("写した"),
                                        QStringLiteral("見た")};
        std::vector<QStringList> answerRows{{QStringLiteral("回の番号"), QStringLiteral("日時"), QStringLiteral("練習"),
                                             QStringLiteral("レッスン"), QStringLiteral("単語"), QStringLiteral("意味"),
                                             QStringLiteral("判定")}};
        const WeakWords::MeaningOf meaningOf = keeper_.meaningLookup();
        for (const AnswerRow &answer : store_->answers(learner())) {
            const auto run = byId.find(answer.runId);
            // The kind is clamped to 0–3, so kinds is always indexed within its four entries.
            const int kind = std::clamp(static_cast<int>(answer.kind), 0, 3);
            // An answer whose run is not in runs_ gets an empty mode cell.
            answerRows.push_back({QString::number(answer.runId), recordDateTime(answer.at),
                                  run == byId.end() ? QString() : recordModeName(run->second->mode),
                                  lessonDisplayName(answer.lessonKey, titles[answer.lessonKey]), answer.spelling,
                                  meaningOf(answer.lessonKey, answer.spelling).value_or(QString()), kinds[kind]});
        }
        const QFileInfo info(runsFile);
        // The answers go beside the runs file: 記録.csv gives 記録_答え.csv, and a.b.csv gives
        // a.b_答え.csv.
        const QString answersFile = info.dir().filePath(info.completeBaseName() + QStringLiteral("_答え.csv"));
        write(answersFile, answerRows);
        written << QStringLiteral("%1（%2行）").arg(QDir::toNativeSeparators(answersFile)).arg(answerRows.size() - 1);
    }
    // One failure in either file makes the whole export report failure, naming the files that
    // failed.
    if (!failed.isEmpty()) {
        alerts_.message(QStringLiteral("書き出せませんでした：%1").arg(failed.join(QStringLiteral("、"))));
        return false;
    }
    alerts_.tell(QStringLiteral("記録を書き出しました。\r%1").arg(written.join(QLatin1Char('\r'))));
    return true;
}

QFileDialog *RecordWindow::exportDialog() const
{
    return exportDialog_.data();
}

void RecordWindow::exportRecord()
{
    // One dialog at a time: exportDialog_ reads null once the dialog has deleted itself on
    // closing.
    if (exportDialog_) {
        exportDialog_->raise();
        return;
    }
    const QString folder = learnersFolder();
    // The toolkit's own dialog, a child of the window: it goes with the
    // window, and asks nothing in a box of its own.
    auto *dialog = new QFileDialog(this, QStringLiteral("記録を書き出す"), folder + QStringLiteral("/学習の記録.csv"),
                                   QStringLiteral("CSV ファイル (*.csv)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Overwriting is not asked here, because exportChosen asks about the final name after adding
    // .csv.
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    // Continued once the dialog has closed, from the window's own turn of the loop.
    connect(
        dialog, &QFileDialog::fileSelected, this, [this](const QString &file) { exportChosen(file); },
        Qt::QueuedConnection);
    exportDialog_ = dialog;
    dialog->open();
}

void RecordWindow::exportChosen(QString file)
{
    // An empty name does nothing.
    if (file.isEmpty())
        return;
    // 記録 becomes 記録.csv; x.CSV is left as it is.
    if (!file.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        file += QStringLiteral(".csv");
    // The overwrite question is asked about the name that will actually be written.
    if (QFileInfo::exists(file)
        && !alerts_.question(QStringLiteral("「%1」はもうあります。置き換えますか？").arg(QFileInfo(file).fileName())))
        return;
    const bool withAnswers =
        alerts_.question(QStringLiteral("答えの一つ一つも、別のファイル（名前の後に「_答え」）に書き出しますか？"));
    // exportTo tells the learner the outcome itself.
    exportTo(file, withAnswers);
}

void RecordWindow::clearRecord()
{
    if (!alerts_.question(QStringLiteral("学習の記録をすべて消しますか？\r消した記録は元に戻せません。")))
        return;
    // On success the window reloads and shows the emptied record. On failure the learner is told
    // and the record shown is left as it was.
    const auto cleared = [this](bool done) {
        clearButton->setEnabled(true);
        if (!done) {
            alerts_.message(QStringLiteral("記録を消せませんでした。"));
            return;
        }
        load();
    };
    // A false return means clearing never started, so the learner is told at once and the button
    // stays enabled.
    if (!keeper_.clearRecord(this, cleared)) {
        qCWarning(lcRecord) << "the record" << keeper_.path() << "is not open for clearing";
        alerts_.message(QStringLiteral("記録を消せませんでした。"));
        return;
    }
    // The button stays disabled until the callback runs, so a second clear cannot start meanwhile.
    clearButton->setEnabled(false);
}
