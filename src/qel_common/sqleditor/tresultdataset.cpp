/*
 * SetRows keeps only the shared store of the rows it is given, and each openCursor builds a new
 * recordset over that store, failing when none was set.
 */
#include "qel_common/sqleditor/tresultdataset.h"

#include "platform/data/connection/dataerror.h"
#include <QCoreApplication>

TResultDataSet::TResultDataSet(QObject *parent) : SqlDataSet(parent) {}

void TResultDataSet::SetRows(const qv::data::Recordset &rows, const QString &statement)
{
    close();
    // The store is kept rather than the recordset, so every reopen starts afresh.
    m_rows = rows.sharedStore();
    m_statement = statement;
}

void TResultDataSet::openCursor()
{
    if (!m_rows)
        throw qv::data::DataError(QCoreApplication::translate("tresultdataset", "Набор данных не получен"));
    m_recordset = qv::data::Recordset(m_rows);
}
