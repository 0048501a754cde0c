// libFuzzer target: any bytes as a teacher's list in a text format (CSV,
// tab-separated, UTF-8/UTF-16/Shift_JIS), through the splitter, the column
// finder and the row checks.

#include "ListChecks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString failure = listchecks::checkListBytes(bytes);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "list text check failed: %s\n", failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
