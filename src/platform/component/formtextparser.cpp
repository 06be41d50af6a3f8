/*
 * Turns form text into the FormObject/FormValue tree by recursive descent with one token of
 * lookahead. next() scans the token at m_pos into m_token and its payload fields (m_symbol,
 * m_string, m_integer, m_float, m_char). Every read method expects the current token to be
 * unconsumed on entry, and leaves the token after what it read. readObject, readProperty,
 * readValue and readCollectionItem pass a depth count to each other, so nesting past kFormMaxDepth
 * is refused; readBinary alone reads characters directly. Every error goes through fail(), which
 * throws EParserError with the line where the current token began.
 */
#include "platform/component/formtextparser.h"

#include "platform/component/eparsererror.h"

#include <charconv>
#include <limits>
#include <QCoreApplication>

namespace qv {

namespace {

// Identifiers are ASCII letters, digits and '_' only, and never start with a digit; any other
// character, a Cyrillic letter included, becomes a single Char token in next().
inline bool isIdentStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

inline bool isIdentChar(char16_t c)
{
    return isIdentStart(c) || (c >= u'0' && c <= u'9');
}

inline bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Gives the value of one hex digit in either case, or -1, so callers can use it as the test that
// ends a run of digits.
inline int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

// Primes the first token, since every read method assumes m_token already holds the next
// unconsumed token.
FormTextParser::FormTextParser(QStringView text) : m_text(text)
{
    next();
}

FormObject FormTextParser::parse(QStringView text)
{
    FormObject object;
    parseInto(text, object);
    return object;
}

// Fills object in place, so that when fail() throws, object keeps everything read so far; the
// check after readObject refuses anything but white space after the final 'end'.
void FormTextParser::parseInto(QStringView text, FormObject &object)
{
    FormTextParser p(text);
    p.readObject(object, 1);
    if (p.m_token != Token::EndOfText)
        p.fail(QCoreApplication::translate("formtextparser", "Лишний текст после последнего 'end'"));
}

FormValue FormTextParser::parseValue(QStringView text)
{
    // The value is read at depth 1 like a property's value, so lists and collections here count
    // toward the nesting limit the same way.
    FormTextParser p(text);
    FormValue value = p.readValue(1);
    if (p.m_token != Token::EndOfText)
        p.fail(QCoreApplication::translate("formtextparser", "Лишний текст после значения"));
    return value;
}

void FormTextParser::fail(const QString &reason) const
{
    // Uses m_tokenLine, not m_line, so the message names the line where the offending token began
    // even when scanning has already passed later line breaks.
    throw EParserError(reason, m_tokenLine);
}

void FormTextParser::expected(const QString &what) const
{
    // what is written to follow "expected", in lower case: "ожидалось 'end'".
    if (m_token == Token::EndOfText)
        fail(QCoreApplication::translate("formtextparser", "Неожиданный конец текста: ") + what);
    fail(what.at(0).toUpper() + what.mid(1));
}

void FormTextParser::tooDeep() const
{
    // The place is built from m_object and m_property: the object's name, or its class when it has
    // none, then the outermost property being read, e.g. "Button1.Items" or just "TForm1".
    QString where;
    if (m_object != nullptr)
        where = m_object->name.isEmpty() ? m_object->className : m_object->name;
    if (!m_property.isEmpty())
        where = where.isEmpty() ? m_property : where + u'.' + m_property;
    const QString reason = QCoreApplication::translate("formtextparser", "слишком глубокая вложенность");
    fail(where.isEmpty() ? QCoreApplication::translate("formtextparser", "Ошибка чтения: %1").arg(reason)
                         : QCoreApplication::translate("formtextparser", "Ошибка чтения %1: %2").arg(where, reason));
}

bool FormTextParser::isSymbol(const char *keyword) const
{
    // Keywords compare without regard to case, so "OBJECT", "End" or "true" are accepted.
    return m_token == Token::Symbol && m_symbol.compare(QLatin1StringView(keyword), Qt::CaseInsensitive) == 0;
}

bool FormTextParser::isObjectKeyword() const
{
    return isSymbol("object") || isSymbol("inherited") || isSymbol("inline");
}

void FormTextParser::expectChar(char16_t c)
{
    if (!isChar(c)) {
        expected(QCoreApplication::translate("formtextparser", "ожидалось '%1'").arg(QChar(c)));
    }
    next();
}

QString FormTextParser::takeSymbol()
{
    if (m_token != Token::Symbol)
        expected(QCoreApplication::translate("formtextparser", "ожидался идентификатор"));
    // The view is copied to a QString before next() replaces m_symbol.
    QString s = m_symbol.toString();
    next();
    return s;
}

// ---- tokens ----

void FormTextParser::next()
{
    const qsizetype size = m_text.size();
    // Skips spaces, tabs, CR, form feed and NUL; only LF counts a line, so a CRLF ending advances
    // m_line once.
    while (m_pos < size) {
        const char16_t c = m_text[m_pos].unicode();
        if (c == u'\n')
            ++m_line;
        else if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\f' && c != 0)
            break;
        ++m_pos;
    }
    // Taken after the skip, so the token's line is the line where it starts.
    m_tokenLine = m_line;
    if (m_pos >= size) {
        m_token = Token::EndOfText;
        return;
    }
    const char16_t c = m_text[m_pos].unicode();
    if (isIdentStart(c)) {
        const qsizetype start = m_pos;
        while (m_pos < size && isIdentChar(m_text[m_pos].unicode()))
            ++m_pos;
        // m_symbol is a view into m_text: it stays valid only while the parsed text lives and
        // until the next Symbol token replaces it.
        m_symbol = m_text.sliced(start, m_pos - start);
        m_token = Token::Symbol;
    } else if (c == u'\'' || c == u'#') {
        scanString();
    } else if (isDigit(c) || c == u'$' ||
               (c == u'-' && m_pos + 1 < size && (isDigit(m_text[m_pos + 1].unicode()) || m_text[m_pos + 1] == u'$'))) {
        // A '-' starts a number only when a digit or '$' follows it at once; otherwise it becomes
        // a Char token, which readValue refuses as a value.
        scanNumber();
    } else {
        // Every other character, such as '=', ':' or '[', is one Char token and is consumed here.
        m_char = c;
        m_token = Token::Char;
        ++m_pos;
    }
}

// Reads one string token as quoted runs and #codes written with nothing between them, e.g.
// 'a'#13#10'b''c' gives a, CR, LF, b, quote, c; any other character, white space included, ends
// the token.
void FormTextParser::scanString()
{
    const qsizetype size = m_text.size();
    m_string.clear();
    while (m_pos < size) {
        const char16_t c = m_text[m_pos].unicode();
        if (c == u'\'') {
            ++m_pos;
            // A quoted run is copied up to the next quote or line break. A doubled quote appends
            // one quote and continues the same run; a line break or end of text before the closing
            // quote fails.
            for (;;) {
                qsizetype run = m_pos;
                while (run < size) {
                    const char16_t d = m_text[run].unicode();
                    if (d == u'\'' || d == u'\n' || d == u'\r')
                        break;
                    ++run;
                }
                m_string.append(m_text.sliced(m_pos, run - m_pos));
                m_pos = run;
                if (m_pos >= size || m_text[m_pos] != u'\'')
                    fail(QCoreApplication::translate("formtextparser", "Незавершённая строка"));
                ++m_pos;
                if (m_pos < size && m_text[m_pos] == u'\'') {
                    m_string.append(u'\'');
                    ++m_pos;
                    continue;
                }
                break;
            }
        } else if (c == u'#') {
            ++m_pos;
            qint64 code = 0;
            int digits = 0;
            // '#$' is followed by hexadecimal digits, '#' alone by decimal ones.
            if (m_pos < size && m_text[m_pos] == u'$') {
                ++m_pos;
                int h;
                while (m_pos < size && (h = hexDigit(m_text[m_pos].unicode())) >= 0) {
                    code = code * 16 + h;
                    ++digits;
                    ++m_pos;
                    // Stops adding digits as soon as the value passes the Unicode maximum, so a
                    // long digit run cannot overflow code; the check below then refuses it, e.g.
                    // #99999999 stops at 9999999.
                    if (code > 0x10FFFF)
                        break;
                }
            } else {
                while (m_pos < size && isDigit(m_text[m_pos].unicode())) {
                    code = code * 10 + (m_text[m_pos].unicode() - u'0');
                    ++digits;
                    ++m_pos;
                    if (code > 0x10FFFF)
                        break;
                }
            }
            // A bare '#' with no digits, or a code above 0x10FFFF, is refused.
            if (digits == 0 || code > 0x10FFFF)
                fail(QCoreApplication::translate("formtextparser", "Недопустимый код символа"));
            // Codes above 0xFFFF become a surrogate pair through fromUcs4; smaller codes are
            // appended as one UTF-16 unit.
            if (code > 0xFFFF) {
                const char32_t ucs4 = char32_t(code);
                m_string.append(QString::fromUcs4(&ucs4, 1));
            } else {
                m_string.append(QChar(char16_t(code)));
            }
        } else {
            break;
        }
    }
    m_token = Token::String;
}

void FormTextParser::scanNumber()
{
    const qsizetype size = m_text.size();
    const qsizetype start = m_pos;
    bool negative = false;
    if (m_text[m_pos] == u'-') {
        negative = true;
        ++m_pos;
    }
    // Hexadecimal after '$' or '-$' takes at most 16 digits into an unsigned value, which is then
    // cast, so $FF gives 255 and -$10 gives -16; a 17th digit fails.
    if (m_pos < size && m_text[m_pos] == u'$') {
        ++m_pos;
        quint64 value = 0;
        int digits = 0, h;
        while (m_pos < size && (h = hexDigit(m_text[m_pos].unicode())) >= 0) {
            if (++digits > 16)
                fail(QCoreApplication::translate("formtextparser", "Недопустимое число"));
            value = value * 16 + quint64(h);
            ++m_pos;
        }
        if (digits == 0)
            fail(QCoreApplication::translate("formtextparser", "Недопустимое число"));
        m_integer = negative ? -qint64(value) : qint64(value);
        m_token = Token::Integer;
        return;
    }
    // Decimal: a fraction is taken only if the '.' is followed by a digit, so "1." stops before
    // the point and leaves '.' as the next token.
    bool isFloat = false;
    while (m_pos < size && isDigit(m_text[m_pos].unicode()))
        ++m_pos;
    if (m_pos + 1 < size && m_text[m_pos] == u'.' && isDigit(m_text[m_pos + 1].unicode())) {
        isFloat = true;
        ++m_pos;
        while (m_pos < size && isDigit(m_text[m_pos].unicode()))
            ++m_pos;
    }
    // The exponent is taken only when digits follow the 'e' and its optional sign; in "2E" the E
    // is left to start the next token.
    if (m_pos < size && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
        qsizetype p = m_pos + 1;
        if (p < size && (m_text[p] == u'+' || m_text[p] == u'-'))
            ++p;
        if (p < size && isDigit(m_text[p].unicode())) {
            isFloat = true;
            m_pos = p;
            while (m_pos < size && isDigit(m_text[m_pos].unicode()))
                ++m_pos;
        }
    }
    // The characters copied here are all ASCII, so narrowing them into a char buffer for
    // from_chars is exact; a number of 64 characters or more is refused rather than truncated.
    char buffer[64];
    const qsizetype length = m_pos - start;
    if (length >= qsizetype(sizeof buffer))
        fail(QCoreApplication::translate("formtextparser", "Недопустимое число"));
    for (qsizetype i = 0; i < length; ++i)
        buffer[i] = char(m_text[start + i].unicode());
    m_floatSuffix = 0;
    // A c, d or s right after the digits, with no identifier character after it, is a suffix. It
    // makes the value a float even without a point and is stored in lower case, so "12S" gives
    // 12.0 with suffix 's'; it lies past the copied buffer, so from_chars never sees it.
    if (m_pos < size) {
        const char16_t s = m_text[m_pos].unicode();
        if ((s == u'c' || s == u'C' || s == u'd' || s == u'D' || s == u's' || s == u'S') &&
            !(m_pos + 1 < size && isIdentChar(m_text[m_pos + 1].unicode()))) {
            isFloat = true;
            m_floatSuffix = char(s | 0x20);
            ++m_pos;
        }
    }
    if (isFloat) {
        // from_chars must take the whole buffer and keep the value in range, so an integer too
        // large for qint64 fails here instead of wrapping.
        const auto r = std::from_chars(buffer, buffer + length, m_float);
        if (r.ec != std::errc() || r.ptr != buffer + length)
            fail(QCoreApplication::translate("formtextparser", "Недопустимое число"));
        m_token = Token::Float;
    } else {
        const auto r = std::from_chars(buffer, buffer + length, m_integer);
        if (r.ec != std::errc() || r.ptr != buffer + length)
            fail(QCoreApplication::translate("formtextparser", "Недопустимое число"));
        m_token = Token::Integer;
    }
}

// ---- grammar ----

void FormTextParser::readObject(FormObject &object, int depth)
{
    object.line = m_tokenLine;
    // m_object and m_property record where reading is, for tooDeep's message; the property stays
    // empty until this object's first property is read.
    m_object = &object;
    m_property.clear();
    if (isSymbol("object"))
        object.kind = FormObject::Object;
    else if (isSymbol("inherited"))
        object.kind = FormObject::Inherited;
    else if (isSymbol("inline"))
        object.kind = FormObject::Inline;
    else
        expected(QCoreApplication::translate("formtextparser", "ожидалось 'object'"));
    next();
    // "object Name: TClass" or "object TClass": the first identifier is the name only when a colon
    // follows it.
    QString first = takeSymbol();
    if (isChar(u':')) {
        next();
        object.name = std::move(first);
        object.className = takeSymbol();
    } else {
        object.className = std::move(first);
    }
    // An optional "[n]" after the class is stored in position.
    if (isChar(u'[')) {
        next();
        if (m_token != Token::Integer)
            expected(QCoreApplication::translate("formtextparser", "ожидалось целое число"));
        object.position = int(m_integer);
        next();
        expectChar(u']');
    }
    // Properties come first and the first object keyword ends them; a property after a child block
    // is reported as a missing 'end'.
    while (m_token == Token::Symbol && !isSymbol("end") && !isObjectKeyword())
        object.properties.push_back(readProperty(1));
    while (isObjectKeyword()) {
        // Restored before each child, since the previous child's readObject left them pointing at
        // that child.
        m_object = &object;
        m_property.clear();
        // Refused before the block is begun: what was read stays as deep as the limit allows.
        if (depth >= kFormMaxDepth)
            tooDeep();
        object.children.emplace_back();
        readObject(object.children.back(), depth + 1);
    }
    if (!isSymbol("end"))
        expected(QCoreApplication::translate("formtextparser", "ожидалось 'end'"));
    next();
}

FormProperty FormTextParser::readProperty(int depth)
{
    FormProperty property;
    property.line = m_tokenLine;
    property.name = takeSymbol();
    // Only the object's own properties, not those inside collection items (read at greater depth),
    // are recorded for the nesting message.
    const bool outermost = depth == 1;
    // Dotted names such as Font.Style are joined into one name, dots included.
    while (isChar(u'.')) {
        next();
        if (m_token != Token::Symbol)
            expected(QCoreApplication::translate("formtextparser", "ожидался идентификатор"));
        property.name += u'.';
        property.name += m_symbol;
        next();
    }
    if (outermost)
        m_property = property.name;
    expectChar(u'=');
    property.value = readValue(depth);
    return property;
}

FormValue FormTextParser::readValue(int depth)
{
    // depth is 1 for a property's value and one more for each list element or collection item
    // level inside it; a value reached at depth 65 is refused.
    if (depth > kFormMaxDepth)
        tooDeep();
    FormValue value;
    switch (m_token) {
    case Token::Integer:
        value = FormValue::ofInteger(m_integer);
        next();
        return value;
    case Token::Float:
        value = FormValue::ofFloat(m_float, m_floatSuffix);
        next();
        return value;
    case Token::String:
        value.kind = FormValue::String;
        value.text = m_string;
        next();
        // Strings joined by '+' form one value, which is how a long text spans several lines.
        while (isChar(u'+')) {
            next();
            if (m_token != Token::String)
                expected(QCoreApplication::translate("formtextparser", "ожидалась строка"));
            value.text += m_string;
            next();
        }
        return value;
    case Token::Symbol:
        // True, False, nil and Null are matched in any case; any other identifier becomes an Ident
        // with dotted parts joined, e.g. Form1.Button1.
        if (isSymbol("True") || isSymbol("False")) {
            value = FormValue::ofBoolean(isSymbol("True"));
        } else if (isSymbol("nil")) {
            value.kind = FormValue::Nil;
        } else if (isSymbol("Null")) {
            value.kind = FormValue::Null;
        } else {
            value.kind = FormValue::Ident;
            value.text = m_symbol.toString();
            next();
            while (isChar(u'.')) {
                next();
                if (m_token != Token::Symbol)
                    expected(QCoreApplication::translate("formtextparser", "ожидался идентификатор"));
                value.text += u'.';
                value.text += m_symbol;
                next();
            }
            return value;
        }
        next();
        return value;
    case Token::Char:
        // Char tokens go on to the second switch, on m_char.
        break;
    case Token::EndOfText:
        expected(QCoreApplication::translate("formtextparser", "ожидалось значение свойства"));
    }

    switch (m_char) {
    // Comma-separated identifiers; "[]" is an empty set, and a comma with nothing after it fails
    // in takeSymbol.
    case u'[':
        value.kind = FormValue::Set;
        next();
        if (!isChar(u']')) {
            for (;;) {
                value.names.append(takeSymbol());
                if (!isChar(u','))
                    break;
                next();
            }
        }
        expectChar(u']');
        return value;
    case u'(':
        value.kind = FormValue::List;
        next();
        while (!isChar(u')')) {
            // End of text is checked here so that the error names the missing ')' rather than a
            // missing value.
            if (m_token == Token::EndOfText)
                expected(QCoreApplication::translate("formtextparser", "ожидалось ')'"));
            value.list.push_back(readValue(depth + 1));
        }
        next();
        return value;
    case u'<':
        value.kind = FormValue::Collection;
        next();
        while (!isChar(u'>')) {
            if (!isSymbol("item"))
                expected(QCoreApplication::translate("formtextparser", "ожидалось 'item'"));
            readCollectionItem(value, depth + 1);
        }
        next();
        return value;
    case u'{':
        value.kind = FormValue::Binary;
        // readBinary reads raw characters, since hex such as 0A1B would otherwise scan as a number
        // followed by an identifier; the next() after it loads the token following '}'.
        value.bytes = readBinary();
        next();
        return value;
    default:
        fail(QCoreApplication::translate("formtextparser", "Недопустимое значение свойства"));
    }
}

void FormTextParser::readCollectionItem(FormValue &value, int depth)
{
    // An "[n]" index after 'item' is checked for form but thrown away.
    next(); // "item"
    if (isChar(u'[')) {
        next();
        if (m_token != Token::Integer)
            expected(QCoreApplication::translate("formtextparser", "ожидалось целое число"));
        next();
        expectChar(u']');
    }
    std::vector<FormProperty> properties;
    // Properties continue until 'end'; end of text or any non-identifier is reported as a missing
    // 'end'.
    while (!isSymbol("end")) {
        if (m_token != Token::Symbol)
            expected(QCoreApplication::translate("formtextparser", "ожидалось 'end'"));
        properties.push_back(readProperty(depth));
    }
    next();
    value.items.push_back(std::move(properties));
}

QByteArray FormTextParser::readBinary()
{
    // The opening brace is consumed; hex digits follow, white space and line breaks between them.
    const qsizetype size = m_text.size();
    QByteArray bytes;
    // Reserves half the remaining characters, since two hex digits make one byte, but never more
    // than 4096 bytes up front.
    bytes.reserve((size - m_pos) / 2 < 4096 ? (size - m_pos) / 2 : 4096);
    int high = -1;
    for (;;) {
        if (m_pos >= size) {
            m_tokenLine = m_line;
            // m_token is set to EndOfText so that expected() reports the open block as an
            // unexpected end of text.
            m_token = Token::EndOfText;
            expected(QCoreApplication::translate("formtextparser", "ожидалось '}'"));
        }
        const char16_t c = m_text[m_pos].unicode();
        ++m_pos;
        if (c == u'}')
            break;
        // Line breaks are counted here because next() is bypassed.
        if (c == u'\n') {
            ++m_line;
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\r')
            continue;
        const int h = hexDigit(c);
        if (h < 0) {
            m_tokenLine = m_line;
            fail(QCoreApplication::translate("formtextparser", "Недопустимое двоичное значение"));
        }
        // high holds the first digit of a pair; an odd number of digits before '}' is refused.
        if (high < 0) {
            high = h;
        } else {
            bytes.append(char(high * 16 + h));
            high = -1;
        }
    }
    if (high >= 0) {
        m_tokenLine = m_line;
        fail(QCoreApplication::translate("formtextparser", "Недопустимое двоичное значение"));
    }
    return bytes;
}

} // namespace qv
