/*
 * Loads the zip module and opens the bytes through it when constructed; read then asks the open
 * archive for parts.
 */
#include "sheets/ZipArchive.h"

#include "core/Modules.h"

ZipArchive::ZipArchive(const QString &programDir, const QByteArray &bytes)
    : modulePath_(programDir + QLatin1Char('/') + QLatin1String(kModuleName))
{
    auto *module = loadModuleInterface<ZipModule>(programDir, QLatin1String(kModuleName));
    if (!module)
        return;
    parts_ = module->open(bytes);
    opened_ = parts_ ? Opened::Open : Opened::NotZip;
}

ZipArchive::~ZipArchive() = default;

ZipArchive::Part ZipArchive::read(const QString &name, qint64 limit, QByteArray &out)
{
    out.clear();
    // Without an open archive, every part reads as absent.
    if (!parts_)
        return Part::Absent;
    return parts_->read(name, limit, out);
}
