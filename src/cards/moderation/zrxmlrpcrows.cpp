/*
 * Converts between server structs and rows of array data sets, and sends records to the forum
 * server. Loading walks each answer struct member by member, recursing into nested structs with a
 * dotted prefix. Each value goes into the slot of the Data field of that name, and string values
 * are unescaped. Sending makes one call per cached change, with the method chosen from the tag and
 * the corrected change kind. The id goes first, and the other writable Data fields form one struct
 * whose values come from the hooks or XmlRpcFieldValue and are typed by the field type.
 */
#include "cards/moderation/zrxmlrpcrows.h"

#include "platform/data/datasets/field.h"
#include "platform/xml/xmlpackageescape.h"
#include "cards/moderation/zrxmlrpcmethods.h"

using qv::XmlRpcValue;
using qv::data::Field;
using qv::data::FieldType;

namespace {

void xmlRpcRowsMapMember(const QString &name, const XmlRpcValue &value, const QString &prefix,
                         const TArrayDataSet &dataSet, TVariantArray &row)
{
    // A nested struct adds its name and a dot to the prefix: member "author" holding "id" fills
    // field "author.id". An empty struct is not entered; it is looked up by its own name like any
    // other value.
    if (value.type() == XmlRpcValue::Struct && !value.isEmpty()) {
        const QString inner = prefix + name + u'.';
        for (const auto &m : value.members)
            xmlRpcRowsMapMember(m.first, m.second, inner, dataSet, row);
        return;
    }
    const Field *field = dataSet.findField(QString(prefix + name));
    // Only Data fields hold row slots, so members naming lookup fields or no field at all are
    // dropped.
    if (!field || field->fieldKind() != qv::data::FieldKind::Data)
        return;
    const int pos = dataSet.GetFieldValueIndex(field);
    // A slot beyond the end of the row is skipped rather than written.
    if (pos < 0 || pos >= row.size())
        return;
    QVariant v = value.toVariant();
    if (qv::data::isStringType(field->dataType()) && !v.isNull()) {
        const QString text = v.toString();
        // Empty text is kept as it is and only non-empty text is unescaped, which mirrors
        // XmlRpcFieldValue on sending.
        if (!text.isEmpty())
            v = qv::xml::packageUnescape(text);
    }
    row[pos] = v;
}

XmlRpcValue::Type xmlRpcRowsMemberType(FieldType type)
{
    // Any field type not named here, the string types among them, is sent as string.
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
    // Checked before any member is mapped, so a rejected value leaves row untouched.
    if (value.type() != XmlRpcValue::Struct || value.members.isEmpty())
        return false;
    for (const auto &m : value.members)
        xmlRpcRowsMapMember(m.first, m.second, QString(), dataSet, row);
    return true;
}

QVariant XmlRpcFieldValue(const TArrayDataSet &dataSet, const TVariantArray &values, const Field &field)
{
    const int pos = dataSet.GetFieldValueIndex(&field);
    const QVariant value = pos >= 0 && pos < values.size() ? values.at(pos) : QVariant();
    // Null values and values of non-string fields go out unchanged, and an empty string is also
    // returned as it came.
    if (value.isNull() || !qv::data::isStringType(field.dataType()))
        return value;
    const QString text = value.toString();
    return text.isEmpty() ? value : QVariant(qv::xml::packageEscape(text));
}

XmlRpcValue XmlRpcMemberValue(const Field &field, const QVariant &value, bool escape)
{
    const XmlRpcValue::Type type = xmlRpcRowsMemberType(field.dataType());
    // An absent value still carries the member's type, so an int field sends an empty int rather
    // than a string.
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
        // A bare time has no date, so it is sent as a date-time on the fixed base day given here.
        if (value.typeId() == QMetaType::QTime)
            return XmlRpcValue::fromDateTime(QDate(1899, 12, 30), value.toTime());
        return XmlRpcValue::fromDateTime(value.toDateTime());
    case XmlRpcValue::Base64:
        // Byte arrays go as their bytes; any other value goes as the UTF-8 of its text.
        return XmlRpcValue::fromBase64(value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                              : value.toString().toUtf8());
    default: {
        const QString text = value.toString();
        // Only string fields are escaped, and only when escape is set and the text is non-empty.
        if (escape && !text.isEmpty() && qv::data::isStringType(field.dataType()))
            return XmlRpcValue::fromString(qv::xml::packageEscape(text));
        return XmlRpcValue::fromString(text);
    }
    }
}

qv::XmlRpcCall XmlRpcMakeCall(const TZRXmlRpcConnection &connection, const QString &method)
{
    qv::XmlRpcCall call;
    call.url = connection.url;
    call.basicAuthentication = connection.basicAuthentication;
    call.userName = connection.userName;
    call.password = connection.password;
    call.methodName = method;
    return call;
}

