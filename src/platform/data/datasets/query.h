#pragma once

#include "platform/data/datasets/sqldataset.h"

#include <QStringList>

namespace qv::data {

// A data set opened on a SQL text (several lines), with ":Name" parameters parsed from it.
class Query : public SqlDataSet {
    Q_OBJECT
    Q_PROPERTY(QStringList SQL READ sql WRITE setSql)
    Q_PROPERTY(bool ParamCheck READ paramCheck WRITE setParamCheck)

public:
    explicit Query(QObject *parent = nullptr);

    const QStringList &sql() const { return m_sql; }
    // Closes the query and sets the text; with ParamCheck the parameters follow it.
    void setSql(const QStringList &lines);
    void setSqlText(const QString &text);
    QString sqlText() const { return m_sql.join(u'\n'); }
    bool paramCheck() const { return m_paramCheck; }
    void setParamCheck(bool on) { m_paramCheck = on; }

    QString commandText() const override { return sqlText(); }

    // Runs the text as a command (no rows expected); returns the rows affected.
    qint64 execSql();

private:
    QStringList m_sql;
    bool m_paramCheck = true;
};

} // namespace qv::data
