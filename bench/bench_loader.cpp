// The lesson loader against its floors, with Google Benchmark:
//   FTload's reading half (loadLesson) of a 60-record lesson, against only
//   reading the same file's bytes;
//   the unscrambler (angoux, every line of that file), against a plain iconv
//   decode of the same bytes from CP932, and the program's own decode
//   (decodeCp932, iconv into a QString).
// The 60-record lesson is made from the largest lessons in DATA_FOLDER.
// Usage: bench_loader DATA_FOLDER [benchmark options]

#include "core/Angoux.h"
#include "core/Cp932.h"
#include "core/LessonFile.h"
#include "core/LessonState.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iconv.h>

namespace {

// Set in main before any benchmark runs, and every benchmark reads from it.
QString lessonDir;       // holds N60.dat, 60 records
QByteArray lessonBytes;  // that file's bytes
// The lines of lessonBytes, shared by the three decoding benchmarks; their labels give them as 120
// lines.
std::vector<QByteArray> lessonLines;

// Takes words from N22, N21 and N7 in that order, keeping the first 60. It gives false if any of
// the three cannot be read, if they hold fewer than 60 words in all, or if encoding or writing
// fails.
bool makeLesson(const QString &dataDir, const QString &into)
{
    std::vector<WordEntry> words;
    for (const char *key : {"N22", "N21", "N7"}) {
        const LessonRead read = readLessonFile(dataDir + "/" + key + ".dat");
        if (read.error)
            return false;
        for (const WordEntry &word : read.words) {
            if (words.size() < 60)
                words.push_back(word);
        }
    }
    // An empty result means the words could not be encoded.
    const auto bytes = encodeLesson(words);
    QFile file(into + "/N60.dat");
    // The count is checked before the file is opened, and a write shorter than the encoded bytes
    // counts as a failure.
    if (words.size() != 60 || !bytes || !file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size())
        return false;
    // The bytes and lines are kept only once the file is fully written.
    lessonBytes = *bytes;
    lessonLines = splitLessonLines(lessonBytes);
    return true;
}

void FTloadReading(benchmark::State &state)
{
    // One state object serves every iteration. The key is set in each iteration, so every load
    // starts from N60 whatever the last load left in it.
    LessonState lesson;
    for (auto _ : state) {
        lesson.LessonKey = QStringLiteral("N60");
        // The folder is passed with a trailing slash, and the returned error is kept so the call
        // is not optimised away.
        const auto error = loadLesson(lesson, lessonDir + "/");
        benchmark::DoNotOptimize(error);
    }
    state.SetLabel("60 records");
}

void ReadBytesOnly(benchmark::State &state)
{
    for (auto _ : state) {
        // Opens and reads the whole file each iteration: the I/O floor under loadLesson.
        QFile file(lessonDir + "/N60.dat");
        file.open(QIODevice::ReadOnly);
        QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetLabel("baseline: the same file");
}

void Unscramble(benchmark::State &state)
{
    for (auto _ : state) {
        for (const QByteArray &line : lessonLines) {
            QByteArray plain = angoux(line);
            benchmark::DoNotOptimize(plain.data());
        }
    }
    // Throughput is counted as the whole file per iteration, so the three decoders report the same
    // bytes.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * lessonBytes.size());
    state.SetLabel("angoux, 120 lines");
}

void IconvDecode(benchmark::State &state)
{
    // One converter serves every iteration.
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // A 4 KiB output buffer for each line. The conversion's result is not looked at; only its time
    // counts.
    std::vector<char> out(4 * 1024);
    for (auto _ : state) {
        for (const QByteArray &line : lessonLines) {
            // The all-null call returns the converter to its initial state, so each line starts as
            // a fresh decode would.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // The const_cast is needed only because iconv's input parameter is char **.
            char *in = const_cast<char *>(line.constData());
            std::size_t inLeft = std::size_t(line.size());
            char *to = out.data();
            std::size_t outLeft = out.size();
            iconv(cd, &in, &inLeft, &to, &outLeft);
            benchmark::DoNotOptimize(to);
        }
    }
    iconv_close(cd);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * lessonBytes.size());
    state.SetLabel("baseline: plain iconv CP932 to UTF-8, 120 lines");
}

void DecodeCp932(benchmark::State &state)
{
    for (auto _ : state) {
        for (const QByteArray &line : lessonLines) {
            auto text = decodeCp932(line);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * lessonBytes.size());
    state.SetLabel("decodeCp932 (iconv to QString), 120 lines");
}

}  // namespace

// The benchmarks run in the order registered, each floor beside the step it bounds.
BENCHMARK(ReadBytesOnly);
BENCHMARK(FTloadReading);
BENCHMARK(IconvDecode);
BENCHMARK(Unscramble);
BENCHMARK(DecodeCp932);

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // Initialize removes the benchmark options from argc and argv, so argv[1] is the data folder
    // afterwards.
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_loader DATA_FOLDER [benchmark options]\n");
        return 2;
    }
    // The scratch folder, with N60.dat, lasts until main returns after the benchmarks.
    QTemporaryDir scratch;
    lessonDir = scratch.path();
    if (!makeLesson(QString::fromLocal8Bit(argv[1]), lessonDir)) {
        std::fprintf(stderr, "cannot make a 60-record lesson from %s\n", argv[1]);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
