/*
 * Turns a text value into its stored form: the Base64 of an MD5 digest, an APR1 crypt with the
 * fixed salt, or the scrambler's form. Only the scrambler's form is turned back into text. Both
 * digests work on the text's code page 1251 bytes. Apr1CryptBytes does the APR1 work for
 * Apr1Crypt, using the local helpers for each MD5 step and for writing the crypt alphabet.
 */
#include "cards/standard/textencrypt.h"

#include "platform/core/codepage.h"
#include "qel_common/util/scrambler.h"

#include <QCryptographicHash>

namespace {

QByteArray textEncryptMd5(const QByteArray &Data)
{
    return QCryptographicHash::hash(Data, QCryptographicHash::Md5);
}

// Appends Count characters of the 64-character crypt alphabet, lowest six bits of Value first;
// four characters carry 24 bits and two carry 12.
void textEncryptTo64(QString &Out, unsigned Value, int Count)
{
    static const char alphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    while (Count-- > 0) {
        Out += QLatin1Char(alphabet[Value & 0x3f]);
        Value >>= 6;
    }
}

} // namespace

QByteArray MD5OfText(const QString &Text)
{
    const QByteArray bytes = qv::toCp1251(Text);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Hashing in 16384-byte pieces gives the same digest as hashing the whole array at once; an
    // empty text gives the digest of no bytes.
    constexpr qsizetype piece = 16384;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        hash.addData(QByteArrayView(bytes.constData() + at, qMin(piece, bytes.size() - at)));
    return hash.result();
}

QString Apr1CryptBytes(const QByteArray &Password, const QByteArray &SaltIn)
{
    static const QByteArray magic("$apr1$");
    // Only the first 8 salt bytes count.
    const QByteArray salt = SaltIn.left(8);
    QByteArray final = textEncryptMd5(Password + salt + Password);

    QByteArray context = Password + magic + salt;
    // Adds the first digest once for every 16 bytes of password, with the last piece cut to what
    // is left: a 20-byte password adds 16 bytes, then 4.
    for (qsizetype left = Password.size(); left > 0; left -= 16)
        context += final.left(qMin<qsizetype>(left, 16));
    // Reads the password length bit by bit, lowest first, and adds a zero byte for each 1 bit and
    // the password's first byte for each 0 bit. An empty password adds nothing, so at(0) is never
    // reached.
    for (qsizetype bits = Password.size(); bits != 0; bits >>= 1)
        context += (bits & 1) ? '\0' : Password.at(0);
    final = textEncryptMd5(context);

    // The 1000 rounds mix the password, the salt and the previous digest. Each round's mix depends
    // on whether the round number is odd and whether it divides by 3 or by 7.
    for (int round = 0; round < 1000; ++round) {
        QByteArray step;
        step += (round & 1) ? Password : final;
        if (round % 3)
            step += salt;
        if (round % 7)
            step += Password;
        step += (round & 1) ? final : Password;
        final = textEncryptMd5(step);
    }

    auto byte = [&final](int i) { return static_cast<unsigned>(static_cast<unsigned char>(final.at(i))); };
    // The 16 digest bytes are written in groups of three in this fixed order, with byte 11 alone
    // at the end: 5 × 4 + 2 = 22 characters after the prefix.
    QString out = QString::fromLatin1(magic + salt) + QLatin1Char('$');
    textEncryptTo64(out, (byte(0) << 16) | (byte(6) << 8) | byte(12), 4);
    textEncryptTo64(out, (byte(1) << 16) | (byte(7) << 8) | byte(13), 4);
    textEncryptTo64(out, (byte(2) << 16) | (byte(8) << 8) | byte(14), 4);
    textEncryptTo64(out, (byte(3) << 16) | (byte(9) << 8) | byte(15), 4);
    textEncryptTo64(out, (byte(4) << 16) | (byte(10) << 8) | byte(5), 4);
    textEncryptTo64(out, byte(11), 2);
    return out;
}

QString Apr1Crypt(const QString &Text)
{
    return Apr1CryptBytes(qv::toCp1251(Text), QByteArray(Apr1FixedSalt));
}

QString EncryptTextValue(const QString &Text, TTextEncryptMethod Method)
{
    switch (Method) {
    case TextEncryptTypes::teMD5:
        return QString::fromLatin1(MD5OfText(Text).toBase64());
    case TextEncryptTypes::teApache:
        return Apr1Crypt(Text);
    case TextEncryptTypes::teXOR:
        // The scrambler is called with an empty second argument.
        return ScrambleText(Text, QString());
    default:
        return Text;
    }
}

QString DecryptTextValue(const QString &Text, TTextEncryptMethod Method)
{
    return Method == TextEncryptTypes::teXOR ? UnscrambleText(Text, QString()) : Text;
}
