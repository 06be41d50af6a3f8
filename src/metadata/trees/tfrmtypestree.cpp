/*
 * Builds a lazily loaded metadata tree from one query. Reload opens the query, and readRows copies
 * every row once into m_rows and indexes the rows by parent IdItem and by a kind=id key. Only the
 * top-level rows become nodes at first. A node with rows below it or a related type gets a
 * placeholder child; expanding it replaces the placeholder through LoadChildren with nodes built
 * from the cached rows, without querying again. Each node's TTypeNodeInfo is allocated in
 * addNodeFromRow and freed by the OnDeletion handler. Reload records the focused path before
 * clearing and re-expands it afterwards.
 */
#include "metadata/trees/tfrmtypestree.h"

#include "metadata/trees/ttypenodeinfo.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelistnode.h"
#include "shell/ui/builtinimages.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/datamodule/ttreedragitem.h"

#include <QKeyEvent>
#include <QStyle>
#include <QTreeView>

using qv::grid::TreeListNode;

namespace {

// The nodes' data travels as a pointer inside the node's variant.
TTypeNodeInfo *infoOf(const TreeListNode *node)
{
    // A placeholder has an empty variant, so value<void *>() yields nullptr and the placeholder
    // reads as having no info.
    return node ? static_cast<TTypeNodeInfo *>(node->data().value<void *>()) : nullptr;
}

// Builds the key of m_rowOfItem: kind 'T' and id 5 give "T=5", and a null kind gives "=5".
QString typeTreeKey(QChar kind, int id)
{
    return (kind.isNull() ? QString() : QString(kind)) + u'=' + QString::number(id);
}

} // namespace

// The tree has one headerless, non-editable name column with whole-row selection. The handlers
// wire node deletion, lazy expansion, colouring, preview text and drag data to this tree's node
// infos.
TfrmTypesTree::TfrmTypesTree(QWidget *parent) : qv::grid::TreeList(parent), m_query(new qv::data::Query(this))
{
    m_query->setReadOnly(true);
    createColumn(QString(), QStringLiteral("colItemName"));
    setShowHeader(false);
    setOption(qv::grid::TreeListOption::Editing, false);
    setOption(qv::grid::TreeListOption::RowSelect, true);
    setStoresShowPreview(true);
    // Frees the node's info when the node is deleted, and clears the variant so the freed pointer
    // cannot be read again.
    OnDeletion = [](TreeList *, TreeListNode *node) {
        delete infoOf(node);
        node->setData(QVariant());
    };
    OnBeforeExpand = [this](TreeList *, TreeListNode *node, bool &allow) { expanding(node, allow); };
    // Checked-out items are painted red, or cyan while selected.
    OnGetCellColor = [this](TreeList *, TreeListNode *node, int, bool selected, QColor &color) {
        if (const TTypeNodeInfo *info = GetNodeInfo(node); info && info->IsCheckedOut)
            color = selected ? QColor(Qt::cyan) : QColor(Qt::red);
    };
    OnGetPreviewText = [this](TreeList *, TreeListNode *node, QString &text) {
        if (const TTypeNodeInfo *info = GetNodeInfo(node))
            text = info->ItemDescript;
    };
    // The drag item holds the node and only its loaded children. A placeholder child has no info
    // and is skipped, so an unexpanded node drags with no children.
    OnGetDragData = [this](TreeList *, TreeListNode *node, QMimeData *data) {
        const TTypeNodeInfo *info = GetNodeInfo(node);
        if (!info || !data)
            return;
        TTreeDragItem item{info->ItemType, info->DBId, node->text(0), {}};
        for (int i = 0; i < node->count(); ++i) {
            if (const TTypeNodeInfo *child = GetNodeInfo(node->item(i)))
                item.Children.append({child->ItemType, child->DBId, node->item(i)->text(0), {}});
        }
        SetTreeDragItem(*data, item);
    };
}

TfrmTypesTree::~TfrmTypesTree()
{
    // As the tree's own destructor does: the nodes give up their data while this tree is whole, and the
    // form around it, half gone, hears nothing of the current node moving.
    blockSignals(true);
    clearNodes();
}

// Closing the query means the new text takes effect on the next Reload; the nodes already shown
// stay until then.
void TfrmTypesTree::setSQL(const QString &Text)
{
    m_sql = Text;
    m_query->close();
    m_query->setSqlText(Text);
}

