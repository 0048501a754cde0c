#include "core/Cp932.h"

#include "core/CoreLog.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace {

std::optional<QByteArray> convert(const char *to, const char *from, const QByteArray &input)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // The C library lacks the table (its gconv modules are missing):
        // every lesson would read as damaged, so say why, once.
        static bool reported = false;
        if (!reported) {
            reported = true;
            qCWarning(lcCore) << "iconv cannot convert from" << from << "to" << to << ":" << std::strerror(errno);
        }
        return std::nullopt;
    }

    std::vector<char> out(static_cast<std::size_t>(input.size()) * 4 + 16);
    char *in = const_cast<char *>(input.constData());
    std::size_t inLeft = static_cast<std::size_t>(input.size());
    char *outPtr = out.data();
    std::size_t outLeft = out.size();

    bool ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    // Flush any shift state; CP932 and UTF-8 have none, but be exact.
    if (ok)
        ok = iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok || inLeft != 0)
        return std::nullopt;
    return QByteArray(out.data(), static_cast<qsizetype>(out.size() - outLeft));
}

}  // namespace

std::optional<QString> decodeCp932(const QByteArray &bytes)
{
    const auto utf8 = convert("UTF-8", "CP932", bytes);
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(*utf8);
}

std::optional<QByteArray> encodeCp932(const QString &text)
{
    return convert("CP932", "UTF-8", text.toUtf8());
}
