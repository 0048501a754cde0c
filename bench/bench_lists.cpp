// Teachers' lists: reading and checking a 60-row workbook and CSV (median of
// N reads, the file's bytes alone beside it), and making 60 recordings with
// the per-word step, one at a time and two at a time.
//   bench_lists APP_DIR [RUNS]     APP_DIR holds say_word.sh and MDA/

#include "Median.h"
#include "lists/ListImport.h"
#include "lists/ListReader.h"
#include "lists/VoiceMaker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Runs the work once and gives its wall time in milliseconds from the nanosecond count, so a read
// far under a millisecond still shows its fractions.
double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// 60 words that have no shipped recording, so each is made.
QStringList sixtyWords()
{
    // The 20 stems with the three endings make 60 words.
    QStringList words;
    const char *stems[] = {"lantern", "orchard", "pebble", "meadow", "harbor", "thimble", "saddle",
                           "quilt",   "walnut",  "ladle",  "kettle", "anchor", "velvet",  "marble",
                           "candle",  "puzzle",  "violin", "tunnel", "pillow", "ribbon"};
    const char *ends[] = {"", "s", "ing"};
    // The endings are the outer loop, so the bare stems come first, then the "s" forms, then the
    // "ing" forms; word 21 is "lanterns".
    for (const char *end : ends)
        for (const char *stem : stems)
            words << QString::fromLatin1(stem) + QString::fromLatin1(end);
    return words;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // APP_DIR is required; its absence exits with code 2 before anything is written.
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_lists APP_DIR [RUNS]\n");
        return 2;
    }
    const QString appDir = QString::fromLocal8Bit(argv[1]);
    // Seven runs of each read unless a count is given.
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    // The folder holds both list files and the recordings, and is removed when main returns.
    QTemporaryDir dir;

    // The two files: CSV as Excel writes it, and a workbook by openpyxl.
    const QStringList words = sixtyWords();
    // The three leading bytes are the UTF-8 byte-order mark, and the header row comes before the
    // 60 data rows.
    QByteArray csv = "\xEF\xBB\xBF番号,英語,日本語\r\n";
    QString rows;
    for (int i = 0; i < words.size(); ++i)
        csv += QStringLiteral("%1,%2,意味の%3\r\n").arg(i + 1).arg(words[i]).arg(i + 1).toUtf8();
    QFile csvFile(dir.filePath(QStringLiteral("sixty.csv")));
    csvFile.open(QIODevice::WriteOnly);
    csvFile.write(csv);
    csvFile.close();
    const QString xlsx = dir.filePath(QStringLiteral("sixty.xlsx"));
    QProcess python;
    // The script opens the CSV as utf-8-sig so the byte-order mark is dropped, then appends every
    // row, header included, to the sheet.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys,openpyxl\nb=openpyxl.Workbook();s=b.active\n"
                                 "for r in csv.reader(open(sys.argv[1],encoding='utf-8-sig')): s.append(r)\n"
                                 "b.save(sys.argv[2])"),
                  csvFile.fileName(), xlsx});
    // The result is not checked here; a workbook that was not made is caught by the existence test
    // below.
    python.waitForFinished(60000);

    // Both files are measured alike; one that does not exist is reported and skipped.
    for (const QString &path : {csvFile.fileName(), xlsx}) {
        if (!QFile::exists(path)) {
            std::printf("%s: not made (python3-openpyxl missing)\n", qPrintable(path));
            continue;
        }
        std::vector<double> read, bytes;
        int found = 0;
        // Each run times the bare bytes and then the full read and check, and each gets its own
        // median.
        for (int run = 0; run < runs; ++run) {
            bytes.push_back(millisecondsOf([&] {
                QFile file(path);
                file.open(QIODevice::ReadOnly);
                file.readAll();
            }));
            // found keeps the count from the last run.
            read.push_back(millisecondsOf([&] { found = static_cast<int>(readListFile(path, appDir).words.size()); }));
        }
        std::printf("read and check %-11s %2d words: median %.2f ms (file bytes alone %.3f ms), %d runs\n",
                    qPrintable(QFileInfo(path).fileName()), found, median(read), median(bytes), runs);
    }

    const QString script = VoiceMaker::findScript(appDir);
    // Without the script or the packages, no recordings can be made, so the bench stops with code
    // 0.
    if (script.isEmpty() || !VoiceMaker::missingPackages().isEmpty()) {
        std::printf("recordings: say_word.sh or flite/sox/lame missing\n");
        return 0;
    }
    for (int parallel : {1, 2}) {
        // Each setting writes into its own folder, made1/ or made2/.
        const QString folder = dir.filePath(QStringLiteral("made%1/").arg(parallel));
        VoiceMaker maker(script, folder, parallel);
        const double ms = millisecondsOf([&] {
            QEventLoop loop;
            QObject::connect(&maker, &VoiceMaker::stopped, &loop, &QEventLoop::quit);
            maker.start(words);
            // The loop runs only while the maker is busy, so a maker that is already idle after
            // start does not leave exec() waiting for a stopped signal.
            if (!maker.idle())
                loop.exec();
        });
        std::printf("60 recordings, %d at a time: %.1f s (%d made, %d failed)\n", parallel, ms / 1000.0,
                    static_cast<int>(maker.made().size()), static_cast<int>(maker.failed().size()));
    }
    return 0;
}
