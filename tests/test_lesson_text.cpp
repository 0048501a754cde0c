// Lesson text is shown as written: a meaning that looks like markup ("<b>x</b>")
// or holds "<" and "&" is drawn character for character on every screen that
// shows lesson text, never taken as formatting.

#include "screens/Flash.h"
#include "screens/TMACHI.h"
#include "screens/TQuiz.h"
#include "screens/TStudy.h"
#include "screens/TTest.h"
#include "frame/Controls.h"
#include "frame/Geometry.h"
#include "support/Fakes.h"

#include <QAccessible>
#include <QLabel>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kMarkup = QStringLiteral("<b>x</b>");
const QString kSigns = QStringLiteral("a < b & c");

// What a learner reads in each label that shows: the label's text as the
// accessibility tree gives it, which is the text as drawn.
QStringList textsShown(QWidget *screen)
{
    QStringList shown;
    const QList<QLabel *> labels = screen->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (!label->isVisibleTo(screen) || label->text().isEmpty())
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(label);
        shown << (face ? face->text(QAccessible::Name) : QString());
    }
    return shown;
}

// A screen over the fakes and the steps that bring its next word on show.
struct Screen {
    std::unique_ptr<QWidget> widget;
    std::function<void()> start;
    std::function<void()> step;
};

Screen makeScreen(const QString &mode, Services &services)
{
    if (mode == QLatin1String("practice")) {
        auto *s = new TStudy(services);
        return {std::unique_ptr<QWidget>(s), [] {}, [s] { s->Picture2_Click(); }};
    }
    if (mode == QLatin1String("test")) {
        auto *s = new TTest(services);
        return {std::unique_ptr<QWidget>(s), [] {}, [s] { s->Command1_Click(); }};
    }
    if (mode == QLatin1String("flash")) {
        auto *s = new Flash(services);
        return {std::unique_ptr<QWidget>(s), [s] { s->Command1_Click(); }, [s] { s->Timer1_Timer(); }};
    }
    if (mode == QLatin1String("quiz")) {
        auto *s = new TQuiz(services);
        return {std::unique_ptr<QWidget>(s), [s] { s->Command3_Click(); }, [s] { s->Timer1_Timer(); }};
    }
    auto *s = new TMACHI(services);
    return {std::unique_ptr<QWidget>(s), [s] { s->Command2_Click(); }, [s] { s->Timer1_Timer(); }};
}

}  // namespace

class TestLessonText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }

    void meaningsAreShownAsWritten_data()
    {
        QTest::addColumn<QString>("mode");
        for (const char *mode : {"practice", "test", "flash", "quiz", "game"})
            QTest::newRow(mode) << QString::fromLatin1(mode);
    }

    // Each word comes on show in turn; every label that shows a meaning
    // shows all of its characters.
    void meaningsAreShownAsWritten()
    {
        QFETCH(QString, mode);
        FakeWorld world;
        world.setWords({{kMarkup, QStringLiteral("cat")}, {kSigns, QStringLiteral("dog")}});
        Screen screen = makeScreen(mode, world.services);
        screen.start();

        QSet<QString> seen;
        for (int steps = 0; steps < 20 && world.alerts.messages.isEmpty() && world.nav.requests.isEmpty(); ++steps) {
            const QStringList shown = textsShown(screen.widget.get());
            seen.unite(QSet<QString>(shown.begin(), shown.end()));
            screen.step();
        }
        QVERIFY2(seen.contains(kMarkup), qPrintable(QStringList(seen.values()).join(u'|')));
        QVERIFY2(seen.contains(kSigns), qPrintable(QStringList(seen.values()).join(u'|')));
        QVERIFY(!seen.contains(QStringLiteral("x")));
    }

    // The list entries of the practice and the results of the test are
    // lesson text too.
    void listEntriesAreShownAsWritten()
    {
        FakeWorld world;
        world.setWords(
            {{QStringLiteral("意味"), QStringLiteral("<i>a</i>")}, {QStringLiteral("次"), QStringLiteral("b&amp;")}});
        TStudy study(world.services);
        study.Picture2_Click();
        QStringList entries;
        for (QLabel *slot : study.Label7)
            if (!slot->isHidden())
                entries << QAccessible::queryAccessibleInterface(slot)->text(QAccessible::Name);
        QCOMPARE(entries, QStringList({QStringLiteral("<i>a</i>"), QStringLiteral("b&amp;")}));

        TTest test(world.services);
        test.Command1_Click();
        QCOMPARE(QAccessible::queryAccessibleInterface(test.Label6[0])->text(QAccessible::Name),
                 QStringLiteral("×  <i>a</i>"));
    }

    // The rule holds for every label the screens make.
    void labelsTakeTextAsItIs()
    {
        QWidget parent;
        QLabel *label = makeLabel(&parent, kMarkup, QRect(0, 0, 200, 40), Qt::black, QFont());
        QLabel reference(QStringLiteral("x"));
        reference.setFont(label->font());
        QVERIFY(label->sizeHint().width() > reference.sizeHint().width() * 3);
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), kMarkup);
    }
};

QTEST_MAIN(TestLessonText)
#include "test_lesson_text.moc"