void TfrmTypesTree::setConnection(qv::data::Connection *Connection)
{
    m_connection = Connection;
    m_query->close();
    m_query->setConnection(Connection);
}

// Reloads only when the query is open, so setting the filter before the first Reload loads
// nothing.
void TfrmTypesTree::setShowEnabled(TShowEnabled Value)
{
    if (m_showEnabled == Value)
        return;
    m_showEnabled = Value;
    if (m_query->active())
        Reload();
}

TTypeNodeInfo *TfrmTypesTree::GetNodeInfo(const TreeListNode *Node) const
{
    return infoOf(Node);
}

// Any kind outside the five listed gets -1, which addNodeFromRow then uses as both the normal and
// the selected image.
int TfrmTypesTree::ImageOfKind(QChar ItemType)
{
    switch (ItemType.unicode()) {
    case 'G': return BuiltInImage::FolderGroup;
    case 'T': return BuiltInImage::BaseType;
    case 'B': return BuiltInImage::Properties;
    case 'D': return BuiltInImage::Related;
    case 'M': return BuiltInImage::MethodNode;
    default: return -1;
    }
}

void TfrmTypesTree::readRows()
{
    m_rows.clear();
    m_childRows.clear();
    m_rowOfItem.clear();
    // A missing column fails here with the data set's own error.
    const int cName = m_query->fieldByName(u"ItemName")->column();
    const int cType = m_query->fieldByName(u"ItemType")->column();
    const int cId = m_query->fieldByName(u"DBId")->column();
    const int cItem = m_query->fieldByName(u"IdItem")->column();
    const int cParent = m_query->fieldByName(u"IdParent")->column();
    const int cAlias = m_query->fieldByName(u"ItemAlias")->column();
    const int cDescript = m_query->fieldByName(u"ItemDescript")->column();
    const int cChecked = m_query->fieldByName(u"IsCheckedOut")->column();
    const int cEntry = m_query->fieldByName(u"DerivedEntry")->column();
    const int cDerived = m_query->fieldByName(u"IdDerivedType")->column();
    const qv::data::Field *enabled = m_query->findField(u"Enabled");
    m_hasEnabled = enabled != nullptr;
    const qv::data::Recordset &rows = m_query->recordset();
    const int count = rows.count();
    m_rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Row row;
        row.ItemName = rows.valueAt(i, cName).toString();
        row.ItemType = UpCaseFirstChar(rows.valueAt(i, cType).toString());
        row.DBId = rows.valueAt(i, cId).toInt();
        row.IdItem = rows.valueAt(i, cItem).toString();
        row.ItemAlias = rows.valueAt(i, cAlias).toString();
        row.ItemDescript = rows.valueAt(i, cDescript).toString();
        // Only the value 1 counts as checked out; Null or any other value reads as false.
        row.IsCheckedOut = rows.valueAt(i, cChecked).toInt() == 1;
        row.DerivedEntry = UpCaseFirstChar(rows.valueAt(i, cEntry).toString());
        // Without a derived entry, the related type id is forced to 0, so mayHaveChildren and
        // LoadChildren ignore the IdDerivedType column for that row.
        row.IdDerivedType = row.DerivedEntry.isNull() ? 0 : rows.valueAt(i, cDerived).toInt();
        if (enabled)
            row.Enabled = rows.valueAt(i, enabled->column());
        const QVariant parent = rows.valueAt(i, cParent);
        // The row's position in m_rows is taken before the push, so the child list refers to the
        // row about to be stored.
        const int index = static_cast<int>(m_rows.size());
        // The top level is kept under a key no IdItem has.
        m_childRows[qv::isNullOrEmpty(parent) ? QString() : parent.toString()].push_back(index);
        m_rows.push_back(std::move(row));
    }
    // The first row of each kind and id counts, as a search from the first row finds it.
    for (int i = count - 1; i >= 0; --i)
        m_rowOfItem.insert(typeTreeKey(m_rows[static_cast<std::size_t>(i)].ItemType, m_rows[static_cast<std::size_t>(i)].DBId), i);
}

