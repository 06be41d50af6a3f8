#pragma once

#include "platform/component/formobject.h"

#include <QStringView>

namespace qv {

// Reads form text into its syntax tree. Strings may mix quoted runs and #NNN character codes
// (#NNN is a UTF-16 code, also #$HH in hexadecimal) and continue over lines with '+'; inside quotes
// '' stands for one quote. Numbers are read with '.' whatever the locale. Line breaks may be CRLF or LF.
// Objects and values nest at most kFormMaxDepth deep. Failures throw EParserError naming the line.
class FormTextParser {
public:
    // One object block ("object"/"inherited"/"inline" ... "end") and nothing but white space after it.
    static FormObject parse(QStringView text);
    // The same into object, which keeps what was read when the text fails half way: the blocks and
    // properties read whole, and the block under way with what it got before the failure.
    static void parseInto(QStringView text, FormObject &object);
    // A single property value, as it stands right of '=' (declared defaults use this).
    static FormValue parseValue(QStringView text);

private:
    enum class Token { EndOfText, Symbol, Integer, Float, String, Char };

    explicit FormTextParser(QStringView text);

    void next();
    [[noreturn]] void fail(const QString &reason) const;
    [[noreturn]] void expected(const QString &what) const;
    bool isSymbol(const char *keyword) const;
    bool isChar(char16_t c) const { return m_token == Token::Char && m_char == c; }
    bool isObjectKeyword() const;
    void expectChar(char16_t c);
    QString takeSymbol();

    [[noreturn]] void tooDeep() const;

    void readObject(FormObject &object, int depth);
    FormProperty readProperty(int depth);
    FormValue readValue(int depth);
    void readCollectionItem(FormValue &value, int depth);
    QByteArray readBinary();

    void scanString();
    void scanNumber();

    QStringView m_text;
    qsizetype m_pos = 0;
    int m_line = 1;

    Token m_token = Token::EndOfText;
    int m_tokenLine = 1;
    QStringView m_symbol;
    QString m_string;
    qint64 m_integer = 0;
    double m_float = 0;
    char m_floatSuffix = 0;
    char16_t m_char = 0;

    // Where the text is being read, for the message on nesting too deep.
    const FormObject *m_object = nullptr;
    QString m_property;
};

} // namespace qv
