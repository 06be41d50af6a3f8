#pragma once

#include "platform/grid/export/gridexportsource.h"

#include <QList>
#include <QModelIndex>

namespace qv::grid {

class DBTreeListControl;
class GridColumn;
class TreeListControl;

// The export source over a grid or tree list: its visible columns in their order on the screen and its
// records in display order (group, group-footer and new-item rows are no records): every record, or the
// selected ones (the focused one alone when none is selected). Read when made; the control must not
// change while the source is used.
class ControlExportSource : public GridExportSource {
public:
    ControlExportSource(const TreeListControl *control, bool all);

    const QList<Column> &columns() const override { return m_columns; }
    int rowCount() const override { return static_cast<int>(m_nodes.size()); }
    QVariant value(int row, int column) const override;
    QString text(int row, int column) const override;

private:
    const TreeListControl *m_control;
    const DBTreeListControl *m_data;
    QList<GridColumn *> m_gridColumns;
    QList<Column> m_columns;
    QList<QModelIndex> m_nodes;
    QList<int> m_displayRows; // data-aware controls: the record of each node
};

} // namespace qv::grid
