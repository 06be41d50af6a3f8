/*
 * Shows one result in a DBGrid fed by a TResultDataSet through a DataSource. Bind detaches the
 * grid, loads the rows and statement into the data set, opens it, and reattaches the grid with
 * default columns. It then picks a key field, caps column widths and turns Boolean columns into
 * check columns. Editing is possible only when a write connection is bound. SetReadOnly and
 * ReadOnly keep the data set's read-only flag and the grid's Editing option in step.
 */
#include "qel_common/sqleditor/tfmresultset.h"

#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/dbgrid/gridfilter.h"
#include "qel_common/sqleditor/tresultdataset.h"

#include <QVBoxLayout>

using namespace qv::grid;
using qv::data::FieldType;

TfmResultSet::TfmResultSet(QWidget *parent) : QWidget(parent)
{
    DataSet = new TResultDataSet(this);
    DataSet->setObjectName(QStringLiteral("DataSet"));
    DataSource = new qv::data::DataSource(this);
    DataSource->setDataSet(DataSet);
    Grid = new DBGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setOptions(TreeListOption::LoadAllRecords | TreeListOption::AutoSort | TreeListOption::ColumnMoving |
                     TreeListOption::Indicator | TreeListOption::ImmediateEditor | TreeListOption::EnterShowEditor);
    Grid->filter()->setActive(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Grid);
}

TfmResultSet::~TfmResultSet()
{
    // The grid lets go of the rows before the data set closes.
    Grid->setDataSource(nullptr);
    DataSet->close();
}

void TfmResultSet::Bind(const qv::data::Recordset &rows, const QString &statement,
                        qv::data::Connection *writeConnection)
{
    // The grid lets go of the data source before the data set is reloaded, so it never reads from
    // a data set whose rows are being replaced.
    Grid->setDataSource(nullptr);
    DataSet->SetRows(rows, statement);
    DataSet->setConnection(writeConnection);
    DataSet->setReadOnly(writeConnection == nullptr);
    DataSet->open();
    Grid->setDataSource(DataSource);
    Grid->createDefaultColumns();

    QString key;
    for (qv::data::Field *f : DataSet->fields()) {
        // The field name is compared lowercased, so "KeyField" also matches. The first match wins,
        // and with none the key stays empty.
        if (f->dataType() == FieldType::AutoInc || f->fieldName().toLower() == QLatin1String("keyfield")) {
            key = f->fieldName();
            break;
        }
    }
    // Navigation needs a key: without one the grid stays without it, so that "Итоги..." works.
    Grid->setOption(TreeListOption::CanNavigation, false);
    Grid->setKeyField(key);
    Grid->setOption(TreeListOption::CanNavigation, !key.isEmpty());
    for (GridColumn *c : Grid->columns()) {
        // Columns wider than 500 pixels are cut to 500.
        if (c->width() > 500)
            c->setWidth(500);
        const qv::data::Field *f = DataSet->findField(c->fieldName());
        if (f && f->dataType() == FieldType::Boolean) {
            c->setKind(GridColumn::Kind::Check);
            c->setValueChecked(QStringLiteral("1"));
            c->setValueUnchecked(QStringLiteral("0"));
        }
    }
    SetReadOnly(writeConnection == nullptr);
}

void TfmResultSet::SetReadOnly(bool on)
{
    // Editing needs both the request and a bound connection. After Bind with no connection,
    // SetReadOnly(false) still leaves the page read-only.
    const bool editable = !on && DataSet->connection() != nullptr;
    DataSet->setReadOnly(!editable);
    Grid->setOption(TreeListOption::Editing, editable);
}

bool TfmResultSet::ReadOnly() const
{
    // The answer comes from the grid's Editing option, which SetReadOnly keeps in step with the
    // data set.
    return !Grid->testOption(TreeListOption::Editing);
}
