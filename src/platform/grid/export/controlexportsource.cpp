/*
 * Reads a tree list or grid control into the shape the grid file writers expect. The constructor
 * takes the visible columns, maps each to an export Column, and collects the data nodes to write.
 * For data-aware controls it also resolves each node's display row once, and value() and text()
 * then read through the control by row and column index.
 */
#include "platform/grid/export/controlexportsource.h"

#include "platform/data/datasets/fieldtype.h"
#include "platform/grid/dbgrid/dbtreelistcontrol.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelistcontrol.h"

#include <QAbstractItemModel>

namespace qv::grid {

namespace {

GridExportSource::ValueKind exportKindOf(const GridColumn *column)
{
    // A check column's cells are written as its checked or unchecked text, so the column is text.
    if (column->kind() == GridColumn::Kind::Check)
        return GridExportSource::ValueKind::Text;
    const data::Field *field = column->field();
    // A display format, a lookup or a missing field makes the shown text differ from the stored
    // value, so the column is written as text.
    if (field == nullptr || !column->displayFormat().isEmpty() || column->isLookup())
        return GridExportSource::ValueKind::Text;
    const data::FieldType type = field->dataType();
    if (type == data::FieldType::Boolean)
        return GridExportSource::ValueKind::Boolean;
    if (type == data::FieldType::Date)
        return GridExportSource::ValueKind::Date;
    if (type == data::FieldType::DateTime)
        return GridExportSource::ValueKind::DateTime;
    if (data::isNumericType(type))
        return GridExportSource::ValueKind::Number;
    return GridExportSource::ValueKind::Text;
}

} // namespace

ControlExportSource::ControlExportSource(const TreeListControl *control, bool all)
    : m_control(control)
    , m_data(qobject_cast<const DBTreeListControl *>(control))
{
    m_gridColumns = control->visibleColumns();
    for (const GridColumn *c : m_gridColumns) {
        Column column;
        column.field = c->fieldName();
        column.caption = c->caption();
        column.width = c->width();
        column.kind = exportKindOf(c);
        column.rightAligned = c->alignment().testFlag(Qt::AlignRight);
        m_columns.append(column);
    }
    if (all) {
        // Walks every node in display order from the first top node and keeps only data nodes,
        // dropping group, footer and new-item rows.
        for (QModelIndex node = control->topNode(0); node.isValid(); node = control->nextNode(node))
            if (control->nodeKind(node) == NodeKind::Data)
                m_nodes.append(node);
    } else {
        for (const QModelIndex &node : control->selectedNodes())
            if (control->nodeKind(node) == NodeKind::Data)
                m_nodes.append(node);
    }
    if (m_data != nullptr) {
        // Display rows stay parallel to m_nodes, so one row index serves both.
        m_displayRows.reserve(m_nodes.size());
        for (const QModelIndex &node : m_nodes)
            m_displayRows.append(m_data->displayRowOf(node));
    }
}

QVariant ControlExportSource::value(int row, int column) const
{
    // The data-aware path reads the record's raw value by display row.
    if (m_data != nullptr)
        return m_data->recordData(m_displayRows[row], m_gridColumns[column], Role::Value);
    return m_control->cellValue(m_nodes[row], m_gridColumns[column]);
}

QString ControlExportSource::text(int row, int column) const
{
    const GridColumn *c = m_gridColumns[column];
    if (c->kind() == GridColumn::Kind::Check) {
        // A check column shows no text; the file gets the value the check stands for.
        const QVariant v = value(row, column);
        if (v.isNull())
            return QString();
        // Null stays empty; any other value becomes the column's checked or unchecked text,
        // depending on the state it maps to.
        return c->checkStateOf(v) == Qt::Checked ? c->valueChecked() : c->valueUnchecked();
    }
    if (m_data != nullptr)
        return m_data->recordData(m_displayRows[row], c, Qt::DisplayRole).toString();
    return m_control->cellText(m_nodes[row], c);
}

} // namespace qv::grid
