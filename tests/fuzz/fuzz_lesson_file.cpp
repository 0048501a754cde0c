// libFuzzer target: any bytes as a teacher's own lesson file, through the
// menu's loader (unscrambling, CP932 decoding, taking the lesson over).

#include "LessonChecks.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The file is written and read back on every run: in memory where the
// system offers a memory file system, else in the ordinary temporary folder.
QTemporaryDir &scratchFolder()
{
    static const QString shm = QStringLiteral("/dev/shm");
    static QTemporaryDir dir(QFileInfo(shm).isDir() && QFileInfo(shm).isWritable()
                                 ? shm + QStringLiteral("/wordmill-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/wordmill-fuzz-XXXXXX"));
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QTemporaryDir &dataDir = scratchFolder();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString failure = lessonchecks::checkStoredLesson(bytes, dataDir.path());
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "lesson file check failed: %s\n", failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
