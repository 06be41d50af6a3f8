/*
 * Shows the tree of base-type groups and base types, loaded by one query, and lets the user
 * create, rename and delete groups, delete, unlock and move types, and open a type's card;
 * SelectBaseTypeItem reuses the same window as a modal chooser. Actions are made first, then the
 * controls that host them. UpdateActions recomputes every action's enabled state from the focused
 * node's info (ItemType 'G' or 'T', DBId, IsCheckedOut), and it runs after each change and on
 * every focus change. Writes go through dm, and then the tree is either reloaded or the affected
 * node is edited in place.
 */
#include "metadata/basetypes/tfmbasetypes.h"

#include "metadata/basetypes/tfmtypecard.h"
#include "metadata/trees/tfrmtypestree.h"
#include "metadata/trees/ttypenodeinfo.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/ui/commandicons.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"
#include "shell/ui/builtinimages.h"
#include "shell/ui/timagelist.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using qv::grid::TreeListNode;

// Runs with the chooser form after its tree is loaded and before the dialog is shown; when it is
// empty, nothing runs.
std::function<void(TfmBaseTypes &)> OnBaseTypeChooserShown;

// The four lines are joined with newlines into the tree's SQL. Every row gets DerivedEntry 'T'.
// IdDerivedType is filled only for rows of ItemType 'D' whose DBId matches a derived attribute,
// and is NULL otherwise.
QStringList TfmBaseTypes::BaseTypesSQL()
{
    return {QStringLiteral("SELECT t.*, 'T' AS DerivedEntry, d.IdBaseTypeDerived AS IdDerivedType"),
            QStringLiteral("FROM vw_APP_BaseTypes_Info t"),
            QStringLiteral("LEFT OUTER JOIN vw_MD_DerivedAttribs d on t.ItemType = 'D' and d.IdDerivedAttrib = t.DBId"),
            QStringLiteral("ORDER BY ordinal, ItemType, ItemName")};
}

TfmBaseTypes::TfmBaseTypes(QWidget *parent, bool IsChooser) : TfmMDIOwner(parent), IsChooser(IsChooser)
{
    setWindowTitle(tr("Базовые типы"));
    // value is both the initial text and the result. It is overwritten only when the user
    // confirms, so a cancel leaves the caller's text as it was and returns false.
    InputQuery = [this](const QString &caption, const QString &prompt, QString &value) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
        if (ok)
            value = text;
        return ok;
    };
    // When ShowTypeCard is empty, UpdateActions disables aNewType and aProp on type nodes, and
    // OpenTypeCard returns without doing anything.
    ShowTypeCard = ::ShowTypeCard;
    createActions();
    createControls();
    // A null ChooseItemType never matches a node's ItemType, so aOK stays disabled outside the
    // chooser.
    ChooseItemType = QChar();
    UpdateActions();
    // The chooser skips this load because SelectBaseTypeItem reloads only after it has set
    // ChooseItemType.
    if (!IsChooser)
        Tree->Reload();
    UpdateActions();
}

TfmBaseTypes::~TfmBaseTypes() = default;

void TfmBaseTypes::createActions()
{
    const TImageList &images = ProgramImages();
    // An image of -1 gives no icon, and an empty hint gives no tooltip.
    auto make = [&](const char *name, const QString &caption, const QString &hint, int image) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty())
            action->setToolTip(hint);
        if (image >= 0)
            action->setIcon(images.Icon(image));
        return action;
    };
    aProp = make("aProp", tr("Свойства"), tr("Показать свойства объекта"), BuiltInImage::Properties);
    aProp->setShortcut(QKeySequence(Qt::Key_F12));
    aDelete = make("aDelete", tr("Удалить"), tr("Удалить объект"), BuiltInImage::DeleteRecord);
    aDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    aNewType = make("aNewType", tr("Базовый тип"), tr("Создать базовый тип"), BuiltInImage::BaseType);
    aNewGroup = make("aNewGroup", tr("Группа базовых типов"), tr("Создать группу базовых типов"),
                     BuiltInImage::FolderGroup);
    aUnlock = make("aUnlock", tr("Разблокировать"), QString(), BuiltInImage::Unlock);
    aRefresh = make("aRefresh", tr("Обновить"), QString(), BuiltInImage::Refresh);
    aRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    aOK = make("aOK", tr("ОК"), QString(), -1);
    aShowPreview = make("aShowPreview", tr("Показывать описание"), QString(), BuiltInImage::PreviewPanel);
    aShowPreview->setCheckable(true);
    // With this context a shortcut such as F5 or F12 fires only while focus is inside a widget the
    // action was added to; six of the actions are added to ClientArea below.
    for (QAction *a : {aProp, aDelete, aNewType, aNewGroup, aUnlock, aRefresh, aOK, aShowPreview})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    connect(aProp, &QAction::triggered, this, [this] { GuardedCall([this] { ShowProperties(); }); });
    connect(aDelete, &QAction::triggered, this, [this] { GuardedCall([this] { DeleteItem(); }); });
    connect(aNewType, &QAction::triggered, this, [this] { GuardedCall([this] { OpenTypeCard(true); }); });
    connect(aNewGroup, &QAction::triggered, this, [this] { GuardedCall([this] { EditGroup(0); }); });
    connect(aUnlock, &QAction::triggered, this, [this] { GuardedCall([this] { UnlockItem(); }); });
    connect(aRefresh, &QAction::triggered, this, [this] { GuardedCall([this] { Refresh(); }); });
    // Enablement is recomputed first, because the focus may have moved without an update.
    // CloseChooser is set only by SelectBaseTypeItem, so outside the chooser this does nothing.
    connect(aOK, &QAction::triggered, this, [this] {
        UpdateActions();
        if (aOK->isEnabled() && CloseChooser)
            CloseChooser();
    });
}

