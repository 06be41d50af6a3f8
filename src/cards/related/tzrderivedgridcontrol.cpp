/*
 * Builds a panel of a one-column tree list above a toolbar of add, delete, up, down and
 * full-screen buttons, and a grid control that keeps the base class's list of linked instances (id
 * and name) in step with the tree rows. Each edit changes the base value list first and then the
 * tree, and UpdateButtons then works out from the focused row and the row count which buttons are
 * enabled. Button clicks and Ctrl+key shortcuts lead to the same methods. Most methods reach the
 * tree through Panel(), so they need CreateControl to have run; the destructor detaches from the
 * tree before the base class destroys the panel.
 */
#include "cards/related/tzrderivedgridcontrol.h"

#include "cards/framework/zrbuttonicon.h"
#include "cards/related/zrremovelinks.h"
#include "platform/controls/tabsheet.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/keepwindow.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// The tree takes all spare height (stretch 1), while the toolbar keeps a fixed 26 pixels below it.
TZRDerivedGridPanel::TZRDerivedGridPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Tree = new qv::grid::TreeList(this);
    Tree->setObjectName(QStringLiteral("tlItems"));
    layout->addWidget(Tree, 1);
    ToolBar = new QWidget(this);
    ToolBar->setObjectName(QStringLiteral("pnlButtons"));
    ToolBar->setFixedHeight(26);
    layout->addWidget(ToolBar);
    // The toolbar has no layout, so buttons sit at fixed x positions: Add at 4 and Delete at 100
    // (90 wide each), then icon-only buttons 25 wide at 200, 230 and 260. A wider caption would
    // overlap the next button.
    btnAdd = ToolButton(ToolBar, tr("Добавить"), ZRButtonIcon(this, "list-add", QStyle::SP_FileDialogNewFolder), 4, 90,
                        tr("Добавить экземпляр (Ctrl+Ins)"));
    btnDelete = ToolButton(ToolBar, tr("Удалить"), ZRButtonIcon(this, "list-remove", QStyle::SP_TrashIcon), 100, 90,
                           tr("Удалить экземпляр (Ctrl+Del)"));
    btnUp = ToolButton(ToolBar, QString(), ZRButtonIcon(this, "go-up", QStyle::SP_ArrowUp), 200, 25,
                       tr("Переместить выше (Ctrl+Up)"));
    btnDown = ToolButton(ToolBar, QString(), ZRButtonIcon(this, "go-down", QStyle::SP_ArrowDown), 230, 25,
                         tr("Переместить ниже (Ctrl+Down)"));
    btnFull = ToolButton(ToolBar, QString(), ZRButtonIcon(this, "view-fullscreen", QStyle::SP_TitleBarMaxButton), 260,
                         25, tr("На весь экран"));
}

