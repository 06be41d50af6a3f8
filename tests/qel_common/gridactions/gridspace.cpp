/*
 * Makes sure a generated space of instances exists in the test database once per test program. For
 * each test it opens a fresh connection and binds the query, data source and grid in that order,
 * so the grid's columns come from the query's fields. Helpers run a one-value query on the same
 * connection and look up a grid column by its field name.
 */
#include "gridspace.h"

#include "platform/data/datasets/field.h"
#include "platform/grid/treelist/gridcolumn.h"

#include "qvtest.h"

// The inner join keeps only instances whose base type alias starts with Q. The left joins keep
// instances that have no annotation rows, leaving Pages, Fee or Lead null for them.
const QString GridSpace::InstancesSql = QStringLiteral(
    "SELECT i.IdInstance, i.InstanceName, i.BaseTypeName, i.GeneratorStatusName, i.VersionNumber,"
    " p.AttribValue AS Pages, f.AttribValue AS Fee, l.AttribValue AS Lead"
    " FROM vw_APP_InterfaceInstances i"
    " JOIN MD_BaseTypes t ON t.IdBaseType = i.IdBaseType AND t.BaseTypeAlias LIKE 'Q%'"
    " LEFT JOIN MD_DStoreInt p ON p.IdInstance = i.IdInstance"
    " LEFT JOIN MD_DStoreFloat f ON f.IdInstance = i.IdInstance"
    " LEFT JOIN MD_DStoreText l ON l.IdInstance = i.IdInstance"
    " ORDER BY i.IdInstance");

void GridSpace::SetUpTestSuite()
{
    qv::data::Connection c;
    c.setConnectionString(qvtest::database().connectionString());
    c.open();
    TQELADOQuery q;
    q.setConnection(&c);
    q.setSqlText(QStringLiteral("SELECT count(*) FROM MD_BaseTypes WHERE BaseTypeAlias = 'QDoc'"));
    q.open();
    // An existing QDoc base type counts as a space already generated, so the generator runs only
    // when that type is missing.
    const bool made = q.field(0)->asInteger() > 0;
    q.close();
    if (!made)
        c.execute(QStringLiteral("select * from qv_generate_space(200, 'Q')"));
}

void GridSpace::SetUp()
{
    conn.setConnectionString(qvtest::database().connectionString());
    conn.open();
    query.setConnection(&conn);
    query.setSqlText(InstancesSql);
    query.setKeyField(QStringLiteral("IdInstance"));
    source.setDataSet(&query);
    grid.setObjectName(QStringLiteral("Grid"));
    grid.resize(800, 500);
    grid.setDataSource(&source);
}

QVariant GridSpace::scalar(const QString &sql)
{
    TQELADOQuery q;
    q.setConnection(&conn);
    q.setSqlText(sql);
    q.open();
    return q.field(0)->value();
}

qv::grid::GridColumn *GridSpace::col(const char *field) const
{
    return grid.columnByFieldName(QString::fromUtf8(field));
}
