#pragma once
// Lesson files are Shift_JIS text in the Windows code page 932; these convert
// between it and Unicode through iconv.

#include <QByteArray>
#include <QString>
#include <optional>

// Decodes CP932 bytes; nothing when they hold an invalid or cut-off sequence.
std::optional<QString> decodeCp932(const QByteArray &bytes);

// Encodes text to CP932; nothing when a character has no CP932 code.
std::optional<QByteArray> encodeCp932(const QString &text);

// True when the byte can start a double-byte character.
constexpr bool isCp932LeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
