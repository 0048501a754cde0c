// The player over SDL2_mixer (silent "dummy" driver), and the word and cue
// sequences the screens share.

#include "screens/Cues.h"
#include "audio/SdlMp3Player.h"
#include "support/Fakes.h"
#include "tools/lesson/LessonTool.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

namespace {

// Ways a sound file in MDA can be broken; each is made at test time, the
// huge ones sparse, so nothing large is ever stored or written.
enum class Broken {
    CutInFirstFrame,
    CutAfterSomeFrames,
    ZeroBytes,
    RandomBytes,
    RenamedText,
    HugeZeros,
    HugeAfterARecording,
    Folder,
    NamedPipe,
    DanglingLink,
};

// Builds one broken file of the given kind at path from the tone fixture and returns false if any
// step fails, so callers can wrap it in QVERIFY. The QFile is only opened inside the write lambda,
// so the Folder, NamedPipe and DanglingLink kinds create their entry without it.
bool makeBroken(Broken kind, const QString &path)
{
    const QString tone = QStringLiteral(WORDMILL_SOURCE_DIR "/tests/fixtures/tone.mp3");
    QFile source(tone);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray recording = source.readAll();
    QFile file(path);
    // Succeeds only if the file opens for writing and every byte is written, so a short write
    // counts as a failed setup rather than a quietly smaller file.
    auto write = [&file](const QByteArray &bytes) {
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    switch (kind) {
    case Broken::CutInFirstFrame:
        // Keeps only the first 300 bytes, the amount the test table relies on to stop inside the
        // first frame.
        return write(recording.left(300));
    case Broken::CutAfterSomeFrames:
        // Multiplying before dividing keeps integer precision: a 9,000-byte recording keeps its
        // first 6,000 bytes.
        return write(recording.left(recording.size() * 2 / 3));
    case Broken::ZeroBytes:
        return write({});
    case Broken::RandomBytes: {
        // Left uninitialized because fillRange overwrites it in whole 32-bit words: 65,536 / 4 =
        // 16,384 words cover every byte.
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        // A fixed seed gives the same noise on every run, so a failure can be repeated.
        QRandomGenerator random(20260101);
        random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        return write(noise);
    }
    case Broken::RenamedText: {
        // Real lesson text under an .mp3 name, so the content is readable but not audio.
        QFile text(QStringLiteral(WORDMILL_SOURCE_DIR "/data/lessons/N1.txt"));
        return text.open(QIODevice::ReadOnly) && write(text.readAll());
    }
    case Broken::HugeZeros:
        // The qint64 cast keeps the shift from overflowing int: 4 << 30 is 4,294,967,296 bytes,
        // past the int range. resize grows the empty file without writing data.
        return write({}) && file.resize(qint64(4) << 30);
    case Broken::HugeAfterARecording:
        // resize sets the total length, so the whole recording is followed by zeros up to
        // 1,073,741,824 bytes.
        return write(recording) && file.resize(qint64(1) << 30);
    case Broken::Folder:
        // A directory stands where the sound file would be.
        return QDir().mkpath(path);
    case Broken::NamedPipe:
        // A FIFO readable and writable by the owner only; opening one for reading can wait for a
        // writer, which the caller's time limit watches.
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Broken::DanglingLink:
        // QFile::link takes the target first, so the link is created at path and points to path +
        // ".gone", which is never created.
        return QFile::link(path + QStringLiteral(".gone"), path);
    }
    // Reached only for a value outside the enum.
    return false;
}

}  // namespace

// Exercises SdlMp3Player against real files in a temporary folder, and the shared PlaySound and
// PlayCue sequences against both the real player and the recording fake in FakeWorld.
class PlayerTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Filled in initTestCase, which QtTest runs before every other slot, so each test can build
    // paths from it.
    QString mda;

