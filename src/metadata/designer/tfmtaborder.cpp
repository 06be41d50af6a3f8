/*
 * Edits the tab order of a window's nested windowed controls as a tree whose sibling order is the
 * order being edited. Fill mirrors the controls into tree items, each holding its control in
 * Qt::UserRole, and sorts every level by the current tab order. The up, down and auto actions only
 * rearrange items, and Apply writes each item's sibling position back as its control's tab order.
 * EditTabOrder runs that sequence and applies only after the dialog is accepted.
 */
#include "metadata/designer/tfmtaborder.h"

#include "platform/component/classregistry.h"
#include "platform/controls/wincontrol.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMetaProperty>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

std::function<int(TfmTabOrder &)> &tabOrderExecHandler()
{
    static std::function<int(TfmTabOrder &)> handler;
    return handler;
}

// Reorders one level and then recurses into each child. The children are detached, sorted and
// reattached; stable_sort keeps equal keys in their previous order, and each child is expanded so
// the whole tree stays visible.
void tabOrderSortLevel(QTreeWidgetItem *Parent, const std::function<bool(qv::Control *, qv::Control *)> &Less)
{
    QList<QTreeWidgetItem *> children = Parent->takeChildren();
    std::stable_sort(children.begin(), children.end(), [&Less](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        return Less(TfmTabOrder::ControlOf(a), TfmTabOrder::ControlOf(b));
    });
    Parent->addChildren(children);
    for (QTreeWidgetItem *child : children) {
        child->setExpanded(true);
        tabOrderSortLevel(child, Less);
    }
}

} // namespace

// Only properties declared with a QString type are read, so a same-named property of another type
// is ignored. For a control whose Caption is empty and whose FieldName is "Price", the result is
// "Price {" followed by the name, ": ", the registered class name and "}". The widget's text
// property is used only as a fallback and is cut to 255 characters.
QString DescribeControl(qv::Control *Control)
{
    QString text;
    for (const char *name : {"Caption", "FieldName", "DataField", "AttribAlias", "Text"}) {
        const int index = Control->metaObject()->indexOfProperty(name);
        if (index < 0 || Control->metaObject()->property(index).metaType().id() != QMetaType::QString)
            continue;
        text = Control->property(name).toString();
        if (!text.isEmpty())
            break;
    }
    if (text.isEmpty() && Control->widget()) {
        const QVariant windowText = Control->widget()->property("text");
        if (windowText.metaType().id() == QMetaType::QString)
            text = windowText.toString().left(255);
    }
    const QString id = Control->name() + QStringLiteral(": ") + qv::ClassRegistry::className(*Control->metaObject());
    return text.isEmpty() ? id : text + QStringLiteral(" {") + id + u'}';
}

TfmTabOrder::TfmTabOrder(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfmTabOrder"));
    setWindowTitle(tr("Порядок элементов управления"));
    resize(460, 420);
    auto *layout = new QHBoxLayout(this);
    tvControls = new QTreeWidget(this);
    tvControls->setObjectName(QStringLiteral("tvControls"));
    tvControls->setHeaderHidden(true);
    tvControls->setColumnCount(1);
    layout->addWidget(tvControls, 1);
    auto *buttons = new QVBoxLayout;
    auto button = [this, buttons](const QString &Caption, const char *Name) {
        auto *b = new QPushButton(Caption, this);
        b->setObjectName(QString::fromLatin1(Name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btUp = button(tr("Переместить выше"), "btUp");
    btDown = button(tr("Переместить ниже"), "btDown");
    btAuto = button(tr("Авто"), "btAuto");
    buttons->addStretch(1);
    btOk = button(tr("OK"), "btOk");
    btOk->setDefault(true);
    btCancel = button(tr("Отмена"), "btCancel");
    layout->addLayout(buttons);
    connect(btUp, &QPushButton::clicked, this, &TfmTabOrder::MoveUp);
    connect(btDown, &QPushButton::clicked, this, &TfmTabOrder::MoveDown);
    connect(btAuto, &QPushButton::clicked, this, &TfmTabOrder::AutoOrder);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *up = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up), this);
    connect(up, &QShortcut::activated, this, [this] {
        if (btUp->isEnabled())
            MoveUp();
    });
    auto *down = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down), this);
    connect(down, &QShortcut::activated, this, [this] {
        if (btDown->isEnabled())
            MoveDown();
    });
    connect(tvControls, &QTreeWidget::currentItemChanged, this, &TfmTabOrder::UpdateButtons);
    UpdateButtons();
}

// Items carry their control as a QObject pointer in column 0; a null item gives null.
qv::Control *TfmTabOrder::ControlOf(const QTreeWidgetItem *Node)
{
    return Node ? static_cast<qv::Control *>(Node->data(0, Qt::UserRole).value<QObject *>()) : nullptr;
}

