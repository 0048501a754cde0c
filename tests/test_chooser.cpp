// Choosing the learner at the computer: the classes and names offered and
// their order, the number typed to find a learner, the chooser window by
// keyboard and mouse with names of any length and characters, the learner's
// menu following the learners kept, and the whole program with a roster in
// its record and without one (exactly as before: no chooser, no menu, no
// name in the captions). Real record files in a folder of each test's own.

#include "app/App.h"
#include "app/Catalogue.h"
#include "lists/ListStore.h"
#include "record/LearnerChoice.h"
#include "record/RecordStore.h"
#include "record/RunKeeper.h"
#include "record/ui/LearnerChooser.h"
#include "record/ui/LearnerMenu.h"
#include "record/ui/RecordMenu.h"
#include "record/ui/RecordWindow.h"
#include "screens/FileDlg1.h"
#include "screens/TQuiz.h"
#include "frame/Captions.h"
#include "frame/FormWindow.h"
#include "core/Navigator.h"
#include "support/Fakes.h"
#include "support/ShownWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Learners from "class|number|name|kana" rows, ';' between them; ids are
// "L" and the row's place.
std::vector<Learner> learnersOf(const QString &rows, const QString &grade = {})
{
    std::vector<Learner> learners;
    if (rows.isEmpty())
        return learners;
    for (const QString &row : rows.split(u';')) {
        const QStringList cells = row.split(u'|');
        Learner learner;
        learner.id = QStringLiteral("L%1").arg(learners.size() + 1);
        learner.className = cells.value(0);
        learner.grade = grade;
        learner.number = cells.value(1).toInt();
        learner.name = cells.value(2);
        learner.kana = cells.value(3);
        learners.push_back(learner);
    }
    return learners;
}

Learner defaultLearner()
{
    Learner learner;
    learner.id = QStringLiteral("D");
    learner.name = defaultLearnerName();
    learner.isDefault = true;
    return learner;
}

QStringList namesOf(const std::vector<Learner> &learners)
{
    QStringList names;
    for (const Learner &learner : learners)
        names << learner.name;
    return names;
}

// Two classes: 2組 of three with numbers out of order, 1組 of two.
std::vector<Learner> twoClasses()
{
    std::vector<Learner> learners{defaultLearner()};
    for (const Learner &learner : learnersOf(QStringLiteral("2|12|髙橋　太郎|たかはし;2|3|𠮷田　花子|よしだ;"
                                                            "1|1|齋藤　學|さいとう;2|1|森|もり;1|2|佐藤　一|さとう")))
        learners.push_back(learner);
    return learners;
}

const LessonState &lessonN1()
{
    static const LessonState lesson = [] {
        LessonState made;
        made.LessonKey = QStringLiteral("N1.dat");
        made.LessonTitle = QStringLiteral("Ｌｅｓｓｏｎ １");
        return made;
    }();
    return lesson;
}

// Keeps learners in a record file as a roster read would (all of class 1
// unless given), returning their ids.
QStringList keepLearners(const QString &path, const QStringList &names, const QString &className = QStringLiteral("1"))
{
    QStringList ids;
    RecordStore store(path, QStringLiteral("roster"));
    if (store.open() != RecordStore::Opened::Ready)
        return ids;
    int number = 0;
    for (const QString &name : names) {
        Learner learner;
        learner.className = className;
        learner.number = ++number;
        learner.name = name;
        if (store.addLearner(learner))
            ids << learner.id;
    }
    return ids;
}

bool runSql(const QString &path, const QString &sql)
{
    RecordStore store(path, QStringLiteral("edit"));
    if (store.open() != RecordStore::Opened::Ready)
        return false;
    QSqlQuery query(store.database());
    return query.exec(sql);
}

QStringList barTitles(const QMenuBar &bar)
{
    QStringList titles;
    for (const QAction *action : bar.actions())
        titles << action->text();
    return titles;
}

// A menu window with the learner's and the record's menus on its bar, over
// a keeper of the record in this test's data folder.
struct MenuWorld {
    RecordingAlerts alerts;
    QMainWindow window;
    FakeHost host{&window};
    ListStore lists;
    Catalogue catalogue{QStringLiteral(WORDMILL_BUILD_DIR), lists};
    RunKeeper keeper{catalogue};
    RecordMenu records{keeper, alerts, QStringLiteral(WORDMILL_BUILD_DIR)};
    LearnerMenu learners{keeper};

