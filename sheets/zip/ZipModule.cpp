// The zip library behind sheets/ZipArchive.h, built as a module of its own.

#include "sheets/ZipArchive.h"

#include <QBuffer>
#include <QObject>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

// The archive reads from its own copy of the bytes.
class Archive final : public ZipParts {
public:
    explicit Archive(const QByteArray &source) : bytes_(source), buffer_(&bytes_), zip_(&buffer_) {}
    bool open() { return zip_.open(QuaZip::mdUnzip); }

    ZipArchive::Part read(const QString &name, qint64 limit, QByteArray &out) override
    {
        using Part = ZipArchive::Part;
        out.clear();
        if (!zip_.setCurrentFile(name))
            return Part::Absent;
        QuaZipFile part(&zip_);
        if (!part.open(QIODevice::ReadOnly))
            return Part::CannotOpen;
        char chunk[65536];
        for (;;) {
            const qint64 got = part.read(chunk, sizeof chunk);
            if (got < 0)
                return Part::Damaged;
            if (got == 0)
                break;
            if (out.size() + got > limit) {
                out.clear();
                return Part::TooLarge;
            }
            out.append(chunk, got);
        }
        part.close();
        // A part whose check sum or length disagrees is damaged even when
        // every byte could be unpacked.
        return part.getZipError() == UNZ_OK ? Part::Read : Part::Damaged;
    }

private:
    QByteArray bytes_;
    QBuffer buffer_;
    QuaZip zip_;
};

}  // namespace

class ZipPlugin final : public QObject, public ZipModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZipModule_iid)
    Q_INTERFACES(ZipModule)

public:
    std::unique_ptr<ZipParts> open(const QByteArray &bytes) override
    {
        auto archive = std::make_unique<Archive>(bytes);
        if (!archive->open())
            return nullptr;
        return archive;
    }
};

#include "ZipModule.moc"
