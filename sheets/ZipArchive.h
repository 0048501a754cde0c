#pragma once
// The parts of a zip archive, as an .xlsx workbook is made of. The zip
// library, and the compatibility library it brings, live in a module of
// their own beside the program, loaded the first time a workbook is read:
// neither is loaded on the way to the menu, and a learner who never reads a
// workbook never loads them.

#include <QByteArray>
#include <QString>
#include <QtPlugin>

#include <memory>

class ZipParts;

class ZipArchive {
public:
    // The module's path from the program's folder; in a folder of its own
    // for the reason record/ui/ScoreChart.h gives.
    static constexpr const char *kModuleName = "modules/libwordmill_zip.so";

    enum class Opened { Open, NoModule, NotZip };
    enum class Part { Read = 0, Absent = 1, CannotOpen = 2, Damaged = 3, TooLarge = 4 };

    // programDir: the program's folder, which holds modules/.
    ZipArchive(const QString &programDir, const QByteArray &bytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    Opened opened() const { return opened_; }
    // The module's path, for a message when it cannot be loaded.
    QString modulePath() const { return modulePath_; }
    // Unpacks the named part whole into out, never more than limit bytes
    // whatever the archive says of its size (TooLarge past that).
    Part read(const QString &name, qint64 limit, QByteArray &out);

private:
    QString modulePath_;
    Opened opened_ = Opened::NoModule;
    std::unique_ptr<ZipParts> parts_;
};

// One open archive, as the module reads it.
class ZipParts {
public:
    virtual ~ZipParts() = default;
    virtual ZipArchive::Part read(const QString &name, qint64 limit, QByteArray &out) = 0;
};

// What the module offers.
class ZipModule {
public:
    virtual ~ZipModule() = default;
    // Null when the bytes are no zip archive; the archive keeps its own copy.
    virtual std::unique_ptr<ZipParts> open(const QByteArray &bytes) = 0;
};

#define ZipModule_iid "org.wordmill.ZipModule/1"
Q_DECLARE_INTERFACE(ZipModule, ZipModule_iid)
