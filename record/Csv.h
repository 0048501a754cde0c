#pragma once
// Comma-separated text a spreadsheet opens as it is: UTF-8 with a byte-order
// mark, CR LF between rows, a field quoted when it holds a comma, a quote or
// a line break. A cell that begins with = + - @ (or a tab or CR) would be
// taken by the spreadsheet as a formula: it is written with a leading
// apostrophe, which the spreadsheet shows as text.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace Csv {

QString cell(const QString &text);
QString row(const QStringList &cells);
// The whole file: the byte-order mark, then every row.
QByteArray document(const std::vector<QStringList> &rows);

}  // namespace Csv
