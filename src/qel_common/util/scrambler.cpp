/*
 * Scrambles text by replacing the low four bits of each code page 1251 byte with those bits XORed
 * against a repeating key, so the same call also undoes it.
 */
#include "qel_common/util/scrambler.h"

#include "qel_common/util/codepage.h"

const char *const DefaultScrambleKey = "Tq7wKe2mZa9pLx4cVb8";

QString ScrambleText(const QString &text, const QString &key)
{
    const QByteArray k = key.isEmpty() ? QByteArray(DefaultScrambleKey) : toCp1251(key);
    QByteArray bytes = toCp1251(text);
    qsizetype j = 0;
    for (char &c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const auto kb = static_cast<unsigned char>(k.at(j));
        // For example, byte 0x41 with key byte 0x37 keeps 0x40 and gets low bits 0x1^0x7 = 0x6,
        // giving 0x46.
        c = static_cast<char>((b & 0xF0) | ((kb ^ b) & 0x0F));
        if (++j == k.size())
            j = 0;
    }
    return fromCp1251(bytes);
}

QString UnscrambleText(const QString &text, const QString &key)
{
    return ScrambleText(text, key);
}
