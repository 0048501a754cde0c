// The shipped media: a playable, audible recording of every word and of both
// answer cues, and every picture in the size its screen expects.

#include "support/Mp3Measure.h"
#include "audio/PlaySound.h"
#include "audio/SdlMp3Player.h"
#include "core/LessonState.h"
#include "core/MenuTables.h"
#include "tools/lesson/LessonTool.h"

#include <QFile>
#include <QImage>
#include <QMap>
#include <QSet>
#include <QtTest>
#include <cmath>

namespace {

// The trailing slash lets file names be appended directly.
const QString kSounds = QStringLiteral(WORDMILL_BUILD_DIR "/MDA/");

// A set removes spellings shared by several lessons, as well as any that match a cue's file name.
// Sorting makes failures come in a fixed order.
QStringList everySoundFile()
{
    QSet<QString> files{cueFileName(Cue::Right), cueFileName(Cue::Wrong)};
    for (int i = 0; i < kLessonOptionCount; ++i) {
        const LessonText lesson =
            readLesson(QStringLiteral(WORDMILL_SOURCE_DIR "/data/lessons/") + lessonOption(i)->key + ".txt");
        for (const WordEntry &word : lesson.words)
            files.insert(word.Spelling + QStringLiteral(".mp3"));
    }
    QStringList sorted(files.begin(), files.end());
    sorted.sort();
    return sorted;
}

// Every word recording with the length the synthesizer gave its phones, from
// the timing table the sound script writes. Spellings whose file is an
// answer cue have no recording of their own and no row.
QMap<QString, double> phoneSecondsOfEveryWord()
{
    QMap<QString, double> seconds;
    QFile table(QStringLiteral(WORDMILL_SOURCE_DIR "/tools/word_timing.tsv"));
    // If the table is missing, the map is empty, and noWordIsShorterThanItsPhones then fails on
    // its first word with "no row".
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return seconds;
    while (!table.atEnd()) {
        // chopped(1) removes the line break that readLine keeps.
        const QString line = QString::fromUtf8(table.readLine()).chopped(1);
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Lines starting with '#' are skipped, and fields after the second are ignored. A number
        // that does not parse reads as 0, which the 0.05 s check later rejects.
        if (!line.startsWith(QLatin1Char('#')) && fields.size() >= 2)
            seconds.insert(fields[0] + QStringLiteral(".mp3"), fields[1].toDouble());
    }
    return seconds;
}

// A clip starts and ends in silence when its first and last 30 ms lie at
// least 20 dB under its RMS level; a cut onset or tail is louder.
bool startsAndEndsInSilence(const SoundMeasure &measure)
{
    // 10^(-20/20) is 0.1, so the limit is a tenth of the RMS level. For example, with an RMS of
    // 0.2, the head and tail must each be at most 0.02.
    const double limit = measure.rms * std::pow(10.0, -20.0 / 20.0);
    return measure.headRms <= limit && measure.tailRms <= limit;
}

}  // namespace

class MediaTest : public QObject {
    Q_OBJECT

private slots:
    void everyWordAndCueHasAnAudibleRecording()
    {
        const QStringList files = everySoundFile();
        // Requiring more than 700 files catches a lesson list that comes up short without failing
        // in any other way.
        QVERIFY(files.size() > 700);
        const Mp3Meter meter;
        // ready() is false when SDL could not be loaded, and then no measurement is possible.
        QVERIFY(meter.ready());
        for (const QString &file : files) {
            const auto measure = meter.measure(kSounds + file);
            QVERIFY2(measure, qPrintable(file + " is missing or does not decode"));
            // Each clip must last between 0.15 s and 2.5 s and reach a peak of at least 0.1.
            QVERIFY2(measure->seconds >= 0.15 && measure->seconds <= 2.5,
                     qPrintable(QStringLiteral("%1 lasts %2 s").arg(file).arg(measure->seconds)));
            QVERIFY2(measure->peak >= 0.1, qPrintable(QStringLiteral("%1 peaks at %2").arg(file).arg(measure->peak)));
        }
    }

