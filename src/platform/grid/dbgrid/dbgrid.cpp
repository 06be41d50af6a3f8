/*
 * Drives the data grid by turning the data set's records into a group tree of grouped, sorted and
 * filtered rows with summaries, which DBGridModel presents to the tree view. Filter, summary-group
 * and show-flag changes all lead to rebuildRows, which has the model call buildTree; rowsRebuilt
 * then reopens the groups whose paths m_expanded recorded as the view expanded and collapsed them.
 * A group path joins the value texts from the top group down, so an expansion survives a rebuild
 * as long as the values stay the same. The new-item row inserts through the data set, and
 * m_insertingNewItem marks that the pending insert came from that row.
 */
#include "platform/grid/dbgrid/dbgrid.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/displayformat.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgridmodel.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/dbgrid/gridfilter.h"
#include "platform/grid/treelist/gridheader.h"
#include "platform/grid/dbgrid/groupbypanel.h"
#include "platform/grid/dbgrid/summarygroup.h"
#include "platform/grid/treelist/treelistview.h"
#include "platform/grid/treelist/valuecompare.h"

#include <QMenu>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <QCoreApplication>

namespace qv::grid {

using data::DataSet;
using data::DataSetState;
using data::DisplayFormat;
using data::Field;
using data::FieldKind;

namespace {
// True when the data set itself can order by the field: a plain data field bound to a store
// column. Any other field among the grouped or sorted columns makes buildTree pass every sort key
// to the tree.
bool storeSortable(const Field *f)
{
    return f->fieldKind() == FieldKind::Data && f->column() >= 0;
}
} // namespace

DBGrid::DBGrid(QWidget *parent)
    : DBTreeListControl(parent), m_filter(new GridFilter(this)), m_summaryGroup(new SummaryGroup(this))
{
    // The group panel goes above the view, at index 0 of the main layout, and stays hidden until
    // setShowGroupPanel shows it.
    m_panel = new GroupByPanel(this);
    m_panel->hide();
    mainLayout()->insertWidget(0, m_panel);
    m_model = new DBGridModel(this);
    setModel(m_model);
    connect(m_filter, &GridFilter::changed, this, [this] {
        // The rows are rebuilt before the focus is checked, so nodeOfDisplayRow looks in the
        // filtered tree.
        rebuildRows();
        // A filter that hides the current record makes the first record shown the current one, so that
        // the focused row, the data set and what follows them (a status, a preview) agree.
        if (dataActive() && !nodeOfDisplayRow(dataSet()->displayRow()).isValid()) {
            // Walks from the first top node with nextNode, past new-item, group and footer rows,
            // to the first record node. With no records left, nothing is focused.
            QModelIndex first = topNode(0);
            while (first.isValid() && nodeKind(first) != NodeKind::Data)
                first = nextNode(first);
            if (first.isValid())
                setFocusedNode(first);
        }
        header()->viewport()->update();
        emit stateChanged();
    });
    connect(m_summaryGroup, &SummaryGroup::changed, this, [this] {
        // Group summaries appear only in group footers, so a change to the summary group needs no
        // work while row footers are off.
        if (m_showRowFooter)
            requestApply(ColumnSummary);
    });
    // Expansion is remembered by group path rather than by node or group index, because a rebuild
    // renumbers both; restoreExpansion reads the set back.
    connect(treeView(), &QTreeView::expanded, this, [this](const QModelIndex &index) {
        const int g = m_model->groupOf(index);
        if (g >= 0)
            m_expanded.insert(groupPath(g));
    });
    connect(treeView(), &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        const int g = m_model->groupOf(index);
        if (g >= 0)
            m_expanded.remove(groupPath(g));
    });
}

DBGrid::~DBGrid() = default;

const GroupTree &DBGrid::groupTree() const
{
    return m_model->tree();
}

void DBGrid::setShowGroupPanel(bool on)
{
    // Unlike the other setters this one does not return early on an unchanged value, so it always
    // reloads the panel and emits stateChanged.
    m_showGroupPanel = on;
    m_panel->setVisible(on);
    m_panel->reload();
    emit stateChanged();
}

