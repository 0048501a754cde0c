// A caption suffix (a learner's name, say) follows the caption of every
// screen, those open when it is set and those made after, and of every
// message box; cleared, the captions are the screens' own again.

#include "frame/Captions.h"
#include "frame/FormWindow.h"
#include "frame/Alerts.h"
#include "support/SwitchedWorld.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class CaptionsTest : public QObject {
    Q_OBJECT

    static FormWindow *screen(SwitchedWorld &world) { return dynamic_cast<FormWindow *>(world.switcher.current()); }
    // Screens without a caption of their own (the menu, the game) show the
    // suffix alone.
    static QString titled(const QString &caption, const QString &suffix)
    {
        return caption.isEmpty() ? suffix : caption + QLatin1Char(' ') + suffix;
    }

private slots:
    void cleanup() { setCaptionSuffix(QString()); }

    void theSuffixFollowsEveryScreensCaption_data()
    {
        QTest::addColumn<int>("mode");
        for (int mode = 0; mode <= 4; ++mode)
            QTest::addRow("mode %d", mode) << mode;
    }

    void theSuffixFollowsEveryScreensCaption()
    {
        QFETCH(int, mode);
        SwitchedWorld world;
        world.switcher.showMenu();
        world.switcher.settle();
        FormWindow *menu = screen(world);
        QVERIFY(menu);
        const QString menuCaption = menu->caption();
        QCOMPARE(menu->windowTitle(), menuCaption);

        // Set while the menu is open: the menu takes it at once.
        setCaptionSuffix(QStringLiteral("山田 花子"));
        QCOMPARE(menu->windowTitle(), titled(menuCaption, QStringLiteral("山田 花子")));

        // A screen made afterwards has it from the start.
        world.world.lesson.LessonKey = QStringLiteral("N1");
        world.switcher.showMode(mode);
        world.switcher.settle();
        FormWindow *exercise = screen(world);
        QVERIFY(exercise);
        QCOMPARE(exercise->windowTitle(), titled(exercise->caption(), QStringLiteral("山田 花子")));

        setCaptionSuffix(QString());
        QCOMPARE(exercise->windowTitle(), exercise->caption());
    }

    void messageBoxesCarryTheSuffix()
    {
        setCaptionSuffix(QStringLiteral("山田"));
        QString title;
        QTimer::singleShot(0, [&title] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            box->accept();
        });
        QtAlerts alerts;
        alerts.message(QStringLiteral("テスト"));
        QCOMPARE(title, QApplication::applicationName() + QStringLiteral(" 山田"));
    }
};

QTEST_MAIN(CaptionsTest)
#include "test_captions.moc"