// Only children that are WinControl instances and report isWindowed get a node, and a skipped
// control's descendants are not visited either. Each node is created before its own children are
// added beneath it.
void TfmTabOrder::addChildren(qv::WinControl *Parent, QTreeWidgetItem *Node)
{
    for (qv::Control *control : Parent->controls()) {
        auto *windowed = qobject_cast<qv::WinControl *>(control);
        if (!windowed || !control->isWindowed())
            continue;
        qv::Component *owner = control->owner();
        if (owner != m_root && (!m_root->owner() || owner != m_root->owner()))
            continue;
        auto *item = new QTreeWidgetItem(Node, {DescribeControl(control)});
        item->setData(0, Qt::UserRole, QVariant::fromValue<QObject *>(control));
        addChildren(windowed, item);
    }
}

void TfmTabOrder::Fill(qv::WinControl *Root)
{
    // Stored first because addChildren compares owners against it.
    m_root = Root;
    tvControls->clear();
    if (!Root)
        return;
    addChildren(Root, tvControls->invisibleRootItem());
    // Sorting by the stored tab order makes the tree start in the current order, so Apply changes
    // nothing unless items are moved.
    tabOrderSortLevel(tvControls->invisibleRootItem(), [](qv::Control *a, qv::Control *b) {
        return static_cast<qv::WinControl *>(a)->tabOrder() < static_cast<qv::WinControl *>(b)->tabOrder();
    });
    if (tvControls->topLevelItemCount() > 0)
        tvControls->setCurrentItem(tvControls->topLevelItem(0));
    UpdateButtons();
}

void TfmTabOrder::UpdateButtons()
{
    QTreeWidgetItem *node = tvControls->currentItem();
    // Top-level items have no parent(), so the invisible root stands in; with no current item both
    // buttons are disabled. For the first of three siblings, index 0 disables Up and enables Down.
    QTreeWidgetItem *parent = node ? (node->parent() ? node->parent() : tvControls->invisibleRootItem()) : nullptr;
    const int index = parent ? parent->indexOfChild(node) : -1;
    btUp->setEnabled(node && index > 0);
    btDown->setEnabled(node && index >= 0 && index < parent->childCount() - 1);
}

void TfmTabOrder::MoveUp()
{
    QTreeWidgetItem *node = tvControls->currentItem();
    if (!node)
        return;
    QTreeWidgetItem *parent = node->parent() ? node->parent() : tvControls->invisibleRootItem();
    const int index = parent->indexOfChild(node);
    if (index <= 0)
        return;
    // Taking the item out of its parent loses its expanded state in the view, so that state is
    // saved and restored, and the item is made current again.
    const bool expanded = node->isExpanded();
    parent->takeChild(index);
    parent->insertChild(index - 1, node);
    node->setExpanded(expanded);
    tvControls->setCurrentItem(node);
    UpdateButtons();
}

void TfmTabOrder::MoveDown()
{
    QTreeWidgetItem *node = tvControls->currentItem();
    if (!node)
        return;
    QTreeWidgetItem *parent = node->parent() ? node->parent() : tvControls->invisibleRootItem();
    const int index = parent->indexOfChild(node);
    // Down is allowed only above the last sibling: with three siblings, index 2 stops here.
    if (index < 0 || index >= parent->childCount() - 1)
        return;
    const bool expanded = node->isExpanded();
    parent->takeChild(index);
    parent->insertChild(index + 1, node);
    node->setExpanded(expanded);
    tvControls->setCurrentItem(node);
    UpdateButtons();
}

void TfmTabOrder::AutoOrder()
{
    QTreeWidgetItem *current = tvControls->currentItem();
    // A control whose bottom edge is higher comes first, and equal bottoms fall back to the left
    // edge. For example, bottoms of 30 and 25 put the second control first whatever their left
    // edges are.
    tabOrderSortLevel(tvControls->invisibleRootItem(), [](qv::Control *a, qv::Control *b) {
        const int bottomA = a->top() + a->height();
        const int bottomB = b->top() + b->height();
        return bottomA != bottomB ? bottomA < bottomB : a->left() < b->left();
    });
    // Reattaching items during sorting can change the current item, so the previous one is
    // restored.
    if (current)
        tvControls->setCurrentItem(current);
    UpdateButtons();
}

bool TfmTabOrder::Apply()
{
    bool changed = false;
    // Depth-first walk: the i-th child of any item, top-level items included, gets tab order i,
    // and only values that differ are written.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *parent) {
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem *node = parent->child(i);
            auto *control = static_cast<qv::WinControl *>(ControlOf(node));
            if (control && control->tabOrder() != i) {
                control->setTabOrder(i);
                changed = true;
            }
            walk(node);
        }
    };
    walk(tvControls->invisibleRootItem());
    return changed;
}

void SetTabOrderExecHandler(std::function<int(TfmTabOrder &Dialog)> Handler)
{
    tabOrderExecHandler() = std::move(Handler);
}

bool EditTabOrder(qv::WinControl *Root)
{
    TfmTabOrder dialog(QApplication::activeWindow());
    dialog.Fill(Root);
    const int result = tabOrderExecHandler() ? tabOrderExecHandler()(dialog) : dialog.exec();
    // The && skips Apply on cancel, so rejected edits never reach the controls; an accepted dialog
    // with no moves also returns false.
    return result == QDialog::Accepted && dialog.Apply();
}
