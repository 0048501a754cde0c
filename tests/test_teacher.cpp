// The teacher's side on a real record in a temporary folder holding
// generated learners of two classes and their runs and answers: the
// overview's cells and who has not practised since a day, the class's weak
// words counted by learners, removing learners and graduates, clearing a
// class, giving the default learner's records to a roster learner; the
// password box (set the first time, wrong, five wrong and the wait, right)
// on weak hashing and an injected clock; the teacher's window reading the
// record through the keeper's writer.

#include "app/Catalogue.h"
#include "lists/ListStore.h"
#include "record/ClassRecord.h"
#include "record/RecordStore.h"
#include "record/RunKeeper.h"
#include "record/TeacherPassword.h"
#include "record/ui/ClassOverviewModel.h"
#include "record/ui/RecordMenu.h"
#include "record/ui/RecordWindow.h"
#include "record/ui/TeacherDialogs.h"
#include "record/ui/TeacherMenu.h"
#include "record/ui/TeacherPasswordBox.h"
#include "record/ui/TeacherWindow.h"
#include "core/Navigator.h"
#include "support/Fakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The cheapest hashing libsodium allows, so that the tests run fast.
const TeacherPassword::Limits kWeak{1, 8192};

// Base time for every fixed run in these tests, on the local clock. run() stores it as UTC and the
// overview reads days back in local time, so kDay0.addDays(n) lands on the n-th local day after
// it.
const QDateTime kDay0(QDate(2026, 11, 2), QTime(9, 0), Qt::LocalTime);

// A record with learners of two classes and the runs the tests give them.
struct ClassFixture {
    // The record under test, built at the path given and tagged "fixture". The constructor does
    // not open it, so open() must come before any other member is used.
    RecordStore store;
    // Learner ids, empty until open() fills them; each test refers to learners through these and
    // never by name.
    QString taro, hanako, jiro;  // 2-1
    QString ken;                 // 2-2
    // Added hidden, so the class group "2-1" leaves it out while the Hidden group holds it; the
    // overview and graduate tests count on that split.
    QString old;                 // 2-1, no longer in the roster

    explicit ClassFixture(const QString &path) : store(path, QStringLiteral("fixture")) {}

    // Opens the record and adds five learners, returning false if the store is not Ready or any
    // learner fails to be added. Callers wrap it in QVERIFY.
    bool open()
    {
        if (store.open() != RecordStore::Opened::Ready)
            return false;
        // Class "2-1" gets numbers 1, 2 and 3 in this order; the window tests expect its overview
        // rows in that number order.
        taro = add(QStringLiteral("2-1"), 1, QStringLiteral("髙橋　太郎"), QStringLiteral("たかはし　たろう"));
        hanako = add(QStringLiteral("2-1"), 2, QStringLiteral("𠮷田　花子"), QStringLiteral("よしだ　はなこ"));
        jiro = add(QStringLiteral("2-1"), 3, QStringLiteral("佐藤　次郎"), QStringLiteral("さとう　じろう"));
        // The only learner of "2-2". Its runs show that one class's figures never leak into
        // another's.
        ken = add(QStringLiteral("2-2"), 1, QStringLiteral("森　健"), QStringLiteral("もり　けん"));
        old = add(QStringLiteral("2-1"), 9, QStringLiteral("旧　生徒"), QStringLiteral("きゅう"), true);
        return !taro.isEmpty() && !hanako.isEmpty() && !jiro.isEmpty() && !ken.isEmpty() && !old.isEmpty();
    }

    // Adds one learner and returns the id the store gave it, or an empty string on failure. The id
    // is read back from learner after addLearner, so that call is expected to fill it in.
    QString add(const QString &className, int number, const QString &name, const QString &kana, bool hidden = false)
    {
        // Positional fields as the learner() helper below also orders them: id and the next field
        // left for the store, class, the fixed "2", number, name, kana, hidden, and false for
        // isDefault.
        Learner learner{{}, {}, className, QStringLiteral("2"), number, name, kana, hidden, false};
        return store.addLearner(learner) ? learner.id : QString();
    }

    // One finished run with its answers ("dog+" right, "cat-" wrong).
    qint64 run(const QString &learner, const QString &key, int mode, std::optional<int> score, const QDateTime &at,
               const QStringList &answers = {})
    {
        // Starts a run, records each answer, then ends the run with its totals. It returns the run
        // id, or 0 if any step fails, which the callers' QVERIFY catches.
        RunRow row;
        row.mode = mode;
        row.lessonKey = key;
        row.lessonTitle = key;
        // Stored in UTC. The practised-since tests then check that the local day is recovered from
        // it.
        row.startedAt = at.toUTC();
        // An empty learner id puts the run under the default learner; the giving and removing
        // tests count those runs through defaultLearnerId().
        row.learnerId = learner;
        const auto id = store.startRun(row);
        if (!id)
            return 0;
        int right = 0;
        for (const QString &answer : answers) {
            // The last character marks the answer. {"dog+", "cat-"} gives "dog" as Right and "cat"
            // as Wrong, so asked is 2 and right is 1.
            const bool ok = answer.endsWith(u'+');
            right += ok;
            // Every answer carries the run's start time, and chopped(1) strips the sign from the
            // spelling.
            store.addAnswer({*id, key, answer.chopped(1), ok ? AnswerKind::Right : AnswerKind::Wrong, row.startedAt});
        }
        row.id = *id;
        // Each run lasts exactly one minute.
        row.endedAt = row.startedAt.addSecs(60);
        row.asked = static_cast<int>(answers.size());
        row.right = right;
        // Left as nullopt for scoreless runs such as Practice. The overview cell then shows "-"
        // for best and last but still counts the run.
        row.score = score;
        row.outcome = RunOutcome::Finished;
        return store.endRun(row) ? *id : 0;
    }

    // Runs a one-value query and returns its first column, or -1 if the query fails or yields no
    // row. A broken query can then never pass a comparison with 0.
    int count(const QString &sql)
    {
        QSqlQuery query(store.database());
        return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
    }
    int runsOf(const QString &learner)
    {
        // The id is spliced into the SQL text. Ids here only ever come from the store.
        return count(QStringLiteral("SELECT COUNT(*) FROM runs WHERE learner_id = '%1'").arg(learner));
    }
    int answersOf(const QString &learner)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM answers WHERE learner_id = '%1'").arg(learner));
    }
};

// "best/last/runs/date" of a learner's lesson in a mode; "-" for none.
QString cell(const LearnerOverview &learner, const QString &key, int mode)
{
    // Summaries are keyed by the pair (lesson key, mode), so the same lesson in Quiz and in Test
    // makes two separate cells.
    const auto found = learner.summaries.find({key, mode});
    if (found == learner.summaries.end())
        return QStringLiteral("-");
    const LessonSummary &summary = found->second;
    // The first arg() call fills %1 and %2 together, and the next two fill %3 and %4. For taro's
    // N1 tests scoring 80, 90 and 70 on days 0, 1 and 2 this gives best 90, last 70, 3 runs and
    // the local day of the 70 run.
    return QStringLiteral("%1/%2/%3/%4")
        .arg(summary.best ? QString::number(summary.best->score) : QStringLiteral("-"),
             summary.last ? QString::number(summary.last->score) : QStringLiteral("-"))
        .arg(summary.runs)
        .arg(recordDate(summary.lastAt));
}

// Builds a learner without a store. The name is set to the id, so groups() can read ids straight
// off learnersIn's result.
Learner learner(const QString &id, const QString &className, int number, const QString &kana, bool hidden = false,
                bool isDefault = false)
{
    return Learner{id, {}, className, {}, number, id, kana, hidden, isDefault};
}

// One answer per character, a minute apart, starting at from. 'o' is right and any other character
// is wrong. "xoo" gives a miss at from, then right answers at +1 and +2 minutes.
WeakWords::History history(const QString &spelling, const QString &answers, const QDateTime &from)
{
    WeakWords::History word{QStringLiteral("N1"), spelling, {}};
    int minute = 0;
    for (const QChar answer : answers)
        word.answers.push_back({from.addSecs(60 * minute++), answer == u'o'});
    return word;
}

