/*
 * Shows the generator services from vw_APP_Services as a tree that stays fully expanded, inside an
 * MDI child. Services can be started or stopped through sp_APP_ServiceAction, opened in a modal
 * properties card, shown with their descriptions as a preview line, and refreshed by a timer. The
 * read-only query serv feeds the tree dxDBGrid1 through dsServ. After a start or stop, a timer
 * tick or a closed card, refreshList requeries and re-expands the rows, and UpdateActions then
 * recomputes which actions are enabled and checked. The tree is the central widget of an embedded
 * QMainWindow whose dock StatusDock holds a TfmStatus monitor in the left or bottom area;
 * ShowDockPanel docks, shows, hides and sizes it. The event filter and the dock's signals, through
 * deferred single-shot timers, apply that size again when the host is shown or the dock is moved.
 */
#include "browse/tfmservices.h"

#include "browse/tfmservicecard.h"
#include "browse/tfmstatus.h"
#include "platform/controls/colors.h"
#include "platform/core/exception.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/keepwindow.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/main/shelltexts.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"
#include "shell/ui/tregistryinifile.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Default auto-refresh period in milliseconds, used when the registry holds no ServiceRefresh
// value; 10000 gives a hint of "10 сек.".
const int kServicesDefaultRefresh = 10000;

// Adds a field of the given type and size to ds; the display label is set only when one is passed,
// so StatusFlag, StepColor and idParent keep their default label.
qv::data::Field *servicesField(qv::data::DataSet *ds, const char *name, qv::data::FieldType type, int size,
                               const QString &label = {})
{
    auto *f = new qv::data::Field(ds, QString::fromLatin1(name), type, size);
    if (!label.isEmpty())
        f->setDisplayLabel(label);
    return f;
}

// Any panel other than Left maps to the bottom dock area.
Qt::DockWidgetArea servicesDockArea(TfmServices::TDockPanel panel)
{
    return panel == TfmServices::TDockPanel::Left ? Qt::LeftDockWidgetArea : Qt::BottomDockWidgetArea;
}

} // namespace

// Reads Options/ServiceRefresh under the program's registry root, falling back to
// kServicesDefaultRefresh; the constructor clamps a negative result to 0, which disables
// auto-refresh.
int TfmServices::StoredRefreshInterval()
{
    return TRegistryIniFile(ShellText::RegistryRoot())
        .ReadInteger(QStringLiteral("Options"), QStringLiteral("ServiceRefresh"), kServicesDefaultRefresh);
}

// Integer division drops the milliseconds: 1500 ms gives "1 сек." and 0 gives "0 сек.".
QString TfmServices::RefreshHint(int Interval)
{
    return tr("Автообновление каждые ") + QString::number(Interval / 1000) + tr(" сек.");
}

// Returns the size the dock should take: a third of the client width on the left, three quarters
// of the client height at the bottom. For a 900x800 client that is 300 on the left, or (800/4)*3 =
// 600 at the bottom; hiding gives 0.
int TfmServices::DockPanelExtent(TDockPanel Panel, bool Show, const QSize &Client)
{
    if (!Show)
        return 0;
    return Panel == TDockPanel::Left ? Client.width() / 3 : (Client.height() / 4) * 3;
}

// Returns false only when hiding while more than one visible widget is docked in the panel;
// showing always goes ahead.
bool TfmServices::DockPanelChanges(bool Show, int VisibleDocked)
{
    return Show || VisibleDocked <= 1;
}

// Returns false and leaves Colour untouched when StepColor is blank or cannot be parsed, so the
// cell keeps its palette. On a selected row the 24-bit RGB is inverted so the text stays readable
// on the highlight: 0x0000FF becomes 0xFFFF00.
bool TfmServices::StepFontColor(const QString &StepColor, bool Selected, QColor &Colour)
{
    if (StepColor.trimmed().isEmpty())
        return false;
    int colour = 0;
    try {
        colour = qv::StringToColor(StepColor.trimmed());
    } catch (const qv::Exception &) {
        return false;
    }
    // The mask keeps only the three colour bytes before the XOR.
    int rgb = qv::ColorToRGB(colour) & 0xFFFFFF;
    if (Selected)
        rgb ^= 0xFFFFFF;
    Colour = qv::toQColor(rgb);
    return true;
}

