/*
 * Encodes a FormValue into the binary component-stream layout and decodes it back.
 * ComponentStreamWriter appends type bytes and little-endian payloads to a growing buffer,
 * recursing through lists, sets and collection items. ComponentStreamReader walks a borrowed byte
 * array by position, checks every read against the bytes left and throws EReadError on any
 * shortfall. readValue and readCollection require the whole input to be one value, and the two
 * helpers at the end convert between double and the 10-byte extended float.
 */
#include "platform/component/componentstream.h"

#include "platform/component/collection.h"
#include "platform/component/ereaderror.h"
#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"
#include "platform/core/codepage.h"

#include <QCoreApplication>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace qv {

namespace {

// Values run from 0 in declaration order and are the type bytes on the wire, so inserting or
// reordering entries changes the format.
enum ComponentStreamType : quint8 {
    csNull = 0,
    csList,
    csInt8,
    csInt16,
    csInt32,
    csExtended,
    csString,
    csIdent,
    csFalse,
    csTrue,
    csBinary,
    csSet,
    csLString,
    csNil,
    csCollection,
    csSingle,
    csCurrency,
    csDate,
    csWString,
    csInt64,
    csUtf8String,
    csDouble,
};

struct ComponentStreamTr {
    Q_DECLARE_TR_FUNCTIONS(ComponentStream)
};

class ComponentStreamWriter {
public:
    QByteArray out;

    void byte(quint8 b) { out.append(char(b)); }
    template <class T>
    void number(T value)
    {
        char buffer[sizeof(T)];
        qToLittleEndian(value, buffer);
        out.append(buffer, sizeof(T));
    }

    // The 1-byte length limits names to 255 characters, and a character above U+00FF is refused
    // because it is written as one Latin-1 byte. Only identifiers pass allowEmpty: an empty
    // property name or set element would be read back as the 0 byte that ends the list or set.
    void shortName(const QString &name, const char *what, bool allowEmpty = false)
    {
        if ((name.isEmpty() && !allowEmpty) || name.size() > 255)
            throw Exception(ComponentStreamTr::tr("Имя \"%1\" не может быть записано: %2").arg(name, ComponentStreamTr::tr(what)));
        for (QChar c : name) {
            if (c.unicode() > 0xFF)
                throw Exception(ComponentStreamTr::tr("Имя \"%1\" не может быть записано: %2").arg(name, ComponentStreamTr::tr(what)));
        }
        byte(quint8(name.size()));
        out.append(name.toLatin1());
    }

    void string(const QString &text)
    {
        bool ascii = true;
        for (QChar c : text) {
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        }
        // The 1-byte-per-character kinds get only ASCII, because the reader decodes them as code
        // page 1251 while this writes Latin-1, and the two agree only below 0x80. For example,
        // "abc" becomes type 6, length 3, then the bytes. 300 ASCII characters take the long
        // string. "é" becomes a wide string: length 1, then the unit E9 00.
        if (ascii && text.size() <= 255) {
            byte(csString);
            byte(quint8(text.size()));
            out.append(text.toLatin1());
        } else if (ascii) {
            byte(csLString);
            number<qint32>(qint32(text.size()));
            out.append(text.toLatin1());
        } else {
            byte(csWString);
            number<qint32>(qint32(text.size()));
            for (QChar c : text)
                number<quint16>(c.unicode());
        }
    }