// The program's side of the teacher: the keeper on the record, the record's
// menu, the teacher's menu with weak hashing and a clock the test turns, and
// a window standing for the menu window.
struct TeacherWorld {
    // Members are built in declaration order, and each of catalogue, keeper, recordMenu and
    // teacher takes the ones above it by reference. Reordering them would hand over references to
    // members not yet built.
    QString home;
    ListStore lists;
    // Lessons come from the build folder, the same one recordMenu and teacher are given.
    Catalogue catalogue{QStringLiteral(WORDMILL_BUILD_DIR), lists};
    RunKeeper keeper{catalogue};
    RecordingAlerts alerts;
    RecordMenu recordMenu{keeper, alerts, QStringLiteral(WORDMILL_BUILD_DIR)};
    // The teacher menu's clock, read through the lambda on every call. It counts milliseconds:
    // adding 12'000 turns the wait from 30 seconds to 18.
    qint64 now = 5'000'000;
    TeacherMenu teacher;
    QWidget menuWindow;

    // Gives the teacher menu weak hashing and both password files inside the test's folder, so no
    // real password file is read or written.
    explicit TeacherWorld(const QString &folder)
        : home(folder),
          teacher(keeper, recordMenu, alerts, QStringLiteral(WORDMILL_BUILD_DIR), paths(folder), kWeak,
                  [this] { return now; })
    {
        menuWindow.resize(528, 437);
        menuWindow.show();
    }
    static TeacherPassword::Paths paths(const QString &folder)
    {
        return {folder + QStringLiteral("/etc/teacher-password"),
                folder + QStringLiteral("/Wordmill/teacher-password")};
    }
    // Opens the keeper and waits up to ten seconds for it to reach Recording. It returns false on
    // a timeout, which the callers' QVERIFY turns into a failure.
    bool open()
    {
        keeper.open();
        return QTest::qWaitFor([this] { return keeper.stage() == RunKeeper::Stage::Recording; }, 10000);
    }
    // The teacher's window open on the record, its first class shown.
    TeacherWindow *window()
    {
        // Opens the teacher's window over menuWindow and waits until its first overview has been
        // read. It returns nullptr if no window appears or the wait times out.
        teacher.openWindow(&menuWindow);
        TeacherWindow *window = teacher.window();
        if (!window || !QTest::qWaitFor([window] { return window->overviewShown(); }, 10000))
            return nullptr;
        return window;
    }
};

// Finds a message-box button by its exact text. It returns nullptr for a null box or when no
// button matches.
QAbstractButton *buttonOf(QMessageBox *box, const QString &text)
{
    if (!box)
        return nullptr;
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The names in the overview's rows as the table shows them, sorted or not.
QStringList shownNames(TeacherWindow *window)
{
    QStringList names;
    // Reads through the sorted model rather than the source model, so the order follows
    // sortByColumn on the table.
    const QAbstractItemModel *model = window->sortedOverview();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, ClassOverviewModel::NameColumn).data().toString();
    return names;
}

}  // namespace

