#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// Code page 1251 (Cyrillic), the 8-bit encoding of the system's stored texts and files.
// Characters it cannot hold become '?' in toCp1251; every byte maps to a character in fromCp1251.
QByteArray toCp1251(const QString &text);
QString fromCp1251(const QByteArray &bytes);
// True when every character of the text has a code page 1251 byte.
bool fitsCp1251(const QString &text);
// True when the character has a code page 1251 byte.
bool fitsCp1251(QChar ch);

// The DOS Cyrillic code page 866 (the console's "OEM" code page); '?' for characters it cannot hold.
QByteArray toCp866(const QString &text);

} // namespace qv
