#pragma once

#include <QString>

#include <span>

// A Windows locale: its identifier, the three-letter language abbreviation by which translation files
// are named (ENU for English as used in the United States), and the language's name as the program
// shows it.
struct TWindowsLocale {
    int Id;
    const char *Abbreviation;
    const char *Name;  // UTF-8
};

// The locales the program knows, in the order of their identifiers.
std::span<const TWindowsLocale> WindowsLocales();

// The locale with that identifier; nullptr when the table does not hold it.
const TWindowsLocale *FindWindowsLocale(int id);
