#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The protected forms of text values: how the text controls store passwords and other secrets.
// teMD5 and teApache are one-way digests, stored formats that other programs read; teXOR is the
// reversible scrambler of the settings and only obscures the text.
class TextEncryptTypes : public QObject {
    Q_OBJECT
public:
    enum TTextEncryptMethod : int { teNone, teMD5, teApache, teXOR };
    Q_ENUM(TTextEncryptMethod)
};

using TTextEncryptMethod = TextEncryptTypes::TTextEncryptMethod;

// The salt of every teApache value.
inline constexpr char Apr1FixedSalt[] = "KavoRtel";

// The stored form of a text: teMD5 the Base64 of its MD5 digest (24 characters), teApache its APR1
// crypt with the fixed salt (37 characters), teXOR the scrambled text; teNone and any other value
// leave the text as it is.
QString EncryptTextValue(const QString &Text, TTextEncryptMethod Method);
// The text shown for a stored form: teXOR unscrambles, every other method gives the text unchanged.
QString DecryptTextValue(const QString &Text, TTextEncryptMethod Method);
// The 16-byte MD5 digest of the text's code page 1251 bytes.
QByteArray MD5OfText(const QString &Text);
// "$apr1$KavoRtel$" and 22 characters of the crypt alphabet: the APR1 crypt of the text's code page
// 1251 bytes with the fixed salt.
QString Apr1Crypt(const QString &Text);
// The APR1 crypt of raw bytes with any salt of up to 8 bytes (the fixed-salt form calls it).
QString Apr1CryptBytes(const QByteArray &Password, const QByteArray &Salt);
