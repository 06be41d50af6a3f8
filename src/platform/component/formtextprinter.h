#pragma once

#include "platform/component/formobject.h"

#include <QString>

namespace qv {

// Writes the syntax tree as form text: two spaces of indent per level, CRLF line ends, floats with
// '.' whatever the locale.
//
// Strings: characters that code page 1251 holds (ASCII, Cyrillic, its punctuation) stand in quotes,
// a quote doubled; control characters, the invisible no-break space and soft hyphen, and everything
// the code page lacks are written as #NNN (UTF-16 codes), so a text kept in a 1251 column loses
// nothing. Strings longer than 64 characters start on their own line and go on in pieces of
// 64 characters joined by " +". Lists put one value per line; binary data 32 bytes per line in hex.
class FormTextPrinter {
public:
    static QString print(const FormObject &object);
    // One value as it stands right of '=' at the top level.
    static QString printValue(const FormValue &value);

private:
    void writeObject(const FormObject &object, int level);
    void writeProperty(const FormProperty &property, int level);
    void writeValue(const FormValue &value, int level);
    void writeString(const QString &text, int level);
    void newLine(int level);
    void indent(int level);

    QString m_out;
};

} // namespace qv
