/*
 * Turns the FormObject/FormValue tree back into form text by appending to one QString, m_out,
 * which print and printValue start empty on a fresh printer. writeObject recurses through
 * children, and writeProperty and writeValue write each property; the level passed down sets the
 * indent of every new line. Floats, strings and binary data get their own formatting, matching the
 * number, string and brace rules that FormTextParser reads.
 */
#include "platform/component/formtextprinter.h"

#include <charconv>
#include <cmath>

namespace qv {

namespace {

// A piece of a long string holds at most this many source characters, and a line of binary data
// this many bytes.
constexpr int kStringLineLength = 64;
constexpr int kBytesPerLine = 32;
const QLatin1StringView kLineEnd("\r\n");

// Characters written inside quotes: printable ASCII and the printable characters of code page 1251.
bool isQuotable(char16_t c)
{
    // Control codes below 0x20 and DEL are not quoted; they go out as #codes.
    if (c < 0x80)
        return c >= 0x20 && c != 0x7F;
    // One range is taken whole except for the three codes excluded here; the switch lists the
    // remaining quotable characters, and anything else is written as a #code.
    if (c >= 0x0401 && c <= 0x045F)
        return c != 0x040D && c != 0x0450 && c != 0x045D;
    switch (c) {
    case 0x0490: case 0x0491:
    case 0x00A4: case 0x00A6: case 0x00A7: case 0x00A9: case 0x00AB: case 0x00AC: case 0x00AE:
    case 0x00B0: case 0x00B1: case 0x00B5: case 0x00B6: case 0x00B7: case 0x00BB:
    case 0x2013: case 0x2014: case 0x2018: case 0x2019: case 0x201A: case 0x201C: case 0x201D:
    case 0x201E: case 0x2020: case 0x2021: case 0x2022: case 0x2026: case 0x2030: case 0x2039:
    case 0x203A: case 0x20AC: case 0x2116: case 0x2122:
        return true;
    default:
        return false;
    }
}

// The shortest text that reads back as the same number: "1.5", "1E20", "2.5E-7". Single-precision
// values (suffix 's') are shortened as such.
QString formatFloat(double value, bool single)
{
    // NaN and infinities have no form text; they are written as 0.0.
    if (!std::isfinite(value))
        value = 0;
    char buffer[64];
    // to_chars with no format gives the shortest text that reads back exactly. For suffix 's' the
    // value is narrowed to float first, so a float 0.1 kept in a double prints as "0.1" and not
    // with the float's error digits.
    const auto r = single ? std::to_chars(buffer, buffer + sizeof buffer, float(value))
                          : std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text;
    text.reserve(int(r.ptr - buffer) + 2);
    const char *p = buffer;
    bool hasPoint = false, hasExponent = false;
    for (; p < r.ptr && *p != 'e'; ++p) {
        hasPoint = hasPoint || *p == '.';
        text.append(QLatin1Char(*p));
    }
    // to_chars writes e.g. "1e+20" or "2.5e-07": the exponent becomes "E", the '+' is dropped, and
    // leading zeros are stripped but the last digit kept, giving "1E20" and "2.5E-7".
    if (p < r.ptr) {
        hasExponent = true;
        text.append(u'E');
        ++p;
        if (*p == '-')
            text.append(u'-');
        if (*p == '-' || *p == '+')
            ++p;
        while (p + 1 < r.ptr && *p == '0')
            ++p;
        for (; p < r.ptr; ++p)
            text.append(QLatin1Char(*p));
    }
    // A whole number such as 3 comes out as "3"; ".0" is added so the parser reads a float and not
    // an integer: "3.0".
    if (!hasPoint && !hasExponent)
        text.append(QLatin1StringView(".0"));
    return text;
}

} // namespace

QString FormTextPrinter::print(const FormObject &object)
{
    FormTextPrinter printer;
    printer.m_out.reserve(4096);
    printer.writeObject(object, 0);
    return printer.m_out;
}

QString FormTextPrinter::printValue(const FormValue &value)
{
    FormTextPrinter printer;
    // Written as at level 0, so list elements and string pieces that go on new lines are indented
    // by two spaces.
    printer.writeValue(value, 0);
    return printer.m_out;
}

void FormTextPrinter::indent(int level)
{
    static const QString spaces(64, u' ');
    // Appends two spaces per level in chunks of up to 64 from one static string, e.g. level 40
    // needs 80 spaces: 64, then 16.
    for (qsizetype n = qsizetype(level) * 2; n > 0; n -= spaces.size())
        m_out.append(QStringView(spaces).first(qMin(n, spaces.size())));
}

void FormTextPrinter::newLine(int level)
{
    m_out.append(kLineEnd);
    indent(level);
}

void FormTextPrinter::writeObject(const FormObject &object, int level)
{
    indent(level);
    switch (object.kind) {
    case FormObject::Object:
        m_out.append(QLatin1StringView("object "));
        break;
    case FormObject::Inherited:
        m_out.append(QLatin1StringView("inherited "));
        break;
    case FormObject::Inline:
        m_out.append(QLatin1StringView("inline "));
        break;
    }
    // With an empty name only the class is written, "object TClass", which the parser reads back
    // the same way.
    if (!object.name.isEmpty()) {
        m_out.append(object.name);
        m_out.append(QLatin1StringView(": "));
    }
    m_out.append(object.className);
    if (object.position >= 0) {
        m_out.append(QLatin1StringView(" ["));
        m_out.append(QString::number(object.position));
        m_out.append(u']');
    }
    m_out.append(kLineEnd);
    // Each property goes on its own line one level in; child blocks follow all properties, the
    // order the parser requires.
    for (const FormProperty &property : object.properties) {
        indent(level + 1);
        writeProperty(property, level + 1);
        m_out.append(kLineEnd);
    }
    for (const FormObject &child : object.children)
        writeObject(child, level + 1);
    indent(level);
    m_out.append(QLatin1StringView("end"));
    m_out.append(kLineEnd);
}

void FormTextPrinter::writeProperty(const FormProperty &property, int level)
{
    m_out.append(property.name);
    m_out.append(QLatin1StringView(" = "));
    writeValue(property.value, level);
}

void FormTextPrinter::writeValue(const FormValue &value, int level)
{
    switch (value.kind) {
    case FormValue::Integer:
        m_out.append(QString::number(value.integer));
        break;
    case FormValue::Float:
        m_out.append(formatFloat(value.number, value.floatSuffix == 's'));
        // The suffix is kept in lower case and written right after the digits, e.g. "1.5s", with
        // nothing between, as scanNumber expects.
        if (value.floatSuffix)
            m_out.append(QLatin1Char(value.floatSuffix));
        break;
    case FormValue::String:
        writeString(value.text, level);
        break;
    case FormValue::Ident:
        m_out.append(value.text);
        break;
    case FormValue::Boolean:
        m_out.append(value.boolean ? QLatin1StringView("True") : QLatin1StringView("False"));
        break;
    case FormValue::Nil:
        m_out.append(QLatin1StringView("nil"));
        break;
    case FormValue::Null:
        m_out.append(QLatin1StringView("Null"));
        break;
    case FormValue::Set:
        m_out.append(u'[');
        // Names are joined with ", ", as in "[akLeft, akTop]"; an empty set gives "[]".
        m_out.append(value.names.join(QLatin1StringView(", ")));
        m_out.append(u']');
        break;
    case FormValue::List:
        m_out.append(u'(');
        // Each element starts a new line one level deeper; ')' follows the last element on its
        // line, and an empty list gives "()".
        for (const FormValue &item : value.list) {
            newLine(level + 1);
            writeValue(item, level + 1);
        }
        m_out.append(u')');
        break;
    case FormValue::Collection:
        m_out.append(u'<');
        // Item indexes are never written; each item's properties go two levels deeper and its
        // 'end' one level deeper, with '>' right after the last 'end'.
        for (const std::vector<FormProperty> &item : value.items) {
            newLine(level + 1);
            m_out.append(QLatin1StringView("item"));
            for (const FormProperty &property : item) {
                newLine(level + 2);
                writeProperty(property, level + 2);
            }
            newLine(level + 1);
            m_out.append(QLatin1StringView("end"));
        }
        m_out.append(u'>');
        break;
    case FormValue::Binary: {
        m_out.append(u'{');
        static const char digits[] = "0123456789ABCDEF";
        const qsizetype size = value.bytes.size();
        for (qsizetype i = 0; i < size; ++i) {
            // A new line one level deeper comes before byte 0, 32, 64 and so on; each byte is two
            // upper-case hex digits, and empty data gives "{}".
            if (i % kBytesPerLine == 0)
                newLine(level + 1);
            const unsigned char b = static_cast<unsigned char>(value.bytes[i]);
            m_out.append(QLatin1Char(digits[b >> 4]));
            m_out.append(QLatin1Char(digits[b & 15]));
        }
        m_out.append(u'}');
        break;
    }
    }
}

void FormTextPrinter::writeString(const QString &text, int level)
{
    const qsizetype length = text.size();
    if (length == 0) {
        m_out.append(QLatin1StringView("''"));
        return;
    }
    // Continuation lines are indented one level deeper than the property.
    const int inner = level + 1;
    // A string over 64 characters starts on a new line so that all its pieces line up.
    if (length > kStringLineLength)
        newLine(inner);
    qsizetype i = 0, lineStart = 0;
    while (i < length) {
        if (isQuotable(text[i].unicode())) {
            const qsizetype runStart = i;
            do {
                ++i;
            } while (i < length && isQuotable(text[i].unicode()) && i - lineStart < kStringLineLength);
            m_out.append(u'\'');
            for (qsizetype j = runStart; j < i; ++j) {
                if (text[j] == u'\'')
                    m_out.append(u'\'');
                m_out.append(text[j]);
            }
            m_out.append(u'\'');
        } else {
            m_out.append(u'#');
            // The code of one UTF-16 unit, so a character above 0xFFFF is written as two #codes,
            // one for each surrogate.
            m_out.append(QString::number(text[i].unicode()));
            ++i;
        }
        // A piece is closed with " +" once it holds 64 source characters and more text remains,
        // e.g. 150 plain characters give pieces of 64, 64 and 22.
        if (i - lineStart >= kStringLineLength && i < length) {
            m_out.append(QLatin1StringView(" +"));
            newLine(inner);
            lineStart = i;
        }
    }
}

} // namespace qv
