// The score and the two verdict texts, and what the verdict does afterwards.

#include "screens/Verdict.h"
#include "support/Fakes.h"

#include <QtTest>

namespace {

QString failText(const QString &scoreText)
{
    return QStringLiteral("あなたは＜＜＜＜ ") + scoreText
           + QStringLiteral(" 点 ＞＞＞＞です\r"
                            "\r"
                            "＊＊＊ もう一度練習して下さい。 ＊＊＊");
}

QString passText(const QString &scoreText)
{
    return QStringLiteral("あなたは＜＜＜＜ ") + scoreText
           + QStringLiteral(" 点 ＞＞＞＞点です\r"
                            "\r"
                            "＊＊＊＊＊＊＊ 合格です ＊＊＊＊＊＊＊\r"
                            "\r"
                            " §§§§  次は単語のテストです §§§§  ");
}

// Notes how many boxes had been shown when the menu was asked for.
class OrderNavigator final : public Navigator {
public:
    explicit OrderNavigator(const RecordingAlerts &alerts) : alerts_(alerts) {}
    void showMenu() override { menuAfterBoxes << static_cast<int>(alerts_.messages.size()); }
    bool hasMode(int) const override { return true; }
    void showMode(int) override { ++otherRequests; }
    void quit() override { ++otherRequests; }

    QList<int> menuAfterBoxes;
    int otherRequests = 0;

private:
    const RecordingAlerts &alerts_;
};

}  // namespace

class TestVerdict : public QObject {
    Q_OBJECT

private slots:
    void scoreAndMessage_data();
    void scoreAndMessage();
    void messagesUseSingleCrLineBreaks();
    void showsTheBoxThenTheMenuWithoutReleasingThePlayer();
};

// Each row gives the right answers, the questions asked, the expected score and the expected text;
// the text's score field is the number with one leading space (" 0", " 80", " 100").
void TestVerdict::scoreAndMessage_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("message");

    // 24 of 30 is exactly 80, well above the mark.
    QTest::newRow("24 of 30 passes") << 24 << 30 << 80 << passText(QStringLiteral(" 80"));
    // 23 of 30 is 76.66…, so the score is cut down to 76.
    QTest::newRow("23 of 30 fails") << 23 << 30 << 76 << failText(QStringLiteral(" 76"));
    // 19 of 24 is 79.16…, giving 79, the lowest score that gets the pass text.
    QTest::newRow("19 of 24 is the pass mark") << 19 << 24 << 79 << passText(QStringLiteral(" 79"));
    // 11 of 14 is 78.57…, cut down to 78, which still fails.
    QTest::newRow("11 of 14 is one short") << 11 << 14 << 78 << failText(QStringLiteral(" 78"));
    QTest::newRow("15 of 19 is one short") << 15 << 19 << 78 << failText(QStringLiteral(" 78"));
    QTest::newRow("none right") << 0 << 44 << 0 << failText(QStringLiteral(" 0"));
    QTest::newRow("all right") << 44 << 44 << 100 << passText(QStringLiteral(" 100"));
    QTest::newRow("all of one right") << 1 << 1 << 100 << passText(QStringLiteral(" 100"));
    // 29 * 100 / 50 would be exactly 58. The expected 57 holds only if 29 / 50 is taken first as a
    // floating-point 0.5799…, then multiplied by 100 and cut down.
    QTest::newRow("29 of 50 rounds down after the division") << 29 << 50 << 57 << failText(QStringLiteral(" 57"));
    // With no questions asked the score must come out 0, not a division by zero.
    QTest::newRow("nothing asked") << 0 << 0 << 0 << failText(QStringLiteral(" 0"));
}

void TestVerdict::scoreAndMessage()
{
    QFETCH(int, right);
    QFETCH(int, total);
    QFETCH(int, score);
    QFETCH(QString, message);

    QCOMPARE(verdictScore(right, total), score);
    QCOMPARE(verdictMessage(score), message);
}

void TestVerdict::messagesUseSingleCrLineBreaks()
{
    // 78 and 79 sit on either side of the pass mark, so both texts are checked.
    const QString fail = verdictMessage(78);
    const QString pass = verdictMessage(79);
    QVERIFY(!fail.contains(QLatin1Char('\n')));
    QVERIFY(!pass.contains(QLatin1Char('\n')));
    QCOMPARE(fail.split(QLatin1Char('\r')),
             QStringList({QStringLiteral("あなたは＜＜＜＜  78 点 ＞＞＞＞です"), QString(),
                          QStringLiteral("＊＊＊ もう一度練習して下さい。 ＊＊＊")}));
    const QStringList passLines = pass.split(QLatin1Char('\r'));
    // The pass text has five lines: the score line, a blank, the pass banner, a blank and the
    // closing line.
    QCOMPARE(passLines.size(), 5);
    QCOMPARE(passLines[0], QStringLiteral("あなたは＜＜＜＜  79 点 ＞＞＞＞点です"));
    QVERIFY(passLines[1].isEmpty());
    QVERIFY(passLines[3].isEmpty());
    // One blank before, two after.
    QVERIFY(passLines[4].startsWith(QStringLiteral(" §")));
    QVERIFY(passLines[4].endsWith(QStringLiteral("§  ")));
    // Four section signs on each side of the closing line.
    QCOMPARE(passLines[4].count(QChar(0x00A7)), 8);
}

void TestVerdict::showsTheBoxThenTheMenuWithoutReleasingThePlayer()
{
    FakeWorld world;
    OrderNavigator nav(world.alerts);
    // The world's own parts, with this navigator in place of the world's, so the order of the box
    // and the menu can be seen.
    Services services{world.lesson, world.player, world.alerts, world.random, nav, world.services.appDir};

    ShowVerdict(24, 30, services);

    QCOMPARE(world.alerts.messages, QStringList{passText(QStringLiteral(" 80"))});
    // The menu was asked for once, with one box already shown.
    QCOMPARE(nav.menuAfterBoxes, QList<int>{1});
    QCOMPARE(nav.otherRequests, 0);
    // The verdict leaves the player untouched.
    QVERIFY(world.player.calls.isEmpty());
}

QTEST_GUILESS_MAIN(TestVerdict)
#include "test_verdict.moc"
