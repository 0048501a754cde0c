#pragma once
// The record file as the processes beside the program open it: a
// connection of their own that waits for the program's writes, on a file
// of this program's own schema only (the program brings the file up to
// date; these only read it and keep what the server gives).

#include <QString>

namespace RecordConnection {

// Opens the record at path under the connection name given. False with the
// reason in error (no file yet, one that cannot be opened, another schema);
// the connection is then not left open.
bool open(const QString &path, const QString &connectionName, QString *error);

}  // namespace RecordConnection
