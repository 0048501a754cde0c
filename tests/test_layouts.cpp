// The menu and the five screens as they open, against the reference table of
// their layouts (support/Layouts.h): every control where the table has it,
// with its text, tooltip and font, and no control the table does not know.
// Beside it, checks that hold whatever the table says: nothing reaches out of
// its window but the controls drawn that way.

#include "core/MenuTables.h"
#include "frame/Geometry.h"
#include "support/Fakes.h"
#include "support/Layouts.h"
#include "support/ScreenControls.h"

#include <QAction>
#include <QApplication>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Labels, every QAbstractButton kind and line edits give their shown text; any other widget gives
// an empty string, so a table row with a text never matches a control of another kind.
QString textOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *box = qobject_cast<const QLineEdit *>(widget))
        return box->text();
    return {};
}

// Formats a rectangle as position and size, e.g. QRect(8, 16, 120, 24) gives "(8, 16, 120 × 24)",
// so a mismatch shows both whole rectangles side by side.
QString rectText(const QRect &r)
{
    return QStringLiteral("(%1, %2, %3 × %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// How the control differs from its row of the table; empty when it does not.
QStringList differences(const ControlLayout &row, QWidget *control, const QHash<QWidget *, QString> &names,
                        QWidget *surface, bool sizedToText)
{
    // Every mismatch becomes one line here, so one call reports all of a control's differences
    // instead of stopping at the first.
    QStringList found;
    // Compares the formatted strings rather than the values, so the message can quote both sides
    // as they read.
    const auto differ = [&](const char *what, const QString &is, const QString &should) {
        if (is != should)
            found << QStringLiteral("%1 %2: %3, the table has %4").arg(row.name, QLatin1String(what), is, should);
    };
    // A control placed directly on the surface reads as an empty parent name, and table rows give
    // an empty parent for such controls.
    differ("lies on", control->parentWidget() == surface ? QString() : names.value(control->parentWidget()),
           row.parent);
    if (sizedToText) {
        // Sized by its own text in the font at hand: the corner is the
        // layout's, the size the text's.
        const auto at = [](QPoint p) { return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y()); };
        // Only the corner is taken from the table here; the size is checked against the control's
        // own sizeHint, which depends on the font in use.
        differ("stands at", at(control->pos()), at(row.rect.topLeft()));
        differ("sized to its text", rectText(control->geometry()),
               rectText(QRect(control->pos(), control->sizeHint())));
    } else {
        // Every other control must match the table's rectangle exactly, position and size alike.
        differ("geometry", rectText(control->geometry()), rectText(row.rect));
    }
    // Only rows that give a text have it compared; rows without one leave the control's text
    // unchecked.
    if (row.text)
        differ("text", textOf(control), *row.text);
    // The tooltip is always compared, so a row with an empty tooltip requires the control to have
    // none.
    differ("tooltip", control->toolTip(), row.toolTip);
    const QFont font = control->font();
    // The family is written out only when it differs from the application's default, so rows can
    // leave it empty for the toolkit font. For example, the default family at 12 px bold formats
    // as " 12 px bold". QFont::pixelSize() is -1 for a font sized in points.
    const QString toolkitFamily = QApplication::font().family();
    differ("font",
           QStringLiteral("%1 %2 px%3")
               .arg(font.family() == toolkitFamily ? QString() : font.family())
               .arg(font.pixelSize())
               .arg(font.bold() ? " bold" : ""),
           QStringLiteral("%1 %2 px%3").arg(row.font.family).arg(row.font.pixels).arg(row.font.bold ? " bold" : ""));
    return found;
}

using ScreenMaker = std::function<std::unique_ptr<FormWindow>(FakeWorld &)>;

}  // namespace

// QTest::addColumn and QFETCH can only carry types registered with the meta-type system, so both
// the maker and the layout pointer are declared here.
Q_DECLARE_METATYPE(ScreenMaker)
Q_DECLARE_METATYPE(const ScreenLayout *)

class TestLayouts : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test function, so the substitutions are in place before any
    // screen is built.
    void initTestCase() { installFontSubstitutions(); }

    void screens_data();
    // Each test's data function reuses screens_data, so all three checks run over the same seven
    // screens.
    void everyControlWhereTheTableHasIt_data() { screens_data(); }
    void everyControlWhereTheTableHasIt();
    void noControlTheTableDoesNotKnow_data() { screens_data(); }
    void noControlTheTableDoesNotKnow();
    void nothingReachesOutOfItsWindowButWhatIsDrawnSo_data() { screens_data(); }
    void nothingReachesOutOfItsWindowButWhatIsDrawnSo();
};