    void everyWordOpensTheWayTheScreensOpenIt()
    {
        // SoundDir as the menu sets it, then SoundDir + spelling + ".mp3"
        // through the program's own player, as PlaySound hands it over.
        LessonState state;
        // InitPaths fills state.SoundDir from the build directory, so wordSoundPath builds the
        // same paths the screens use.
        InitPaths(state, QStringLiteral(WORDMILL_BUILD_DIR));
        SdlMp3Player player(QStringLiteral(WORDMILL_BUILD_DIR "/MDA"));
        // The player is set up before any open and released with vbmp3_free after the last one.
        player.vbmp3_init();
        int opened = 0;
        for (int i = 0; i < kLessonOptionCount; ++i) {
            const LessonText lesson =
                readLesson(QStringLiteral(WORDMILL_SOURCE_DIR "/data/lessons/") + lessonOption(i)->key + ".txt");
            for (const WordEntry &word : lesson.words) {
                Mp3Info info{};
                // A non-zero result means the file opened.
                QVERIFY2(player.vbmp3_open(wordSoundPath(state, word.Spelling), info) != 0,
                         qPrintable(lessonOption(i)->key + ": " + word.Spelling));
                ++opened;
            }
        }
        // Cues are opened as SoundDir plus the cue's file name, not through wordSoundPath.
        for (Cue cue : {Cue::Right, Cue::Wrong}) {
            Mp3Info info{};
            QVERIFY2(player.vbmp3_open(state.SoundDir + cueFileName(cue), info) != 0, qPrintable(cueFileName(cue)));
        }
        player.vbmp3_free();
        // This count includes words repeated across lessons, unlike everySoundFile.
        QVERIFY(opened > 700);
    }

