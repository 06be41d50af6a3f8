#pragma once

#include "platform/net/xmlrpc.h"
#include "qel_common/arraydataset/tarraydataset.h"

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
qv::XmlRpcValue XmlRpcMemberValue(const qv::data::Field &field, const QVariant &value);