QToolButton *TZRDerivedGridPanel::ToolButton(QWidget *Bar, const QString &Text, const QIcon &Icon, int Left, int Width,
                                             const QString &Hint)
{
    auto *button = new QToolButton(Bar);
    button->setAutoRaise(true);
    button->setText(Text);
    button->setIcon(Icon);
    // An empty Text gives an icon-only button; every button is 25 high at y 1 inside the 26-pixel
    // bar.
    button->setToolButtonStyle(Text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button->setToolTip(Hint);
    button->setGeometry(Left, 1, Width, 25);
    return button;
}

TZRDerivedGridControl::TZRDerivedGridControl(qv::Component *owner) : TZRDerivedControl(owner)
{
}

TZRDerivedGridControl::~TZRDerivedGridControl()
{
    // The panel and its tree go with the base class, after this part is gone: what the tree signals or
    // filters while it is taken down reaches nothing of this part.
    if (qv::grid::TreeList *tree = Tree()) {
        disconnect(tree, nullptr, this, nullptr);
        // CreateControl installed this filter on both the view and its viewport, so both must be
        // removed.
        tree->view()->removeEventFilter(this);
        tree->view()->viewport()->removeEventFilter(this);
    }
}

TZRComponent::TControlClass TZRDerivedGridControl::GetControlClass() const
{
    // The base class creates a TZRDerivedGridPanel as Control(); Panel() casts it back.
    return &ControlClassOf<TZRDerivedGridPanel>;
}

TZRDerivedGridPanel *TZRDerivedGridControl::Panel() const
{
    // Null before the control is created, or if the control is of another class.
    return qobject_cast<TZRDerivedGridPanel *>(Control());
}

qv::grid::TreeList *TZRDerivedGridControl::Tree() const
{
    TZRDerivedGridPanel *panel = Panel();
    // Null whenever there is no panel yet, so callers that test it can run before CreateControl.
    return panel ? panel->Tree : nullptr;
}

void TZRDerivedGridControl::Initialize()
{
    TZRDerivedControl::Initialize();
    // The caption lives in the control (and on its tab), not in a label.
    FreeCaptionLabel();
    // Enforced once at initialisation: a smaller width grows to 250, and a larger one is kept.
    if (width() < 250)
        setWidth(250);
}

void TZRDerivedGridControl::CreateControl()
{
    TZRDerivedControl::CreateControl();
    TZRDerivedGridPanel *panel = Panel();
    qv::grid::TreeList *tree = panel->Tree;
    // One read-only column shows the name; each node's data holds the instance id (see AddValue),
    // and rows are flat with no expansion.
    qv::grid::GridColumn *column = tree->createColumn(QString(), QStringLiteral("colName"));
    column->setReadOnly(true);
    tree->setShowHeader(false);
    tree->setShowGrid(true);
    tree->setOption(qv::grid::TreeListOption::Editing, false);
    tree->setOption(qv::grid::TreeListOption::AutoSearch, true);
    tree->setOption(qv::grid::TreeListOption::RowSelect, true);
    // Applied here because SetMultiselect only stores the flag while there is no tree yet.
    tree->setOption(qv::grid::TreeListOption::MultiSelect, m_multiselect);
    tree->setOption(qv::grid::TreeListOption::ExtMultiSelect, m_multiselect);
    tree->view()->setRootIsDecorated(false);
    tree->view()->setItemsExpandable(false);
    tree->view()->setTextElideMode(Qt::ElideRight);
    tree->view()->header()->setStretchLastSection(true);
    tree->view()->installEventFilter(this);
    tree->view()->viewport()->installEventFilter(this);
    connect(tree, &qv::grid::TreeListControl::focusedNodeChanged, this, [this] { UpdateButtons(); });
    // Double-click and every toolbar action except full screen run through GuardedCall.
    connect(tree, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this] { GuardedCall([this] { OpenFocused(); }); });
    connect(panel->btnAdd, &QToolButton::clicked, this, [this] { GuardedCall([this] { AddLinks(); }); });
    connect(panel->btnDelete, &QToolButton::clicked, this, [this] { GuardedCall([this] { RemoveLinks(); }); });
    connect(panel->btnUp, &QToolButton::clicked, this, [this] { GuardedCall([this] { MoveFocused(-1); }); });
    connect(panel->btnDown, &QToolButton::clicked, this, [this] { GuardedCall([this] { MoveFocused(1); }); });
    connect(panel->btnFull, &QToolButton::clicked, this, [this] { Maximize(); });
    // Sets the first button state for the rows present at creation.
    UpdateButtons();
}

void TZRDerivedGridControl::SetMultiselect(bool Value)
{
    m_multiselect = Value;
    if (qv::grid::TreeList *tree = Tree()) {
        tree->setOption(qv::grid::TreeListOption::MultiSelect, Value);
        tree->setOption(qv::grid::TreeListOption::ExtMultiSelect, Value);
    }
}

QString TZRDerivedGridControl::GetCaption() const
{
    return m_caption;
}

void TZRDerivedGridControl::SetCaption(const QString &Value)
{
    m_caption = Value;
    // When the control sits on a tab sheet, the caption also becomes that tab's caption.
    if (auto *sheet = qobject_cast<qv::TabSheet *>(parentControl()))
        sheet->setCaption(Value);
}

bool TZRDerivedGridControl::GetReadOnly() const
{
    return m_readOnly;
}

void TZRDerivedGridControl::SetReadOnly(bool Value)
{
    TZRDerivedControl::SetReadOnly(Value);
    m_readOnly = Value;
    // Read-only hides the whole toolbar; eventFilter also checks GetReadOnly before it runs any
    // shortcut.
    if (TZRDerivedGridPanel *panel = Panel())
        panel->ToolBar->setVisible(!Value);
}

bool TZRDerivedGridControl::GetModified() const
{
    return m_modified;
}

void TZRDerivedGridControl::SetModified(bool Value)
{
    TZRDerivedControl::SetModified(Value);
    m_modified = Value;
}

void TZRDerivedGridControl::AddValue(int Id, const QString &Name)
{
    // Ids of zero or below are dropped: neither the base list nor the tree gets a row.
    if (Id <= 0)
        return;
    TZRDerivedControl::AddValue(Id, Name);
    // This needs the tree to exist, because Tree() is not checked here.
    qv::grid::TreeListNode *node = Tree()->add();
    node->setValue(0, Name);
    node->setData(Id);
    UpdateButtons();
}