TfmServices::TfmServices(QWidget *parent) : TfmMDIOwner(parent)
{
    setObjectName(QStringLiteral("fmServices"));
    setWindowTitle(tr("Службы"));
    // The default opens the modal card; the member can be replaced so tests can avoid the dialog.
    OpenServiceCard = [](int IdService) { ShowServiceCard(IdService); };

    // Without a data module (dm null) the query and the procedure get no connection, no status
    // window is created and the list is not opened.
    serv = new TQELADOQuery(this);
    serv->setObjectName(QStringLiteral("serv"));
    if (dm)
        serv->setConnection(&dm->Connection());
    serv->setSql({QStringLiteral("SELECT * FROM vw_APP_Services")});
    serv->setKeyField(QStringLiteral("idService"));
    serv->setReadOnly(true);
    using qv::data::FieldType;
    servicesField(serv, "idService", FieldType::Integer, 0, tr("Код"));
    servicesField(serv, "ServiceName", FieldType::String, 50, tr("Служба"));
    servicesField(serv, "ServiceDesc", FieldType::String, 250, tr("Описание"));
    servicesField(serv, "ServiceStatus", FieldType::String, 500, tr("Статус"));
    servicesField(serv, "StatusFlag", FieldType::Integer, 0);
    servicesField(serv, "StepColor", FieldType::String, 10);
    servicesField(serv, "idParent", FieldType::Integer, 0);
    dsServ = new qv::data::DataSource(this, serv);

    spServ = new qv::data::StoredProc(this);
    spServ->setObjectName(QStringLiteral("spServ"));
    if (dm)
        spServ->setConnection(&dm->Connection());
    // @Action receives the data of the triggered action: 0 for aStart and 1 for aStop.
    spServ->setProcedureName(QStringLiteral("sp_APP_ServiceAction"));
    spServ->parameters().add(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, qv::data::ParameterDirection::ReturnValue);
    spServ->parameters().add(QStringLiteral("@idService"), FieldType::Integer);
    spServ->parameters().add(QStringLiteral("@Action"), FieldType::Integer);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kServicesDefaultRefresh);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    createControls();

    // Each time the query opens, all nodes are expanded, because the tree hides its expand
    // controls (see createControls), and the actions are re-evaluated.
    serv->AfterOpen = [this](qv::data::DataSet *) {
        dxDBGrid1->fullExpand();
        UpdateActions();
    };

    // The refresh interval and its hint; the timer runs unless the interval is 0.
    RefreshInterval = qMax(0, StoredRefreshInterval());
    // The tooltip shows the interval even when it is 0, in which case aRefresh is disabled by
    // UpdateActions.
    aRefresh->setToolTip(RefreshHint(RefreshInterval));
    aRefresh->setStatusTip(aRefresh->toolTip());
    if (RefreshInterval != 0) {
        Timer1->setInterval(RefreshInterval);
        Timer1->start();
    }

    if (dm) {
        // The status monitor shares the main connection. Its close handler routes through
        // StatusFormClose so that the dock hides along with it.
        Status = new TfmStatus(dm->Connection());
        Status->OnClose = [this](TfmStatus *) { StatusFormClose(); };
        StatusDock->setWidget(Status);
        ShowDockPanel(TDockPanel::Bottom, true, Status);
        // The list is opened only on a live connection; otherwise it stays inactive and
        // Timer1Timer skips its ticks.
        if (dm->Connection().connected())
            serv->open();
    }
    UpdateActions();
}

TfmServices::~TfmServices()
{
    // Stopping first keeps a tick from reaching Timer1Timer while members are being destroyed.
    Timer1->stop();
}

