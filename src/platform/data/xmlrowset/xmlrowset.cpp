/*
 * Parses a rowset saved as XML into a RowStore. ReadXmlRowset hands a QXmlStreamReader to
 * XmlRowsetReader, whose read walks every element of the document. The first s:Schema becomes a
 * list of XmlRowsetColumn entries: each is typed by xmlRowsetSetType, the list is sorted by
 * rs:number and checked for duplicate names, and the store is created from it. A single later
 * rs:data then fills the store: each z:row attribute is matched to a column by its XML name and
 * converted by xmlRowsetStore according to that column's value kind. Malformed XML, a missing part
 * or a value that does not fit its type ends the read with a DataError, and XmlRowsetDataSet reads
 * its stored text this way when its cursor opens.
 */
#include "platform/data/xmlrowset/xmlrowset.h"

#include "platform/core/codepage.h"
#include "platform/data/connection/dataerror.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QUuid>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <limits>

namespace qv::data {

namespace {

// The namespaces of the format (the schema's, the data types', the rowset's and the rows').
const QLatin1StringView XmlRowsetNsSchema("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QLatin1StringView XmlRowsetNsTypes("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QLatin1StringView XmlRowsetNsRowset("urn:schemas-microsoft-com:rowset");
const QLatin1StringView XmlRowsetNsRow("#RowsetSchema");

// How the text of a value turns into the stored value.
enum class XmlRowsetValueKind { Integer, Unsigned, Real, Boolean, Text, Date, Time, DateTime, Hex, Base64, Uuid };

// One column as read from s:AttributeType. After sorting, its index in m_columns is the column
// index in the RowStore, and xmlName is what z:row attributes are matched against.
struct XmlRowsetColumn {
    QString xmlName;   // the attribute name in the rows
    ColumnInfo info;
    XmlRowsetValueKind kind = XmlRowsetValueKind::Text;
    QString typeName;  // dt:type as written, for messages
    // These bounds are checked by the Integer and Unsigned kinds; for ui8 only max is used.
    qint64 min = 0, max = 0; // integer range
    // Negative or unparsable numbers are also kept as -1, and such columns sort after the numbered
    // ones.
    int number = -1;   // rs:number, -1 when absent
};

// Gives the messages of this file the translation context XmlRowset.
struct XmlRowsetTr {
    Q_DECLARE_TR_FUNCTIONS(XmlRowset)
};

// Every structural error goes through here, so all such messages share one prefix.
[[noreturn]] void xmlRowsetNotRowset(const QString &what)
{
    throw DataError(XmlRowsetTr::tr("Документ не является набором записей XML: %1").arg(what));
}

// Matches both the local name and the namespace; the namespace is compared case-insensitively, so
// a URI written in other letter case still matches.
bool xmlRowsetIs(const QXmlStreamReader &r, QLatin1StringView ns, QLatin1StringView name)
{
    return r.name() == name && r.namespaceUri().compare(ns, Qt::CaseInsensitive) == 0;
}

// The first matching attribute wins; a missing one gives an empty view, which callers treat like
// an empty value.
QStringView xmlRowsetAttr(const QXmlStreamAttributes &attrs, QLatin1StringView ns, QLatin1StringView name)
{
    for (const QXmlStreamAttribute &a : attrs) {
        if (a.name() == name && a.namespaceUri().compare(ns, Qt::CaseInsensitive) == 0)
            return a.value();
    }
    return {};
}

// Accepts "true" in any letter case, "1" and "-1"; anything else, including empty text, counts as
// false.
bool xmlRowsetTrue(QStringView v)
{
    return v.compare(u"true", Qt::CaseInsensitive) == 0 || v == u"1" || v == u"-1";
}

// Sets the column's field type and value kind from dt:type and rs:dbtype.
void xmlRowsetSetType(XmlRowsetColumn &c, QStringView dtType, QStringView dbType, bool isLong, qint64 maxLength)
{
    // Type names are compared lowercased, so "dateTime" and "datetime" both match.
    const QString t = dtType.toString().toLower();
    const QString db = dbType.toString().toLower();
    // An absent dt:type falls through to the final branch and is handled as a string.
    c.typeName = t.isEmpty() ? QStringLiteral("string") : t;
    ColumnInfo &i = c.info;
    // Sets the field type, the Integer kind and the accepted range in one step for the integer
    // types below.
    auto integer = [&](FieldType type, qint64 min, qint64 max) {
        i.type = type;
        c.kind = XmlRowsetValueKind::Integer;
        c.min = min;
        c.max = max;
    };
    if (t == u"i1")
        integer(FieldType::SmallInt, -128, 127);
    else if (t == u"i2")
        integer(FieldType::SmallInt, -32768, 32767);
    else if (t == u"ui1")
        integer(FieldType::SmallInt, 0, 255);
    else if (t == u"ui2")
        integer(FieldType::Word, 0, 65535);
    else if (t == u"i4" || t == u"int")
        integer(FieldType::Integer, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    else if (t == u"ui4")
        integer(FieldType::LargeInt, 0, std::numeric_limits<quint32>::max());
    else if (t == u"i8")
        integer(FieldType::LargeInt, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    else if (t == u"ui8") {
        // Storage stays signed 64-bit, so values are parsed as unsigned and refused above qint64's
        // maximum.
        integer(FieldType::LargeInt, 0, std::numeric_limits<qint64>::max());
        c.kind = XmlRowsetValueKind::Unsigned;
    } else if (t == u"r4" || t == u"r8" || t == u"float") {
        i.type = FieldType::Float;
        c.kind = XmlRowsetValueKind::Real;
    } else if (t == u"fixed.14.4") {
        i.type = FieldType::Currency;
        c.kind = XmlRowsetValueKind::Real;
    } else if (t == u"number" || t == u"decimal") {
        // An rs:dbtype of currency picks Currency; any other dbtype, or none, gives BCD.
        i.type = db == u"currency" ? FieldType::Currency : FieldType::BCD;
        c.kind = XmlRowsetValueKind::Real;
    } else if (t == u"boolean") {
        i.type = FieldType::Boolean;
        c.kind = XmlRowsetValueKind::Boolean;
    } else if (t == u"date") {
        i.type = FieldType::Date;
        c.kind = XmlRowsetValueKind::Date;
    } else if (t == u"time" || t == u"time.tz") {
        i.type = FieldType::Time;
        c.kind = XmlRowsetValueKind::Time;
    } else if (t == u"datetime" || t == u"datetime.tz") {
        i.type = FieldType::DateTime;
        c.kind = XmlRowsetValueKind::DateTime;
    } else if (t == u"bin.hex" || t == u"bin.base64") {
        c.kind = t == u"bin.hex" ? XmlRowsetValueKind::Hex : XmlRowsetValueKind::Base64;
        // Binary marked rs:long, without a positive maxLength, or longer than 8000 becomes a Blob
        // of size 0. Otherwise it becomes VarBytes sized by maxLength, e.g. maxLength 16 gives
        // VarBytes of size 16.
        i.type = isLong || maxLength <= 0 || maxLength > 8000 ? FieldType::Blob : FieldType::VarBytes;
        i.size = i.type == FieldType::VarBytes ? static_cast<int>(maxLength) : 0;
    } else if (t == u"uuid") {
        i.type = FieldType::Guid;
        // 38 characters: 32 hex digits, four dashes and two braces, the form xmlRowsetStore
        // stores.
        i.size = 38;
        c.kind = XmlRowsetValueKind::Uuid;
    } else {
        // "string", "char" and every type the format does not name: the text as it stands.
        const bool ansi = db == u"str" || db == u"char" || db == u"varchar";
        // This uses the same 8000 limit as binary. dt:maxLength 50 with rs:dbtype str gives String
        // of size 50, and with no dbtype WideString of size 50; maxLength 0 gives WideMemo of size
        // 0.
        const bool memo = isLong || maxLength <= 0 || maxLength > 8000;
        if (memo)
            i.type = ansi ? FieldType::Memo : FieldType::WideMemo;
        else
            i.type = ansi ? FieldType::String : FieldType::WideString;
        i.size = memo ? 0 : static_cast<int>(maxLength);
        c.kind = XmlRowsetValueKind::Text;
    }
}

// Reads count decimal digits starting at position at. On short text or a non-digit it clears ok
// and returns 0. It never sets ok to true, so a chain of calls sharing one flag reports failure if
// any of them failed.
int xmlRowsetDigits(QStringView s, qsizetype at, qsizetype count, bool &ok)
{
    if (at + count > s.size()) {
        ok = false;
        return 0;
    }
    int v = 0;
    for (qsizetype k = at; k < at + count; ++k) {
        const QChar ch = s[k];
        if (ch < u'0' || ch > u'9') {
            ok = false;
            return 0;
        }
        v = v * 10 + (ch.unicode() - u'0');
    }
    return v;
}

// "yyyy-mm-dd"; false when it is no valid date.
bool xmlRowsetDate(QStringView s, QDate &date)
{
    bool ok = true;
    // All three parts are read before the separators and the length are checked. Each read checks
    // its own bounds, so short text only clears ok.
    const int y = xmlRowsetDigits(s, 0, 4, ok), m = xmlRowsetDigits(s, 5, 2, ok), d = xmlRowsetDigits(s, 8, 2, ok);
    if (!ok || s.size() != 10 || s[4] != u'-' || s[7] != u'-')
        return false;
    date = QDate(y, m, d);
    // QDate rejects impossible values such as month 13 or day 31 in a 30-day month.
    return date.isValid();
}

// "hh:mm:ss" with an optional fraction of up to nine digits (milliseconds kept) and, where allowed, a
// zone "Z" or "+hh:mm"/"-hh:mm" (offset in seconds, 0 without one); false when it is no valid time.
bool xmlRowsetTime(QStringView s, QTime &time, int &offset, bool &zoned)
{
    bool ok = true;
    const int h = xmlRowsetDigits(s, 0, 2, ok), mi = xmlRowsetDigits(s, 3, 2, ok), se = xmlRowsetDigits(s, 6, 2, ok);
    if (!ok || s.size() < 8 || s[2] != u':' || s[5] != u':')
        return false;
    qsizetype at = 8;
    int ms = 0;
    // Only the first three fraction digits count toward the milliseconds; later ones are read and
    // dropped, e.g. ".1234567" gives 123 ms.
    if (at < s.size() && s[at] == u'.') {
        ++at;
        const qsizetype start = at;
        while (at < s.size() && s[at] >= u'0' && s[at] <= u'9') {
            if (at - start < 3)
                ms = ms * 10 + (s[at].unicode() - u'0');
            ++at;
        }
        const qsizetype digits = at - start;
        // A dot with no digits, or with more than nine, makes the time invalid.
        if (digits == 0 || digits > 9)
            return false;
        // Scales short fractions up to milliseconds: ".5" reads 5 and becomes 500.
        for (qsizetype k = digits; k < 3; ++k)
            ms *= 10;
    }
    offset = 0;
    zoned = false;
    if (at < s.size()) {
        if (s[at] == u'Z' && at + 1 == s.size()) {
            zoned = true;
        } else if ((s[at] == u'+' || s[at] == u'-') && s.size() == at + 6 && s[at + 3] == u':') {
            const int oh = xmlRowsetDigits(s, at + 1, 2, ok), om = xmlRowsetDigits(s, at + 4, 2, ok);
            if (!ok || oh > 14 || om > 59)
                return false;
            // The offset is in seconds: "+03:00" gives (3*60+0)*60 = 10800, and "-05:30" gives
            // -19800.
            offset = (oh * 60 + om) * 60 * (s[at] == u'-' ? -1 : 1);
            zoned = true;
        } else {
            // Any other text after the seconds or the fraction fails the parse.
            return false;
        }
    }
    time = QTime(h, mi, se, ms);
    // QTime rejects out-of-range parts such as hour 24 or minute 60.
    return time.isValid();
}

// Converts a value's text and stores it; false when the text does not fit the column's type.
bool xmlRowsetStore(RowStore &store, quint32 row, int col, const XmlRowsetColumn &c, QStringView text)
{
    // Each branch either stores one value in the cell and returns true, or stores nothing and
    // returns false.
    switch (c.kind) {
    case XmlRowsetValueKind::Integer: {
        bool ok = false;
        // Surrounding whitespace is allowed, and the range comes from the dt:type; e.g. "200" in
        // an i1 column exceeds 127 and is refused.
        const qint64 v = text.trimmed().toLongLong(&ok);
        if (!ok || v < c.min || v > c.max)
            return false;
        store.setInteger(row, col, v);
        return true;
    }
    case XmlRowsetValueKind::Unsigned: {
        bool ok = false;
        const quint64 v = text.trimmed().toULongLong(&ok);
        if (!ok || v > static_cast<quint64>(c.max))
            return false;
        store.setInteger(row, col, static_cast<qint64>(v));
        return true;
    }
    case XmlRowsetValueKind::Real: {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok)
            return false;
        store.setReal(row, col, v);
        return true;
    }
    case XmlRowsetValueKind::Boolean: {
        // "1" and "-1" count as true and "0" as false, letter case is ignored, and anything else
        // is an error. The value is stored as the integer 1 or 0.
        const QStringView v = text.trimmed();
        if (xmlRowsetTrue(v))
            store.setInteger(row, col, 1);
        else if (v.compare(u"false", Qt::CaseInsensitive) == 0 || v == u"0")
            store.setInteger(row, col, 0);
        else
            return false;
        return true;
    }
    case XmlRowsetValueKind::Text:
        // Text is stored untrimmed, so any spaces in the attribute value are kept.
        store.setText(row, col, text);
        return true;
    case XmlRowsetValueKind::Date:
    case XmlRowsetValueKind::Time:
    case XmlRowsetValueKind::DateTime: {
        // Dates may carry a time and times a date (the format writes either in the full form).
        const qsizetype t = text.indexOf(u'T');
        // The text before the first T is the date and the text after it the time. Without a T, the
        // whole text is the date, except in Time columns.
        const QStringView datePart = t < 0 ? text : text.first(t);
        const QStringView timePart = t < 0 ? QStringView() : text.sliced(t + 1);
        QDate date;
        QTime time(0, 0);
        int offset = 0;
        bool zoned = false;
        if (c.kind == XmlRowsetValueKind::Time && t < 0) {
            if (!xmlRowsetTime(text, time, offset, zoned))
                return false;
        } else {
            // With a T, a Time column still needs a valid date before it. For a Date column, the
            // time after the T is checked and then dropped.
            if (!xmlRowsetDate(datePart, date))
                return false;
            if (t >= 0 && !xmlRowsetTime(timePart, time, offset, zoned))
                return false;
        }
        if (c.kind == XmlRowsetValueKind::Date) {
            store.setValue(row, col, date);
        } else if (c.kind == XmlRowsetValueKind::Time) {
            store.setValue(row, col, time);
        } else {
            // An unzoned value is kept as local time, without conversion.
            QDateTime dt(date, time);
            if (zoned)
                dt = QDateTime(date, time, Qt::OffsetFromUTC, offset).toLocalTime();
            if (!dt.isValid())
                return false;
            store.setValue(row, col, dt);
        }
        return true;
    }
    case XmlRowsetValueKind::Hex: {
        const QByteArray latin = text.trimmed().toLatin1();
        // Two hex digits make one byte. Odd length or a non-hex character rejects the value before
        // QByteArray::fromHex, which would otherwise skip invalid characters.
        if (latin.size() % 2 != 0)
            return false;
        for (char ch : latin) {
            if (!std::isxdigit(static_cast<unsigned char>(ch)))
                return false;
        }
        store.setBytes(row, col, QByteArray::fromHex(latin));
        return true;
    }
    case XmlRowsetValueKind::Base64: {
        QByteArray latin;
        latin.reserve(text.size());
        // Whitespace is dropped so that wrapped text decodes. A non-ASCII character becomes '!',
        // which the strict decoding rejects.
        for (QChar ch : text) {
            if (!ch.isSpace())
                latin.append(static_cast<char>(ch.unicode() < 128 ? ch.unicode() : '!'));
        }
        const auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        store.setBytes(row, col, *decoded);
        return true;
    }
    case XmlRowsetValueKind::Uuid: {
        const QStringView v = text.trimmed();
        const QUuid id = QUuid::fromString(v);
        // A null id parses from its own text only; any other text that gives one is no id.
        if (id.isNull() && v.count(u'0') != 32)
            return false;
        // Stored as text in the braced, uppercase 38-character form, whatever form the document
        // used.
        store.setText(row, col, id.toString(QUuid::WithBraces).toUpper());
        return true;
    }
    }
    // Reached only if kind holds a value outside the enum.
    return false;
}

// Holds the parsing state for one document. r is borrowed from the caller, and m_columns is filled
// by readSchema and used by readRow. m_store exists only after a schema was read, so rs:data
// before it is an error.
class XmlRowsetReader {
public:
    explicit XmlRowsetReader(QXmlStreamReader &reader) : r(reader) {}

    std::shared_ptr<RowStore> read()
    {
        // Walks every element at any depth. readSchema and readData consume their whole element,
        // so the walk resumes after it.
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            // Only the first s:Schema is read; a later one matches neither branch here.
            if (xmlRowsetIs(r, XmlRowsetNsSchema, QLatin1StringView("Schema")) && !m_store) {
                readSchema();
            } else if (xmlRowsetIs(r, XmlRowsetNsRowset, QLatin1StringView("data"))) {
                if (!m_store)
                    xmlRowsetNotRowset(XmlRowsetTr::tr("данные (rs:data) стоят до описания столбцов (s:Schema)"));
                if (m_haveData)
                    xmlRowsetNotRowset(XmlRowsetTr::tr("данные (rs:data) встречаются дважды"));
                readData();
                m_haveData = true;
            }
        }
        // A parse error ends the loop through atEnd, so it is reported here, before the errors for
        // missing parts.
        checkParse();
        if (!m_store)
            xmlRowsetNotRowset(XmlRowsetTr::tr("нет описания столбцов (s:Schema)"));
        if (!m_haveData)
            xmlRowsetNotRowset(XmlRowsetTr::tr("нет данных (rs:data)"));
        m_store->shrinkToFit();
        return m_store;
    }

private:
    // Turns any reader error into a DataError with its line and column; it is called after each
    // loop that may stop on an error.
    void checkParse()
    {
        if (r.hasError()) {
            throw DataError(XmlRowsetTr::tr("Ошибка в тексте XML (строка %1, позиция %2): %3")
                                .arg(r.lineNumber())
                                .arg(r.columnNumber())
                                .arg(r.errorString()));
        }
    }

    // Reads the children of the current element, calling f at each child's start; f must consume the
    // child (read or skip it). Stops at the element's end or a parse error.
    template <class F> void children(F &&f)
    {
        while (r.readNextStartElement())
            f();
        checkParse();
    }

    void readSchema()
    {
        // Only the first s:ElementType describes the columns; any later one is skipped whole.
        bool haveRowType = false;
        children([&] {
            if (!haveRowType && xmlRowsetIs(r, XmlRowsetNsSchema, QLatin1StringView("ElementType"))) {
                haveRowType = true;
                children([&] {
                    if (xmlRowsetIs(r, XmlRowsetNsSchema, QLatin1StringView("AttributeType")))
                        readAttributeType();
                    else
                        r.skipCurrentElement();
                });
            } else {
                r.skipCurrentElement();
            }
        });
        // A schema without columns is an error, so the store never has zero columns, which the
        // modulo in readRow relies on.
        if (m_columns.isEmpty())
            xmlRowsetNotRowset(XmlRowsetTr::tr("в описании (s:Schema) нет ни одного столбца (s:AttributeType)"));
        // Columns in the order of their numbers; those without one after them, as written.
        std::stable_sort(m_columns.begin(), m_columns.end(), [](const XmlRowsetColumn &a, const XmlRowsetColumn &b) {
            // Absent numbers compare as int's maximum, so numbers 2, none, 1 give the order 1, 2,
            // none. stable_sort keeps the written order among equal keys.
            return (a.number < 0 ? std::numeric_limits<int>::max() : a.number) <
                   (b.number < 0 ? std::numeric_limits<int>::max() : b.number);
        });
        QList<ColumnInfo> infos;
        for (const XmlRowsetColumn &c : std::as_const(m_columns)) {
            // Names are compared case-insensitively, so "Id" and "ID" count as the same column.
            for (const ColumnInfo &other : std::as_const(infos)) {
                if (other.name.compare(c.info.name, Qt::CaseInsensitive) == 0)
                    xmlRowsetNotRowset(XmlRowsetTr::tr("столбец \"%1\" описан дважды").arg(c.info.name));
            }
            infos.append(c.info);
        }
        // The store's columns follow the sorted order of m_columns, so index col means the same
        // column in both.
        m_store = std::make_shared<RowStore>(infos);
    }

    void readAttributeType()
    {
        XmlRowsetColumn c;
        // Copied because reading the children moves the reader off this element.
        const QXmlStreamAttributes own = r.attributes();
        c.xmlName = own.value(QString(), QStringLiteral("name")).toString();
        // The unprefixed name is required, since rows are matched by it.
        if (c.xmlName.isEmpty())
            xmlRowsetNotRowset(XmlRowsetTr::tr("у столбца (s:AttributeType) нет имени (name)"));
        const QStringView realName = xmlRowsetAttr(own, XmlRowsetNsRowset, QLatin1StringView("name"));
        // rs:name, when given, becomes the column's shown name; the unprefixed name then serves
        // only to match rows.
        c.info.name = realName.isEmpty() ? c.xmlName : realName.toString();
        bool ok = false;
        const int number = xmlRowsetAttr(own, XmlRowsetNsRowset, QLatin1StringView("number")).toInt(&ok);
        // A negative or non-numeric rs:number is treated as absent.
        c.number = ok && number >= 0 ? number : -1;

        // The type may stand on the attribute type itself or on its s:datatype child.
        QXmlStreamAttributes type = own;
        children([&] {
            if (xmlRowsetIs(r, XmlRowsetNsSchema, QLatin1StringView("datatype")))
                type += r.attributes();
            // Every child is skipped after its attributes are copied, which also consumes it as
            // children requires.
            r.skipCurrentElement();
        });
        auto typeAttr = [&](QLatin1StringView ns, const char *name) {
            QStringView found;
            for (const QXmlStreamAttribute &a : std::as_const(type)) {
                if (a.name() == QLatin1StringView(name) && a.namespaceUri().compare(ns, Qt::CaseInsensitive) == 0)
                    found = a.value(); // the datatype's (later) value wins
            }
            return found;
        };
        // A missing or non-numeric dt:maxLength gives 0, which xmlRowsetSetType treats as no
        // limit.
        const qint64 maxLength = typeAttr(XmlRowsetNsTypes, "maxLength").toLongLong(&ok);
        xmlRowsetSetType(c, typeAttr(XmlRowsetNsTypes, "type"), typeAttr(XmlRowsetNsRowset, "dbtype"),
                         xmlRowsetTrue(typeAttr(XmlRowsetNsRowset, "long")), ok ? maxLength : 0);
        // Precision from 1 to 999 and scale from 0 to 999 are kept; other values leave the
        // ColumnInfo as it was.
        const int precision = typeAttr(XmlRowsetNsRowset, "precision").toInt(&ok);
        if (ok && precision > 0 && precision < 1000)
            c.info.precision = precision;
        const int scale = typeAttr(XmlRowsetNsRowset, "scale").toInt(&ok);
        if (ok && scale >= 0 && scale < 1000)
            c.info.scale = scale;
        const QStringView mayBeNull = typeAttr(XmlRowsetNsRowset, "maybenull");
        // A missing rs:maybenull means nullable. Any present value other than true, 1 or -1 makes
        // the column not nullable.
        c.info.nullable = mayBeNull.isEmpty() || xmlRowsetTrue(mayBeNull);
        m_columns.append(c);
    }

    // Direct z:row children, and those inside rs:insert, each get a new row. rs:update gets one
    // new row that its rs:original rows and its other z:row children are all read into, with later
    // values overwriting earlier ones attribute by attribute.
    void readData()
    {
        children([&] {
            if (isRow()) {
                readRow(m_store->appendRow());
            } else if (xmlRowsetIs(r, XmlRowsetNsRowset, QLatin1StringView("insert"))) {
                children([&] {
                    if (isRow())
                        readRow(m_store->appendRow());
                    else
                        r.skipCurrentElement();
                });
            } else if (xmlRowsetIs(r, XmlRowsetNsRowset, QLatin1StringView("update"))) {
                // The original row, then the changed values over it.
                const quint32 row = m_store->appendRow();
                children([&] {
                    if (xmlRowsetIs(r, XmlRowsetNsRowset, QLatin1StringView("original"))) {
                        children([&] {
                            if (isRow())
                                readRow(row);
                            else
                                r.skipCurrentElement();
                        });
                    } else if (isRow()) {
                        readRow(row);
                    } else {
                        r.skipCurrentElement();
                    }
                });
            } else {
                // rs:delete and anything else.
                r.skipCurrentElement();
            }
        });
    }

    bool isRow() const { return xmlRowsetIs(r, XmlRowsetNsRow, QLatin1StringView("row")); }

    // Stores each unprefixed attribute of the current z:row in the column with the same XML name.
    // Attributes naming no column are ignored, and columns without an attribute are not written.
    // The first value that fails to convert throws, with the value cut to 40 characters in the
    // message.
    void readRow(quint32 row)
    {
        const QXmlStreamAttributes attrs = r.attributes();
        int expected = 0;
        const int n = static_cast<int>(m_columns.size());
        for (const QXmlStreamAttribute &a : attrs) {
            // Prefixed attributes are not column values.
            if (!a.namespaceUri().isEmpty())
                continue;
            // Rows usually list their attributes in the columns' order.
            int col = -1;
            // The search starts at the column after the last match and wraps around, so in-order
            // rows match on the first try; e.g. with 3 columns, a match at column 2 sets expected
            // to 0.
            for (int k = 0; k < n; ++k) {
                const int c = (expected + k) % n;
                if (m_columns[c].xmlName == a.name()) {
                    col = c;
                    break;
                }
            }
            if (col < 0)
                continue;
            expected = (col + 1) % n;
            const XmlRowsetColumn &c = m_columns[col];
            if (!xmlRowsetStore(*m_store, row, col, c, a.value())) {
                QString shown = a.value().toString();
                if (shown.size() > 40)
                    shown = shown.left(40) + QStringLiteral("...");
                // Row numbers in the message count from 1.
                throw DataError(XmlRowsetTr::tr("Значение \"%1\" столбца \"%2\" (строка данных %3) не соответствует типу %4")
                                    .arg(shown, c.info.name)
                                    .arg(row + 1)
                                    .arg(c.typeName));
            }
        }
        // Nested rows of a child rowset are not shown.
        r.skipCurrentElement();
        // skipCurrentElement may itself hit a parse error, which is reported at once.
        checkParse();
    }

    // Borrowed: the caller's reader must outlive this object.
    QXmlStreamReader &r;
    QList<XmlRowsetColumn> m_columns;
    std::shared_ptr<RowStore> m_store;
    bool m_haveData = false;
};

} // namespace

// The text is already decoded, so it is parsed as given.
std::shared_ptr<RowStore> ReadXmlRowset(const QString &xml)
{
    QXmlStreamReader reader(xml);
    return XmlRowsetReader(reader).read();
}

std::shared_ptr<RowStore> ReadXmlRowset(const QByteArray &xml)
{
    // The system's 8-bit documents declare Windows-1251, which the XML reader may not know by itself.
    if (xml.startsWith("<?xml")) {
        // Only the declaration, up to "?>", is searched. Without a closing "?>" nothing is
        // searched, and the bytes go to the reader unchanged.
        const qsizetype end = xml.indexOf("?>");
        // Lowercased so that "Windows-1251" and "CP1251" match too.
        const QByteArray declaration = xml.left(end < 0 ? 0 : end).toLower();
        if (declaration.contains("windows-1251") || declaration.contains("cp1251"))
            return ReadXmlRowset(qv::fromCp1251(xml));
    }
    // Other encodings are left to QXmlStreamReader, which reads the declaration itself.
    QXmlStreamReader reader(xml);
    return XmlRowsetReader(reader).read();
}

XmlRowsetDataSet::XmlRowsetDataSet(QObject *parent) : DataSet(parent) {}

XmlRowsetDataSet::~XmlRowsetDataSet() = default;

void XmlRowsetDataSet::openCursor()
{
    // Each open parses m_xml anew. A DataError from the parse propagates before the assignment, so
    // m_recordset is left as it was.
    m_recordset = Recordset(ReadXmlRowset(m_xml));
}

} // namespace qv::data