// Creates the node under Parent, or at the top level when Parent is null. The new info belongs to
// the node until OnDeletion frees it. When OnGetKindImage is set, it replaces ImageOfKind for both
// images.
TreeListNode *TfrmTypesTree::addNodeFromRow(TreeListNode *Parent, const Row &row)
{
    TreeListNode *node = Parent ? Parent->addChild() : add();
    node->setValue(0, row.ItemName);
    node->setData(QVariant::fromValue<void *>(new TTypeNodeInfo(row.ItemType, row.DBId, row.IdItem, row.ItemAlias,
                                                                row.ItemDescript, row.IsCheckedOut, row.DerivedEntry,
                                                                row.IdDerivedType)));
    const int image = OnGetKindImage ? OnGetKindImage(row.ItemType) : ImageOfKind(row.ItemType);
    node->setImageIndex(image);
    node->setSelectedIndex(image);
    return node;
}

bool TfrmTypesTree::mayHaveChildren(const TTypeNodeInfo *Info) const
{
    // A node with no rows under its IdItem and no related type gets no placeholder, so it shows no
    // expand button.
    return Info && (Info->IdDerivedType >= 1 || m_childRows.contains(Info->IdItem));
}

bool TfrmTypesTree::childrenLoaded(const TreeListNode *Node) const
{
    // A node counts as loaded only when its first child is real. A node without children reads as
    // not loaded, so expanding it runs LoadChildren again.
    return Node->count() > 0 && !Node->item(0)->isPlaceholder();
}

void TfrmTypesTree::Reload()
{
    m_query->close();
    m_lastPath.clear();
    // Walks from the focused node up to the top and prepends each entry, so the top level's entry
    // ends up first, then each level below it down to the focused node.
    for (const TreeListNode *n = focusedTreeNode(); n; n = n->parent()) {
        if (const TTypeNodeInfo *info = GetNodeInfo(n))
            m_lastPath.prepend(info->PathEntry());
    }
    beginUpdate();
    // The guard ends the update on every way out of the method, an exception from open or readRows
    // included.
    struct EndUpdate {
        TfrmTypesTree *tree;
        ~EndUpdate() { tree->endUpdate(); }
    } endUpdate{this};
    clearNodes();
    m_rows.clear();
    m_childRows.clear();
    m_rowOfItem.clear();
    {
        HourglassCursor hourglass;
        m_query->open();
        readRows();
    }
    // A second column of check kind, when present, shows each top-level row's Enabled value.
    const qv::grid::GridColumn *check =
        columnCount() > 1 && column(1)->kind() == qv::grid::GridColumn::Kind::Check ? column(1) : nullptr;
    for (const int index : m_childRows.value(QString())) {
        const Row &row = m_rows[static_cast<std::size_t>(index)];
        // A Null "Enabled" reads as false: such a row is one of the disabled ones.
        const bool enabled = !qv::isNullOrEmpty(row.Enabled) && row.Enabled.toBool();
        // With seEnabled only rows whose Enabled is true pass; with seDisabled only false or Null
        // ones pass. Without an Enabled column, every row is dropped unless the filter is seAll.
        if (m_showEnabled != seAll && (!m_hasEnabled || enabled != (m_showEnabled == seEnabled)))
            continue;
        TreeListNode *node = addNodeFromRow(nullptr, row);
        if (m_hasEnabled && check)
            node->setValue(1, row.Enabled);
    }
    // Only the top level gets placeholders here; deeper levels get theirs when their parent
    // expands.
    for (int i = 0; i < count(); ++i) {
        if (mayHaveChildren(GetNodeInfo(item(i))))
            item(i)->addPlaceholder(QStringLiteral("virtual"));
    }
    // The focus is cleared first, so a recorded path that no longer exists leaves nothing focused.
    setFocusedNode(QModelIndex());
    // The path: each level's node is opened (which loads its children) and the search goes on below it.
    TreeListNode *found = nullptr;
    // whole stays true only when every entry is found; an empty path focuses nothing.
    bool whole = !m_lastPath.isEmpty();
    for (const QString &entry : m_lastPath) {
        TreeListNode *next = nullptr;
        const int n = found ? found->count() : count();
        for (int i = 0; i < n && !next; ++i) {
            TreeListNode *candidate = found ? found->item(i) : item(i);
            if (const TTypeNodeInfo *info = GetNodeInfo(candidate); info && info->PathEntry() == entry)
                next = candidate;
        }
        if (!next) {
            whole = false;
            break;
        }
        found = next;
        // Expanding runs expanding(), which loads the children that the next round of the search
        // looks through.
        expandNode(found, false);
    }
    if (whole && found) {
        setFocusedTreeNode(found);
        view()->scrollTo(indexOf(found));
    }
}

