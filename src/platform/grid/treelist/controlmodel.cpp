/*
 * Supplies what the grid models share: rebuild wraps the subclass's recompute in a model reset,
 * and the header data comes from the control's columns, one model column per column.
 */
#include "platform/grid/treelist/controlmodel.h"

#include "platform/grid/treelist/columnproperties.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelistcontrol.h"

#include <QIcon>

namespace qv::grid {

ControlModel::ControlModel(TreeListControl *control) : QAbstractItemModel(control), m_control(control) {}

void ControlModel::rebuild()
{
    beginResetModel();
    recompute();
    endResetModel();
}

int ControlModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent);
    return m_control->columnCount();
}

QVariant ControlModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    const GridColumn *c = m_control->column(section);
    if (!c)
        return QVariant();
    // A header glyph replaces the caption text and moves the caption into the tooltip. Without a
    // glyph the caption is the display text, with no decoration and no tooltip.
    const QIcon glyph = c->property(HeaderGlyphProperty).value<QIcon>();
    if (role == Qt::DisplayRole)
        return glyph.isNull() ? c->caption() : QString();
    if (role == Qt::DecorationRole && !glyph.isNull())
        return glyph;
    if (role == Qt::ToolTipRole && !glyph.isNull())
        return c->caption();
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

} // namespace qv::grid
