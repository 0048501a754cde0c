/*
 * Keeps the teacher's password as an Argon2id hash in one of two files and checks tries against
 * it, with libsodium opened through dlopen on first use rather than linked. where() picks the
 * file, the system one winning, and storedHash reads it; hash and verify call the loaded library.
 * check and checkOffThread run the same steps in the same order (wait, file, library, hash) and
 * feed the result into counted(), whose run of wrong tries and end of wait are the only state kept
 * between calls. set and setOffThread clear that state once a new hash is committed, and the
 * off-thread forms do only the slow work on a pool thread, handing the result back as a queued
 * call on context's thread.
 */
#include "record/TeacherPassword.h"

#include "record/RecordLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

#include <dlfcn.h>
#include <sodium.h>

namespace {

// A hash file holds the hash and a line break, never more.
constexpr qint64 kLargestHashFile = 1024;

// libsodium, loaded when first needed: linked in, every start of the program
// would map it before the first window. Each pointer has the type the
// library's header declares, so the compiler checks every call.
struct Sodium {
    // Filled from dlsym; left null when the library or a symbol is missing, and then problem says
    // why and available() keeps every caller from calling through them.
    decltype(&::sodium_init) init = nullptr;
    decltype(&::crypto_pwhash_str) hash = nullptr;
    decltype(&::crypto_pwhash_str_verify) verify = nullptr;
    QString problem;  // why it cannot be used; empty when it can
};

// C++ builds the static below on exactly one thread while others wait, so first calls from the
// pool and from the interface thread load the library once.
const Sodium &sodium()
{
    // Loaded once, by whichever thread asks first; it stays loaded.
    static const Sodium loaded = [] {
        Sodium library;
        // RTLD_NOW resolves every symbol at once, so a broken library fails here rather than at a
        // first call; RTLD_NODELETE keeps it mapped for good, which the pointers kept in the
        // static rely on.
        void *handle = ::dlopen("libsodium.so.23", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle) {
            library.problem = QString::fromLocal8Bit(::dlerror());
        } else {
            library.init = reinterpret_cast<decltype(&::sodium_init)>(::dlsym(handle, "sodium_init"));
            library.hash = reinterpret_cast<decltype(&::crypto_pwhash_str)>(::dlsym(handle, "crypto_pwhash_str"));
            library.verify =
                reinterpret_cast<decltype(&::crypto_pwhash_str_verify)>(::dlsym(handle, "crypto_pwhash_str_verify"));
            // sodium_init returns a negative value only on failure; 1, for a library already
            // initialised, counts as success.
            if (!library.init || !library.hash || !library.verify)
                library.problem = QStringLiteral("libsodium.so.23 lacks the password hashing functions");
            else if (library.init() < 0)
                library.problem = QStringLiteral("libsodium could not be initialised");
        }
        // Logged once, since the lambda runs once; later calls to available() get the same problem
        // string.
        if (!library.problem.isEmpty())
            qCWarning(lcRecord).noquote() << "the teacher's password cannot be hashed or checked:" << library.problem;
        return library;
    }();
    return loaded;
}

}  // namespace

