/*
 * Shows the teacher one group of learners at a time: a chooser of groups, a table of per-lesson
 * scores, a tab of the group's weak words, and menus to read rosters, remove learners, clear or
 * give records and write CSV or PDF files. Reading and changing the record go through
 * keeper_.onWriter, whose first function runs as a job and whose second gets its result back here;
 * when onWriter does not take a job, the record is treated as not open. Loads are chained:
 * loadLearners fills learners_ and the chooser, then loadOverview reads the chosen group's runs,
 * then loadWeakWords runs if its tab is open. Each load numbers its request, so a late answer for
 * an earlier group is dropped. Changes go through a chain of asks, and each answer checks through
 * a QPointer that the window still exists before going on.
 */
#include "record/ui/TeacherWindow.h"

#include "record/RecordLog.h"
#include "record/Roster.h"
#include "record/RunKeeper.h"
#include "record/TeacherLink.h"
#include "record/ui/ClassOverviewModel.h"
#include "record/ui/ClassReportPdf.h"
#include "record/ui/RecordMenu.h"
#include "record/ui/RecordWindow.h"
#include "record/ui/TeacherDialogs.h"
#include "frame/Alerts.h"
#include "frame/Folders.h"
#include "core/Navigator.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

// What a job on the writer's thread brings back.
struct LearnersRead {
    // The learners as the store read them; an empty list is taken as a failed read, since a
    // readable record always holds the default learner.
    std::vector<Learner> learners;
    QString error;  // empty when they were read
};
// The overview of the shown learners and, when their runs could not be read, the store's last
// error.
struct OverviewRead {
    ClassOverview overview;
    QString error;
};
// The roster as read from the file; preview is filled only when the roster was accepted, compared
// against the learners already kept.
struct RosterRead {
    Roster roster;
    RosterPreview preview;
};
// What a change job reports: whether the store did it, how many runs it touched where the call
// counts them (removing, giving), and the store's last error, which is copied even on success.
struct Changed {
    bool ok = false;
    int runs = 0;
    QString error;
};

// Plain text, so a name or an error holding angle brackets shows as typed rather than as rich
// text; wrapped, so a long message does not widen the window.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A file name made of a class's name: no folder separators, no dots leading.
QString fileNameFor(QString name)
{
    // Both kinds of separator become hyphens, e.g. 3/1 becomes 3-1, so the name stays one file
    // name inside the folder the save dialog opens in.
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    // Leading dots go one at a time: ..a becomes a.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    // A name that was empty, or only dots, falls back to a fixed name for a class.
    return name.isEmpty() ? QStringLiteral("組") : name;
}

// Joins up to most labels; past that, one more entry says how many are left. With 12 learners and
// most 10: ten labels, then one saying 2 more.
QString labelsOf(const std::vector<Learner> &learners, int most = 10)
{
    QStringList labels;
    for (const Learner &learner : learners) {
        // Checked before adding, so with exactly most learners the loop ends after the last label
        // and no extra entry is added.
        if (labels.size() == most) {
            labels << QStringLiteral("ほか%1人").arg(learners.size() - static_cast<std::size_t>(most));
            break;
        }
        labels << learnerLabel(learner);
    }
    return labels.join(QStringLiteral("、"));
}

// The ids in the learners' order, in the form the store's count, remove and clear calls take.
QStringList idsOf(const std::vector<Learner> &learners)
{
    QStringList ids;
    for (const Learner &learner : learners)
        ids << learner.id;
    return ids;
}

// Shown when onWriter does not take a job, which this window reads as the record not being open.
const QString kNotOpen = QStringLiteral("学習の記録が開いていないため、この操作はできません。");

}  // namespace