void TestLayouts::screens_data()
{
    QTest::addColumn<ScreenMaker>("make");
    QTest::addColumn<const ScreenLayout *>("layout");
    // Controls drawn reaching over the window's edge, cut by it.
    QTest::addColumn<QStringList>("reachingOut");

    // The lambdas capture nothing, so the menu's memory has to be a static in order to be
    // reachable from them; being static, it also outlives every screen made from it.
    static MenuMemory memory;
    QTest::newRow("menu") << ScreenMaker([](FakeWorld &w) { return std::make_unique<FileDlg1>(w.services, memory); })
                          << &menuLayout() << QStringList();
    // Label8 on the practice screen is the one control expected to cross the window's edge.
    QTest::newRow("practice") << ScreenMaker([](FakeWorld &w) { return std::make_unique<TStudy>(w.services); })
                              << &practiceLayout() << QStringList{"Label8"};
    QStringList resultColumn;
    // Slots 28 to 57, 30 names in all, make up a column shared by both test screens.
    for (int slot = 28; slot < 58; ++slot)
        resultColumn << QStringLiteral("Label6[%1]").arg(slot);
    QTest::newRow("test") << ScreenMaker([](FakeWorld &w) { return std::make_unique<TTest>(w.services); })
                          << &testLayout() << resultColumn;
    // The true argument builds the by-ear variant of the same class, which has its own layout
    // table.
    QTest::newRow("test by ear") << ScreenMaker([](FakeWorld &w) { return std::make_unique<TTest>(w.services, true); })
                                 << &testByEarLayout() << resultColumn;
    QTest::newRow("flash") << ScreenMaker([](FakeWorld &w) { return std::make_unique<Flash>(w.services); })
                           << &flashLayout() << QStringList();
    QTest::newRow("quiz") << ScreenMaker([](FakeWorld &w) { return std::make_unique<TQuiz>(w.services); })
                          << &quizLayout() << QStringList();
    QTest::newRow("game") << ScreenMaker([](FakeWorld &w) { return std::make_unique<TMACHI>(w.services); })
                          << &gameLayout() << QStringList();
}

void TestLayouts::everyControlWhereTheTableHasIt()
{
    QFETCH(ScreenMaker, make);
    QFETCH(const ScreenLayout *, layout);
    FakeWorld world;
    // Two word pairs are set before the screen is made; the other two tests open their screens on
    // an empty FakeWorld.
    world.setWords(
        {{QStringLiteral("りんご"), QStringLiteral("apple")}, {QStringLiteral("ねこ"), QStringLiteral("cat")}});
    const std::unique_ptr<FormWindow> screen = make(world);

    // These window-level checks stop the test at the first failure, before any control is looked
    // at.
    QCOMPARE(screen->windowTitle(), layout->title);
    QCOMPARE(screen->endAction()->text(), layout->endCaption);
    QCOMPARE(screen->surface()->size(), layout->surface);

    // Two maps, one for each direction: byName finds the control for a row, and names lets
    // differences() name a control's parent.
    const NamedControls controls = controlsOfScreen(screen.get());
    QHash<QString, QWidget *> byName;
    QHash<QWidget *, QString> names;
    for (const auto &[name, widget] : controls) {
        byName.insert(name, widget);
        names.insert(widget, name);
    }
    QStringList found;
    for (const ControlLayout &row : layout->controls) {
        QWidget *control = byName.value(row.name);
        // A missing control is reported and skipped, and the loop goes on, so one run lists every
        // fault the table finds.
        if (!control) {
            found << row.name + QStringLiteral(" is not on the screen");
            continue;
        }
        // Whether a row appears in sizedToText decides which geometry branch differences() takes.
        found << differences(row, control, names, screen->surface(), layout->sizedToText.contains(row.name));
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestLayouts::noControlTheTableDoesNotKnow()
{
    QFETCH(ScreenMaker, make);
    QFETCH(const ScreenLayout *, layout);
    FakeWorld world;
    const std::unique_ptr<FormWindow> screen = make(world);

    QSet<QString> tabled;
    // Only names are compared here; positions and the rest are checked by
    // everyControlWhereTheTableHasIt.
    for (const ControlLayout &row : layout->controls)
        tabled.insert(row.name);
    QSet<QWidget *> named;
    QStringList found;
    for (const auto &[name, widget] : controlsOfScreen(screen.get())) {
        named.insert(widget);
        if (!tabled.contains(name))
            found << name + QStringLiteral(" is not in the table");
    }
    // Every widget on the surface is one of the named controls.
    for (QWidget *widget : screen->surface()->findChildren<QWidget *>()) {
        // findChildren searches all descendants, so widgets nested inside containers are checked
        // too. A widget that controlsOfScreen did not return is reported with its class, text and
        // geometry, since it has no name to give.
        if (!named.contains(widget))
            found << QStringLiteral("a %1 \"%2\" at %3 has no name")
                         .arg(QLatin1String(widget->metaObject()->className()), textOf(widget),
                              rectText(widget->geometry()));
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestLayouts::nothingReachesOutOfItsWindowButWhatIsDrawnSo()
{
    QFETCH(ScreenMaker, make);
    QFETCH(QStringList, reachingOut);
    FakeWorld world;
    const std::unique_ptr<FormWindow> screen = make(world);

    QWidget *surface = screen->surface();
    QStringList found;
    for (const auto &[name, widget] : controlsOfScreen(screen.get())) {
        // The control's top-left corner is mapped through every parent onto the surface, so nested
        // controls are measured in window coordinates.
        const QRect onSurface(widget->mapTo(surface, QPoint(0, 0)), widget->size());
        // QRect::contains with a rectangle is true only when all of it lies within, edges
        // included, so a control that crosses the edge by a single pixel counts as reaching out.
        const bool inside = surface->rect().contains(onSurface);
        // Flags both cases: a listed control that stays inside and an unlisted one that reaches
        // out. For example, if Label8 fits within the window, it is reported as "is inside the
        // window".
        if (inside == reachingOut.contains(name))
            found << QStringLiteral("%1 at %2 %3")
                         .arg(name, rectText(onSurface),
                              inside ? QStringLiteral("is inside the window")
                                     : QStringLiteral("reaches out of the window"));
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

// QTEST_MAIN builds a QApplication, which the screens' widgets need.
QTEST_MAIN(TestLayouts)
#include "test_layouts.moc"
