// Times reading and unscrambling lesson files, the one step between Start and
// the exercise screen. Usage: bench_lessonload [DATA_FOLDER] [ROUNDS]

#include "core/LessonFile.h"
#include "core/MenuTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Without arguments the lessons are read from the Data folder one level above the executable's
    // own folder, 200 rounds over them.
    const QString folder = args.size() > 1 ? args[1] : QCoreApplication::applicationDirPath() + "/../Data";
    const int rounds = args.size() > 2 ? args[2].toInt() : 200;

    QElapsedTimer clock;
    clock.start();
    long words = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < kLessonOptionCount; ++i) {
            // Each lesson's file is the folder, its menu key and ".dat", read and unscrambled in
            // one call.
            const LessonRead read = readLessonFile(folder + "/" + lessonOption(i)->key + ".dat");
            // The first unreadable lesson ends the run with exit code 1, so no time is printed for
            // a partial pass.
            if (read.error) {
                std::fprintf(stderr, "%s\n", read.error->message().toUtf8().constData());
                return 1;
            }
            // The count covers every round, so it is the word total of one pass times the rounds.
            words += static_cast<long>(read.words.size());
        }
    }
    // The time covers every round, including building each path.
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    std::printf("%d rounds of %d lessons, %ld words: %.2f ms in all, %.3f ms a lesson\n", rounds, kLessonOptionCount,
                words, ms, ms / (rounds * kLessonOptionCount));
    return 0;
}