    void value(const FormValue &v, bool inList)
    {
        switch (v.kind) {
        case FormValue::Integer:
            // Picks the smallest kind that holds the value: 100 is int8 (64), 200 is int16 (C8
            // 00), 70000 is int32, and anything beyond 32 bits is int64.
            if (v.integer >= -128 && v.integer <= 127) {
                byte(csInt8);
                byte(quint8(qint8(v.integer)));
            } else if (v.integer >= -32768 && v.integer <= 32767) {
                byte(csInt16);
                number<qint16>(qint16(v.integer));
            } else if (v.integer >= std::numeric_limits<qint32>::min() && v.integer <= std::numeric_limits<qint32>::max()) {
                byte(csInt32);
                number<qint32>(qint32(v.integer));
            } else {
                byte(csInt64);
                number<qint64>(v.integer);
            }
            break;
        case FormValue::Float:
            switch (v.floatSuffix) {
            case 's':
                byte(csSingle);
                number<float>(float(v.number));
                break;
            case 'c': {
                byte(csCurrency);
                // The scaled integer the value was read from, when it still stands for this number.
                const double fromInteger = double(v.integer) / 10000.0;
                qint64 scaled = v.integer;
                // While the number still matches bitwise, the scaled integer read from the stream
                // is written back unchanged, so 12345 read as 1.2345 gives 12345 again. Otherwise
                // the number is scaled and rounded, so 2.5 becomes 25000. A non-finite result, or
                // one beyond about ±9.2e18 (the qint64 range), is written as 0.
                if (std::memcmp(&fromInteger, &v.number, sizeof(double)) != 0) {
                    const double s = std::nearbyint(v.number * 10000.0);
                    scaled = std::isfinite(s) && std::fabs(s) < 9.2e18 ? qint64(s) : 0;
                }
                number<qint64>(scaled);
                break;
            }
            case 'd':
                byte(csDate);
                number<double>(v.number);
                break;
            // Every float without one of these suffixes is written as extended, including one read
            // from a double value, so a double read in goes back out as 10 bytes.
            default:
                byte(csExtended);
                out.append(ComponentStream::toExtended(v.number));
                break;
            }
            break;
        case FormValue::String:
            string(v.text);
            break;
        case FormValue::Ident:
            byte(csIdent);
            shortName(v.text, QT_TRANSLATE_NOOP("ComponentStream", "идентификатор"), true);
            break;
        case FormValue::Boolean:
            byte(v.boolean ? csTrue : csFalse);
            break;
        case FormValue::Nil:
            byte(csNil);
            break;
        case FormValue::Null:
            // A Null inside a list would be written as the 0 byte that closes the list, so it is
            // refused.
            if (inList)
                throw Exception(ComponentStreamTr::tr("Значение Null не может стоять в списке"));
            byte(csNull);
            break;
        case FormValue::Set:
            byte(csSet);
            for (const QString &name : v.names)
                shortName(name, QT_TRANSLATE_NOOP("ComponentStream", "элемент множества"));
            byte(0);
            break;
        case FormValue::List:
            byte(csList);
            for (const FormValue &element : v.list)
                value(element, true);
            byte(csNull);
            break;
        case FormValue::Collection:
            byte(csCollection);
            // Items are written without an order value: each is a list byte, its properties and a
            // closing 0 byte, and one more 0 byte ends the collection.
            for (const std::vector<FormProperty> &item : v.items) {
                byte(csList);
                properties(item);
                byte(csNull);
            }
            byte(csNull);
            break;
        case FormValue::Binary:
            byte(csBinary);
            number<qint32>(qint32(v.bytes.size()));
            out.append(v.bytes);
            break;
        }
    }

    void properties(const std::vector<FormProperty> &list)
    {
        for (const FormProperty &property : list) {
            shortName(property.name, QT_TRANSLATE_NOOP("ComponentStream", "свойство"));
            value(property.value, false);
        }
    }
};

class ComponentStreamReader {
public:
    explicit ComponentStreamReader(const QByteArray &data) : m_data(data) {}

    // The message carries the stream position. The line given to EReadError is 0 because a binary
    // stream has no lines.
    [[noreturn]] void fail(const QString &why) const
    {
        throw EReadError(ComponentStreamTr::tr("Ошибка чтения потока свойств в позиции %1: %2").arg(m_pos).arg(why), 0);
    }

    void need(qint64 count) const
    {
        // A negative count, such as a corrupt signed 32-bit length gives, fails here just like a
        // count beyond the bytes left. Comparing against the remainder means the check never adds
        // to m_pos.
        if (count < 0 || count > m_data.size() - m_pos)
            fail(ComponentStreamTr::tr("неожиданный конец данных"));
    }
    quint8 peek() const
    {
        need(1);
        return quint8(m_data.at(m_pos));
    }
    quint8 byte()
    {
        const quint8 b = peek();
        ++m_pos;
        return b;
    }
    template <class T>
    T number()
    {
        need(sizeof(T));
        const T value = qFromLittleEndian<T>(m_data.constData() + m_pos);
        m_pos += sizeof(T);
        return value;
    }
    QByteArray bytes(qint64 count)
    {
        need(count);
        QByteArray result = m_data.mid(m_pos, count);
        m_pos += count;
        return result;
    }
    // Reads a length byte, then that many bytes as Latin-1. A length of 0 yields an empty string,
    // which is what ends a set.
    QString shortString() { return QString::fromLatin1(bytes(byte())); }