void TfmServices::createControls()
{
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // A negative image index leaves the action without an icon. Shortcuts are limited to this
    // window and its children so that several MDI windows do not clash.
    auto action = [this](const char *name, const QString &text, int image, const QKeySequence &shortcut = {}) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (image >= 0)
            a->setIcon(ProgramImages().Icon(image));
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(a);
        return a;
    };
    aStatus = action("aStatus", tr("Показывать статус"), 26);
    aStatus->setCheckable(true);
    aStart = action("aStart", tr("Запустить службу"), 76, QKeySequence(Qt::CTRL | Qt::Key_E));
    aStart->setData(0);
    aStop = action("aStop", tr("Остановить службу"), 55, QKeySequence(Qt::CTRL | Qt::Key_F2));
    aStop->setData(1);
    aRefresh = action("aRefresh", tr("Автообновление"), 70);
    aRefresh->setCheckable(true);
    aProp = action("aProp", tr("Свойства службы"), 54);
    iComments = action("iComments", tr("Показывать комментарии"), 25);
    iComments->setCheckable(true);
    // Every handler runs inside GuardedCall so that an exception from an action does not escape
    // the Qt signal.
    connect(aStatus, &QAction::triggered, this, [this] { GuardedCall([this] { aStatusExecute(); }); });
    connect(aStart, &QAction::triggered, this, [this] { GuardedCall([this] { aStartExecute(aStart); }); });
    connect(aStop, &QAction::triggered, this, [this] { GuardedCall([this] { aStartExecute(aStop); }); });
    connect(aRefresh, &QAction::triggered, this, [this] { GuardedCall([this] { aRefreshExecute(); }); });
    connect(aProp, &QAction::triggered, this, [this] { GuardedCall([this] { aPropExecute(); }); });
    connect(iComments, &QAction::triggered, this, [this] { GuardedCall([this] { iCommentsClick(); }); });

    ToolBar = new QToolBar(tr("Сервис"), ClientArea);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->addActions({aStart, aStop, aProp});
    ToolBar->addSeparator();
    ToolBar->addActions({aStatus, aRefresh, iComments});
    layout->addWidget(ToolBar);

    // The list sits in a main window of its own whose left and bottom dock areas take the status
    // monitor.
    DockHost = new QMainWindow(ClientArea);
    DockHost->setObjectName(QStringLiteral("DockHost"));
    // Qt::Widget makes the QMainWindow an embedded child rather than a top-level window.
    DockHost->setWindowFlags(Qt::Widget);
    DockHost->setDockOptions(QMainWindow::AnimatedDocks);
    // The filter catches its Show event to size the dock once the window has real dimensions.
    DockHost->installEventFilter(this);
    layout->addWidget(DockHost, 1);

    dxDBGrid1 = new qv::grid::DBTreeList(DockHost);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setKeyField(QStringLiteral("idService"));
    dxDBGrid1->setParentField(QStringLiteral("idParent"));
    dxDBGrid1->setPreviewFieldName(QStringLiteral("ServiceDesc"));
    dxDBGrid1->setOption(qv::grid::TreeListOption::Preview, true);
    dxDBGrid1->setOption(qv::grid::TreeListOption::RowSelect, true);
    dxDBGrid1->setOption(qv::grid::TreeListOption::LoadAllRecords, true);
    dxDBGrid1->setOption(qv::grid::TreeListOption::CanNavigation, true);
    // Rows cannot be collapsed or expanded by the user; fullExpand after each requery keeps every
    // child service visible.
    dxDBGrid1->view()->setRootIsDecorated(false);
    dxDBGrid1->view()->setItemsExpandable(false);
    dxDBGrid1->setDataSource(dsServ);
    ServiceName = dxDBGrid1->createColumn(QStringLiteral("ServiceName"), QStringLiteral("dxDBGrid1ServiceName"));
    ServiceName->setWidth(220);
    ServiceStatus = dxDBGrid1->createColumn(QStringLiteral("ServiceStatus"), QStringLiteral("dxDBGrid1ServiceStatus"));
    ServiceStatus->setWidth(380);
    dxDBGrid1->createColumn(QStringLiteral("StatusFlag"), QStringLiteral("dxDBGrid1StatusFlag"))->setVisible(false);
    dxDBGrid1->createColumn(QStringLiteral("StepColor"), QStringLiteral("dxDBGrid1StepColor"))->setVisible(false);
    dxDBGrid1->OnCustomDrawCell = [this](qv::grid::TreeListControl *, const QModelIndex &node,
                                         qv::grid::GridColumn *column, QStyleOptionViewItem &option) {
        customDrawCell(node, column, option);
    };
    connect(dxDBGrid1, &qv::grid::TreeListControl::focusedNodeChanged, this, [this] { UpdateActions(); });
    // The focused node may change on the click itself, so the actions are refreshed before
    // checking whether aProp is enabled.
    connect(dxDBGrid1, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this](const QModelIndex &) {
        UpdateActions();
        if (aProp->isEnabled())
            aProp->trigger();
    });
    dxDBGrid1->addActions({aStart, aStop, aProp});
    dxDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    dxDBGrid1->installEventFilter(this);
    DockHost->setCentralWidget(dxDBGrid1);

    StatusDock = new QDockWidget(tr("Статус"), DockHost);
    StatusDock->setObjectName(QStringLiteral("StatusDock"));
    StatusDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::BottomDockWidgetArea);
    StatusDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                            QDockWidget::DockWidgetFloatable);
    StatusDock->installEventFilter(this);
    StatusDock->hide();
    DockHost->addDockWidget(Qt::BottomDockWidgetArea, StatusDock);
    connect(StatusDock, &QDockWidget::visibilityChanged, this, [this] { UpdateActions(); });
    // A drop onto a panel shows it at its size; undocking leaves the panel empty.
    connect(StatusDock, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        // The size is reapplied on the next event-loop pass, and only if the dock still sits in
        // the panel it was dropped on; a float or another move in between cancels it.
        if (area == Qt::LeftDockWidgetArea || area == Qt::BottomDockWidgetArea) {
            const TDockPanel panel = area == Qt::LeftDockWidgetArea ? TDockPanel::Left : TDockPanel::Bottom;
            m_extent[panel == TDockPanel::Left ? 1 : 0] = 0;
            QTimer::singleShot(0, this, [this, panel] {
                TDockPanel now;
                if (StatusPanel(now) && now == panel)
                    ShowDockPanel(panel, true, nullptr);
            });
        }
    });
    connect(StatusDock, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        // A floating dock has no panel size, so both remembered extents are cleared.
        if (floating)
            m_extent[0] = m_extent[1] = 0;
        UpdateActions();
    });
}

