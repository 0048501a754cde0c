/*
 * Builds CSV text. cell guards and quotes one field, row joins fields with commas, and document
 * encodes every row as UTF-8 after the byte-order mark, each row ending in CR LF.
 */
#include "record/Csv.h"

namespace Csv {

QString cell(const QString &text)
{
    QString value = text;
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // The apostrophe is added before quoting is decided, so "=1,2" becomes "'=1,2" and is then
    // quoted whole.
    if (!value.isEmpty() && formulaStarts.contains(value.front()))
        value.prepend(QLatin1Char('\''));
    const bool quote = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"'))
                       || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
    if (!quote)
        return value;
    value.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QString row(const QStringList &cells)
{
    QStringList quoted;
    quoted.reserve(cells.size());
    for (const QString &text : cells)
        quoted << cell(text);
    return quoted.join(QLatin1Char(','));
}

QByteArray document(const std::vector<QStringList> &rows)
{
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QStringList &cells : rows) {
        bytes += row(cells).toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace Csv
