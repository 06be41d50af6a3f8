#pragma once

#include "platform/data/datasets/sqldataset.h"

namespace qv::data {

// A data set opened on every row of one table (or view) named by TableName.
class Table : public SqlDataSet {
    Q_OBJECT
    Q_PROPERTY(QString TableName READ tableName WRITE setTableName)

public:
    explicit Table(QObject *parent = nullptr);

    const QString &tableName() const { return m_tableName; }
    void setTableName(const QString &name);

    QString commandText() const override;

private:
    QString m_tableName;
};

} // namespace qv::data
