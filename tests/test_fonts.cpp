// The faces the program draws with: the named layout faces map onto the
// installed IPA and Liberation faces, and everything left to the toolkit
// (lesson options, message boxes, menu bars) is drawn in one Japanese gothic
// face that holds every character itself, so no text falls back to a second
// face for part of its characters.

#include "screens/Verdict.h"
#include "frame/Geometry.h"
#include "core/MenuTables.h"

#include <QApplication>
#include <QFontInfo>
#include <QRawFont>
#include <QtTest>

class FontTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installFontSubstitutions();
        installDefaultFont();
    }

    void namedFacesAreInstalled_data()
    {
        QTest::addColumn<int>("face");
        QTest::addColumn<QString>("family");
        QTest::newRow("ＭＳ 明朝") << int(Face::Mincho) << "IPAMincho";
        QTest::newRow("ＭＳ Ｐ明朝") << int(Face::PMincho) << "IPAPMincho";
        QTest::newRow("Times New Roman") << int(Face::TimesNewRoman) << "Liberation Serif";
        QTest::newRow("the toolkit's own") << int(Face::Default) << "IPAPGothic";
    }

    void namedFacesAreInstalled()
    {
        QFETCH(int, face);
        QFETCH(QString, family);
        const QFont font = layoutFont(Face(face), 12);
        QCOMPARE(QFontInfo(font).family(), family);
        QCOMPARE(QFontInfo(font).pixelSize(), 16);
    }

    void theDefaultFaceHoldsEveryCharacterOfTheTexts()
    {
        QCOMPARE(QFontInfo(QApplication::font()).family(), defaultFamily());
        QStringList texts{QStringLiteral("終了(&E)"),
                          QStringLiteral("終了"),
                          QStringLiteral("レッスンを選んでから Start をクリックして下さい。"),
                          QStringLiteral("「間違い探し」はまだ準備中です。別の練習を選んで下さい。"),
                          verdictMessage(0),
                          verdictMessage(100),
                          QStringLiteral("Wordmill"),
                          QStringLiteral("0123456789 ()（）ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")};
        for (int i = 0; i < kLessonOptionCount; ++i)
            texts << lessonOption(i)->caption << lessonOption(i)->title;
        for (int i = 0; i < kModeOptionCount; ++i)
            texts << modeOption(i)->caption;
        const QRawFont face = QRawFont::fromFont(QApplication::font());
        QVERIFY(face.isValid());
        QCOMPARE(face.familyName(), defaultFamily());
        for (const QString &text : texts) {
            for (QChar ch : text) {
                if (ch.isSpace() && ch != QChar(0x3000))
                    continue;
                if (ch == QLatin1Char('\r'))
                    continue;
                QVERIFY2(face.supportsCharacter(ch), qPrintable(QStringLiteral("%1 in \"%2\"").arg(ch).arg(text)));
            }
        }
    }

    // Learners' names are drawn as written, whatever characters they hold:
    // the IPA faces lack some (𠮷 among them), which the fallback face holds.
    void namesAreDrawnWhateverTheirCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("outside the BMP") << QStringLiteral("𠮷野 太郎");
        QTest::newRow("old forms") << QStringLiteral("髙橋 﨑子 齋藤");
        QTest::newRow("kana and Latin") << QStringLiteral("やまだ ハナコ Anna-Lena");
    }

    void namesAreDrawnWhateverTheirCharacters()
    {
        QFETCH(QString, name);
        const QFontMetrics metrics(QApplication::font());
        for (const char32_t ch : name.toUcs4()) {
            if (ch == U' ')
                continue;
            QVERIFY2(metrics.inFontUcs4(ch), qPrintable(QStringLiteral("U+%1").arg(uint(ch), 4, 16, QLatin1Char('0'))));
        }
        QVERIFY(QFontInfo(QFont(namesFallbackFamily())).family() == namesFallbackFamily());
    }
};

QTEST_MAIN(FontTest)
#include "test_fonts.moc"
