// The real message boxes: a question answers yes only for the yes button,
// its buttons read Japanese, and a box closed because the program ends
// answers no.

#include "frame/Alerts.h"
#include "app/App.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Runs `act` on the box once it is up.
void whenBoxShows(const std::function<void(QMessageBox &)> &act)
{
    QTimer::singleShot(0, [act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        act(*box);
    });
}

}  // namespace

class AlertsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(installJapaneseDialogTexts()); }

    void questionsAnswerYesOnlyForYes_data()
    {
        QTest::addColumn<int>("button");  // QMessageBox::StandardButton, or 0 for Escape
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
        QTest::newRow("escape") << 0 << false;
    }

    void questionsAnswerYesOnlyForYes()
    {
        QFETCH(int, button);
        QFETCH(bool, answer);
        QtAlerts alerts;
        QStringList texts;
        whenBoxShows([&](QMessageBox &box) {
            texts << box.text() << box.button(QMessageBox::Yes)->text() << box.button(QMessageBox::No)->text();
            QVERIFY(static_cast<QAbstractButton *>(box.defaultButton()) == box.button(QMessageBox::No));
            if (button)
                box.button(QMessageBox::StandardButton(button))->click();
            else
                QTest::keyClick(&box, Qt::Key_Escape);
        });
        QCOMPARE(alerts.question(QStringLiteral("記録を消しますか？\r<b>消す</b>")), answer);
        QCOMPARE(texts.value(0), QStringLiteral("記録を消しますか？\n<b>消す</b>"));
        // The toolkit's own captions come out of its Japanese translation.
        QVERIFY2(texts.value(1).startsWith(QStringLiteral("はい")), qPrintable(texts.value(1)));
        QVERIFY2(texts.value(2).startsWith(QStringLiteral("いいえ")), qPrintable(texts.value(2)));
        QCOMPARE(alerts.openBoxes(), 0);
    }

    void aBoxClosedAsTheProgramEndsAnswersNo()
    {
        QtAlerts alerts;
        whenBoxShows([&](QMessageBox &) {
            QCOMPARE(alerts.openBoxes(), 1);
            alerts.closeAll();
        });
        QVERIFY(!alerts.question(QStringLiteral("消しますか？")));
        QCOMPARE(alerts.openBoxes(), 0);
        // From then on nothing is shown and nothing is agreed to.
        QVERIFY(!alerts.question(QStringLiteral("消しますか？")));
        alerts.message(QStringLiteral("終わります。"));
    }
};

QTEST_MAIN(AlertsTest)
#include "test_alerts.moc"
