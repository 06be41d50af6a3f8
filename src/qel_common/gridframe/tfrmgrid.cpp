/*
 * Builds a data grid frame: a DBGrid bound to the frame's own data source, under a toolbar of data
 * set and grid commands, each one a QAction owned by the frame. The constructor creates every
 * action, binds the data set actions to dsGrid and the grid actions to Grid, then fills m_byMember
 * and the toolbar from two parallel arrays, and finally shows every command through
 * SetGridActions. Callers then hide commands by enum member. The grid and the record view action
 * call back into the frame's handler members for the record card, the double click and the editing
 * check.
 */
#include "qel_common/gridframe/tfrmgrid.h"

#include "platform/data/datasets/datasource.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "qel_common/ui/commandicons.h"
#include "qel_common/datasetactions/tadodeletedataset.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/datasetactions/tcanceldataset.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolcollapse.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolexpand.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolmultiselect.h"
#include "qel_common/gridactions/view/tdxdbgridautofilter.h"
#include "qel_common/gridactions/view/tdxdbgridautoheight.h"
#include "qel_common/gridactions/view/tdxdbgridautosearch.h"
#include "qel_common/gridactions/view/tdxdbgridautowidth.h"
#include "qel_common/gridactions/view/tdxdbgridcustomize.h"
#include "qel_common/gridactions/view/tdxdbgridfooter.h"
#include "qel_common/gridactions/view/tdxdbgridgroups.h"
#include "qel_common/gridactions/view/tdxdbgridnewitemrow.h"
#include "qel_common/gridactions/output/tdxdbgridsave.h"
#include "qel_common/gridactions/view/tdxdbgridshowgrid.h"
#include "qel_common/gridactions/search/tdxsearchfind.h"
#include "qel_common/recordview/tdxrecordviewaction.h"
#include "qel_common/ui/guardedcall.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Gives each frame action its object name, and with a non-empty caption also its caption and hint.
// An empty hint reuses the caption, so aInsert gets "Добавить запись" as both. An empty caption
// leaves whatever text the action already has.
void frmGridSetup(QAction *action, const char *name, const QString &caption, const QString &hint,
                  const QKeySequence &shortcut = QKeySequence())
{
    action->setObjectName(QString::fromLatin1(name));
    if (!caption.isEmpty())
        TdxDBControlAction::SetCaptionHint(action, caption, hint.isEmpty() ? caption : hint);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // The shortcut belongs to this frame: it works while the focus is inside it, never elsewhere.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
}

} // namespace

// Draws the glyph centred on a transparent 24×24 pixmap in the bold application font. A glyph of
// more than one UTF-16 unit, such as "ab", drops to 11 pixels so that it fits; "+" or "Σ" gets 16.
QIcon GridCommandIcon(const QString &glyph, const QColor &colour)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPixelSize(glyph.size() > 1 ? 11 : 16);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

