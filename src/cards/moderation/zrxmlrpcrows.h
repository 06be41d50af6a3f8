#pragma once

#include "platform/net/xmlrpc.h"
#include "qel_common/arraydataset/tarraydataset.h"

#include <functional>

// How the forum frames turn the server's structs into rows of their array data sets and field values
// into struct members.

// Fills row (one slot per data field of the open data set) from a struct: a member holding a struct
// maps its own members under "<member>."; any other member goes to the data field of its (prefixed)
// name when there is one, converted by its type (base64 as its text; arrays Null); a non-empty value
// of a string field is unescaped (qv::xml::packageUnescape). Returns false, leaving row alone, for a
// value that is not a struct or has no members.
bool XmlRpcStructToRow(const qv::XmlRpcValue &value, const TArrayDataSet &dataSet, TVariantArray &row);

// The member to send for a field's value: its type from the field type (integers int, Booleans
// boolean, float, currency and BCD double, dates and times dateTime.iso8601, binaries and memos
// base64, the rest string); a Null value gives an empty value of that type; a non-empty value of a
// string field is escaped (qv::xml::packageEscape).
qv::XmlRpcValue XmlRpcMemberValue(const qv::data::Field &field, const QVariant &value, bool escape = true);

// The value sent for a field of a record by default: its value; for a string field with a non-empty
// value, the value escaped as XML text (qv::xml::packageEscape).
QVariant XmlRpcFieldValue(const TArrayDataSet &dataSet, const TVariantArray &values, const qv::data::Field &field);

// What a frame may change in the struct of a record: the member name of a field (default: the field
// name) and the value sent for it (default: XmlRpcFieldValue; strings come escaped from it).
struct TZRXmlRpcMemberHooks {
    std::function<QString(const qv::data::Field &field)> memberName;
    std::function<QVariant(const TVariantArray &values, const qv::data::Field &field)> fieldValue;
};

// Where and as whom the forum server is called.
struct TZRXmlRpcConnection {
    QString url;
    bool basicAuthentication = false;
    QString userName;
    QString password;
};

// A call of method on the forum server, as the connection says (url, Basic flag, user, password).
qv::XmlRpcCall XmlRpcMakeCall(const TZRXmlRpcConnection &connection, const QString &method);

// Loads a list of kind tag: with a count method the count is asked first (parameter: parentId when
// above 0); the list call carries parentId when above 0 and, when the count gave N > 0, the ints 1
// and N. Every struct of the answer with at least one member becomes a row of dataSet's data fields.
// A fault on the list call returns false with its "name = value" lines in faultText; a fault on the
// count call raises qv::Exception with the whole answer; transport failures raise as they come.
bool XmlRpcLoadList(const TZRXmlRpcConnection &connection, int tag, qint64 parentId, const TArrayDataSet &dataSet,
                    TVariantRows &rows, QString &faultText);

// Sends one cached change of a record of kind tag (values: one slot per data field). A delete of a
// record whose id is not above 0 sends nothing; an update of a record whose numeric id is below 1 is
// sent as an insert, an insert of a record whose id is above 0 as an update; a kind without the
// method sends nothing. Updates and deletes carry the id first (a string when the "id" field is a
// string field); inserts and updates one struct of every data field other than "id" and read-only
// ones. After an insert the returned id replaces the id in values and *inserted is set. A fault
// returns false with its lines in faultText (and its faultCode member in *faultCode), values untouched.
bool XmlRpcSendRecord(const TZRXmlRpcConnection &connection, int tag, const TArrayDataSet &dataSet,
                      TVariantArray &values, TUpdateReason reason, QString &faultText, bool *inserted = nullptr,
                      const TZRXmlRpcMemberHooks &hooks = {}, int *faultCode = nullptr);