TeacherPassword::Limits TeacherPassword::Limits::interactive()
{
    // libsodium's interactive limits come from its header at compile time, so this loads nothing.
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

TeacherPassword::Paths TeacherPassword::Paths::standard()
{
    // The system file has a fixed path; the account's lies in Qt's writable per-application data
    // folder.
    return {QStringLiteral("/etc/wordmill/teacher-password"),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/teacher-password")};
}

// Without a clock, wall time in milliseconds since the epoch is used; only differences matter, so
// a test clock may start anywhere.
TeacherPassword::TeacherPassword(Paths paths, Limits limits, Clock clock)
    : paths_(std::move(paths)),
      limits_(limits),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
{}

bool TeacherPassword::available(QString *problem)
{
    const Sodium &library = sodium();
    if (problem)
        *problem = library.problem;
    return library.problem.isEmpty();
}

TeacherPassword::Where TeacherPassword::where() const
{
    // An empty path means that place is not used. A system file that exists wins even when it
    // holds no hash, so check then reports Unreadable rather than falling back to the account's
    // file.
    if (!paths_.system.isEmpty() && QFileInfo::exists(paths_.system))
        return Where::System;
    if (!paths_.account.isEmpty() && QFileInfo::exists(paths_.account))
        return Where::Account;
    return Where::None;
}

QByteArray TeacherPassword::storedHash(Where where, bool *readable) const
{
    QFile file(where == Where::System ? paths_.system : paths_.account);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcRecord) << "the teacher's password file" << file.fileName()
                            << "cannot be read:" << file.errorString();
        *readable = false;
        return {};
    }
    // At most kLargestHashFile bytes are read and whitespace is trimmed, so the line break
    // hashInto writes is dropped; only text beginning with the Argon2 prefix counts as a hash.
    const QByteArray stored = file.read(kLargestHashFile).trimmed();
    *readable = stored.startsWith("$argon2");
    if (!*readable)
        qCWarning(lcRecord) << "the teacher's password file" << file.fileName() << "holds no password hash";
    return stored;
}

QByteArray TeacherPassword::hash(const QByteArray &password, Limits limits)
{
    if (!available())
        return {};
    // crypto_pwhash_STRBYTES is the size libsodium gives for the NUL-terminated hash string, so
    // QByteArray(out) below stops at that NUL.
    char out[crypto_pwhash_STRBYTES];
    // A nonzero return, as when the memory limit cannot be met, gives an empty hash, which
    // hashInto reports.
    if (sodium().hash(out, password.constData(), static_cast<unsigned long long>(password.size()), limits.operations,
                      limits.memory)
        != 0)
        return {};
    return QByteArray(out);
}

bool TeacherPassword::verify(const QByteArray &stored, const QByteArray &password)
{
    if (!available())
        return false;
    // The stored hash goes to a C function that reads up to a NUL, so one is appended explicitly.
    const QByteArray terminated = stored + '\0';
    return sodium().verify(terminated.constData(), password.constData(),
                           static_cast<unsigned long long>(password.size()))
           == 0;
}

qint64 TeacherPassword::waitLeftMs() const
{
    // Clamped to zero, so a wait already past, or the initial waitUntil_ of 0, reads as no wait.
    return std::max<qint64>(0, waitUntil_ - clock_());
}

void TeacherPassword::counted(bool right)
{
    if (right) {
        wrongInRow_ = 0;
        return;
    }
    // Example: the fifth wrong try in a row at clock 1000 sets waitUntil_ to 31000, so
    // waitLeftMs() at 11000 is 20000; the count restarts at 0, so after the wait five more wrong
    // tries are needed before the next wait.
    if (++wrongInRow_ >= kTries) {
        wrongInRow_ = 0;
        waitUntil_ = clock_() + kWaitMs;
    }
}

TeacherPassword::Check TeacherPassword::check(const QByteArray &password)
{
    // While waiting nothing is read or counted, so tries made during the wait neither lengthen it
    // nor add to the count.
    if (waitLeftMs() > 0)
        return Check::Waiting;
    const Where at = where();
    if (at == Where::None)
        return Check::NotSet;
    bool readable = false;
    const QByteArray stored = storedHash(at, &readable);
    if (!readable)
        return Check::Unreadable;
    // Coming after the file checks, NotSet and Unreadable are still reported when libsodium cannot
    // be loaded.
    if (!available())
        return Check::Unavailable;
    const bool right = verify(stored, password);
    // Only a real comparison is counted; every earlier return leaves the run of wrong tries as it
    // was.
    counted(right);
    return right ? Check::Right : Check::Wrong;
}