void DBGrid::setShowRowFooter(bool on)
{
    if (m_showRowFooter == on)
        return;
    m_showRowFooter = on;
    // Footer rows change each group's row count in the model, so the rows are rebuilt rather than
    // only repainted.
    rebuildRows();
    emit stateChanged();
}

void DBGrid::setShowNewItemRow(bool on)
{
    if (showNewItemRow() == on)
        return;
    DBTreeListControl::setShowNewItemRow(on);
    // The new-item row moves every top-level row down by one (the model's topOffset), hence the
    // rebuild.
    rebuildRows();
}

// ---- rows ---------------------------------------------------------------------------------------------

void DBGrid::buildTree(GroupTree &tree) const
{
    const DataSet *ds = dataActive() ? dataSet() : nullptr;
    // With no active data set the tree is emptied, so the model shows no rows apart from a
    // possible new-item row.
    if (!ds) {
        tree.clear();
        return;
    }
    // groupKeys splits the records into groups. allKeys is the whole order: the grouped columns
    // first, then the remaining sorted columns, each key descending when its column sorts
    // descending.
    QList<GroupTree::Key> groupKeys;
    QList<GroupTree::Key> allKeys;
    bool gridSide = false;
    const QList<GridColumn *> grouped = groupedColumns();
    for (GridColumn *c : grouped) {
        // A grouped column without a field adds no key.
        if (!c->field())
            continue;
        groupKeys.append({c->field(), c->sorted() == SortOrder::Descending});
        allKeys.append(groupKeys.last());
        gridSide = gridSide || !storeSortable(c->field());
    }
    for (GridColumn *c : sortedColumns()) {
        // A column that is both grouped and sorted is already in allKeys, so it is skipped here.
        if (!c->field() || c->groupIndex() >= 0)
            continue;
        allKeys.append({c->field(), c->sorted() == SortOrder::Descending});
        gridSide = gridSide || !storeSortable(c->field());
    }
    // accept stays empty unless the filter is filtering.
    std::function<bool(int)> accept;
    if (m_filter->filtering()) {
        // A row passes only when every condition whose column has a field matches that field's
        // value read at the row. Conditions without a column or field are ignored, and two
        // conditions on one column must both match.
        accept = [this, ds](int row) {
            for (const GridFilter::Condition &c : m_filter->conditions()) {
                const Field *f = c.column ? c.column->field() : nullptr;
                if (!f)
                    continue;
                if (!m_filter->matches(c, ds->withDisplayRow(row, [f] { return f->value(); })))
                    return false;
            }
            return true;
        };
    }
    // The sort keys reach the tree only when some key field cannot be sorted by the store;
    // otherwise an empty list is passed and the data set's own order stands. The last argument is
    // true only while an insert started from the new-item row is still pending.
    tree.build(ds, groupKeys, gridSide ? allKeys : QList<GroupTree::Key>(), accept,
               m_insertingNewItem && ds->state() == DataSetState::Insert);
    // Summaries are worked out on the new tree at once, so the rows and the summaries always come
    // from the same build.
    computeSummaries(tree);
}

void DBGrid::computeSummaries(GroupTree &tree) const
{
    const DataSet *ds = dataActive() ? dataSet() : nullptr;
    if (!ds)
        return;
    // One spec per column, in column order, so footerValue can look a column up by its index. A
    // column with no footer summary, or whose summary field is not found, keeps a
    // default-constructed spec.
    std::vector<GroupTree::SummarySpec> footer;
    for (GridColumn *c : columns()) {
        GroupTree::SummarySpec summary;
        if (showFooter() && c->summaryFooterType() != SummaryKind::None) {
            // An empty summary field name means the column's own field. A named field the data set
            // lacks turns the summary off.
            summary.field = c->summaryFooterField().isEmpty() ? c->field() : ds->findField(c->summaryFooterField());
            summary.kind = summary.field ? c->summaryFooterType() : SummaryKind::None;
        }
        footer.push_back(summary);
    }
    std::vector<GroupTree::SummarySpec> groups;
    // One spec per summary group item, in item order, matching the index that groupSummaryValue
    // gets from indexOf. Specs stay default while row footers are off or the tree has no group
    // levels. An item's own field name wins over its column's field.
    for (const SummaryGroup::Item &item : m_summaryGroup->items()) {
        GroupTree::SummarySpec summary;
        if (m_showRowFooter && item.kind != SummaryKind::None && tree.levelCount() > 0) {
            const GridColumn *c = columnByName(item.columnName);
            summary.field = !item.fieldName.isEmpty() ? ds->findField(item.fieldName) : (c ? c->field() : nullptr);
            summary.kind = summary.field ? item.kind : SummaryKind::None;
        }
        groups.push_back(summary);
    }
    tree.computeSummaries(ds, footer, groups);
}

