/*
 * Links a tree list to a data set: a model owned by the widget turns displayed rows into nodes,
 * the key and parent field setters rebuild them, and footer summaries are computed into the
 * model's GroupTree and read back per column.
 */
#include "platform/grid/dbtreelist.h"

#include "platform/core/variant.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/grid/dbtreelistmodel.h"
#include "platform/grid/gridcolumn.h"
#include "platform/grid/treelistview.h"

namespace qv::grid {

using data::DataSet;
using data::Field;

DBTreeList::DBTreeList(QWidget *parent) : DBTreeListControl(parent)
{
    m_model = new DBTreeListModel(this);
    setModel(m_model);
    treeView()->setRootIsDecorated(true);
}

DBTreeList::~DBTreeList() = default;

void DBTreeList::setKeyField(const QString &name)
{
    DBTreeListControl::setKeyField(name);
    rebuildRows();
}

// The parent field shapes the tree, so the rows are rebuilt; the image fields below only need a
// repaint.
void DBTreeList::setParentField(const QString &name)
{
    m_parentField = name;
    rebuildRows();
}

void DBTreeList::setImageIndexField(const QString &name)
{
    m_imageIndexField = name;
    treeView()->viewport()->update();
}

void DBTreeList::setSelectedImageIndexField(const QString &name)
{
    m_selectedImageIndexField = name;
    treeView()->viewport()->update();
}

int DBTreeList::imageIndexOf(int displayRow, bool selected) const
{
    if (!dataActive())
        return -1;
    // The selected image field applies only to a selected node and only when set; an inactive data
    // set, an empty name, an unknown field or an empty value gives -1.
    const QString &name = selected && !m_selectedImageIndexField.isEmpty() ? m_selectedImageIndexField : m_imageIndexField;
    const Field *f = name.isEmpty() ? nullptr : dataSet()->findField(name);
    if (!f)
        return -1;
    const QVariant v = dataSet()->withDisplayRow(displayRow, [f] { return f->value(); });
    return isNullOrEmpty(v) ? -1 : v.toInt();
}

QModelIndex DBTreeList::nodeOfDisplayRow(int displayRow) const
{
    return m_model->nodeOfRow(displayRow);
}

int DBTreeList::recordPosition(const QModelIndex &node) const
{
    return m_model->treePosition(m_model->rowOf(node));
}

int DBTreeList::recordCount() const
{
    return m_model->recordCount();
}

void DBTreeList::computeFooterSummaries(GroupTree &tree) const
{
    const DataSet *ds = dataActive() ? dataSet() : nullptr;
    if (!ds)
        return;
    std::vector<GroupTree::SummarySpec> footer;
    // One spec per column, in column order, is pushed even when it sums nothing, so footerValue
    // can read the result back by the column's index.
    for (GridColumn *c : columns()) {
        GroupTree::SummarySpec summary;
        if (showFooter() && c->summaryFooterType() != SummaryKind::None) {
            summary.field = c->summaryFooterField().isEmpty() ? c->field() : ds->findField(c->summaryFooterField());
            // An unknown footer field name leaves the column without a summary.
            summary.kind = summary.field ? c->summaryFooterType() : SummaryKind::None;
        }
        footer.push_back(summary);
    }
    tree.computeSummaries(ds, footer, {});
}

void DBTreeList::recomputeSummaries()
{
    computeFooterSummaries(m_model->summaries());
    refreshFooter();
}

QVariant DBTreeList::footerValue(const GridColumn *column) const
{
    if (!column || column->summaryFooterType() == SummaryKind::None)
        return QVariant();
    return m_model->summaries().footerValue(column->index());
}

QString DBTreeList::footerText(const GridColumn *column) const
{
    if (!column)
        return QString();
    return summaryText(column, column->summaryFooterType(), footerValue(column), column->summaryFooterFormat());
}

} // namespace qv::grid
