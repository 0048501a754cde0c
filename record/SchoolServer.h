#pragma once
// The school's server as the program uses it: when the service "wordmill"
// is defined, the sender runs beside the program from its first window on,
// passing the record's runs to the server; the roster comes from the
// server at the start, and a learner's history from other computers each
// time they are chosen (the account's own learner's at the start). What
// the sender says (rows waiting, why they wait) is kept for the record
// window. Without the service, nothing of this runs and nothing is loaded.

#include <QObject>
#include <QString>
#include <memory>

class RunKeeper;
class SenderProcess;

class SchoolServer final : public QObject {
    Q_OBJECT

public:
    // programDir holds wordmill-sender. The keeper outlives this.
    SchoolServer(RunKeeper &keeper, QString programDir, QObject *parent = nullptr);
    ~SchoolServer() override;

    // Looks for the service and, when it is defined, starts the sender. A
    // service file that cannot be read is logged, and the program stays
    // local. True when the sender was started.
    bool start();
    // Ends the sender at once, whatever it is doing.
    void stop();

    bool configured() const { return sender_ != nullptr; }
    // The sender's program, which is also the teacher's session.
    QString senderProgram() const { return programDir_ + QStringLiteral("/wordmill-sender"); }
    // Rows not on the server yet; -1 until the sender has said.
    int waiting() const;
    // Why they are not, in the sender's words; empty when all is well.
    QString problem() const;
    // The line the record window shows: "学校のサーバーへの送信待ち：3 件",
    // the account's name on the server when its own learner is at the
    // computer, and the reason on a line below when the sender has one.
    QString statusText() const;

    // The sender's reason in Japanese: what failed, then the server's or the
    // record's own words after it.
    static QString problemInJapanese(const QString &problem);

signals:
    void statusChanged();
    // The server's roster is in the record.
    void rosterArrived(int learners);

private:
    void askForLearner();

    RunKeeper &keeper_;
    QString programDir_;
    std::unique_ptr<SenderProcess> sender_;
};
