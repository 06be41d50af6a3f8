/*
 * Builds a tree of the instances of one base type that loads lazily from three database objects.
 * The top query fills the root's children and the child query fills any instance's children. The
 * stored procedure reports whether the type shows duplicates. Rebuild must come first: it sets
 * both query texts and adds the root, whose entry has IdInstance 0. After that, each expansion
 * passes through CanExpandNode, which reads a node's real children once and gives every child that
 * announces children a "virtual" placeholder. Every real node carries a TObjectEntry and
 * placeholders carry none, which is how loaded children are told apart from unloaded ones.
 */
#include "browse/tzrinstancetree.h"

#include "browse/metadataframelogic.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelistnode.h"
#include "platform/grid/treelist/treelistview.h"
#include "qel_common/basetypemodel/iconindexmap.h"
#include "shell/ui/hourglasscursor.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTreeView>

using qv::data::FieldType;
using qv::data::ParameterDirection;
using qv::grid::TreeListNode;

namespace {

// Unlocks the tree's update also when loading fails.
class InstanceTreeUpdateLock {
public:
    // Begin and end are paired by scope, so an exception from a query still ends the update.
    // Rebuild and LoadChildren each take one, and inside Rebuild the two nest.
    explicit InstanceTreeUpdateLock(qv::grid::TreeListControl *tree) : m_tree(tree) { m_tree->beginUpdate(); }
    ~InstanceTreeUpdateLock() { m_tree->endUpdate(); }
    InstanceTreeUpdateLock(const InstanceTreeUpdateLock &) = delete;
    InstanceTreeUpdateLock &operator=(const InstanceTreeUpdateLock &) = delete;

private:
    qv::grid::TreeListControl *m_tree;
};

} // namespace

TZRInstanceTree::TZRInstanceTree(QWidget *parent)
    : TreeList(parent), m_child(new qv::data::Query(this)), m_top(new qv::data::Query(this)),
      m_proc(new qv::data::StoredProc(this))
{
    m_child->setObjectName(QStringLiteral("qChild"));
    m_top->setObjectName(QStringLiteral("qTop"));
    m_proc->setObjectName(QStringLiteral("spTreeView"));
    m_child->setReadOnly(true);
    m_top->setReadOnly(true);
    m_proc->setProcedureName(QStringLiteral("sp_APP_SetBTTreeView"));
    // @ShowDuplicates is input-output so that GetShowDuplicates can read the flag back from the
    // procedure after execProc.
    m_proc->parameters().add(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParameterDirection::ReturnValue);
    m_proc->parameters().add(QStringLiteral("@IdBaseType"), FieldType::Integer);
    m_proc->parameters().add(QStringLiteral("@ShowDuplicates"), FieldType::Boolean, ParameterDirection::InputOutput);
    setShowHeader(false);
    createColumn(QString(), QStringLiteral("colName"));
    // Expanding a node first loads its children through CanExpandNode, and a deleted node has its
    // entry dropped.
    OnBeforeExpand = [this](TreeList *, TreeListNode *node, bool &allow) { CanExpandNode(node, allow); };
    OnDeletion = [](TreeList *, TreeListNode *node) { node->setData(QVariant()); };
}

TZRInstanceTree::~TZRInstanceTree() = default;

qv::data::Connection *TZRInstanceTree::Connection() const
{
    // The child query's connection stands for all three, since SetConnection gives the same one to
    // each.
    return m_child->connection();
}

void TZRInstanceTree::SetConnection(qv::data::Connection *Connection)
{
    m_child->setConnection(Connection);
    m_top->setConnection(Connection);
    m_proc->setConnection(Connection);
}

TObjectEntry TZRInstanceTree::EntryOf(const TreeListNode *Node)
{
    // A null node or a node without an entry yields the all-zero entry, which has the same
    // IdInstance 0 as the root; use HasEntry to tell them apart.
    return Node ? Node->data().value<TObjectEntry>() : TObjectEntry();
}