void DBGrid::recomputeSummaries()
{
    // Only the summaries are redone, on the current tree; rows, groups and expansion are left as
    // they are.
    computeSummaries(m_model->tree());
    refreshFooter();
    treeView()->viewport()->update();
}

void DBGrid::applyPending(int what)
{
    // The group panel reloads for binding, sort or group changes before the base class applies
    // them.
    if (what & (ColumnBinding | ColumnSort | ColumnGroup))
        m_panel->reload();
    DBTreeListControl::applyPending(what);
}

void DBGrid::dataStateChanged()
{
    // Whichever way the data set leaves Insert state, the insert no longer belongs to the new-item
    // row, so the flag is dropped before the base class reacts.
    if (m_insertingNewItem && (!dataActive() || dataSet()->state() != DataSetState::Insert))
        m_insertingNewItem = false;
    DBTreeListControl::dataStateChanged();
}

void DBGrid::rowsRebuilt()
{
    // Expand arrows at the top level are shown only when there are group levels.
    treeView()->setRootIsDecorated(m_model->tree().levelCount() > 0);
    restoreExpansion();
    m_panel->reload();
}

// ---- groups -------------------------------------------------------------------------------------------

QModelIndex DBGrid::groupNode(int group) const
{
    return m_model->nodeOfGroup(group);
}

QString DBGrid::groupValueText(int group) const
{
    const GroupTree &tree = m_model->tree();
    if (group < 0 || group >= tree.groupCount() || !dataActive())
        return QString();
    const GroupTree::Group &g = tree.group(group);
    // The group's level indexes groupedColumns, which gives the column grouped at that level;
    // value() yields null for a level past the end of the list.
    const GridColumn *c = groupedColumns().value(g.level);
    if (!c || !c->field())
        return QString();
    // Every record in a group belongs to it by its group value, so the group's first record stands
    // for all of them.
    const int row = tree.displayRow(g.first);
    // Text columns go through recordData, so the group shows the same text as the cells. Other
    // kinds use the field's display text read at that row.
    if (c->kind() == GridColumn::Kind::Text)
        return recordData(row, c, Qt::DisplayRole).toString();
    const Field *f = c->field();
    return dataSet()->withDisplayRow(row, [f] { return f->displayText(); });
}

QString DBGrid::groupRowText(int group) const
{
    const GroupTree &tree = m_model->tree();
    if (group < 0 || group >= tree.groupCount())
        return QString();
    const GroupTree::Group &g = tree.group(group);
    const GridColumn *c = groupedColumns().value(g.level);
    // A column captioned City, grouped at a value shown as Paris with 12 records, gives City :
    // Paris (12).
    return QStringLiteral("%1 : %2 (%3)").arg(c ? c->caption() : QString(), groupValueText(group), QString::number(g.count));
}

QString DBGrid::groupPath(int group) const
{
    QStringList parts;
    // Follows parent links up to the top, prepending each value text, so the path reads from the
    // top group down. For example, Europe above Paris gives Europe, U+001F, Paris.
    for (int g = group; g >= 0; g = m_model->tree().group(g).parent)
        parts.prepend(groupValueText(g));
    return parts.join(QChar(0x1f));
}