    MenuWorld()
    {
        window.show();
        records.addMenu(*window.menuBar(), host);
        learners.addMenu(*window.menuBar(), host);
    }
    // Opens the record and waits until its learners are read.
    bool open()
    {
        keeper.open();
        return QTest::qWaitFor([this] { return keeper.stage() == RunKeeper::Stage::Recording; }, 10000) && settle();
    }
    // Lets the writer's answers (learners read, summaries) arrive.
    bool settle()
    {
        keeper.flush();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return true;
    }
    void play(int score)
    {
        keeper.runStarted(ModeCode::Quiz, lessonN1());
        keeper.answered(QStringLiteral("dog"), RunLog::Answer::Right);
        keeper.runFinished(score);
    }
};

}  // namespace

class ChooserTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home_;

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Wordmill")); }
    void init()
    {
        home_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", home_->path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home_->filePath(QStringLiteral("config")).toLocal8Bit());
    }
    void cleanup() { setCaptionSuffix(QString()); }

    void classLabels_data()
    {
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("label");
        QTest::newRow("digits") << ""
                                << "1"
                                << "1組";
        QTest::newRow("full-width digits") << ""
                                           << "１２"
                                           << "１２組";
        QTest::newRow("with the grade") << "2"
                                        << "3"
                                        << "2年 3組";
        QTest::newRow("a grade in words") << "中2"
                                          << "B"
                                          << "中2 B";
        QTest::newRow("a name of its own") << ""
                                           << "さくら"
                                           << "さくら";
        QTest::newRow("the grade in the class's name") << "2"
                                                       << "2年1組"
                                                       << "2年1組";
        QTest::newRow("written with 組") << ""
                                         << "3組"
                                         << "3組";
        QTest::newRow("only a grade") << "2"
                                      << ""
                                      << "2年";
        QTest::newRow("none") << ""
                              << ""
                              << "";
    }
    void classLabels()
    {
        QFETCH(QString, grade);
        QFETCH(QString, className);
        QFETCH(QString, label);
        QCOMPARE(classLabel(grade, className), label);
    }

    void learnersInOrder_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("by number, not as read")
            << "1|10|十|じゅう;1|2|二|に;1|1|一|いち" << QStringList{"一", "二", "十"};
        QTest::newRow("numbered first, then by kana")
            << "1|0|あ|あ;1|5|五|ご;1|0|か|か" << QStringList{"五", "あ", "か"};
        QTest::newRow("no numbers: by kana, in the kana's order")
            << "1|0|渡辺|わたなべ;1|0|伊藤|いとう;1|0|加藤|かとう;1|0|小川|おがわ"
            << QStringList{"伊藤", "小川", "加藤", "渡辺"};
        QTest::newRow("katakana kana sort with hiragana") << "1|0|B|カトウ;1|0|A|いとう" << QStringList{"A", "B"};
        QTest::newRow("without kana last, then by name")
            << "1|0|山田||;1|0|森|もり;1|0|Anna|" << QStringList{"森", "Anna", "山田"};
        QTest::newRow("a voiced kana right after its plain one")
            << "1|0|木村|きむら;1|0|我藤|がとう;1|0|加藤|かとう" << QStringList{"加藤", "我藤", "木村"};
        QTest::newRow("numbers in names by value")
            << "1|0|生徒10号|;1|0|生徒９号|;1|0|生徒2号|" << QStringList{"生徒2号", "生徒９号", "生徒10号"};
        QTest::newRow("the same kana: by name")
            << "1|0|佐藤二|さとう;1|0|佐藤一|さとう" << QStringList{"佐藤一", "佐藤二"};
    }
    void learnersInOrder()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, order);
        const std::vector<ClassToChoose> classes = classesToChoose(learnersOf(rows));
        QCOMPARE(classes.size(), 1u);
        QCOMPARE(namesOf(classes[0].learners), order);
    }

    void classesAreGroupedAndOrdered()
    {
        std::vector<Learner> learners{defaultLearner()};
        const auto add = [&](const QString &rows, const QString &grade) {
            for (Learner learner : learnersOf(rows, grade)) {
                learner.id += grade;
                learners.push_back(learner);
            }
        };
        add(QStringLiteral("10|1|十組の一;2|2|二組の二;2|1|二組の一"), QStringLiteral("2"));
        add(QStringLiteral("3|1|一年三組;|1|組なし"), QStringLiteral("1"));
        add(QStringLiteral("2|1|もう一つの二組"), QString());
        Learner hidden = learnersOf(QStringLiteral("3|2|隠れた人"), QStringLiteral("1")).front();
        hidden.id = QStringLiteral("H");
        hidden.hidden = true;
        learners.push_back(hidden);

        const std::vector<ClassToChoose> classes = classesToChoose(learners);
        QStringList labels;
        for (const ClassToChoose &group : classes)
            labels << group.label + QLatin1Char(':') + namesOf(group.learners).join(u',');
        // By grade then by class, numbers in their numeric order; a class of
        // the same name in another grade is a class of its own; the default
        // learner and hidden ones are not offered; no grade, then no class last.
        QCOMPARE(labels, (QStringList{"1年 3組:一年三組", "2年 2組:二組の一,二組の二", "2年 10組:十組の一",
                                      "2組:もう一つの二組", "1年:組なし"}));
        QVERIFY(!offeredLearner(classes, QStringLiteral("H")));
        QVERIFY(!offeredLearner(classes, QStringLiteral("D")));
        QCOMPARE(offeredLearner(classes, QStringLiteral("L22"))->name, QStringLiteral("二組の二"));
    }

    void noRosterOffersNothing_data()
    {
        QTest::addColumn<bool>("withDefault");
        QTest::addColumn<QString>("hiddenRows");
        QTest::addColumn<QStringList>("accounts");  // other computers' default learners, kept for the teacher
        QTest::newRow("nobody kept") << false << "" << QStringList{};
        QTest::newRow("the default learner alone") << true << "" << QStringList{};
        QTest::newRow("every roster learner hidden") << true << "1|1|一;2|1|二" << QStringList{};
        QTest::newRow("other computers' learners alone") << true << "" << QStringList{"taro@pc-07", "hanako@pc-12"};
    }
    void noRosterOffersNothing()
    {
        QFETCH(bool, withDefault);
        QFETCH(QString, hiddenRows);
        QFETCH(QStringList, accounts);
        std::vector<Learner> learners;
        if (withDefault)
            learners.push_back(defaultLearner());
        for (Learner learner : learnersOf(hiddenRows)) {
            learner.hidden = true;
            learners.push_back(learner);
        }
        for (const QString &account : accounts)
            learners.push_back(Learner{account, {}, {}, {}, 0, account, {}, false, false, account});
        QVERIFY(classesToChoose(learners).empty());
    }

    void rowTexts()
    {
        QCOMPARE(learnerRowText(learnersOf(QStringLiteral("1|12|山田 花子")).front()),
                 QStringLiteral("12番　山田 花子"));
        QCOMPARE(learnerRowText(learnersOf(QStringLiteral("1|0|<b>森</b>")).front()), QStringLiteral("<b>森</b>"));
    }

    void typedNumbers_data()
    {
        QTest::addColumn<QString>("numbers");  // the class's, in order
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("afterPause");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("number");  // of the learner selected; -1 for none
        const QString one_to_35 = [] {
            QStringList numbers;
            for (int n = 1; n <= 35; ++n)
                numbers << QString::number(n);
            return numbers.join(u',');
        }();
        QTest::newRow("a first digit") << one_to_35 << ""
                                       << "1" << false << "1" << 1;
        QTest::newRow("a second digit") << one_to_35 << "1"
                                        << "2" << false << "12" << 12;
        QTest::newRow("full-width digits") << one_to_35 << "１"
                                           << "２" << false << "12" << 12;
        QTest::newRow("after a pause: afresh") << one_to_35 << "1"
                                               << "2" << true << "2" << 2;
        QTest::newRow("no such number: the digit afresh") << one_to_35 << "35"
                                                          << "7" << false << "7" << 7;
        QTest::newRow("a leading zero") << one_to_35 << "0"
                                        << "7" << false << "07" << 7;
        QTest::newRow("zero alone") << one_to_35 << ""
                                    << "0" << false << "0" << -1;
        QTest::newRow("a letter leaves it") << one_to_35 << "12"
                                            << "a" << false << "12" << 12;
        QTest::newRow("missing: the first it begins") << "1,2,30,31"
                                                      << ""
                                                      << "3" << false << "3" << 30;
        QTest::newRow("nothing begins so") << "1,2,30"
                                           << ""
                                           << "9" << false << "9" << -1;
        QTest::newRow("numbers with gaps") << "2,4,40"
                                           << "4"
                                           << "0" << false << "40" << 40;
        QTest::newRow("no numbers at all") << "0,0"
                                           << ""
                                           << "1" << false << "1" << -1;
    }
    void typedNumbers()
    {
        QFETCH(QString, numbers);
        QFETCH(QString, before);
        QFETCH(QString, key);
        QFETCH(bool, afterPause);
        QFETCH(QString, typed);
        QFETCH(int, number);
        std::vector<Learner> learners;
        for (const QString &n : numbers.split(u',')) {
            Learner learner;
            learner.number = n.toInt();
            learners.push_back(learner);
        }
        // What was typed before is given as the search kept it: half-width.
        QString kept;
        for (const QChar c : before)
            kept = searchNumber(learners, kept, c, false).typed;
        const NumberSearch search = searchNumber(learners, kept, key.at(0), afterPause);
        QCOMPARE(search.typed, typed);
        QCOMPARE(search.index >= 0 ? learners[search.index].number : -1, number);
    }

    // Arrows and Enter open a class, typed digits find a number, Enter
    // chooses; Esc goes back to the classes, then closes without a choice.
    void theChooserByKeyboard()
    {
        QWidget menu;
        menu.show();
        std::vector<Learner> chosen;
        LearnerChooser chooser([&](const Learner &learner) { chosen.push_back(learner); }, &menu);
        chooser.setLearners(twoClasses());
        chooser.open();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QCOMPARE(chooser.windowTitle(), QStringLiteral("学習者の選択"));
        QCOMPARE(chooser.step(), LearnerChooser::Step::Class);
        QVERIFY(chooser.classList->isVisible() && !chooser.nameList->isVisible());
        QCOMPARE(chooser.classList->count(), 2);
        QCOMPARE(chooser.classList->item(0)->text(), QStringLiteral("1組"));
        QCOMPARE(chooser.classList->currentRow(), 0);

        QTest::keyClick(chooser.classList, Qt::Key_Down);
        QTest::keyClick(chooser.classList, Qt::Key_Return);
        QCOMPARE(chooser.step(), LearnerChooser::Step::Name);
        QCOMPARE(chooser.shownClass(), 1);
        QVERIFY(chooser.heading->text().startsWith(QStringLiteral("2組：")));
        QVERIFY(chooser.backButton->isVisible());
        QStringList rows;
        for (int row = 0; row < chooser.nameList->count(); ++row)
            rows << chooser.nameList->item(row)->text();
        QCOMPARE(rows, (QStringList{"1番　森", "3番　𠮷田　花子", "12番　髙橋　太郎"}));

        QTest::keyClicks(chooser.nameList, QStringLiteral("12"));
        QCOMPARE(chooser.nameList->currentRow(), 2);
        QTest::keyClick(chooser.nameList, Qt::Key_Up);
        QCOMPARE(chooser.nameList->currentRow(), 1);
        // Esc: back to the classes; Enter opens the same class again.
        QTest::keyClick(chooser.nameList, Qt::Key_Escape);
        QCOMPARE(chooser.step(), LearnerChooser::Step::Class);
        QVERIFY(chooser.isVisible());
        QCOMPARE(chooser.classList->currentRow(), 1);
        QTest::keyClick(chooser.classList, Qt::Key_Enter);
        QTest::keyClick(chooser.nameList, Qt::Key_Down);
        QTest::keyClick(chooser.nameList, Qt::Key_Return);
        QCOMPARE(chosen.size(), 1u);
        QCOMPARE(chosen[0].name, QStringLiteral("𠮷田　花子"));
        QVERIFY(!chooser.isVisible());
        QCOMPARE(chooser.result(), int(QDialog::Accepted));

        // Opened again: Esc on the classes closes it, choosing nobody.
        chooser.setLearners(twoClasses(), chosen[0].id);
        chooser.open();
        QCOMPARE(chooser.classList->currentRow(), 1);  // the chosen learner's class
        QTest::keyClick(chooser.classList, Qt::Key_Escape);
        QVERIFY(!chooser.isVisible());
        QCOMPARE(chooser.result(), int(QDialog::Rejected));
        QCOMPARE(chosen.size(), 1u);

        // Enter on a button presses that button, and no other.
        chooser.open();
        chooser.outsideButton->setFocus();
        QTest::keyClick(chooser.outsideButton, Qt::Key_Return);
        QCOMPARE(chosen.size(), 2u);
        QVERIFY(chosen[1].isDefault);
    }

    void theChooserByMouse()
    {
        QWidget menu;
        menu.show();
        std::vector<Learner> chosen;
        LearnerChooser chooser([&](const Learner &learner) { chosen.push_back(learner); }, &menu);
        chooser.setLearners(twoClasses());
        chooser.open();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        const auto clickRow = [](QListWidget *list, int row) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        };
        clickRow(chooser.classList, 0);
        QCOMPARE(chooser.step(), LearnerChooser::Step::Name);
        // The second click of a double click on the class chooses nobody.
        clickRow(chooser.nameList, 1);
        QVERIFY(chosen.empty());
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // Rows are large enough to hit.
        QVERIFY(chooser.nameList->visualItemRect(chooser.nameList->item(1)).height() >= 40);
        clickRow(chooser.nameList, 1);
        QCOMPARE(chosen.size(), 1u);
        QCOMPARE(chosen[0].name, QStringLiteral("佐藤　一"));

        // 名簿外で使う chooses the default learner.
        chooser.setLearners(twoClasses());
        chooser.open();
        QTest::mouseClick(chooser.outsideButton, Qt::LeftButton);
        QCOMPARE(chosen.size(), 2u);
        QVERIFY(chosen[1].isDefault);
        // 閉じる chooses nobody.
        chooser.open();
        QTest::mouseClick(chooser.closeButton, Qt::LeftButton);
        QCOMPARE(chosen.size(), 2u);
        QVERIFY(!chooser.isVisible());
    }

    // One class: its names at once, nothing to go back to, Esc closes.
    void oneClassSkipsTheClassStep()
    {
        QWidget menu;
        menu.show();
        LearnerChooser chooser({}, &menu);
        std::vector<Learner> learners{defaultLearner()};
        for (const Learner &learner : learnersOf(QStringLiteral("3|2|二;3|1|一")))
            learners.push_back(learner);
        chooser.setLearners(learners);
        chooser.open();
        QCOMPARE(chooser.step(), LearnerChooser::Step::Name);
        QVERIFY(!chooser.backButton->isVisible() && !chooser.classList->isVisible());
        QCOMPARE(chooser.nameList->item(0)->text(), QStringLiteral("1番　一"));
        QVERIFY(chooser.heading->text().startsWith(QStringLiteral("3組：")));
        chooser.showClasses();
        QCOMPARE(chooser.step(), LearnerChooser::Step::Name);
        QTest::keyClick(chooser.nameList, Qt::Key_Escape);
        QVERIFY(!chooser.isVisible());
    }

    // A name is shown as written, markup and all; a 200-character name or
    // class is cut short in its row and never widens the window or makes
    // the list scroll sideways.
    void namesAsWrittenAndLong()
    {
        QWidget menu;
        menu.show();
        LearnerChooser chooser({}, &menu);
        chooser.open();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        const QSize size = chooser.size();
        const QString longName = QString(QStringLiteral("寿限無")).repeated(66) + QStringLiteral("𠮷𠮷");
        QCOMPARE(longName.size(), 202);  // 200 characters: 𠮷 takes two UTF-16 units
        const QString longClass = QString(QLatin1Char('A')).repeated(200);
        std::vector<Learner> learners{defaultLearner()};
        for (const Learner &learner :
             learnersOf(QStringLiteral("%1|1|%2;%1|2|<b>太郎</b> & 花子;2|1|二").arg(longClass, longName)))
            learners.push_back(learner);
        chooser.setLearners(learners);
        QCOMPARE(chooser.classes().size(), 2u);
        QCOMPARE(chooser.classes()[1].className, longClass);
        chooser.showNames(1);
        QCOMPARE(chooser.size(), size);
        QVERIFY(chooser.minimumSizeHint().width() <= size.width());
        QVERIFY(!chooser.nameList->horizontalScrollBar()->isVisible());
        QCOMPARE(chooser.nameList->item(0)->text(), QStringLiteral("1番　") + longName);
        QCOMPARE(chooser.nameList->item(1)->text(), QStringLiteral("2番　<b>太郎</b> & 花子"));
        QCOMPARE(chooser.heading->textFormat(), Qt::PlainText);
        // The heading keeps its prompt whole and cuts the class's name.
        QVERIFY(chooser.heading->text().endsWith(QStringLiteral("自分の名前を選んでください")));
        QVERIFY(chooser.heading->text().contains(QChar(0x2026)));
        QVERIFY(QFontMetrics(chooser.heading->font()).horizontalAdvance(chooser.heading->text())
                <= chooser.heading->contentsRect().width());
        QCOMPARE(chooser.nameList->visualItemRect(chooser.nameList->item(0)).width(),
                 chooser.nameList->viewport()->width());
    }

    // The learners change while the chooser is open: the class shown stays
    // while it is there, else the classes are offered again.
    void theChooserFollowsTheLearners()
    {
        QWidget menu;
        menu.show();
        LearnerChooser chooser({}, &menu);
        std::vector<Learner> learners = twoClasses();
        chooser.setLearners(learners);
        chooser.open();
        chooser.showNames(1);
        learners.push_back(learnersOf(QStringLiteral("2|20|新しい人")).front());
        learners.back().id = QStringLiteral("new");
        chooser.setLearners(learners);
        QCOMPARE(chooser.step(), LearnerChooser::Step::Name);
        QCOMPARE(chooser.classes()[chooser.shownClass()].className, QStringLiteral("2"));
        QCOMPARE(chooser.nameList->count(), 4);
        std::erase_if(learners, [](const Learner &learner) { return learner.className == QStringLiteral("2"); });
        learners.push_back(learnersOf(QStringLiteral("3|1|三組の人")).front());
        learners.back().id = QStringLiteral("three");
        chooser.setLearners(learners);
        QCOMPARE(chooser.step(), LearnerChooser::Step::Class);
        QCOMPARE(chooser.classList->count(), 2);
    }

    // The learner's menu over a real record: the chooser once the record is
    // open, the learner chosen kept by the keeper, named in the captions and
    // on the menu, changed from the menu.
    void choosingFromTheMenu()
    {
        const QStringList ids =
            keepLearners(defaultRecordPath(), {QStringLiteral("髙橋　太郎"), QStringLiteral("森 & 林")});
        QCOMPARE(ids.size(), 2);
        MenuWorld world;
        const QStringList before = barTitles(*world.window.menuBar());
        QVERIFY(world.open());
        QTRY_VERIFY(world.learners.chooser() && world.learners.chooser()->isVisible());
        LearnerChooser *chooser = world.learners.chooser();
        QCOMPARE(chooser->parentWidget(), &world.window);
        QVERIFY(chooser->isModal() || chooser->windowModality() == Qt::WindowModal);
        // One class: the names at once.
        QCOMPARE(chooser->step(), LearnerChooser::Step::Name);
        QVERIFY(world.learners.menuAction());
        QCOMPARE(barTitles(*world.window.menuBar()),
                 before + QStringList{QStringLiteral("学習者(&U)：") + defaultLearnerName()});

        chooser->chooseRow(1);
        QVERIFY(!world.learners.chooser());  // closed and gone
        QCOMPARE(world.keeper.learnerId(), ids[1]);
        QCOMPARE(captionSuffix(), QStringLiteral("森 & 林"));
        QCOMPARE(withCaptionSuffix(QStringLiteral("Quiz")), QStringLiteral("Quiz − 森 & 林"));
        QCOMPARE(withCaptionSuffix(QString()), QStringLiteral("森 & 林"));
        // "&" in a name is shown as written on the menu, not as an access key.
        QCOMPARE(world.learners.menuAction()->text(), QStringLiteral("学習者(&U)：森 && 林"));
        world.play(80);
        world.settle();
        QCOMPARE(world.keeper.summaries().size(), 1u);

        // 学習者を変える opens it again on the learner chosen.
        QVERIFY(world.learners.changeAction());
        QCOMPARE(world.learners.changeAction()->text(), QStringLiteral("学習者を変える…"));
        world.learners.changeAction()->trigger();
        chooser = world.learners.chooser();
        QVERIFY(chooser && chooser->isVisible());
        QCOMPARE(chooser->nameList->currentRow(), 1);
        chooser->chooseRow(0);
        QCOMPARE(world.keeper.learnerId(), ids[0]);
        QCOMPARE(captionSuffix(), QStringLiteral("髙橋　太郎"));
        // The tooltips are the new learner's: nothing yet.
        QTRY_VERIFY(world.keeper.summaries().empty());

        // Closed without a choice: the learner stays.
        world.learners.changeAction()->trigger();
        world.learners.chooser()->reject();
        QCOMPARE(world.keeper.learnerId(), ids[0]);
        // 名簿外で使う: the default learner, no name in the captions.
        world.learners.changeAction()->trigger();
        world.learners.chooser()->chooseDefault();
        QVERIFY(world.keeper.learnerId().isEmpty());
        QVERIFY(captionSuffix().isEmpty());
        QCOMPARE(world.learners.menuAction()->text(), QStringLiteral("学習者(&U)：名簿外"));

        RecordStore store(defaultRecordPath(), QStringLiteral("check"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        QCOMPARE(store.runs(ids[1]).size(), 1u);
        QCOMPARE(store.runs().size(), 0u);
    }

    void closingAtTheStartKeepsTheDefaultLearner()
    {
        keepLearners(defaultRecordPath(), {QStringLiteral("一"), QStringLiteral("二")});
        MenuWorld world;
        QVERIFY(world.open());
        QTRY_VERIFY(world.learners.chooser());
        QTest::keyClick(world.learners.chooser()->nameList, Qt::Key_Escape);
        QVERIFY(!world.learners.chooser());
        QVERIFY(world.keeper.learnerId().isEmpty());
        QVERIFY(captionSuffix().isEmpty());
        world.play(50);
        world.settle();
        RecordStore store(defaultRecordPath(), QStringLiteral("check"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        QCOMPARE(store.runs().size(), 1u);
        // Offered once: the learners read again do not bring it back.
        world.keeper.announceLearnersChanged();
        world.settle();
        QVERIFY(!world.learners.chooser());
    }

    // The record opens while an exercise is on screen (the menu gone): the
    // chooser waits for the next menu.
    void theChooserWaitsForTheMenu()
    {
        keepLearners(defaultRecordPath(), {QStringLiteral("一")});
        MenuWorld world;
        world.window.hide();
        QVERIFY(world.open());
        QTest::qWait(50);
        QVERIFY(!world.learners.chooser());
        QMainWindow next;
        FakeHost host{&next};
        next.show();
        world.learners.addMenu(*next.menuBar(), host);
        QTRY_VERIFY(world.learners.chooser());
        QCOMPARE(world.learners.chooser()->parentWidget(), &next);
        QVERIFY(next.menuBar()->actions().contains(world.learners.menuAction()));
    }

    // The learners kept change (a roster read, a learner removed): the
    // learner chosen stays while offered, takes a new name, or gives way to
    // the default learner; without a roster left the menu and the chooser go.
    void theMenuFollowsTheLearners_data()
    {
        QTest::addColumn<QString>("change");        // SQL on the learner chosen, 'chosen' its id
        QTest::addColumn<QString>("learnerAfter");  // "chosen" or "default"
        QTest::addColumn<QString>("suffixAfter");
        QTest::newRow("another learner added")
            << "INSERT INTO learners(id, class_name, grade, number, name, kana, hidden, is_default) "
               "VALUES('x', '1', '', 9, '新', '', 0, 0)"
            << "chosen"
            << "二";
        QTest::newRow("renamed") << "UPDATE learners SET name = '二郎' WHERE id = 'chosen'"
                                 << "chosen"
                                 << "二郎";
        QTest::newRow("hidden") << "UPDATE learners SET hidden = 1 WHERE id = 'chosen'"
                                << "default"
                                << "";
        QTest::newRow("removed") << "DELETE FROM learners WHERE id = 'chosen'"
                                 << "default"
                                 << "";
    }
    void theMenuFollowsTheLearners()
    {
        QFETCH(QString, change);
        QFETCH(QString, learnerAfter);
        QFETCH(QString, suffixAfter);
        const QStringList ids = keepLearners(defaultRecordPath(), {QStringLiteral("一"), QStringLiteral("二")});
        MenuWorld world;
        QVERIFY(world.open());
        QTRY_VERIFY(world.learners.chooser());
        world.learners.chooser()->chooseRow(1);
        QCOMPARE(captionSuffix(), QStringLiteral("二"));
        world.learners.changeAction()->trigger();
        QVERIFY(world.learners.chooser());

        QVERIFY(runSql(defaultRecordPath(), QString(change).replace(QStringLiteral("chosen"), ids[1])));
        world.keeper.announceLearnersChanged();
        world.settle();
        QCOMPARE(world.keeper.learnerId(), learnerAfter == QStringLiteral("chosen") ? ids[1] : QString());
        QCOMPARE(captionSuffix(), suffixAfter);
        QVERIFY(world.learners.menuAction());
        QVERIFY(
            world.learners.menuAction()->text().endsWith(suffixAfter.isEmpty() ? defaultLearnerName() : suffixAfter));
        // The open chooser shows the learners as they are now.
        QVERIFY(world.learners.chooser());
        QStringList rows;
        for (int row = 0; row < world.learners.chooser()->nameList->count(); ++row)
            rows << world.learners.chooser()->nameList->item(row)->text();
        QCOMPARE(rows.contains(QStringLiteral("2番　二")), suffixAfter == QStringLiteral("二"));

        // Every roster learner gone: no menu, no chooser, as without a roster.
        QVERIFY(runSql(defaultRecordPath(), QStringLiteral("UPDATE learners SET hidden = 1 WHERE is_default = 0")));
        world.keeper.announceLearnersChanged();
        world.settle();
        QVERIFY(!world.learners.menuAction());
        QVERIFY(!world.learners.chooser() || !world.learners.chooser()->isVisible());
        QVERIFY(world.keeper.learnerId().isEmpty());
        QVERIFY(captionSuffix().isEmpty());
    }

    // 記録を消す in the record window clears the chosen learner's runs only;
    // the window and the weak words are theirs.
    void clearingClearsOnlyTheChosenLearner()
    {
        const QStringList ids = keepLearners(defaultRecordPath(), {QStringLiteral("一"), QStringLiteral("二")});
        MenuWorld world;
        QVERIFY(world.open());
        QTRY_VERIFY(world.learners.chooser());
        world.learners.chooser()->reject();
        world.play(10);  // the default learner's
        for (int row : {0, 1}) {
            world.learners.openChooser();
            world.learners.chooser()->chooseRow(row);
            world.play(60 + row);
            world.play(70 + row);
        }
        QCOMPARE(world.keeper.learnerId(), ids[1]);
        world.settle();

        auto window = std::unique_ptr<RecordWindow>(world.records.makeWindow(world.host));
        QCOMPARE(window->windowTitle(), QStringLiteral("学習の記録 − 二"));
        world.alerts.answers = {true};
        window->clearRecord();
        QTRY_VERIFY(window->clearButton->isEnabled());
        QCOMPARE(world.alerts.questions.size(), 1);
        world.settle();
        RecordStore store(defaultRecordPath(), QStringLiteral("check"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        QCOMPARE(store.runs(ids[1]).size(), 0u);
        QCOMPARE(store.runs(ids[0]).size(), 2u);
        QCOMPARE(store.runs().size(), 1u);
        QVERIFY(world.keeper.summaries().empty());
    }

    // The whole program without a roster: no chooser, no learner's menu, no
    // name in any caption, the default learner's record.
    void theProgramWithoutARoster()
    {
        {
            RecordStore store(defaultRecordPath(), QStringLiteral("plain"));
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
        }
        App app(QStringLiteral(WORDMILL_BUILD_DIR));
        app.start();
        auto *menu = dynamic_cast<FileDlg1 *>(app.switcher().current());
        QVERIFY(menu);
        QTRY_COMPARE(app.runKeeper().stage(), RunKeeper::Stage::Recording);
        QTest::qWait(100);
        QVERIFY(!shownWindow<LearnerChooser>());
        QVERIFY(!app.learnerMenu().menuAction());
        for (const QString &title : barTitles(*menu->menuBar()))
            QVERIFY2(!title.startsWith(QStringLiteral("学習者")), qPrintable(title));
        QVERIFY(menu->windowTitle().isEmpty());
        QVERIFY(app.runKeeper().learnerId().isEmpty());
    }

    // The whole program with a roster: the chooser once the menu is up, the
    // name in the menu's caption (alone: it has none of its own) and after
    // a screen's, the run kept under the learner chosen.
    void theProgramWithARoster()
    {
        const QStringList ids = keepLearners(defaultRecordPath(), {QStringLiteral("𠮷田　花子")});
        App app(QStringLiteral(WORDMILL_BUILD_DIR));
        app.start();
        auto *menu = dynamic_cast<FileDlg1 *>(app.switcher().current());
        QVERIFY(menu);
        QTRY_VERIFY(shownWindow<LearnerChooser>());
        LearnerChooser *chooser = shownWindow<LearnerChooser>();
        QCOMPARE(chooser->parentWidget(), menu);
        QTest::keyClick(chooser->nameList, Qt::Key_Return);
        QCOMPARE(app.runKeeper().learnerId(), ids[0]);
        QCOMPARE(menu->windowTitle(), QStringLiteral("𠮷田　花子"));
        QVERIFY(app.learnerMenu().menuAction());
        menu->Option2_Click(1);
        menu->Command4_Click();
        menu->Option1_Click(0);
        menu->Command5_Click();
        app.switcher().settle();
        auto *quiz = dynamic_cast<FormWindow *>(app.switcher().current());
        QVERIFY(quiz);
        QCOMPARE(quiz->windowTitle(), QStringLiteral("Quiz − 𠮷田　花子"));
        static_cast<TQuiz *>(quiz)->Command3_Click();  // Start: the run begins
        app.runKeeper().flush();
        RecordStore store(defaultRecordPath(), QStringLiteral("check"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        QCOMPARE(store.runs(ids[0]).size(), 1u);
        QCOMPARE(store.runs().size(), 0u);
    }
};

QTEST_MAIN(ChooserTest)
#include "test_chooser.moc"
