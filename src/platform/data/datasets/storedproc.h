#pragma once

#include "platform/data/datasets/sqldataset.h"

namespace qv::data {

// A data set over a stored procedure named by ProcedureName ("sp_X;1"), with its parameters declared by
// the caller ("@RETURN_VALUE" with the ReturnValue direction first, then "@Name" parameters). open() reads
// the rows the procedure returns; execProc() runs it for its output parameters and return value.
class StoredProc : public SqlDataSet {
    Q_OBJECT
    Q_PROPERTY(QString ProcedureName READ procedureName WRITE setProcedureName)

public:
    explicit StoredProc(QObject *parent = nullptr);

    const QString &procedureName() const { return m_name; }
    void setProcedureName(const QString &name);

    QString commandText() const override { return m_name; }
    CommandType commandType() const override { return CommandType::StoredProc; }

    // Runs the procedure; output parameters and the return value are read back into parameters().
    void execProc();

private:
    QString m_name;
};

} // namespace qv::data