void TfmBaseTypes::createControls()
{
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QToolBar(ClientArea);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->addAction(aRefresh);
    // The main form's shared grid actions appear only when the main form and its action set exist.
    if (MainForm && MainForm->Actions) {
        ToolBar->addSeparator();
        ToolBar->addAction(MainForm->Actions->dxDBGridSave1);
        ToolBar->addAction(MainForm->Actions->dxDBGridPreview1);
        ToolBar->addAction(MainForm->Actions->dxDBGridPrint1);
    }
    ToolBar->addSeparator();
    auto *create = new QToolButton(ToolBar);
    create->setText(tr("Создать"));
    create->setPopupMode(QToolButton::InstantPopup);
    create->setIcon(CommandIcon(QStringLiteral("document-new"), create->text()));
    create->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *createMenu = new QMenu(create);
    createMenu->addAction(aNewGroup);
    createMenu->addAction(aNewType);
    create->setMenu(createMenu);
    ToolBar->addWidget(create);
    ToolBar->addAction(aDelete);
    ToolBar->addAction(aProp);
    ToolBar->addAction(aUnlock);
    ToolBar->addSeparator();
    ToolBar->addAction(aShowPreview);
    if (MainForm && MainForm->Actions) {
        ToolBar->addAction(MainForm->Actions->dxDBGridAutoSearch1);
        ToolBar->addAction(MainForm->Actions->dxDBGridSearchDlg1);
    }
    layout->addWidget(ToolBar);

    Tree = new TfrmTypesTree(ClientArea);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setImages(ProgramImages().Icons());
    Tree->setOption(qv::grid::TreeListOption::Preview, true);
    Tree->setOption(qv::grid::TreeListOption::AutoSearch, true);
    Tree->setNodeDragging(true);
    // Without dm the tree gets no connection, although its SQL is still set.
    if (dm)
        Tree->setConnection(&dm->Connection());
    Tree->setSQL(BaseTypesSQL().join(u'\n'));
    layout->addWidget(Tree, 1);
    ClientArea->addActions({aProp, aDelete, aNewType, aNewGroup, aUnlock, aRefresh});

    BottomPanel = new QWidget(ClientArea);
    auto *bottom = new QHBoxLayout(BottomPanel);
    bottom->addStretch();
    btnOK = new QPushButton(tr("ОК"), BottomPanel);
    btnCancel = new QPushButton(tr("Отмена"), BottomPanel);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    // Hidden for the normal window; SelectBaseTypeItem shows it.
    BottomPanel->setVisible(false);
    layout->addWidget(BottomPanel);
    // The button goes through aOK, so both paths share the same enablement check.
    connect(btnOK, &QPushButton::clicked, aOK, &QAction::trigger);

    // The check state follows the tree's Preview option in both directions: the toggle sets the
    // option, and optionsChanged mirrors changes made elsewhere.
    aShowPreview->setChecked(Tree->testOption(qv::grid::TreeListOption::Preview));
    connect(aShowPreview, &QAction::toggled, this,
            [this](bool on) { Tree->setOption(qv::grid::TreeListOption::Preview, on); });
    connect(Tree, &qv::grid::TreeListControl::optionsChanged, this, [this] {
        aShowPreview->setChecked(Tree->testOption(qv::grid::TreeListOption::Preview));
    });
    connect(Tree, &qv::grid::TreeListControl::focusedNodeChanged, this, &TfmBaseTypes::UpdateActions);
    // A double click opens properties only if aProp is still enabled after the refresh.
    connect(Tree, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this] {
        UpdateActions();
        if (aProp->isEnabled())
            aProp->trigger();
    });
    // Dropping is allowed only where AcceptsMove agrees; the drop itself goes through MoveType,
    // which checks again.
    Tree->OnDragOverNode = [this](qv::grid::TreeList *, TreeListNode *source, TreeListNode *target, bool &accept) {
        accept = AcceptsMove(source, target);
    };
    Tree->OnDragDropNode = [this](qv::grid::TreeList *, TreeListNode *source, TreeListNode *target) {
        GuardedCall([&] { MoveType(source, target); });
    };
}

