// Every button a learner sees takes a click on its whole face: in each state
// of the menu and of the five screens, the widget under each corner of every
// visible button, and under every point of a grid over its face, is that
// button. (Corners alone miss a control lying over the middle of an edge.) A
// button cut to give way to another counts by the part of it that shows.

#include "screens/Flash.h"
#include "screens/TMACHI.h"
#include "screens/TQuiz.h"
#include "screens/TStudy.h"
#include "screens/TTest.h"
#include "screens/FileDlg1.h"
#include "frame/Geometry.h"
#include "support/Fakes.h"

#include <QAbstractButton>
#include <QBitmap>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The points of a face looked at: its four corners and a grid of 4 px.
QList<QPoint> probePoints(const QRect &face)
{
    QList<QPoint> points{face.topLeft(), face.topRight(), face.bottomLeft(), face.bottomRight()};
    for (int y = face.top(); y <= face.bottom(); y += 4)
        for (int x = face.left(); x <= face.right(); x += 4)
            points << QPoint(x, y);
    return points;
}

// What lies over a visible button, one line for each control that covers
// part of it, at the first point where it does. Buttons in `exempt` are not
// looked at.
QStringList coveredButtons(QWidget *surface, const QList<QAbstractButton *> &exempt = {})
{
    QStringList covered;
    const QList<QAbstractButton *> buttons = surface->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (!button->isVisibleTo(surface) || exempt.contains(button))
            continue;
        const QRegion shape = button->mask().isEmpty() ? QRegion(button->rect()) : button->mask();
        QList<QWidget *> coverers;
        for (const QPoint probe : probePoints(shape.boundingRect())) {
            if (!shape.contains(probe))
                continue;
            const QPoint point = button->mapTo(surface, probe);
            QWidget *under = surface->childAt(point);
            if (under == button || button->isAncestorOf(under) || coverers.contains(under))
                continue;
            coverers << under;
            const auto name = [](const QWidget *w) {
                if (!w)
                    return QStringLiteral("nothing");
                const auto *b = qobject_cast<const QAbstractButton *>(w);
                return QStringLiteral("%1 \"%2\"")
                    .arg(QString::fromLatin1(w->metaObject()->className()), b ? b->text() : QString());
            };
            covered << QStringLiteral("%1 (tooltip \"%2\") at (%3, %4): %5")
                           .arg(name(button), button->toolTip())
                           .arg(point.x())
                           .arg(point.y())
                           .arg(name(under));
        }
    }
    return covered;
}

QList<QPair<QString, QString>> threeWords()
{
    return {{QStringLiteral("犬"), QStringLiteral("dog")},
            {QStringLiteral("ねこ"), QStringLiteral("cat")},
            {QStringLiteral("本"), QStringLiteral("book")}};
}

}  // namespace

class TestOverlaps : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }

    void everyButtonIsOnTopInEveryState_data();
    void everyButtonIsOnTopInEveryState();
    void gameReturnButtonGivesWayToStartOnlyWhileThePanelShows();
};

// A screen brought into one state; `exempt` lists buttons allowed to lie
// under another control there.
struct ScreenState {
    std::unique_ptr<QWidget> window;
    QWidget *surface = nullptr;
    QList<QAbstractButton *> exempt;
};

using StateMaker = std::function<ScreenState(FakeWorld &)>;
Q_DECLARE_METATYPE(StateMaker)

namespace {

template <typename Screen>
ScreenState stateOf(std::unique_ptr<Screen> screen, const std::function<void(Screen &)> &step = {})
{
    if (step)
        step(*screen);
    ScreenState state;
    state.surface = screen->surface();
    state.window = std::move(screen);
    return state;
}

}  // namespace