TfrmGrid::TfrmGrid(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("frmGrid"));
    dsGrid = new qv::data::DataSource(this);
    dsGrid->setObjectName(QStringLiteral("dsGrid"));

    Grid = new qv::grid::DBGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setDataSource(dsGrid);
    using O = qv::grid::TreeListOption;
    // Every new frame starts editable, with inserting, deleting and in-place editors switched on.
    // Callers that only show rows must turn these options off themselves.
    Grid->setOptions(O::AutoSort | O::Editing | O::EnterShowEditor | O::ImmediateEditor | O::CanDelete | O::CanInsert |
                     O::CanNavigation | O::LoadAllRecords | O::ColumnMoving | O::Indicator | O::TabThrough |
                     O::VertThrough | O::CancelOnExit | O::DragScroll);
    // A double click on a node goes through GridDblClick, which chooses between the caller's
    // handler and the record card.
    connect(Grid, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this] { GridDblClick(); });
    // The grid's editing check is forwarded with the frame as sender, not the grid. Without
    // m_onEditing, allow keeps the value the grid gave it.
    Grid->OnEditing = [this](qv::grid::TreeListControl *, const QModelIndex &, bool &allow) {
        if (m_onEditing)
            m_onEditing(this, allow);
    };

    const QColor blue(0x1E, 0x5A, 0xA8), green(0x2E, 0x7D, 0x32), red(0xB7, 0x1C, 0x1C), grey(0x40, 0x40, 0x40);

    aSave = new TdxDBGridSave(this);
    frmGridSetup(aSave, "aSave", tr("Сохранить как..."), QString());
    aSave->setSaveAll(false);
    aSave->SetControl(Grid);
    aSave->setIcon(CommandIcon(QStringLiteral("document-save")));

    aRefresh = new TRefreshDataSet(this);
    frmGridSetup(aRefresh, "aRefresh", tr("Обновить"), tr("Обновить данные"), QKeySequence(Qt::Key_F5));
    aRefresh->setIcon(GridCommandIcon(QStringLiteral("⟳"), green));

    aInsert = new TADOInsertDataset(this);
    frmGridSetup(aInsert, "aInsert", tr("Добавить запись"), QString(), QKeySequence(Qt::Key_F6));
    aInsert->setAppend(false);
    aInsert->setIcon(GridCommandIcon(QStringLiteral("+"), green));

    aDelete = new TADODeleteDataset(this);
    frmGridSetup(aDelete, "aDelete", tr("Удалить запись"), QString(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    aDelete->setIcon(GridCommandIcon(QStringLiteral("−"), red));

    aPost = new TPostDataSet(this);
    frmGridSetup(aPost, "aPost", tr("Сохранить изменения"), QString(), QKeySequence(Qt::Key_F2));
    aPost->setShowQuestion(false);
    aPost->setIcon(GridCommandIcon(QStringLiteral("✓"), green));

    aCancel = new TCancelDataSet(this);
    frmGridSetup(aCancel, "aCancel", tr("Отменить изменения"), QString());
    aCancel->setIcon(GridCommandIcon(QStringLiteral("✗"), red));

    // The five data set commands act on dsGrid, not on the grid, so they follow whatever data set
    // the caller attaches to the data source later.
    for (auto *a : {static_cast<TDataSetAction *>(aRefresh), static_cast<TDataSetAction *>(aInsert),
                    static_cast<TDataSetAction *>(aDelete), static_cast<TDataSetAction *>(aPost),
                    static_cast<TDataSetAction *>(aCancel)})
        a->setDataSource(dsGrid);

    aFind = new TdxSearchFind(this);
    frmGridSetup(aFind, "aFind", tr("Поиск..."), tr("Поиск|Найти текст"), QKeySequence(Qt::CTRL | Qt::Key_F));
    aFind->SetControl(Grid);
    aFind->setIcon(CommandIcon(QStringLiteral("edit-find")));
    aFind->setEnabled(false);

    aAutoSearch = new TdxDBGridAutoSearch(this);
    frmGridSetup(aAutoSearch, "aAutoSearch", QString(), QString());
    aAutoFilter = new TdxDBGridAutoFilter(this);
    frmGridSetup(aAutoFilter, "aAutoFilter", QString(), QString());
    aGroups = new TdxDBGridGroups(this);
    frmGridSetup(aGroups, "aGroups", aGroups->text(), tr("Показывать панель группировки"));
    aGroups->setIcon(GridCommandIcon(QStringLiteral("▤"), blue));
    aFooter = new TdxDBGridFooter(this);
    frmGridSetup(aFooter, "aFooter", QString(), QString());
    aFooter->setCanLoadAllRecords(true);
    aFooter->setIcon(GridCommandIcon(QStringLiteral("Σ"), blue));
    aMultiselect = new TdxDBControlMultiselect(this);
    frmGridSetup(aMultiselect, "aMultiselect", aMultiselect->text(), tr("Режим множественного выбора записей"));
    aMultiselect->setIcon(GridCommandIcon(QStringLiteral("☰"), blue));
    aNewItemRow = new TdxDBGridNewItemRow(this);
    frmGridSetup(aNewItemRow, "aNewItemRow", QString(), QString());
    aNewItemRow->setIcon(GridCommandIcon(QStringLiteral("*"), blue));
    aAutoWidth = new TdxDBGridAutoWidth(this);
    frmGridSetup(aAutoWidth, "aAutoWidth", tr("Подобрать ширину"), tr("Подобрать ширину колонок"));
    aAutoWidth->setIcon(GridCommandIcon(QStringLiteral("↔"), grey));
    aAutoHeight = new TdxDBGridAutoHeight(this);
    frmGridSetup(aAutoHeight, "aAutoHeight", QString(), QString());
    aAutoHeight->setIcon(GridCommandIcon(QStringLiteral("↕"), grey));
    aShowGrid = new TdxDBGridShowGrid(this);
    frmGridSetup(aShowGrid, "aShowGrid", QString(), QString());
    aShowGrid->setIcon(GridCommandIcon(QStringLiteral("#"), grey));

    aRecView = new TdxRecordViewAction(this);
    frmGridSetup(aRecView, "aRecView", tr("Карточка"), tr("Просмотр в виде карточки"), QKeySequence(Qt::Key_F12));
    // With roDataSet the card is read-only exactly when the grid has no data set or its data set
    // cannot be modified (see CardReadOnly). setVisbleColumns(false) puts every grid column on the
    // card, not only the visible ones. Zero maximum sizes leave the card's size unclamped.
    aRecView->setChangeColor(true);
    aRecView->setReadOnly(TdxRecReadOnly::roDataSet);
    aRecView->setVisbleColumns(false);
    aRecView->setRecButtons(TdxRecButton::rbInsert | TdxRecButton::rbDelete | TdxRecButton::rbPost |
                            TdxRecButton::rbCancel | TdxRecButton::rbRefresh);
    aRecView->setCardCaption(tr("Карточка"));
    aRecView->setMaxWidth(0);
    aRecView->setMaxHeight(0);
    aRecView->setIcon(CommandIcon(QStringLiteral("view-list-text")));
    // An installed record view handler runs instead of the card, and setting done stops the action
    // from building one. With no handler, the built-in card opens.
    aRecView->OnExecuteTarget = [this](QObject *, QObject *, bool &done) {
        if (m_onRecordView) {
            m_onRecordView(this);
            done = true;
        }
    };

    aCustomize = new TdxDBGridCustomize(this);
    frmGridSetup(aCustomize, "aCustomize", tr("Настроить вид списка..."), tr("Настроить список..."));
    aCustomize->setIcon(CommandIcon(QStringLiteral("preferences-system")));

    aExpand = new TdxDBControlExpand(this);
    frmGridSetup(aExpand, "aExpand", QString(), QString());
    aCollapse = new TdxDBControlCollapse(this);
    frmGridSetup(aCollapse, "aCollapse", QString(), QString());

    // The grid actions work on this frame's grid only.
    for (TdxDBControlAction *a : {static_cast<TdxDBControlAction *>(aAutoSearch), static_cast<TdxDBControlAction *>(aAutoFilter),
                                  static_cast<TdxDBControlAction *>(aGroups), static_cast<TdxDBControlAction *>(aFooter),
                                  static_cast<TdxDBControlAction *>(aMultiselect), static_cast<TdxDBControlAction *>(aNewItemRow),
                                  static_cast<TdxDBControlAction *>(aAutoWidth), static_cast<TdxDBControlAction *>(aAutoHeight),
                                  static_cast<TdxDBControlAction *>(aShowGrid), static_cast<TdxDBControlAction *>(aRecView),
                                  static_cast<TdxDBControlAction *>(aCustomize), static_cast<TdxDBControlAction *>(aExpand),
                                  static_cast<TdxDBControlAction *>(aCollapse)})
        a->SetControl(Grid);

    dxEditSelectAll1 = new QAction(this);
    frmGridSetup(dxEditSelectAll1, "dxEditSelectAll1", tr("Выделить все"), QString(), QKeySequence(Qt::CTRL | Qt::Key_A));
    // QMetaObject::invokeMethod fails for a focused widget that has no selectAll slot, so Ctrl+A
    // then selects nothing.
    connect(dxEditSelectAll1, &QAction::triggered, this, [] {
        // The focused editor or list selects everything it holds.
        if (QWidget *w = QApplication::focusWidget())
            QMetaObject::invokeMethod(w, "selectAll");
    });

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(24, 24));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    // order and members are parallel arrays that list the 18 members in enum order. Because of
    // that, m_byMember[i] is also the action for TGridAction i, which SetGridActions toggles.
    // Reordering one array without the other would make SetGridActions hide the wrong command.
    const TGridAction order[] = {gaSave,      gaRefresh,   gaInsert,     gaDelete,     gaPost,      gaCancel,
                                 gaFind,      gaAutoSearch, gaAutoFilter, gaGroups,     gaFooter,    gaMultiselect,
                                 gaNewItemRow, gaAutoWidth, gaAutoHeight, gaShowGrid,  gaRecView,   gaCustomize};
    QAction *const members[] = {aSave,       aRefresh,    aInsert,     aDelete,     aPost,     aCancel,
                                aFind,       aAutoSearch, aAutoFilter, aGroups,     aFooter,   aMultiselect,
                                aNewItemRow, aAutoWidth,  aAutoHeight, aShowGrid,   aRecView,  aCustomize};
    for (int i = 0; i < GridActionCount; ++i) {
        m_byMember[order[i]] = members[i];
        ToolBar->addAction(members[i]);
        // Added to the frame too, so that the shortcut works wherever the focus is inside the frame.
        addAction(members[i]);
        // A separator follows Refresh, Cancel, Find, NewItemRow and ShowGrid. This gives six
        // groups: save and refresh, the four editing commands, search, the view switches, the
        // sizing commands, then the card and customize.
        if (order[i] == gaRefresh || order[i] == gaCancel || order[i] == gaFind || order[i] == gaNewItemRow ||
            order[i] == gaShowGrid)
            ToolBar->addSeparator();
    }
    // Commands that are not on the toolbar.
    for (QAction *a : {static_cast<QAction *>(dxEditSelectAll1), static_cast<QAction *>(aExpand),
                       static_cast<QAction *>(aCollapse)})
        addAction(a);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Grid, 1);
    // Focusing the frame passes the focus to the grid, which puts it inside the frame for the
    // WidgetWithChildrenShortcut shortcuts.
    setFocusProxy(Grid);

    // This call must come last, because SetGridActions dereferences every m_byMember entry that
    // the loop above filled.
    SetGridActions(TGridActions::All());
}

