// The lesson-file mapping: exact inverse over every CP932 character, valid
// output only, never a line break, and nothing readable left in the letters,
// digits and kana.

#include "core/Angoux.h"
#include "core/Cp932.h"

#include <QtTest>

namespace {

// Joins the single code into its bytes: one byte for a single-byte code, two for a double-byte
// one.
QByteArray bytesOf(Cp932Code code)
{
    return joinCp932Codes({code});
}

// A code counts as valid only if its bytes decode; a failed decode or an empty result is invalid,
// and the upper bound of two UTF-16 units admits a surrogate pair.
bool isValidCharacter(Cp932Code code)
{
    const auto text = decodeCp932(bytesOf(code));
    return text && text->size() >= 1 && text->size() <= 2;  // one character, maybe a surrogate pair
}

// Takes every byte that is not a lead byte and decodes alone, then every lead byte from 0x81 to
// 0xFC paired with each trail from 0x40 to 0xFC, leaving out 0x7F.
std::vector<Cp932Code> allValidCharacters()
{
    std::vector<Cp932Code> codes;
    for (int b = 0; b <= 0xFF; ++b) {
        if (!isCp932LeadByte(static_cast<unsigned char>(b)) && isValidCharacter(static_cast<Cp932Code>(b)))
            codes.push_back(static_cast<Cp932Code>(b));
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isCp932LeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            // The lead byte goes in the high half and the trail in the low half: lead 0x82 with
            // trail 0xA0 gives code 0x82A0.
            const auto code = static_cast<Cp932Code>(static_cast<std::uint16_t>(lead << 8 | trail));
            if (trail != 0x7F && isValidCharacter(code))
                codes.push_back(code);
        }
    }
    return codes;
}

// Returns 0 when the text cannot be encoded or takes more than one code, so callers read 0 as "no
// single code".
Cp932Code codeOf(const QString &character)
{
    const auto bytes = encodeCp932(character);
    if (!bytes)
        return 0;
    const auto codes = splitCp932Codes(*bytes);
    return codes.size() == 1 ? codes.front() : 0;
}

}  // namespace

class AngouxTest : public QObject {
    Q_OBJECT

private slots:
    void everyCharacterRoundTripsToAValidOne()
    {
        const std::vector<Cp932Code> codes = allValidCharacters();
        // CP932 has well over seven thousand characters; a short list means
        // the enumeration itself went wrong.
        QVERIFY2(codes.size() > 7000, qPrintable(QString::number(codes.size())));
        // Both directions are checked: each mapping undoes the other, and a code reached through
        // either one is still a valid character.
        for (Cp932Code code : codes) {
            const Cp932Code stored = scrambleCode(code);
            const QString where = QStringLiteral("code %1").arg(static_cast<std::uint16_t>(code), 4, 16);
            QVERIFY2(isValidCharacter(stored), qPrintable(where + " scrambles to an invalid code"));
            QVERIFY2(isValidCharacter(angouxCode(code)), qPrintable(where + " unscrambles to an invalid code"));
            QVERIFY2(angouxCode(stored) == code, qPrintable(where + " does not come back"));
            QVERIFY2(scrambleCode(angouxCode(code)) == code, qPrintable(where + " is not reached"));
            // CR and LF themselves are left out of this check, but no other code may become one of
            // them, so a scrambled line never splits into two.
            if (code != '\r' && code != '\n') {
                for (Cp932Code out : {stored, angouxCode(code)})
                    QVERIFY2(out != '\r' && out != '\n', qPrintable(where + " becomes a line break"));
            }
        }
    }

    void lettersDigitsAndKanaAllChange()
    {
        QString characters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
        characters += QStringLiteral("０１２３４５６７８９ＡＢＣＸＹＺａｂｃｘｙｚ");
        // These loops step through UTF-16 order, taking every hiragana from ぁ to ん, every katakana
        // from ァ to ヶ and every half-width kana from ｦ to ﾝ.
        for (char16_t c = u'ぁ'; c <= u'ん'; ++c)
            characters += QChar(c);
        for (char16_t c = u'ァ'; c <= u'ヶ'; ++c)
            characters += QChar(c);
        for (char16_t c = u'ｦ'; c <= u'ﾝ'; ++c)
            characters += QChar(c);
        for (QChar ch : characters) {
            const Cp932Code code = codeOf(QString(ch));
            QVERIFY2(code != 0, qPrintable(QString(ch) + " has no CP932 code"));
            QVERIFY2(scrambleCode(code) != code, qPrintable(QString(ch) + " is stored as itself"));
        }
    }

    void unmatchedCharactersStayThemselves()
    {
        // A kanji, a Japanese comma, an ASCII mark and a tab must come out of both mappings
        // unchanged.
        for (const QString &ch :
             {QStringLiteral("日"), QStringLiteral("、"), QStringLiteral("!"), QStringLiteral("\t")}) {
            const Cp932Code code = codeOf(ch);
            QCOMPARE(angouxCode(code), code);
            QCOMPARE(scrambleCode(code), code);
        }
    }

    void wholeLinesRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("word") << QStringLiteral("Wednesday");
        QTest::newRow("apostrophe") << QStringLiteral("o'clock");
        QTest::newRow("blank and hyphen") << QStringLiteral("ice cream twenty-one");
        QTest::newRow("meaning") << QStringLiteral("～の後に、月曜日ｱｲｳ");
    }

    void wholeLinesRoundTrip()
    {
        QFETCH(QString, text);
        // The text is dereferenced without a check, so every row must be encodable in CP932.
        const QByteArray readable = *encodeCp932(text);
        const QByteArray stored = scramble(readable);
        // An empty line scrambles to an empty one, so only non-empty lines are required to differ.
        if (!text.isEmpty())
            QVERIFY(stored != readable);
        QVERIFY(!stored.contains('\r') && !stored.contains('\n'));
        QCOMPARE(*decodeCp932(angoux(stored)), text);
    }

    void aCutOffLeadByteStaysAByteOfItsOwn()
    {
        // 0x82 is a lead byte with no trail; splitting must keep it as a code of its own so that
        // joining gives back the same two bytes.
        const QByteArray line("\x41\x82", 2);
        QCOMPARE(joinCp932Codes(splitCp932Codes(line)), line);
        QCOMPARE(scramble(angoux(line)), line);
    }
};

QTEST_APPLESS_MAIN(AngouxTest)
#include "test_angoux.moc"
