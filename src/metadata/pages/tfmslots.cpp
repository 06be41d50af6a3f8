/*
 * Shows page templates, containers and slots from vw_APP_PG_Info in a TfrmTypesTree, either as a
 * browser window or as a modal chooser. Cards open through three global openers selected by kind
 * letter. UpdateActions recomputes which actions apply to the focused node after every reload,
 * focus change and command. Deleting calls the item's sp_PG_ procedure with action code 2, while
 * unlocking and copying go through dm. ChoosePresentationItem runs the form as a chooser and
 * returns the id of the chosen item of the requested kind, or 0.
 */
#include "metadata/pages/tfmslots.h"
#include "metadata/pages/tfmpageitemcard.h"

#include "metadata/pages/tfmcopypage.h"
#include "metadata/trees/tfrmtypestree.h"
#include "metadata/trees/ttypenodeinfo.h"
#include "platform/data/connection/command.h"
#include "platform/data/drivers/procedureparameters.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/ui/commandicons.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"
#include "shell/ui/builtinimages.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/ui/timagelist.h"
#include "shell/ui/tregistryinifile.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using qv::grid::TreeListNode;

// These openers stay empty until assigned elsewhere. An empty one disables the matching create and
// Properties actions, and OpenItemCard reports a notice instead of opening.
TPageItemCardOpener ShowContainerCard;
TPageItemCardOpener ShowPageTemplateCard;
TPageItemCardOpener ShowSlotCard;
// When set, it receives the chooser form just before the chooser dialog runs.
std::function<void(TfmSlots &)> OnPresentationChooserShown;

// Returns the address of the opener for 'C', 'P' or 'S' and nullptr for any other letter. Callers
// check both the pointer and whether the function it points to is set.
TPageItemCardOpener *PageItemCardOpener(QChar Kind)
{
    switch (Kind.unicode()) {
    case 'C': return &ShowContainerCard;
    case 'P': return &ShowPageTemplateCard;
    case 'S': return &ShowSlotCard;
    default: return nullptr;
    }
}

namespace {

bool slotsHasOpener(QChar kind)
{
    const TPageItemCardOpener *opener = PageItemCardOpener(kind);
    return opener && *opener;
}

// The write procedure of each kind of page item.
QString slotsDeleteProcedure(QChar kind)
{
    // Any other kind gives an empty name, and CreateDeleteCommand then returns nullptr without
    // touching the database.
    switch (kind.unicode()) {
    case 'C': return QStringLiteral("sp_PG_Containers");
    case 'P': return QStringLiteral("sp_PG_PagesTemplates");
    case 'S': return QStringLiteral("sp_PG_Slots");
    default: return QString();
    }
}

// The section and key under TreeLayoutKey where the filter choice is stored.
const QString slotsParams = QStringLiteral("Params");
const QString slotsShowEnabled = QStringLiteral("ShowEnabled");

} // namespace

// Rows come sorted by ordinal, then ItemType, then ItemName, and carry two extra null columns,
// DerivedEntry and IdDerivedType.
QStringList TfmSlots::SlotsSQL()
{
    return {QStringLiteral("SELECT t.*, null AS DerivedEntry, null AS IdDerivedType"), QStringLiteral("FROM vw_APP_PG_Info t"),
            QStringLiteral("ORDER BY ordinal, ItemType, ItemName")};
}

// Serves both as the tree's OnGetKindImage and as the icon source for the create actions, so nodes
// and menu entries share pictures; unknown kinds get MenuButton.
int TfmSlots::ImageOfKind(QChar ItemType)
{
    switch (ItemType.unicode()) {
    case 'C': return BuiltInImage::Container;
    case 'P': return BuiltInImage::FolderGroup;
    case 'S': return BuiltInImage::NewObject;
    default: return BuiltInImage::MenuButton;
    }
}