    // Plain concatenation with no normalisation, so names such as "../outside.mp3" and "." reach
    // the player unchanged; the refusal rows depend on that.
    QString sound(const QString &name) const { return mda + QLatin1Char('/') + name; }

private slots:
    void initTestCase()
    {
        // mkpath creates both MDA and MDA/sub in one call.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("MDA/sub")));
        mda = dir.filePath(QStringLiteral("MDA"));
        // The same tone goes inside MDA, in a folder below it and beside it, so a refusal can be
        // told apart from a missing or unreadable file.
        QVERIFY(QFile::copy(QStringLiteral(WORDMILL_SOURCE_DIR "/tests/fixtures/tone.mp3"), sound("tone.mp3")));
        QVERIFY(QFile::copy(QStringLiteral(WORDMILL_SOURCE_DIR "/tests/fixtures/tone.mp3"), sound("sub/tone.mp3")));
        QVERIFY(QFile::copy(QStringLiteral(WORDMILL_SOURCE_DIR "/tests/fixtures/tone.mp3"),
                            dir.filePath(QStringLiteral("outside.mp3"))));
        QFile junk(sound("junk.mp3"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // Plain text under an .mp3 name, the "not an MP3" row.
        junk.write("this is not an MP3 file at all");
    }

    // A file that cannot be played says why in the log, once however often
    // it is asked for.
    void openReportsWhetherAFileCanBePlayed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("logged");  // the reason's pattern; empty when it opens
        QTest::newRow("a real MP3") << "tone.mp3" << true << "";
        QTest::newRow("missing") << "absent.mp3" << false << "no such file";
        // Any non-empty reason is accepted, since the decoder's own message is not fixed here.
        QTest::newRow("not an MP3") << "junk.mp3" << false << ".+";
        QTest::newRow("parent folder") << "../outside.mp3" << false << "refused";
        QTest::newRow("a folder below") << "sub/tone.mp3" << false << "refused";
        // "." names the MDA folder itself.
        QTest::newRow("the folder itself") << "." << false << "refused";
    }

    void openReportsWhetherAFileCanBePlayed()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        QFETCH(QString, logged);
        SdlMp3Player player(mda);
        player.vbmp3_init();
        // ignoreMessage absorbs exactly one matching warning, and the failOnWarning below fails on
        // any other, so a second log line from the repeated open fails the test.
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot play .* : ") + logged));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^cannot play")));
        // Opening the same name twice checks that the second attempt neither logs again nor
        // behaves differently.
        for (int time = 0; time < 2; ++time) {
            Mp3Info info;
            // Filling the struct with a non-zero pattern means the title check below proves that
            // open writes an empty title even when it fails.
            std::memset(&info, 0x5A, sizeof info);
            const std::int16_t status = player.vbmp3_open(sound(name), info);
            QCOMPARE(status != 0, opens);
            // Status is nonzero on success and zero on failure; -1 must never appear.
            QVERIFY(status != -1);
            QCOMPARE(info.title[0], '\0');
            // Playing after a failed open must start nothing.
            player.vbmp3_play();
            QCOMPARE(player.isPlaying(), opens);
        }
    }

    // One table through both sides of the sound-file rule: the lesson check
    // lets a spelling through exactly when the player opens its recording.
    // Every file is really there, so a refusal comes from the rule alone.
    void theCheckAndThePlayerAgreeOnSpellings_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<bool>("plays");
        QTest::newRow("plain") << "cat" << true;
        QTest::newRow("ends in a dot") << "Mr." << true;
        QTest::newRow("dots inside") << "a.m." << true;
        QTest::newRow("two dots inside") << "c..at" << true;
        QTest::newRow("apostrophe") << "o'clock" << true;
        QTest::newRow("blank and hyphen") << "T-shirt shop" << true;
        QTest::newRow("into the parent folder") << "../outside" << false;
        QTest::newRow("into a folder below") << "sub/tone" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("tab") << "a\tb" << false;
        QTest::newRow("line break") << "a\nb" << false;
        QTest::newRow("delete") << QStringLiteral("a\x7f"
                                                  "b")
                                << false;
    }

    void theCheckAndThePlayerAgreeOnSpellings()
    {
        QFETCH(QString, spelling);
        QFETCH(bool, plays);
        LessonState state;
        state.SoundDir = mda + QLatin1Char('/');
        const QString path = wordSoundPath(state, spelling);
        // QFile::copy refuses to overwrite an existing file, so the existence check keeps rows
        // like "sub/tone", whose file initTestCase made, from failing setup.
        if (!QFileInfo::exists(path))
            QVERIFY(QFile::copy(QStringLiteral(WORDMILL_SOURCE_DIR "/tests/fixtures/tone.mp3"), path));

        const QString problem = spellingProblem(spelling);
        // The check's explanation is shown when it disagrees with the expected result.
        QVERIFY2(problem.isEmpty() == plays, qPrintable(problem));
        SdlMp3Player player(mda);
        // Opened without vbmp3_init, which the player must handle by itself.
        Mp3Info info{};
        QCOMPARE(player.vbmp3_open(path, info) != 0, plays);
        player.vbmp3_free();
    }

    // A failed open must stop the sound that is playing and leave nothing loaded, so the following
    // play stays silent.
    void aFailedOpenNeverReplaysTheLastSound()
    {
        SdlMp3Player player(mda);
        player.vbmp3_init();
        Mp3Info info{};
        QVERIFY(player.vbmp3_open(sound("tone.mp3"), info) != 0);
        player.vbmp3_play();
        QVERIFY(player.isPlaying());
        // A failed open returns exactly 0.
        QCOMPARE(player.vbmp3_open(sound("absent.mp3"), info), std::int16_t(0));
        QVERIFY(!player.isPlaying());
        player.vbmp3_play();
        QVERIFY(!player.isPlaying());
    }

    void playReturnsAtOnceAndCloseStops()
    {
        SdlMp3Player player(mda);
        player.vbmp3_init();
        player.vbmp3_init();  // twice is harmless
        Mp3Info info{};
        QVERIFY(player.vbmp3_open(sound("tone.mp3"), info) != 0);
        QElapsedTimer clock;
        clock.start();
        player.vbmp3_play();
        // Half the tone's length, so a play that waited for the sound to finish would fail here.
        QVERIFY(clock.elapsed() < 150);  // the tone lasts 300 ms
        QVERIFY(player.isPlaying());
        player.vbmp3_close();
        QVERIFY(!player.isPlaying());
    }

    void everyCallWorksAfterFreeWithoutANewInit()
    {
        SdlMp3Player player(mda);
        player.vbmp3_init();
        // Freeing twice must be harmless, and an empty driver name shows the device is let go.
        player.vbmp3_free();
        player.vbmp3_free();
        QVERIFY(player.driverName().isEmpty());
        Mp3Info info{};
        // Open after free brings the device back without a new init.
        QVERIFY(player.vbmp3_open(sound("tone.mp3"), info) != 0);
        player.vbmp3_play();
        QVERIFY(player.isPlaying());
        QVERIFY(!player.driverName().isEmpty());
        player.vbmp3_close();
        player.vbmp3_free();
    }

    // Whatever comes straight after init works as it always does, and a
    // word still opens and plays afterwards.
    void callsRightAfterInitWaitForTheDevice_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("open and play") << "play";
        QTest::newRow("free") << "free";
        QTest::newRow("close") << "close";
        QTest::newRow("init again") << "init";
        QTest::newRow("the player destroyed") << "destroy";
    }

    void callsRightAfterInitWaitForTheDevice()
    {
        QFETCH(QString, next);
        // Held in a unique_ptr so the "destroy" row can end the player mid-test and make a new
        // one.
        auto player = std::make_unique<SdlMp3Player>(mda);
        player->vbmp3_init();
        Mp3Info info{};
        if (next == "play") {
            QVERIFY(player->vbmp3_open(sound("tone.mp3"), info) != 0);
            player->vbmp3_play();
            QVERIFY(player->isPlaying());
            // The driver name shows the device opened with the dummy driver the tests run under.
            QCOMPARE(player->driverName(), QStringLiteral("dummy"));
        } else if (next == "free") {
            player->vbmp3_free();
            QVERIFY(player->driverName().isEmpty());
        } else if (next == "close") {
            player->vbmp3_close();
            QCOMPARE(player->driverName(), QStringLiteral("dummy"));
        } else if (next == "init") {
            player->vbmp3_init();
            QCOMPARE(player->driverName(), QStringLiteral("dummy"));
        } else {
            // The player is destroyed straight after init.
            player.reset();
            // A new player opens the device afresh: the last one let it go.
            player = std::make_unique<SdlMp3Player>(mda);
        }
        // Whatever came first, a word still opens and plays.
        QVERIFY(player->vbmp3_open(sound("tone.mp3"), info) != 0);
        player->vbmp3_play();
        QVERIFY(player->isPlaying());
        // Frees the device so the next row starts with none open.
        player->vbmp3_free();
    }

    void withoutADeviceThePlayerGoesOnSilently()
    {
        // A driver that does not exist stands for a machine with no sound.
        const QByteArray before = qgetenv("SDL_AUDIODRIVER");
        // Set before the player is built, so its init sees the unknown driver.
        qputenv("SDL_AUDIODRIVER", "no-such-driver");
        SdlMp3Player player(mda);
        player.vbmp3_init();
        Mp3Info info{};
        const std::int16_t status = player.vbmp3_open(sound("tone.mp3"), info);
        player.vbmp3_play();
        // Restored before the checks, so a failing QVERIFY, which returns early, cannot leave the
        // bad driver set for later tests.
        qputenv("SDL_AUDIODRIVER", before);
        QVERIFY(status != 0);
        // The player falls back to the dummy driver, and the open above still succeeds.
        QCOMPARE(player.driverName(), QStringLiteral("dummy"));
        player.vbmp3_free();
    }

    // The libraries are loaded by name when the player first needs them; a
    // machine without them (or with something else under the name) keeps
    // the drills going in silence: nothing opens, and a cue beeps instead.
    void withoutTheSoundLibrariesNothingOpensAndCuesBeep_data()
    {
        QTest::addColumn<QString>("sdl");
        QTest::addColumn<QString>("mixer");
        QTest::addColumn<QString>("problem");  // part of what the loader says; empty when it loads
        // Default-constructed names are those of the installed libraries.
        const SdlLibraryNames installed;
        const QString sdl = QString::fromStdString(installed.sdl);
        const QString mixer = QString::fromStdString(installed.mixer);
        QTest::newRow("both installed") << sdl << mixer << "";
        QTest::newRow("no SDL2_mixer") << sdl << "libSDL2_mixer-no-such.so.0"
                                       << "libSDL2_mixer-no-such.so.0";
        QTest::newRow("no SDL2") << "libSDL2-no-such.so.0" << mixer << "libSDL2-no-such.so.0";
        // This library loads but lacks the mixer's functions, so the reported problem names the
        // missing Mix_Init.
        QTest::newRow("a library without the mixer's functions") << sdl << "libm.so.6"
                                                                 << "Mix_Init";
    }

    void withoutTheSoundLibrariesNothingOpensAndCuesBeep()
    {
        QFETCH(QString, sdl);
        QFETCH(QString, mixer);
        QFETCH(QString, problem);
        const SdlLibraryNames names{sdl.toStdString(), mixer.toStdString()};
        const bool loads = problem.isEmpty();
        {
            const SdlMixerLibrary library(names);
            QCOMPARE(library.loaded(), loads);
            // Every string contains the empty pattern, so for the loaded row only the check below
            // matters.
            QVERIFY2(QString::fromStdString(library.problem()).contains(problem), library.problem().c_str());
            QCOMPARE(library.problem().empty(), loads);
        }

        // Opened and played straight after init, as the first word is.
        SdlMp3Player player(mda, names);
        player.vbmp3_init();
        Mp3Info info{};
        QCOMPARE(player.vbmp3_open(sound("tone.mp3"), info) != 0, loads);
        player.vbmp3_play();
        QCOMPARE(player.isPlaying(), loads);
        // With no libraries there is no driver, so the name stays empty.
        QCOMPARE(player.driverName().isEmpty(), !loads);

        // The cue sequence on the same player: heard, or a beep.
        const QString cue = sound(cueFileName(Cue::Right));
        // The rows share one folder, and copy fails over an existing file, so the cue is only
        // created when absent.
        QVERIFY(QFile::exists(cue) || QFile::copy(sound("tone.mp3"), cue));
        RecordingAlerts alerts;
        LessonState state;
        state.SoundDir = mda + QLatin1Char('/');
        PlayCue(Cue::Right, player, alerts, state);
        QCOMPARE(player.isPlaying(), loads);
        // A cue that cannot play beeps exactly once.
        QCOMPARE(alerts.beeps, loads ? 0 : 1);
        player.vbmp3_free();
        player.vbmp3_free();

        // Opened without init, and a player destroyed while its opening runs.
        SdlMp3Player unprepared(mda, names);
        QCOMPARE(unprepared.vbmp3_open(sound("tone.mp3"), info) != 0, loads);
        unprepared.vbmp3_free();
        auto destroyed = std::make_unique<SdlMp3Player>(mda, names);
        destroyed->vbmp3_init();
        // Destroyed straight after init; the check is that this returns without crashing or
        // hanging.
        destroyed.reset();
    }

    void brokenFilesFailQuicklyAndQuietly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("opens");
        QTest::newRow("cut inside its first frame") << int(Broken::CutInFirstFrame) << false;
        QTest::newRow("zero bytes") << int(Broken::ZeroBytes) << false;
        QTest::newRow("random bytes") << int(Broken::RandomBytes) << false;
        QTest::newRow("a text file renamed") << int(Broken::RenamedText) << false;
        QTest::newRow("4 GiB of nothing") << int(Broken::HugeZeros) << false;
        QTest::newRow("a folder named like a word") << int(Broken::Folder) << false;
        QTest::newRow("a named pipe") << int(Broken::NamedPipe) << false;
        QTest::newRow("a link to nothing") << int(Broken::DanglingLink) << false;
        // Whole frames before the cut still make a (shorter) sound, as does a
        // recording followed by a gigabyte of nothing: they open, and play.
        QTest::newRow("cut after some frames") << int(Broken::CutAfterSomeFrames) << true;
        QTest::newRow("1 GiB after a recording") << int(Broken::HugeAfterARecording) << true;
    }

    // The real player, through the word and cue sequences: a cue that cannot
    // be opened beeps, a word that cannot be opened stays silent, and neither
    // takes long, crashes or hangs.
    void brokenFilesFailQuicklyAndQuietly()
    {
        QFETCH(int, kind);
        QFETCH(bool, opens);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("MDA"));
        QVERIFY(QDir().mkpath(folder));
        // The word and the cue are broken in the same way, so both paths meet the same fault.
        QVERIFY(makeBroken(static_cast<Broken>(kind), folder + QStringLiteral("/cat.mp3")));
        QVERIFY(makeBroken(static_cast<Broken>(kind), folder + QLatin1Char('/') + cueFileName(Cue::Right)));

        SdlMp3Player player(folder);
        player.vbmp3_init();
        RecordingAlerts alerts;
        LessonState state;
        state.SoundDir = folder + QLatin1Char('/');
        QElapsedTimer clock;
        // Started before any open, so the three-second limit covers the word, the cue and the
        // teardown.
        clock.start();

        // PlaySound plays state.SoundFile, so it is set first.
        state.SoundFile = wordSoundPath(state, QStringLiteral("cat"));
        PlaySound(player, state);
        QCOMPARE(player.isPlaying(), opens);
        // A word that fails never beeps.
        QCOMPARE(alerts.beeps, 0);

        PlayCue(Cue::Right, player, alerts, state);
        QCOMPARE(player.isPlaying(), opens);
        // A cue that fails beeps once; one that opens plays and stays quiet.
        QCOMPARE(alerts.beeps, opens ? 0 : 1);

        player.vbmp3_close();
        player.vbmp3_free();
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QStringLiteral("took %1 ms").arg(clock.elapsed())));
    }

    void playSoundOpensWithoutClosingFirst()
    {
        // FakeWorld's sound folder is /fake/MDA, and its player records each call as text.
        FakeWorld world;
        world.lesson.SoundFile = wordSoundPath(world.lesson, QStringLiteral("o'clock"));
        PlaySound(world.player, world.lesson);
        // The word is opened and played with no close before it, unlike a cue.
        QCOMPARE(world.player.calls, (QStringList{"open /fake/MDA/o'clock.mp3", "play"}));
        QCOMPARE(world.player.played, QStringList{"o'clock.mp3"});
        // A file that cannot be opened stays silent, and nothing beeps.
        world.player.missing.insert(QStringLiteral("gone.mp3"));
        world.lesson.SoundFile = wordSoundPath(world.lesson, QStringLiteral("gone"));
        PlaySound(world.player, world.lesson);
        // The list of played sounds is unchanged, so the failed open started nothing.
        QCOMPARE(world.player.played, QStringList{"o'clock.mp3"});
        QCOMPARE(world.alerts.beeps, 0);
    }

    void theCueClosesOpensAndPlaysOrBeeps_data()
    {
        QTest::addColumn<int>("cue");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("file");
        QTest::newRow("right") << int(Cue::Right) << false << "OK.mp3";
        QTest::newRow("wrong") << int(Cue::Wrong) << false << "no.mp3";
        QTest::newRow("right, file missing") << int(Cue::Right) << true << "OK.mp3";
        QTest::newRow("wrong, file missing") << int(Cue::Wrong) << true << "no.mp3";
    }

    void theCueClosesOpensAndPlaysOrBeeps()
    {
        QFETCH(int, cue);
        QFETCH(bool, missing);
        QFETCH(QString, file);
        FakeWorld world;
        // Marks this cue's file as one the fake player cannot open.
        if (missing)
            world.player.missing.insert(file);
        PlayCue(static_cast<Cue>(cue), world.player, world.alerts, world.lesson);
        QCOMPARE(world.player.played, missing ? QStringList() : QStringList{file});
        // PlayCue leaves SoundFile pointing at the cue, even when it could not be opened.
        QCOMPARE(world.lesson.SoundFile, QStringLiteral("/fake/MDA/") + file);
        // A cue always closes before opening, and plays only after a successful open.
        QStringList expected{"close", "open /fake/MDA/" + file};
        if (!missing)
            expected << "play";
        QCOMPARE(world.player.calls, expected);
        QCOMPARE(world.alerts.beeps, missing ? 1 : 0);
    }
};

// Runs the test slots without creating a Qt application object.
QTEST_APPLESS_MAIN(PlayerTest)
#include "test_player.moc"