// init() gives each test a new temporary home. The fixture writes its record at path(), and the
// keeper later shows those learners, so path() must match where the keeper finds its record under
// XDG_DATA_HOME and the application name set in initTestCase.
class TeacherTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home_;
    QString path() const { return home_->filePath(QStringLiteral("Wordmill/record.sqlite")); }

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Wordmill")); }
    void init()
    {
        // Replacing the pointer deletes the previous QTemporaryDir, which removes the last test's
        // folder and record.
        home_ = std::make_unique<QTemporaryDir>();
        // Set before any record or keeper is made in the test, since both are created afterwards
        // inside each test.
        qputenv("XDG_DATA_HOME", home_->path().toLocal8Bit());
    }

    // Each cell holds the best score, the last score, the number of runs and
    // the last day of one learner's lesson in one mode, read from the record.
    void overviewCells_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("cell");
        // Scores 80, 90, 70 in that order, so the best and the last differ.
        QTest::newRow("best before last") << "taro"
                                          << "N1" << ModeCode::Test << "90/70/3/2026/11/04";
        QTest::newRow("one run") << "taro"
                                 << "N3" << ModeCode::Test << "60/60/1/2026/11/02";
        // taro's one Quiz run on N1 makes a cell apart from his three Test runs on the same
        // lesson.
        QTest::newRow("another mode apart") << "taro"
                                            << "N1" << ModeCode::Quiz << "40/40/1/2026/11/05";
        // Two Practice runs with no score give "-" for best and last but 2 for runs.
        QTest::newRow("practice has no score") << "hanako"
                                               << "N1" << ModeCode::Practice << "-/-/2/2026/11/03";
        QTest::newRow("never run") << "hanako"
                                   << "N3" << ModeCode::Test << "-";
        // jiro is in the class with no runs at all. He still gets a row, as the three-learner
        // count below shows.
        QTest::newRow("a learner without runs") << "jiro"
                                                << "N1" << ModeCode::Test << "-";
    }

    void overviewCells()
    {
        QFETCH(QString, who);
        QFETCH(QString, lesson);
        QFETCH(int, mode);
        QFETCH(QString, cell);
        ClassFixture record(path());
        QVERIFY(record.open());
        QVERIFY(record.run(record.taro, QStringLiteral("N1"), ModeCode::Test, 80, kDay0));
        QVERIFY(record.run(record.taro, QStringLiteral("N1"), ModeCode::Test, 90, kDay0.addDays(1)));
        QVERIFY(record.run(record.taro, QStringLiteral("N1"), ModeCode::Test, 70, kDay0.addDays(2)));
        QVERIFY(record.run(record.taro, QStringLiteral("N3"), ModeCode::Test, 60, kDay0));
        QVERIFY(record.run(record.taro, QStringLiteral("N1"), ModeCode::Quiz, 40, kDay0.addDays(3)));
        QVERIFY(record.run(record.hanako, QStringLiteral("N1"), ModeCode::Practice, {}, kDay0));
        QVERIFY(record.run(record.hanako, QStringLiteral("N1"), ModeCode::Practice, {}, kDay0.addDays(1)));
        // ken's N3 run belongs to "2-2". N3 still appears as a 2-1 Test column only because of
        // taro's N3 run.
        QVERIFY(record.run(record.ken, QStringLiteral("N3"), ModeCode::Test, 100, kDay0));

        // Roster learners of "2-1" only, so the hidden learner and ken are left out.
        const std::vector<Learner> classOf =
            learnersIn({ClassGroup::Kind::Class, QStringLiteral("2-1")}, record.store.learners());
        bool read = false;
        // read reports whether the runs could be read; the overview is built only from what was
        // read.
        const ClassOverview overview = makeOverview(readClassRuns(record.store, classOf, false, &read));
        QVERIFY(read);
        QCOMPARE(overview.learners.size(), 3u);  // 2-1 in the roster: not 森 of 2-2, not the one gone
        const std::map<QString, QString> ids{{"taro", record.taro}, {"hanako", record.hanako}, {"jiro", record.jiro}};
        const auto row = std::find_if(overview.learners.begin(), overview.learners.end(),
                                      [&](const LearnerOverview &l) { return l.learner.id == ids.at(who); });
        QVERIFY(row != overview.learners.end());
        // Qualified with :: because the QString named cell fetched above hides the function.
        QCOMPARE(::cell(*row, lesson, mode), cell);
        // The columns of the test: the lessons the class ran in it, in the menu's order.
        QCOMPARE(overviewLessons(overview, ModeCode::Test), (std::vector<QString>{"N1", "N3"}));
        QCOMPARE(overviewLessons(overview, ModeCode::Flash), std::vector<QString>{});
    }

    // Whether a learner practised since a day counts runs of any mode, by
    // the local day of the run.
    void notPractisedSince_data()
    {
        QTest::addColumn<QDateTime>("last");  // invalid: never
        QTest::addColumn<QDate>("since");
        QTest::addColumn<bool>("practised");
        const QDate day(2026, 11, 10);
        QTest::newRow("never") << QDateTime() << day << false;
        // 23:59 on the day before is short of the day by one minute and does not count.
        QTest::newRow("the day before") << QDateTime(day.addDays(-1), QTime(23, 59), Qt::LocalTime) << day << false;
        // 00:01 on the day counts, so the boundary is the start of the local day.
        QTest::newRow("early on the day") << QDateTime(day, QTime(0, 1), Qt::LocalTime) << day << true;
        QTest::newRow("later") << QDateTime(day.addDays(3), QTime(12, 0), Qt::LocalTime) << day << true;
    }

    void notPractisedSince()
    {
        QFETCH(QDateTime, last);
        QFETCH(QDate, since);
        QFETCH(bool, practised);
        LearnerOverview learner;
        // Converted to UTC as stored runs are; an invalid time stays invalid and stands for
        // "never".
        learner.lastPractised = last.isValid() ? last.toUTC() : last;
        QCOMPARE(practisedSince(learner, since), practised);
    }

    void notPractisedSinceReadFromTheRecord()
    {
        ClassFixture record(path());
        QVERIFY(record.open());
        // A Flash run ten days on counts as practice, showing that any mode does.
        QVERIFY(record.run(record.taro, QStringLiteral("N1"), ModeCode::Flash, {}, kDay0.addDays(10)));
        // hanako's only run is on kDay0, before the day checked (kDay0 plus seven), and jiro has
        // none. The list follows the overview's order by number.
        QVERIFY(record.run(record.hanako, QStringLiteral("N1"), ModeCode::Test, 50, kDay0));
        const ClassOverview overview = makeOverview(readClassRuns(
            record.store, learnersIn({ClassGroup::Kind::Class, QStringLiteral("2-1")}, record.store.learners()),
            false));
        QStringList missing;
        for (const LearnerOverview &learner : overview.learners) {
            if (!practisedSince(learner, kDay0.date().addDays(7)))
                missing << learner.learner.name;
        }
        QCOMPARE(missing, (QStringList{QStringLiteral("𠮷田　花子"), QStringLiteral("佐藤　次郎")}));
    }

    // Which learners each choice of the class shows, in which order.
    void groups_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("ids");
        // Classes come in natural order (1-2, 1-3, 1-10). Within 1-2, a2 with number 2 comes
        // before a1 with number 0. Then the learner without a class, then the default learner; the
        // hidden h1 is not in it.
        QTest::newRow("everyone: by class in natural order, the default learner last")
            << int(ClassGroup::Kind::Everyone) << ""
            << "a2,a1,c1,b1,n1,d";
        QTest::newRow("a class by number, one without a number last") << int(ClassGroup::Kind::Class) << "1-2"
                                                                      << "a2,a1";
        QTest::newRow("1-10 after 1-2") << int(ClassGroup::Kind::Class) << "1-10"
                                        << "b1";
        // The no-class group also holds the default learner, which has no class.
        QTest::newRow("without a class, with the default learner") << int(ClassGroup::Kind::NoClass) << ""
                                                                   << "n1,d";
        QTest::newRow("no longer in the roster") << int(ClassGroup::Kind::Hidden) << ""
                                                 << "h1";
    }

    void groups()
    {
        QFETCH(int, kind);
        QFETCH(QString, className);
        QFETCH(QString, ids);
        const std::vector<Learner> learners{learner("d", {}, 0, {}, false, true), learner("b1", "1-10", 1, "い"),
                                            learner("a1", "1-2", 0, "あ"),        learner("h1", "1-2", 3, "う", true),
                                            learner("a2", "1-2", 2, "え"),        learner("n1", {}, 0, "お"),
                                            learner("c1", "1-3", 5, "か")};
        QStringList shown;
        // The kind goes through the data table as an int and is cast back here.
        for (const Learner &l : learnersIn({ClassGroup::Kind(kind), className}, learners))
            shown << l.id;
        QCOMPARE(shown.join(u','), ids);

        QStringList labels;
        for (const ClassGroup &group : classGroups(learners))
            labels << group.label();
        // One label for everyone, one for each class in natural order, then the no-class group and
        // the hidden group.
        QCOMPARE(labels, (QStringList{"すべての組", "1-2", "1-3", "1-10", "組なし・名簿外", "名簿から外れた学習者"}));
    }

    void naturalOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("less");
        // Digit runs compare as numbers: 2 is less than 10, so "1-2" sorts before "1-10" even
        // though '1' < '2' as text.
        QTest::newRow("numbers as numbers") << "1-2"
                                            << "1-10" << true;
        QTest::newRow("and back") << "1-10"
                                  << "1-2" << false;
        QTest::newRow("equal") << "2-1"
                               << "2-1" << false;
        // A string that is a prefix of the other sorts first.
        QTest::newRow("a prefix first") << "2"
                                        << "2-1" << true;
        QTest::newRow("text") << "A組"
                              << "B組" << true;
        // Full-width digits are compared by value too: 2 is less than 10.
        QTest::newRow("full-width digits as numbers") << "２組"
                                                      << "１０組" << true;
    }

    void naturalOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, less);
        QCOMPARE(naturalLess(a, b), less);
    }

    // A word counts once for each learner who keeps missing it by the weak
    // words' rule; a word missed and then learned is not counted for them.
    void classWeakWordsCountLearners()
    {
        // Every history starts at kDay0 and now is a day later, so all answers fall within the day
        // before the ranking.
        const QDateTime now = kDay0.addDays(1);
        const std::vector<std::vector<WeakWords::History>> learners{
            {history("dog", "xx", kDay0), history("cat", "x", kDay0), history("sun", "xoo", kDay0)},
            {history("dog", "x", kDay0), history("sun", "xx", kDay0)},
            {history("dog", "xoo", kDay0), history("cat", "x", kDay0), history("sun", "oox", kDay0)},
        };
        QStringList ranked;
        // Each entry gives the spelling, how many learners count it as weak, and their misses
        // summed. sun gives 2 and 3 from the second learner's "xx" and the third's "oox"; dog
        // gives 2 and 3 from "xx" and "x"; cat gives 2 and 2.
        for (const ClassWeakWord &word : classWeakWords(learners, now))
            ranked << QStringLiteral("%1 %2 %3").arg(word.spelling).arg(word.learners).arg(word.wrong);
        // sun: not the first learner's (two right answers after the mistake
        // outweigh it), the third's (right answers before the first mistake
        // excuse nothing); dog: not the third's. Ties of learners go to the
        // greater weakness (sun's latest mistake is the most recent).
        QCOMPARE(ranked, (QStringList{"sun 2 3", "dog 2 3", "cat 2 2"}));
    }

    void classWeakWordsReadFromTheRecord()
    {
        ClassFixture record(path());
        QVERIFY(record.open());
        // Times are set relative to the real clock, because the read below is given the current
        // time as now.
        const QDateTime recent = QDateTime::currentDateTime().addDays(-1);
        QVERIFY(record.run(record.taro, QStringLiteral("N1"), ModeCode::Test, 0, recent, {"dog-", "cat-"}));
        QVERIFY(record.run(record.hanako, QStringLiteral("N1"), ModeCode::Test, 50, recent, {"dog-", "cat+"}));
        QVERIFY(record.run(record.jiro, QStringLiteral("N1"), ModeCode::Test, 100, recent, {"dog+", "cat+"}));
        QVERIFY(record.run(record.ken, QStringLiteral("N1"), ModeCode::Test, 0, recent, {"cat-"}));
        const std::vector<ClassWeakWord> words = readClassWeakWords(
            record.store, learnersIn({ClassGroup::Kind::Class, QStringLiteral("2-1")}, record.store.learners()),
            QDateTime::currentDateTime());
        // dog was missed by taro and hanako. cat was missed only by taro, since hanako got it
        // right and ken's miss is in 2-2.
        QCOMPARE(words.size(), 2u);
        QCOMPARE(words[0].spelling, QStringLiteral("dog"));
        QCOMPARE(words[0].learners, 2);
        QCOMPARE(words[1].spelling, QStringLiteral("cat"));
        QCOMPARE(words[1].learners, 1);  // 森 of 2-2 is not of this class
    }

    // Removing learners takes their runs and answers with them in one step
    // and leaves everyone else's; the default learner is never removed.
    void removingLearnersKeepsTheOthers()
    {
        ClassFixture record(path());
        QVERIFY(record.open());
        QVERIFY(record.run(record.taro, QStringLiteral("N1"), ModeCode::Test, 50, kDay0, {"dog+", "cat-"}));
        QVERIFY(record.run(record.taro, QStringLiteral("N2"), ModeCode::Test, 50, kDay0, {"sun-"}));
        QVERIFY(record.run(record.hanako, QStringLiteral("N1"), ModeCode::Test, 50, kDay0, {"dog+"}));
        QVERIFY(record.run(record.ken, QStringLiteral("N1"), ModeCode::Test, 50, kDay0, {"dog+"}));
        // A run under the default learner, which must survive its own id being passed for removal.
        QVERIFY(record.run({}, QStringLiteral("N1"), ModeCode::Test, 50, kDay0, {"dog+"}));
        const QString defaultLearner = record.store.defaultLearnerId();

        // taro has 2 runs, hanako 1 and the default learner 1, giving 4 before removal.
        QCOMPARE(record.store.countRuns({record.taro, record.hanako, defaultLearner}), std::optional<int>(4));
        int runs = -1;
        QVERIFY(record.store.removeLearners({record.taro, record.hanako, defaultLearner}, &runs));
        // 3, not 4: the default learner is skipped, so its run is neither removed nor counted.
        QCOMPARE(runs, 3);
        QCOMPARE(record.runsOf(record.taro) + record.answersOf(record.taro), 0);
        QCOMPARE(record.runsOf(record.hanako) + record.answersOf(record.hanako), 0);
        QStringList left;
        for (const Learner &l : record.store.learners())
            left << l.name;
        // The six learners less taro and hanako, in the store's own listing order, with the
        // default learner's name first.
        QCOMPARE(left, (QStringList{"名簿外", "佐藤　次郎", "旧　生徒", "森　健"}));
        QCOMPARE(record.runsOf(record.ken), 1);
        QCOMPARE(record.answersOf(record.ken), 1);
        QCOMPARE(record.runsOf(defaultLearner), 1);
        // Only ken's answer and the default learner's remain.
        QCOMPARE(record.count(QStringLiteral("SELECT COUNT(*) FROM answers")), 2);
        QSqlQuery check(record.store.database());
        QVERIFY(check.exec(QStringLiteral("PRAGMA foreign_key_check")));
        QVERIFY(!check.next());
    }

    // Graduates: every learner of the classes chosen goes, hidden ones of
    // those classes when their group is chosen; other classes stay.
    void removingGraduatesByClass()
    {
        ClassFixture record(path());
        QVERIFY(record.open());
        QVERIFY(record.run(record.old, QStringLiteral("N1"), ModeCode::Test, 10, kDay0, {"dog-"}));
        QVERIFY(record.run(record.jiro, QStringLiteral("N1"), ModeCode::Test, 10, kDay0, {"dog-"}));
        QVERIFY(record.run(record.ken, QStringLiteral("N1"), ModeCode::Test, 10, kDay0, {"dog-"}));
        QStringList ids;
        // The ids of 2-1's roster (taro, hanako, jiro) and of the hidden group (old), 4 in all.
        for (const ClassGroup &group :
             {ClassGroup{ClassGroup::Kind::Class, QStringLiteral("2-1")}, ClassGroup{ClassGroup::Kind::Hidden, {}}}) {
            for (const Learner &l : learnersIn(group, record.store.learners()))
                ids << l.id;
        }
        QCOMPARE(ids.size(), 4);
        int runs = 0;
        QVERIFY(record.store.removeLearners(ids, &runs));
        // Only old's and jiro's runs belonged to the learners removed; ken's 2-2 run stays.
        QCOMPARE(runs, 2);
        QStringList left;
        for (const Learner &l : record.store.learners())
            left << l.name;
        QCOMPARE(left, (QStringList{"名簿外", "森　健"}));
        QCOMPARE(record.runsOf(record.ken), 1);
    }

    // Clearing a class's records takes the runs and answers of its learners
    // only; the learners stay, and other classes keep theirs.
    void clearingAClassKeepsOtherClasses()
    {
        ClassFixture record(path());
        QVERIFY(record.open());
        QVERIFY(record.run(record.taro, QStringLiteral("N1"), ModeCode::Test, 50, kDay0, {"dog+", "cat-"}));
        QVERIFY(record.run(record.hanako, QStringLiteral("N2"), ModeCode::Quiz, 50, kDay0, {"sun-"}));
        QVERIFY(record.run(record.ken, QStringLiteral("N1"), ModeCode::Test, 50, kDay0, {"dog+"}));
        QVERIFY(record.run({}, QStringLiteral("N1"), ModeCode::Test, 50, kDay0, {"dog+"}));
        QStringList ids;
        for (const Learner &l : learnersIn({ClassGroup::Kind::Class, QStringLiteral("2-1")}, record.store.learners()))
            ids << l.id;
        // Clears only the runs and answers of 2-1's roster learners and keeps the learners
        // themselves.
        QVERIFY(record.store.clearLearners(ids));
        QCOMPARE(record.runsOf(record.taro) + record.answersOf(record.taro), 0);
        QCOMPARE(record.runsOf(record.hanako) + record.answersOf(record.hanako), 0);
        // Five added learners plus the default learner, all still there.
        QCOMPARE(record.store.learners().size(), 6u);
        QCOMPARE(record.runsOf(record.ken), 1);
        QCOMPARE(record.answersOf(record.ken), 1);
        QCOMPARE(record.store.runs().size(), 1u);
    }

    // The default learner's records (the account's before the roster) become
    // a roster learner's, beside their own; nothing moves to an unknown one.
    void givingTheDefaultLearnersRecords()
    {
        ClassFixture record(path());
        QVERIFY(record.open());
        // Two runs under the default learner, with answers dog-, cat+ and sun-.
        QVERIFY(record.run({}, QStringLiteral("N1"), ModeCode::Test, 30, kDay0, {"dog-", "cat+"}));
        QVERIFY(record.run({}, QStringLiteral("N2"), ModeCode::Quiz, 60, kDay0.addDays(1), {"sun-"}));
        QVERIFY(record.run(record.hanako, QStringLiteral("N1"), ModeCode::Test, 90, kDay0.addDays(2), {"dog+"}));
        const QString from = record.store.defaultLearnerId();

        // An unknown target is refused, and so is giving to oneself. Both leave the default
        // learner's 2 runs in place.
        QVERIFY(!record.store.giveRecords(from, QStringLiteral("no-such-learner")));
        QVERIFY(!record.store.giveRecords(from, from));
        QCOMPARE(record.runsOf(from), 2);

        int runs = 0;
        QVERIFY(record.store.giveRecords(from, record.hanako, &runs));
        QCOMPARE(runs, 2);
        QCOMPARE(record.runsOf(from) + record.answersOf(from), 0);
        // Her own run plus the two given. Answers are her dog+ plus the three given, 4 in all.
        QCOMPARE(record.runsOf(record.hanako), 3);
        QCOMPARE(record.answersOf(record.hanako), 4);
        const Summaries summaries = summarise(record.store.runs(record.hanako));
        // The given N1 Test run joins her own in one summary.
        QCOMPARE(summaries.at({QStringLiteral("N1"), ModeCode::Test}).runs, 2);
        QCOMPARE(record.store.histories(record.hanako).size(), 2u);  // dog and sun
        // Runs started under the default learner from now on are theirs again.
        QVERIFY(record.run({}, QStringLiteral("N3"), ModeCode::Test, 10, kDay0.addDays(3)));
        QCOMPARE(record.runsOf(from), 1);
    }

    // The class's CSV is written whole to where the teacher chose; a file
    // that cannot be written is named.
    void classCsvWritten()
    {
        ClassFixture record(path());
        QVERIFY(record.open());
        QVERIFY(record.run(record.taro, QStringLiteral("N1"), ModeCode::Test, 50, kDay0, {"dog+", "cat-"}));
        const std::vector<Learner> classOf =
            learnersIn({ClassGroup::Kind::Class, QStringLiteral("2-1")}, record.store.learners());
        const QString summary = home_->filePath(QStringLiteral("組.csv"));
        const QString answers = home_->filePath(QStringLiteral("組_答え.csv"));
        // Writes a summary CSV and an answers CSV, and reports the files written and the row
        // counts.
        ClassCsvResult result = writeClassCsv(record.store, classOf, summary, answers);
        QVERIFY(result.ok);
        QCOMPARE(result.written, (QStringList{summary, answers}));
        QCOMPARE(result.summaryRows, 3);  // 髙橋's one lesson, 𠮷田 and 佐藤 without runs
        QCOMPARE(result.answerRows, 2);
        QFile file(summary);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The summary begins with the UTF-8 byte order mark.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // A learner without runs still gets a row, with empty score fields and a run count of 0.
        QVERIFY(QString::fromUtf8(bytes).contains(QStringLiteral("2-1,2,2,𠮷田　花子,よしだ　はなこ,,,0")));

        // The folder does not exist, so the write fails. Nothing is reported as written and no
        // partial file is left behind.
        const QString nowhere = home_->filePath(QStringLiteral("missing/folder/組.csv"));
        result = writeClassCsv(record.store, classOf, nowhere);
        QVERIFY(!result.ok);
        QCOMPARE(result.failedFile, nowhere);
        QVERIFY(result.written.isEmpty());
        QVERIFY(!QFileInfo::exists(nowhere));
    }

    // The keeper runs a window's job on its writer and brings the result
    // back on the interface thread, unless the window went meanwhile.
    void jobsRunOnTheWritersThread()
    {
        TeacherWorld world(home_->path());
        QVERIFY(world.open());
        Qt::HANDLE writer = nullptr;
        std::optional<int> got;
        // Owned by the test. Deleting it before the result is delivered must drop the result
        // callback.
        auto *context = new QObject;
        QVERIFY(world.keeper.onWriter(
            context,
            [&writer](RecordStore &store) {
                writer = QThread::currentThreadId();
                // Runs on the writer's thread. A fresh record holds only the default learner,
                // hence 1 below.
                return static_cast<int>(store.learners().size());
            },
            [&got](int learners) { got = learners; }));
        QTRY_VERIFY(got.has_value());
        QCOMPARE(*got, 1);
        // The job ran on a thread other than the test's.
        QVERIFY(writer && writer != QThread::currentThreadId());

        bool called = false;
        QVERIFY(world.keeper.onWriter(
            context, [](RecordStore &) { return 0; }, [&called](int) { called = true; }));
        // Deleted after queuing but before delivery. flush() lets the writer finish, and the short
        // wait lets any queued delivery arrive, which must not call the callback.
        delete context;
        world.keeper.flush();
        QTest::qWait(50);
        QVERIFY(!called);

        // A keeper that was never opened refuses jobs at once.
        RunKeeper closed(world.catalogue, home_->filePath(QStringLiteral("other.sqlite")));
        QVERIFY(!closed.onWriter(
            &world.menuWindow, [](RecordStore &) { return 0; }, [](int) {}));
    }

    // The first time, the box asks for a new password twice; the two must
    // match and not be empty. Once set, the teacher's window opens.
    void passwordSetTheFirstTime()
    {
        TeacherWorld world(home_->path());
        QVERIFY(world.open());
        world.teacher.askPassword(&world.menuWindow);
        TeacherPasswordBox *box = world.teacher.passwordBox();
        QVERIFY(box && box->isVisible());
        // No password file exists yet, so the box starts in Set and shows the second field.
        QCOMPARE(box->stage(), TeacherPasswordBox::Stage::Set);
        QVERIFY(box->againEdit->isVisible());

        // An empty submission is refused with a message and no state change.
        box->submit();
        QCOMPARE(box->message->text(), QStringLiteral("パスワードを入力してください。"));
        box->passwordEdit->setText(QStringLiteral("せんせい"));
        box->againEdit->setText(QStringLiteral("せんせ"));
        box->submit();
        QVERIFY(box->message->text().startsWith(QStringLiteral("2回の入力が同じではありません")));
        QCOMPARE(box->stage(), TeacherPasswordBox::Stage::Set);
        // A mismatch writes nothing, so the account's password file still does not exist.
        QVERIFY(!QFileInfo::exists(TeacherWorld::paths(home_->path()).account));

        box->passwordEdit->setText(QStringLiteral("せんせい"));
        box->againEdit->setText(QStringLiteral("せんせい"));
        box->submit();
        // QTRY because the password is stored and the window opened after submit() returns.
        QTRY_VERIFY(world.teacher.window());
        QTRY_VERIFY(!world.teacher.passwordBox());
        QVERIFY(world.teacher.window()->isVisible());
        QCOMPARE(world.teacher.password().check("せんせい"), TeacherPassword::Check::Right);
    }

    // A wrong password is said and the box stays; the right one opens the
    // teacher's window. Five wrong in a row make the box wait 30 seconds,
    // counted down on the clock, taking nothing meanwhile.
    void passwordWrongWaitingAndRight()
    {
        TeacherWorld world(home_->path());
        QVERIFY(world.open());
        // Sets the password beforehand, so the box opens in Enter with one field.
        QVERIFY(world.teacher.password().set("sensei", false));
        world.teacher.askPassword(&world.menuWindow);
        TeacherPasswordBox *box = world.teacher.passwordBox();
        QVERIFY(box);
        QCOMPARE(box->stage(), TeacherPasswordBox::Stage::Enter);
        QVERIFY(!box->againEdit->isVisible());

        // kTries wrong attempts in a row. Each one goes Busy while it is checked, and the last one
        // turns the box to Waiting.
        for (int attempt = 1; attempt <= TeacherPassword::kTries; ++attempt) {
            box->passwordEdit->setText(QStringLiteral("wrong%1").arg(attempt));
            box->submit();
            QCOMPARE(box->stage(), TeacherPasswordBox::Stage::Busy);
            QVERIFY(!box->okButton->isEnabled());
            // Closing is ignored while a check is running; the box stays visible.
            box->reject();  // not while it is being checked
            QVERIFY(box->isVisible());
            QTRY_VERIFY(box->stage() != TeacherPasswordBox::Stage::Busy);
            // The field is emptied after every check, right or wrong.
            QVERIFY(box->passwordEdit->text().isEmpty());
            if (attempt < TeacherPassword::kTries) {
                QCOMPARE(box->stage(), TeacherPasswordBox::Stage::Enter);
                QCOMPARE(box->message->text(), QStringLiteral("パスワードが違います。"));
            }
        }
        QCOMPARE(box->stage(), TeacherPasswordBox::Stage::Waiting);
        QVERIFY(box->message->text().contains(QStringLiteral("あと30秒")));
        QVERIFY(!box->passwordEdit->isEnabled() && !box->okButton->isEnabled());
        box->passwordEdit->setText(QStringLiteral("sensei"));
        box->submit();
        // Submitting while the box waits changes nothing, even with the right password.
        QCOMPARE(box->stage(), TeacherPasswordBox::Stage::Waiting);

        // The clock moves 12'000 ms, and showWait() reads it again: 30 − 12 = 18 seconds left.
        world.now += 12'000;
        box->showWait();
        QVERIFY(box->message->text().contains(QStringLiteral("あと18秒")));
        // Closed and opened again, the box still waits: the count is the program's.
        box->reject();
        QTRY_VERIFY(!world.teacher.passwordBox());
        world.teacher.askPassword(&world.menuWindow);
        box = world.teacher.passwordBox();
        QCOMPARE(box->stage(), TeacherPasswordBox::Stage::Waiting);

        // 12'000 + 18'000 ms makes up the full 30 seconds, and showWait() returns the box to
        // Enter.
        world.now += 18'000;
        box->showWait();
        QCOMPARE(box->stage(), TeacherPasswordBox::Stage::Enter);
        box->passwordEdit->setText(QStringLiteral("sensei"));
        box->submit();
        QTRY_VERIFY(world.teacher.window());
        // No alert was raised along the way; the wrong attempts were reported only in the box.
        QVERIFY(world.alerts.messages.isEmpty());
    }

    // A password file that cannot be read is said, naming it; the system's
    // file is the administrator's to mend, the account's may be deleted.
    void passwordFileUnreadable_data()
    {
        QTest::addColumn<bool>("system");
        QTest::newRow("the system's") << true;
        QTest::newRow("the account's") << false;
    }

    void passwordFileUnreadable()
    {
        QFETCH(bool, system);
        TeacherWorld world(home_->path());
        QVERIFY(world.open());
        const TeacherPassword::Paths paths = TeacherWorld::paths(home_->path());
        // Only one of the two files is filled with text that is not a hash; the other is left
        // absent.
        const QString file = system ? paths.system : paths.account;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile garbage(file);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a hash\n");
        garbage.close();

        world.teacher.askPassword(&world.menuWindow);
        TeacherPasswordBox *box = world.teacher.passwordBox();
        // The box opens in Enter because a file exists. Unreadable shows only once a password is
        // checked against it.
        QCOMPARE(box->stage(), TeacherPasswordBox::Stage::Enter);
        box->passwordEdit->setText(QStringLiteral("sensei"));
        box->submit();
        QCOMPARE(box->stage(), TeacherPasswordBox::Stage::Unreadable);
        QVERIFY2(box->message->text().contains(file), qPrintable(box->message->text()));
        // The message names the file and differs by which file it is.
        QVERIFY(box->message->text().contains(system ? QStringLiteral("管理者") : QStringLiteral("消すと")));
        QVERIFY(!world.teacher.window());
    }

    // The overview of the first class: its learners by number, a lesson's
    // cell, who has not practised since the day chosen, sorting by a
    // lesson, another mode, another class.
    void overviewInTheWindow()
    {
        ClassFixture record(path());
        QVERIFY(record.open());
        // Set relative to today, because the since date and the cell's day below are both taken
        // from the real current date.
        const QDateTime recent = QDateTime::currentDateTime().addDays(-2);
        QVERIFY(record.run(record.taro, QStringLiteral("N1"), ModeCode::Test, 60, recent.addDays(-1)));
        QVERIFY(record.run(record.taro, QStringLiteral("N1"), ModeCode::Test, 40, recent));
        QVERIFY(record.run(record.hanako, QStringLiteral("N1"), ModeCode::Test, 90, recent.addDays(-30)));
        QVERIFY(record.run(record.jiro, QStringLiteral("N2"), ModeCode::Quiz, 80, recent));
        QVERIFY(record.run(record.ken, QStringLiteral("N5"), ModeCode::Test, 10, recent));
        TeacherWorld world(home_->path());
        QVERIFY(world.open());
        TeacherWindow *window = world.window();
        QVERIFY(window);
        // The window opens on the first class and on Test.
        QCOMPARE(window->chosenGroup(), (ClassGroup{ClassGroup::Kind::Class, QStringLiteral("2-1")}));
        QCOMPARE(window->modeChoice->currentData().toInt(), ModeCode::Test);
        QCOMPARE(shownNames(window), (QStringList{"髙橋　太郎", "𠮷田　花子", "佐藤　次郎"}));
        // Only N1 is a Test lesson of 2-1: jiro's N2 is Quiz, and ken's N5 belongs to 2-2.
        QCOMPARE(window->overviewModel()->lessons(), std::vector<QString>{"N1"});
        const QModelIndex taroN1 = window->overviewModel()->index(0, ClassOverviewModel::FirstLessonColumn);
        // Best 60 and last 40 over 2 runs, with the day of the last run.
        QCOMPARE(taroN1.data().toString(),
                 QStringLiteral("60 / 40\n2回 %1").arg(recent.toString(QStringLiteral("MM/dd"))));
        QCOMPARE(window->overviewModel()->headerData(ClassOverviewModel::FirstLessonColumn, Qt::Horizontal).toString(),
                 QStringLiteral("L1"));

        // A week back: hanako's only run was 32 days ago. jiro's Quiz run two days ago counts,
        // because runs of any mode do.
        window->sinceDate->setDate(QDate::currentDate().addDays(-7));
        QCOMPARE(window->notPractisedLine->text(),
                 QStringLiteral("%1 から練習していない人（1人、表では色つき）：2-1 2番 𠮷田　花子")
                     .arg(window->sinceDate->date().toString(QStringLiteral("yyyy/MM/dd"))));
        // Row 1 is hanako, marked; row 2 is jiro, not marked.
        QVERIFY(window->overviewModel()->index(1, 0).data(ClassOverviewModel::NotPractisedRole).toBool());
        QVERIFY(!window->overviewModel()->index(2, 0).data(ClassOverviewModel::NotPractisedRole).toBool());

        // Sorted by the lesson's best score, highest first; never run last.
        window->overviewTable->sortByColumn(ClassOverviewModel::FirstLessonColumn, Qt::DescendingOrder);
        QCOMPARE(shownNames(window), (QStringList{"𠮷田　花子", "髙橋　太郎", "佐藤　次郎"}));
        // Name sorting goes by the kana readings, not by the names shown.
        window->overviewTable->sortByColumn(ClassOverviewModel::NameColumn, Qt::AscendingOrder);
        QCOMPARE(shownNames(window), (QStringList{"佐藤　次郎", "髙橋　太郎", "𠮷田　花子"}));  // by ふりがな

        window->modeChoice->setCurrentIndex(window->modeChoice->findData(ModeCode::Quiz));
        QCOMPARE(window->overviewModel()->lessons(), std::vector<QString>{"N2"});
        window->modeChoice->setCurrentIndex(window->modeChoice->findData(ModeCode::Flash));
        // Flash has its own note in the overview.
        QVERIFY(window->overviewNote->isVisible());
        QVERIFY(window->overviewNote->text().contains(QStringLiteral("フラッシュカード")));

        // A new group is read again on the writer, so the test waits for the overview before
        // checking it.
        QVERIFY(window->chooseGroup({ClassGroup::Kind::Class, QStringLiteral("2-2")}));
        window->modeChoice->setCurrentIndex(window->modeChoice->findData(ModeCode::Test));
        QTRY_VERIFY(window->overviewShown());
        QCOMPARE(shownNames(window), QStringList{"森　健"});
        QCOMPARE(window->overviewModel()->lessons(), std::vector<QString>{"N5"});
    }

    // A learner's own record window opens from the overview, on that
    // learner's record, without the learner's own buttons.
    void aLearnersRecordOpensFromTheOverview()
    {
        ClassFixture record(path());
        QVERIFY(record.open());
        QVERIFY(record.run(record.hanako, QStringLiteral("N3"), ModeCode::Test, 75, kDay0, {"dog-"}));
        // A run of the default learner's, which must not show in hanako's window; hence one lesson
        // row.
        QVERIFY(record.run({}, QStringLiteral("N1"), ModeCode::Test, 20, kDay0));
        TeacherWorld world(home_->path());
        QVERIFY(world.open());
        TeacherWindow *window = world.window();
        QVERIFY(window);
        QVERIFY(window->chooseLearner(record.hanako));
        window->openLearnerRecord(window->chosenLearner()->id);
        auto *learnerWindow = window->findChild<RecordWindow *>();
        QVERIFY(learnerWindow && learnerWindow->isVisible());
        QVERIFY(learnerWindow->windowTitle().endsWith(QStringLiteral("2-1 2番 𠮷田　花子")));
        QCOMPARE(learnerWindow->lessonTable->rowCount(), 1);
        // The row shows the lesson's title from the catalogue, not its key.
        QVERIFY(learnerWindow->lessonTable->item(0, 0)->text().startsWith(QStringLiteral("動物")));
        // Opened by the teacher, the learner window hides the learner's own practise and clear
        // buttons.
        QVERIFY(learnerWindow->practiseButton->isHidden());
        QVERIFY(learnerWindow->clearButton->isHidden());
        QTRY_VERIFY(learnerWindow->weakWordsShown());
        QCOMPARE(learnerWindow->weakTable->rowCount(), 1);
        QCOMPARE(learnerWindow->weakTable->item(0, 0)->text(), QStringLiteral("dog"));
    }

    // The class's weak words in their tab: how many of the class keep missing each.
    void classWeakWordsInTheWindow()
    {
        ClassFixture record(path());
        QVERIFY(record.open());
        const QDateTime recent = QDateTime::currentDateTime().addDays(-1);
        // Sunday is missed by both learners, Monday only by taro.
        QVERIFY(record.run(record.taro, QStringLiteral("N1"), ModeCode::Test, 0, recent, {"Sunday-", "Monday-"}));
        QVERIFY(record.run(record.hanako, QStringLiteral("N1"), ModeCode::Test, 50, recent, {"Sunday-", "Monday+"}));
        TeacherWorld world(home_->path());
        QVERIFY(world.open());
        TeacherWindow *window = world.window();
        QVERIFY(window);
        window->tabs->setCurrentIndex(1);
        QTRY_VERIFY(window->weakWordsShown());
        QCOMPARE(window->weakTable->rowCount(), 2);
        QCOMPARE(window->weakTable->item(0, 0)->text(), QStringLiteral("Sunday"));
        QCOMPARE(window->weakTable->item(0, 1)->text(), QStringLiteral("日曜日"));
        // Learners who keep missing the word, out of the class's 3 roster learners.
        QCOMPARE(window->weakTable->item(0, 3)->text(), QStringLiteral("2 / 3人"));
        QCOMPARE(window->weakTable->item(1, 3)->text(), QStringLiteral("1 / 3人"));
    }

    // A refused roster shows its problems by row and changes nothing; a
    // good one is previewed, and read in only with 読み込む, on the writer.
    void rosterReadFromTheWindow()
    {
        ClassFixture record(path());
        QVERIFY(record.open());
        TeacherWorld world(home_->path());
        QVERIFY(world.open());
        TeacherWindow *window = world.window();
        QVERIFY(window);
        QSignalSpy changed(&world.keeper, &RunKeeper::learnersChanged);
        const auto write = [this](const QString &name, const QByteArray &text) {
            QFile file(home_->filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(text);
            return file.fileName();
        };
        window->readRosterFile(
            write(QStringLiteral("bad.csv"), "組,番号,氏名,ふりがな\n2-1,1,髙橋　太郎,たかはし　たろう\n2-1,1,,\n"));
        QTRY_VERIFY(window->rosterDialog());
        RosterDialog *dialog = window->rosterDialog();
        QVERIFY(dialog->refused());
        QVERIFY2(dialog->problems->toPlainText().contains(QStringLiteral("3 行目")),
                 qPrintable(dialog->problems->toPlainText()));
        dialog->cancelButton->click();
        // A refused roster changes no learner.
        QCOMPARE(changed.count(), 0);

        window->readRosterFile(write(QStringLiteral("good.csv"), "組,番号,氏名,ふりがな\n"
                                                                 "2-1,1,髙橋　太郎,たかはし　たろう\n"
                                                                 "2-1,2,𠮷田　花子,よしだ　はなこ\n"
                                                                 "2-1,3,新入　生,しんにゅう　せい\n"));
        QTRY_VERIFY(window->rosterDialog() && !window->rosterDialog()->refused());
        dialog = window->rosterDialog();
        // Two learners matched, one new, and jiro missing from the file, 4 rows in all.
        QCOMPARE(dialog->table->rowCount(), 4);  // two matched, one new, 佐藤 missing
        QCOMPARE(dialog->table->item(2, 3)->text(), QStringLiteral("新入　生"));
        QCOMPARE(dialog->table->item(3, 0)->text(), QStringLiteral("名簿にない"));
        QCOMPARE(record.store.learners().size(), 6u);  // nothing yet
        // Reading takes place only on this click, and on the writer, so the waits below are QTRY.
        dialog->readButton->click();
        QTRY_COMPARE(changed.count(), 1);
        QTRY_COMPARE(world.alerts.messages.size(), 1);
        QVERIFY(world.alerts.messages[0].startsWith(QStringLiteral("名簿を読み込みました。")));
        // Six before plus the new learner. The learner missing from the file is kept in the
        // record.
        QTRY_COMPARE(window->learners().size(), 7u);
        QTRY_VERIFY(window->overviewShown());
        // jiro is kept in the record but no longer shows among 2-1's learners.
        QCOMPARE(shownNames(window), (QStringList{"髙橋　太郎", "𠮷田　花子", "新入　生"}));
    }

    // One learner removed from the window: the CSV offered first (written
    // here), then the question naming the learners and runs; the learner
    // chosen on the menu, removed, gives way to the default learner.
    void removingALearnerFromTheWindow()
    {
        ClassFixture record(path());
        QVERIFY(record.open());
        QVERIFY(record.run(record.taro, QStringLiteral("N1"), ModeCode::Test, 50, kDay0, {"Sunday+"}));
        QVERIFY(record.run(record.taro, QStringLiteral("N2"), ModeCode::Test, 50, kDay0, {"north-"}));
        QVERIFY(record.run(record.hanako, QStringLiteral("N1"), ModeCode::Test, 50, kDay0));
        TeacherWorld world(home_->path());
        QVERIFY(world.open());
        // taro is the menu's learner, so removing him must reset the keeper to the default
        // learner.
        world.keeper.setLearner(record.taro);
        TeacherWindow *window = world.window();
        QVERIFY(window);
        QSignalSpy changed(&world.keeper, &RunKeeper::learnersChanged);

        // Answered no: nothing goes.
        QVERIFY(window->chooseLearner(record.taro));
        window->removeChosenLearner();
        QVERIFY(window->csvOffer() && window->csvOffer()->isVisible());
        // Declining the CSV goes straight to the question, which this time gets no.
        buttonOf(window->csvOffer(), QStringLiteral("書き出さない"))->click();
        QTRY_COMPARE(world.alerts.questions.size(), 1);
        QVERIFY2(
            world.alerts.questions[0].startsWith(QStringLiteral("1人の学習者と、その記録（練習2回）を削除します。")),
            qPrintable(world.alerts.questions[0]));
        QVERIFY(world.alerts.questions[0].contains(QStringLiteral("2-1 1番 髙橋　太郎")));
        // Waits for any writer job before the record is counted directly.
        world.keeper.flush();
        QCOMPARE(record.runsOf(record.taro), 2);

        // The CSV first, then yes.
        QVERIFY(window->chooseLearner(record.taro));
        window->removeChosenLearner();
        buttonOf(window->csvOffer(), QStringLiteral("書き出す…"))->click();
        QTRY_VERIFY(window->fileDialog());
        const QString csv = home_->filePath(QStringLiteral("髙橋.csv"));
        // Yes is queued before the file is chosen, because the question follows the writing.
        world.alerts.answers = {true};
        // The signal is emitted directly instead of going through the dialog's widgets.
        emit window->fileDialog()->fileSelected(csv);
        window->fileDialog()->close();
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(QFileInfo::exists(csv));
        // Answers go to a second file named after the first, with its own suffix.
        QVERIFY(QFileInfo::exists(home_->filePath(QStringLiteral("髙橋_答え.csv"))));
        QFile written(csv);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(written.readAll()).contains(QStringLiteral("髙橋　太郎")));
        QCOMPARE(record.runsOf(record.taro) + record.answersOf(record.taro), 0);
        QCOMPARE(record.runsOf(record.hanako), 1);
        QVERIFY(world.keeper.learnerId().isEmpty());
        // One message for the CSV written and one for the removal.
        QTRY_COMPARE(world.alerts.messages.size(), 2);  // written, removed
        QVERIFY(
            world.alerts.messages[1].startsWith(QStringLiteral("1人の学習者と、その記録（練習2回）を削除しました。")));
        QTRY_VERIFY(window->overviewShown());
        QCOMPARE(shownNames(window), (QStringList{"𠮷田　花子", "佐藤　次郎"}));

        // The default learner is never removed.
        QVERIFY(window->chooseGroup({ClassGroup::Kind::NoClass, {}}));
        QTRY_VERIFY(window->overviewShown());
        QVERIFY(window->chooseLearner(record.store.defaultLearnerId()));
        window->removeChosenLearner();
        QVERIFY(world.alerts.messages.last().contains(QStringLiteral("削除できません")));
    }

    // Graduates: the classes checked go, with their records; others stay.
    void removingGraduatesFromTheWindow()
    {
        ClassFixture record(path());
        QVERIFY(record.open());
        QVERIFY(record.run(record.jiro, QStringLiteral("N1"), ModeCode::Test, 50, kDay0));
        QVERIFY(record.run(record.old, QStringLiteral("N1"), ModeCode::Test, 50, kDay0));
        QVERIFY(record.run(record.ken, QStringLiteral("N1"), ModeCode::Test, 50, kDay0));
        TeacherWorld world(home_->path());
        QVERIFY(world.open());
        TeacherWindow *window = world.window();
        QVERIFY(window);
        window->removeGraduates();
        GraduatesDialog *dialog = window->graduatesDialog();
        QVERIFY(dialog && dialog->isVisible());
        // Two classes plus the group of learners no longer in the roster.
        QCOMPARE(dialog->classList->count(), 3);  // 2-1, 2-2, those no longer in the roster
        // Next stays disabled until at least one entry is checked.
        QVERIFY(!dialog->nextButton->isEnabled());
        QVERIFY(dialog->check(QStringLiteral("2-1")));
        QVERIFY(dialog->check(QStringLiteral("名簿から外れた学習者")));
        QVERIFY(dialog->nextButton->isEnabled());
        dialog->nextButton->click();
        QVERIFY(window->csvOffer());
        QVERIFY2(window->csvOffer()->text().startsWith(QStringLiteral(
                     "削除する前に、「2-1」「名簿から外れた学習者」の4人の記録を CSV に書き出しますか？")),
                 qPrintable(window->csvOffer()->text()));
        // Yes is queued before the CSV is declined, because the removal question follows.
        world.alerts.answers = {true};
        buttonOf(window->csvOffer(), QStringLiteral("書き出さない"))->click();
        QTRY_COMPARE(world.alerts.messages.size(), 1);
        // Of the four learners' runs, only jiro's and old's exist; ken's is in 2-2.
        QVERIFY2(world.alerts.questions.value(0).startsWith(QStringLiteral("4人の学習者と、その記録（練習2回）")),
                 qPrintable(world.alerts.questions.value(0)));
        QStringList left;
        for (const Learner &l : record.store.learners())
            left << l.name;
        QCOMPARE(left, (QStringList{"名簿外", "森　健"}));
        QCOMPARE(record.runsOf(record.ken), 1);
        // With 2-1 gone, the window moves to the remaining class.
        QTRY_COMPARE(window->chosenGroup(), (ClassGroup{ClassGroup::Kind::Class, QStringLiteral("2-2")}));
    }

    // Clearing the class chosen: its runs and answers go after the
    // question, the learners and other classes stay.
    void clearingAClassFromTheWindow()
    {
        ClassFixture record(path());
        QVERIFY(record.open());
        QVERIFY(record.run(record.taro, QStringLiteral("N1"), ModeCode::Test, 50, kDay0, {"Sunday-"}));
        QVERIFY(record.run(record.ken, QStringLiteral("N1"), ModeCode::Test, 50, kDay0, {"Sunday-"}));
        TeacherWorld world(home_->path());
        QVERIFY(world.open());
        TeacherWindow *window = world.window();
        QVERIFY(window);
        // Two answers queued, one for each clearClass() below: the first question gets no, the
        // second yes.
        world.alerts.answers = {false, true};
        window->clearClass();
        QTRY_COMPARE(world.alerts.questions.size(), 1);
        QVERIFY2(
            world.alerts.questions[0].startsWith(QStringLiteral("「2-1」の3人の記録（練習1回）をすべて消します。")),
            qPrintable(world.alerts.questions[0]));
        world.keeper.flush();
        QCOMPARE(record.runsOf(record.taro), 1);
        window->clearClass();
        QTRY_COMPARE(world.alerts.messages.size(), 1);
        QCOMPARE(world.alerts.messages[0], QStringLiteral("「2-1」の記録を消しました。"));
        QCOMPARE(record.runsOf(record.taro) + record.answersOf(record.taro), 0);
        QCOMPARE(record.runsOf(record.ken), 1);
        QCOMPARE(record.answersOf(record.ken), 1);
        QCOMPARE(record.store.learners().size(), 6u);
        QTRY_VERIFY(window->overviewShown());
        // With 2-1's runs gone, the Test overview has no lesson columns.
        QVERIFY(window->overviewModel()->lessons().empty());
    }

    // The default learner's records go to the learner chosen in the
    // overview, after a question; the keeper's tooltips follow.
    void givingRecordsFromTheWindow()
    {
        ClassFixture record(path());
        QVERIFY(record.open());
        QVERIFY(record.run({}, QStringLiteral("N1"), ModeCode::Quiz, 70, kDay0, {"Sunday-"}));
        QVERIFY(record.run({}, QStringLiteral("N2"), ModeCode::Quiz, 80, kDay0));
        TeacherWorld world(home_->path());
        QVERIFY(world.open());
        // The keeper starts on the default learner, whose two runs give two summaries.
        QTRY_COMPARE(world.keeper.summaries().size(), 2u);  // the default learner is chosen
        TeacherWindow *window = world.window();
        QVERIFY(window);
        // With no learner chosen, the window only asks for one to be chosen.
        window->giveDefaultRecords();
        QVERIFY(world.alerts.messages.last().contains(QStringLiteral("選んでください")));
        QVERIFY(window->chooseLearner(record.hanako));
        world.alerts.answers = {true};
        window->giveDefaultRecords();
        // The first message asked for a learner to be chosen; the second reports the records
        // given.
        QTRY_COMPARE(world.alerts.messages.size(), 2);
        QVERIFY2(world.alerts.questions[0].startsWith(
                     QStringLiteral("「名簿外」の記録（練習2回）を、2-1 2番 𠮷田　花子 の記録にします。")),
                 qPrintable(world.alerts.questions[0]));
        QCOMPARE(record.runsOf(record.hanako), 2);
        // The one answer given was the Sunday miss.
        QCOMPARE(record.answersOf(record.hanako), 1);
        QCOMPARE(record.runsOf(record.store.defaultLearnerId()), 0);
        // The keeper's learner is still the default learner, which now has no runs.
        QTRY_VERIFY(world.keeper.summaries().empty());
        QTRY_VERIFY(window->overviewShown());
        window->modeChoice->setCurrentIndex(window->modeChoice->findData(ModeCode::Quiz));
        // Both given Quiz lessons now show as hanako's in her class's overview.
        QCOMPARE(window->overviewModel()->lessons(), (std::vector<QString>{"N1", "N2"}));
    }
};

// Creates the application object and runs every private slot. The .moc include is needed because
// the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TeacherTest)
#include "test_teacher.moc"
