/*
 * Holds the columns, options and view shared by the tree lists: a TreeListView with a GridHeader
 * over a ControlModel that a subclass supplies through setModel. requestApply collects column
 * changes as bits, and applyPending applies them either at once or, between beginUpdate and the
 * matching endUpdate, once at the end. syncHeader then pushes m_order, visibility and widths onto
 * the header, while m_syncingHeader keeps the header's own signals from writing back. Node
 * navigation walks the model in tree order through column 0. Errors go to OnError, then to a
 * handler shared by the process, then to a message box.
 */
#include "platform/grid/treelist/treelistcontrol.h"

#include "platform/grid/treelist/columncustomizebox.h"
#include "platform/grid/treelist/controlmodel.h"
#include "platform/grid/treelist/footerbar.h"
#include "platform/grid/treelist/griddelegate.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/gridheader.h"
#include "platform/grid/treelist/treelistview.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>
#include <QCoreApplication>

namespace qv::grid {

namespace {
// One handler for every control in the process, set by setDefaultErrorHandler; empty until set.
std::function<void(QWidget *, const QString &)> &defaultErrorHandler()
{
    static std::function<void(QWidget *, const QString &)> handler;
    return handler;
}

// The rows from the root down to the node, for ordering nodes in tree order.
QList<int> pathOf(QModelIndex node)
{
    // Lists compare element by element, so paths sort in tree order: [0, 2] before [1] before [1,
    // 0].
    QList<int> path;
    while (node.isValid()) {
        path.prepend(node.row());
        node = node.parent();
    }
    return path;
}
} // namespace

TreeListControl::TreeListControl(QWidget *parent) : QWidget(parent)
{
    // The default options; applyViewOptions at the end of the constructor turns them into view
    // settings.
    m_options = TreeListOption::Editing | TreeListOption::ColumnMoving | TreeListOption::CanInsert |
                TreeListOption::CanDelete | TreeListOption::CanNavigation | TreeListOption::LoadAllRecords |
                TreeListOption::AutoSort | TreeListOption::EnterShowEditor | TreeListOption::DragScroll;
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_view = new TreeListView(this);
    m_header = new GridHeader(this);
    m_view->setHeader(m_header);
    m_header->setSectionsClickable(true); // the view turns it off with its own sorting
    m_view->setItemDelegate(new GridDelegate(this, m_view));
    m_layout->addWidget(m_view);
    // Focus given to the control goes to the view.
    setFocusProxy(m_view);
    connect(m_header, &QHeaderView::sectionResized, this, &TreeListControl::headerSectionResized);
    connect(m_header, &QHeaderView::sectionMoved, this, [this] { headerSectionMoved(); });
    connect(m_header, &QHeaderView::sectionClicked, this,
            [this](int logical) { headerSectionClicked(logical, m_header->clickModifiers()); });
    // Runs last, once the view and the header it configures exist.
    applyViewOptions();
}

TreeListControl::~TreeListControl()
{
    releaseView();
}

void TreeListControl::releaseView()
{
    // The view goes first, so that nothing reaches the columns or the rows while it closes.
    delete m_view;
    m_view = nullptr;
}

QTreeView *TreeListControl::view() const
{
    return m_view;
}

QAbstractItemModel *TreeListControl::model() const
{
    return m_model;
}

FooterBar *TreeListControl::footerBar() const
{
    return m_view->footerBar();
}

void TreeListControl::setModel(ControlModel *model)
{
    m_model = model;
    m_view->setModel(model);
    // A reset makes the header's sections anew, so order, visibility and widths are pushed onto it
    // again.
    connect(model, &QAbstractItemModel::modelReset, this, &TreeListControl::syncHeader);
    syncHeader();
}

// ---- columns ------------------------------------------------------------------------------------------

GridColumn *TreeListControl::createColumn(const QString &fieldName, const QString &name)
{
    return addColumn(new GridColumn(this), fieldName, name);
}

GridColumn *TreeListControl::addColumn(GridColumn *c, const QString &fieldName, const QString &name)
{
    c->m_fieldName = fieldName;
    QString component = name;
    // Without a name, the control's object name plus the field name (or "Column") is tried, then
    // with 1, 2, ... appended until no column has it, compared without case. For a control "Grid"
    // and field "Name" this gives "GridName", then "GridName1".
    if (component.isEmpty()) {
        const QString base = objectName() + (fieldName.isEmpty() ? QStringLiteral("Column") : fieldName);
        component = base;
        for (int n = 1; columnByName(component); ++n)
            component = base + QString::number(n);
    }
    c->setObjectName(component);
    m_columns.append(c);
    m_order.append(c);
    // The model is rebuilt for the new column, either now or at the end of an update.
    requestApply(ColumnBinding);
    emit columnsChanged();
    return c;
}

void TreeListControl::removeColumn(GridColumn *column)
{
    // A column of another control is ignored.
    if (!m_columns.removeOne(column))
        return;
    m_order.removeOne(column);
    // The column no longer points at the control when it is deleted.
    column->m_control = nullptr;
    delete column;
    requestApply(ColumnBinding | ColumnSort | ColumnGroup | ColumnSummary);
    emit columnsChanged();
}

void TreeListControl::clearColumns()
{
    if (m_columns.isEmpty())
        return;
    // The lists are emptied before any column is deleted, so lookups during the deletions find no
    // columns.
    const QList<GridColumn *> old = m_columns;
    m_columns.clear();
    m_order.clear();
    for (GridColumn *c : old) {
        c->m_control = nullptr;
        delete c;
    }
    requestApply(ColumnBinding | ColumnSort | ColumnGroup | ColumnSummary);
    emit columnsChanged();
}

GridColumn *TreeListControl::columnByName(const QString &name) const
{
    for (GridColumn *c : m_columns) {
        // Names are compared without case.
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

GridColumn *TreeListControl::columnByFieldName(const QString &fieldName) const
{
    for (GridColumn *c : m_columns) {
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

QList<GridColumn *> TreeListControl::visibleColumns() const
{
    QList<GridColumn *> result;
    // m_order is the display order, so visible columns come left to right.
    for (GridColumn *c : m_order) {
        if (c->visible())
            result.append(c);
    }
    return result;
}

int TreeListControl::visibleColumnCount() const
{
    return static_cast<int>(std::count_if(m_order.begin(), m_order.end(), [](GridColumn *c) { return c->visible(); }));
}

GridColumn *TreeListControl::visibleColumn(int index) const
{
    // value() gives nullptr when there is no visible column at that index.
    return visibleColumns().value(index);
}

void TreeListControl::moveColumn(GridColumn *column, int visibleIndex)
{
    if (!m_order.contains(column))
        return;
    m_order.removeOne(column);
    // visibleIndex counts visible columns after the moved one is taken out, and the column goes
    // before the one found there; hidden columns keep their places. For A, B (hidden), C, D,
    // moving D to 1 gives A, B, D, C. An index out of range puts it last.
    const QList<GridColumn *> visible = visibleColumns();
    if (visibleIndex < 0 || visibleIndex >= visible.size())
        m_order.append(column);
    else
        m_order.insert(m_order.indexOf(visible[visibleIndex]), column);
    requestApply(ColumnLayout);
    emit columnsChanged();
}

GridColumn *TreeListControl::focusedColumn() const
{
    const QModelIndex current = m_view->currentIndex();
    // The current cell's column wins; without a current cell, the column remembered from the last
    // focus change or from setFocusedColumn is used.
    GridColumn *c = current.isValid() ? column(current.column()) : m_focusedColumn.data();
    if (c && c->visible())
        return c;
    // A hidden column falls back to the first visible one, which is nullptr when there is none.
    return visibleColumn(0);
}

void TreeListControl::setFocusedColumn(GridColumn *column)
{
    if (!column || !m_model)
        return;
    // Remembered even without a current cell, so focusedColumn returns it until a cell becomes
    // current.
    m_focusedColumn = column;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    // Moves within the current row only.
    m_view->setCurrentIndex(current.siblingAtColumn(column->index()));
}

// ---- sorting and grouping -----------------------------------------------------------------------------

QList<GridColumn *> TreeListControl::sortedColumns() const
{
    QList<GridColumn *> result;
    for (GridColumn *c : m_columns) {
        if (c->sorted() != SortOrder::None)
            result.append(c);
    }
    // Stable, so equal sort indexes keep their column order.
    std::stable_sort(result.begin(), result.end(), [](GridColumn *a, GridColumn *b) { return a->m_sortIndex < b->m_sortIndex; });
    return result;
}

void TreeListControl::renumberSort()
{
    // Compacts the indexes to 0, 1, 2, ... in their present order.
    const QList<GridColumn *> sorted = sortedColumns();
    for (qsizetype i = 0; i < sorted.size(); ++i)
        sorted[i]->m_sortIndex = static_cast<int>(i);
}

void TreeListControl::sortByColumn(GridColumn *column, SortOrder order, bool add)
{
    if (!column || !m_columns.contains(column))
        return;
    if (!add) {
        for (GridColumn *c : m_columns) {
            // Without add, every other sort is dropped except those of grouped columns.
            if (c != column && c->groupIndex() < 0 && c->m_sorted != SortOrder::None) {
                c->m_sorted = SortOrder::None;
                c->m_sortIndex = -1;
            }
        }
    }
    if (order == SortOrder::None && column->groupIndex() >= 0)
        order = SortOrder::Ascending; // grouped columns stay ordered
    if (column->m_sorted == SortOrder::None && order != SortOrder::None)
        column->m_sortIndex = static_cast<int>(m_columns.size()); // after the others, renumbered below
    column->m_sorted = order;
    if (order == SortOrder::None)
        column->m_sortIndex = -1;
    // With A at 0 and B at 1 among four columns, adding C gives it 4, which renumbering makes 2.
    renumberSort();
    m_header->viewport()->update();
    // Applied through requestApply, so inside an update the rows are sorted once, at endUpdate.
    requestApply(ColumnSort);
    emit sortingChanged();
}

void TreeListControl::clearSorting()
{
    for (GridColumn *c : m_columns) {
        // Grouped columns keep their order.
        if (c->groupIndex() < 0) {
            c->m_sorted = SortOrder::None;
            c->m_sortIndex = -1;
        }
    }
    renumberSort();
    m_header->viewport()->update();
    requestApply(ColumnSort);
    emit sortingChanged();
}

void TreeListControl::groupByColumn(GridColumn *column, int index)
{
    if (!canGroup() || !column || !m_columns.contains(column))
        return;
    QList<GridColumn *> groups = groupedColumns();
    groups.removeOne(column);
    // The column is out of the grouping while its new place is found; a negative index leaves it
    // out, with its sort kept.
    column->m_groupIndex = -1;
    if (index >= 0) {
        // An index past the end appends: with two other groups, index 5 puts the column third.
        groups.insert(qMin(static_cast<qsizetype>(index), groups.size()), column);
        // A newly grouped column that is not sorted is sorted ascending, after the other sorts.
        if (column->m_sorted == SortOrder::None) {
            column->m_sorted = SortOrder::Ascending;
            column->m_sortIndex = static_cast<int>(m_columns.size());
            renumberSort();
        }
    }
    // Group indexes are renumbered 0, 1, 2, ... by list position.
    for (qsizetype i = 0; i < groups.size(); ++i)
        groups[i]->m_groupIndex = static_cast<int>(i);
    m_header->viewport()->update();
    requestApply(ColumnGroup);
    emit sortingChanged();
}

QList<GridColumn *> TreeListControl::groupedColumns() const
{
    QList<GridColumn *> result;
    for (GridColumn *c : m_columns) {
        if (c->groupIndex() >= 0)
            result.append(c);
    }
    std::stable_sort(result.begin(), result.end(), [](GridColumn *a, GridColumn *b) { return a->groupIndex() < b->groupIndex(); });
    return result;
}

// ---- options ------------------------------------------------------------------------------------------

void TreeListControl::setOptions(TreeListOptions options)
{
    // Equal options do nothing, so no hook or signal fires.
    if (m_options == options)
        return;
    const TreeListOptions previous = m_options;
    m_options = options;
    applyViewOptions();
    // The subclass hears of the change with the old options, after the view has been updated.
    optionsChangedHook(previous);
    emit optionsChanged();
}

void TreeListControl::setOption(TreeListOption option, bool on)
{
    TreeListOptions o = m_options;
    o.setFlag(option, on);
    setOptions(o);
}

void TreeListControl::setEditOnDoubleClick(bool on)
{
    if (m_editOnDoubleClick == on)
        return;
    m_editOnDoubleClick = on;
    applyViewOptions();
}

void TreeListControl::applyViewOptions()
{
    if (testOption(TreeListOption::MultiSelect))
        m_view->setSelectionMode(testOption(TreeListOption::ExtMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                                            : QAbstractItemView::MultiSelection);
    else
        m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    QAbstractItemView::EditTriggers triggers = QAbstractItemView::NoEditTriggers;
    if (testOption(TreeListOption::Editing)) {
        triggers = QAbstractItemView::EditKeyPressed;
        if (m_editOnDoubleClick)
            triggers |= QAbstractItemView::DoubleClicked;
        // Typing starts an editor only when AutoSearch is off.
        if (!testOption(TreeListOption::AutoSearch))
            triggers |= QAbstractItemView::AnyKeyPressed;
        if (testOption(TreeListOption::ImmediateEditor))
            triggers |= QAbstractItemView::SelectedClicked;
    }
    m_view->setEditTriggers(triggers);
    // Rows share one height unless they grow with their text or preview text is shown; only then
    // must the view measure each row.
    const bool uniform = !testOption(TreeListOption::RowAutoHeight) &&
                         !(testOption(TreeListOption::Preview) && canShowPreview());
    if (m_view->uniformRowHeights() != uniform) {
        m_view->setUniformRowHeights(uniform);
    }
    m_view->setWordWrap(testOption(TreeListOption::RowAutoHeight));
    m_view->setIndicatorShown(testOption(TreeListOption::Indicator));
    m_header->setSectionsMovable(testOption(TreeListOption::ColumnMoving));
    m_view->setTabKeyNavigation(testOption(TreeListOption::TabThrough));
    m_view->setAutoScroll(testOption(TreeListOption::DragScroll));
    // Rows are laid out again (a walk over every row) only when something that decides their heights
    // may have changed; a reopened data set asks for its own layout through the model's reset.
    const RowLayoutKey key{m_options, m_previewLines, canShowPreview()};
    if (key != m_rowLayoutKey) {
        m_rowLayoutKey = key;
        m_view->doItemsLayout();
    }
    m_view->viewport()->update();
}

void TreeListControl::setShowHeader(bool on)
{
    m_showHeader = on;
    m_view->setHeaderHidden(!on);
    emit stateChanged();
}

void TreeListControl::setShowGrid(bool on)
{
    m_showGrid = on;
    m_view->viewport()->update();
    emit stateChanged();
}

void TreeListControl::setShowNewItemRow(bool on)
{
    m_showNewItemRow = on;
    emit stateChanged();
}

void TreeListControl::setShowFooter(bool on)
{
    if (m_showFooter == on)
        return;
    m_showFooter = on;
    m_view->setFooterShown(on);
    // The summaries are worked out again for the shown footer.
    requestApply(ColumnSummary);
    emit stateChanged();
}

void TreeListControl::setPreviewLines(int lines)
{
    m_previewLines = lines;
    // Preview lines decide row heights, so rows may be laid out again.
    applyViewOptions();
}

void TreeListControl::setImages(const QList<QIcon> &images)
{
    m_images = images;
    m_view->viewport()->update();
}

// ---- nodes --------------------------------------------------------------------------------------------

NodeKind TreeListControl::nodeKind(const QModelIndex &node) const
{
    const QVariant v = node.data(Role::Kind);
    // A row without a kind is a data row.
    return v.isValid() ? static_cast<NodeKind>(v.toInt()) : NodeKind::Data;
}

int TreeListControl::topNodeCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

QModelIndex TreeListControl::topNode(int index) const
{
    return m_model && index >= 0 && index < m_model->rowCount() ? m_model->index(index, 0) : QModelIndex();
}

int TreeListControl::childCount(const QModelIndex &node) const
{
    // Children hang off the first column, so any cell of the node asks through its column 0
    // sibling.
    return m_model && node.isValid() ? m_model->rowCount(node.siblingAtColumn(0)) : 0;
}

QModelIndex TreeListControl::childNode(const QModelIndex &node, int index) const
{
    return m_model ? m_model->index(index, 0, node.siblingAtColumn(0)) : QModelIndex();
}

QModelIndex TreeListControl::parentNode(const QModelIndex &node) const
{
    return node.parent();
}

QModelIndex TreeListControl::focusedNode() const
{
    const QModelIndex current = m_view->currentIndex();
    // The node is given as its column 0 index, whatever cell is current.
    return current.isValid() ? current.siblingAtColumn(0) : QModelIndex();
}

void TreeListControl::setFocusedNode(const QModelIndex &node)
{
    // An invalid node clears the current cell.
    if (!node.isValid()) {
        m_view->setCurrentIndex(QModelIndex());
        return;
    }
    const GridColumn *c = focusedColumn();
    // The focused column is kept on the new node, and its row becomes the only selection.
    const QModelIndex cellIndex = node.siblingAtColumn(c ? c->index() : 0);
    m_view->selectionModel()->setCurrentIndex(cellIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(cellIndex);
}

QModelIndex TreeListControl::nextNode(const QModelIndex &node) const
{
    if (!node.isValid() || !m_model)
        return QModelIndex();
    QModelIndex n = node.siblingAtColumn(0);
    // Tree order over every node, expanded or not. The result is the first child, else the next
    // sibling of the node or of the nearest ancestor that has one; after the last node, an invalid
    // index.
    if (m_model->rowCount(n) > 0)
        return m_model->index(0, 0, n);
    while (n.isValid()) {
        const QModelIndex parent = n.parent();
        if (n.row() + 1 < m_model->rowCount(parent))
            return m_model->index(n.row() + 1, 0, parent);
        n = parent;
    }
    return QModelIndex();
}

QModelIndex TreeListControl::prevNode(const QModelIndex &node) const
{
    if (!node.isValid() || !m_model)
        return QModelIndex();
    const QModelIndex n = node.siblingAtColumn(0);
    // A first child is preceded by its parent; the first top node gives the invalid root.
    if (n.row() == 0)
        return n.parent();
    // Otherwise the result is the deepest last descendant of the previous sibling.
    QModelIndex p = m_model->index(n.row() - 1, 0, n.parent());
    for (int count = m_model->rowCount(p); count > 0; count = m_model->rowCount(p))
        p = m_model->index(count - 1, 0, p);
    return p;
}

QModelIndex TreeListControl::lastVisibleNode() const
{
    QModelIndex n = topNode(topNodeCount() - 1);
    // Descends only through expanded nodes, so this is the last row the view shows; lastNode
    // ignores expansion.
    while (n.isValid() && m_view->isExpanded(n) && m_model->rowCount(n) > 0)
        n = m_model->index(m_model->rowCount(n) - 1, 0, n);
    return n;
}

QModelIndex TreeListControl::lastNode() const
{
    QModelIndex n = topNode(topNodeCount() - 1);
    while (n.isValid() && m_model->rowCount(n) > 0)
        n = m_model->index(m_model->rowCount(n) - 1, 0, n);
    return n;
}

QModelIndex TreeListControl::cell(const QModelIndex &node, const GridColumn *column) const
{
    return node.isValid() && column ? node.siblingAtColumn(column->index()) : QModelIndex();
}

QString TreeListControl::cellText(const QModelIndex &node, const GridColumn *column) const
{
    return cell(node, column).data(Qt::DisplayRole).toString();
}

QVariant TreeListControl::cellValue(const QModelIndex &node, const GridColumn *column) const
{
    return cell(node, column).data(Role::Value);
}

bool TreeListControl::isExpanded(const QModelIndex &node) const
{
    return m_view->isExpanded(node.siblingAtColumn(0));
}

void TreeListControl::setExpanded(const QModelIndex &node, bool on)
{
    m_view->setExpanded(node.siblingAtColumn(0), on);
}

void TreeListControl::fullExpand()
{
    beginUpdate();
    m_view->expandAll();
    endUpdate();
}

void TreeListControl::fullCollapse()
{
    beginUpdate();
    m_view->collapseAll();
    endUpdate();
}

bool TreeListControl::selectionBlock(QModelIndex &parent, int &top, int &bottom) const
{
    const QItemSelectionModel *model = m_view->selectionModel();
    if (!model)
        return false;
    const QItemSelection selection = model->selection(); // a copy: hold it while its range is read
    if (selection.size() != 1)
        return false;
    const QItemSelectionRange &range = selection.constFirst();
    // Only a single block of whole rows qualifies, running from the leftmost to the rightmost
    // column of its parent.
    if (!range.isValid() || range.left() != 0 || range.right() != range.model()->columnCount(range.parent()) - 1)
        return false;
    parent = range.parent();
    top = range.top();
    bottom = range.bottom();
    return true;
}

int TreeListControl::selectedNodeCount() const
{
    QModelIndex parent;
    int top = 0, bottom = -1;
    // Without such a block the full list is built; with one, the rows are counted in place.
    if (!selectionBlock(parent, top, bottom))
        return static_cast<int>(selectedNodes().size());
    const QAbstractItemModel *model = m_view->model();
    int count = 0;
    for (int row = top; row <= bottom; ++row) {
        const NodeKind kind = nodeKind(model->index(row, 0, parent));
        if (kind != NodeKind::Group && kind != NodeKind::GroupFooter)
            ++count;
    }
    // A block of group rows alone counts as the focused node, as selectedNodes would return it.
    return count > 0 ? count : (focusedNode().isValid() ? 1 : 0);
}

QList<QModelIndex> TreeListControl::selectedNodes() const
{
    QList<QModelIndex> nodes = m_view->selectionModel() ? m_view->selectionModel()->selectedRows(0) : QList<QModelIndex>();
    // Group and group footer rows are not data nodes.
    nodes.removeIf([this](const QModelIndex &n) { return nodeKind(n) == NodeKind::Group || nodeKind(n) == NodeKind::GroupFooter; });
    if (nodes.isEmpty()) {
        if (focusedNode().isValid())
            nodes.append(focusedNode());
        return nodes;
    }
    // Rows come back in selection order; sorting by pathOf puts them in tree order.
    if (nodes.size() > 1) {
        std::vector<std::pair<QList<int>, QModelIndex>> keyed;
        keyed.reserve(static_cast<std::size_t>(nodes.size()));
        for (const QModelIndex &n : nodes)
            keyed.emplace_back(pathOf(n), n);
        std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        nodes.clear();
        for (const auto &k : keyed)
            nodes.append(k.second);
    }
    return nodes;
}

bool TreeListControl::isEditing() const
{
    return m_view->isEditing();
}

void TreeListControl::postEditor()
{
    m_view->postEditor();
}

int TreeListControl::recordPosition(const QModelIndex &node) const
{
    const QModelIndex target = node.siblingAtColumn(0);
    int position = 0;
    // Counts the data nodes before the target in tree order over every node, expanded or not. For
    // top nodes A (with one child) and B, B is at 2. Returns -1 when the target is not found.
    for (QModelIndex n = topNode(0); n.isValid(); n = nextNode(n)) {
        if (n == target)
            return position;
        const NodeKind k = nodeKind(n);
        if (k != NodeKind::Group && k != NodeKind::GroupFooter)
            ++position;
    }
    return -1;
}

int TreeListControl::recordCount() const
{
    int count = 0;
    for (QModelIndex n = topNode(0); n.isValid(); n = nextNode(n)) {
        const NodeKind k = nodeKind(n);
        if (k != NodeKind::Group && k != NodeKind::GroupFooter)
            ++count;
    }
    return count;
}

QString TreeListControl::previewText(const QModelIndex &node) const
{
    return node.siblingAtColumn(0).data(Role::Preview).toString();
}

QString TreeListControl::footerText(const GridColumn *column) const
{
    Q_UNUSED(column);
    return QString();
}

// ---- updates ------------------------------------------------------------------------------------------

void TreeListControl::beginUpdate()
{
    // Calls nest; only the outermost one stops painting.
    if (m_updateCount++ == 0)
        m_view->setUpdatesEnabled(false);
}

void TreeListControl::endUpdate()
{
    // An unmatched end is ignored; only the outermost end applies the collected changes and
    // paints.
    if (m_updateCount == 0 || --m_updateCount > 0)
        return;
    // Cleared before applying, so requests made during the apply are collected afresh.
    const int pending = m_pending;
    m_pending = 0;
    if (pending != 0)
        applyPending(pending);
    m_view->setUpdatesEnabled(true);
    m_view->viewport()->update();
}

void TreeListControl::requestApply(int what)
{
    // Inside an update the bits only accumulate.
    m_pending |= what;
    if (m_updateCount > 0)
        return;
    const int pending = m_pending;
    m_pending = 0;
    applyPending(pending);
}

void TreeListControl::applyPending(int what)
{
    // The model is rebuilt before sorting or grouping, so they work on the new columns.
    if (what & ColumnBinding)
        columnsReset();
    // When both are asked for, only applyGrouping runs.
    if (what & ColumnGroup)
        applyGrouping();
    else if (what & ColumnSort)
        applySorting();
    if (what & ColumnSummary)
        summariesChanged();
    // Header work runs only for changes that affect the header; the customize box reloads for
    // layout, binding or appearance, not for width.
    if (what & (ColumnLayout | ColumnWidth | ColumnAppearance | ColumnBinding)) {
        syncHeader();
        if (m_customizeBox && (what & (ColumnLayout | ColumnBinding | ColumnAppearance)))
            m_customizeBox->reload();
    }
    m_view->viewport()->update();
    refreshFooter();
}

void TreeListControl::columnsReset()
{
    if (m_model)
        m_model->rebuild();
}

void TreeListControl::columnChanged(GridColumn *column, int what)
{
    Q_UNUSED(column);
    requestApply(what);
}

void TreeListControl::syncHeader()
{
    // The flag keeps a re-entrant call out and makes the header's resize and move handlers ignore
    // the changes made here.
    if (!m_model || m_syncingHeader)
        return;
    m_syncingHeader = true;
    const int count = m_header->count();
    for (qsizetype v = 0; v < m_order.size(); ++v) {
        // Moves each column's section to its place in m_order; a column without a section in range
        // is skipped.
        const int logical = m_order[v]->index();
        if (logical < 0 || logical >= count)
            continue;
        const int from = m_header->visualIndex(logical);
        if (from != v)
            m_header->moveSection(from, static_cast<int>(v));
    }
    for (GridColumn *c : m_columns) {
        const int logical = c->index();
        if (logical >= count)
            continue;
        m_header->setSectionHidden(logical, !c->visible());
        if (c->visible() && m_header->sectionSize(logical) != c->width())
            m_header->resizeSection(logical, c->width());
    }
    // The tree (indentation, expand buttons) is drawn in the first visible column.
    if (GridColumn *first = visibleColumn(0))
        m_view->setTreePosition(first->index());
    m_syncingHeader = false;
    m_header->viewport()->update();
}

void TreeListControl::refreshFooter()
{
    if (m_showFooter)
        m_view->updateFooter();
}

void TreeListControl::headerSectionResized(int logical, int oldSize, int newSize)
{
    Q_UNUSED(oldSize);
    if (m_syncingHeader)
        return;
    GridColumn *c = column(logical);
    // A size of zero or less is not stored as the width.
    if (!c || newSize <= 0)
        return;
    c->m_width = newSize;
    refreshFooter();
    // Wrapped text changes height with width, so rows are laid out again.
    if (testOption(TreeListOption::RowAutoHeight))
        m_view->doItemsLayout();
}

void TreeListControl::headerSectionMoved()
{
    if (m_syncingHeader)
        return;
    // The new order is read from the header left to right; it replaces m_order only when every
    // column is found.
    QList<GridColumn *> order;
    for (int v = 0; v < m_header->count(); ++v) {
        if (GridColumn *c = column(m_header->logicalIndex(v)))
            order.append(c);
    }
    if (order.size() == m_order.size())
        m_order = order;
    if (GridColumn *first = visibleColumn(0))
        m_view->setTreePosition(first->index());
    refreshFooter();
    m_view->viewport()->update();
    if (m_customizeBox)
        m_customizeBox->reload();
    emit columnsChanged();
}

void TreeListControl::headerSectionClicked(int logical, Qt::KeyboardModifiers modifiers)
{
    // The release that ends a section drag is not taken as a sort click.
    if (m_header->endingDrag() || !testOption(TreeListOption::AutoSort))
        return;
    GridColumn *c = column(logical);
    if (!c)
        return;
    if (OnColumnSorting) {
        bool allow = true;
        OnColumnSorting(this, c, allow);
        if (!allow)
            return;
    }
    // Ctrl removes this column's sort and keeps the others; a grouped column stays ascending.
    if (modifiers & Qt::ControlModifier) {
        sortByColumn(c, SortOrder::None, true);
        return;
    }
    // Ascending turns descending, and descending or unsorted turns ascending. Shift adds to the
    // sorts, while a plain click replaces them.
    const SortOrder order = c->sorted() == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending;
    sortByColumn(c, order, (modifiers & Qt::ShiftModifier) != 0);
}

void TreeListControl::currentNodeChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The column is remembered for focusedColumn when no cell is current.
    if (current.isValid())
        m_focusedColumn = column(current.column());
    if (current.column() != previous.column())
        emit focusedColumnChanged();
    if (current.siblingAtColumn(0) != previous.siblingAtColumn(0))
        emit focusedNodeChanged();
}

bool TreeListControl::handleKey(QKeyEvent *event)
{
    // Only unmodified Left and Right are handled, and only on a data row without RowSelect;
    // returning false leaves the key to the view.
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && event->modifiers() == Qt::NoModifier) {
        const QModelIndex node = focusedNode();
        if (!node.isValid() || nodeKind(node) != NodeKind::Data || testOption(TreeListOption::RowSelect))
            return false;
        // With VertThrough the move wraps to the next or previous row at the row's end.
        if (testOption(TreeListOption::VertThrough))
            return moveThroughCells(event->key() == Qt::Key_Right);
        const QList<GridColumn *> visible = visibleColumns();
        const int at = static_cast<int>(visible.indexOf(focusedColumn()));
        const int to = at + (event->key() == Qt::Key_Left ? -1 : 1);
        // At the first or last visible column the key is passed on.
        if (at < 0 || to < 0 || to >= visible.size())
            return false;
        setFocusedColumn(visible[to]);
        m_view->scrollTo(m_view->currentIndex());
        return true;
    }
    return false;
}

bool TreeListControl::moveThroughCells(bool forward)
{
    const QModelIndex node = focusedNode();
    const QList<GridColumn *> visible = visibleColumns();
    if (!node.isValid() || visible.isEmpty())
        return false;
    const int at = static_cast<int>(visible.indexOf(focusedColumn()));
    const int to = at + (forward ? 1 : -1);
    // Moves within the row while a neighbouring column exists; with RowSelect it always moves to
    // another row.
    if (at >= 0 && to >= 0 && to < visible.size() && !testOption(TreeListOption::RowSelect)) {
        setFocusedColumn(visible[to]);
        m_view->scrollTo(m_view->currentIndex());
        return true;
    }
    // Group and footer rows are skipped; a move past either end of the tree returns false.
    QModelIndex other = forward ? nextNode(node) : prevNode(node);
    while (other.isValid() && nodeKind(other) != NodeKind::Data)
        other = forward ? nextNode(other) : prevNode(other);
    if (!other.isValid())
        return false;
    setFocusedNode(other);
    // Forward enters the row at its first visible column, backward at its last.
    setFocusedColumn(forward ? visible.first() : visible.last());
    m_view->scrollTo(m_view->currentIndex());
    return true;
}

void TreeListControl::expandSubtree(const QModelIndex &node)
{
    // Expands through the view alone; TreeList overrides this to ask its hooks.
    m_view->expandRecursively(node);
}

// ---- painting -----------------------------------------------------------------------------------------

void TreeListControl::paintSpecialRow(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    const NodeKind kind = nodeKind(index);
    const int level = index.data(Role::GroupLevel).toInt();
    const int indent = m_view->indentation();
    const GridColumn *first = visibleColumn(0);
    // x0 is where the first visible column starts in the viewport; without one, the scrolled left
    // edge.
    const int x0 = first ? m_header->sectionViewportPosition(first->index()) : -m_view->horizontalScrollBar()->value();
    // The row spans the whole viewport width, not just the rect it was given.
    const QRect row(0, rect.top(), m_view->viewport()->width(), rect.height());
    painter->save();
    const QColor line = palette().color(QPalette::Mid);
    if (kind == NodeKind::Group) {
        // The focused group row is drawn highlighted only while the view has focus; without focus
        // it gets a dotted frame instead.
        const bool current = m_view->currentIndex().isValid() && m_view->currentIndex().siblingAtColumn(0) == index.siblingAtColumn(0);
        painter->fillRect(row, current && m_view->hasFocus() ? palette().color(QPalette::Highlight)
                                                              : palette().color(QPalette::Button));
        QStyleOption branch;
        // The expand sign sits one indentation per group level in from x0, and the text starts one
        // indentation further.
        branch.rect = QRect(x0 + level * indent, rect.top(), indent, rect.height());
        branch.palette = palette();
        branch.state = QStyle::State_Item | QStyle::State_Children | QStyle::State_Enabled;
        if (m_view->isExpanded(index.siblingAtColumn(0)))
            branch.state |= QStyle::State_Open;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, m_view);
        QFont bold = painter->font();
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(current && m_view->hasFocus() ? palette().color(QPalette::HighlightedText)
                                                      : palette().color(QPalette::ButtonText));
        const QRect textRect(x0 + (level + 1) * indent + 2, rect.top(), qMax(0, row.width() - (level + 1) * indent - x0), rect.height());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, index.siblingAtColumn(0).data(Qt::DisplayRole).toString());
        if (current && !m_view->hasFocus()) {
            painter->setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
            painter->drawRect(row.adjusted(0, 0, -1, -1));
        }
    } else {
        // Other special rows show each visible column's text in a framed box; empty cells stay
        // blank.
        painter->fillRect(row, palette().color(QPalette::Window));
        painter->setPen(palette().color(QPalette::Text));
        for (GridColumn *c : visibleColumns()) {
            const QString text = index.siblingAtColumn(c->index()).data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            const int x = m_header->sectionViewportPosition(c->index());
            const int w = m_header->sectionSize(c->index());
            const QRect cellRect(x + 1, rect.top() + 1, w - 2, rect.height() - 2);
            painter->fillRect(cellRect, palette().color(QPalette::Base));
            painter->setPen(line);
            painter->drawRect(cellRect.adjusted(0, 0, -1, -1));
            painter->setPen(palette().color(QPalette::Text));
            const QRect textRect = cellRect.adjusted(3, 0, -3, 0);
            painter->drawText(textRect, int(c->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                              painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
        }
    }
    // Every special row ends with a line along its bottom.
    painter->setPen(line);
    painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    painter->restore();
}

int TreeListControl::cellWidthHint(const QModelIndex &index, const GridColumn *column) const
{
    // 10 pixels of padding around the text; a check box or icon adds 20.
    int width = fontMetrics().horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 10;
    if (column->kind() == GridColumn::Kind::Check || index.data(Qt::DecorationRole).isValid())
        width += 20;
    return width;
}

void TreeListControl::applyBestFit(GridColumn *column)
{
    // Without a column, every visible column is fitted.
    const QList<GridColumn *> targets = column ? QList<GridColumn *>{column} : visibleColumns();
    constexpr int SampleRows = 1000;
    // Inside one update, the width changes are applied together at the end.
    beginUpdate();
    for (GridColumn *c : targets) {
        // The header's own contents give the smallest width.
        int width = m_header->sectionSizeFromContents(c->index()).width();
        int seen = 0;
        // At most 1000 data nodes are measured, in tree order over every node, expanded or not.
        for (QModelIndex n = topNode(0); n.isValid() && seen < SampleRows; n = nextNode(n)) {
            if (nodeKind(n) != NodeKind::Data)
                continue;
            int indent = 0;
            // The first visible column holds the tree, so its cells add one indentation per
            // ancestor, plus one when the root is decorated: with an indentation of 20, a node
            // with two ancestors adds 60.
            if (c == visibleColumn(0)) {
                for (QModelIndex p = n.parent(); p.isValid(); p = p.parent())
                    indent += m_view->indentation();
                if (m_view->rootIsDecorated())
                    indent += m_view->indentation();
            }
            width = qMax(width, cellWidthHint(cell(n, c), c) + indent);
            ++seen;
        }
        // With the footer shown, its text plus 16 pixels counts too.
        if (m_showFooter)
            width = qMax(width, fontMetrics().horizontalAdvance(footerText(c)) + 16);
        // The width is capped at 600.
        c->setWidth(qMin(width, 600));
    }
    endUpdate();
}

void TreeListControl::columnsCustomize()
{
    // Made once and kept; later calls show and raise the same box.
    if (!m_customizeBox)
        m_customizeBox = new ColumnCustomizeBox(this);
    m_customizeBox->show();
    m_customizeBox->raise();
}

// ---- errors -------------------------------------------------------------------------------------------

void TreeListControl::setDefaultErrorHandler(std::function<void(QWidget *, const QString &)> handler)
{
    defaultErrorHandler() = std::move(handler);
}

void TreeListControl::showError(const QString &message)
{
    // The control's own OnError comes first, then the handler shared by all controls, then a
    // message box.
    if (OnError) {
        OnError(this, message);
        return;
    }
    if (defaultErrorHandler()) {
        defaultErrorHandler()(this, message);
        return;
    }
    QMessageBox::critical(this, QCoreApplication::translate("treelistcontrol", "Ошибка"), message);
}

} // namespace qv::grid
