#pragma once

#include <QString>

// The reversible scrambler that keeps passwords unreadable in the settings. Stored settings depend on
// the exact transformation, so it must never change.

// Key used when the caller passes an empty key.
extern const char *const DefaultScrambleKey;

// Keeps the high four bits of each code page 1251 character and XORs the low four bits with the key's.
// Applying it twice with the same key gives the text back.
QString ScrambleText(const QString &text, const QString &key = QString());
QString UnscrambleText(const QString &text, const QString &key = QString());
