// libFuzzer target: any bytes as a lesson source for the lesson tool,
// through its parser, its checks, printing and encoding.

#include "LessonChecks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString failure = lessonchecks::checkLessonSource(bytes);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "lesson source check failed: %s\n", failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
