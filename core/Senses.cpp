/*
 * Splits a meaning into normalized senses at top-level commas and compares two lists of senses by
 * exact string equality.
 */
#include "core/Senses.h"

QStringList meaningSenses(const QString &meaning)
{
    // NFKC folds full-width commas and round and square brackets to their ASCII forms, so the
    // tests below need only those, plus 、 and 「」, which it leaves as they are.
    QString text = meaning.normalized(QString::NormalizationForm_KC);
    text.replace(QChar(0x301C), QLatin1Char('~'));  // WAVE DASH, which NFKC leaves alone
    QStringList senses;
    QString sense;
    // Counts open brackets; an unmatched closing bracket is ignored so depth never drops below 0,
    // and commas split only at depth 0.
    int depth = 0;
    const auto finish = [&] {
        // simplified trims the ends and collapses inner runs of blanks; the empty parts left by
        // ",," or a trailing comma are dropped.
        const QString done = sense.simplified();
        if (!done.isEmpty())
            senses << done;
        sense.clear();
    };
    for (QChar ch : text) {
        if (ch == QLatin1Char('(') || ch == QLatin1Char('[') || ch == QChar(0x300C))
            ++depth;
        else if ((ch == QLatin1Char(')') || ch == QLatin1Char(']') || ch == QChar(0x300D)) && depth > 0)
            --depth;
        if (depth == 0 && (ch == QLatin1Char(',') || ch == QChar(0x3001))) {
            finish();
            continue;
        }
        sense += ch;
    }
    finish();
    return senses;
}

bool shareASense(const QStringList &senses, const QStringList &otherSenses)
{
    // Exact, case-sensitive matching; an empty list on either side gives false.
    for (const QString &sense : senses) {
        if (otherSenses.contains(sense))
            return true;
    }
    return false;
}