void TZRDerivedGridControl::Delete(int Index)
{
    // The id is read before the base entry is deleted. Rows are scanned backwards so that deleting
    // one does not shift rows not yet visited.
    const int id = DerivedValue(Index);
    if (qv::grid::TreeList *tree = Tree()) {
        for (int i = tree->count() - 1; i >= 0; --i) {
            if (tree->item(i)->data().toInt() == id)
                tree->deleteNode(tree->item(i));
        }
    }
    TZRDerivedControl::Delete(Index);
    UpdateButtons();
}

qv::grid::TreeListNode *TZRDerivedGridControl::NodeOf(int Id) const
{
    qv::grid::TreeList *tree = Tree();
    // Linear search by id; null when there is no tree or no match.
    for (int i = 0; tree && i < tree->count(); ++i) {
        if (tree->item(i)->data().toInt() == Id)
            return tree->item(i);
    }
    return nullptr;
}

int TZRDerivedGridControl::FocusedIndex() const
{
    qv::grid::TreeList *tree = Tree();
    qv::grid::TreeListNode *node = tree ? tree->focusedTreeNode() : nullptr;
    // -1 means "nothing focused" to UpdateButtons, MoveFocused and the shortcuts.
    return node ? node->index() : -1;
}

void TZRDerivedGridControl::SetFocusedIndex(int Index)
{
    qv::grid::TreeList *tree = Tree();
    // An out-of-range index is ignored without error.
    if (tree && Index >= 0 && Index < tree->count())
        tree->setFocusedTreeNode(tree->item(Index));
}

void TZRDerivedGridControl::UpdateButtons()
{
    TZRDerivedGridPanel *panel = Panel();
    if (!panel)
        return;
    // For example, with 3 rows and row 0 focused, Delete and Down are enabled and Up is not. With
    // a single row only Delete is enabled.
    const int focused = FocusedIndex();
    const int count = panel->Tree->count();
    panel->btnDelete->setEnabled(focused >= 0);
    panel->btnUp->setEnabled(focused >= 0 && count > 1 && focused > 0);
    panel->btnDown->setEnabled(focused >= 0 && count > 1 && focused < count - 1);
}

void TZRDerivedGridControl::AddLinks()
{
    // With no selection handler, or when read-only, nothing happens.
    if (!OnSelectInstances || GetReadOnly())
        return;
    QStringList list;
    for (int i = 0; i < GetCount(); ++i)
        list.append(CardInstanceList::Entry(DerivedValue(i), DerivedName(i)));
    // The handler gets the current links as entries, and the list is read back afterwards. Lines
    // with an id of zero or below, or with an id already linked, are skipped, so only new ids are
    // added.
    OnSelectInstances(this, list, true);
    bool added = false;
    for (const QString &line : std::as_const(list)) {
        const int id = CardInstanceList::Id(line);
        if (id <= 0 || IndexOfValue(id) >= 0)
            continue;
        AddValue(id, CardInstanceList::Name(line));
        SetModified(true);
        added = true;
    }
    // Change fires once for the whole batch, and only when something was added.
    if (added)
        Change();
}

QList<TZRDerivedControl::TDerivedValue> TZRDerivedGridControl::ChosenLinks(int &Selected) const
{
    QList<TDerivedValue> links;
    qv::grid::TreeList *tree = Tree();
    Selected = 0;
    if (!tree)
        return links;
    QList<qv::grid::TreeListNode *> nodes;
    // With multiselect the selected rows count; otherwise only the focused row does. Each name
    // comes from the base list when the id is linked there, and otherwise from the row text.
    if (m_multiselect) {
        const QList<QModelIndex> selected = tree->selectedNodes();
        for (const QModelIndex &index : selected) {
            if (qv::grid::TreeListNode *node = tree->nodeOf(index))
                nodes.append(node);
        }
    } else if (qv::grid::TreeListNode *node = tree->focusedTreeNode()) {
        nodes.append(node);
    }
    Selected = int(nodes.size());
    for (qv::grid::TreeListNode *node : nodes) {
        const int id = node->data().toInt();
        const int at = IndexOfValue(id);
        links.append(TDerivedValue(at >= 0 ? DerivedName(at) : node->text(0), id));
    }
    return links;
}

void TZRDerivedGridControl::RemoveLinks()
{
    if (GetReadOnly())
        return;
    int selected = 0;
    const QList<TDerivedValue> links = ChosenLinks(selected);
    qv::grid::TreeList *tree = Tree();
    // beginUpdate is paired with endUpdate on both the normal and the exception path; the
    // exception is rethrown after the tree and buttons are restored.
    tree->beginUpdate();
    try {
        // selected >= 2 tells RemoveSelectedLinks that several rows were chosen.
        RemoveSelectedLinks(*this, links, selected >= 2, m_canDropInstance, OnDeleteLinkedInstances);
    } catch (...) {
        tree->endUpdate();
        UpdateButtons();
        throw;
    }
    tree->endUpdate();
    UpdateButtons();
}

