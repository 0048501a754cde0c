// The application icon: one set of the window sizes, set once for the
// application, and shown by the menu and by every screen.

#include "app/App.h"
#include "app/AppIcon.h"
#include "core/MenuTables.h"
#include "support/SwitchedWorld.h"

#include <QApplication>
#include <QtTest>

class AppIconTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        identifyApplication();
        installApplicationIcon();
    }

    void theSetHoldsEveryWindowSize()
    {
        // The icon was installed once in initTestCase; each test reads it back from the
        // application.
        const QIcon icon = QApplication::windowIcon();
        const QList<QSize> sizes = icon.availableSizes();
        // Equal counts mean the set holds the listed window sizes and no extra ones.
        QCOMPARE(sizes.size(), static_cast<qsizetype>(std::size(kWindowIconSizes)));
        for (const int size : kWindowIconSizes) {
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
            // The picture behind each size is really there, not scaled up
            // from a smaller one.
            const QImage picture = icon.pixmap(QSize(size, size)).toImage();
            QCOMPARE(picture.size(), QSize(size, size));
            // The asset is converted to the rendered picture's format, so only the pixels are
            // compared and not the storage format.
            QCOMPARE(picture, QImage(QStringLiteral(":/assets/") + QString::fromStdString(appIconFileName(size)))
                                  .convertToFormat(picture.format()));
        }
    }

    void everyWindowShowsIt()
    {
        SwitchedWorld switched;
        switched.world.setWords({{"りんご", "apple"}, {"本", "book"}, {"ねこ", "cat"}, {"犬", "dog"}});
        // A window showing the application's icon reports this same cache key, so comparing keys
        // tells whether a screen has the application's icon.
        const qint64 appIcon = QApplication::windowIcon().cacheKey();
        switched.switcher.showMenu();
        switched.switcher.settle();
        QVERIFY(switched.switcher.current());
        QCOMPARE(switched.switcher.current()->windowIcon().cacheKey(), appIcon);
        // Each mode listed in the menu tables is opened in turn.
        for (int i = 0; i < kModeOptionCount; ++i) {
            const int mode = modeOption(i)->modeCode;
            switched.switcher.showMode(mode);
            switched.switcher.settle();
            QWidget *screen = switched.switcher.current();
            QVERIFY(screen);
            QVERIFY2(screen->windowIcon().cacheKey() == appIcon,
                     qPrintable(QStringLiteral("the screen of mode %1 (%2) shows another icon")
                                    .arg(mode)
                                    .arg(screen->windowTitle())));
            switched.world.player.vbmp3_free();
            // Going back to the menu after each mode means that every screen is opened from the
            // menu, as in use.
            switched.switcher.showMenu();
            switched.switcher.settle();
        }
    }
};

QTEST_MAIN(AppIconTest)
#include "test_app_icon.moc"
