#pragma once

#include <QColor>
#include <QString>

namespace qv {

// Conversions of the colour values that published Color properties hold (ControlTypes::TColor):
// identifiers such as clBtnFace, numbers $00BBGGRR, and system colours taken from the palette.

// The identifier of a colour, or '$' and eight hexadecimal digits for one without an identifier.
QString ColorToString(int color);
// The colour an identifier ("clRed", case-insensitive) or a number ("$0000FF", "255") names;
// throws qv::Exception with "Недопустимое значение цвета" for anything else.
int StringToColor(const QString &text);
// Like StringToColor, without an exception: false when the text names no colour.
bool IdentToColor(const QString &text, int *color);
// The colour as $00BBGGRR, system colours resolved through the application's palette.
int ColorToRGB(int color);
// The colour as a QColor; clNone gives a transparent colour.
QColor toQColor(int color);

// Cursor identifiers (crDefault, crHandPoint...) and their numbers.
QString CursorToString(int cursor);
int StringToCursor(const QString &text);
// Character set identifiers (DEFAULT_CHARSET, RUSSIAN_CHARSET...) and their numbers.
QString CharsetToString(int charset);
int StringToCharset(const QString &text);

} // namespace qv