bool XmlRpcLoadList(const TZRXmlRpcConnection &connection, int tag, qint64 parentId, const TArrayDataSet &dataSet,
                    TVariantRows &rows, QString &faultText)
{
    const QString listMethod = XmlRpcMethodName(tag, TZRXmlRpcOperation::List);
    // A kind without a list method loads nothing and is not an error; rows is left as it was.
    if (listMethod.isEmpty())
        return true;
    qint64 count = 0;
    const QString countMethod = XmlRpcMethodName(tag, TZRXmlRpcOperation::Count);
    if (!countMethod.isEmpty()) {
        qv::XmlRpcCall call = XmlRpcMakeCall(connection, countMethod);
        if (parentId > 0)
            call.params.append(XmlRpcValue::fromInt(parentId));
        const qv::XmlRpcResponse r = call.Execute();
        if (r.isFault)
            throw qv::Exception(QString::fromUtf8(call.responseText));
        if (!r.params.isEmpty())
            count = r.params.first().type() == XmlRpcValue::String ? r.params.first().toString().toLongLong()
                                                                   : r.params.first().toInt();
    }
    qv::XmlRpcCall call = XmlRpcMakeCall(connection, listMethod);
    if (parentId > 0)
        call.params.append(XmlRpcValue::fromInt(parentId));
    // Example: a count of 42 with parent 7 gives the parameters 7, 1, 42.
    if (count > 0) {
        call.params.append(XmlRpcValue::fromInt(1));
        call.params.append(XmlRpcValue::fromInt(count));
    }
    const qv::XmlRpcResponse r = call.Execute();
    if (r.isFault) {
        faultText = r.faultText();
        return false;
    }
    if (r.params.isEmpty())
        return true;
    // Rows get one slot per Data field, so lookup fields get none. New rows are appended, so rows
    // already in rows are kept.
    int dataFields = 0;
    for (const Field *f : dataSet.fields())
        if (f->fieldKind() == qv::data::FieldKind::Data)
            ++dataFields;
    // Only the items of the first answer parameter are read, and structs without members are
    // skipped.
    for (const XmlRpcValue &item : r.params.first().items) {
        TVariantArray row(dataFields);
        if (XmlRpcStructToRow(item, dataSet, row))
            rows.append(row);
    }
    return true;
}

bool XmlRpcSendRecord(const TZRXmlRpcConnection &connection, int tag, const TArrayDataSet &dataSet,
                      TVariantArray &values, TUpdateReason reason, QString &faultText, bool *inserted,
                      const TZRXmlRpcMemberHooks &hooks, int *faultCode)
{
    // Cleared first so that any early return or fault leaves *inserted false.
    if (inserted)
        *inserted = false;
    const Field *idField = dataSet.findField(u"id");
    const int idPos = idField ? dataSet.GetFieldValueIndex(idField) : -1;
    const QVariant id = idPos >= 0 && idPos < values.size() ? values.at(idPos) : QVariant();
    const bool idIsString = idField && qv::data::isStringType(idField->dataType());
    const bool idAboveZero = !id.isNull() && id.toLongLong() > 0;
    if (reason == urDelete && !idAboveZero)
        return true;
    // Example: an update of a row with id 0 becomes an Add, and an insert of a row already holding
    // id 12 becomes an Update. A string id is never turned into an insert.
    if (reason == urUpdate && !idIsString && id.toLongLong() < 1)
        reason = urInsert;
    else if (reason == urInsert && idAboveZero)
        reason = urUpdate;
    const TZRXmlRpcOperation op = reason == urInsert   ? TZRXmlRpcOperation::Add
                                  : reason == urUpdate ? TZRXmlRpcOperation::Update
                                                       : TZRXmlRpcOperation::Delete;
    const QString method = XmlRpcMethodName(tag, op);
    if (method.isEmpty())
        return true;
    qv::XmlRpcCall call = XmlRpcMakeCall(connection, method);
    if (reason != urInsert)
        call.params.append(idIsString ? XmlRpcValue::fromString(id.toString()) : XmlRpcValue::fromInt(id.toLongLong()));
    if (reason != urDelete) {
        XmlRpcValue s = XmlRpcValue::makeStruct();
        for (const Field *f : dataSet.fields()) {
            // The id travels as the first parameter, not in the struct, and read-only and non-Data
            // fields are never sent.
            if (f->fieldKind() != qv::data::FieldKind::Data || f == idField || f->readOnly())
                continue;
            const QString name = hooks.memberName ? hooks.memberName(*f) : f->fieldName();
            const QVariant value = hooks.fieldValue ? hooks.fieldValue(values, *f) : XmlRpcFieldValue(dataSet, values, *f);
            // escape is false because the value from the hook or from XmlRpcFieldValue already
            // comes escaped, and escaping it again would double it.
            s.addMember(name, XmlRpcMemberValue(*f, value, false));
        }
        call.params.append(s);
    }
    const qv::XmlRpcResponse r = call.Execute();
    if (r.isFault) {
        faultText = r.faultText();
        // Only a member named faultCode is copied. If there are several, the last one wins; if
        // there is none, *faultCode keeps its value.
        if (faultCode)
            for (const auto &member : r.fault.members)
                if (member.first == QLatin1String("faultCode"))
                    *faultCode = int(member.second.toInt());
        return false;
    }
    // Only an insert with an id slot and a non-empty answer takes a new id. A numeric id may
    // arrive as a string and is parsed, with a non-numeric one giving 0.
    if (reason == urInsert && idPos >= 0 && idPos < values.size() && !r.params.isEmpty()) {
        const XmlRpcValue &newId = r.params.first();
        values[idPos] = idIsString ? QVariant(newId.text()) : QVariant(newId.type() == XmlRpcValue::String
                                                                             ? newId.toString().toLongLong()
                                                                             : newId.toInt());
        if (inserted)
            *inserted = true;
    }
    return true;
}