// Builds the menus, status lines, choosers, tabs and buttons, connects them, and only then starts
// the first read.
TeacherWindow::TeacherWindow(RunKeeper &keeper, RecordMenu &recordMenu, Alerts &alerts, ClassReportJob &reports,
                             QString programDir, QWidget *parent)
    : QDialog(parent),
      keeper_(keeper),
      recordMenu_(recordMenu),
      alerts_(alerts),
      reports_(reports),
      programDir_(std::move(programDir))
{
    setWindowTitle(QStringLiteral("先生の画面"));
    // Blocks input to the window it belongs to, not to the whole program.
    setWindowModality(Qt::WindowModal);
    resize(1100, 720);
    auto *layout = new QVBoxLayout(this);

    auto *bar = new QMenuBar(this);
    QMenu *roster = bar->addMenu(QStringLiteral("名簿(&N)"));
    readRosterAction = roster->addAction(QStringLiteral("名簿を読み込む…"));
    readRosterFolderAction = roster->addAction(QStringLiteral("学校の名簿（CSV 一式のフォルダー）を読み込む…"));
    QMenu *learnersMenu = bar->addMenu(QStringLiteral("学習者(&L)"));
    showLearnerAction = learnersMenu->addAction(QStringLiteral("選んだ学習者の記録を見る"));
    removeLearnerAction = learnersMenu->addAction(QStringLiteral("選んだ学習者を削除…"));
    removeGraduatesAction = learnersMenu->addAction(QStringLiteral("卒業生を削除…"));
    learnersMenu->addSeparator();
    giveRecordsAction = learnersMenu->addAction(QStringLiteral("名簿外の記録を選んだ学習者に渡す…"));
    QMenu *recordMenuBar = bar->addMenu(QStringLiteral("記録(&R)"));
    QAction *csvAction = recordMenuBar->addAction(QStringLiteral("組の記録を CSV に書き出す…"));
    QAction *pdfAction = recordMenuBar->addAction(QStringLiteral("成績表（PDF）を作る…"));
    recordMenuBar->addSeparator();
    clearClassAction = recordMenuBar->addAction(QStringLiteral("この組の記録を消す…"));
    layout->setMenuBar(bar);

    // Stays hidden until setServerLink gives a link.
    serverLine = plainLabel({}, this);
    serverLine->setAccessibleName(QStringLiteral("学校のサーバー"));
    serverLine->hide();
    layout->addWidget(serverLine);
    // Shown only while it holds text; showProblem keeps text and visibility together.
    problemLine = plainLabel({}, this);
    problemLine->setAccessibleName(QStringLiteral("記録の問題"));
    problemLine->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; }"));
    problemLine->hide();
    layout->addWidget(problemLine);

    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("組："), this));
    classChoice = new QComboBox(this);
    classChoice->setAccessibleName(QStringLiteral("組"));
    classChoice->setMinimumContentsLength(12);
    // The groups come after the window shows, and 組なし・名簿外（N人） is
    // wider than twelve letters: the box grows to what it holds.
    classChoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    choices->addWidget(classChoice);
    choices->addSpacing(16);
    choices->addWidget(new QLabel(QStringLiteral("練習："), this));
    modeChoice = new QComboBox(this);
    modeChoice->setAccessibleName(QStringLiteral("練習"));
    for (int mode : recordModes())
        modeChoice->addItem(recordModeName(mode), mode);
    // findData gives -1 when the test mode is not among the modes; max turns that into the first
    // item.
    modeChoice->setCurrentIndex(std::max(0, modeChoice->findData(ModeCode::Test)));
    choices->addWidget(modeChoice);
    choices->addStretch(1);
    choices->addWidget(new QLabel(QStringLiteral("この日から練習していない人に印："), this));
    // A week back by default; learners without a run since that day are marked in the table.
    sinceDate = new QDateEdit(QDate::currentDate().addDays(-7), this);
    sinceDate->setAccessibleName(QStringLiteral("この日から練習していない人"));
    sinceDate->setCalendarPopup(true);
    sinceDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    choices->addWidget(sinceDate);
    layout->addLayout(choices);

    tabs = new QTabWidget(this);
    auto *overviewTab = new QWidget(tabs);
    auto *overviewLayout = new QVBoxLayout(overviewTab);
    // The view sorts through the proxy by the model's SortRole, so a row number in the view is not
    // the model's row; lookups go by LearnerIdRole instead.
    model_ = new ClassOverviewModel(this);
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(model_);
    sorted_->setSortRole(ClassOverviewModel::SortRole);
    overviewTable = new QTableView(overviewTab);
    overviewTable->setAccessibleName(QStringLiteral("組の成績"));
    overviewTable->setModel(sorted_);
    overviewTable->setSortingEnabled(true);
    // Column -1 shows no sort indicator at first, so rows keep the model's order until a header is
    // clicked.
    overviewTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    overviewTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, since chosenLearner reads only the current index.
    overviewTable->setSelectionMode(QAbstractItemView::SingleSelection);
    overviewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    overviewTable->setWordWrap(false);
    overviewTable->verticalHeader()->hide();
    // Room for two lines of text per row, as each lesson cell holds two short lines.
    overviewTable->verticalHeader()->setDefaultSectionSize(2 * fontMetrics().height() + 8);
    overviewLayout->addWidget(overviewTable, 1);
    overviewNote = plainLabel({}, overviewTab);
    overviewNote->hide();
    overviewLayout->addWidget(overviewNote);
    notPractisedLine = plainLabel({}, overviewTab);
    notPractisedLine->setAccessibleName(QStringLiteral("練習していない人"));
    overviewLayout->addWidget(notPractisedLine);
    overviewLayout->addWidget(plainLabel(QStringLiteral("数字は「最高点 / 前回の点」と「回数・最後の日」です。見出しを"
                                                        "クリックすると並べ替え、行をダブルクリックすると、その学習者"
                                                        "の記録が開きます。"),
                                         overviewTab));
    tabs->addTab(overviewTab, QStringLiteral("組の成績"));

    auto *weakTab = new QWidget(tabs);
    auto *weakLayout = new QVBoxLayout(weakTab);
    weakNote = plainLabel({}, weakTab);
    weakLayout->addWidget(weakNote);
    // Five columns: spelling, meaning, lesson, learners weak at it and wrong answers; rows are
    // filled by loadWeakWords.
    weakTable = new QTableWidget(0, 5, weakTab);
    weakTable->setAccessibleName(QStringLiteral("組の苦手な単語"));
    weakTable->setHorizontalHeaderLabels({QStringLiteral("単語"), QStringLiteral("意味"), QStringLiteral("レッスン"),
                                          QStringLiteral("苦手な人"), QStringLiteral("間違いの数")});
    weakTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    weakTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    weakTable->verticalHeader()->hide();
    weakTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    weakTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The meaning column takes the spare width; the others fit their contents.
    weakTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    weakLayout->addWidget(weakTable, 1);
    tabs->addTab(weakTab, QStringLiteral("組の苦手な単語"));
    layout->addWidget(tabs, 1);

    auto *buttons = new QHBoxLayout;
    csvButton = new QPushButton(QStringLiteral("CSV に書き出す…"), this);
    pdfButton = new QPushButton(QStringLiteral("成績表（PDF）…"), this);
    pdfProgress = plainLabel({}, this);
    pdfProgress->setAccessibleName(QStringLiteral("成績表の進み具合"));
    closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    buttons->addWidget(csvButton);
    buttons->addWidget(pdfButton);
    buttons->addWidget(pdfProgress, 1);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    // false asks for one file; true asks for a folder holding a school's CSV set.
    connect(readRosterAction, &QAction::triggered, this, [this] { chooseRosterFile(false); });
    connect(readRosterFolderAction, &QAction::triggered, this, [this] { chooseRosterFile(true); });
    connect(showLearnerAction, &QAction::triggered, this, [this] {
        if (const std::optional<Learner> learner = chosenLearner())
            openLearnerRecord(learner->id);
        else
            alerts_.tell(QStringLiteral("記録を見る学習者を、組の成績の表で選んでください。"));
    });
    connect(removeLearnerAction, &QAction::triggered, this, [this] { removeChosenLearner(); });
    connect(removeGraduatesAction, &QAction::triggered, this, [this] { removeGraduates(); });
    connect(giveRecordsAction, &QAction::triggered, this, [this] { giveDefaultRecords(); });
    connect(clearClassAction, &QAction::triggered, this, [this] { clearClass(); });
    connect(csvAction, &QAction::triggered, this, [this] { exportCsv(); });
    connect(pdfAction, &QAction::triggered, this, [this] { writePdf(); });
    connect(csvButton, &QPushButton::clicked, this, [this] { exportCsv(); });
    connect(pdfButton, &QPushButton::clicked, this, [this] { writePdf(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // A new group changes which learners are shown, so the overview is read again.
    connect(classChoice, &QComboBox::currentIndexChanged, this, [this] { loadOverview(); });
    // Only the model is told the new mode; no new read is made, and the columns are sized again.
    connect(modeChoice, &QComboBox::currentIndexChanged, this, [this] {
        model_->setMode(modeChoice->currentData().toInt());
        showOverview();
    });
    // The day only changes who is marked, so the model is told and the line under the table is
    // rewritten.
    connect(sinceDate, &QDateEdit::dateChanged, this, [this](const QDate &day) {
        model_->setSince(day);
        showNotPractised();
    });
    // The id is read from the clicked cell through the proxy, so the row number and the sorting do
    // not matter.
    connect(overviewTable, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        openLearnerRecord(index.data(ClassOverviewModel::LearnerIdRole).toString());
    });
    // The weak words are read only when their tab (index 1) opens and nothing has been shown since
    // the last overview load, which clears weakShown_.
    connect(tabs, &QTabWidget::currentChanged, this, [this] {
        if (tabs->currentIndex() == 1 && !weakShown_)
            loadWeakWords();
    });
    // A roster read or learners removed, here or anywhere else.
    connect(&keeper_, &RunKeeper::learnersChanged, this, [this] { reload(); });
    // The report job counts pages as it writes; ended clears the line whether or not the file was
    // written.
    connect(&reports_, &ClassReportJob::progressed, this, [this](int done, int pages) {
        pdfProgress->setText(QStringLiteral("成績表（PDF）を書いています：%1 / %2 ページ").arg(done).arg(pages));
    });
    connect(&reports_, &ClassReportJob::ended, this, [this] { pdfProgress->clear(); });

    // Set before loadLearners, so the first overview that comes back already finds the mode and
    // day set.
    model_->setMode(modeChoice->currentData().toInt());
    model_->setSince(sinceDate->date());
    loadLearners();
}

// Takes the link; a null link only clears it. Replacing a link destroys the old one, and with it
// the connections made on it here.
void TeacherWindow::setServerLink(std::unique_ptr<TeacherLink> link)
{
    link_ = std::move(link);
    if (!link_)
        return;
    // A group's runs come: its overview is read again; its answers: the
    // tooltips and its weak words follow.
    connect(link_.get(), &TeacherLink::synced, this, [this] {
        // Reloaded only once the shown group's runs are in; a sync of another group that leaves
        // this one waiting is ignored.
        if (!runsAway())
            loadOverview();
    });
    connect(link_.get(), &TeacherLink::answersSynced, this, [this] {
        // The keeper reads again whether or not the weak words tab is open; the table is reloaded
        // only when it is open and the group's answers are in.
        keeper_.reread();
        if (tabs->currentIndex() == 1 && !answersAway())
            loadWeakWords();
    });
    // The record on this computer stays shown; the problem line says so, with the server's reason.
    connect(link_.get(), &TeacherLink::syncFailed, this, [this](const QString &why) {
        qCWarning(lcRecord).noquote() << "the class could not be brought from the server:" << why;
        showProblem(QStringLiteral("この組の記録を学校のサーバーから読み込めませんでした。"
                                   "このコンピューターにある記録を表示しています。（%1）")
                        .arg(why));
    });
    serverLine->show();
    // The group shown now is asked for.
    loadOverview();
}

// The name the server knows the chosen group by: everyone and no-class map to the link's own
// names, a class to its class name; a hidden group has no server name and is never synced.
std::optional<QString> TeacherWindow::serverGroup() const
{
    const ClassGroup group = chosenGroup();
    switch (group.kind) {
    case ClassGroup::Kind::Everyone:
        return TeacherLink::everyone();
    case ClassGroup::Kind::Class:
        return group.className;
    case ClassGroup::Kind::NoClass:
        return TeacherLink::withoutClass();
    case ClassGroup::Kind::Hidden:
        break;
    }
    return std::nullopt;
}

// True only with a link, a group the server knows and that group's runs not yet in; without a link
// nothing is ever away.
bool TeacherWindow::runsAway() const
{
    const std::optional<QString> group = serverGroup();
    return link_ && group && !link_->runsIn(*group);
}

bool TeacherWindow::answersAway() const
{
    const std::optional<QString> group = serverGroup();
    return link_ && group && !link_->answersIn(*group);
}

// Says which login is signed in and, while the group's runs are still coming, that they are being
// read.
void TeacherWindow::showServerState()
{
    if (!link_)
        return;
    QString text = QStringLiteral("学校のサーバーに %1 でサインインしています。この画面を閉じるとサインアウトします。")
                       .arg(link_->login());
    if (runsAway())
        text += QStringLiteral("\nこの組の記録をサーバーから読み込んでいます…");
    serverLine->setText(text);
}

// Runs step against the server and calls then when the answered signal comes. Without a link, then
// runs at once, so a caller writes one path for both cases. On failure, then is never called and
// the teacher is told failure with the server's reason.
template <typename Signal>
void TeacherWindow::onServer(const std::function<void(TeacherLink &)> &step, Signal answered, const QString &failure,
                             std::function<void()> then)
{
    if (!link_) {
        then();
        return;
    }
    // One request: whichever answer comes first ends it, and the other is
    // not heard any more, even in the same turn.
    auto *request = new QObject(this);
    // Shared by both lambdas because deleteLater disconnects only on a later turn of the event
    // loop; the flag stops a second signal that comes before then.
    auto answeredOnce = std::make_shared<bool>(false);
    connect(link_.get(), answered, request, [request, answeredOnce, then = std::move(then)] {
        if (std::exchange(*answeredOnce, true))
            return;
        request->deleteLater();
        then();
    });
    connect(link_.get(), &TeacherLink::failed, request, [this, request, answeredOnce, failure](const QString &why) {
        if (std::exchange(*answeredOnce, true))
            return;
        request->deleteLater();
        qCWarning(lcRecord).noquote() << "the server did not do what the teacher asked:" << why;
        alerts_.tell(failure + QStringLiteral("\r（%1）").arg(why));
    });
    // The request goes out only after both connections exist, so an answer emitted during step is
    // still heard.
    step(*link_);
}

TeacherWindow::~TeacherWindow() = default;

// The open file dialog, if any; saving and roster reading share it, so only one is open at a time.
QFileDialog *TeacherWindow::fileDialog() const
{
    return fileDialog_.data();
}

RosterDialog *TeacherWindow::rosterDialog() const
{
    return rosterDialog_.data();
}

GraduatesDialog *TeacherWindow::graduatesDialog() const
{
    return graduatesDialog_.data();
}

QMessageBox *TeacherWindow::csvOffer() const
{
    return csvOffer_.data();
}

// An empty text hides the line again; a successful overview read clears it this way.
void TeacherWindow::showProblem(const QString &text)
{
    problemLine->setText(text);
    problemLine->setVisible(!text.isEmpty());
}

// Sets the problem line and tells the teacher, for actions the teacher asked for; returns false on
// every call.
bool TeacherWindow::notOpen()
{
    showProblem(kNotOpen);
    alerts_.tell(kNotOpen);
    return false;
}

// learnersChanged leads here; the overview follows from the new list of learners.
void TeacherWindow::reload()
{
    loadLearners();
}

void TeacherWindow::loadLearners()
{
    // asked is false when the keeper does not take the job, which leaves only the not-open line.
    const bool asked = keeper_.onWriter(
        this,
        [](RecordStore &store) {
            LearnersRead read{store.learners(), {}};
            // The default learner is always there in a record that can be read.
            if (read.learners.empty())
                read.error = store.lastError().isEmpty() ? QStringLiteral("no learners") : store.lastError();
            return read;
        },
        [this](LearnersRead read) {
            if (!read.error.isEmpty())
                showProblem(QStringLiteral("学習者を読めません（%1）。").arg(read.error));
            // The list is replaced even after an error, so a failed read empties the chooser.
            learners_ = std::move(read.learners);
            fillClassChoice();
            loadOverview();
        });
    if (!asked)
        showProblem(kNotOpen);
}

// A default group when nothing valid is chosen, e.g. while the chooser is still empty before the
// first read.
ClassGroup TeacherWindow::chosenGroup() const
{
    const int index = classChoice->currentIndex();
    if (index < 0 || index >= static_cast<int>(groups_.size()))
        return {};
    return groups_[static_cast<std::size_t>(index)];
}

// Selects a group equal to the given one; the index change reloads the overview through the
// chooser's signal. False when the group is not offered.
bool TeacherWindow::chooseGroup(const ClassGroup &group)
{
    const auto found = std::find(groups_.begin(), groups_.end(), group);
    if (found == groups_.end())
        return false;
    classChoice->setCurrentIndex(static_cast<int>(found - groups_.begin()));
    return true;
}

// Rebuilds the chooser from learners_, keeping the group chosen before when it still exists.
void TeacherWindow::fillClassChoice()
{
    const ClassGroup before = chosenGroup();
    const bool hadChoice = classChoice->count() > 0;
    groups_ = classGroups(learners_);
    // Signals stay blocked until the end, through clearing, refilling and choosing, so no overview
    // load runs for each passing index; the caller loads once afterwards.
    const QSignalBlocker block(classChoice);
    classChoice->clear();
    for (const ClassGroup &group : groups_) {
        const auto count = learnersIn(group, learners_).size();
        // Each entry shows the group's label and its number of learners, e.g. a class of 32 reads
        // with 32 after its name.
        classChoice->addItem(QStringLiteral("%1（%2人）").arg(group.label()).arg(count));
    }
    auto keep = std::find(groups_.begin(), groups_.end(), before);
    // The first time, the first class of the roster, where there is one.
    if (!hadChoice || keep == groups_.end())
        keep = std::find_if(groups_.begin(), groups_.end(),
                            [](const ClassGroup &group) { return group.kind == ClassGroup::Kind::Class; });
    classChoice->setCurrentIndex(keep == groups_.end() ? 0 : static_cast<int>(keep - groups_.begin()));
}

// The learners of the overview the model holds now, which can lag behind shown_ until the read for
// a newly chosen group comes back.
std::vector<Learner> TeacherWindow::shownLearners() const
{
    std::vector<Learner> shown;
    for (const LearnerOverview &learner : model_->overview().learners)
        shown.push_back(learner.learner);
    return shown;
}

void TeacherWindow::loadOverview()
{
    // Each call raises the number; the answer compares against it, so only the latest request
    // updates the table.
    const int request = ++overviewRequest_;
    // shown_ changes before the read; overviewShown_ false keeps writePdf and the empty-group line
    // from using the old overview meanwhile.
    shown_ = learnersIn(chosenGroup(), learners_);
    overviewShown_ = false;
    weakShown_ = false;
    // With a server, what the record has is shown at once, and again once
    // the group's runs have come from the server.
    if (link_) {
        // The sync is started and the local read below goes on at once; TeacherLink::synced reads
        // the overview again when the runs arrive.
        if (const std::optional<QString> group = serverGroup())
            link_->sync(*group);
        showServerState();
    }
    const bool asked = keeper_.onWriter(
        this,
        [learners = shown_](RecordStore &store) {
            bool read = false;
            OverviewRead result{makeOverview(readClassRuns(store, learners, false, &read)), {}};
            // When the runs could not be read, the error goes with whatever overview came back.
            if (!read)
                result.error = store.lastError();
            return result;
        },
        [this, request](OverviewRead read) {
            if (request != overviewRequest_)
                return;  // another class was chosen meanwhile
            // A good read clears any earlier problem line.
            showProblem(read.error.isEmpty() ? QString()
                                             : QStringLiteral("学習の記録を読めません（%1）。").arg(read.error));
            model_->setOverview(std::move(read.overview));
            overviewShown_ = true;
            showOverview();
            // The weak words follow the new overview only when their tab is open; otherwise they
            // wait for the tab.
            if (tabs->currentIndex() == 1)
                loadWeakWords();
        });
    if (!asked)
        showProblem(kNotOpen);
}

void TeacherWindow::showOverview()
{
    // The learner's columns as wide as their contents; every lesson column
    // the width of its two short lines, without measuring each cell.
    for (int column = 0; column < ClassOverviewModel::FirstLessonColumn; ++column)
        overviewTable->resizeColumnToContents(column);
    // The width of the widest score pair plus padding, used for every lesson column.
    const int lessonWidth = fontMetrics().horizontalAdvance(QStringLiteral("100 / 100")) + 12;
    for (int column = ClassOverviewModel::FirstLessonColumn; column < model_->columnCount(); ++column)
        overviewTable->setColumnWidth(column, lessonWidth);
    // The note only when there are learners but no lesson for this mode; an empty group is told by
    // the line below instead.
    const bool noLessons = model_->lessons().empty() && model_->rowCount() > 0;
    overviewNote->setText(
        noLessons ? QStringLiteral("この組には、「%1」の記録がまだありません。").arg(recordModeName(model_->mode()))
                  : QString());
    overviewNote->setVisible(noLessons);
    showNotPractised();
}

void TeacherWindow::showNotPractised()
{
    const QString day = sinceDate->date().toString(QStringLiteral("yyyy/MM/dd"));
    // Before the first answer comes, an empty table leaves the line blank, so a group still
    // loading is not called empty.
    if (model_->rowCount() == 0) {
        notPractisedLine->setText(overviewShown_ ? QStringLiteral("この組には学習者がいません。") : QString());
        return;
    }
    // At most 40 names on the line, then a count of the rest.
    const std::vector<Learner> missing = model_->notPractised();
    if (missing.empty())
        notPractisedLine->setText(QStringLiteral("%1 から、全員が練習しています。").arg(day));
    else
        notPractisedLine->setText(QStringLiteral("%1 から練習していない人（%2人、表では色つき）：%3")
                                      .arg(day)
                                      .arg(missing.size())
                                      .arg(labelsOf(missing, 40)));
}

// Numbers its requests like the overview does, and empties the table at once, so rows from another
// group never stay shown.
void TeacherWindow::loadWeakWords()
{
    const int request = ++weakRequest_;
    weakShown_ = false;
    // While the group's answers are still coming from the server nothing is read; answersSynced
    // calls this again.
    if (answersAway()) {
        weakNote->setText(QStringLiteral("組の答えを学校のサーバーから読み込んでいます…"));
        weakTable->setRowCount(0);
        return;
    }
    weakNote->setText(QStringLiteral("組の苦手な単語を調べています…"));
    weakTable->setRowCount(0);
    // The number of learners as they were when asked, used for the "of N" column and the note.
    const auto learners = static_cast<int>(shown_.size());
    const bool asked = keeper_.onWriter(
        this,
        [learners = shown_](RecordStore &store) {
            return readClassWeakWords(store, learners, QDateTime::currentDateTimeUtc());
        },
        [this, request, learners](std::vector<ClassWeakWord> words) {
            if (request != weakRequest_)
                return;
            // Only the first 100 words are listed, in the order the reader gives. With 130 words,
            // rows is 100 and the note adds that the top 100 of 130 are shown.
            constexpr int kShown = 100;
            const int rows = std::min<int>(kShown, static_cast<int>(words.size()));
            // A word without a meaning in the lookup gets an empty cell.
            const WeakWords::MeaningOf meaningOf = keeper_.meaningLookup();
            weakTable->setRowCount(rows);
            for (int row = 0; row < rows; ++row) {
                const ClassWeakWord &word = words[static_cast<std::size_t>(row)];
                const QStringList cells{word.spelling, meaningOf(word.lessonKey, word.spelling).value_or(QString()),
                                        overviewLessonName(model_->overview(), word.lessonKey),
                                        QStringLiteral("%1 / %2人").arg(word.learners).arg(learners),
                                        QString::number(word.wrong)};
                for (int column = 0; column < cells.size(); ++column) {
                    auto *item = new QTableWidgetItem(cells[column]);
                    // The two count columns are right-aligned.
                    if (column >= 3)
                        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    weakTable->setItem(row, column, item);
                }
            }
            weakNote->setText(words.empty()
                                  ? QStringLiteral("この組には、苦手な単語はまだありません。")
                                  : QStringLiteral("組の%1人のうち、その単語を苦手にしている人の多い順です（苦手の"
                                                   "決め方は学習者の記録と同じです）。%2語%3。")
                                        .arg(learners)
                                        .arg(words.size())
                                        .arg(rows < static_cast<int>(words.size())
                                                 ? QStringLiteral("のうち、上位%1語を表示しています").arg(rows)
                                                 : QString()));
            // Set only after the table is full, so a tab switch during the read asks again.
            weakShown_ = true;
        });
    if (!asked)
        showProblem(kNotOpen);
}

// Null without a current row, or when the row's id is not among the overview's learners.
std::optional<Learner> TeacherWindow::chosenLearner() const
{
    const QModelIndex current = overviewTable->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    const QString id = current.data(ClassOverviewModel::LearnerIdRole).toString();
    for (const Learner &learner : shownLearners()) {
        if (learner.id == id)
            return learner;
    }
    return std::nullopt;
}

// Walks the proxy's rows, so it finds the learner wherever sorting put them, and makes the name
// cell current.
bool TeacherWindow::chooseLearner(const QString &learnerId)
{
    for (int row = 0; row < sorted_->rowCount(); ++row) {
        const QModelIndex index = sorted_->index(row, ClassOverviewModel::NameColumn);
        if (index.data(ClassOverviewModel::LearnerIdRole).toString() == learnerId) {
            overviewTable->setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

// An id not among learners_ does nothing. The learner's window deletes itself when closed.
void TeacherWindow::openLearnerRecord(const QString &learnerId)
{
    const auto learner =
        std::find_if(learners_.begin(), learners_.end(), [&learnerId](const Learner &l) { return l.id == learnerId; });
    if (learner == learners_.end())
        return;
    // Everything written so far shows in the window.
    keeper_.flush();
    RecordWindow *window = recordMenu_.makeLearnerWindow(learnerId, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("学習の記録 − %1").arg(learnerLabel(*learner)));
    window->open();
}

// One file dialog at a time: a second request only raises the open one, and its own chosen is
// dropped.
void TeacherWindow::saveDialog(const QString &title, const QString &name, const QString &filter, const QString &suffix,
                               std::function<void(QString)> chosen)
{
    if (fileDialog_) {
        fileDialog_->raise();
        return;
    }
    // The toolkit's own dialog, a child of the window: it goes with the
    // window, and asks nothing in a box of its own (a file there already is
    // asked about here, without waiting).
    auto *dialog = new QFileDialog(this, title, QDir(learnersFolder()).filePath(name), filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    // The replace question can be answered after the window is gone; self guards chosen there.
    QPointer<TeacherWindow> self(this);
    connect(
        dialog, &QFileDialog::fileSelected, this,
        [this, self, suffix, chosen = std::move(chosen)](QString file) {
            if (file.isEmpty())
                return;
            // A missing suffix is added, e.g. report becomes report.csv; REPORT.CSV is kept as it
            // is, since case is ignored.
            if (!file.endsWith(suffix, Qt::CaseInsensitive))
                file += suffix;
            // Only a file that already exists is asked about; otherwise chosen runs at once.
            if (!QFileInfo::exists(file)) {
                chosen(file);
                return;
            }
            alerts_.ask(QStringLiteral("「%1」はもうあります。置き換えますか？").arg(QFileInfo(file).fileName()),
                        [self, chosen, file](bool replace) {
                            if (self && replace)
                                chosen(file);
                        });
        },
        Qt::QueuedConnection);
    fileDialog_ = dialog;
    dialog->open();
}

// Shares fileDialog_ with saving, so a roster dialog and a save dialog are never open together.
void TeacherWindow::chooseRosterFile(bool folder)
{
    if (fileDialog_) {
        fileDialog_->raise();
        return;
    }
    auto *dialog = new QFileDialog(this, QStringLiteral("名簿を読み込む"), learnersFolder());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (folder) {
        // A school's CSV set unpacked: the folder holding manifest.csv.
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilters(
            {QStringLiteral("名簿 (*.csv *.tsv *.txt *.xlsx *.zip)"), QStringLiteral("すべてのファイル (*)")});
    }
    connect(
        dialog, &QFileDialog::fileSelected, this, [this](const QString &path) { readRosterFile(path); },
        Qt::QueuedConnection);
    fileDialog_ = dialog;
    dialog->open();
}

// The read and the preview against the kept learners run as one job; the answer opens a refusal or
// a preview dialog, and accepting the preview applies it in a second job.
void TeacherWindow::readRosterFile(const QString &path)
{
    if (path.isEmpty())
        return;
    QPointer<TeacherWindow> self(this);
    // Read off the interface thread: a workbook, a zip, a folder on a slow drive.
    const bool asked = keeper_.onWriter(
        this,
        [path, programDir = programDir_](RecordStore &store) {
            RosterRead read{readRoster(path, programDir), {}};
            if (read.roster.accepted())
                read.preview = previewRoster(read.roster.learners, store.learners());
            return read;
        },
        [this](RosterRead read) {
            // A dialog still open from an earlier read is closed, so only one roster dialog shows.
            if (rosterDialog_)
                rosterDialog_->close();
            if (!read.roster.accepted()) {
                // A refused roster shows the reasons, and nothing further follows.
                rosterDialog_ = new RosterDialog(rosterRefusalJapanese(read.roster), this);
                rosterDialog_->setAttribute(Qt::WA_DeleteOnClose);
                rosterDialog_->open();
                return;
            }
            // Only the file's name, without its folder, goes to the server.
            const QString source = QFileInfo(read.roster.fileName).fileName();
            auto *dialog = new RosterDialog(std::move(read.preview), read.roster.fileName, this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            rosterDialog_ = dialog;
            // The dialog deletes itself on close; the pointer tells whether it is still there when
            // accepted runs.
            const QPointer<RosterDialog> preview(dialog);
            connect(dialog, &QDialog::accepted, this, [this, preview, source] {
                if (!preview)
                    return;
                // Taken from the dialog at the moment it is accepted, not from the earlier read.
                const RosterPreview applied = preview->preview();
                const bool asked = keeper_.onWriter(
                    this,
                    [applied](RecordStore &store) {
                        Changed changed;
                        changed.ok = store.applyRoster(applied);
                        changed.error = store.lastError();
                        return changed;
                    },
                    [this, applied, source](Changed changed) {
                        if (!changed.ok) {
                            qCWarning(lcRecord) << "the roster could not be kept in the record:" << changed.error;
                            alerts_.tell(QStringLiteral("名簿を読み込めませんでした。何も変えていません。\r（%1）")
                                             .arg(changed.error));
                            return;
                        }
                        // Announced before any server write; learnersChanged reloads this window
                        // through the constructor's connection.
                        keeper_.announceLearnersChanged();
                        // Every computer of the school takes it from the server.
                        if (link_) {
                            // The local roster is kept whatever the server answers; a failure only
                            // adds a message, and then does nothing.
                            onServer([source](TeacherLink &link) { link.writeRoster(source); },
                                     &TeacherLink::rosterWritten,
                                     QStringLiteral("名簿はこのコンピューターに読み込みましたが、"
                                                    "学校のサーバーには書き込めませんでした。"),
                                     [] {});
                        }
                        // Counts from the applied preview: learners matched, added, and kept but
                        // not on the roster.
                        alerts_.tell(QStringLiteral("名簿を読み込みました。\r一致：%1人　新しい学習者：%2人　"
                                                    "名簿にない学習者：%3人")
                                         .arg(applied.matched.size())
                                         .arg(applied.added.size())
                                         .arg(applied.missing.size()));
                    });
                if (!asked)
                    notOpen();
            });
            dialog->open();
        });
    if (!asked)
        notOpen();
}

// The default learner cannot be removed; the teacher is pointed to clearing the class instead.
void TeacherWindow::removeChosenLearner()
{
    const std::optional<Learner> learner = chosenLearner();
    if (!learner) {
        alerts_.tell(QStringLiteral("削除する学習者を、組の成績の表で選んでください。"));
        return;
    }
    if (learner->isDefault) {
        alerts_.tell(QStringLiteral("「%1」は削除できません。その記録を消すには、記録(&R)の"
                                    "「この組の記録を消す…」を使ってください。")
                         .arg(defaultLearnerName()));
        return;
    }
    removeLearners({*learner});
}

// One graduates dialog at a time; a second request raises the open one.
void TeacherWindow::removeGraduates()
{
    if (graduatesDialog_) {
        graduatesDialog_->raise();
        return;
    }
    auto *dialog = new GraduatesDialog(learners_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    graduatesDialog_ = dialog;
    const QPointer<GraduatesDialog> chosen(dialog);
    connect(
        dialog, &QDialog::accepted, this,
        [this, chosen] {
            if (!chosen)
                return;
            const std::vector<Learner> learners = chosen->chosenLearners();
            removeLearners(learners, QStringLiteral("「%1」の%2人")
                                         .arg(chosen->chosenClasses().join(QStringLiteral("」「")))
                                         .arg(learners.size()));
        },
        Qt::DirectConnection);
    dialog->open();
}

// Asks whether to write the learners' CSV before removing them. Skipping runs then at once;
// writing runs it only after the file is written; Cancel, Esc or a failed write end the removal
// without calling then.
void TeacherWindow::offerCsv(const std::vector<Learner> &learners, const QString &what, std::function<void()> then)
{
    auto *box = new QMessageBox(this);
    box->setWindowTitle(QStringLiteral("学習者の削除"));
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("削除する前に、%1の記録を CSV に書き出しますか？\n"
                                "（成績の一覧と、答えの一つ一つ。児童・生徒の個人情報です）")
                     .arg(what));
    QPushButton *write = box->addButton(QStringLiteral("書き出す…"), QMessageBox::AcceptRole);
    QPushButton *skip = box->addButton(QStringLiteral("書き出さない"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    box->setDefaultButton(write);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    csvOffer_ = box;
    const QString name = QStringLiteral("%1の記録.csv").arg(fileNameFor(what));
    connect(
        box, &QMessageBox::buttonClicked, this,
        [this, write, skip, learners, name, then = std::move(then)](QAbstractButton *clicked) {
            if (clicked == skip) {
                then();
                return;
            }
            // Cancel, or any other button, ends here.
            if (clicked != write)
                return;
            saveDialog(QStringLiteral("削除する学習者の記録を書き出す"), name, QStringLiteral("CSV ファイル (*.csv)"),
                       QStringLiteral(".csv"), [this, learners, then](const QString &file) {
                           exportCsvTo(file, true, learners, [then](bool written) {
                               if (written)
                                   then();
                           });
                       });
        },
        Qt::QueuedConnection);
    box->open();
}

// The default learner is dropped first. Then come the CSV offer, a count of runs as a job, a
// confirmation naming up to ten learners, the server removal, and only after the server answered,
// the local removal.
void TeacherWindow::removeLearners(std::vector<Learner> learners, const QString &named)
{
    std::erase_if(learners, [](const Learner &learner) { return learner.isDefault; });
    if (learners.empty())
        return;
    QString what = named;
    // Without a name: one learner's label, or a count such as 3 learners.
    if (what.isEmpty())
        what =
            learners.size() == 1 ? learnerLabel(learners.front()) : QStringLiteral("%1人の学習者").arg(learners.size());
    QPointer<TeacherWindow> self(this);
    offerCsv(learners, what, [this, self, learners] {
        if (!self)
            return;
        const QStringList ids = idsOf(learners);
        const bool asked = keeper_.onWriter(
            this, [ids](RecordStore &store) { return store.countRuns(ids); },
            [this, self, learners, ids](std::optional<int> runs) {
                // countRuns gives no value when it could not read; nothing is removed then.
                if (!runs) {
                    alerts_.tell(QStringLiteral("学習の記録を読めませんでした。何も削除していません。"));
                    return;
                }
                alerts_.ask(
                    QStringLiteral("%1人の学習者と、その記録（練習%2回）を削除します。\r%3\r"
                                   "削除した学習者と記録は元に戻せません。削除しますか？")
                        .arg(learners.size())
                        .arg(*runs)
                        .arg(labelsOf(learners)),
                    [this, self, ids, count = learners.size()](bool yes) {
                        if (!self || !yes)
                            return;
                        // The server goes first: when it fails, the local record is left as it
                        // was. Without a link the local removal runs at once.
                        onServer([ids](TeacherLink &link) { link.remove(ids); }, &TeacherLink::removed,
                                 QStringLiteral("学校のサーバーから削除できませんでした。何も削除していません。"),
                                 [this, ids, count] {
                                     const bool removing = keeper_.onWriter(
                                         this,
                                         [ids](RecordStore &store) {
                                             Changed changed;
                                             changed.ok = store.removeLearners(ids, &changed.runs);
                                             changed.error = store.lastError();
                                             return changed;
                                         },
                                         [this, ids, count](Changed changed) {
                                             if (!changed.ok) {
                                                 qCWarning(lcRecord)
                                                     << "learners could not be removed:" << changed.error;
                                                 alerts_.tell(QStringLiteral(
                                                                  "削除できませんでした。何も変えていません。\r（%1）")
                                                                  .arg(changed.error));
                                                 return;
                                             }
                                             // With learnersGone, the keeper may fall back to the
                                             // default learner and every listener hears of the
                                             // change.
                                             recordChanged(ids, true);
                                             alerts_.tell(
                                                 QStringLiteral("%1人の学習者と、その記録（練習%2回）を削除しました。")
                                                     .arg(count)
                                                     .arg(changed.runs));
                                         });
                                     if (!removing)
                                         notOpen();
                                 });
                    });
            });
        if (!asked)
            notOpen();
    });
}

// Keeps the keeper in step after the runs of these learners changed or the learners were removed.
void TeacherWindow::recordChanged(const QStringList &learnerIds, bool learnersGone)
{
    // The learner whose runs are kept now (the default learner's id when none is chosen).
    QString chosen = keeper_.learnerId();
    if (chosen.isEmpty()) {
        const auto defaultLearner =
            std::find_if(learners_.begin(), learners_.end(), [](const Learner &l) { return l.isDefault; });
        if (defaultLearner != learners_.end())
            chosen = defaultLearner->id;
    }
    // Only when the learner whose runs are being kept now is among the changed ones.
    if (learnerIds.contains(chosen)) {
        // Gone, the default learner's record is kept from now on; changed,
        // the tooltips follow.
        if (learnersGone && !keeper_.learnerId().isEmpty())
            keeper_.setLearner({});
        else
            keeper_.reloadSummaries();
    }
    if (learnersGone)
        keeper_.announceLearnersChanged();  // reloads this window too
    else
        loadOverview();
}

void TeacherWindow::clearClass()
{
    // Copied now, so choosing another group while the questions are open does not change who is
    // cleared.
    const std::vector<Learner> learners = shown_;
    if (learners.empty()) {
        alerts_.tell(QStringLiteral("この組には学習者がいません。"));
        return;
    }
    // The group's label is taken now as well, for the questions and the final message.
    const QString group = chosenGroup().label();
    const QStringList ids = idsOf(learners);
    QPointer<TeacherWindow> self(this);
    const bool asked = keeper_.onWriter(
        this, [ids](RecordStore &store) { return store.countRuns(ids); },
        [this, self, ids, group](std::optional<int> runs) {
            if (!runs) {
                alerts_.tell(QStringLiteral("学習の記録を読めませんでした。何も消していません。"));
                return;
            }
            // No runs: the teacher is told and nothing is asked.
            if (*runs == 0) {
                alerts_.tell(QStringLiteral("「%1」には、消す記録がありません。").arg(group));
                return;
            }
            alerts_.ask(
                QStringLiteral("「%1」の%2人の記録（練習%3回）をすべて消します。\r"
                               "学習者は残ります。消した記録は元に戻せません。消しますか？")
                    .arg(group)
                    .arg(ids.size())
                    .arg(*runs),
                [this, self, ids, group](bool yes) {
                    if (!self || !yes)
                        return;
                    const bool clearing = keeper_.onWriter(
                        this,
                        [ids](RecordStore &store) {
                            Changed changed;
                            changed.ok = store.clearLearners(ids);
                            changed.error = store.lastError();
                            return changed;
                        },
                        [this, ids, group](Changed changed) {
                            if (!changed.ok) {
                                qCWarning(lcRecord) << "a class's record could not be cleared:" << changed.error;
                                alerts_.tell(QStringLiteral("記録を消せませんでした。何も変えていません。\r（%1）")
                                                 .arg(changed.error));
                                return;
                            }
                            // The learners stay, so only the overview is read again, not the
                            // learners.
                            recordChanged(ids, false);
                            alerts_.tell(QStringLiteral("「%1」の記録を消しました。").arg(group));
                        });
                    if (!clearing)
                        notOpen();
                });
        });
    if (!asked)
        notOpen();
}

// Moves the default learner's runs to the chosen learner, after a count and a confirmation.
void TeacherWindow::giveDefaultRecords()
{
    const std::optional<Learner> target = chosenLearner();
    // The default learner cannot receive its own records, so choosing it counts as no choice.
    if (!target || target->isDefault) {
        alerts_.tell(
            QStringLiteral("「%1」の記録を渡す学習者を、組の成績の表で選んでください。").arg(defaultLearnerName()));
        return;
    }
    const auto from = std::find_if(learners_.begin(), learners_.end(), [](const Learner &l) { return l.isDefault; });
    // Without a default learner in the list there is nothing to give, and nothing is said.
    if (from == learners_.end())
        return;
    const QString fromId = from->id;
    QPointer<TeacherWindow> self(this);
    const bool asked = keeper_.onWriter(
        this, [fromId](RecordStore &store) { return store.countRuns({fromId}, RecordStore::RunsCounted::KeptHere); },
        [this, self, fromId, target](std::optional<int> runs) {
            if (!runs) {
                alerts_.tell(QStringLiteral("学習の記録を読めませんでした。何も変えていません。"));
                return;
            }
            if (*runs == 0) {
                alerts_.tell(QStringLiteral("「%1」の記録はありません。").arg(defaultLearnerName()));
                return;
            }
            alerts_.ask(
                QStringLiteral("「%1」の記録（練習%2回）を、%3 の記録にします。\r元に戻せません。よろしいですか？")
                    .arg(defaultLearnerName())
                    .arg(*runs)
                    .arg(learnerLabel(*target)),
                [this, self, fromId, target](bool yes) {
                    if (!self || !yes)
                        return;
                    const QString toId = target->id;
                    const bool giving = keeper_.onWriter(
                        this,
                        [fromId, toId](RecordStore &store) {
                            Changed changed;
                            changed.ok = store.giveRecords(fromId, toId, &changed.runs);
                            changed.error = store.lastError();
                            return changed;
                        },
                        [this, fromId, target](Changed changed) {
                            if (!changed.ok) {
                                qCWarning(lcRecord) << "records could not be given to a learner:" << changed.error;
                                alerts_.tell(QStringLiteral("記録を渡せませんでした。何も変えていません。\r（%1）")
                                                 .arg(changed.error));
                                return;
                            }
                            // Both ids, so the keeper reloads whether the default learner or the
                            // target was the one being kept.
                            recordChanged({fromId, target->id}, false);
                            alerts_.tell(QStringLiteral("「%1」の記録（練習%2回）を、%3 の記録にしました。")
                                             .arg(defaultLearnerName())
                                             .arg(changed.runs)
                                             .arg(learnerLabel(*target)));
                        });
                    if (!giving)
                        notOpen();
                });
        });
    if (!asked)
        notOpen();
}

// The save dialog, then a question whether the answers go too; exportCsvTo does the writing.
void TeacherWindow::exportCsv()
{
    if (shown_.empty()) {
        alerts_.tell(QStringLiteral("この組には学習者がいません。"));
        return;
    }
    // Copied now, so the group chosen when the export started is the one written.
    const std::vector<Learner> learners = shown_;
    QPointer<TeacherWindow> self(this);
    saveDialog(
        QStringLiteral("組の記録を書き出す"), QStringLiteral("%1の記録.csv").arg(fileNameFor(chosenGroup().label())),
        QStringLiteral("CSV ファイル (*.csv)"), QStringLiteral(".csv"), [this, self, learners](const QString &file) {
            alerts_.ask(QStringLiteral("答えの一つ一つも、別のファイル（名前の後に「_答え」）に書き出しますか？"),
                        [self, file, learners](bool withAnswers) {
                            if (self)
                                self->exportCsvTo(file, withAnswers, learners);
                        });
        });
}

// then, when given, hears true only after the files were written and the teacher closed the
// message, and false on each other path.
void TeacherWindow::exportCsvTo(const QString &file, bool withAnswers, const std::vector<Learner> &learners,
                                std::function<void(bool)> then)
{
    // Starts a sync for the class of each listed learner whose answers are not in yet; any such
    // class makes the export wait. Default and hidden learners are skipped.
    const auto answersAway = [this, &learners] {
        if (!link_)
            return false;
        bool away = false;
        for (const Learner &learner : learners) {
            if (!learner.isDefault && !learner.hidden && !link_->answersIn(learner.className)) {
                link_->sync(learner.className);
                away = true;
            }
        }
        return away;
    };
    // Only when answers are asked for; the summary alone is written from what this computer has.
    if (withAnswers && answersAway()) {
        alerts_.tell(QStringLiteral("組の答えを学校のサーバーから読み込んでいるところです。"
                                    "読み込みが終わってから、もう一度書き出してください。"));
        if (then)
            then(false);
        return;
    }
    const QFileInfo info(file);
    // The answers file sits beside the chosen one: 3-1の記録.csv gives 3-1の記録_答え.csv.
    const QString answersFile =
        withAnswers ? info.dir().filePath(info.completeBaseName() + QStringLiteral("_答え.csv")) : QString();
    QPointer<TeacherWindow> self(this);
    const bool asked = keeper_.onWriter(
        this,
        [learners, file, answersFile](RecordStore &store) { return writeClassCsv(store, learners, file, answersFile); },
        [this, then](ClassCsvResult result) {
            const auto finish = [then](bool written) {
                if (then)
                    then(written);
            };
            if (!result.ok) {
                alerts_.tell(QStringLiteral("書き出せませんでした。\r%1\r（%2）")
                                 .arg(QDir::toNativeSeparators(result.failedFile), result.error),
                             [finish] { finish(false); });
                return;
            }
            QStringList lines{QStringLiteral("書き出しました。")};
            lines << QStringLiteral("%1（%2行）")
                         .arg(QDir::toNativeSeparators(result.written.value(0)))
                         .arg(result.summaryRows);
            // A second written file comes only with answers.
            if (result.written.size() > 1)
                lines << QStringLiteral("%1（%2行）")
                             .arg(QDir::toNativeSeparators(result.written.value(1)))
                             .arg(result.answerRows);
            lines << QStringLiteral("児童・生徒の個人情報です。学校の決まりに従って扱ってください。");
            alerts_.tell(lines.join(QLatin1Char('\r')), [finish] { finish(true); });
        });
    if (!asked) {
        notOpen();
        if (then)
            then(false);
    }
}

// One report at a time, and only once the overview has come back with rows, since the report is
// made from the model.
void TeacherWindow::writePdf()
{
    if (reports_.busy()) {
        alerts_.tell(QStringLiteral("成績表（PDF）を書いているところです。終わってから、もう一度どうぞ。"));
        return;
    }
    if (!overviewShown_ || model_->rowCount() == 0) {
        alerts_.tell(QStringLiteral("この組には学習者がいません。"));
        return;
    }
    QPointer<TeacherWindow> self(this);
    saveDialog(
        QStringLiteral("成績表を書き出す"),
        QStringLiteral("%1の成績表（%2）.pdf").arg(fileNameFor(chosenGroup().label()), recordModeName(model_->mode())),
        QStringLiteral("PDF ファイル (*.pdf)"), QStringLiteral(".pdf"), [self](const QString &file) {
            if (self)
                self->writePdfTo(file);
        });
}

void TeacherWindow::writePdfTo(const QString &file)
{
    // Built from the overview the model holds when the file is chosen, dated today.
    const ClassReport::Report report = ClassReport::reportFor(model_->overview(), model_->mode(), QDate::currentDate());
    // start can still refuse if another report began while the save dialog was open.
    if (!reports_.start(report, file)) {
        alerts_.tell(QStringLiteral("成績表（PDF）を書いているところです。終わってから、もう一度どうぞ。"));
        return;
    }
    // progressed replaces this text with pages done, and ended clears it.
    pdfProgress->setText(QStringLiteral("成績表（PDF）を書いています…"));
}