void TeacherPassword::checkOffThread(const QByteArray &password, QObject *context, std::function<void(Check)> done)
{
    // The file and the counting stay on the caller's thread; only the slow
    // hashing goes to the pool.
    if (waitLeftMs() > 0) {
        done(Check::Waiting);
        return;
    }
    const Where at = where();
    if (at == Where::None) {
        done(Check::NotSet);
        return;
    }
    bool readable = false;
    const QByteArray stored = storedHash(at, &readable);
    if (!readable) {
        done(Check::Unreadable);
        return;
    }
    if (!available()) {
        done(Check::Unavailable);
        return;
    }
    QPointer<QObject> receiver(context);
    // The task holds its own copies of the hash, the password and done; verify is static, so the
    // pool thread touches no member of this object.
    QThreadPool::globalInstance()->start([this, receiver, stored, password, done = std::move(done)] {
        const bool right = verify(stored, password);
        QMetaObject::invokeMethod(
            receiver.data(),
            [this, receiver, right, done] {
                // When context has been destroyed the answer is dropped: the try is neither
                // counted nor reported.
                if (!receiver)
                    return;
                // Counting happens here, on context's thread, so wrongInRow_ and waitUntil_ are
                // not changed on the pool thread.
                counted(right);
                done(right ? Check::Right : Check::Wrong);
            },
            Qt::QueuedConnection);
    });
}

QString TeacherPassword::refusal(const QByteArray &password, bool system) const
{
    if (password.isEmpty())
        return QStringLiteral("the password is empty");
    // Where a system file exists it rules where(), so an account's file written now would never be
    // read; with system set, the system file is written instead.
    if (!system && where() == Where::System)
        return QStringLiteral("the system's password file %1 rules; it is changed with --system").arg(paths_.system);
    return {};
}

QString TeacherPassword::hashInto(const QString &path, const QByteArray &password, bool system, Limits limits)
{
    // Hashing comes before any folder or file is made, so a failure leaves the disk untouched.
    if (QString problem; !available(&problem))
        return QStringLiteral("the password cannot be hashed: %1").arg(problem);
    const QByteArray hashed = hash(password, limits);
    if (hashed.isEmpty())
        return QStringLiteral("the password could not be hashed (out of memory)");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create the folder %1").arg(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces path only on commit(), so an existing hash
    // stays whole when writing fails.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    // The system file is read by every account; the account's by its owner.
    file.setPermissions(system ? (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)
                               : (QFile::ReadOwner | QFile::WriteOwner));
    // The line break is dropped again by the trim in storedHash.
    file.write(hashed + '\n');
    if (!file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}

bool TeacherPassword::set(const QByteArray &password, bool system, QString *error)
{
    QString why = refusal(password, system);
    if (why.isEmpty())
        why = hashInto(system ? paths_.system : paths_.account, password, system, limits_);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    // A new password clears any run of wrong tries and any wait left from the old one.
    wrongInRow_ = 0;
    waitUntil_ = 0;
    return true;
}

void TeacherPassword::setOffThread(const QByteArray &password, QObject *context, std::function<void(QString)> done)
{
    // The refusal is decided on the caller's thread with system false, so a ruling system file is
    // reported without starting a task.
    if (const QString why = refusal(password, false); !why.isEmpty()) {
        done(why);
        return;
    }
    QPointer<QObject> receiver(context);
    // The path and limits are copied into the task, so hashInto runs on the pool thread without
    // reading this object.
    QThreadPool::globalInstance()->start(
        [this, receiver, path = paths_.account, limits = limits_, password, done = std::move(done)] {
            const QString why = hashInto(path, password, false, limits);
            QMetaObject::invokeMethod(
                receiver.data(),
                [this, receiver, why, done] {
                    if (!receiver)
                        return;
                    // Cleared only when the write succeeded, on context's thread as in
                    // checkOffThread.
                    if (why.isEmpty()) {
                        wrongInRow_ = 0;
                        waitUntil_ = 0;
                    }
                    done(why);
                },
                Qt::QueuedConnection);
        });
}
