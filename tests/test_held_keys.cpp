// A key held down repeats; the repeats are not presses. The program's
// assembly makes every screen and every message box treat them so: a held
// Return or Enter never answers, steps or closes a box, a held Space never
// clicks a button, and a box that takes English drops held characters while
// editing keys still repeat.

#include "screens/TStudy.h"
#include "screens/TTest.h"
#include "screens/TestRules.h"
#include "frame/Alerts.h"
#include "app/App.h"
#include "frame/Geometry.h"
#include "frame/HeldKeys.h"
#include "support/Fakes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

using WordList = QList<QPair<QString, QString>>;

const WordList kThreeWords{{QStringLiteral("りんご"), QStringLiteral("apple")},
                           {QStringLiteral("ねこ"), QStringLiteral("cat")},
                           {QStringLiteral("日本"), QStringLiteral("Japan")}};

struct Key {
    Qt::Key code;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

const Key kReturn{Qt::Key_Return, QStringLiteral("\r")};
const Key kEnter{Qt::Key_Enter, QStringLiteral("\r"), Qt::KeypadModifier};
const Key kSpace{Qt::Key_Space, QStringLiteral(" ")};

Key keyFor(const QString &name)
{
    if (name == QLatin1String("Return"))
        return kReturn;
    if (name == QLatin1String("Enter"))
        return kEnter;
    if (name == QLatin1String("Space"))
        return kSpace;
    if (name == QLatin1String("Backspace"))
        return {Qt::Key_Backspace, QStringLiteral("\b")};
    if (name == QLatin1String("Delete"))
        return {Qt::Key_Delete, QStringLiteral("\x7f")};
    if (name == QLatin1String("Left"))
        return {Qt::Key_Left, QString()};
    const QChar ch = name.at(0);
    return {Qt::Key(ch.toUpper().unicode()), name};
}

// How the window system sends the repeats of a held key: marked as repeats,
// or unmarked, each release and press stamped with the same time (as an X
// server's repeats often reach the program under load).
enum class Repeats { Marked, Unmarked };

// The window system's clock, in milliseconds.
quint64 timeAfter(quint64 milliseconds)
{
    static quint64 now = 1000;
    now += milliseconds;
    return now;
}

void sendKey(QWidget *receiver, QEvent::Type type, const Key &key, bool repeat, quint64 time)
{
    QKeyEvent event(type, key.code, key.modifiers, key.text, repeat);
    event.setTimestamp(time);
    QApplication::sendEvent(receiver, &event);
}

// What the window system sends while a key is held past the first press:
// a release and a press for every repeat.
void repeatKey(QWidget *receiver, const Key &key, int repeats, Repeats how = Repeats::Marked)
{
    const QPointer<QWidget> alive(receiver);
    const bool marked = how == Repeats::Marked;
    for (int i = 0; i < repeats && alive; ++i) {
        const quint64 time = timeAfter(i == 0 ? 660 : 40);
        sendKey(receiver, QEvent::KeyRelease, key, marked, time);
        if (alive)
            sendKey(receiver, QEvent::KeyPress, key, marked, time);
    }
}

// A whole hold: the first press, its repeats, the final release.
void holdKey(QWidget *receiver, const Key &key, int repeats, Repeats how = Repeats::Marked)
{
    const QPointer<QWidget> alive(receiver);
    sendKey(receiver, QEvent::KeyPress, key, false, timeAfter(500));
    repeatKey(receiver, key, repeats, how);
    if (alive)
        sendKey(receiver, QEvent::KeyRelease, key, false, timeAfter(30));
}

}  // namespace

class TestHeldKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installFontSubstitutions();
        // The program's assembly, as it starts: whatever it sets up for
        // keys holds for every window made afterwards.
        app_ = std::make_unique<App>(QStringLiteral(WORDMILL_BUILD_DIR));
    }
    void cleanupTestCase() { app_.reset(); }

    void rule_data()
    {
        using HeldKeys::Target;
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("dropped");
        const int box = int(Target::WordBox), button = int(Target::Button), other = int(Target::Other);

        QTest::newRow("first Return") << int(Qt::Key_Return) << "\r" << false << box << false;
        QTest::newRow("first letter in a box") << int(Qt::Key_O) << "o" << false << box << false;
        QTest::newRow("first Space on a button") << int(Qt::Key_Space) << " " << false << button << false;
        QTest::newRow("Return in a box") << int(Qt::Key_Return) << "\r" << true << box << true;
        QTest::newRow("Return on a button") << int(Qt::Key_Return) << "\r" << true << button << true;
        QTest::newRow("Enter anywhere") << int(Qt::Key_Enter) << "\r" << true << other << true;
        QTest::newRow("F5 in a box") << int(Qt::Key_F5) << "" << true << box << true;
        QTest::newRow("F5 elsewhere") << int(Qt::Key_F5) << "" << true << other << true;
        QTest::newRow("first F5") << int(Qt::Key_F5) << "" << false << box << false;
        QTest::newRow("Space on a button") << int(Qt::Key_Space) << " " << true << button << true;
        QTest::newRow("Space in a box") << int(Qt::Key_Space) << " " << true << box << true;
        QTest::newRow("Space elsewhere") << int(Qt::Key_Space) << " " << true << other << false;
        QTest::newRow("letter in a box") << int(Qt::Key_O) << "o" << true << box << true;
        QTest::newRow("full-width letter in a box") << int(Qt::Key_unknown) << "ａ" << true << box << true;
        QTest::newRow("letter elsewhere") << int(Qt::Key_O) << "o" << true << other << false;
        QTest::newRow("letter on a button") << int(Qt::Key_O) << "o" << true << button << false;
        QTest::newRow("Backspace in a box") << int(Qt::Key_Backspace) << "\b" << true << box << false;
        QTest::newRow("Delete in a box") << int(Qt::Key_Delete) << "\x7f" << true << box << false;
        QTest::newRow("arrow in a box") << int(Qt::Key_Left) << "" << true << box << false;
        QTest::newRow("Ctrl+Z in a box") << int(Qt::Key_Z) << "\x1a" << true << box << false;
    }

    void rule()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, repeat);
        QFETCH(int, target);
        QFETCH(bool, dropped);
        QCOMPARE(HeldKeys::dropsPress(key, text, repeat, HeldKeys::Target(target)), dropped);
    }

    void unmarkedRepeat_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<quint64>("time");
        QTest::addColumn<int>("releasedKey");
        QTest::addColumn<quint64>("releaseTime");
        QTest::addColumn<bool>("repeat");
        const int ret = Qt::Key_Return, o = Qt::Key_O;
        QTest::newRow("same key, same time") << ret << quint64(5000) << ret << quint64(5000) << true;
        QTest::newRow("same key, a millisecond later") << ret << quint64(5001) << ret << quint64(5000) << false;
        QTest::newRow("a quick second press") << o << quint64(5090) << o << quint64(5000) << false;
        QTest::newRow("another key, same time") << o << quint64(5000) << ret << quint64(5000) << false;
        QTest::newRow("no time stamps") << ret << quint64(0) << ret << quint64(0) << false;
    }

    void unmarkedRepeat()
    {
        QFETCH(int, key);
        QFETCH(quint64, time);
        QFETCH(int, releasedKey);
        QFETCH(quint64, releaseTime);
        QFETCH(bool, repeat);
        QCOMPARE(HeldKeys::repeatsRelease(key, time, releasedKey, releaseTime), repeat);
    }

    void heldReturnAnswersOnce_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("marked");
        QTest::newRow("Return") << "Return" << true;
        QTest::newRow("Return, repeats unmarked") << "Return" << false;
        QTest::newRow("Enter of the number pad") << "Enter" << true;
        QTest::newRow("Enter of the number pad, repeats unmarked") << "Enter" << false;
    }

    // A word test answered with a key held two seconds: one answer, not
    // thirty; a deliberate press on an empty box still answers (a skip).
    void heldReturnAnswersOnce()
    {
        QFETCH(QString, key);
        QFETCH(bool, marked);
        const Repeats how = marked ? Repeats::Marked : Repeats::Unmarked;
        FakeWorld world;
        world.setWords(kThreeWords);
        TTest test(world.services);

        QTest::keyClicks(test.Text1, QStringLiteral("apple"));
        holdKey(test.Text1, keyFor(key), 40, how);
        QCOMPARE(test.wordIndex(), 2);
        QCOMPARE(test.correctCount(), 1);
        QVERIFY(test.Label6[1]->isHidden());
        QCOMPARE(world.player.played, QStringList{QStringLiteral("OK.mp3")});

        holdKey(test.Text1, keyFor(key), 0);
        QCOMPARE(test.wordIndex(), 3);
        QCOMPARE(test.Label6[1]->text(), QStringLiteral("×  cat"));

        // Repeats that reach the box once the score is shown do nothing.
        QTest::keyClicks(test.Text1, QStringLiteral("Japan"));
        holdKey(test.Text1, keyFor(key), 10, how);
        QCOMPARE(world.alerts.messages, QStringList{TestRules::scoreMessage(66)});
        QCOMPARE(world.player.played.size(), 3);
    }

    void heldKeysInAWordBox_data()
    {
        QTest::addColumn<QString>("typed");  // deliberately, key by key
        QTest::addColumn<QString>("held");   // then held through 12 repeats
        QTest::addColumn<QString>("left");   // the box afterwards
        QTest::addColumn<QStringList>("cues");
        QTest::addColumn<bool>("marked");

        // A held "o" must not complete "too" and then run on into the wipe.
        QTest::newRow("a letter") << "to"
                                  << "o"
                                  << "too" << QStringList{"OK.mp3"} << true;
        QTest::newRow("a letter, repeats unmarked") << "to"
                                                    << "o"
                                                    << "too" << QStringList{"OK.mp3"} << false;
        QTest::newRow("a letter, no copy") << "t"
                                           << "x"
                                           << "tx" << QStringList{} << true;
        QTest::newRow("a capital") << "t"
                                   << "O"
                                   << "tO" << QStringList{} << true;
        QTest::newRow("a space") << "t"
                                 << "Space"
                                 << "t " << QStringList{} << true;
        QTest::newRow("an apostrophe") << "t"
                                       << "'"
                                       << "t'" << QStringList{} << true;
        // Editing keys repeat as ever.
        QTest::newRow("Backspace") << "xyzw"
                                   << "Backspace"
                                   << "" << QStringList{} << true;
        QTest::newRow("Backspace, repeats unmarked") << "xyzw"
                                                     << "Backspace"
                                                     << "" << QStringList{} << false;
        QTest::newRow("Left, then typing") << "ab"
                                           << "Left"
                                           << "oab" << QStringList{} << true;
    }

    void heldKeysInAWordBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, held);
        QFETCH(QString, left);
        QFETCH(QStringList, cues);
        QFETCH(bool, marked);
        FakeWorld world;
        world.setWords({{QStringLiteral("～も"), QStringLiteral("too")}});
        TStudy study(world.services);

        QTest::keyClicks(study.Text1, typed);
        holdKey(study.Text1, keyFor(held), 12, marked ? Repeats::Marked : Repeats::Unmarked);
        if (held == QLatin1String("Left"))
            QTest::keyClicks(study.Text1, QStringLiteral("o"));  // typed where the cursor went

        // A completed copy empties the box and shows the word afresh.
        QCOMPARE(world.player.played, cues);
        QCOMPARE(study.Text1->text(), cues.isEmpty() ? left : QString());
        QCOMPARE(world.alerts.beeps, 0);
    }

    // Two quick deliberate presses are two presses.
    void quickPressesCountTwice()
    {
        FakeWorld world;
        world.setWords(kThreeWords);
        TTest test(world.services);
        sendKey(test.Text1, QEvent::KeyPress, kReturn, false, timeAfter(500));
        sendKey(test.Text1, QEvent::KeyRelease, kReturn, false, timeAfter(60));
        sendKey(test.Text1, QEvent::KeyPress, kReturn, false, timeAfter(60));
        QCOMPARE(test.wordIndex(), 3);

        FakeWorld practice;
        practice.setWords({{QStringLiteral("～も"), QStringLiteral("too")}});
        TStudy study(practice.services);
        const Key o = keyFor(QStringLiteral("o"));
        QTest::keyClicks(study.Text1, QStringLiteral("t"));
        sendKey(study.Text1, QEvent::KeyPress, o, false, timeAfter(500));
        sendKey(study.Text1, QEvent::KeyRelease, o, false, timeAfter(50));
        sendKey(study.Text1, QEvent::KeyPress, o, false, timeAfter(50));
        QVERIFY(study.Text1->text().isEmpty());  // "too" typed and copied
        QCOMPARE(practice.player.played, QStringList{QStringLiteral("OK.mp3")});
    }

    // The word test's box refuses the 7 with a hint: held, one hint.
    void heldSevenHintsOnce()
    {
        FakeWorld world;
        world.setWords(kThreeWords);
        TTest test(world.services);
        QTest::keyClicks(test.Text1, QStringLiteral("ap"));
        holdKey(test.Text1, keyFor(QStringLiteral("7")), 10);
        QCOMPARE(world.alerts.messages.size(), 1);
        QCOMPARE(test.Text1->text(), QStringLiteral("ap"));
    }

    void heldSpaceClicksOnce_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::newRow("repeats marked") << true;
        QTest::newRow("repeats unmarked") << false;
    }

    // A held Space clicks a button once.
    void heldSpaceClicksOnce()
    {
        QFETCH(bool, marked);
        const Repeats how = marked ? Repeats::Marked : Repeats::Unmarked;
        FakeWorld world;
        world.setWords(kThreeWords);
        TTest test(world.services);
        test.show();
        test.Command1->setFocus();
        holdKey(test.Command1, kSpace, 20, how);
        QCOMPARE(test.wordIndex(), 2);
        repeatKey(test.Command1, kSpace, 20, how);
        QCOMPARE(test.wordIndex(), 2);
    }

    void heldKeysLeaveAMessageBoxOpen_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("toButton");  // to its OK button, else to the box
        QTest::newRow("Return to the box") << "Return" << false;
        QTest::newRow("Return to its button") << "Return" << true;
        QTest::newRow("Enter to the box") << "Enter" << false;
        QTest::newRow("Enter to its button") << "Enter" << true;
        QTest::newRow("Space to its button") << "Space" << true;
        QTest::newRow("Return to its button, repeats unmarked") << "Return, unmarked" << true;
    }

    // The key that answered the last word is still held when the score box
    // opens: its repeats must not close the box before the learner has read
    // it. A fresh press does.
    void heldKeysLeaveAMessageBoxOpen()
    {
        QFETCH(QString, key);
        QFETCH(bool, toButton);
        QtAlerts alerts;
        bool openAfterRepeats = false;
        bool closedByPress = false;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            const QPointer<QMessageBox> open(box);
            QWidget *receiver = toButton ? static_cast<QWidget *>(box->button(QMessageBox::Ok)) : box;
            const bool unmarked = key.endsWith(QLatin1String(", unmarked"));
            const QString name = key.section(u',', 0, 0);
            repeatKey(receiver, keyFor(name), 30, unmarked ? Repeats::Unmarked : Repeats::Marked);
            openAfterRepeats = open && open->isVisible();
            if (!open)
                return;
            holdKey(receiver, keyFor(name), 0);
            closedByPress = !open || !open->isVisible();
        });
        // However the test goes, the box is closed in the end.
        QTimer::singleShot(3000, [&] { alerts.closeAll(); });
        alerts.message(TestRules::scoreMessage(66));
        QVERIFY(openAfterRepeats);
        QVERIFY(closedByPress);
    }

private:
    std::unique_ptr<App> app_;
};

QTEST_MAIN(TestHeldKeys)
#include "test_held_keys.moc"
