#pragma once
// The program's side of the teacher's session with the school's server:
// wordmill-sender --teacher run as a child process for as long as the
// teacher's window is open, signed in with the teacher's own login. The
// password goes to it once, on a pipe, and is kept nowhere; the process is
// ended, without waiting for a server that may hang, when this goes.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class TeacherLink final : public QObject {
    Q_OBJECT

public:
    // program: wordmill-sender; record: the record file it brings the class into.
    TeacherLink(QString program, QString record, QObject *parent = nullptr);
    ~TeacherLink() override;

    // Signs in: signedIn() or refused(why) follows.
    void signIn(const QString &login, QByteArray password);
    bool isSignedIn() const { return signedIn_; }
    // Whether the answers have come too, after the runs.
    bool answersIn() const { return answersIn_; }
    QString login() const { return login_; }

    // The roster and its learners' runs into the record: synced(); then
    // their answers: answersSynced().
    void sync();
    // The learners removed from the server too: removed().
    void remove(const QStringList &learnerIds);
    // The roster the record keeps written to the server: rosterWritten().
    void writeRoster(const QString &source);

signals:
    void signedIn();
    void refused(const QString &why);
    void synced(int learners, int runs, int answers);
    void answersSynced(int learners, int runs, int answers);
    void removed(int learners);
    void rosterWritten(int learners);
    // A step that did not go through, or the session that ended; why in the
    // server's words.
    void failed(const QString &why);

private:
    void send(const QString &line);
    void readLines();

    QString program_;
    QString record_;
    QString login_;
    QByteArray password_;
    QProcess process_;
    bool signedIn_ = false;
    bool answersIn_ = false;
    bool stopping_ = false;
};