void TfmServices::refreshList()
{
    RefreshQuery(serv, false);
    // The rows are rebuilt once the controls are enabled again, after AfterOpen: expand them again.
    dxDBGrid1->fullExpand();
    UpdateActions();
}

// The row counts as selected when it is the focused node, matched by row and parent, in addition
// to the selection flag in the style option.
bool TfmServices::nodeSelected(const QModelIndex &node) const
{
    const QModelIndex focused = dxDBGrid1->focusedNode();
    return focused.isValid() && focused.row() == node.row() && focused.parent() == node.parent();
}

void TfmServices::customDrawCell(const QModelIndex &node, qv::grid::GridColumn *column, QStyleOptionViewItem &option)
{
    // The step colour sets both normal and highlighted text, so it also shows on the focused row,
    // using the inverted colour there.
    const bool selected = option.state.testFlag(QStyle::State_Selected) || nodeSelected(node);
    QColor colour;
    const qv::grid::GridColumn *stepColor = dxDBGrid1->columnByFieldName(QStringLiteral("StepColor"));
    if (StepFontColor(dxDBGrid1->cellValue(node, stepColor).toString(), selected, colour)) {
        option.palette.setColor(QPalette::Text, colour);
        option.palette.setColor(QPalette::HighlightedText, colour);
    }
    if (column == ServiceName)
        option.font.setBold(true);
    const qv::grid::GridColumn *flag = dxDBGrid1->columnByFieldName(QStringLiteral("StatusFlag"));
    // Only top-level services with StatusFlag 1 get the status colour: green normally, magenta
    // when selected. It is applied after the step colour and so overrides it in that column.
    if (column == ServiceStatus && !dxDBGrid1->parentNode(node).isValid() && dxDBGrid1->cellValue(node, flag).toInt() == 1) {
        const QColor status = selected ? QColor(0xFF, 0x00, 0xFF) : QColor(0x00, 0x80, 0x00);
        option.palette.setColor(QPalette::Text, status);
        option.palette.setColor(QPalette::HighlightedText, status);
    }
}

bool TfmServices::StatusShown() const
{
    // Shown means the status window exists and neither it nor its dock is hidden.
    return Status && !Status->isHidden() && !StatusDock->isHidden();
}