void TZRDerivedGridControl::MoveFocused(int Step)
{
    const int from = FocusedIndex();
    const int to = from + Step;
    // For example, focus on row 0 with Step -1 gives to = -1, and nothing moves.
    if (from < 0 || to < 0 || to >= GetCount() || from >= GetCount())
        return;
    // The value list has no move of its own: it is written again in the new order.
    QList<TDerivedValue> values = Values();
    values.move(from, to);
    // Example: [A,B,C] with from 2 and to 1 becomes [A,C,B], then the base list is emptied and
    // refilled in that order.
    while (TZRDerivedControl::GetCount() > 0)
        TZRDerivedControl::Delete(0);
    for (const TDerivedValue &v : std::as_const(values))
        TZRDerivedControl::AddValue(v.second, v.first);
    qv::grid::TreeList *tree = Tree();
    // The tree row moves by deleting it and inserting a copy of its text and id at `to`. Focusing
    // the copy lets UpdateButtons see the new position.
    qv::grid::TreeListNode *node = tree->item(from);
    const QString text = node->text(0);
    const QVariant data = node->data();
    tree->deleteNode(node);
    qv::grid::TreeListNode *moved = tree->insert(to);
    moved->setValue(0, text);
    moved->setData(data);
    tree->view()->clearSelection();
    tree->setFocusedTreeNode(moved);
    SetModified(true);
    Change();
    UpdateButtons();
}

void TZRDerivedGridControl::OpenFocused()
{
    qv::grid::TreeList *tree = Tree();
    qv::grid::TreeListNode *node = tree ? tree->focusedTreeNode() : nullptr;
    if (!OnOpenLinkedInstance || !node)
        return;
    int id = node->data().toInt();
    QString name = node->text(0);
    // The handler may change name, so it is compared afterwards with the stored one.
    OnOpenLinkedInstance(this, id, name);
    const int at = IndexOfValue(id);
    if (at >= 0 && DerivedName(at) != name) {
        // The name changed on the card: the link and the row show the new one, no change to save.
        const bool modified = m_modified;
        QList<TDerivedValue> values = Values();
        values[at].first = name;
        while (TZRDerivedControl::GetCount() > 0)
            TZRDerivedControl::Delete(0);
        for (const TDerivedValue &v : std::as_const(values))
            TZRDerivedControl::AddValue(v.second, v.first);
        // The rewrite leaves m_modified as it was before, so a rename from the card is not counted
        // as an edit.
        m_modified = modified;
    }
    // The row text is updated even when the id is not in the base list.
    node->setValue(0, name);
}

void TZRDerivedGridControl::Maximize()
{
    TZRDerivedGridPanel *panel = Panel();
    // The card stays until the control is back (TZRBaseControl::Maximize).
    const qv::KeepWindow keep(panel);
    if (panel)
        panel->btnFull->setEnabled(false);
    // Back's destructor re-enables the button on every exit, including an exception from Maximize.
    // Because it is declared after keep, it runs while the card is still held.
    struct Back {
        TZRDerivedGridPanel *panel;
        ~Back()
        {
            if (panel)
                panel->btnFull->setEnabled(true);
        }
    } back{panel};
    TZRDerivedControl::Maximize();
}

bool TZRDerivedGridControl::eventFilter(QObject *watched, QEvent *event)
{
    qv::grid::TreeList *tree = Tree();
    if (tree && watched == tree->view() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Shortcuts act only on the view itself (not its viewport) and only when not read-only. Up
        // and Down follow their buttons' enabled state. Insert is always consumed, Delete is
        // consumed even when its button is disabled, and Ctrl+A is consumed only with multiselect.
        if (!GetReadOnly() && (key->modifiers() & Qt::ControlModifier)) {
            TZRDerivedGridPanel *panel = Panel();
            switch (key->key()) {
            case Qt::Key_Up:
                if (panel->btnUp->isEnabled()) {
                    MoveFocused(-1);
                    return true;
                }
                break;
            case Qt::Key_Down:
                if (panel->btnDown->isEnabled()) {
                    MoveFocused(1);
                    return true;
                }
                break;
            case Qt::Key_Insert:
                AddLinks();
                return true;
            case Qt::Key_Delete:
                if (panel->btnDelete->isEnabled())
                    RemoveLinks();
                return true;
            case Qt::Key_A:
                if (m_multiselect) {
                    tree->view()->selectAll();
                    return true;
                }
                break;
            default:
                break;
            }
        }
    }
    // Focus leaving the view calls ControlExit, and the event still goes on to the base filter.
    if (tree && watched == tree->view() && event->type() == QEvent::FocusOut)
        ControlExit();
    return TZRDerivedControl::eventFilter(watched, event);
}
