// A played file really comes out: SDL's "disk" driver writes what a speaker
// would get to a file, and the tone must be in it.

#include "audio/SdlMp3Player.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstdlib>

class PlayerOutputTest : public QObject {
    Q_OBJECT

private slots:
    // A sound opened and played straight after init comes out whole, as
    // one played on a device opened earlier.
    void aPlayedToneReachesTheOutput_data()
    {
        QTest::addColumn<bool>("waitForDevice");
        QTest::newRow("device open before the play") << true;
        QTest::newRow("play straight after init") << false;
    }

    void aPlayedToneReachesTheOutput()
    {
        QFETCH(bool, waitForDevice);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("MDA")));
        const QString mda = dir.filePath(QStringLiteral("MDA"));
        QVERIFY(QFile::copy(QStringLiteral(WORDMILL_SOURCE_DIR "/tests/fixtures/tone.mp3"), mda + "/tone.mp3"));
        const QString output = dir.filePath(QStringLiteral("speaker.raw"));
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(output));

        SdlMp3Player player(mda);
        player.vbmp3_init();
        if (waitForDevice)  // the event loop's next turn starts the opening
            QTRY_COMPARE(player.driverName(), QStringLiteral("disk"));
        Mp3Info info{};
        QVERIFY(player.vbmp3_open(mda + "/tone.mp3", info) != 0);
        player.vbmp3_play();
        QVERIFY(player.isPlaying());
        QCOMPARE(player.driverName(), QStringLiteral("disk"));
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
        player.vbmp3_free();

        QFile raw(output);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // Signed 16-bit samples, as the mixer was opened.
        const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
        int peak = 0;
        for (qsizetype i = 0; i < bytes.size() / 2; ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        QVERIFY2(bytes.size() > 44100, qPrintable(QString::number(bytes.size())));
        QVERIFY2(peak > 3000, qPrintable(QStringLiteral("peak %1").arg(peak)));
        // Nothing of the tone was cut: its 300 ms are all in the output.
        qsizetype first = 0, last = 0;
        for (qsizetype i = 0; i < bytes.size() / 2; ++i) {
            if (std::abs(int(samples[i])) > 1000) {
                if (!first)
                    first = i;
                last = i;
            }
        }
        const double heardMs = 1000.0 * double(last - first) / (2 * 44100);
        QVERIFY2(heardMs > 250, qPrintable(QStringLiteral("%1 ms heard").arg(heardMs)));
    }

    // The end of a sound comes back to the player's thread through its event
    // loop, once, and only for the last sound played that ran out by itself.
    void theEndOfASoundIsReportedOnceItRunsOut_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("reports");
        QTest::newRow("runs to its end") << "end" << 1;
        QTest::newRow("closed before its end") << "close" << 0;
        QTest::newRow("played again before its end") << "again" << 1;
        QTest::newRow("player released") << "free" << 0;
        QTest::newRow("closed after its end, before the report arrives") << "late close" << 0;
        QTest::newRow("player gone before the report arrives") << "destroy" << 0;
    }

    void theEndOfASoundIsReportedOnceItRunsOut()
    {
        QFETCH(QString, how);
        QFETCH(int, reports);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("MDA")));
        const QString mda = dir.filePath(QStringLiteral("MDA"));
        QVERIFY(QFile::copy(QStringLiteral(WORDMILL_SOURCE_DIR "/tests/fixtures/tone.mp3"), mda + "/tone.mp3"));
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(dir.filePath(QStringLiteral("speaker.raw"))));

        auto player = std::make_unique<SdlMp3Player>(mda);
        int ended = 0;
        Qt::HANDLE endedOn = nullptr;
        player->setPlaybackEnded([&] {
            ++ended;
            endedOn = QThread::currentThreadId();
        });
        const auto play = [&] {
            Mp3Info info{};
            QVERIFY(player->vbmp3_open(mda + "/tone.mp3", info) != 0);
            player->vbmp3_play();
        };
        play();
        if (how == QLatin1String("close")) {
            player->vbmp3_close();
        } else if (how == QLatin1String("again")) {
            QTest::qWait(100);
            play();
        } else if (how == QLatin1String("free")) {
            player->vbmp3_free();
        } else if (how == QLatin1String("late close")) {
            // The screen was left while the end was on its way: the word
            // that would follow the cue must not start.
            while (player->isPlaying())
                QThread::msleep(5);
            QThread::msleep(50);
            player->vbmp3_close();
        } else if (how == QLatin1String("destroy")) {
            // The sound runs out and its report is queued, then the player
            // goes before the event loop hands it on.
            while (player->isPlaying())
                QThread::msleep(5);
            QThread::msleep(50);
            player.reset();
        }
        QTest::qWait(800);
        QCOMPARE(ended, reports);
        if (reports > 0)
            QCOMPARE(endedOn, QThread::currentThreadId());
    }

    // Only a real device counts as heard: SDL's silent driver does not.
    void onlyARealDeviceCanBeHeard_data()
    {
        QTest::addColumn<QByteArray>("driver");
        QTest::addColumn<bool>("heard");
        QTest::newRow("disk") << QByteArray("disk") << true;
        QTest::newRow("dummy") << QByteArray("dummy") << false;
        QTest::newRow("no device at all") << QByteArray("no-such-driver") << false;
    }

    void onlyARealDeviceCanBeHeard()
    {
        QFETCH(QByteArray, driver);
        QFETCH(bool, heard);
        QTemporaryDir dir;
        qputenv("SDL_AUDIODRIVER", driver);
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(dir.filePath(QStringLiteral("speaker.raw"))));
        SdlMp3Player player(dir.path());
        QCOMPARE(player.canBeHeard(), heard);
        player.vbmp3_free();
    }

    // init leaves the opening to the event loop's next turn, so the first
    // window is up before SDL is loaded; a player released or destroyed
    // before that turn opens nothing.
    void theDeviceOpensOnTheNextTurnOfTheEventLoop()
    {
        qputenv("SDL_AUDIODRIVER", "dummy");
        QTemporaryDir dir;
        SdlMp3Player player(dir.path());
        player.vbmp3_init();
        QVERIFY(player.driverName().isEmpty());
        QTRY_COMPARE(player.driverName(), QStringLiteral("dummy"));

        SdlMp3Player freed(dir.path());
        freed.vbmp3_init();
        freed.vbmp3_free();
        QTest::qWait(50);
        QVERIFY(freed.driverName().isEmpty());

        {  // under AddressSanitizer a start run on the destroyed player fails
            SdlMp3Player destroyed(dir.path());
            destroyed.vbmp3_init();
        }
        QTest::qWait(50);
    }
};

QTEST_GUILESS_MAIN(PlayerOutputTest)
#include "test_player_output.moc"
