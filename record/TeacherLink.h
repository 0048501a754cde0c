#pragma once
// The program's side of the teacher's session with the school's server:
// wordmill-sender --teacher run as a child process for as long as the
// teacher's window is open, signed in with the teacher's own login. The
// password goes to it once, on a pipe, and is kept nowhere; the process is
// ended, without waiting for a server that may hang, when this goes.

#include <QObject>
#include <QSet>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

class TeacherLink final : public QObject {
    Q_OBJECT

public:
    // program: wordmill-sender; record: the record file it brings the class into.
    TeacherLink(QString program, QString record, QObject *parent = nullptr);
    ~TeacherLink() override;

    // Signs in: signedIn() or refused(why) follows.
    void signIn(const QString &login, QByteArray password);
    bool isSignedIn() const { return signedIn_; }

    // What is brought from the server: every learner ("*"), one 組's (by
    // its name), or those without a 組 with other computers' default
    // learners (an empty name).
    static QString everyone() { return QStringLiteral("*"); }
    static QString withoutClass() { return QString(""); }
    // Whether the runs, and the answers, of those have come (every
    // learner's count for a 組 too).
    bool runsIn(const QString &group) const;
    bool answersIn(const QString &group) const;
    QString login() const { return login_; }

    // The roster alone into the record: learnersBrought().
    void bringLearners();
    // The learners' runs into the record (group: everyone() or a 組's
    // name): synced(group); then their answers: answersSynced(group). Asked
    // again while under way or done, nothing is asked.
    void sync(const QString &group);
    // The learners removed from the server too: removed().
    void remove(const QStringList &learnerIds);
    // The roster the record keeps written to the server: rosterWritten().
    void writeRoster(const QString &source);

signals:
    void signedIn();
    void refused(const QString &why);
    void learnersBrought(int learners);
    void synced(const QString &group);
    void answersSynced(const QString &group);
    // Bringing the learners or a group did not go through.
    void syncFailed(const QString &why);
    void removed(int learners);
    void rosterWritten(int learners);
    // A step that did not go through, or the session that ended; why in the
    // server's words.
    void failed(const QString &why);

private:
    bool send(const QString &line);
    void readLines();

    QString program_;
    QString record_;
    QString login_;
    QByteArray password_;
    QProcess process_;
    bool signedIn_ = false;
    // Groups asked for, in the order the session answers them; none for
    // the roster alone.
    QList<std::optional<QString>> pending_;
    QSet<QString> runsIn_;
    QSet<QString> answersIn_;
    bool stopping_ = false;
};