bool TfmServices::StatusPanel(TDockPanel &Panel) const
{
    // Fills Panel and returns true only when the status is shown and docked in the left or bottom
    // area; when floating or in another area it returns false and Panel is left unset.
    if (!StatusShown() || StatusDock->isFloating())
        return false;
    const Qt::DockWidgetArea area = DockHost->dockWidgetArea(StatusDock);
    if (area == Qt::LeftDockWidgetArea)
        Panel = TDockPanel::Left;
    else if (area == Qt::BottomDockWidgetArea)
        Panel = TDockPanel::Bottom;
    else
        return false;
    return true;
}

void TfmServices::ShowDockPanel(TDockPanel Panel, bool Show, TfmStatus *StatusForm)
{
    const Qt::DockWidgetArea area = servicesDockArea(Panel);
    // dockedHere is false for a floating dock even if its remembered area matches.
    const bool dockedHere = !StatusDock->isFloating() && DockHost->dockWidgetArea(StatusDock) == area;
    const int visibleDocked = dockedHere && !StatusDock->isHidden() ? 1 : 0;
    if (!DockPanelChanges(Show, visibleDocked))
        return;
    const int extent = DockPanelExtent(Panel, Show, DockHost->size());
    m_extent[Panel == TDockPanel::Left ? 0 : 1] = extent;
    // Hiding touches the dock only when it sits in this panel, so a request for the other panel
    // leaves it visible.
    if (!Show) {
        if (dockedHere)
            StatusDock->hide();
        UpdateActions();
        return;
    }
    // A null StatusForm only resizes the dock where it already is; with a form, the dock is first
    // moved into this panel if needed and then shown.
    if (StatusForm) {
        if (!dockedHere) {
            StatusDock->setFloating(false);
            DockHost->addDockWidget(area, StatusDock);
        }
        StatusForm->show();
        StatusDock->show();
    }
    if (!StatusDock->isFloating() && DockHost->dockWidgetArea(StatusDock) == area && !StatusDock->isHidden())
        DockHost->resizeDocks({StatusDock}, {qMax(1, extent)}, Panel == TDockPanel::Left ? Qt::Horizontal : Qt::Vertical);
    UpdateActions();
}

void TfmServices::StatusFormClose()
{
    TDockPanel panel;
    // The panel is resolved only when the dock is docked and visible; the hide calls that follow
    // also cover the floating case.
    if (!StatusDock->isFloating() && !StatusDock->isHidden()) {
        panel = DockHost->dockWidgetArea(StatusDock) == Qt::LeftDockWidgetArea ? TDockPanel::Left : TDockPanel::Bottom;
        ShowDockPanel(panel, false, nullptr);
    }
    StatusDock->hide();
    if (Status)
        Status->hide();
    UpdateActions();
}

bool TfmServices::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StatusDock && event->type() == QEvent::Close && Status) {
        // The panel's close button closes the status window, which only hides.
        event->ignore();
        // Returning true after ignoring the event keeps the dock itself from processing the close.
        Status->close();
        return true;
    }
    if (watched == dxDBGrid1 && event->type() == QEvent::Resize) {
        // The status column takes the width the name leaves (the list fits its window).
        const int rest = dxDBGrid1->view()->viewport()->width() - ServiceName->width();
        // A viewport narrower than the name column plus 60 pixels leaves the status width as it
        // was.
        if (rest > 60)
            ServiceStatus->setWidth(rest);
    }
    if (watched == DockHost && event->type() == QEvent::Show) {
        // The panel sizes follow the client area once the window has one.
        QTimer::singleShot(0, this, [this] {
            TDockPanel panel;
            if (StatusPanel(panel))
                ShowDockPanel(panel, true, nullptr);
        });
    }
    return TfmMDIOwner::eventFilter(watched, event);
}

void TfmServices::aStatusExecute()
{
    // Without a data module there is no status window and the action does nothing.
    if (!Status)
        return;
    if (StatusShown()) {
        Status->close();
        return;
    }
    // Re-showing always docks at the bottom, whatever area the dock last had.
    StatusDock->setFloating(false);
    DockHost->addDockWidget(Qt::BottomDockWidgetArea, StatusDock);
    ShowDockPanel(TDockPanel::Bottom, true, Status);
}

int TfmServices::CurrentServiceId() const
{
    // Returns 0 when the list is closed or empty, which disables start and stop in UpdateActions.
    if (!serv->active() || serv->isEmpty())
        return 0;
    return serv->fieldByName(u"idService")->value().toInt();
}