    FormValue value(int depth)
    {
        if (depth > kFormMaxDepth)
            fail(ComponentStreamTr::tr("слишком глубокая вложенность"));
        const int at = m_pos;
        const quint8 type = byte();
        switch (type) {
        case csNull:
            return FormValue::ofKind(FormValue::Null);
        case csList: {
            FormValue list = FormValue::ofKind(FormValue::List);
            // Elements are read until a 0 byte, which is then skipped. A list without that byte
            // runs into the end of the data and fails in peek.
            while (peek() != csNull)
                list.list.push_back(value(depth + 1));
            ++m_pos;
            return list;
        }
        case csInt8:
            return FormValue::ofInteger(qint8(byte()));
        case csInt16:
            return FormValue::ofInteger(number<qint16>());
        case csInt32:
            return FormValue::ofInteger(number<qint32>());
        case csInt64:
            return FormValue::ofInteger(number<qint64>());
        case csExtended: {
            need(10);
            const double v = ComponentStream::fromExtended(m_data.constData() + m_pos);
            m_pos += 10;
            return FormValue::ofFloat(v);
        }
        case csSingle:
            return FormValue::ofFloat(double(number<float>()), 's');
        case csCurrency: {
            const qint64 scaled = number<qint64>();
            FormValue v = FormValue::ofFloat(double(scaled) / 10000.0, 'c');
            // The scaled integer is kept beside the double so the writer can emit exactly the same
            // currency value again.
            v.integer = scaled;
            return v;
        }
        case csDate:
            return FormValue::ofFloat(number<double>(), 'd');
        case csDouble:
            return FormValue::ofFloat(number<double>());
        case csString:
            return FormValue::ofString(fromCp1251(bytes(byte())));
        case csLString:
            return FormValue::ofString(fromCp1251(bytes(number<qint32>())));
        case csUtf8String:
            return FormValue::ofString(QString::fromUtf8(bytes(number<qint32>())));
        case csWString: {
            const qint32 count = number<qint32>();
            // The length is checked against the bytes left (two per unit) before the string is
            // allocated, so a huge length fails without reserving memory for it.
            if (count < 0 || count > (m_data.size() - m_pos) / 2)
                fail(ComponentStreamTr::tr("неожиданный конец данных"));
            QString text(count, Qt::Uninitialized);
            for (qint32 i = 0; i < count; ++i)
                text[i] = QChar(number<quint16>());
            return FormValue::ofString(text);
        }
        case csIdent:
            return FormValue::ofIdent(shortString());
        case csFalse:
            return FormValue::ofBoolean(false);
        case csTrue:
            return FormValue::ofBoolean(true);
        case csNil:
            return FormValue::ofKind(FormValue::Nil);
        case csBinary: {
            FormValue v = FormValue::ofKind(FormValue::Binary);
            v.bytes = bytes(number<qint32>());
            return v;
        }
        case csSet: {
            FormValue v = FormValue::ofKind(FormValue::Set);
            for (QString name = shortString(); !name.isEmpty(); name = shortString())
                v.names.append(name);
            return v;
        }
        case csCollection: {
            FormValue v = FormValue::ofKind(FormValue::Collection);
            while (peek() != csNull) {
                const quint8 next = peek();
                // An order value before the list byte is read and dropped. After it, the next byte
                // must be the item's list byte.
                if (next == csInt8 || next == csInt16 || next == csInt32)
                    value(depth + 1); // the item's order: not kept
                if (byte() != csList)
                    fail(ComponentStreamTr::tr("ожидалось начало элемента коллекции"));
                v.items.push_back(properties(depth + 1));
            }
            ++m_pos;
            return v;
        }
        default:
            m_pos = at;
            fail(ComponentStreamTr::tr("неизвестный тип значения %1").arg(type));
        }
    }

    std::vector<FormProperty> properties(int depth)
    {
        std::vector<FormProperty> list;
        // A property list ends where a name would start with a 0 byte, so the byte is peeked
        // before the name is read.
        while (peek() != csNull) {
            FormProperty property;
            property.name = shortString();
            property.value = value(depth + 1);
            list.push_back(std::move(property));
        }
        ++m_pos;
        return list;
    }

