#include "qel_common/util/codepage.h"
#include "qel_common/util/scrambler.h"

#include <gtest/gtest.h>

TEST(Scrambler, IsItsOwnInverseAndKeepsTheHighBits)
{
    const QString texts[] = {QString(), QStringLiteral("p"), QStringLiteral("Secret-пароль 123 №"),
                             QStringLiteral("a much longer password than the nineteen-letter key")};
    const QString keys[] = {QString(), QStringLiteral("k"), QStringLiteral("ключ")};
    for (const QString &key : keys) {
        for (const QString &text : texts) {
            const QString scrambled = ScrambleText(text, key);
            ASSERT_EQ(scrambled.size(), text.size());
            EXPECT_EQ(UnscrambleText(scrambled, key), text) << qPrintable(text) << " / " << qPrintable(key);
            // Compares the high nibble of each byte of the two encodings, so for 'a' (0x61) the
            // scrambled byte must still start with 0x60.
            const QByteArray a = toCp1251(text), b = toCp1251(scrambled);
            for (qsizetype i = 0; i < a.size(); ++i)
                EXPECT_EQ(a[i] & 0xF0, b[i] & 0xF0);
        }
    }
}

TEST(Scrambler, MatchesTheStoredFormWithTheDefaultKey)
{
    // 'a' (0x61) with 'T' (0x54): 0x60 | ((0x54 ^ 0x61) & 0x0F) = 0x65 'e'; 'b' with 'q' (0x71): 0x63 'c'.
    EXPECT_EQ(ScrambleText(QStringLiteral("ab")), QStringLiteral("ec"));
    // An empty key means the default key, so both calls must give the same text.
    EXPECT_EQ(ScrambleText(QStringLiteral("ab"), QString()), ScrambleText(QStringLiteral("ab"), QString::fromLatin1(DefaultScrambleKey)));
}

TEST(CodePage1251, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(toCp1251(fromCp1251(all)), all);
    EXPECT_EQ(toCp1251(QStringLiteral("Ёё№€")), QByteArray("\xA8\xB8\xB9\x88"));
    EXPECT_FALSE(fitsCp1251(QStringLiteral("日本")));
    EXPECT_EQ(toCp1251(QStringLiteral("日")), QByteArray("?"));
}
