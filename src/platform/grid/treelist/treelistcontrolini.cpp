// The column layout of grids and tree lists as ini sections (a part of TreeListControl). The section
// and value names are those that layout texts written by the earlier Windows program use, so that
// texts stored by either program restore in the other.

#include "platform/grid/treelist/treelistcontrol.h"

#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/dbgrid/gridfilter.h"

#include <algorithm>

namespace qv::grid {

namespace {

// Switches are written as "1" or "0", which iniLayoutBool reads back.
QString iniLayoutFlag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The first section whose name matches, ignoring case, or nullptr. The pointer points into the
// list, so it is valid only while that list lives unchanged.
const TreeListControl::LayoutSection *iniLayoutFind(const QList<TreeListControl::LayoutSection> &sections,
                                                     const QString &name)
{
    for (const auto &s : sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

// The value of the first key that matches, ignoring case, or an empty string. found tells an
// absent key from one whose value is empty.
QString iniLayoutValue(const TreeListControl::LayoutSection &section, const char *name, bool *found = nullptr)
{
    for (const auto &[key, value] : section.values) {
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return value;
        }
    }
    if (found)
        *found = false;
    return QString();
}

// An absent key, an empty value and a non-numeric value all fail toInt and give the default. For
// example "12" gives 12 and "abc" gives defaultValue.
int iniLayoutInt(const TreeListControl::LayoutSection &section, const char *name, int defaultValue)
{
    bool ok = false;
    const int v = iniLayoutValue(section, name).toInt(&ok);
    return ok ? v : defaultValue;
}

// Integers and the words True/False that other writers use for switches.
bool iniLayoutBool(const TreeListControl::LayoutSection &section, const char *name, bool defaultValue)
{
    bool found = false;
    const QString v = iniLayoutValue(section, name, &found).trimmed();
    // An absent or blank value keeps the default rather than reading as false.
    if (!found || v.isEmpty())
        return defaultValue;
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int n = v.toInt(&ok);
    // Any non-zero number is on: "2" gives true, "0" gives false, and "yes" fails toInt and gives
    // the default.
    return ok ? n != 0 : defaultValue;
}

// SummaryKind in the order that the stored numbers use.
const SummaryKind iniLayoutFooterKinds[] = {SummaryKind::None, SummaryKind::Sum,   SummaryKind::Min,
                                            SummaryKind::Max,  SummaryKind::Count, SummaryKind::Average};

} // namespace

QList<TreeListControl::LayoutSection> TreeListControl::saveLayoutSections(const QString &key) const
{
    const QString base = QStringLiteral("\\") + key;
    // Null for controls that are not a DBGrid; the grid-only switches (filter active, group panel,
    // row footer) are then written as 0.
    const auto *grid = qobject_cast<const DBGrid *>(this);
    QList<LayoutSection> out;
    // The first section holds the view switches. BandRowCount and HeaderPanelRowCount are always
    // 1, and DefaultRowHeight is the font height plus 4 (a 16 pixel font gives "20").
    out.append({base,
                {{QStringLiteral("ShowGrid"), iniLayoutFlag(showGrid())},
                 {QStringLiteral("BandRowCount"), QStringLiteral("1")},
                 {QStringLiteral("DefaultRowHeight"), QString::number(fontMetrics().height() + 4)},
                 {QStringLiteral("AutoHeight"), iniLayoutFlag(testOption(TreeListOption::RowAutoHeight))},
                 {QStringLiteral("HeaderPanelRowCount"), QStringLiteral("1")},
                 {QStringLiteral("AutoSearch"), iniLayoutFlag(testOption(TreeListOption::AutoSearch))},
                 {QStringLiteral("Filter"), iniLayoutFlag(showsFilterButtons())},
                 {QStringLiteral("FilterActive"), iniLayoutFlag(grid && grid->filter()->filtering())},
                 {QStringLiteral("ShowGroupPanel"), iniLayoutFlag(grid && grid->showGroupPanel())},
                 {QStringLiteral("ShowNewItemRow"), iniLayoutFlag(showNewItemRow())},
                 {QStringLiteral("ShowRowFooter"), iniLayoutFlag(grid && grid->showRowFooter())},
                 {QStringLiteral("ShowSummaryFooter"), iniLayoutFlag(showFooter())}}});
    // A single band, Band0, which every column section names through BandIndex 0.
    out.append({base + QStringLiteral("\\Band\\Band0"),
                {{QStringLiteral("Index"), QStringLiteral("0")}, {QStringLiteral("Visible"), QStringLiteral("1")}}});
    // colIndex counts only visible columns, so hidden columns get no section and ColIndex runs 0,
    // 1, 2 with no gaps.
    int colIndex = 0;
    for (GridColumn *c : m_order) {
        if (!c->visible())
            continue;
        // The stored number is the kind's position in iniLayoutFooterKinds (Max gives 3). A kind
        // not in the table stays 0, which is none.
        int footer = 0;
        for (int k = 0; k < 6; ++k) {
            if (iniLayoutFooterKinds[k] == c->summaryFooterType())
                footer = k;
        }
        // The section is named by the column's component name. Index is the column's position in
        // m_columns, while ColIndex is its place on the screen.
        out.append({base + QStringLiteral("\\Columns\\") + c->objectName(),
                    {{QStringLiteral("BandIndex"), QStringLiteral("0")},
                     {QStringLiteral("RowIndex"), QStringLiteral("0")},
                     {QStringLiteral("ColIndex"), QString::number(colIndex)},
                     {QStringLiteral("Visible"), QStringLiteral("1")},
                     {QStringLiteral("Index"), QString::number(m_columns.indexOf(c))},
                     {QStringLiteral("Width"), QString::number(c->width())},
                     {QStringLiteral("Sorted"), QString::number(static_cast<int>(c->sorted()))},
                     {QStringLiteral("SortedOrder"), QString::number(c->m_sortIndex)},
                     {QStringLiteral("StoredRowIndex"), QStringLiteral("0")},
                     {QStringLiteral("GroupIndex"), QString::number(c->groupIndex())},
                     {QStringLiteral("FooterType"), QString::number(footer)},
                     {QStringLiteral("FooterFormat"), c->summaryFooterFormat()}}});
        ++colIndex;
    }
    return out;
}

// The whole restore runs inside one beginUpdate/endUpdate, so the work of every change is done
// once, at the end.
void TreeListControl::restoreLayoutSections(const QList<LayoutSection> &sections, const QString &key)
{
    const QString base = QStringLiteral("\\") + key;
    auto *grid = qobject_cast<DBGrid *>(this);
    beginUpdate();
    // The view switches change only when the view section exists, and each absent key keeps the
    // current value.
    if (const LayoutSection *view = iniLayoutFind(sections, base)) {
        setShowGrid(iniLayoutBool(*view, "ShowGrid", showGrid()));
        setOption(TreeListOption::RowAutoHeight,
                  iniLayoutBool(*view, "AutoHeight", testOption(TreeListOption::RowAutoHeight)));
        setOption(TreeListOption::AutoSearch, iniLayoutBool(*view, "AutoSearch", testOption(TreeListOption::AutoSearch)));
        setShowFooter(iniLayoutBool(*view, "ShowSummaryFooter", showFooter()));
        if (grid) {
            grid->setShowGroupPanel(iniLayoutBool(*view, "ShowGroupPanel", grid->showGroupPanel()));
            grid->setShowRowFooter(iniLayoutBool(*view, "ShowRowFooter", grid->showRowFooter()));
        }
    }
    struct Placed {
        GridColumn *column;
        int colIndex;
    };
    QList<Placed> placed;
    const QString prefix = base + QStringLiteral("\\Columns\\");
    // Only sections under "\<key>\Columns\" count, matched ignoring case. The rest of the name is
    // the column name, which columnByName also looks up ignoring case.
    for (const LayoutSection &s : sections) {
        if (!s.name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        GridColumn *c = columnByName(s.name.mid(prefix.size()));
        if (!c)
            continue;
        // The column's members are set directly; the one requestApply below makes the control act
        // on all of them.
        c->m_visible = iniLayoutBool(s, "Visible", true);
        // Width is kept within 1..10000, so a stored 0 becomes 1. An absent width keeps the
        // current one.
        c->m_width = qBound(1, iniLayoutInt(s, "Width", c->width()), 10000);
        // Sorted is clamped to 0..2. SortedOrder is read only for a sorted column; unsorted
        // columns get -1.
        c->m_sorted = static_cast<SortOrder>(qBound(0, iniLayoutInt(s, "Sorted", 0), 2));
        c->m_sortIndex = c->m_sorted == SortOrder::None ? -1 : iniLayoutInt(s, "SortedOrder", 0);
        // Controls that cannot group keep every column ungrouped, whatever the section says.
        c->m_groupIndex = canGroup() ? iniLayoutInt(s, "GroupIndex", -1) : -1;
        // FooterType is clamped to the table's range, so a stored 9 reads as 5, which is average.
        c->m_footerType = iniLayoutFooterKinds[qBound(0, iniLayoutInt(s, "FooterType", 0), 5)];
        c->m_footerFormat = iniLayoutValue(s, "FooterFormat");
        // A section without ColIndex places its column at 0, ahead of the others.
        placed.append({c, iniLayoutInt(s, "ColIndex", 0)});
    }
    // Columns with equal ColIndex keep the order of their sections.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.colIndex < b.colIndex; });
    QList<GridColumn *> order;
    // A column named by more than one section keeps only its first place.
    for (const Placed &p : placed) {
        if (!order.contains(p.column))
            order.append(p.column);
    }
    // Columns without a section follow, in their previous screen order.
    for (GridColumn *c : m_order) {
        if (!order.contains(c))
            order.append(c);
    }
    m_order = order;
    renumberSort();
    // Grouped columns are renumbered in the order groupedColumns() gives them, so the stored
    // levels close up to 0, 1, 2 with no gaps.
    const QList<GridColumn *> groups = groupedColumns();
    for (qsizetype i = 0; i < groups.size(); ++i)
        groups[i]->m_groupIndex = static_cast<int>(i);
    // The update is still open here, so this work waits until endUpdate.
    requestApply(ColumnLayout | ColumnWidth | ColumnSort | ColumnGroup | ColumnSummary);
    endUpdate();
    // The signals go out after endUpdate, when the columns already show the restored state.
    emit columnsChanged();
    emit sortingChanged();
}

} // namespace qv::grid