    bool atEnd() const { return m_pos == m_data.size(); }

private:
    // Only a reference is held, so the array must outlive the reader; readValue keeps both within
    // one call.
    const QByteArray &m_data;
    qint64 m_pos = 0;
};

} // namespace

QByteArray ComponentStream::writeValue(const FormValue &value)
{
    ComponentStreamWriter writer;
    writer.value(value, false);
    return writer.out;
}

FormValue ComponentStream::readValue(const QByteArray &data)
{
    ComponentStreamReader reader(data);
    FormValue value = reader.value(0);
    // Bytes left after a complete value are an error, so the input must be exactly one value.
    if (!reader.atEnd())
        reader.fail(ComponentStreamTr::tr("лишние данные после значения"));
    return value;
}

QByteArray ComponentStream::writeCollection(const Collection &collection, const Component *context)
{
    return writeValue(FormTextWriter::collectionValue(collection, context));
}

void ComponentStream::readCollection(Collection &collection, const QByteArray &data, Component &context)
{
    const FormValue value = readValue(data);
    if (value.kind != FormValue::Collection)
        throw EReadError(ComponentStreamTr::tr("Файл не содержит коллекцию"), 0);
    FormTextReader::readCollectionValue(collection, value, context);
}

QByteArray ComponentStream::toExtended(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The sign comes from the raw bits, so -0.0 keeps it and is written as an all-zero mantissa
    // and exponent with 0x8000.
    const quint16 sign = (bits >> 63) ? 0x8000 : 0;
    quint64 mantissa = 0;
    quint16 exponent = 0;
    if (std::isnan(value)) {
        exponent = 0x7FFF;
        // NaN sets the explicit integer bit and the top fraction bit, and moves the double's 52
        // fraction bits up 11 places beneath them.
        mantissa = 0xC000000000000000ULL | ((bits & 0x000FFFFFFFFFFFFFULL) << 11);
    } else if (std::isinf(value)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ULL;
    } else if (value != 0) {
        int e = 0;
        const double m = std::frexp(std::fabs(value), &e); // 0.5 <= m < 1
        // m × 2^64 lies in [2^63, 2^64), so the top bit (the explicit integer bit) is set and the
        // 53-bit double significand fits exactly. Since value = 2m × 2^(e−1), the stored exponent
        // is e−1 plus the bias. For 1.0, frexp gives 0.5 and e = 1, so the mantissa is
        // 0x8000000000000000 and the exponent 0x3FFF.
        mantissa = quint64(std::ldexp(m, 64));
        exponent = quint16(e - 1 + 16383);
    }
    char buffer[10];
    qToLittleEndian(mantissa, buffer);
    qToLittleEndian(quint16(exponent | sign), buffer + 8);
    return QByteArray(buffer, 10);
}

double ComponentStream::fromExtended(const char *bytes)
{
    const quint64 mantissa = qFromLittleEndian<quint64>(bytes);
    const quint16 head = qFromLittleEndian<quint16>(bytes + 8);
    const bool negative = head & 0x8000;
    const int exponent = head & 0x7FFF;
    double value;
    if (exponent == 0x7FFF) {
        // The integer bit is ignored here: an all-zero fraction means infinity, and anything else
        // means NaN, keeping the top 52 fraction bits.
        if ((mantissa & 0x7FFFFFFFFFFFFFFFULL) == 0) {
            value = std::numeric_limits<double>::infinity();
        } else {
            const quint64 bits = 0x7FF8000000000000ULL | ((mantissa >> 11) & 0x000FFFFFFFFFFFFFULL);
            std::memcpy(&value, &bits, sizeof value);
        }
    } else {
        // Computes mantissa × 2^(exponent − 16383 − 63); for mantissa 2^63 and exponent 0x3FFF
        // this is 2^63 × 2^−63 = 1. Exponent 0 counts as 1, the way denormals are scaled.
        // double(mantissa) rounds 64 bits to 53, and ldexp overflows to infinity or underflows
        // towards zero outside double's range.
        value = std::ldexp(double(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
    }
    return negative ? -value : value;
}

} // namespace qv
