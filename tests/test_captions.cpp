// A name (the learner's) follows the caption of every screen, those open
// when it is set and those made after, of every message box and of every
// dialog titled through setWindowCaption, joined by " − "; cleared, the
// captions are the windows' own again.

#include "frame/Captions.h"
#include "frame/FormWindow.h"
#include "frame/Alerts.h"
#include "support/SwitchedWorld.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class CaptionsTest : public QObject {
    Q_OBJECT

    static FormWindow *screen(SwitchedWorld &world) { return dynamic_cast<FormWindow *>(world.switcher.current()); }
    // Screens without a caption of their own (the menu, the game) show the
    // name alone.
    static QString titled(const QString &caption, const QString &name)
    {
        return caption.isEmpty() ? name : caption + QStringLiteral(" − ") + name;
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
        QCOMPARE(title, QApplication::applicationName() + QStringLiteral(" − 山田"));
    }

    void dialogsTitledByCaptionFollowTheName()
    {
        QDialog open;
        setWindowCaption(&open, QStringLiteral("学習の記録"));
        open.show();
        QCOMPARE(open.windowTitle(), QStringLiteral("学習の記録"));
        setCaptionSuffix(QStringLiteral("𠮷田 花子"));
        QCOMPARE(open.windowTitle(), QStringLiteral("学習の記録 − 𠮷田 花子"));
        QDialog later;
        setWindowCaption(&later, QStringLiteral("単語リストの削除"));
        QCOMPARE(later.windowTitle(), QStringLiteral("単語リストの削除 − 𠮷田 花子"));
        // A window titled on its own keeps its title.
        QDialog own;
        own.setWindowTitle(QStringLiteral("別の窓"));
        setCaptionSuffix(QString());
        QCOMPARE(open.windowTitle(), QStringLiteral("学習の記録"));
        QCOMPARE(later.windowTitle(), QStringLiteral("単語リストの削除"));
        QCOMPARE(own.windowTitle(), QStringLiteral("別の窓"));
    }
};

QTEST_MAIN(CaptionsTest)
#include "test_captions.moc"
