#pragma once

#include "platform/data/datasets/sqldataset.h"

#include <memory>

// The data set of one result of the SQL editor: it shows rows that were read already (by the editor's
// session) instead of reading them itself, and writes edits back through its connection to the table
// the rows came from. Opening again shows the same rows, with the edits made to them.
class TResultDataSet : public qv::data::SqlDataSet {
    Q_OBJECT

public:
    explicit TResultDataSet(QObject *parent = nullptr);

    // Closes the data set and takes the rows and the statement that read them.
    void SetRows(const qv::data::Recordset &rows, const QString &statement);
    const QString &Statement() const { return m_statement; }

    QString commandText() const override { return m_statement; }

protected:
    void openCursor() override;

private:
    std::shared_ptr<qv::data::RowStore> m_rows;
    QString m_statement;
};
