#pragma once

#include <QByteArray>

namespace qv::data {

class DataSet;

// Writes the rows of an open data set as a rowset in the ADO XML persistence format, the form
// ReadXmlRowset reads: the "xml" root with the s, dt, rs and z namespaces, an "s:Schema" with one
// s:AttributeType per data field (name, rs:number, rs:maybenull and an s:datatype with dt:type,
// dt:maxLength, rs:dbtype, rs:precision, rs:scale) and "rs:data" with one z:row per row. A Null value
// is left out of its row; dates and times are written in ISO form, binary values as hex. A field whose
// name is no XML name is written as "c<number>" with its real name in rs:name.
//
// Every row from the first is written and the current row is kept. The document is UTF-8 text made in
// memory; nothing is written to a file.
QByteArray WriteXmlRowset(DataSet &dataSet);

} // namespace qv::data
