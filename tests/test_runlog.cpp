// What each exercise screen reports to the run log: the start of a run, every
// judged answer (time-outs and overlong copies as wrong, copies made with the
// spelling on show as copied), and the end with the score shown. How a run
// is left is reported as test_leaving shows for every screen.

#include "screens/Flash.h"
#include "screens/TMACHI.h"
#include "screens/TQuiz.h"
#include "screens/TStudy.h"
#include "screens/TTest.h"
#include "support/Fakes.h"

#include <QLineEdit>
#include <QtTest>

class TestRunLog : public QObject {
    Q_OBJECT

private:
    // Two words; the random source's zero keeps their order and makes the
    // quiz hide each word's first letter.
    static void twoWords(FakeWorld &world)
    {
        world.setWords(
            {{QStringLiteral("りんご"), QStringLiteral("apple")}, {QStringLiteral("ねこ"), QStringLiteral("cat")}});
        world.lesson.LessonKey = QStringLiteral("N1.dat");
    }

private slots:
    void quizCountsATimeOutAsWrongAndReportsTheVerdictScore()
    {
        FakeWorld world;
        twoWords(world);
        TQuiz quiz(world.services);
        quiz.Command3_Click();
        quiz.Command1_Click(0);                   // A: the hidden letter of "apple"
        for (int tick = 0; tick < 3 + 3; ++tick)  // the pause, then "cat" runs out of time
            quiz.Timer1_Timer();
        QCOMPARE(world.runLog.lines,
                 QStringList({"start 3 N1.dat", "answer apple right", "answer cat wrong", "finished 50"}));
    }

    // A cue that cannot play beeps in its place; the answer is judged and
    // kept all the same.
    void quizPressWhoseCueCannotPlayIsStillReported()
    {
        FakeWorld world;
        twoWords(world);
        world.player.missing.insert(QStringLiteral("OK.mp3"));
        world.player.missing.insert(QStringLiteral("no.mp3"));
        TQuiz quiz(world.services);
        quiz.Command3_Click();
        quiz.Command1_Click(0);
        QCOMPARE(world.alerts.beeps, 1);
        QCOMPARE(world.runLog.lines.size(), 2);
        QVERIFY2(world.runLog.lines.at(1).startsWith(QStringLiteral("answer apple ")),
                 qPrintable(world.runLog.lines.at(1)));
    }

    void gameCountsTheRevealAsWrong()
    {
        FakeWorld world;
        twoWords(world);
        TMACHI game(world.services);
        game.Command2_Click();
        for (int tick = 0; tick < 60 && !world.runLog.lines.last().startsWith(QStringLiteral("finished")); ++tick)
            game.Timer1_Timer();
        QCOMPARE(world.runLog.lines,
                 QStringList({"start 4 N1.dat", "answer apple wrong", "answer cat wrong", "finished 0"}));
    }

    void testReportsEachAnswerAndItsScoreThenAFreshRun()
    {
        FakeWorld world;
        twoWords(world);
        TTest test(world.services);
        test.Text1->setText(QStringLiteral("apple"));
        test.Command1_Click();
        test.Text1->setText(QStringLiteral("dog"));
        test.Command1_Click();
        test.Command5_Click();
        test.Command3_Click();
        QCOMPARE(world.runLog.lines, QStringList({"start 1 N1.dat", "answer apple right", "answer cat wrong",
                                                  "finished 50", "start 1 N1.dat", "left return"}));
    }

    void practiceTellsCopiedFromRecalledAndOverlong()
    {
        FakeWorld world;
        twoWords(world);
        TStudy practice(world.services);
        practice.Text1->setText(QStringLiteral("apple"));  // spelling on show
        practice.Command4_Click();                         // spelling hidden
        practice.Text1->setText(QStringLiteral("apple"));
        practice.Picture2_Click();
        practice.Command4_Click();
        practice.Text1->setText(QStringLiteral("catty"));  // two longer: wiped
        practice.Picture2_Click();                         // past the last word
        QCOMPARE(world.runLog.lines, QStringList({"start 0 N1.dat", "answer apple copied", "answer apple right",
                                                  "answer cat wrong", "finished -"}));
    }

    void flashReportsEveryCardSeen()
    {
        FakeWorld world;
        twoWords(world);
        Flash flash(world.services);
        flash.Command1_Click();
        flash.Timer1_Timer();
        flash.Timer1_Timer();
        QCOMPARE(world.runLog.lines,
                 QStringList({"start 2 N1.dat", "answer apple seen", "answer cat seen", "finished -"}));
    }
};

QTEST_MAIN(TestRunLog)
#include "test_runlog.moc"
