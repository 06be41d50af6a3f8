/*
 * Builds an instance list window: a folder tree in a dock panel on the left, the TfrmMetaData list
 * in the centre and a preview card panel below. The list's parent comes from the focused folder.
 * InitFromMenu sets up the tree and the list from a menu entry, restores the dock layout and the
 * last folder, and only then sets m_opened; from then on TreeChangeNode reloads the list whenever
 * the folder changes. The same window also serves as a modal picker through SelectInstances, which
 * shows a prompt, OK and Cancel and an optional multi-select button. The picker collects rows into
 * Chosen and greys chosen instances in the list. The layout, the tree state and the last folder go
 * to the registry when the window closes or the picker ends.
 */
#include "browse/tfmmetadata.h"

#include "browse/tfrmmetadata.h"
#include "browse/tzrinstancetree.h"
#include "cards/card/tfrminstancepreview.h"
#include "platform/data/datasets/dataset.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dockpanel.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelistnode.h"
#include "platform/registry/registry.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/withfinally.h"
#include "shell/main/formregistry.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"
#include "shell/ui/tregistryinifile.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using qv::grid::DBGrid;
using qv::grid::DockPanel;
using qv::grid::GridColumn;
using qv::grid::TreeListNode;

// When set, SelectInstances shows the dialog without a modal loop, calls this hook, and reads the
// dialog's result once it returns.
std::function<void(TfmMetaData &, QDialog &)> TfmMetaData::OnPickerShown;

namespace {

// A single key for the tree's saved state, shared by every window whatever type it lists.
const QString fmMetaDataTreeKey = QStringLiteral("\\Software\\Quorvane\\2.0\\Application\\Metadata\\Tree");

// The picture of an instance that is open on a card of this client.
constexpr int fmMetaDataOpenImage = 83;

// Locks a tree's updates, also when the work fails.
class FmMetaDataTreeLock {
public:
    // beginUpdate in the constructor and endUpdate in the destructor pair up even when the work
    // throws; copying is deleted so endUpdate runs once per beginUpdate.
    explicit FmMetaDataTreeLock(TZRInstanceTree *tree) : m_tree(tree) { m_tree->beginUpdate(); }
    ~FmMetaDataTreeLock() { m_tree->endUpdate(); }
    FmMetaDataTreeLock(const FmMetaDataTreeLock &) = delete;
    FmMetaDataTreeLock &operator=(const FmMetaDataTreeLock &) = delete;

private:
    TZRInstanceTree *m_tree;
};

// A negative image gives no icon and an empty shortcut none. A shortcut only fires while the focus
// is inside a widget the action was added to, here ClientArea.
QAction *fmMetaDataAction(QObject *owner, const QString &name, const QString &caption, const QString &hint, int image,
                          const QKeySequence &shortcut)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(name);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    if (image >= 0)
        a->setIcon(ProgramImages().Icon(image));
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    return a;
}

} // namespace

TfmMetaData::TfmMetaData(QWidget *parent)
    : TfmMDIOwner(parent)
{
    setObjectName(QStringLiteral("fmMetaData"));
    setWindowTitle(tr("Метаданные"));
    createControls();
    createActions();
    UpdateActions();
}

TfmMetaData::~TfmMetaData()
{
    // The children go after this body: their signals and the frame's events must not reach the window.
    Tree->disconnect(this);
    // The filter is removed because eventFilter reads Tree, whose view may still get focus events
    // while the children are torn down.
    Tree->view()->removeEventFilter(this);
    FolderPanel->disconnect(this);
    CardPanel->disconnect(this);
    FolderPanel->OnClose = nullptr;
    CardPanel->OnClose = nullptr;
    CardPanel->CloseQuery = nullptr;
    Tree->OnCustomDrawCell = nullptr;
    Data->OnInstanceChange = nullptr;
    Data->OnGetInstanceFont = nullptr;
    // The preview card goes with its panel; the frame must not reach it afterwards.
    Data->PreviewCard = nullptr;
}