TTypeNodeInfo *TfmBaseTypes::focusedInfo() const
{
    return Tree->GetNodeInfo(Tree->focusedTreeNode());
}

void TfmBaseTypes::UpdateActions()
{
    const TTypeNodeInfo *info = focusedInfo();
    const bool group = info && info->ItemType == u'G';
    const bool type = info && info->ItemType == u'T';
    // Groups with a positive DBId are always editable; other nodes also need ShowTypeCard.
    // aNewType needs a group at or above the focused node.
    aProp->setEnabled(info && info->DBId > 0 && (group || ShowTypeCard));
    aDelete->setEnabled(group || type);
    aNewType->setEnabled(FindPathId(u'G') > 0 && static_cast<bool>(ShowTypeCard));
    aNewGroup->setEnabled(true);
    aUnlock->setEnabled(type && info->IsCheckedOut);
    aRefresh->setEnabled(true);
    // Example: with ChooseItemType 'T', a focused type node with DBId 12 enables OK, while a group
    // node or a node with DBId 0 does not.
    aOK->setEnabled(info && !ChooseItemType.isNull() && info->ItemType == ChooseItemType && info->DBId > 0);
    btnOK->setEnabled(aOK->isEnabled());
}

// Walks from the focused node up through its parents and returns the DBId of the first node of
// Kind, including the focused node itself. It returns 0 when nothing matches or no node is
// focused.
int TfmBaseTypes::FindPathId(QChar Kind) const
{
    for (const TreeListNode *n = Tree->focusedTreeNode(); n; n = n->parent()) {
        if (const TTypeNodeInfo *info = Tree->GetNodeInfo(n); info && info->ItemType == Kind)
            return info->DBId;
    }
    return 0;
}

// A new card gets id 0 and the enclosing group's id. An existing card gets the nearest type's id
// and group 0. The tree is reloaded after the card returns, whatever the user did.
void TfmBaseTypes::OpenTypeCard(bool New)
{
    if (!ShowTypeCard)
        return;
    if (New)
        ShowTypeCard(0, FindPathId(u'G'), false);
    else
        ShowTypeCard(FindPathId(u'T'), 0, false);
    Tree->Reload();
    UpdateActions();
}

// Operation 0 asks for a name with id 0 and needs no focused group. Operation 1 asks for a new
// name, starting from the node's text. Operation 2 asks for confirmation with an empty name. After
// the write, a rename updates the node in place, a delete removes the node, and a create reloads
// the tree.
void TfmBaseTypes::EditGroup(int Operation)
{
    TreeListNode *node = Tree->focusedTreeNode();
    const TTypeNodeInfo *info = Tree->GetNodeInfo(node);
    if (Operation != 0 && (!info || info->ItemType != u'G'))
        return;
    const int id = Operation == 0 ? 0 : info->DBId;
    const QString current = Operation == 1 ? node->text(0) : QString();
    QString name = current;
    if (Operation == 0 || Operation == 1) {
        if (!InputQuery(tr("Группа базовых типов"), tr("Введите название группы:"), name))
            return;
    } else if (!AskYesNo(tr("Удалить группу базовых типов?"))) {
        return;
    }
    // An unchanged name skips the write.
    if (Operation == 1 && name == current)
        return;
    dm->ModifyBaseTypeGroup(id, name, Operation);
    if (Operation == 1) {
        node->setValue(0, name);
    } else if (Operation == 2) {
        Tree->deleteNode(node);
    } else {
        Tree->Reload();
    }
    UpdateActions();
}

