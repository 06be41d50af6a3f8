#pragma once

#include "qel_common/data/basetype.h"

#include <QDate>
#include <QString>

class QWidget;

// Typed cells of the query control: a column whose item names an InputTypeField holds, row by row, a
// value of the type that the other column's type word gives. The values are kept as text; these helpers
// turn that text into what the cell shows and into an editor, and the editor back into text.
namespace QueryTypedCells {

// How an edited date is written back: ISO text ("yyyy-mm-ddThh:nn:ss.zzz") or the user's short date.
enum class DateText { Iso, System };

// The kind a type word names; false for a word that names none (the cell is left to the grid).
bool KindOfWord(const QString &word, TBaseType &kind);
// What the cell shows for its text: ISO dates (DateText::Iso) in the short date format, empty when the
// text is no date; flags as "Да"/"Нет"; anything else as it stands.
QString DisplayText(TBaseType kind, const QString &text, DateText format);
// The date a cell's display text holds (short date form or ISO text); invalid when it holds none.
QDate DateOfText(const QString &text);
// An editor for the kind loaded from the cell's display text (a date edit, a check box, a memo, a text
// edit, a floating or an integer spin edit); nullptr for binary values.
QWidget *CreateEditor(TBaseType kind, const QString &displayText, QWidget *parent);
// Whether two texts of a cell of the kind hold the same value: numbers (a decimal comma or point) by
// value, anything else as text.
bool SameValue(TBaseType kind, const QString &a, const QString &b);
// The text an editor made by CreateEditor gives back: an empty date as "", else the date in the given
// form; a check box as "1"/"0"; others their text.
QString EditorText(const QWidget *editor, TBaseType kind, DateText format);

} // namespace QueryTypedCells