// Actions come before controls because createControls places and connects them. The filter is
// restored before the first Reload so the tree loads already filtered.
TfmSlots::TfmSlots(QWidget *parent, bool IsChooser) : TfmMDIOwner(parent), IsChooser(IsChooser)
{
    setObjectName(QStringLiteral("fmSlots"));
    setWindowTitle(tr("Элементы презентации"));
    createActions();
    createControls();
    {
        // The last choice of "Показать"; the combo's own entry when there is none.
        const TRegistryIniFile ini(TreeLayoutKey());
        // The combo's current entry is the default when nothing is stored. A stored index outside
        // the entries, such as 7 against three entries, falls back to 0.
        const int index = ini.ReadInteger(slotsParams, slotsShowEnabled, cbShowEnabled->currentIndex());
        // Blocking signals keeps the restore from calling SetShowEnabled and writing the same
        // value back.
        const QSignalBlocker block(cbShowEnabled);
        cbShowEnabled->setCurrentIndex(index >= 0 && index < cbShowEnabled->count() ? index : 0);
        Tree->setShowEnabled(static_cast<TShowEnabled>(cbShowEnabled->currentIndex()));
    }
    Tree->Reload();
    UpdateActions();
    // A card opened from the browser stores its item while the browser stays usable: the tree shows
    // the stored names and descriptions at once, with the focus where it was.
    if (!IsChooser) {
        // The focused node's kind and id are taken before Reload rebuilds the nodes, then used to
        // find the same item again. Only the browser listens; a chooser reloads in OpenItemCard
        // instead.
        connect(&TPageItemEvents::Instance(), &TPageItemEvents::Saved, this, [this] {
            GuardedCall([this] {
                const TTypeNodeInfo *info = focusedInfo();
                const QChar kind = info ? info->ItemType : QChar();
                const int id = info ? info->DBId : 0;
                Tree->Reload();
                if (id > 0)
                    Tree->SelectItem(kind, id);
                UpdateActions();
            });
        });
    }
}

TfmSlots::~TfmSlots()
{
    // The tree's nodes go after the actions: their removal must not update the actions any more.
    disconnect(Tree, nullptr, this, nullptr);
}

// WidgetWithChildrenShortcut limits F5, F12 and Ctrl+Del to when focus is inside this form. An
// image of -1 leaves the action without an icon.
void TfmSlots::createActions()
{
    const TImageList &images = ProgramImages();
    auto make = [&](const char *name, const QString &caption, const QString &hint, int image) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty())
            action->setToolTip(hint);
        if (image >= 0)
            action->setIcon(images.Icon(image));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return action;
    };
    aRefresh = make("aRefresh", tr("Обновить"), QString(), BuiltInImage::Refresh);
    aRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    aProp = make("aProp", tr("Свойства"), tr("Показать свойства объекта"), BuiltInImage::Properties);
    aProp->setShortcut(QKeySequence(Qt::Key_F12));
    aNewTemplate = make("aNewTemplate", tr("Шаблон страницы"), tr("Создать шаблон страницы"), ImageOfKind(u'P'));
    aNewContainer = make("aNewContainer", tr("Контейнер"), tr("Создать контейнер"), ImageOfKind(u'C'));
    aNewSlot = make("aNewSlot", tr("Слот"), tr("Создать слот"), ImageOfKind(u'S'));
    aDelete = make("aDelete", tr("Удалить"), tr("Удалить объект"), BuiltInImage::DeleteRecord);
    aDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    aUnlock = make("aUnlock", tr("Разблокировать"), QString(), BuiltInImage::Unlock);
    aCopy = make("aCopy", tr("Копирповать"), tr("Копировать шаблон страницы"), -1);
    aCopy->setIcon(CommandIcon(QStringLiteral("edit-copy"), aCopy->text()));
    aShowPreview = make("aShowPreview", tr("Показывать описание"), QString(), BuiltInImage::PreviewPanel);
    aShowPreview->setCheckable(true);
    aOK = make("aOK", tr("ОК"), QString(), -1);

    connect(aRefresh, &QAction::triggered, this, [this] { GuardedCall([this] { Refresh(); }); });
    connect(aProp, &QAction::triggered, this, [this] { GuardedCall([this] { OpenItemCard(QChar()); }); });
    connect(aNewTemplate, &QAction::triggered, this, [this] { GuardedCall([this] { OpenItemCard(u'P'); }); });
    connect(aNewContainer, &QAction::triggered, this, [this] { GuardedCall([this] { OpenItemCard(u'C'); }); });
    connect(aNewSlot, &QAction::triggered, this, [this] { GuardedCall([this] { OpenItemCard(u'S'); }); });
    connect(aDelete, &QAction::triggered, this, [this] { GuardedCall([this] { DeleteItem(); }); });
    connect(aUnlock, &QAction::triggered, this, [this] { GuardedCall([this] { UnlockItem(); }); });
    connect(aCopy, &QAction::triggered, this, [this] { GuardedCall([this] { CopyTemplate(); }); });
    // The enabled state is recomputed first, so a stale state cannot close the chooser on a node
    // of the wrong kind. CloseChooser is set only by ChoosePresentationItem.
    connect(aOK, &QAction::triggered, this, [this] {
        UpdateActions();
        if (aOK->isEnabled() && CloseChooser)
            CloseChooser();
    });
}

