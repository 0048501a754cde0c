#pragma once
// The program's side of the sender: wordmill-sender run as a child process,
// started again after a growing pause should it end, and ended at once when
// this goes, however the server fares: the program's end never waits for a
// server that hangs. What the sender tells (how many rows wait, why) is
// kept for the record window.

#include "record/Backoff.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

class SenderProcess final : public QObject {
    Q_OBJECT

public:
    SenderProcess(const QString &program, const QStringList &arguments, QObject *parent = nullptr);
    ~SenderProcess() override;

    void start();
    // Ends the sender now, without waiting for anything it does.
    void stop();
    bool running() const { return process_.state() != QProcess::NotRunning; }

    // Asks the sender for a learner's history from the server, into the
    // record (fetched() once it is there; the problem line when it cannot).
    // False when no sender runs to ask.
    bool fetch(const QString &learnerId);
    // Asks the sender for the server's roster, kept in the record
    // (rosterFetched() once it is there).
    bool fetchRoster();

    // Rows not yet on the server, as the sender last said; -1 until it has.
    int waiting() const { return waiting_; }
    // Why they are not; empty when nothing is wrong.
    QString problem() const { return problem_; }

signals:
    // The sender has started (again): what it was asked before is not
    // remembered by it.
    void started();
    void changed();
    void fetched(const QString &learnerId, int runs, int answers);
    void rosterFetched(int learners);

private:
    void readLines();
    void ended(int exitCode, QProcess::ExitStatus status);

    QString program_;
    QStringList arguments_;
    QProcess process_;
    QTimer again_;
    Backoff backoff_;
    bool stopping_ = false;
    int waiting_ = -1;
    QString problem_;
};
