#include "sheets/ZipArchive.h"

#include <QLibrary>

ZipArchive::ZipArchive(const QString &programDir, const QByteArray &bytes)
    : modulePath_(programDir + QLatin1Char('/') + QLatin1String(kModuleName))
{
    // Once loaded, the module stays for the rest of the run, as the
    // toolkit's own plugins do; loading it again only finds it.
    if (programDir.isEmpty())
        return;
    QLibrary library(modulePath_);
    if (!library.load())
        return;
    const auto open = reinterpret_cast<OpenZipArchive>(library.resolve("wordmillOpenZipArchive"));
    read_ = reinterpret_cast<ReadZipPart>(library.resolve("wordmillReadZipPart"));
    close_ = reinterpret_cast<CloseZipArchive>(library.resolve("wordmillCloseZipArchive"));
    if (!open || !read_ || !close_)
        return;
    archive_ = open(&bytes);
    opened_ = archive_ ? Opened::Open : Opened::NotZip;
}

ZipArchive::~ZipArchive()
{
    if (archive_)
        close_(archive_);
}

ZipArchive::Part ZipArchive::read(const QString &name, qint64 limit, QByteArray &out)
{
    out.clear();
    if (!archive_)
        return Part::Absent;
    const int result = read_(archive_, &name, limit, &out);
    if (result < static_cast<int>(Part::Read) || result > static_cast<int>(Part::TooLarge))
        return Part::Damaged;
    return static_cast<Part>(result);
}