int TfmServices::CardServiceId() const
{
    const int id = CurrentServiceId();
    // A negative id makes the card open the row's parent service (idParent) instead.
    if (id < 0)
        return serv->fieldByName(u"idParent")->value().toInt();
    return id;
}

void TfmServices::aStartExecute(QAction *Action)
{
    HourglassCursor hourglass;
    // SilentAbort is swallowed without a message and any other qv::Exception is shown. In both
    // cases the list is still refreshed, so the displayed status follows the server.
    try {
        spServ->parameters().paramByName(u"@idService")->setValue(CurrentServiceId());
        spServ->parameters().paramByName(u"@Action")->setValue(Action->data().toInt());
        spServ->execProc();
    } catch (const qv::data::SilentAbort &) {
    } catch (const qv::Exception &e) {
        ShowError(e.message());
    }
    refreshList();
    UpdateActions();
}

void TfmServices::Timer1Timer()
{
    // A tick while the connection is at work (a statement of another window, a poll) is skipped.
    if (!dm || dm->Connection().busy() || !serv->active())
        return;
    // The timer is stopped during the requery so a slow refresh cannot queue another tick; it
    // restarts only with a nonzero interval.
    Timer1->stop();
    {
        HourglassCursor hourglass;
        GuardedCall([this] { refreshList(); });
    }
    if (RefreshInterval != 0)
        Timer1->start();
    UpdateActions();
}

void TfmServices::aRefreshExecute()
{
    // Toggles auto-refresh; restarting uses the stored interval, so an interval of 0 cannot be
    // switched on.
    if (Timer1->isActive())
        Timer1->stop();
    else if (RefreshInterval != 0)
        Timer1->start(RefreshInterval);
    UpdateActions();
}

void TfmServices::aPropExecute()
{
    const int id = CardServiceId();
    // Ids of 0 or less (no current row, or a row with no valid parent) open nothing.
    if (id <= 0)
        return;
    // The service card is modal: this window may be closed meanwhile (when the connection is lost).
    const qv::KeepWindow keep(this);
    if (OpenServiceCard)
        OpenServiceCard(id);
    // The list is refreshed only if this window survived the modal card and its query is still
    // open.
    if (!keep.closed() && serv->active())
        refreshList();
}

void TfmServices::iCommentsClick()
{
    dxDBGrid1->setOption(qv::grid::TreeListOption::Preview, !dxDBGrid1->testOption(qv::grid::TreeListOption::Preview));
    UpdateActions();
}

void TfmServices::UpdateActions()
{
    const bool browsing = serv->active() && serv->state() == qv::data::DataSetState::Browse;
    // Start and stop need a browsing dataset and a positive service id, while aProp only needs a
    // focused node, because CardServiceId maps negative ids to their parent.
    const bool startable = browsing && CurrentServiceId() > 0;
    aStart->setEnabled(startable);
    aStop->setEnabled(startable);
    aStatus->setEnabled(Status != nullptr);
    aStatus->setChecked(StatusShown());
    aRefresh->setEnabled(RefreshInterval != 0);
    aRefresh->setChecked(RefreshInterval != 0 && Timer1->isActive());
    aProp->setEnabled(dxDBGrid1->focusedNode().isValid());
    iComments->setChecked(dxDBGrid1->testOption(qv::grid::TreeListOption::Preview));
}

void TfmServices::SaveLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::SaveLayout(IniFile);
    IniFile.WriteBool(QStringLiteral("Layout"), QStringLiteral("ShowDescription"),
                      dxDBGrid1->testOption(qv::grid::TreeListOption::Preview));
    // The grid layout goes under this window's layout key with a dxDBGrid1 suffix, next to the
    // ShowDescription flag in the Layout section.
    dxDBGrid1->saveToRegistry(GetLayoutKey() + QStringLiteral("\\dxDBGrid1"));
}

void TfmServices::LoadLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::LoadLayout(IniFile);
    dxDBGrid1->restoreFromRegistry(GetLayoutKey() + QStringLiteral("\\dxDBGrid1"));
    // The preview flag is set after the grid layout is restored, so the stored ShowDescription
    // value (default true) is the one that ends up applied.
    dxDBGrid1->setOption(qv::grid::TreeListOption::Preview,
                         IniFile.ReadBool(QStringLiteral("Layout"), QStringLiteral("ShowDescription"), true));
    UpdateActions();
}
