/*
 * Converts between XML-RPC values and array data set rows. Incoming structs are walked recursively
 * and each member's path is matched to a data field by name, its value being stored at that
 * field's slot in the row. Outgoing values take an XML-RPC type from the field type. String fields
 * pass through the package escape on the way out and the unescape on the way in.
 */
#include "cards/zrxmlrpcrows.h"

#include "platform/data/field.h"
#include "platform/xml/xmlpackageescape.h"

using qv::XmlRpcValue;
using qv::data::Field;
using qv::data::FieldType;

namespace {

// Nested structs extend the prefix: a member "user" holding "name" looks up the field "user.name".
// An empty struct is not walked but treated as a leaf under its own name.
void xmlRpcRowsMapMember(const QString &name, const XmlRpcValue &value, const QString &prefix,
                         const TArrayDataSet &dataSet, TVariantArray &row)
{
    if (value.type() == XmlRpcValue::Struct && !value.isEmpty()) {
        const QString inner = prefix + name + u'.';
        for (const auto &m : value.members)
            xmlRpcRowsMapMember(m.first, m.second, inner, dataSet, row);
        return;
    }
    const Field *field = dataSet.findField(QString(prefix + name));
    // A name without a field, or a field of a kind other than Data, is skipped and its slot keeps
    // what it held.
    if (!field || field->fieldKind() != qv::data::FieldKind::Data)
        return;
    const int pos = dataSet.GetFieldValueIndex(field);
    // A slot index outside the row is ignored rather than written.
    if (pos < 0 || pos >= row.size())
        return;
    QVariant v = value.toVariant();
    if (qv::data::isStringType(field->dataType()) && !v.isNull()) {
        const QString text = v.toString();
        if (!text.isEmpty())
            v = qv::xml::packageUnescape(text);
    }
    row[pos] = v;
}

XmlRpcValue::Type xmlRpcRowsMemberType(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return XmlRpcValue::Int;
    case FieldType::Boolean:
        return XmlRpcValue::Boolean;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return XmlRpcValue::Double;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return XmlRpcValue::DateTime;
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::Memo:
    case FieldType::Graphic:
    case FieldType::FmtMemo:
    case FieldType::ParadoxOle:
    case FieldType::DBaseOle:
    case FieldType::TypedBinary:
        return XmlRpcValue::Base64;
    default:
        return XmlRpcValue::String;
    }
}

} // namespace

bool XmlRpcStructToRow(const XmlRpcValue &value, const TArrayDataSet &dataSet, TVariantArray &row)
{
    // Members with no matching field never touch the row, so those slots keep whatever they held
    // before the call.
    if (value.type() != XmlRpcValue::Struct || value.members.isEmpty())
        return false;
    for (const auto &m : value.members)
        xmlRpcRowsMapMember(m.first, m.second, QString(), dataSet, row);
    return true;
}

XmlRpcValue XmlRpcMemberValue(const Field &field, const QVariant &value)
{
    const XmlRpcValue::Type type = xmlRpcRowsMemberType(field.dataType());
    // A Null and an invalid QVariant both count as no value.
    if (value.isNull() || !value.isValid())
        return XmlRpcValue::empty(type);
    switch (type) {
    case XmlRpcValue::Int:
        return XmlRpcValue::fromInt(value.toLongLong());
    case XmlRpcValue::Boolean:
        return XmlRpcValue::fromBool(value.toBool());
    case XmlRpcValue::Double:
        return XmlRpcValue::fromDouble(value.toDouble());
    case XmlRpcValue::DateTime:
        // A QTime has no date, so it is paired with a fixed day to make a full date-time member.
        if (value.typeId() == QMetaType::QTime)
            return XmlRpcValue::fromDateTime(QDate(1899, 12, 30), value.toTime());
        return XmlRpcValue::fromDateTime(value.toDateTime());
    case XmlRpcValue::Base64:
        // Byte arrays go as they are; any other value is sent as the UTF-8 bytes of its text.
        return XmlRpcValue::fromBase64(value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                              : value.toString().toUtf8());
    default: {
        const QString text = value.toString();
        // Only string-type fields are escaped; other types reaching this branch, and empty text,
        // are sent unchanged.
        if (!text.isEmpty() && qv::data::isStringType(field.dataType()))
            return XmlRpcValue::fromString(qv::xml::packageEscape(text));
        return XmlRpcValue::fromString(text);
    }
    }
}
