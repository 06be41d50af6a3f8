#pragma once

#include <QFont>
#include <QString>

// Symbol fonts ("Symbol", "Wingdings") are not installed here. Text stored in them keeps its font
// name and its 8-bit codes; it is drawn through a code-to-Unicode table in a font that has the
// glyphs. Codes may arrive as U+0000-U+00FF or in the private range U+F000-U+F0FF that Windows
// uses for symbol fonts.
namespace rvsymbol {

enum class Table { None, Symbol, Wingdings };

// The table of a font family (case-insensitive), or None for an ordinary font.
Table tableOf(const QString &family);
inline bool isSymbolFont(const QString &family) { return tableOf(family) != Table::None; }

// The Unicode character of one stored code (the code itself when the table has no entry).
QChar toUnicode(Table table, QChar code);
// Every character of a text mapped.
QString toUnicode(Table table, const QString &text);
// The text as it should be shown when it is written in the given font family.
QString displayText(const QString &family, const QString &text);

// A font that has the glyphs of the mapped characters, with the size and weight of the stored one.
QFont displayFont(const QFont &stored);

} // namespace rvsymbol
