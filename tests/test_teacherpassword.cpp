// The teacher's password as real files: where it is kept and which file
// wins, the hash it is kept as, checking it (also off the interface thread),
// the wait after five wrong tries on an injected clock, and that neither the
// password nor its hash is ever logged.

#include "record/TeacherPassword.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The cheapest hashing libsodium allows, so that the tests run fast.
const TeacherPassword::Limits kWeak{1, 8192};

// Collects every message text the installed handler receives, so the logging test can scan all of
// it afterwards; only that test clears it.
QStringList logged;
// Keeps the formatted text and ignores the type and context; while it is installed, nothing
// reaches the console.
void keep(QtMsgType, const QMessageLogContext &, const QString &text)
{
    logged << text;
}

}  // namespace

// Each slot gets a fresh temporary directory and a reset clock from init(), so files and wrong-try
// counts from one test never reach the next.
class TeacherPasswordTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // The clock the object reads through the lambda in make(); it is in the same unit as
    // waitLeftMs(), so adding 29'999 and then 1 steps exactly across a 30'000 wait.
    qint64 now_ = 1'000'000;

    // Both files lie inside the temporary directory, one standing for the system-wide place and
    // one for the account's own, so no test touches real files.
    TeacherPassword::Paths paths() const
    {
        return {dir_->filePath(QStringLiteral("etc/teacher-password")),
                dir_->filePath(QStringLiteral("home/Wordmill/teacher-password"))};
    }
    // A new object on each call with the cheap limits and the test's clock; wrong-try counts live
    // in the object a test holds.
    TeacherPassword make()
    {
        return TeacherPassword(paths(), kWeak, [this] { return now_; });
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        // Creates the parent directories first, because opening a file for writing does not create
        // them.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // On failure QVERIFY returns only from this helper, not from the calling test.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void init()
    {
        // Replacing the pointer removes the previous test's directory along with its files.
        dir_ = std::make_unique<QTemporaryDir>();
        now_ = 1'000'000;
    }

    void keptAsAnArgon2idHashAtInteractiveLimits()
    {
        // Real interactive limits rather than kWeak, so the parameters written into the stored
        // string can be checked; this makes it the slowest test here.
        TeacherPassword password(paths(), TeacherPassword::Limits::interactive());
        QVERIFY(password.set("せんせい-2026", false));
        QFile file(paths().account);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        // libsodium's interactive limits: 64 MiB, two passes.
        QVERIFY2(stored.startsWith("$argon2id$v=19$m=65536,t=2,p=1$"), stored.constData());
        QVERIFY(!stored.contains("せんせい"));
        // Neither group nor others may read the file holding the hash.
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QCOMPARE(password.check("せんせい-2026"), TeacherPassword::Check::Right);
    }

    // One row per combination of files present, each with the password expected to open and the
    // file expected to rule.
    void theSystemFileWins_data()
    {
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("account");
        QTest::addColumn<int>("where");
        QTest::addColumn<QByteArray>("right");  // the password that opens
        QTest::newRow("none") << false << false << int(TeacherPassword::Where::None) << QByteArray();
        QTest::newRow("the account's") << false << true << int(TeacherPassword::Where::Account)
                                       << QByteArray("account");
        QTest::newRow("the system's") << true << false << int(TeacherPassword::Where::System) << QByteArray("system");
        QTest::newRow("both: the system's")
            << true << true << int(TeacherPassword::Where::System) << QByteArray("system");
    }

    void theSystemFileWins()
    {
        QFETCH(bool, system);
        QFETCH(bool, account);
        QFETCH(int, where);
        QFETCH(QByteArray, right);
        TeacherPassword password = make();
        // In the "both" row the account file is written first and the system file second.
        if (account)
            QVERIFY(password.set("account", false));
        if (system)
            QVERIFY(password.set("system", true));
        QCOMPARE(int(password.where()), where);
        if (right.isEmpty()) {
            QCOMPARE(password.check("anything"), TeacherPassword::Check::NotSet);
            return;
        }
        QCOMPARE(password.check(right), TeacherPassword::Check::Right);
        // The other row's password must fail: "account" where the system file rules, "system"
        // where the account file does.
        QCOMPARE(password.check(right == "system" ? "account" : "system"), TeacherPassword::Check::Wrong);
        // Where the system's file rules, the account's cannot be set.
        QString error;
        // Setting the account's password succeeds only when no system file exists; otherwise the
        // error names the --system option.
        QCOMPARE(password.set("other", false, &error), !system);
        if (system)
            QVERIFY2(error.contains(QStringLiteral("--system")), qPrintable(error));
    }

    void filesThatHoldNoHash_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a password in clear") << QByteArray("secret\n");
        QTest::newRow("a broken hash") << QByteArray("$argon2id$v=19$m=65536\n");
    }

    // Either verdict is accepted for a file without a usable hash, as long as it is never Right;
    // an empty password is refused as well.
    void filesThatHoldNoHash()
    {
        QFETCH(QByteArray, content);
        write(paths().account, content);
        TeacherPassword password = make();
        const TeacherPassword::Check check = password.check("secret");
        QVERIFY(check == TeacherPassword::Check::Unreadable || check == TeacherPassword::Check::Wrong);
        QVERIFY(check != TeacherPassword::Check::Right);
        QVERIFY(!password.set("", false));
    }

    // Five wrong tries in a row: the sixth, even the right one, is not
    // checked for 30 seconds; then five more tries. A right one in between
    // starts the count again.
    void fiveWrongTriesWaitThirtySeconds()
    {
        TeacherPassword password = make();
        QVERIFY(password.set("right", false));
        // Four wrong tries followed by the right one: the right one is still checked, and it
        // clears the count.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(password.check("wrong"), TeacherPassword::Check::Wrong);
        QCOMPARE(password.check("right"), TeacherPassword::Check::Right);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(password.check("wrong"), TeacherPassword::Check::Wrong);
        // Now five wrong tries in a row, so even the right password is answered with Waiting, not
        // checked.
        QCOMPARE(password.check("right"), TeacherPassword::Check::Waiting);
        // The clock has not moved since the fifth wrong try, so the whole wait is left.
        QCOMPARE(password.waitLeftMs(), 30'000);
        now_ += 29'999;
        QCOMPARE(password.check("right"), TeacherPassword::Check::Waiting);
        // At exactly 30'000 the wait is over.
        now_ += 1;
        QCOMPARE(password.waitLeftMs(), 0);
        // Only four wrong tries, so the fifth, the right one, is still checked: the count started
        // afresh after the wait.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(password.check("wrong"), TeacherPassword::Check::Wrong);
        QCOMPARE(password.check("right"), TeacherPassword::Check::Right);
    }

    void checkedOffTheInterfaceThread()
    {
        TeacherPassword password = make();
        QVERIFY(password.set("right", false));
        // The callback is bound to this object, and the result arrives on the test's own thread,
        // as checked just below.
        QObject context;
        std::vector<TeacherPassword::Check> results;
        QThread *checkedOn = nullptr;
        const auto tryOnce = [&](const QByteArray &attempt) {
            const std::size_t before = results.size();
            password.checkOffThread(attempt, &context, [&](TeacherPassword::Check check) {
                results.push_back(check);
                checkedOn = QThread::currentThread();
            });
            // Runs the event loop until the callback has delivered this attempt's result, failing
            // after QTRY's timeout.
            QTRY_COMPARE(results.size(), before + 1);
        };
        tryOnce("right");
        QCOMPARE(results.back(), TeacherPassword::Check::Right);
        QCOMPARE(checkedOn, QThread::currentThread());
        for (int i = 0; i < 5; ++i)
            tryOnce("wrong");
        QCOMPARE(results.back(), TeacherPassword::Check::Wrong);
        // Wrong tries made off the thread count toward the same limit as direct checks.
        tryOnce("right");
        QCOMPARE(results.back(), TeacherPassword::Check::Waiting);
    }

    void neitherThePasswordNorItsHashIsLogged()
    {
        logged.clear();
        const auto previous = qInstallMessageHandler(keep);
        // The previous handler comes back even when a QVERIFY below returns early.
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        // Turns on every wordmill category at every level, so that anything the object might log
        // is caught.
        QLoggingCategory::setFilterRules(QStringLiteral("wordmill.*=true"));
        TeacherPassword password = make();
        QVERIFY(password.set("hunter2-せんせい", false));
        QFile file(paths().account);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray hash = file.readAll().trimmed();
        password.check("hunter2-せんせい");
        password.check("wrong-せんせい");
        // The damaged content keeps the hash's first 20 bytes, so the next check takes the
        // unreadable path, which logs; that log must not contain those bytes.
        write(paths().account, "damaged " + hash.left(20));  // logged, without its content
        password.check("hunter2-せんせい");
        QLoggingCategory::setFilterRules(QString());
        // Without this, the scan below would pass on an empty log.
        QVERIFY(!logged.isEmpty());
        for (const QString &line : std::as_const(logged)) {
            QVERIFY2(!line.contains(QStringLiteral("せんせい")), qPrintable(line));
            QVERIFY2(!line.contains(QString::fromLatin1(hash.left(20))), qPrintable(line));
        }
    }
};

QTEST_GUILESS_MAIN(TeacherPasswordTest)
#include "test_teacherpassword.moc"