bool TZRInstanceTree::HasEntry(const TreeListNode *Node)
{
    // False for a placeholder and for any node whose data was cleared.
    return Node && Node->data().canConvert<TObjectEntry>() && Node->data().isValid();
}

void TZRInstanceTree::SetQuerySQL(qv::data::Query *Query, const QString &Text)
{
    // Assigns only a different text, so a Rebuild with an unchanged filter leaves the query's text
    // as it is.
    if (Query->sqlText() != Text)
        Query->setSqlText(Text);
}

bool TZRInstanceTree::GetShowDuplicates()
{
    // Rebuild calls this right after clearNodes, so there count() is 0 and the flag is always read
    // from the server. The input is nulled first so that only the procedure's output is read back.
    if (count() > 0)
        return m_showDuplicates;
    m_proc->parameters().paramByName(u"@IdBaseType")->setValue(idBaseType);
    m_proc->parameters().paramByName(u"@ShowDuplicates")->setValue(QVariant());
    m_proc->execProc();
    return m_proc->parameters().paramByName(u"@ShowDuplicates")->value().toBool();
}

void TZRInstanceTree::Rebuild()
{
    InstanceTreeUpdateLock lock(this);
    clearNodes();
    SetQuerySQL(m_child, InstanceTreeSql::ChildSql(AdditionalDataFilter));
    m_showDuplicates = GetShowDuplicates();
    SetQuerySQL(m_top, InstanceTreeSql::TopSql(AdditionalDataFilter, m_showDuplicates));
    TreeListNode *root = add();
    root->setValue(0, RootCaption);
    // An out-of-range RootIndex falls back to the defaults: with 5 images and RootIndex 7 (or -1),
    // the root gets DefImageIndex and DefSelectedIndex.
    if (!images().isEmpty()) {
        const bool inList = RootIndex >= 0 && RootIndex < images().size();
        root->setImageIndex(inList ? RootIndex : DefImageIndex);
        root->setSelectedIndex(inList ? RootIndex : DefSelectedIndex);
    }
    root->setData(QVariant::fromValue(TObjectEntry{0, idBaseType, true}));
    LoadChildren(root);
    // The expansion runs CanExpandNode, which gives each loaded child that announces children its
    // placeholder.
    expandNode(root, false);
}

void TZRInstanceTree::LoadChildren(TreeListNode *Node)
{
    if (!Node)
        return;
    HourglassCursor hourglass;
    InstanceTreeUpdateLock lock(this);
    // Deleting the children also removes a placeholder. At MaxLevel or deeper, the node is left
    // with no children at all.
    Node->deleteChildren();
    if (Node->level() >= MaxLevel)
        return;
    const TObjectEntry entry = EntryOf(Node);
    qv::data::Query *query = m_top;
    // Only the root (IdInstance 0) uses the top query, filtered by the tree's type; any other node
    // uses the child query with its own instance id.
    if (entry.IdInstance != 0) {
        query = m_child;
        query->parameters().paramByName(u"IdInstance")->setValue(entry.IdInstance);
    } else {
        query->parameters().paramByName(u"idBaseType")->setValue(idBaseType);
    }
    query->open();
    // Closes the query on every way out, including a missing required field, which fieldByName
    // reports.
    struct Closer {
        qv::data::Query *q;
        ~Closer() { q->close(); }
    } closer{query};
    const bool withImages = !images().isEmpty();
    const qv::data::Field *name = query->fieldByName(u"InstanceName");
    const qv::data::Field *id = query->fieldByName(u"IdInstance");
    const qv::data::Field *type = query->fieldByName(u"IdBaseType");
    const qv::data::Field *children = query->fieldByName(u"HasChildren");
    // The icon columns are optional, and findField may give null for them.
    const qv::data::Field *closed = query->findField(u"IconIndexClosed");
    const qv::data::Field *opened = query->findField(u"IconIndexOpened");
    for (query->first(); !query->eof(); query->next()) {
        TreeListNode *child = Node->addChild();
        child->setValue(0, name->asString());
        if (withImages) {
            // A missing field, a null value or an icon with no image (index below 0) falls back;
            // for example, a null IconIndexClosed gives DefImageIndex.
            auto image = [](const qv::data::Field *f, int fallback) {
                const int index = f && !f->isNull() ? GetIconImageIndex(f->asInteger()) : -1;
                return index < 0 ? fallback : index;
            };
            child->setImageIndex(image(closed, DefImageIndex));
            child->setSelectedIndex(image(opened, DefSelectedIndex));
        }
        // HasChildren is true only when the column holds exactly 1.
        child->setData(QVariant::fromValue(TObjectEntry{id->asInteger(), type->asInteger(), children->asInteger() == 1}));
    }
}

