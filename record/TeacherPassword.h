#pragma once
// The teacher's password, which keeps pupils out of the teacher's side. Only
// its hash is kept (libsodium's crypto_pwhash_str: Argon2id), in a system
// file an administrator writes (it wins, and the program only reads it), or
// else in the account's data folder. Five wrong tries in a row make the next
// wait 30 seconds. The password and its hash are never logged.
//
// Hashing is slow on purpose: the interface checks through checkOffThread,
// the terminal tool through check. libsodium is loaded the first time a
// password is hashed or checked, never on the program's way to its first
// window.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>

class TeacherPassword {
public:
    // What hashing may cost. Tests give weaker limits.
    struct Limits {
        unsigned long long operations = 0;
        std::size_t memory = 0;
        static Limits interactive();
    };
    struct Paths {
        QString system;   // read only; wins where it exists
        QString account;  // written the first time, where there is no system file
        static Paths standard();
    };
    using Clock = std::function<qint64()>;  // milliseconds, only ever compared

    static constexpr int kTries = 5;
    static constexpr qint64 kWaitMs = 30 * 1000;

    explicit TeacherPassword(Paths paths = Paths::standard(), Limits limits = Limits::interactive(), Clock clock = {});

    enum class Where { None, System, Account };
    // The file that holds the password now.
    Where where() const;
    const Paths &paths() const { return paths_; }
    bool isSet() const { return where() != Where::None; }

    enum class Check {
        Right,
        Wrong,
        Waiting,      // too many wrong tries: not checked; waitLeftMs() says how long
        NotSet,       // no password yet
        Unreadable,   // the file is there but cannot be read or holds no hash
        Unavailable,  // libsodium cannot be loaded: nothing can be checked
    };
    Check check(const QByteArray &password);
    qint64 waitLeftMs() const;

    // Sets the password in the account's file, or with system in the system
    // file. False, with the reason in English, when it cannot be written or
    // when the account's would be set where a system file rules.
    bool set(const QByteArray &password, bool system, QString *error = nullptr);
    // The account's password set as set() does, hashed and written on a
    // thread of the pool; done(error) is called on context's thread (error
    // empty when it was set), unless context is gone by then. The password
    // object must live as long as context.
    void setOffThread(const QByteArray &password, QObject *context, std::function<void(QString error)> done);

    // The same, hashed on a thread of the pool; done is called on context's
    // thread, unless context is gone by then. The password object must live
    // as long as context (the window that asks owns it).
    void checkOffThread(const QByteArray &password, QObject *context, std::function<void(Check)> done);

    // Whether libsodium is loaded (loading it the first time); why not in
    // problem, in English.
    static bool available(QString *problem = nullptr);
    // The hash crypto_pwhash_str makes, and its check: pure apart from the
    // randomness of the salt. Without libsodium, no hash and no match.
    static QByteArray hash(const QByteArray &password, Limits limits);
    static bool verify(const QByteArray &stored, const QByteArray &password);

private:
    QByteArray storedHash(Where where, bool *readable) const;
    // Why the password cannot be set there; empty when it can.
    QString refusal(const QByteArray &password, bool system) const;
    // Hashes and writes; empty, or the reason in English. Touches no member.
    static QString hashInto(const QString &path, const QByteArray &password, bool system, Limits limits);
    void counted(bool right);

    Paths paths_;
    Limits limits_;
    Clock clock_;
    int wrongInRow_ = 0;
    qint64 waitUntil_ = 0;
};