void DBGrid::restoreExpansion()
{
    // Nothing is remembered after fullCollapse, so every group stays collapsed.
    if (m_expanded.isEmpty())
        return;
    const GroupTree &tree = m_model->tree();
    for (int g = 0; g < tree.groupCount(); ++g) {
        const GroupTree::Group &grp = tree.group(g);
        // A group under a collapsed parent is left closed even when its path is remembered. The
        // path stays in the set, ready for when the parent opens.
        if (grp.parent >= 0 && !treeView()->isExpanded(groupNode(grp.parent)))
            continue;
        if (m_expanded.contains(groupPath(g)))
            treeView()->setExpanded(groupNode(g), true);
    }
}

void DBGrid::fullExpand()
{
    const GroupTree &tree = m_model->tree();
    // Every current path is recorded first, so a later rebuild reopens every group; the base class
    // then expands the view.
    for (int g = 0; g < tree.groupCount(); ++g)
        m_expanded.insert(groupPath(g));
    DBTreeListControl::fullExpand();
}

void DBGrid::fullCollapse()
{
    // Forgetting every path stops restoreExpansion from reopening groups after the next rebuild.
    m_expanded.clear();
    DBTreeListControl::fullCollapse();
}

// ---- summaries ----------------------------------------------------------------------------------------

QVariant DBGrid::footerValue(const GridColumn *column) const
{
    if (!column || column->summaryFooterType() == SummaryKind::None)
        return QVariant();
    // The footer specs were built one per column, so the column's index selects its value.
    return m_model->tree().footerValue(column->index());
}

QString DBGrid::footerText(const GridColumn *column) const
{
    if (!column)
        return QString();
    return summaryText(column, column->summaryFooterType(), footerValue(column), column->summaryFooterFormat());
}

QVariant DBGrid::groupSummaryValue(int group, const GridColumn *column) const
{
    if (!column)
        return QVariant();
    // indexOf maps the column's object name to the item whose group spec computeSummaries built at
    // that same position.
    return m_model->tree().groupValue(group, m_summaryGroup->indexOf(column->objectName()));
}

QString DBGrid::groupFooterText(int group, const GridColumn *column) const
{
    if (!column)
        return QString();
    const SummaryGroup::Item *item = m_summaryGroup->itemOf(column->objectName());
    // A column with no summary group item shows an empty group-footer cell.
    if (!item)
        return QString();
    return summaryText(column, item->kind, groupSummaryValue(group, column), item->format);
}

// ---- nodes --------------------------------------------------------------------------------------------

QModelIndex DBGrid::nodeOfDisplayRow(int displayRow) const
{
    if (displayRow < 0)
        return QModelIndex();
    // The record being inserted from the new-item row is found at the new-item node.
    if (displayRow == newItemDisplayRow())
        return m_model->newItemNode();
    // Any other display row is mapped to its position in the tree's row order, then to the record
    // node at that position.
    return m_model->nodeOfPosition(m_model->tree().positionOfDisplayRow(displayRow));
}

int DBGrid::recordPosition(const QModelIndex &node) const
{
    // The new-item row counts as after the last record (rowCount). A group gives its first
    // record's position, which is also the number of records before it. Every other node goes
    // through positionOf, which gives -1 for footers and invalid nodes.
    switch (m_model->kindOf(node)) {
    case NodeKind::NewItem:
        return m_model->tree().rowCount();
    case NodeKind::Group: {
        // The records before the group.
        const int g = m_model->groupOf(node);
        return g < 0 ? -1 : m_model->tree().group(g).first;
    }
    default:
        return m_model->positionOf(node);
    }
}

int DBGrid::recordCount() const
{
    return m_model->tree().rowCount();
}

int DBGrid::newItemDisplayRow() const
{
    // Empty unless the pending insert came from the new-item row, that row is shown and the data
    // set is still inserting. In that case the inserted record is the data set's current display
    // row.
    if (!m_insertingNewItem || !showNewItemRow() || !dataActive() || dataSet()->state() != DataSetState::Insert)
        return -1;
    return dataSet()->displayRow();
}