void TfmSlots::createControls()
{
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QToolBar(ClientArea);
    ToolBar->setObjectName(QStringLiteral("Bar"));
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->addAction(aRefresh);
    // The main window's grid actions are added only when MainForm and its Actions exist.
    auto *main = MainForm ? MainForm->Actions : nullptr;
    if (main) {
        ToolBar->addSeparator();
        ToolBar->addAction(main->dxDBGridSave1);
        ToolBar->addAction(main->dxDBGridPreview1);
        ToolBar->addAction(main->dxDBGridPrint1);
    }
    ToolBar->addSeparator();
    auto *create = new QToolButton(ToolBar);
    create->setObjectName(QStringLiteral("btnCreate"));
    create->setText(tr("Создать"));
    create->setPopupMode(QToolButton::InstantPopup);
    create->setIcon(CommandIcon(QStringLiteral("document-new"), create->text()));
    create->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *createMenu = new QMenu(create);
    createMenu->addActions({aNewTemplate, aNewContainer, aNewSlot});
    create->setMenu(createMenu);
    ToolBar->addWidget(create);
    ToolBar->addActions({aDelete, aProp, aUnlock, aCopy});
    ToolBar->addSeparator();
    ToolBar->addAction(aShowPreview);
    if (main) {
        ToolBar->addAction(main->dxDBGridAutoSearch1);
        ToolBar->addAction(main->dxDBGridSearchDlg1);
    }
    layout->addWidget(ToolBar);

    // The filter sits in a line of its own, so that it never hides behind the toolbar's overflow.
    auto *filter = new QWidget(ClientArea);
    auto *filterLayout = new QHBoxLayout(filter);
    filterLayout->setContentsMargins(4, 2, 4, 2);
    auto *showLabel = new QLabel(tr("Показать"), filter);
    cbShowEnabled = new QComboBox(filter);
    cbShowEnabled->setObjectName(QStringLiteral("cbShowEnabled"));
    cbShowEnabled->addItems({tr("Все"), tr("Включенные"), tr("Выключенные")});
    showLabel->setBuddy(cbShowEnabled);
    filterLayout->addWidget(showLabel);
    filterLayout->addWidget(cbShowEnabled);
    filterLayout->addStretch();
    layout->addWidget(filter);

    Tree = new TfrmTypesTree(ClientArea);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setImages(ProgramImages().Icons());
    Tree->OnGetKindImage = &TfmSlots::ImageOfKind;
    Tree->setOption(qv::grid::TreeListOption::Preview, true);
    Tree->setOption(qv::grid::TreeListOption::AutoSearch, true);
    // Without dm the tree gets no connection.
    if (dm)
        Tree->setConnection(&dm->Connection());
    Tree->setSQL(SlotsSQL().join(u'\n'));
    layout->addWidget(Tree, 1);
    ClientArea->addActions({aRefresh, aProp, aDelete, aUnlock});

    BottomPanel = new QWidget(ClientArea);
    auto *bottom = new QHBoxLayout(BottomPanel);
    bottom->addStretch();
    btnOK = new QPushButton(tr("ОК"), BottomPanel);
    btnCancel = new QPushButton(tr("Отмена"), BottomPanel);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    // The OK and Cancel panel appears only in chooser mode, and its OK button fires aOK.
    BottomPanel->setVisible(IsChooser);
    layout->addWidget(BottomPanel);
    connect(btnOK, &QPushButton::clicked, aOK, &QAction::trigger);

    // The action and the tree's Preview option follow each other both ways. QAction::toggled fires
    // only on an actual change, so setting the same value does not loop.
    aShowPreview->setChecked(Tree->testOption(qv::grid::TreeListOption::Preview));
    connect(aShowPreview, &QAction::toggled, this, [this](bool on) { Tree->setOption(qv::grid::TreeListOption::Preview, on); });
    connect(Tree, &qv::grid::TreeListControl::optionsChanged, this,
            [this] { aShowPreview->setChecked(Tree->testOption(qv::grid::TreeListOption::Preview)); });
    connect(Tree, &qv::grid::TreeListControl::focusedNodeChanged, this, &TfmSlots::UpdateActions);
    // A double click acts like Properties when that action applies to the node.
    connect(Tree, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this] {
        UpdateActions();
        if (aProp->isEnabled())
            aProp->trigger();
    });
    connect(cbShowEnabled, &QComboBox::currentIndexChanged, this,
            [this](int index) { GuardedCall([&] { SetShowEnabled(index); }); });
}

