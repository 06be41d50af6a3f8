#pragma once

#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/rowstore.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace qv::data {

// Reads a rowset saved in the ADO XML persistence format: the column descriptions of its "s:Schema"
// part (s:AttributeType with name / rs:name, rs:number and the s:datatype's dt:type, dt:maxLength,
// rs:dbtype, rs:precision, rs:scale, rs:maybenull, rs:long) and the rows of its "rs:data" part. A z:row
// attribute that is missing is Null. Rows inside rs:insert are rows, rs:update contributes its current
// row (its rs:original is skipped), rs:delete is skipped. Values are converted by their column's type.
//
// Raises DataError with the line and column of a parse error, or saying what is missing (the schema, the
// data) or which value does not fit its type. Works on the text in memory; nothing is written anywhere.
std::shared_ptr<RowStore> ReadXmlRowset(const QString &xml);
// The same from the document's bytes (the encoding as the XML declaration says, UTF-8 without one).
std::shared_ptr<RowStore> ReadXmlRowset(const QByteArray &xml);

// A read-only data set over such a rowset: open() reads the text given by setXml (one field per column).
class XmlRowsetDataSet : public DataSet {
    Q_OBJECT

public:
    explicit XmlRowsetDataSet(QObject *parent = nullptr);
    ~XmlRowsetDataSet() override;

    const QString &xml() const { return m_xml; }
    // The text read at the next open (or refresh).
    void setXml(const QString &xml) { m_xml = xml; }

protected:
    void openCursor() override;
    bool canModifyData() const override { return false; }

private:
    QString m_xml;
};

} // namespace qv::data
