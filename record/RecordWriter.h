#pragma once
// Keeps the record's writes off the interface thread: a thread of its own
// with its own connection, doing each job in the order it was given. A job
// posted returns at once; flush waits for every job posted before it.

#include "record/RecordStore.h"

#include <QThread>
#include <functional>
#include <memory>

class RecordWriter {
public:
    using Job = std::function<void(RecordStore &)>;

    // The store is made and used on the writer's thread only.
    RecordWriter(const QString &path, StoreOptions options);
    // Does every job still waiting, then closes the connection.
    ~RecordWriter();
    RecordWriter(const RecordWriter &) = delete;
    RecordWriter &operator=(const RecordWriter &) = delete;

    void post(Job job);
    void flush();

private:
    QThread thread_;
    QObject *worker_;  // lives on thread_
    std::unique_ptr<RecordStore> store_;
};