TTypeNodeInfo *TfmSlots::focusedInfo() const
{
    return Tree->GetNodeInfo(Tree->focusedTreeNode());
}

// "item" means the focused node has a positive DBId. Creating depends only on registered openers,
// and unlocking only on the checked-out mark. aOK needs chooser mode, an item and a matching kind;
// for example, a chooser for 'S' with a template focused keeps OK disabled.
void TfmSlots::UpdateActions()
{
    const TTypeNodeInfo *info = focusedInfo();
    const bool item = info && info->DBId > 0;
    aProp->setEnabled(item && slotsHasOpener(info->ItemType));
    aNewTemplate->setEnabled(slotsHasOpener(u'P'));
    aNewContainer->setEnabled(slotsHasOpener(u'C'));
    aNewSlot->setEnabled(slotsHasOpener(u'S'));
    aDelete->setEnabled(item);
    aUnlock->setEnabled(info && info->IsCheckedOut);
    aCopy->setEnabled(item && info->ItemType == u'P');
    aOK->setEnabled(IsChooser && item && !ChooseItemType.isNull() && info->ItemType == ChooseItemType);
    btnOK->setEnabled(aOK->isEnabled());
}

// Both the filter choice and the tree's own layout are stored under this key: the form's layout
// key plus a backslash plus "Tree".
QString TfmSlots::TreeLayoutKey() const
{
    return GetLayoutKey() + QStringLiteral("\\") + Tree->objectName();
}

// A null kind opens the focused item's card with its id; a letter opens an empty card for a new
// item with id 0. IsChooser is passed as the modality, so only a chooser waits for the card and
// then selects the returned id.
void TfmSlots::OpenItemCard(QChar Kind)
{
    int id = 0;
    if (Kind.isNull()) {
        const TTypeNodeInfo *info = focusedInfo();
        if (!info || info->DBId <= 0)
            return;
        Kind = info->ItemType;
        id = info->DBId;
    }
    const TPageItemCardOpener *opener = PageItemCardOpener(Kind);
    if (!opener || !*opener) {
        ShowInfo(tr("Карточки элементов презентации ещё не подключены к программе"));
        return;
    }
    const int shown = (*opener)(id, IsChooser);
    if (IsChooser) {
        // A modal card may have made or renamed the item: the chooser shows it as it is now.
        Tree->Reload();
        if (shown > 0)
            Tree->SelectItem(Kind, shown);
        UpdateActions();
    }
}

// The parameter list is fetched from the server for the named procedure. The id goes to the
// parameter at index 1 by position, and the action code 2 goes to @Action by name; for example,
// slot 42 runs sp_PG_Slots with 42 and 2.
std::unique_ptr<qv::data::Command> TfmSlots::CreateDeleteCommand(QChar Kind, int Id) const
{
    const QString procedure = slotsDeleteProcedure(Kind);
    if (procedure.isEmpty())
        return nullptr;
    auto command = std::make_unique<qv::data::Command>();
    command->setConnection(&dm->Connection());
    command->setCommandType(qv::data::CommandType::StoredProc);
    command->setCommandText(procedure);
    // Which parameters besides the id and the action a procedure needs is the server's business.
    qv::data::ProcedureParameters::refresh(*command);
    command->parameters().at(1)->setValue(Id);
    command->parameters().paramByName(u"@Action")->setValue(2);
    return command;
}

// Asks with the node's caption. Only that node is removed, and only after the command has run,
// without reloading the tree.
void TfmSlots::DeleteItem()
{
    TreeListNode *node = Tree->focusedTreeNode();
    const TTypeNodeInfo *info = Tree->GetNodeInfo(node);
    if (!info || info->DBId <= 0)
        return;
    if (!AskYesNo(tr("Вы действительно хотите удалить объект \"%1\"?").arg(node->text(0))))
        return;
    const std::unique_ptr<qv::data::Command> command = CreateDeleteCommand(info->ItemType, info->DBId);
    if (!command)
        return;
    command->executeNoRecords();
    Tree->deleteNode(node);
    UpdateActions();
}

