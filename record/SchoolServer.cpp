/*
 * Connects the program to the school's server through a child sender. start() looks the service up
 * in the libpq service files and builds a SenderProcess on the keeper's record path only when the
 * service is defined and readable. Each time the sender starts it is asked for the roster and the
 * current learner's history, and a change of learner asks again. A fetched history makes the
 * keeper reread the record, and a fetched roster is announced through the keeper and
 * rosterArrived.
 */
#include "record/SchoolServer.h"

#include "record/Outbox.h"
#include "record/RecordLog.h"
#include "record/RunKeeper.h"
#include "record/SenderProcess.h"
#include "record/ServerService.h"

SchoolServer::SchoolServer(RunKeeper &keeper, QString programDir, QObject *parent)
    : QObject(parent),
      keeper_(keeper),
      programDir_(std::move(programDir))
{}

SchoolServer::~SchoolServer()
{
    stop();
}

bool SchoolServer::start()
{
    // A second call keeps the sender already made, so its connections are never doubled.
    if (sender_)
        return true;
    const ServerService::Found found = ServerService::find(ServerService::filesFromEnvironment());
    // An unreadable or unparsable file is logged and leaves the program local; a service defined
    // in neither file returns false without a word.
    if (!found.error.isEmpty()) {
        qCWarning(lcRecord).noquote() << "the service file" << found.file
                                      << "cannot be used; the record stays on this computer:" << found.error;
        return false;
    }
    if (!found.defined)
        return false;
    qCInfo(lcRecord).noquote() << "the school's server is the service" << ServerService::name() << "of" << found.file;
    // The sender reads and marks the same record file the keeper writes, passed with --record.
    sender_ = std::make_unique<SenderProcess>(senderProgram(), QStringList{QStringLiteral("--record"), keeper_.path()});
    connect(sender_.get(), &SenderProcess::changed, this, &SchoolServer::statusChanged);
    // A sender started again knows nothing of what it was asked before.
    connect(sender_.get(), &SenderProcess::started, this, [this] {
        sender_->fetchRoster();
        askForLearner();
    });
    connect(sender_.get(), &SenderProcess::fetched, this, [this](const QString &, int runs, int answers) {
        qCDebug(lcRecord) << "a learner's history came from the server:" << runs << "runs," << answers << "answers";
        keeper_.reread();
    });
    connect(sender_.get(), &SenderProcess::rosterFetched, this, [this](int learners) {
        keeper_.announceLearnersChanged();
        emit rosterArrived(learners);
    });
    // askForLearner does nothing useful until the sender runs, since fetch() returns false then;
    // the started handler asks again.
    connect(&keeper_, &RunKeeper::learnerChanged, this, &SchoolServer::askForLearner);
    // The sender reads and marks the record as the keeper made it: it starts
    // once the record is open, and not at all on a record this run keeps
    // nothing in (a newer program's).
    const auto startWhenOpen = [this] {
        if (keeper_.stage() == RunKeeper::Stage::Recording)
            sender_->start();
        else
            qCInfo(lcRecord) << "the record is not kept in this run; nothing is sent to the server";
    };
    // While the record is closed or still opening, the start waits for the keeper's opened signal;
    // the single-shot connection fires once, and with sender_ as its context it goes away with the
    // sender.
    if (keeper_.stage() == RunKeeper::Stage::Closed || keeper_.stage() == RunKeeper::Stage::Opening)
        connect(&keeper_, &RunKeeper::opened, sender_.get(), startWhenOpen, Qt::SingleShotConnection);
    else
        startWhenOpen();
    return true;
}

void SchoolServer::stop()
{
    if (sender_)
        sender_->stop();
}

void SchoolServer::askForLearner()
{
    if (sender_)
        sender_->fetch(keeper_.learnerId());
}

int SchoolServer::waiting() const
{
    // -1 both before the sender has reported and when there is no sender at all.
    return sender_ ? sender_->waiting() : -1;
}

QString SchoolServer::problem() const
{
    return sender_ ? sender_->problem() : QString();
}

QString SchoolServer::statusText() const
{
    if (!sender_)
        return {};
    const int count = sender_->waiting();
    // Example: after the sender says "waiting 3" the line ends in "3 件"; before any report the
    // count is -1 and the checking wording is shown.
    QString text = count < 0 ? QStringLiteral("学校のサーバーへの送信待ち：確認中")
                             : QStringLiteral("学校のサーバーへの送信待ち：%1 件").arg(count);
    // The account's own learner is one learner of the server's, by this name.
    if (keeper_.learnerId().isEmpty())
        text += QStringLiteral("（サーバーでの名前：%1）").arg(Outbox::accountName());
    if (!sender_->problem().isEmpty())
        text += QStringLiteral("\nサーバーに送れない理由：") + problemInJapanese(sender_->problem());
    return text;
}

QString SchoolServer::problemInJapanese(const QString &problem)
{
    // The sender's reasons begin with what failed; the rest are the words of
    // the server or the database, kept as they are for whoever looks into it.
    static const std::pair<const char *, const char *> kKnown[] = {
        {"the server cannot be reached: ", "学校のサーバーにつながりません"},
        {"the server is not set up for wordmill: ", "学校のサーバーの準備ができていません"},
        {"the server's schema is version ", "学校のサーバーとこのプログラムの版が合いません"},
        {"the server did not take the runs: ", "学校のサーバーが記録を受け取りませんでした"},
        {"the roster could not be fetched: ", "名簿をサーバーから読めませんでした"},
        {"the roster could not be kept in the record: ", "サーバーの名簿を記録に残せませんでした"},
        {"the history of ", "学習者の記録をサーバーから読めませんでした"},
        {"the record cannot be read: ", "このコンピューターの記録を読めません"},
        {"the record cannot be marked: ", "このコンピューターの記録に書き込めません"},
        {"no record at ", "このコンピューターの記録がまだありません"},
        {"the record ", "このコンピューターの記録を開けません"},
        {"the account's learner is not in the record: ", "このコンピューターの記録を読めません"},
    };
    // The first prefix that matches wins, so the longer "the record …" prefixes must stay above
    // the bare "the record ". Example: "the server cannot be reached: timeout" becomes the
    // Japanese reason with the whole English text after it in full-width brackets.
    for (const auto &[english, japanese] : kKnown) {
        if (problem.startsWith(QLatin1String(english)))
            return QStringLiteral("%1（%2）").arg(QString::fromUtf8(japanese), problem);
    }
    // A reason no prefix knows is shown as the sender wrote it.
    return problem;
}
