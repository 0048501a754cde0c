/*
 * Formats a number for display: a leading blank for zero and above (0 → " 0"), while
 * QString::number supplies the minus sign.
 */
#include "core/NumberText.h"

QString numberText(long long value)
{
    return value >= 0 ? QStringLiteral(" ") + QString::number(value) : QString::number(value);
}
