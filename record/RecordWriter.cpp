/*
 * Runs RecordStore work on one low-priority thread through queued calls to a worker object that
 * lives there. The constructor queues creating the store before anything else, so every posted job
 * finds it. The destructor queues releasing the store and quitting the thread behind any pending
 * jobs, then waits for the thread.
 */
#include "record/RecordWriter.h"

#include <QAtomicInteger>

namespace {
QAtomicInteger<int> writerCount;
}

RecordWriter::RecordWriter(const QString &path, StoreOptions options) : worker_(new QObject)
{
    thread_.setObjectName(QStringLiteral("record writer"));
    worker_->moveToThread(&thread_);
    thread_.start(QThread::LowPriority);
    // Each writer gets its own connection name from the counter: record-writer-0, then
    // record-writer-1, and so on.
    const QString connection = QStringLiteral("record-writer-%1").arg(writerCount.fetchAndAddRelaxed(1));
    QMetaObject::invokeMethod(
        worker_,
        [this, path, connection, options] { store_ = std::make_unique<RecordStore>(path, connection, options); },
        Qt::QueuedConnection);
}

RecordWriter::~RecordWriter()
{
    QMetaObject::invokeMethod(
        worker_,
        [this] {
            store_.reset();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    thread_.wait();
    delete worker_;
}

void RecordWriter::post(Job job)
{
    QMetaObject::invokeMethod(
        worker_, [this, job = std::move(job)] { job(*store_); }, Qt::QueuedConnection);
}

void RecordWriter::flush()
{
    QMetaObject::invokeMethod(
        worker_, [] {}, Qt::BlockingQueuedConnection);
}