void TfrmTypesTree::LoadChildren(TreeListNode *Node)
{
    const TTypeNodeInfo *info = GetNodeInfo(Node);
    if (!info)
        return;
    HourglassCursor hourglass;
    beginUpdate();
    struct EndUpdate {
        TfrmTypesTree *tree;
        ~EndUpdate() { tree->endUpdate(); }
    } endUpdate{this};
    // Deleting first removes the placeholder and any earlier children, so reloading a node never
    // doubles its rows.
    Node->deleteChildren();
    // A related attribute gets its related type as first child, found through the kind=id index,
    // that is, the first row with that key. A key with no row adds nothing.
    if (info->IdDerivedType > 0) {
        const auto related = m_rowOfItem.constFind(typeTreeKey(info->DerivedEntry, info->IdDerivedType));
        if (related != m_rowOfItem.cend())
            addNodeFromRow(Node, m_rows[static_cast<std::size_t>(*related)]);
    }
    const auto children = m_childRows.constFind(info->IdItem);
    if (children != m_childRows.cend()) {
        for (const int index : *children)
            addNodeFromRow(Node, m_rows[static_cast<std::size_t>(index)]);
    }
}

void TfrmTypesTree::expanding(TreeListNode *Node, bool &Allow)
{
    // During a recursive expand, at most MaxRecursiveExpansions further nodes may open and the
    // rest are refused, because a related type can lead back to an ancestor. Any other expand
    // resets the count to 0.
    if (inRecursiveExpand()) {
        if (m_expandCount >= MaxRecursiveExpansions) {
            Allow = false;
            return;
        }
        ++m_expandCount;
    } else {
        m_expandCount = 0;
    }
    if (!childrenLoaded(Node))
        LoadChildren(Node);
    // Each child not yet loaded gets a fresh, collapsed placeholder, so it shows its button
    // without loading its subtree. A child with nothing below it ends up childless.
    for (int i = 0; i < Node->count(); ++i) {
        TreeListNode *child = Node->item(i);
        if (childrenLoaded(child))
            continue;
        child->deleteChildren();
        if (mayHaveChildren(GetNodeInfo(child))) {
            child->addPlaceholder(QStringLiteral("virtual"));
            child->setExpanded(false);
        }
    }
}

bool TfrmTypesTree::SelectItem(QChar ItemType, int DBId)
{
    // Walks only the nodes that exist, in tree order from the top, so an item under a parent never
    // expanded is not found.
    for (QModelIndex index = topNode(0); index.isValid(); index = nextNode(index)) {
        TreeListNode *node = nodeOf(index);
        if (const TTypeNodeInfo *info = GetNodeInfo(node); info && info->ItemType == ItemType && info->DBId == DBId) {
            setFocusedTreeNode(node);
            view()->scrollTo(indexOf(node));
            return true;
        }
    }
    return false;
}

bool TfrmTypesTree::handleKey(QKeyEvent *event)
{
    TreeListNode *node = focusedTreeNode();
    // Only unmodified Left and Right are handled here: Left collapses an open node, and Right
    // opens a closed node that has children (a placeholder counts). Every other key, and Left on a
    // closed node, goes to the tree's own handling.
    if (!node || event->modifiers() != Qt::NoModifier)
        return TreeList::handleKey(event);
    if (event->key() == Qt::Key_Left && node->expanded()) {
        node->setExpanded(false);
        return true;
    }
    if (event->key() == Qt::Key_Right && !node->expanded() && node->count() > 0) {
        expandNode(node, false);
        return true;
    }
    return TreeList::handleKey(event);
}

void TfrmTypesTree::resizeEvent(QResizeEvent *event)
{
    TreeList::resizeEvent(event);
    if (columnCount() == 1) {
        // Room for the vertical scroll bar is always left, so that no horizontal one appears with it.
        const int scroll = view()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view());
        // The width never drops below 50. Example: a 300-pixel view with a 15-pixel scroll bar and
        // a 1-pixel frame gives a column 283 wide.
        column(0)->setWidth(qMax(50, view()->width() - scroll - 2 * view()->frameWidth()));
    }
}