    void measuringRefusesWhatIsNoSound()
    {
        QTemporaryDir dir;
        QFile junk(dir.filePath(QStringLiteral("junk.mp3")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' are not MP3 data, so measure must refuse them, just as it refuses the
        // absent file.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        const Mp3Meter meter;
        QVERIFY(!meter.measure(junk.fileName()));
        QVERIFY(!meter.measure(dir.filePath(QStringLiteral("absent.mp3"))));
        const auto tone = meter.measure(QStringLiteral(WORDMILL_SOURCE_DIR "/tests/fixtures/tone.mp3"));
        QVERIFY(tone);
        // The tone fixture must measure between 0.25 s and 0.45 s, which shows that real audio
        // still decodes.
        QVERIFY(tone->seconds > 0.25 && tone->seconds < 0.45);
    }

    void withoutSdlNothingIsMeasured()
    {
        // The mixer library name cannot be loaded, so the meter must report not ready and refuse
        // even the good tone file.
        const Mp3Meter meter(SdlLibraryNames{"libSDL2-2.0.so.0", "libSDL2_mixer-no-such.so.0"});
        QVERIFY(!meter.ready());
        QVERIFY(!meter.measure(QStringLiteral(WORDMILL_SOURCE_DIR "/tests/fixtures/tone.mp3")));
    }

    // Sizes are in pixels.
    void everyPictureHasItsSize_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QSize>("size");
        QTest::newRow("menu background") << "menu_background.jpg" << QSize(741, 600);
        QTest::newRow("practice background") << "practice_background.jpg" << QSize(680, 520);
        QTest::newRow("test background") << "test_background.jpg" << QSize(660, 520);
        QTest::newRow("flash-card background") << "flash_background.jpg" << QSize(1024, 756);
        QTest::newRow("quiz background") << "quiz_background.jpg" << QSize(800, 600);
        QTest::newRow("game background") << "game_background.jpg" << QSize(560, 380);
        QTest::newRow("return door") << "door.png" << QSize(32, 32);
        QTest::newRow("loudspeaker") << "speaker.png" << QSize(32, 32);
        QTest::newRow("left triangle") << "arrow_left.png" << QSize(27, 27);
        QTest::newRow("right triangle") << "arrow_right.png" << QSize(27, 27);
        QTest::newRow("icon") << "app_icon.png" << QSize(32, 32);
        QTest::newRow("icon 48") << "app_icon_48.png" << QSize(48, 48);
        QTest::newRow("icon 64") << "app_icon_64.png" << QSize(64, 64);
        QTest::newRow("icon 128") << "app_icon_128.png" << QSize(128, 128);
        QTest::newRow("icon 256") << "app_icon_256.png" << QSize(256, 256);
    }

    void everyPictureHasItsSize()
    {
        QFETCH(QString, picture);
        QFETCH(QSize, size);
        // Read from the resources compiled into the program, as the screens do.
        const QImage image(QStringLiteral(":/assets/") + picture);
        QVERIFY2(!image.isNull(), qPrintable(picture));
        QCOMPARE(image.size(), size);
    }

    void backgroundsCoverTheirScreens()
    {
        // Client areas in pixels; the practice, test and game pictures must
        // be at least as large, the others are drawn at their own size.
        const QList<QPair<QString, QSize>> screens{
            {"practice_background.jpg", {640, 473}}, {"test_background.jpg", {609, 484}},
            {"game_background.jpg", {522, 344}},     {"quiz_background.jpg", {574, 435}},
            {"flash_background.jpg", {589, 364}},    {"menu_background.jpg", {528, 437}}};
        // Each picture only needs to be at least as large as its client area in both width and
        // height.
        for (const auto &[picture, client] : screens) {
            const QImage image(QStringLiteral(":/assets/") + picture);
            QVERIFY2(image.width() >= client.width() && image.height() >= client.height(), qPrintable(picture));
        }
    }

    void everyWordStartsAndEndsInSilence()
    {
        const Mp3Meter meter;
        QVERIFY(meter.ready());
        // The tone fixture stops at full level after a 5 ms fade: a cut tail.
        const auto tone = meter.measure(QStringLiteral(WORDMILL_SOURCE_DIR "/tests/fixtures/tone.mp3"));
        QVERIFY(tone);
        // The tone check runs first to show that the silence test can fail, so a pass on the words
        // means something.
        QVERIFY(!startsAndEndsInSilence(*tone));
        const QSet<QString> cues{cueFileName(Cue::Right), cueFileName(Cue::Wrong)};
        for (const QString &file : everySoundFile()) {
            // Cues are skipped, so their edges are not held to the silence rule.
            if (cues.contains(file))
                continue;
            const auto measure = meter.measure(kSounds + file);
            QVERIFY2(measure, qPrintable(file));
            // On failure, the head and tail levels are reported in dB relative to the RMS, with
            // one decimal.
            QVERIFY2(startsAndEndsInSilence(*measure),
                     qPrintable(QStringLiteral("%1: first 30 ms %2 dB, last 30 ms %3 dB against the clip's RMS")
                                    .arg(file)
                                    .arg(20 * std::log10(measure->headRms / measure->rms), 0, 'f', 1)
                                    .arg(20 * std::log10(measure->tailRms / measure->rms), 0, 'f', 1)));
        }
    }

    void noWordIsShorterThanItsPhones()
    {
        const QMap<QString, double> phones = phoneSecondsOfEveryWord();
        const QSet<QString> cues{cueFileName(Cue::Right), cueFileName(Cue::Wrong)};
        const Mp3Meter meter;
        QVERIFY(meter.ready());
        for (const QString &file : everySoundFile()) {
            if (cues.contains(file))
                continue;
            // Every word needs a timing row, and its value must be above 0.05 s, which also
            // rejects a 0 from a number that failed to parse.
            QVERIFY2(phones.contains(file), qPrintable(file + " has no row in the timing table"));
            QVERIFY2(phones[file] > 0.05, qPrintable(file));
            const auto measure = meter.measure(kSounds + file);
            QVERIFY2(measure, qPrintable(file));
            // A recording shorter than its phones would mean some of the word is missing.
            QVERIFY2(measure->seconds >= phones[file], qPrintable(QStringLiteral("%1 lasts %2 s, its phones %3 s")
                                                                      .arg(file)
                                                                      .arg(measure->seconds)
                                                                      .arg(phones[file])));
        }
    }
};

// Runs the media tests under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(MediaTest)
#include "test_media.moc"