// After dm->UnlockPageItem the tree is reloaded so the checked-out marks come from the server
// again.
void TfmSlots::UnlockItem()
{
    TreeListNode *node = Tree->focusedTreeNode();
    const TTypeNodeInfo *info = Tree->GetNodeInfo(node);
    if (!info || !info->IsCheckedOut)
        return;
    if (!AskYesNo(tr("Вы действительно хотите снять блокировку с объекта \"%1\"?").arg(node->text(0))))
        return;
    dm->UnlockPageItem(info->DBId, info->ItemType);
    Tree->Reload();
    UpdateActions();
}

// AskCopyPageNames may change the name and alias in place, and false abandons the copy. The
// hourglass covers only the server copy. A result of 0 or less changes nothing; otherwise the tree
// is reloaded and the new template selected.
void TfmSlots::CopyTemplate()
{
    TreeListNode *node = Tree->focusedTreeNode();
    const TTypeNodeInfo *info = Tree->GetNodeInfo(node);
    if (!info || info->ItemType != u'P' || info->DBId <= 0)
        return;
    QString name = node->text(0);
    QString alias = info->ItemAlias;
    if (!AskCopyPageNames(name, alias, this))
        return;
    int made = 0;
    {
        HourglassCursor hourglass;
        made = dm->CopyPageTemplate(info->DBId, name, alias);
    }
    if (made <= 0)
        return;
    Tree->Reload();
    Tree->SelectItem(u'P', made);
    UpdateActions();
}

void TfmSlots::Refresh()
{
    Tree->Reload();
    UpdateActions();
}

// Negative indexes and indexes past seDisabled are ignored. A valid one is stored first, then
// applied to the tree.
void TfmSlots::SetShowEnabled(int Index)
{
    if (Index < 0 || Index > seDisabled)
        return;
    TRegistryIniFile ini(TreeLayoutKey());
    ini.WriteInteger(slotsParams, slotsShowEnabled, Index);
    Tree->setShowEnabled(static_cast<TShowEnabled>(Index));
    UpdateActions();
}

// Stores the toolbar's visibility under the form's layout key in a section named after the
// toolbar. isVisibleTo(ClientArea) records the toolbar's own setting even when the form itself is
// hidden.
void TfmSlots::SaveLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::SaveLayout(IniFile);
    Tree->saveToRegistry(TreeLayoutKey());
    TRegistryIniFile bar(GetLayoutKey());
    bar.WriteInteger(ToolBar->objectName(), QStringLiteral("Visible"), ToolBar->isVisibleTo(ClientArea) ? 1 : 0);
}

void TfmSlots::LoadLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::LoadLayout(IniFile);
    Tree->restoreFromRegistry(TreeLayoutKey());
    const TRegistryIniFile bar(GetLayoutKey());
    // With nothing stored, the default of 1 shows the toolbar.
    ToolBar->setVisible(bar.ReadInteger(ToolBar->objectName(), QStringLiteral("Visible"), 1) != 0);
}

// Runs the form as a chooser in a 400 by 450 dialog, preselects Id when it is positive and titles
// the dialog by kind. Accepting still returns 0 unless the focused node has the requested kind and
// a positive id. For example, asking for 'P' with template 8 focused returns 8.
int ChoosePresentationItem(QChar Kind, int Id)
{
    auto form = std::make_unique<TfmSlots>(nullptr, true);
    TChooserDialog chooser(*form, QSize(400, 450));
    QDialog &dialog = chooser.dialog();
    form->ChooseItemType = Kind;
    if (Id > 0)
        form->Tree->SelectItem(Kind, Id);
    switch (Kind.unicode()) {
    case 'C': dialog.setWindowTitle(TfmSlots::tr("Выбор контейнера")); break;
    case 'P': dialog.setWindowTitle(TfmSlots::tr("Выбор страницы")); break;
    case 'S': dialog.setWindowTitle(TfmSlots::tr("Выбор слота")); break;
    default: break;
    }
    form->CloseChooser = [&dialog] { dialog.accept(); };
    QObject::connect(form->btnCancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    form->UpdateActions();
    if (OnPresentationChooserShown)
        OnPresentationChooserShown(*form);
    int result = 0;
    if (dialog.exec() == QDialog::Accepted) {
        const TTypeNodeInfo *info = form->Tree->GetNodeInfo(form->Tree->focusedTreeNode());
        if (info && info->ItemType == Kind && info->DBId > 0)
            result = info->DBId;
    }
    return result;
}
