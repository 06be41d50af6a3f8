// The column layout of grids and tree lists in the registry (a part of TreeListControl).

#include "platform/grid/treelist/treelistcontrol.h"

#include "platform/grid/treelist/gridcolumn.h"
#include "platform/registry/registry.h"

#include <algorithm>

namespace qv::grid {

// ---- layout in the registry ---------------------------------------------------------------------------

void TreeListControl::saveToRegistry(const QString &path) const
{
    // The key is opened with creation on; if it cannot be opened, nothing is written.
    Registry reg;
    if (!reg.openKey(path, true))
        return;
    // The old Columns key is deleted first, so subkeys left by columns that no longer exist
    // disappear.
    reg.deleteKey(QStringLiteral("Columns"));
    reg.writeInteger(QStringLiteral("ColumnCount"), columnCount());
    // Each column key is opened by an absolute path, "\" plus this path, because openKey would
    // otherwise move on from the key currently open.
    const QString base = reg.currentPath();
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const GridColumn *c = m_columns[i];
        // There is one subkey per column, ColumnN by its position in m_columns. The screen
        // position goes in Index.
        reg.openKey(QStringLiteral("\\") + base + QStringLiteral("\\Columns\\Column") + QString::number(i), true);
        reg.writeString(QStringLiteral("Name"), c->objectName());
        reg.writeString(QStringLiteral("FieldName"), c->fieldName());
        reg.writeInteger(QStringLiteral("Index"), static_cast<int>(m_order.indexOf(const_cast<GridColumn *>(c))));
        reg.writeInteger(QStringLiteral("Width"), c->width());
        reg.writeBool(QStringLiteral("Visible"), c->visible());
        reg.writeInteger(QStringLiteral("Sorted"), static_cast<int>(c->sorted()));
        reg.writeInteger(QStringLiteral("SortIndex"), c->m_sortIndex);
        reg.writeInteger(QStringLiteral("GroupIndex"), c->groupIndex());
        reg.writeInteger(QStringLiteral("SummaryType"), static_cast<int>(c->summaryFooterType()));
    }
    // The layout key is opened again, so saveExtraLayout writes its values beside ColumnCount.
    reg.openKey(QStringLiteral("\\") + base, false);
    saveExtraLayout(reg);
    reg.flush();
}

bool TreeListControl::restoreFromRegistry(const QString &path)
{
    Registry reg;
    if (!reg.openKeyReadOnly(path))
        return false;
    const QString base = reg.currentPath();
    struct Stored {
        GridColumn *column;
        int index;
    };
    QList<Stored> stored;
    beginUpdate();
    // Without a Columns key no column changes, but the order, sort and group renumbering below
    // still runs and restoreExtraLayout still reads.
    if (reg.openKeyReadOnly(QStringLiteral("\\") + base + QStringLiteral("\\Columns"))) {
        for (const QString &key : reg.getKeyNames()) {
            Registry col;
            if (!col.openKeyReadOnly(QStringLiteral("\\") + base + QStringLiteral("\\Columns\\") + key))
                continue;
            // A column is matched by its stored Name, not by the subkey's name. Names the control
            // does not have are skipped.
            GridColumn *c = columnByName(col.readString(QStringLiteral("Name")));
            if (!c)
                continue;
            c->m_width = col.readInteger(QStringLiteral("Width"), c->width());
            c->m_visible = col.readBool(QStringLiteral("Visible"), c->visible());
            c->m_sorted = static_cast<SortOrder>(qBound(0, col.readInteger(QStringLiteral("Sorted"), 0), 2));
            // SortIndex is read only for a sorted column; unsorted columns get -1.
            c->m_sortIndex = c->m_sorted == SortOrder::None ? -1 : col.readInteger(QStringLiteral("SortIndex"), 0);
            c->m_groupIndex = canGroup() ? col.readInteger(QStringLiteral("GroupIndex"), -1) : -1;
            // SummaryType holds the SummaryKind's own number, clamped to 0..5.
            c->m_footerType = static_cast<SummaryKind>(qBound(0, col.readInteger(QStringLiteral("SummaryType"), 0), 5));
            stored.append({c, col.readInteger(QStringLiteral("Index"), 0)});
        }
    }
    // Columns are ordered by their stored screen Index; equal indexes keep the order the key names
    // came in.
    std::stable_sort(stored.begin(), stored.end(), [](const Stored &a, const Stored &b) { return a.index < b.index; });
    QList<GridColumn *> order;
    for (const Stored &s : stored)
        order.append(s.column);
    // Columns the registry does not name follow, in their previous screen order.
    for (GridColumn *c : m_order) {
        if (!order.contains(c))
            order.append(c);
    }
    m_order = order;
    renumberSort();
    const QList<GridColumn *> groups = groupedColumns();
    for (qsizetype i = 0; i < groups.size(); ++i)
        groups[i]->m_groupIndex = static_cast<int>(i);
    // The layout key is opened again, so restoreExtraLayout reads the subclass's values from it.
    reg.openKeyReadOnly(QStringLiteral("\\") + base);
    restoreExtraLayout(reg);
    requestApply(ColumnLayout | ColumnWidth | ColumnSort | ColumnGroup | ColumnSummary);
    endUpdate();
    emit columnsChanged();
    emit sortingChanged();
    return true;
}

} // namespace qv::grid
