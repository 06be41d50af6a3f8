#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// Comma text: the one-line form of a list of texts that item tags and remembered list values are
// stored in.
//
// Writing: the entries are joined with commas. An entry that is empty, or holds a blank (or any
// other character up to and including the blank, such as a line break), a comma or a double quote,
// is enclosed in double quotes, with each double quote inside it doubled. Every other entry is
// written as it stands.
//
// Reading: the text is split only at commas outside double quotes; blanks never split, and an
// unquoted blank stays part of its entry. An entry that starts with a double quote is read up to the
// closing quote, a doubled quote inside standing for one; characters between the closing quote and
// the next comma are kept as they stand. Text that is not well formed is read as far as it goes: an
// unclosed quote runs to the end of the text, a stray quote inside an unquoted entry is an ordinary
// character. An empty text is an empty list; a comma at the end adds an empty last entry.
//
// Reading what the writer wrote gives back the same entries, whatever they hold.
QStringList ReadCommaText(const QString &text);
QString WriteCommaText(const QStringList &entries);

// Name and value entries ("name=value"): the name is the part before the first equals sign; an entry
// without one has no name. Names are compared without regard to letter case. -1 when absent.
int IndexOfName(const QStringList &entries, const QString &name);
QString NameOfEntry(const QString &entry);
QString ValueOfEntry(const QString &entry);
// The value of the first entry of that name, an empty text when there is none.
QString ValueOfName(const QStringList &entries, const QString &name);

} // namespace qv