// Groups are handed to EditGroup(2). Types are deleted through ExecBaseTypeAction with 2 and their
// node is removed without a reload. Any other ItemType is ignored.
void TfmBaseTypes::DeleteItem()
{
    TreeListNode *node = Tree->focusedTreeNode();
    const TTypeNodeInfo *info = Tree->GetNodeInfo(node);
    if (!info)
        return;
    if (info->ItemType == u'G') {
        EditGroup(2);
        return;
    }
    if (info->ItemType != u'T' || !AskYesNo(tr("Удалить базовый тип?")))
        return;
    dm->ExecBaseTypeAction(info->DBId, 2, 0);
    Tree->deleteNode(node);
    UpdateActions();
}

void TfmBaseTypes::UnlockItem()
{
    TreeListNode *node = Tree->focusedTreeNode();
    const TTypeNodeInfo *info = Tree->GetNodeInfo(node);
    // Only a checked-out type can be unlocked; the reload afterwards refreshes its lock state.
    if (!info || info->ItemType != u'T' || !info->IsCheckedOut)
        return;
    if (!AskYesNo(tr("Вы действительно хотите снять блокировку с объекта \"%1\"?").arg(node->text(0))))
        return;
    dm->UnlockBaseType(info->DBId);
    Tree->Reload();
    UpdateActions();
}

void TfmBaseTypes::ShowProperties()
{
    // Called from a shortcut, a double click or the action, so the enabled state is refreshed
    // before it is trusted.
    UpdateActions();
    const TTypeNodeInfo *info = focusedInfo();
    if (!info || !aProp->isEnabled())
        return;
    if (info->ItemType == u'G')
        EditGroup(1);
    else
        OpenTypeCard(false);
}

void TfmBaseTypes::Refresh()
{
    Tree->Reload();
    UpdateActions();
}

// Only a type can be dropped, only onto a group, and never onto its current parent. Example: a
// type dragged from group A onto A is rejected, while onto group B it is accepted.
bool TfmBaseTypes::AcceptsMove(const TreeListNode *Source, const TreeListNode *Target) const
{
    const TTypeNodeInfo *source = Tree->GetNodeInfo(Source);
    const TTypeNodeInfo *target = Tree->GetNodeInfo(Target);
    return source && target && Source->parent() != Target && source->ItemType == u'T' && target->ItemType == u'G';
}

void TfmBaseTypes::MoveType(TreeListNode *Source, TreeListNode *Target)
{
    if (!AcceptsMove(Source, Target))
        return;
    const int type = Tree->GetNodeInfo(Source)->DBId;
    const int group = Tree->GetNodeInfo(Target)->DBId;
    if (!AskYesNo(tr("Переместить базовый тип \"%1\" в группу \"%2\"?").arg(Source->text(0), Target->text(0))))
        return;
    // The type's new group is passed with action -1, after the user confirms.
    dm->ExecBaseTypeAction(type, -1, group);
    Tree->Reload();
    UpdateActions();
}

void TfmBaseTypes::SaveLayout(TRegistryIniFile &IniFile)
{
    // The base layout is saved first, then the tree's layout under the window's layout key.
    TfmMDIOwner::SaveLayout(IniFile);
    Tree->saveToRegistry(GetLayoutKey());
}

void TfmBaseTypes::LoadLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::LoadLayout(IniFile);
    Tree->restoreFromRegistry(GetLayoutKey());
}

// Builds the form without the constructor's load, shows it in a 400×450 chooser, and returns the
// focused node's DBId if the dialog was accepted and the node is of ItemType; otherwise it returns
// 0.
int SelectBaseTypeItem(QChar ItemType)
{
    auto form = std::make_unique<TfmBaseTypes>(nullptr, true);
    TChooserDialog chooser(*form, QSize(400, 450));
    QDialog &dialog = chooser.dialog();
    form->BottomPanel->setVisible(true);
    form->ChooseItemType = ItemType;
    form->CloseChooser = [&dialog] { dialog.accept(); };
    QObject::connect(form->btnCancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    int result = 0;
    form->Tree->Reload();
    form->UpdateActions();
    if (OnBaseTypeChooserShown)
        OnBaseTypeChooserShown(*form);
    if (dialog.exec() == QDialog::Accepted) {
        // The kind is checked again before the id is read, so a mismatched node still yields 0.
        const TTypeNodeInfo *info = form->Tree->GetNodeInfo(form->Tree->focusedTreeNode());
        if (info && info->ItemType == ItemType)
            result = info->DBId;
    }
    return result;
}
