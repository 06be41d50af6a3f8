/*
 * Writes a data set in the XML rowset format that ReadXmlRowset reads. WriteXmlRowset first turns
 * each data field into an XmlRowsetWriterColumn, choosing its attribute name and its dt:type,
 * rs:dbtype, maxLength, precision and scale from the field type. It then emits an s:Schema
 * describing those columns and an rs:data element with one z:row per record. Values are formatted
 * by xmlRowsetWriterValue, and Null values are left out of their row. The data set is walked from
 * its first record to its last with controls disabled and its record number restored afterwards,
 * and the document is built in memory and returned as UTF-8 bytes.
 */
#include "platform/data/xmlrowset/xmlrowsetwriter.h"

#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTime>
#include <QUuid>
#include <QXmlStreamWriter>

namespace qv::data {

namespace {

const QString XmlRowsetWriterNsSchema = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString XmlRowsetWriterNsTypes = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString XmlRowsetWriterNsRowset = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString XmlRowsetWriterNsRow = QStringLiteral("#RowsetSchema");

// How a field's values are written.
enum class XmlRowsetWriterKind { Integer, Real, Decimal, Boolean, Text, Date, Time, DateTime, Hex, Uuid };

// One output column. field is borrowed from the data set, and the other members are the schema
// attributes written for it; precision 0 and scale -1 mean that attribute is left out.
struct XmlRowsetWriterColumn {
    Field *field = nullptr;
    QString xmlName;
    XmlRowsetWriterKind kind = XmlRowsetWriterKind::Text;
    QString dtType;
    QString dbType;
    qint64 maxLength = 0;
    int precision = 0;
    int scale = -1;
    bool isLong = false;
};

// An XML name without a prefix: a letter or "_" first, then letters, digits, "_", "-" and ".".
bool xmlRowsetWriterIsName(const QString &s)
{
    // A field name that passes is used as the attribute name itself; one that fails gets a
    // generated name.
    if (s.isEmpty() || !(s.at(0).isLetter() || s.at(0) == u'_'))
        return false;
    // Names beginning with "xml" in any letter case are refused as well.
    if (s.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        return false;
    for (QChar ch : s)
        if (!(ch.isLetterOrNumber() || ch == u'_' || ch == u'-' || ch == u'.'))
            return false;
    return true;
}

// Maps a field type to its schema description. maxLength is a byte size for fixed types, e.g. 4
// for int, and the field's size for strings and binary.
XmlRowsetWriterColumn xmlRowsetWriterColumn(Field *f)
{
    XmlRowsetWriterColumn c;
    c.field = f;
    using K = XmlRowsetWriterKind;
    auto set = [&c](K kind, const char *dt, const char *db, qint64 maxLength, int precision) {
        c.kind = kind;
        c.dtType = QString::fromLatin1(dt);
        c.dbType = QString::fromLatin1(db);
        c.maxLength = maxLength;
        c.precision = precision;
    };
    switch (f->dataType()) {
    case FieldType::SmallInt:
        set(K::Integer, "i2", "", 2, 5);
        break;
    case FieldType::Integer:
    case FieldType::AutoInc:
        set(K::Integer, "int", "", 4, 10);
        break;
    case FieldType::Word:
        set(K::Integer, "ui2", "", 2, 5);
        break;
    case FieldType::LargeInt:
        set(K::Integer, "i8", "", 8, 19);
        break;
    case FieldType::Boolean:
        set(K::Boolean, "boolean", "", 2, 0);
        break;
    case FieldType::Float:
        set(K::Real, "float", "", 8, 15);
        break;
    case FieldType::Currency:
        set(K::Decimal, "number", "currency", 8, 19);
        c.scale = 4;
        break;
    case FieldType::BCD:
    case FieldType::FMTBcd:
        set(K::Decimal, "number", "numeric", 19, f->precision() > 0 ? f->precision() : 38);
        c.scale = f->size();
        break;
    case FieldType::Date:
        set(K::Date, "date", "", 6, 0);
        break;
    case FieldType::Time:
        set(K::Time, "time", "", 6, 0);
        break;
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        set(K::DateTime, "dateTime", "", 16, 0);
        break;
    case FieldType::Guid:
        set(K::Uuid, "uuid", "", 16, 0);
        break;
    case FieldType::Bytes:
    case FieldType::VarBytes:
        set(K::Hex, "bin.hex", "", f->size() > 0 ? f->size() : 8000, 0);
        break;
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::TypedBinary:
    case FieldType::OraBlob:
        set(K::Hex, "bin.hex", "", 2147483647, 0);
        c.isLong = true;
        break;
    case FieldType::String:
    case FieldType::FixedChar:
        set(K::Text, "string", "str", f->size(), 0);
        break;
    case FieldType::Memo:
    case FieldType::FmtMemo:
    case FieldType::OraClob:
        set(K::Text, "string", "str", 2147483647, 0);
        break;
    default:
        // Wide strings and everything else: the text as it stands.
        set(K::Text, "string", "", f->size(), 0);
        break;
    }
    // Text without a positive size, or longer than 8000, is written as long with maxLength
    // 2147483647, matching the reader's memo limit; e.g. a String of size 0 and a Memo both end up
    // here.
    if (c.kind == K::Text && (c.maxLength <= 0 || c.maxLength > 8000)) {
        c.maxLength = 2147483647;
        c.isLong = true;
    }
    return c;
}

QString xmlRowsetWriterValue(const XmlRowsetWriterColumn &c, const QVariant &v)
{
    using K = XmlRowsetWriterKind;
    switch (c.kind) {
    case K::Integer:
        return QString::number(v.toLongLong());
    case K::Real:
        // The shortest text that reads back as the same double.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case K::Decimal:
        // Double values get the shortest form; any other variant type uses QVariant's string
        // conversion.
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        return v.toString();
    case K::Boolean:
        // The reader accepts these in any letter case.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case K::Date:
        return v.toDate().toString(Qt::ISODate);
    case K::Time: {
        const QTime t = v.toTime();
        // Milliseconds are written only when nonzero, e.g. 12:00:00.250 but 12:00:00.
        return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    case K::DateTime: {
        const QDateTime dt = v.toDateTime();
        // Written without a zone, so the reader keeps the value as local time.
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    case K::Hex:
        return QString::fromLatin1(v.toByteArray().toHex());
    case K::Uuid:
        // Values that are not a QUuid, such as text, are written as they convert.
        if (v.typeId() == QMetaType::QUuid)
            return v.toUuid().toString(QUuid::WithBraces).toUpper();
        return v.toString();
    case K::Text:
        break;
    }
    return v.toString();
}

} // namespace

QByteArray WriteXmlRowset(DataSet &dataSet)
{
    QList<XmlRowsetWriterColumn> columns;
    QSet<QString> used;
    for (Field *f : dataSet.fields()) {
        // Only data fields become columns.
        if (f->fieldKind() != FieldKind::Data)
            continue;
        XmlRowsetWriterColumn c = xmlRowsetWriterColumn(f);
        const QString lower = f->fieldName().toLower();
        // A name already used (compared case-insensitively) or not a valid XML name becomes c plus
        // the column's index; e.g. a third column named "Order Date" becomes c2.
        if (xmlRowsetWriterIsName(f->fieldName()) && !used.contains(lower))
            c.xmlName = f->fieldName();
        else
            c.xmlName = QStringLiteral("c%1").arg(columns.size());
        // The chosen name is recorded, so a later field with the same name in other letter case is
        // renamed.
        used.insert(c.xmlName.toLower());
        columns.append(c);
    }

    QByteArray out;
    out.reserve(4096);
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    // The root element and its four namespace declarations with the s, dt, rs and z prefixes come
    // first, so every later element and attribute is written with those prefixes.
    w.writeStartElement(QStringLiteral("xml"));
    w.writeNamespace(XmlRowsetWriterNsSchema, QStringLiteral("s"));
    w.writeNamespace(XmlRowsetWriterNsTypes, QStringLiteral("dt"));
    w.writeNamespace(XmlRowsetWriterNsRowset, QStringLiteral("rs"));
    w.writeNamespace(XmlRowsetWriterNsRow, QStringLiteral("z"));
    // Whitespace text only lays out the document.
    w.writeCharacters(QStringLiteral("\n"));
    w.writeStartElement(XmlRowsetWriterNsSchema, QStringLiteral("Schema"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    w.writeCharacters(QStringLiteral("\n\t"));
    w.writeStartElement(XmlRowsetWriterNsSchema, QStringLiteral("ElementType"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
    w.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    for (int i = 0; i < columns.size(); ++i) {
        const XmlRowsetWriterColumn &c = columns.at(i);
        w.writeCharacters(QStringLiteral("\n\t\t"));
        w.writeStartElement(XmlRowsetWriterNsSchema, QStringLiteral("AttributeType"));
        w.writeAttribute(QStringLiteral("name"), c.xmlName);
        // rs:name carries the real field name only when the XML name differs from it.
        if (c.xmlName != c.field->fieldName())
            w.writeAttribute(XmlRowsetWriterNsRowset, QStringLiteral("name"), c.field->fieldName());
        // Columns are numbered from 1 in data set order, which is the order the reader sorts by.
        w.writeAttribute(XmlRowsetWriterNsRowset, QStringLiteral("number"), QString::number(i + 1));
        const QString mayBeNull = c.field->required() ? QStringLiteral("false") : QStringLiteral("true");
        w.writeAttribute(XmlRowsetWriterNsRowset, QStringLiteral("maybenull"), mayBeNull);
        // writeEmptyElement leaves the element open for attributes, so the attributes that follow
        // go on s:datatype until the next write.
        w.writeEmptyElement(XmlRowsetWriterNsSchema, QStringLiteral("datatype"));
        w.writeAttribute(XmlRowsetWriterNsTypes, QStringLiteral("type"), c.dtType);
        if (!c.dbType.isEmpty())
            w.writeAttribute(XmlRowsetWriterNsRowset, QStringLiteral("dbtype"), c.dbType);
        w.writeAttribute(XmlRowsetWriterNsTypes, QStringLiteral("maxLength"), QString::number(c.maxLength));
        if (c.precision > 0)
            w.writeAttribute(XmlRowsetWriterNsRowset, QStringLiteral("precision"), QString::number(c.precision));
        if (c.scale >= 0)
            w.writeAttribute(XmlRowsetWriterNsRowset, QStringLiteral("scale"), QString::number(c.scale));
        if (c.isLong)
            w.writeAttribute(XmlRowsetWriterNsRowset, QStringLiteral("long"), QStringLiteral("true"));
        // maybenull is repeated on s:datatype, and the reader prefers that copy.
        w.writeAttribute(XmlRowsetWriterNsRowset, QStringLiteral("maybenull"), mayBeNull);
        w.writeEndElement(); // AttributeType
    }
    w.writeCharacters(QStringLiteral("\n\t\t"));
    w.writeEmptyElement(XmlRowsetWriterNsSchema, QStringLiteral("extends"));
    // The rs prefix in this value is plain text and relies on the rs declaration on the root.
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    w.writeCharacters(QStringLiteral("\n\t"));
    w.writeEndElement(); // ElementType
    w.writeCharacters(QStringLiteral("\n"));
    w.writeEndElement(); // Schema
    w.writeCharacters(QStringLiteral("\n"));
    w.writeStartElement(XmlRowsetWriterNsRowset, QStringLiteral("data"));

    // An inactive data set yields the schema with an empty rs:data.
    if (dataSet.active()) {
        const int keep = dataSet.recNo();
        // Records are walked with controls disabled. The catch below enables them again before
        // rethrowing, so a failure does not leave them off.
        dataSet.disableControls();
        try {
            for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
                w.writeCharacters(QStringLiteral("\n"));
                // Each attribute below attaches to this z:row until the next write, which is the
                // newline before the following row.
                w.writeEmptyElement(XmlRowsetWriterNsRow, QStringLiteral("row"));
                for (const XmlRowsetWriterColumn &c : std::as_const(columns)) {
                    // Null values are left out, and ReadXmlRowset writes no cell for a missing
                    // attribute.
                    if (c.field->isNull())
                        continue;
                    w.writeAttribute(c.xmlName, xmlRowsetWriterValue(c, c.field->value()));
                }
            }
        } catch (...) {
            dataSet.enableControls();
            throw;
        }
        // The position is restored only when it was a valid record number; otherwise the data set
        // stays at its end.
        if (keep > 0 && keep <= dataSet.recordCount())
            dataSet.setRecNo(keep);
        dataSet.enableControls();
    }
    w.writeCharacters(QStringLiteral("\n"));
    w.writeEndElement(); // rs:data
    w.writeCharacters(QStringLiteral("\n"));
    w.writeEndElement(); // xml
    w.writeCharacters(QStringLiteral("\n"));
    // out holds the whole document once the buffer is closed.
    buffer.close();
    return out;
}

} // namespace qv::data
