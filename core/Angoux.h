#pragma once
// The character mapping that keeps lesson files from being read as they
// stand. Every character is taken by its CP932 code as a signed 16-bit value
// (double-byte characters are negative). angoux turns a stored line back into
// readable text; scramble is its exact inverse, used to write lesson files.
//
// The mapping rotates ASCII digits and letters, full-width digits and
// letters, hiragana, katakana and half-width katakana each within their own
// block, then swaps a few punctuation pairs. Each block is fully assigned in
// CP932, so every valid character maps to a valid one, and no character is
// ever mapped onto CR or LF.

#include <QByteArray>
#include <cstdint>
#include <vector>

using Cp932Code = std::int16_t;

// A range rule: a code in lo..hi moves by offset.
struct RangeRule {
    Cp932Code lo;
    Cp932Code hi;
    int offset;
};

// An exact rule: one code becomes another (or stays itself).
struct ExactRule {
    Cp932Code from;
    Cp932Code to;
};

// Range rules are tested first, then the exact table; a later match replaces
// the output of an earlier one. A code no rule matches stays itself.
Cp932Code angouxCode(Cp932Code code);
Cp932Code scrambleCode(Cp932Code code);

// Splits CP932 bytes into character codes. A lead byte with no byte after it
// stays a single code of its own.
std::vector<Cp932Code> splitCp932Codes(const QByteArray &bytes);
QByteArray joinCp932Codes(const std::vector<Cp932Code> &codes);

// Whole lines, as CP932 bytes without their line break.
QByteArray angoux(const QByteArray &storedLine);
QByteArray scramble(const QByteArray &readableLine);
