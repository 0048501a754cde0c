#pragma once
// The parts of a zip archive, as an .xlsx workbook is made of. The zip
// library, and the compatibility library it brings, live in a module of
// their own beside the program, loaded the first time a workbook is read:
// neither is loaded on the way to the menu, and a learner who never reads a
// workbook never loads them.

#include <QByteArray>
#include <QString>

// What the module exports, by these C names.
extern "C" {
// Null when the bytes are no zip archive.
using OpenZipArchive = void *(*)(const QByteArray *bytes);
// A ZipArchive::Part as an int.
using ReadZipPart = int (*)(void *archive, const QString *name, qint64 limit, QByteArray *out);
using CloseZipArchive = void (*)(void *archive);
}

class ZipArchive {
public:
    // The module's path from the program's folder; in a folder of its own
    // for the reason record/ScoreChart.h gives.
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
    void *archive_ = nullptr;
    ReadZipPart read_ = nullptr;
    CloseZipArchive close_ = nullptr;
};