void TfmMetaData::createControls()
{
    auto *outer = new QVBoxLayout(ClientArea);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The prompt row is used only in picker mode; SelectInstances shows it and fills Label1.
    Panel6 = new QWidget(ClientArea);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    auto *prompt = new QHBoxLayout(Panel6);
    PromptImage = new QLabel(Panel6);
    PromptImage->setPixmap(ProgramImages().Icon(44).pixmap(32, 32));
    Label1 = new QLabel(Panel6);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    QPalette highlight = Label1->palette();
    highlight.setColor(QPalette::WindowText, highlight.color(QPalette::Highlight));
    Label1->setPalette(highlight);
    prompt->addWidget(PromptImage);
    prompt->addWidget(Label1, 1);
    Panel6->hide();
    outer->addWidget(Panel6);

    DockSite = new qv::grid::DockHost(ClientArea);
    DockSite->setObjectName(QStringLiteral("DockSite"));
    outer->addWidget(DockSite, 1);

    Panel2 = new QWidget(DockSite);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *client = new QVBoxLayout(Panel2);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    // A caption bar with the focused folder's text; TreeChangeNode shows it when a folder is
    // active and hides it otherwise.
    Panel3 = new QLabel(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setAutoFillBackground(true);
    QPalette dark = Panel3->palette();
    dark.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    dark.setColor(QPalette::WindowText, Qt::white);
    Panel3->setPalette(dark);
    QFont bold = Panel3->font();
    bold.setBold(true);
    Panel3->setFont(bold);
    Panel3->setContentsMargins(6, 3, 6, 3);
    Panel3->hide();
    client->addWidget(Panel3);
    Data = new TfrmMetaData(Panel2);
    Data->setObjectName(QStringLiteral("Data"));
    Data->setMinimumHeight(150);
    client->addWidget(Data, 1);

    // The picker's button row, hidden unless SelectInstances shows it.
    Panel1 = new QWidget(Panel2);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *buttons = new QHBoxLayout(Panel1);
    buttons->addStretch(1);
    bSelect = new QPushButton(tr("Выбрать"), Panel1);
    bSelect->setObjectName(QStringLiteral("bSelect"));
    BtnOk = new QPushButton(tr("OK"), Panel1);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BitBtn1 = new QPushButton(tr("Отмена"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    for (QPushButton *b : {bSelect, BtnOk, BitBtn1}) {
        // Enter in the list must not press a button; Escape cancels the dialog.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // OK waits for UpdateSelectButtons to find something choosable or already collected.
    BtnOk->setEnabled(false);
    bSelect->hide();
    Panel1->hide();
    client->addWidget(Panel1);
    DockSite->setCentralWidget(Panel2);

    FolderPanel = new DockPanel(tr("Список папок"), DockSite);
    FolderPanel->setObjectName(QStringLiteral("FolderPanel"));
    FolderPanel->setWindowIcon(ProgramImages().Icon(47));
    auto *folderArea = new QWidget(FolderPanel);
    auto *folderLayout = new QVBoxLayout(folderArea);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->setSpacing(0);
    TreeBar = new QToolBar(folderArea);
    TreeBar->setObjectName(QStringLiteral("TreeBar"));
    TreeBar->setIconSize(QSize(16, 16));
    Tree = new TZRInstanceTree(folderArea);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setImages(ProgramImages().Icons());
    Tree->DefImageIndex = 44;
    Tree->DefSelectedIndex = 45;
    Tree->setHotTrack(true);
    Tree->view()->setExpandsOnDoubleClick(false);
    // Without a data module the tree has no connection to load folders from.
    if (dm)
        Tree->SetConnection(&dm->Connection());
    // The saved tree state is restored before InitFromMenu sets the root and rebuilds.
    Tree->restoreFromRegistry(fmMetaDataTreeKey);
    folderLayout->addWidget(TreeBar);
    folderLayout->addWidget(Tree, 1);
    FolderPanel->setWidget(folderArea);
    FolderPanel->resize(250, FolderPanel->height());
    DockSite->AddPanel(Qt::LeftDockWidgetArea, FolderPanel);
    // Gives the folder panel its starting width inside the dock host; a restored dock layout may
    // replace it later.
    DockSite->resizeDocks({FolderPanel}, {250}, Qt::Horizontal);

    CardPanel = new DockPanel(tr("Просмотр"), DockSite);
    CardPanel->setObjectName(QStringLiteral("CardPanel"));
    CardPanel->setWindowIcon(ProgramImages().Icon(27));
    PreviewCard = new TfrmInstancePreview(CardPanel);
    PreviewCard->setObjectName(QStringLiteral("PreviewCard"));
    CardPanel->setWidget(PreviewCard);
    DockSite->AddPanel(Qt::BottomDockWidgetArea, CardPanel);
    // The preview panel starts hidden; the aPreview action or a restored layout shows it.
    CardPanel->hide();

    // The frame's events.
    Data->OnGetInstanceFont = [this](TfrmMetaData *, int Id, QColor &Color, QFont &Font) {
        // Chosen instances are drawn greyed in the list.
        GetChosenFont(Id, Color, Font);
    };
    Data->OnInstanceChange = [this](TfrmMetaData *) { UpdateSelectButtons(); };

    // The folder tree.
    Tree->view()->installEventFilter(this);
    // A new focused folder changes the list's parent, then the tree actions follow the new node.
    connect(Tree, &qv::grid::TreeListControl::focusedNodeChanged, this,
            [this] { GuardedCall([this] { TreeChangeNode(); UpdateActions(); }); });
    connect(Tree, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this] { GuardedCall([this] { TreeDblClick(); }); });
    Tree->OnCustomDrawCell = [this](qv::grid::TreeListControl *, const QModelIndex &node, GridColumn *,
                                    QStyleOptionViewItem &option) {
        // Folders open on a card here show the open picture; the hot cell is drawn in the highlight
        // colour unless selected (underlined by the tree itself).
        const TObjectEntry entry = TZRInstanceTree::EntryOf(Tree->nodeOf(node));
        // Only real instances (positive id) that are open here get the open picture.
        if (entry.IdInstance > 0 && isOpenHere(entry.IdInstance)) {
            option.icon = ProgramImages().Icon(fmMetaDataOpenImage);
            option.features |= QStyleOptionViewItem::HasDecoration;
        }
        if (Tree->isHotCell(node) && !(option.state & QStyle::State_Selected))
            option.palette.setColor(QPalette::Text, option.palette.color(QPalette::Highlight));
    };

    // The panels.
    FolderPanel->OnClose = [this] {
        // The panel is hidden only once the close has finished; the folder filter is dropped then.
        QMetaObject::invokeMethod(this, [this] { GuardedCall([this] { FolderPanelClosed(); }); }, Qt::QueuedConnection);
    };
    // The frame drops the card when the panel closes, so it stops writing previews into a hidden
    // card.
    CardPanel->OnClose = [this] { Data->PreviewCard = nullptr; };
    // A preview whose closing fails (its close script, a save it runs) is shown and stays.
    CardPanel->CloseQuery = [this] {
        // If CanClose throws, the assignment never happens and result stays false, so the panel
        // stays open.
        bool result = false;
        GuardedCall([&] { result = !Data->PreviewCard || Data->PreviewCard->CanClose(); });
        return result;
    };
}

void TfmMetaData::createActions()
{
    aFolders = fmMetaDataAction(this, QStringLiteral("aFolders"), tr("Папки"), tr("Папки"), 47, QKeySequence(Qt::Key_F4));
    // The folders panel starts shown, so the checked state begins true; UpdateActions keeps it in
    // step with the panel afterwards.
    aFolders->setCheckable(true);
    aFolders->setChecked(true);
    aMoveUp = fmMetaDataAction(this, QStringLiteral("aMoveUp"), tr("Выше"), tr("Выше"), 53, {});
    aRefreshTree = fmMetaDataAction(this, QStringLiteral("aRefreshTree"), tr("Обновить ветвь"), tr("Обновить ветвь"),
                                    70, QKeySequence(Qt::CTRL | Qt::Key_F5));
    aPreview = fmMetaDataAction(this, QStringLiteral("aPreview"), tr("Просмотр"),
                                tr("Включение/выключение панели просмотра экземпляров"), 27, QKeySequence(Qt::Key_F3));
    aPreview->setCheckable(true);
    aCollapse = fmMetaDataAction(this, QStringLiteral("aCollapse"), tr("Свернуть все"), tr("Свернуть все"), 131, {});
    aExpand = fmMetaDataAction(this, QStringLiteral("aExpand"), tr("Развернуть все"), tr("Развернуть все"), 132, {});
    // The shortcuts use WidgetWithChildrenShortcut, so they must be added to a widget that holds
    // the window's content.
    ClientArea->addActions({aFolders, aMoveUp, aRefreshTree, aPreview, aCollapse, aExpand});

    connect(aFolders, &QAction::triggered, this, [this](bool c) { GuardedCall([this, c] { aFoldersExecute(c); }); });
    connect(aMoveUp, &QAction::triggered, this, [this] { GuardedCall([this] { aMoveUpExecute(); }); });
    connect(aRefreshTree, &QAction::triggered, this, [this] { GuardedCall([this] { aRefreshTreeExecute(); }); });
    connect(aPreview, &QAction::triggered, this, [this](bool c) { GuardedCall([this, c] { ShowPreviewPanel(c, true); }); });
    connect(aCollapse, &QAction::triggered, this, [this] { GuardedCall([this] { aCollapseExecute(); }); });
    connect(aExpand, &QAction::triggered, this, [this] { GuardedCall([this] { aExpandExecute(); }); });
    // Closing or showing a panel by its own controls also updates the checked states of aFolders
    // and aPreview.
    connect(FolderPanel, &QDockWidget::visibilityChanged, this, [this] { UpdateActions(); });
    connect(CardPanel, &QDockWidget::visibilityChanged, this, [this] { UpdateActions(); });

    TreeBar->addAction(aRefreshTree);
    TreeBar->addAction(aMoveUp);
    TreeBar->addSeparator();
    TreeBar->addAction(aCollapse);
    TreeBar->addAction(aExpand);

    connect(bSelect, &QPushButton::clicked, this, [this] { GuardedCall([this] { bSelectClick(); }); });
}

QString TfmMetaData::GetLayoutKey() const
{
    // The base key gets "_" and the listed type's id, so a base key "K" and type 12 give "K_12";
    // without a frame the id is 0.
    return TfmMDIOwner::GetLayoutKey() + u'_' + QString::number(Data ? Data->IdBaseType() : 0);
}

void TfmMetaData::InitFromMenu(int ClassFormParam, int BTforBrowse, const QString &Caption, int ImageIndex,
                               const QString &ExtFilter)
{
    // The extra filter has one part for the list frame and one for the folder tree.
    const TBrowserExtFilter filter = SplitBrowserExtFilter(ExtFilter);
    // The layout key names the listed type, so the frame knows it before the window's layout loads.
    Data->Filter.IdBaseType = ClassFormParam;
    TfmMDIOwner::InitFromMenu(ClassFormParam, BTforBrowse, Caption, ImageIndex, filter.Frame);

    // A type of 0 or below means no folder tree: the panel and its action go away and the tree is
    // never rebuilt.
    if (BTforBrowse <= 0) {
        aFolders->setVisible(false);
        FolderPanel->hide();
    } else {
        Tree->AdditionalDataFilter = filter.Tree;
        Tree->RootCaption = dm ? dm->GetBaseTypeName(BTforBrowse) : QString();
        Tree->RootIndex = ImageIndex;
        Tree->idBaseType = BTforBrowse;
        Tree->Rebuild();
    }

    // Duplicates are shown only when there is a folder tree and the tree asks for them.
    Data->SetShowDuplicates(BTforBrowse > 0 && Tree->GetShowDuplicates());
    // An 8-pixel gap separates the window's buttons from the frame's own tool buttons.
    auto *spacer = new QWidget(Data->ToolBar2);
    spacer->setFixedWidth(8);
    Data->ToolBar2->addWidget(spacer);
    Data->AddActionButton(aPreview, true);
    // Without a folder type the folders' button goes with its action.
    if (BTforBrowse > 0)
        Data->AddActionButton(aFolders, true);

    Data->Init(ClassFormParam, BTforBrowse, TfmMDIOwner::GetLayoutKey() + u'_' + QString::number(ClassFormParam),
               filter.Frame);

    {
        qv::Registry registry;
        // A restored dock layout may show the folder panel again, so it is hidden once more below
        // when there are no folders.
        if (registry.openKeyReadOnly(GetLayoutKey() + QStringLiteral("\\DockManager")))
            DockSite->RestoreDockState(registry.readBinaryData(QStringLiteral("Layout")));
    }
    if (BTforBrowse <= 0)
        FolderPanel->hide();

    // m_opened is still false here, so this sets the parent without reloading the list.
    TreeChangeNode();
    if (IsDockPanelShown(FolderPanel)) {
        FolderPanel->Activate();
        TRegistryIniFile ini(GetLayoutKey());
        // The folder saved by SaveBrowserLayout, or -1 when none was saved.
        Tree->SelectInstance(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("LastFolder"), -1));
        TreeChangeNode();
    }
    // From here on a folder change reloads the list, also after its first opening failed.
    m_opened = true;
    // The list opens here once, with the parent already set from the folder.
    Data->SetActive(true);
    // A preview panel shown by the restored layout must also be linked to the frame as its preview
    // card.
    if (IsDockPanelShown(CardPanel))
        ShowPreviewPanel(true, false);
    UpdateActions();
}

bool TfmMetaData::isOpenHere(int IdInstance) const
{
    // Needs a data module and a positive id; anything else counts as not open.
    return dm && IdInstance > 0 && dm->IsInstanceOpen(IdInstance);
}

// ---- the folder tree and the list

void TfmMetaData::TreeChangeNode()
{
    // Set by eventFilter while the view takes the focus; the first node becoming current then is
    // not a folder the user chose.
    if (m_treeFocusing)
        return;
    TreeListNode *node = Tree->focusedTreeNode();
    TDataParentInfo &parent = Data->CurrentParent();
    // The old parent is kept to decide below whether the list must reload.
    const TDataParentInfo before = parent;
    // A folder only counts while the panel is shown and the node carries an entry; otherwise -1
    // and 0 mean the whole type without a folder.
    if (IsDockPanelShown(FolderPanel) && TZRInstanceTree::HasEntry(node)) {
        const TObjectEntry entry = TZRInstanceTree::EntryOf(node);
        parent.IdInstance = entry.IdInstance;
        parent.IdBaseType = entry.IdBaseType;
        parent.Caption = Tree->RootCaption;
        Panel3->setText(node->text(0));
        Panel3->show();
    } else {
        parent.IdInstance = -1;
        parent.IdBaseType = 0;
        parent.Caption.clear();
        Panel3->hide();
    }
    // The list opens once at the end of the set-up; a folder change reloads it afterwards (and opens it
    // again when a failed refresh left it closed).
    if (m_opened && (before.IdInstance != parent.IdInstance || before.IdBaseType != parent.IdBaseType))
        Data->ReloadInstances();
}

void TfmMetaData::FolderPanelClosed()
{
    // Runs queued after the panel has hidden, so TreeChangeNode sees no folder and reloads the
    // list without one.
    TreeChangeNode();
    UpdateActions();
}

void TfmMetaData::TreeDblClick()
{
    const TObjectEntry entry = TZRInstanceTree::EntryOf(Tree->focusedTreeNode());
    // Non-instance nodes and instances already open in this client are skipped.
    if (entry.IdInstance <= 0 || isOpenHere(entry.IdInstance))
        return;
    ShowInstanceCardModal(entry.IdInstance, entry.IdBaseType, nullptr, false);
}

void TfmMetaData::ExpandBranch(TreeListNode *Node, int Depth)
{
    // Top-level nodes are depth 0, so levels 0 through BrowserExpandMaxDepth are expanded and
    // deeper ones are left alone.
    if (!Node || Depth > BrowserExpandMaxDepth)
        return;
    Tree->expandNode(Node, false);
    for (int i = 0; i < Node->count(); ++i)
        ExpandBranch(Node->item(i), Depth + 1);
}

void TfmMetaData::ShowPreviewPanel(bool Show, bool Activate)
{
    if (Show) {
        // Showing links the card to the frame before ShowPreview so the current row is drawn into
        // it.
        CardPanel->ShowPanel(Activate);
        Data->PreviewCard = PreviewCard;
        Data->ShowPreview();
    } else {
        // Closing goes through ClosePanel, so CloseQuery can keep a card whose close fails, and
        // OnClose unlinks it from the frame.
        CardPanel->Activate();
        CardPanel->ClosePanel();
    }
    UpdateActions();
}

void TfmMetaData::UpdateActions()
{
    const bool folders = IsDockPanelShown(FolderPanel);
    aFolders->setChecked(folders);
    TreeListNode *node = Tree->focusedTreeNode();
    // Up needs a focused node that has a parent.
    aMoveUp->setEnabled(node && node->parent() != nullptr);
    // Refresh needs the folders shown and a focused node.
    aRefreshTree->setEnabled(folders && node != nullptr);
    aPreview->setChecked(IsDockPanelShown(CardPanel));
}

void TfmMetaData::aFoldersExecute(bool Checked)
{
    if (Checked) {
        FolderPanel->ShowPanel(true);
        // A shown panel makes the focused folder the list's parent again; closing hands over to
        // the queued FolderPanelClosed.
        TreeChangeNode();
    } else {
        FolderPanel->Activate();
        FolderPanel->ClosePanel();
    }
    UpdateActions();
}

void TfmMetaData::aMoveUpExecute()
{
    if (TreeListNode *node = Tree->focusedTreeNode(); node && node->parent())
        Tree->setFocusedTreeNode(node->parent());
}

void TfmMetaData::aRefreshTreeExecute()
{
    TreeListNode *node = Tree->focusedTreeNode();
    if (!node)
        return;
    // The branch's children are reloaded and then shown expanded.
    Tree->LoadChildren(node);
    Tree->expandNode(node, false);
}

void TfmMetaData::aCollapseExecute()
{
    Tree->view()->collapseAll();
}

void TfmMetaData::aExpandExecute()
{
    HourglassCursor hourglass;
    // One update lock covers the whole recursive expansion, and it is released even if the
    // expansion throws.
    FmMetaDataTreeLock lock(Tree);
    for (int i = 0; i < Tree->count(); ++i)
        ExpandBranch(Tree->item(i), 0);
}

// ---- the picker

TPickerPlace TfmMetaData::pickerPlace() const
{
    // The number is the page index raised to at least 1 when the page has data, and 0 with type 0
    // when it has none, so index 0 with a page gives 1.
    const int index = Data->Pages->currentIndex();
    TPageData *page = Data->PageData(index);
    return {page ? qMax(1, index) : 0, page ? page->IdBaseType : 0};
}

QList<TPickerRow> TfmMetaData::pickerRows(bool SelectedRows) const
{
    QList<TPickerRow> rows;
    DBGrid *grid = Data->GetCurrentGrid();
    // With several rows the ids, types and names come from the grid's selected rows; a missing
    // column gives 0 or an empty name for every row.
    if (SelectedRows && grid) {
        GridColumn *idColumn = grid->columnByFieldName(QStringLiteral("IdInstance"));
        GridColumn *typeColumn = grid->columnByFieldName(QStringLiteral("IdBaseType"));
        GridColumn *nameColumn = grid->columnByFieldName(QStringLiteral("InstanceName"));
        for (const QModelIndex &n : grid->selectedNodes()) {
            TPickerRow row;
            row.Id = idColumn ? grid->cellValue(n, idColumn).toInt() : 0;
            row.IdBaseType = typeColumn ? grid->cellValue(n, typeColumn).toInt() : 0;
            row.InstanceName = nameColumn ? grid->cellValue(n, nameColumn).toString() : QString();
            row.OpenHere = isOpenHere(row.Id);
            rows.append(row);
        }
        return rows;
    }
    // Otherwise only the current row counts. Its type and name are read only from an active,
    // non-empty dataset (eof and bof together mean no rows), and an id of 0 adds no row.
    TPickerRow row;
    row.Id = Data->GetCurrentInstanceId();
    if (qv::data::DataSet *ds = Data->GetCurrentDataSet(); ds && ds->active() && !(ds->eof() && ds->bof())) {
        if (qv::data::Field *f = ds->findField(u"IdBaseType"); f && !f->isNull())
            row.IdBaseType = f->asInteger();
        if (qv::data::Field *f = ds->findField(u"InstanceName"))
            row.InstanceName = f->asString();
    }
    row.OpenHere = isOpenHere(row.Id);
    if (row.Id != 0)
        rows.append(row);
    return rows;
}

void TfmMetaData::UpdateSelectButtons()
{
    TPickerRow row;
    // Only the current row's id and open state go to PickerCanChoose, together with the current
    // and listed type ids and what is already chosen.
    row.Id = Data->GetCurrentInstanceId();
    row.OpenHere = isOpenHere(row.Id);
    bSelect->setEnabled(PickerCanChoose(row, Data->GetCurrentBaseTypeId(), Data->IdBaseType(), Chosen));
    // OK stays enabled once anything was collected, even if the current row cannot be chosen.
    BtnOk->setEnabled(SelectionDone || bSelect->isEnabled());
}

void TfmMetaData::bSelectClick()
{
    // The list and the buttons show what was collected, also after a failure.
    WithFinally(
        [this] {
            // Multi-select is on when SelectInstances made bSelect visible; then the grid's
            // selected rows are collected, otherwise the current one.
            const bool several = !bSelect->isHidden();
            PickerCollect(Chosen, pickerRows(several), pickerPlace(), Data->IdBaseType(), several);
            SelectionDone = true;
        },
        [this] {
            // Repaints the grid so newly chosen rows are greyed, then updates the frame's and the
            // picker's buttons.
            if (DBGrid *grid = Data->GetCurrentGrid())
                grid->view()->viewport()->update();
            Data->UpdateActions();
            UpdateSelectButtons();
        });
}

void TfmMetaData::GetChosenFont(int IdInstance, QColor &Color, QFont &Font) const
{
    Q_UNUSED(Font);
    // Only the colour changes; Font is left as the frame passed it.
    if (ChosenIndexOf(Chosen, IdInstance) >= 0)
        Color = palette().color(QPalette::Disabled, QPalette::Text);
}

int TfmMetaData::SelectInstances(int BTforBrowse, const QString &Caption, const QString &Prompt, TChosenInstances &List,
                                 int IdBaseType, bool AllowCreate, bool MultiSelect, int IdInstance)
{
    // The unique_ptr owns the form, so WA_DeleteOnClose is turned off to keep a close from
    // deleting it under the pointer.
    auto form = std::make_unique<TfmMetaData>();
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->m_picker = true;
    form->Data->aInsert->setVisible(AllowCreate);
    if (!AllowCreate)
        form->Data->bInsert->hide();
    form->Panel6->show();
    form->Panel1->show();
    form->Label1->setText(Prompt);
    form->bSelect->setVisible(MultiSelect);
    // The caller's List is copied and written back only when the dialog is confirmed.
    form->Chosen = List;
    form->SelectionDone = false;

    // The picker flags and Chosen are set before InitFromMenu, so the list opens already set up as
    // a picker.
    form->InitFromMenu(IdBaseType, BTforBrowse, Caption, 44, QString());
    // A given instance is made the current row when the opened dataset holds it.
    if (IdInstance > 0)
        if (qv::data::DataSet *ds = form->Data->GetCurrentDataSet(); ds && ds->active())
            ds->locate(QStringLiteral("IdInstance"), IdInstance);
    form->UpdateSelectButtons();

    // Returns 1 when the dialog is confirmed and -1 when it is cancelled.
    int result = -1;
    {
        TChooserDialog chooser(*form, QSize(760, 520));
        QDialog &dialog = chooser.dialog();
        TfmMetaData *w = form.get();
        QObject::connect(w->BtnOk, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(w->BitBtn1, &QPushButton::clicked, &dialog, &QDialog::reject);
        bool confirmed = false;
        if (OnPickerShown) {
            dialog.show();
            OnPickerShown(*w, dialog);
            confirmed = dialog.result() == QDialog::Accepted;
            dialog.hide();
        } else {
            confirmed = dialog.exec() == QDialog::Accepted;
        }
        if (confirmed) {
            // OK also collects the current or selected rows, so a single-select picker returns the
            // focused row without bSelect.
            w->bSelectClick();
            List = w->Chosen;
            result = 1;
        }
        // The layout is saved whether the dialog was confirmed or cancelled.
        w->SaveBrowserLayout();
    }
    return result;
}

// ---- window life

void TfmMetaData::SaveBrowserLayout()
{
    {
        qv::Registry registry;
        if (registry.openKey(GetLayoutKey() + QStringLiteral("\\DockManager"), true))
            registry.writeBinaryData(QStringLiteral("Layout"), DockSite->SaveDockState());
    }
    Tree->saveToRegistry(fmMetaDataTreeKey);
    TreeListNode *node = Tree->focusedTreeNode();
    // Climbs to the nearest ancestor at level 1 or above, so a folder picked deep in the tree is
    // remembered by its top branch.
    while (node && node->level() > 1)
        node = node->parent();
    if (TZRInstanceTree::HasEntry(node)) {
        TRegistryIniFile ini(GetLayoutKey());
        ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("LastFolder"), TZRInstanceTree::EntryOf(node).IdInstance);
    }
}

bool TfmMetaData::eventFilter(QObject *watched, QEvent *event)
{
    // A tree without a focused node makes its first node current when it takes the focus from the
    // keyboard or from a hidden widget. That is no folder the user chose: the list keeps what it shows and
    // the tree stays without a focused node. Reloading the list there would also rebuild its pages in the
    // middle of whatever moved the focus: a page switch of the list hides the old page, the focus goes to
    // the tree, and the page being switched to was deleted under the switch.
    if (event->type() == QEvent::FocusIn && watched == Tree->view() && !m_treeFocusing && !Tree->focusedTreeNode()) {
        // The flag is reset when this scope ends, even if the view's handler throws.
        const QScopedValueRollback<bool> focusing(m_treeFocusing, true);
        // The event goes straight to the view so it still takes the focus, and returning true
        // keeps it from being delivered a second time.
        static_cast<QObject *>(Tree->view())->event(event);
        if (QItemSelectionModel *selection = Tree->view()->selectionModel())
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return true;
    }
    return TfmMDIOwner::eventFilter(watched, event);
}

void TfmMetaData::closeEvent(QCloseEvent *event)
{
    // Saves the layout only when the base class accepted the close.
    TfmMDIOwner::closeEvent(event);
    if (event->isAccepted())
        SaveBrowserLayout();
}

// ---- registration

void RegisterMetaDataWindow()
{
    // Registers the form class only if no class of that name exists yet.
    if (!GetFormClass(QStringLiteral("TfmMetaData")))
        RegisterForm<TfmMetaData>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Список экземпляров")));
    // Lets other modules open this window as a picker; the single-instance form goes through
    // SelectInstances too.
    NeighbourServices().SelectInstances = &TfmMetaData::SelectInstances;
    NeighbourServices().SelectOneInstance = [](int BTforBrowse, const QString &Caption, const QString &Prompt,
                                               int IdBaseType, int &IdInstance) {
        return SelectOneInstanceThrough(&TfmMetaData::SelectInstances, BTforBrowse, Caption, Prompt, IdBaseType,
                                        IdInstance);
    };
}
