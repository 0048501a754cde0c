// The zip library behind lists/ZipArchive.h, built as a module of its own.

#include "sheets/ZipArchive.h"

#include <QBuffer>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

// The archive reads from its own copy of the bytes.
struct Archive {
    explicit Archive(const QByteArray &source) : bytes(source), buffer(&bytes), zip(&buffer) {}
    QByteArray bytes;
    QBuffer buffer;
    QuaZip zip;
};

} // namespace

extern "C" Q_DECL_EXPORT void *wordmillOpenZipArchive(const QByteArray *bytes)
{
    if (!bytes)
        return nullptr;
    auto *archive = new Archive(*bytes);
    if (!archive->zip.open(QuaZip::mdUnzip)) {
        delete archive;
        return nullptr;
    }
    return archive;
}

extern "C" Q_DECL_EXPORT int wordmillReadZipPart(void *handle, const QString *name, qint64 limit, QByteArray *out)
{
    using Part = ZipArchive::Part;
    auto *archive = static_cast<Archive *>(handle);
    out->clear();
    if (!archive->zip.setCurrentFile(*name))
        return static_cast<int>(Part::Absent);
    QuaZipFile part(&archive->zip);
    if (!part.open(QIODevice::ReadOnly))
        return static_cast<int>(Part::CannotOpen);
    char chunk[65536];
    for (;;) {
        const qint64 got = part.read(chunk, sizeof chunk);
        if (got < 0)
            return static_cast<int>(Part::Damaged);
        if (got == 0)
            break;
        if (out->size() + got > limit) {
            out->clear();
            return static_cast<int>(Part::TooLarge);
        }
        out->append(chunk, got);
    }
    part.close();
    // A part whose check sum or length disagrees is damaged even when every
    // byte could be unpacked.
    return static_cast<int>(part.getZipError() == UNZ_OK ? Part::Read : Part::Damaged);
}

extern "C" Q_DECL_EXPORT void wordmillCloseZipArchive(void *handle)
{
    delete static_cast<Archive *>(handle);
}
