/*
 * Keeps a two-level tree of check nodes for choosing target connections. Each node's data holds a
 * target index (MainConnection for the main one), or nothing for a group node, and carriesTarget
 * tells the two apart. A user toggle reaches valueChanged through the model's dataChanged signal.
 * applyValue then sets every node of the same target, or, for a group, the group and every target
 * below it. recomputeParent then works out the ticked, unticked or grey state of the groups.
 * m_updating is raised around every programmatic change so that the dataChanged signals it causes
 * do not re-enter valueChanged.
 */
#include "qel_common/sqleditor/tfmtargetconns.h"

#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistmodel.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/sqleditor/tsqltargets.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QCoreApplication>

using namespace qv::grid;

const QString TfmTargetConns::Checked = QStringLiteral("1");
const QString TfmTargetConns::Unchecked = QStringLiteral("0");

namespace {

constexpr int CheckColumn = 0;
constexpr int NameColumn = 1;
constexpr int ConnectionColumn = 2;

// BuildTree never calls setData on group nodes, so only those have invalid data. The main node
// carries -1.
bool carriesTarget(const TreeListNode *node)
{
    return node->data().isValid();
}

} // namespace

// A Tool window, using Tahoma at the widget's current point size.
TfmTargetConns::TfmTargetConns(QWidget *owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("fmTargetConns"));
    setWindowTitle(QCoreApplication::translate("tfmtargetconns", "Подключения"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(font().pointSize());
    setFont(f);
    resize(360, 420);

    Tree = new TreeList(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setOptions(TreeListOption::Editing | TreeListOption::ImmediateEditor | TreeListOption::AutoSort |
                     TreeListOption::RowSelect);
    // Columns are created in the order check, name, connection, which is the order the
    // CheckColumn, NameColumn and ConnectionColumn indexes rely on.
    GridColumn *check = Tree->createColumn(QString(), QStringLiteral("colCheck"));
    check->setCaption(QString());
    check->setKind(GridColumn::Kind::Check);
    check->setValueChecked(Checked);
    check->setValueUnchecked(Unchecked);
    check->setWidth(51);
    GridColumn *name = Tree->createColumn(QString(), QStringLiteral("colName"));
    name->setCaption(QCoreApplication::translate("tfmtargetconns", "Источник"));
    name->setWidth(264);
    name->setReadOnly(true);
    GridColumn *connection = Tree->createColumn(QString(), QStringLiteral("colConnection"));
    connection->setCaption(QCoreApplication::translate("tfmtargetconns", "Подключение"));
    connection->setVisible(false);
    connection->setReadOnly(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Tree);

    // The check column's toggles arrive as changed node values.
    connect(Tree->treeModel(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &) {
                // Changes made by the code itself are ignored here. Without this check, applyValue
                // would re-enter itself through the model signal.
                if (m_updating)
                    return;
                if (TreeListNode *node = Tree->nodeOf(topLeft))
                    valueChanged(node);
            });
}

bool TfmTargetConns::event(QEvent *event)
{
    // Hides on losing activation while still passing the event on. The ticks stay, since hiding
    // does not rebuild the tree.
    if (event->type() == QEvent::WindowDeactivate)
        hide();
    return QWidget::event(event);
}

void TfmTargetConns::ShowWindow()
{
    if (QWidget *owner = parentWidget()) {
        const QRect area = owner->window()->geometry();
        move(area.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

// Visits top-level nodes and their direct children only, which covers the whole tree because
// BuildTree makes at most two levels.
template <class F> void TfmTargetConns::forEachNode(F &&f) const
{
    for (int i = 0; i < Tree->count(); ++i) {
        TreeListNode *top = Tree->item(i);
        f(top);
        for (int j = 0; j < top->count(); ++j)
            f(top->item(j));
    }
}

void TfmTargetConns::ClearTree()
{
    // Raised so that clearing does not reach valueChanged through dataChanged.
    m_updating = true;
    Tree->clearNodes();
    m_updating = false;
}

void TfmTargetConns::BuildTree(const TSqlTargets &targets)
{
    m_updating = true;
    Tree->beginUpdate();
    Tree->clearNodes();
    // The main connection always comes first and starts ticked. All other nodes start unticked.
    TreeListNode *main = Tree->add();
    main->setValue(CheckColumn, Checked);
    main->setValue(NameColumn, QCoreApplication::translate("tfmtargetconns", "<Основная>"));
    main->setData(MainConnection);

    // Marks which target indexes were placed under a group, so the loop below lists only the rest
    // at top level.
    QList<bool> grouped(targets.count(), false);
    for (const TSqlTargets::Group &g : targets.groups()) {
        TreeListNode *group = Tree->add();
        group->setValue(CheckColumn, Unchecked);
        group->setValue(NameColumn, g.name);
        // A group's members are target names separated by semicolons. Names that indexOf cannot
        // find are skipped.
        for (const QString &part : g.members.split(u';')) {
            const int index = targets.indexOf(part);
            if (index < 0)
                continue;
            // A target named in two groups gets a child node in each, both carrying the same
            // index. For example, group A "x;y" and group B "y" give y two nodes.
            TreeListNode *node = group->addChild();
            node->setValue(CheckColumn, Unchecked);
            node->setValue(NameColumn, targets.name(index));
            node->setValue(ConnectionColumn, targets.connectionString(index));
            node->setData(index);
            grouped[index] = true;
        }
    }
    // Targets in no group follow the groups as top-level nodes.
    for (int index = 0; index < targets.count(); ++index) {
        if (grouped[index])
            continue;
        TreeListNode *node = Tree->add();
        node->setValue(CheckColumn, Unchecked);
        node->setValue(NameColumn, targets.name(index));
        node->setValue(ConnectionColumn, targets.connectionString(index));
        node->setData(index);
    }
    Tree->endUpdate();
    m_updating = false;
}

TreeListNode *TfmTargetConns::NodeOfTarget(int index) const
{
    TreeListNode *found = nullptr;
    forEachNode([&](TreeListNode *n) {
        // The first match in visiting order wins: a top-level node, then its children, before the
        // next top-level node.
        if (!found && carriesTarget(n) && n->data().toInt() == index)
            found = n;
    });
    return found;
}

TreeListNode *TfmTargetConns::GroupNode(const QString &name) const
{
    for (int i = 0; i < Tree->count(); ++i) {
        TreeListNode *top = Tree->item(i);
        // Only nodes without a target count as groups. With duplicate names, the first one wins.
        if (!carriesTarget(top) && top->text(NameColumn) == name)
            return top;
    }
    return nullptr;
}

bool TfmTargetConns::IsTargetChecked(int index) const
{
    const TreeListNode *node = NodeOfTarget(index);
    return node && node->text(CheckColumn) == Checked;
}

void TfmTargetConns::SetChecked(TreeListNode *node, bool on)
{
    if (!node)
        return;
    m_updating = true;
    applyValue(node, on ? Checked : Unchecked);
    m_updating = false;
}

void TfmTargetConns::valueChanged(TreeListNode *node)
{
    const QString value = node->text(CheckColumn);
    // Only "1" or "0" go further. The empty grey value, or any other text, is ignored.
    if (value != Checked && value != Unchecked)
        return;
    m_updating = true;
    applyValue(node, value);
    m_updating = false;
}

void TfmTargetConns::applyValue(TreeListNode *node, const QString &value)
{
    // A target node updates every node of that target. A group sets its own value and then every
    // target below it.
    if (carriesTarget(node)) {
        setTargetValue(node->data().toInt(), value);
        return;
    }
    node->setValue(CheckColumn, value);
    // Each child's target is set everywhere it appears, so groups sharing that target are also
    // worked out again.
    for (int i = 0; i < node->count(); ++i)
        setTargetValue(node->item(i)->data().toInt(), value);
}

void TfmTargetConns::setTargetValue(int index, const QString &value)
{
    QList<TreeListNode *> nodes;
    forEachNode([&](TreeListNode *n) {
        if (carriesTarget(n) && n->data().toInt() == index)
            nodes.append(n);
    });
    for (TreeListNode *n : nodes) {
        n->setValue(CheckColumn, value);
        recomputeParent(n);
    }
}

void TfmTargetConns::recomputeParent(TreeListNode *node)
{
    TreeListNode *parent = node->parent();
    // Top-level nodes have no parent, and childless groups have nothing to compare, so both are
    // left alone.
    if (!parent || parent->count() == 0)
        return;
    const QString first = parent->item(0)->text(CheckColumn);
    bool same = true;
    for (int i = 1; i < parent->count(); ++i)
        same = same && parent->item(i)->text(CheckColumn) == first;
    // For example, children "1", "0", "1" give the group an empty (grey) value, while "1", "1"
    // give "1".
    parent->setValue(CheckColumn, same ? first : QString());
}