bool DBGrid::setNewItemData(GridColumn *column, const QVariant &value, int role)
{
    if (!dataActive() || !column)
        return false;
    DataSet *ds = dataSet();
    // The first edit in an empty new-item row starts the insert. The flag is set before append, so
    // dataStateChanged, reacting to the append, finds it set together with Insert state and keeps
    // it. On a silent abort the method just returns false; other errors are also shown.
    if (newItemDisplayRow() < 0) {
        try {
            m_insertingNewItem = true;
            ds->append();
        } catch (const data::SilentAbort &) {
            m_insertingNewItem = false;
            return false;
        } catch (const qv::Exception &e) {
            m_insertingNewItem = false;
            showError(e.message());
            return false;
        }
        // The rows are rebuilt so that buildTree sees the pending insert.
        rebuildRows();
    }
    // The value goes to the current display row, which is the inserted record.
    return setRecordData(ds->displayRow(), column, value, role);
}

// ---- filter -------------------------------------------------------------------------------------------

bool DBGrid::showsFilterButtons() const
{
    return m_filter->active();
}

bool DBGrid::columnFiltered(const GridColumn *column) const
{
    return m_filter->active() && m_filter->conditionOf(column) != nullptr;
}

QStringList DBGrid::distinctTexts(const GridColumn *column, int limit) const
{
    QStringList texts;
    if (!dataActive() || !column || !column->field())
        return texts;
    QSet<QString> seen;
    const DataSet *ds = dataSet();
    const int rows = ds->displayRowCount();
    // Reads the data set's display rows in data set order, not the filtered tree, and stops after
    // limit distinct texts. With a cap, the list therefore holds the first texts met rather than
    // the first alphabetically; the case-insensitive sort comes afterwards.
    for (int r = 0; r < rows && seen.size() < limit; ++r) {
        const QString text = recordData(r, column, Qt::DisplayRole).toString();
        if (!seen.contains(text)) {
            seen.insert(text);
            texts.append(text);
        }
    }
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return texts;
}

void DBGrid::filterByText(GridColumn *column, const QString &text)
{
    if (!column || !dataActive())
        return;
    // An empty text keeps nullVariant as the condition value. Otherwise the value is that of the
    // first record whose cell shows the text, and it stays null when no record does.
    QVariant value = nullVariant();
    if (!text.isEmpty()) {
        const int rows = dataSet()->displayRowCount();
        for (int r = 0; r < rows; ++r) {
            if (recordData(r, column, Qt::DisplayRole).toString() == text) {
                value = recordData(r, column, Role::Value);
                break;
            }
        }
    }
    // Signals are blocked while the old conditions go and the new one comes, then a single changed
    // is emitted. The rows are thus rebuilt once, never with the column briefly unfiltered.
    QSignalBlocker block(m_filter);
    m_filter->removeConditions(column);
    m_filter->addCondition(column, GridFilter::Operator::Equal, text, value);
    block.unblock();
    emit m_filter->changed();
}

void DBGrid::filterButtonClicked(GridColumn *column, const QPoint &globalPos)
{
    QMenu menu(this);
    // The first action removes the column's conditions. Then comes one action per distinct text
    // that filters by that text, with the empty text given its own label.
    menu.addAction(QCoreApplication::translate("dbgrid", "(Все)"), this, [this, column] { m_filter->removeConditions(column); });
    menu.addSeparator();
    for (const QString &text : distinctTexts(column))
        menu.addAction(text.isEmpty() ? QCoreApplication::translate("dbgrid", "(Пустые)") : text, this, [this, column, text] { filterByText(column, text); });
    menu.exec(globalPos);
}

bool DBGrid::headerDropped(GridColumn *column, const QPoint &globalPos)
{
    // Returns false while the panel is hidden or when the drop lands outside it, leaving the drop
    // to the caller. Otherwise the column is grouped at the panel's slot under the drop's x.
    if (!m_showGroupPanel)
        return false;
    const QPoint p = m_panel->mapFromGlobal(globalPos);
    if (!m_panel->rect().contains(p))
        return false;
    groupByColumn(column, m_panel->dropIndexAt(p.x()));
    return true;
}

} // namespace qv::grid
