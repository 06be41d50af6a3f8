/*
 * Supplies the database fixture shared by the grid tests. SetUpTestSuite makes the 400-instance
 * "G" space once per database: it looks for the GDoc base type and generates the space only if
 * that type is missing. SetUp then opens a fresh connection for each test and binds the instance
 * query to the data source without opening it. scalar and rows run extra statements on that same
 * connection, which lets tests compare grid results with SQL.
 */
#include "gridfixture.h"

#include "platform/core/variant.h"

using namespace qv::data;

// Takes the generated instances through the G% alias filter. Left joins keep instances that have
// no page, fee or lead value, and give null for them. Ordering by id fixes the flat order the
// grids show.
const QString SpaceTest::InstancesSql = QStringLiteral(
    "select i.IdInstance, i.InstanceName, i.BaseTypeName, i.GeneratorStatusName, i.VersionNumber,"
    " p.AttribValue as Pages, f.AttribValue as Fee, l.AttribValue as Lead"
    " from vw_APP_InterfaceInstances i"
    " join MD_BaseTypes t on t.IdBaseType = i.IdBaseType and t.BaseTypeAlias like 'G%'"
    " left join MD_DStoreInt p on p.IdInstance = i.IdInstance"
    " left join MD_DStoreFloat f on f.IdInstance = i.IdInstance"
    " left join MD_DStoreText l on l.IdInstance = i.IdInstance"
    " order by i.IdInstance");

void SpaceTest::SetUpTestSuite()
{
    Connection c;
    c.setConnectionString(qvtest::database().connectionString());
    c.open();
    Query q;
    q.setConnection(&c);
    q.setSqlText(QStringLiteral("select count(*) from MD_BaseTypes where BaseTypeAlias = 'GDoc'"));
    q.open();
    // The GDoc base type is the mark that generation has already run, so later runs reuse the
    // existing space instead of adding another one.
    const bool made = q.field(0)->asInteger() > 0;
    q.close();
    if (!made)
        c.execute(QStringLiteral("select * from qv_generate_space(400, 'G')"));
}

void SpaceTest::SetUp()
{
    conn.setConnectionString(qvtest::database().connectionString());
    conn.open();
    query.setConnection(&conn);
    // The query is only prepared here, so each test can change its text or fields before it opens
    // it.
    query.setSqlText(InstancesSql);
    source.setDataSet(&query);
}

QVariant SpaceTest::scalar(const QString &sql)
{
    Query q;
    q.setConnection(&conn);
    q.setSqlText(sql);
    q.open();
    // Only the first field of the current row after open is read; the caller has to make sure the
    // statement returns a row.
    return q.field(0)->value();
}

QList<QStringList> SpaceTest::rows(const QString &sql)
{
    Query q;
    q.setConnection(&conn);
    q.setSqlText(sql);
    q.open();
    QList<QStringList> result;
    // Walks every row with first, eof and next, and keeps the field order of the statement.
    for (q.first(); !q.eof(); q.next()) {
        QStringList row;
        for (Field *f : q.fields())
            row << (qv::isNullOrEmpty(f->value()) ? QString() : f->value().toString());
        result << row;
    }
    return result;
}