// QObject deletes its children in the order they were added, and dsGrid was added first. Without
// this explicit delete, the data source would be destroyed while the grid still refers to it.
TfrmGrid::~TfrmGrid()
{
    // The grid goes before the data source it reads.
    delete Grid;
    Grid = nullptr;
}

// Stores the set for GridActions and toggles each command's visibility by enum ordinal. For
// example, TGridActions{gaRefresh, gaFind} leaves only aRefresh and aFind visible, while aExpand,
// aCollapse and select-all stay as they are.
void TfrmGrid::SetGridActions(TGridActions actions)
{
    m_actions = actions;
    for (int i = 0; i < GridActionCount; ++i)
        m_byMember[i]->setVisible(actions.contains(static_cast<TGridAction>(i)));
}

// window() is the frame's top-level widget. When that widget is a QDialog, done(Accepted) ends its
// exec() with Accepted.
void TfrmGrid::CloseWithOk()
{
    if (auto *dialog = qobject_cast<QDialog *>(window()))
        dialog->done(QDialog::Accepted);
}

// A caller's double-click handler always wins. Otherwise the card opens only if its command is
// visible and, after Update re-evaluates it, enabled, so a hidden or disabled card command makes
// the double click do nothing. Execute runs inside GuardedCall.
void TfrmGrid::GridDblClick()
{
    if (m_onDblClick) {
        m_onDblClick(this);
        return;
    }
    if (!aRecView->isVisible())
        return;
    aRecView->Update();
    if (aRecView->isEnabled())
        GuardedCall([this] { aRecView->Execute(); });
}