void TestOverlaps::everyButtonIsOnTopInEveryState_data()
{
    QTest::addColumn<StateMaker>("make");

    static MenuMemory memory;
    QTest::newRow("menu, modes") << StateMaker(
        [](FakeWorld &w) { return stateOf(std::make_unique<FileDlg1>(w.services, memory)); });
    QTest::newRow("menu, lessons") << StateMaker([](FakeWorld &w) {
        return stateOf<FileDlg1>(std::make_unique<FileDlg1>(w.services, memory), [](FileDlg1 &m) {
            m.Option2[1]->click();
            m.Command4->click();
        });
    });

    QTest::newRow("practice") << StateMaker([](FakeWorld &w) { return stateOf(std::make_unique<TStudy>(w.services)); });
    QTest::newRow("practice, spelling hidden") << StateMaker([](FakeWorld &w) {
        return stateOf<TStudy>(std::make_unique<TStudy>(w.services), [](TStudy &s) { s.Command4_Click(); });
    });

    QTest::newRow("test") << StateMaker([](FakeWorld &w) { return stateOf(std::make_unique<TTest>(w.services)); });
    QTest::newRow("test, finished") << StateMaker([](FakeWorld &w) {
        return stateOf<TTest>(std::make_unique<TTest>(w.services), [](TTest &t) {
            for (int i = 0; i < 3; ++i)
                t.Command1_Click();
        });
    });

    // By ear, with every word's recording in a folder of its own: the hint
    // beside the speaker button shows.
    QTest::newRow("test by ear") << StateMaker([](FakeWorld &w) {
        static QTemporaryDir recordings;
        for (const auto &[meaning, spelling] : threeWords()) {
            QFile file(recordings.filePath(spelling + QStringLiteral(".mp3")));
            file.open(QIODevice::WriteOnly);
        }
        w.lesson.SoundDir = recordings.path() + QLatin1Char('/');
        return stateOf(std::make_unique<TTest>(w.services, true));
    });
    QTest::newRow("flash, start panel") << StateMaker(
        [](FakeWorld &w) { return stateOf(std::make_unique<Flash>(w.services)); });
    QTest::newRow("flash, cards") << StateMaker([](FakeWorld &w) {
        return stateOf<Flash>(std::make_unique<Flash>(w.services), [](Flash &f) { f.Command1_Click(); });
    });

    QTest::newRow("quiz, start panel") << StateMaker([](FakeWorld &w) {
        auto quiz = std::make_unique<TQuiz>(w.services);
        // The letter keys that stand out of the start panel are left as
        // they are laid out.
        QList<QAbstractButton *> letters(quiz->Command1.begin(), quiz->Command1.end());
        ScreenState state = stateOf(std::move(quiz));
        state.exempt = letters;
        return state;
    });
    QTest::newRow("quiz, question") << StateMaker([](FakeWorld &w) {
        return stateOf<TQuiz>(std::make_unique<TQuiz>(w.services), [](TQuiz &q) { q.Command3_Click(); });
    });
    QTest::newRow("quiz, answered") << StateMaker([](FakeWorld &w) {
        return stateOf<TQuiz>(std::make_unique<TQuiz>(w.services), [](TQuiz &q) {
            q.Command3_Click();
            q.Command1_Click(0);
        });
    });

    QTest::newRow("game, start panel") << StateMaker(
        [](FakeWorld &w) { return stateOf(std::make_unique<TMACHI>(w.services)); });
    QTest::newRow("game, word") << StateMaker([](FakeWorld &w) {
        return stateOf<TMACHI>(std::make_unique<TMACHI>(w.services), [](TMACHI &g) { g.Command2_Click(); });
    });
    QTest::newRow("game, answered") << StateMaker([](FakeWorld &w) {
        return stateOf<TMACHI>(std::make_unique<TMACHI>(w.services), [](TMACHI &g) {
            g.Command2_Click();
            g.Label1_Click(0);
        });
    });
    QTest::newRow("game, revealed") << StateMaker([](FakeWorld &w) {
        return stateOf<TMACHI>(std::make_unique<TMACHI>(w.services), [](TMACHI &g) {
            g.Command2_Click();
            for (int i = 0; i < g.secondsPerQuestion(); ++i)
                g.Timer1_Timer();
        });
    });
}

void TestOverlaps::everyButtonIsOnTopInEveryState()
{
    QFETCH(StateMaker, make);
    FakeWorld world;
    world.setWords(threeWords());
    const ScreenState state = make(world);
    const QStringList covered = coveredButtons(state.surface, state.exempt);
    QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QLatin1Char('\n'))));
}

void TestOverlaps::gameReturnButtonGivesWayToStartOnlyWhileThePanelShows()
{
    FakeWorld world;
    world.setWords(threeWords());
    TMACHI game(world.services);
    QWidget *form = game.surface();
    const QRect start(game.Command2->mapTo(form, QPoint()), game.Command2->size());
    const QRect back = game.Command1->geometry();
    const QRect overlap = start.intersected(back);
    QVERIFY2(!overlap.isEmpty(), "the return button lies over part of Start in this layout");

    // While the panel shows, Start takes the whole overlap; below Start the
    // return button still shows and takes clicks.
    QCOMPARE(form->childAt(overlap.topLeft()), game.Command2);
    QCOMPARE(form->childAt(overlap.bottomRight()), game.Command2);
    const QPoint strip(back.center().x(), back.bottom());
    QVERIFY(!start.contains(strip));
    QCOMPARE(form->childAt(strip), game.Command1);

    // Once the panel is gone the return button is whole.
    game.Command2_Click();
    QVERIFY(game.Command1->mask().isEmpty());
    QCOMPARE(form->childAt(overlap.topLeft()), game.Command1);
    QCOMPARE(form->childAt(back.center()), game.Command1);
}

QTEST_MAIN(TestOverlaps)
#include "test_overlaps.moc"
