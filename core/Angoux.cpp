#include "core/Angoux.h"

#include "core/Cp932.h"

#include <array>
#include <span>

namespace {

constexpr Cp932Code c(int unsignedCode)
{
    return static_cast<Cp932Code>(static_cast<std::uint16_t>(unsignedCode));
}

// Stored → readable. Each block is rotated: its upper part moves down by a
// small offset and the few codes at its bottom wrap to its top through the
// exact table below.
constexpr std::array kRangeRules{
    RangeRule{c(0x33), c(0x39), -3},      // 0-9
    RangeRule{c(0x42), c(0x5A), -1},      // A-Z
    RangeRule{c(0x63), c(0x7A), -2},      // a-z
    RangeRule{c(0xA2), c(0xDF), -1},      // half-width katakana and marks
    RangeRule{c(0x8250), c(0x8258), -1},  // full-width 0-9
    RangeRule{c(0x8261), c(0x8279), -1},  // full-width A-Z
    RangeRule{c(0x8282), c(0x829A), -1},  // full-width a-z
    RangeRule{c(0x82A0), c(0x82F1), -1},  // hiragana
    RangeRule{c(0x8341), c(0x837E), -1},  // katakana ァ..ミ
    RangeRule{c(0x8381), c(0x8396), -1},  // katakana ム..ヶ
};

constexpr std::array kExactRules{
    // wrap-arounds of the rotated blocks
    ExactRule{c(0x30), c(0x37)}, ExactRule{c(0x31), c(0x38)}, ExactRule{c(0x32), c(0x39)}, ExactRule{c(0x41), c(0x5A)},
    ExactRule{c(0x61), c(0x79)}, ExactRule{c(0x62), c(0x7A)}, ExactRule{c(0xA1), c(0xDF)},
    ExactRule{c(0x824F), c(0x8258)}, ExactRule{c(0x8260), c(0x8279)}, ExactRule{c(0x8281), c(0x829A)},
    ExactRule{c(0x829F), c(0x82F1)}, ExactRule{c(0x8340), c(0x837E)}, ExactRule{c(0x8380), c(0x8396)},
    // pairs that swap into each other
    ExactRule{c(0x20), c(0x5F)}, ExactRule{c(0x5F), c(0x20)},          // blank, _
    ExactRule{c(0x27), c(0x60)}, ExactRule{c(0x60), c(0x27)},          // ', `
    ExactRule{c(0x2D), c(0x3D)}, ExactRule{c(0x3D), c(0x2D)},          // -, =
    ExactRule{c(0x815B), c(0x8145)}, ExactRule{c(0x8145), c(0x815B)},  // ー, ・
    // listed to stay as they are
    ExactRule{c(0x8140), c(0x8140)},  // ideographic space
};

Cp932Code apply(Cp932Code code, std::span<const RangeRule> ranges, std::span<const ExactRule> exact, int direction)
{
    Cp932Code out = code;
    for (const RangeRule &rule : ranges) {
        if (code >= rule.lo && code <= rule.hi)
            out = static_cast<Cp932Code>(code + direction * rule.offset);
    }
    for (const ExactRule &rule : exact) {
        if (code == rule.from)
            out = rule.to;
    }
    return out;
}

// The inverse rules: each range rule applies to its image and moves back;
// each exact pair is read the other way round.
constexpr auto inverseRanges()
{
    std::array<RangeRule, kRangeRules.size()> rules{};
    for (std::size_t i = 0; i < kRangeRules.size(); ++i) {
        const RangeRule &r = kRangeRules[i];
        rules[i] =
            RangeRule{static_cast<Cp932Code>(r.lo + r.offset), static_cast<Cp932Code>(r.hi + r.offset), r.offset};
    }
    return rules;
}

constexpr auto inverseExact()
{
    std::array<ExactRule, kExactRules.size()> rules{};
    for (std::size_t i = 0; i < kExactRules.size(); ++i)
        rules[i] = ExactRule{kExactRules[i].to, kExactRules[i].from};
    return rules;
}

constexpr auto kInverseRanges = inverseRanges();
constexpr auto kInverseExact = inverseExact();

QByteArray mapLine(const QByteArray &line, Cp932Code (*map)(Cp932Code))
{
    std::vector<Cp932Code> codes = splitCp932Codes(line);
    for (Cp932Code &code : codes)
        code = map(code);
    return joinCp932Codes(codes);
}

}  // namespace

Cp932Code angouxCode(Cp932Code code)
{
    return apply(code, kRangeRules, kExactRules, +1);
}

Cp932Code scrambleCode(Cp932Code code)
{
    return apply(code, kInverseRanges, kInverseExact, -1);
}

std::vector<Cp932Code> splitCp932Codes(const QByteArray &bytes)
{
    std::vector<Cp932Code> codes;
    codes.reserve(static_cast<std::size_t>(bytes.size()));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (isCp932LeadByte(lead) && i + 1 < bytes.size()) {
            const auto trail = static_cast<unsigned char>(bytes[i + 1]);
            codes.push_back(c(lead << 8 | trail));
            ++i;
        } else {
            codes.push_back(c(lead));
        }
    }
    return codes;
}

QByteArray joinCp932Codes(const std::vector<Cp932Code> &codes)
{
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(codes.size() * 2));
    for (Cp932Code code : codes) {
        const auto u = static_cast<std::uint16_t>(code);
        if (u > 0xFF)
            bytes.append(static_cast<char>(u >> 8));
        bytes.append(static_cast<char>(u & 0xFF));
    }
    return bytes;
}

QByteArray angoux(const QByteArray &storedLine)
{
    return mapLine(storedLine, angouxCode);
}

QByteArray scramble(const QByteArray &readableLine)
{
    return mapLine(readableLine, scrambleCode);
}