bool TZRInstanceTree::childrenLoaded(const TreeListNode *Node) const
{
    // Children count as loaded when the first one carries an entry, so a lone placeholder or no
    // children at all means not loaded.
    return Node->count() > 0 && HasEntry(Node->item(0));
}

void TZRInstanceTree::CanExpandNode(TreeListNode *Node, bool &Allow)
{
    // The counter restarts on each plain expand. Inside one recursive expand, the first ten
    // expansions proceed, and from the eleventh on each is refused.
    const bool recursive = inRecursiveExpand();
    if (!recursive)
        m_recursiveLoads = 0;
    else if (m_recursiveLoads >= MaxRecursiveLoads) {
        Allow = false;
        return;
    }
    try {
        if (!childrenLoaded(Node) && HasEntry(Node))
            LoadChildren(Node);
        for (int i = 0; i < Node->count(); ++i) {
            TreeListNode *child = Node->item(i);
            // The old children are cleared before the placeholder is added, so a child never gets
            // two. The placeholder gives the child an expander until it is first expanded.
            if (!childrenLoaded(child) && EntryOf(child).HasChildren) {
                child->deleteChildren();
                child->addPlaceholder(QStringLiteral("virtual"));
                child->setExpanded(false);
            }
        }
        // A load counts only once it has succeeded.
        if (recursive)
            ++m_recursiveLoads;
    } catch (...) {
        // A failed load refuses the expansion and passes the error on.
        Allow = false;
        throw;
    }
}

bool TZRInstanceTree::SelectInstance(int IdInstance)
{
    // Walks the loaded nodes depth-first in tree order: children are pushed last-first, so the
    // first child is popped first. Unloaded branches hold only placeholders, which have no entry
    // and never match.
    std::vector<TreeListNode *> stack;
    for (int i = count() - 1; i >= 0; --i)
        stack.push_back(item(i));
    while (!stack.empty()) {
        TreeListNode *n = stack.back();
        stack.pop_back();
        if (HasEntry(n) && EntryOf(n).IdInstance == IdInstance) {
            setFocusedTreeNode(n);
            treeView()->scrollTo(indexOf(n));
            treeView()->selectionModel()->select(indexOf(n), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            return true;
        }
        for (int i = n->count() - 1; i >= 0; --i)
            stack.push_back(n->item(i));
    }
    return false;
}

void TZRInstanceTree::keyReleaseEvent(QKeyEvent *event)
{
    TreeList::keyReleaseEvent(event);
    TreeListNode *node = focusedTreeNode();
    if (!node)
        return;
    // Runs after the base handling, on key release: Left collapses an expanded node and Right
    // expands a collapsed one.
    if (event->key() == Qt::Key_Left && node->expanded())
        node->setExpanded(false);
    else if (event->key() == Qt::Key_Right && !node->expanded())
        expandNode(node, false);
}

void TZRInstanceTree::resizeEvent(QResizeEvent *event)
{
    TreeList::resizeEvent(event);
    // For example, a width of 300 gives a column of 296, and a width of 100 gives the minimum of
    // 120.
    if (qv::grid::GridColumn *c = column(0))
        c->setWidth(std::max(120, width() - 4));
}
