/*
 * The calendar form of the instance list. The constructor adds the event fields to the list query
 * spRight, hides and unbinds the common grid, and binds a scheduler to dsRight in its place.
 * Selecting an event locates its IdInstance in spRight, so the inherited actions act on that row,
 * and a double click runs the properties action. A view menu, placed where the bar's refresh
 * button was, switches the scheduler's views; each time the menu opens, its check is set to match
 * the active view. The destructor detaches the scheduler's callbacks and data source before the
 * base class is torn down.
 */
#include "browse/tfrmschedule.h"

#include "browse/tinstancelistops.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/scheduler/scheduler.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/ui/guardedcall.h"
#include "shell/ui/builtinimages.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include <QAction>
#include <QActionGroup>
#include <QLayout>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using qv::data::FieldType;

namespace {

// One field added to spRight: its name, type and size. Only the two string fields in the table
// give a size; all the others give 0.
struct ScheduleFrmField {
    const char *name;
    FieldType type;
    int size;
};

// The event fields of the list's view, beside the instance fields of every list.
const ScheduleFrmField scheduleFrmFields[] = {
    {"StartDate", FieldType::DateTime, 0},       {"FinishDate", FieldType::DateTime, 0},
    {"EventType", FieldType::Integer, 0},        {"Options", FieldType::Integer, 0},
    {"ActualStartDate", FieldType::DateTime, 0}, {"ActualFinishDate", FieldType::DateTime, 0},
    {"LabelColor", FieldType::Integer, 0},       {"Location", FieldType::String, 8000},
    {"Message", FieldType::String, 8000},        {"State", FieldType::Integer, 0},
    {"TaskComplete", FieldType::Integer, 0},     {"TaskIndex", FieldType::Integer, 0},
    {"TaskStatus", FieldType::Integer, 0},
};

} // namespace

TfrmSchedule::TfrmSchedule(QWidget *parent) : TfrmMetaData(parent)
{
    setObjectName(QStringLiteral("frmSchedule"));
    // The fields are created with spRight as their owner in the constructor, before any open, so
    // the event columns are declared on the query beside the instance fields.
    for (const ScheduleFrmField &f : scheduleFrmFields)
        new qv::data::Field(spRight, QString::fromLatin1(f.name), f.type, f.size);

    // The calendar takes the common grid's place; the grid is neither shown nor bound, and the list's
    // operations act on the current row instead of a grid selection.
    dxDBGrid1->setDataSource(nullptr);
    dxDBGrid1->hide();
    // While the common page is current, its grid is hidden, so no grid is returned. On a per-type
    // page, that page's grid is returned as usual.
    Ops->ActiveGrid = [this]() -> qv::grid::DBGrid * {
        qv::grid::DBGrid *grid = GetCurrentGrid();
        return grid == dxDBGrid1 ? nullptr : grid;
    };
    // The query counts as active only while spRight is the current data set. On a per-type page
    // this yields nullptr and the page's grid is used instead.
    Ops->ActiveQuery = [this]() -> TQELADOQuery * { return GetCurrentDataSet() == spRight ? spRight : nullptr; };

    cxScheduler1 = new qv::grid::Scheduler(dxTabSheet1);
    cxScheduler1->setObjectName(QStringLiteral("cxScheduler1"));
    dxTabSheet1->layout()->addWidget(cxScheduler1);
    cxScheduler1->setWorkingHours(QTime(9, 0), QTime(19, 0));
    cxScheduler1->dateNavigator()->setRows(3);
    cxScheduler1->setTimeGridScale(35, 60);
    cxScheduler1->setDataSource(dsRight);
    cxScheduler1->OnEventSelectionChanged = [this](qv::grid::Scheduler *) {
        GuardedCall([this] { cxScheduler1EventSelectionChanged(); });
    };
    cxScheduler1->OnDblClick = [this](qv::grid::Scheduler *) { GuardedCall([this] { cxScheduler1DblClick(); }); };

    // The view menu in place of the refresh button.
    pmView = new QMenu(this);
    pmView->setObjectName(QStringLiteral("pmView"));
    ViewGroup = new QActionGroup(this);
    ViewGroup->setExclusive(true);
    auto item = [this](const char *name, const QString &caption) {
        QAction *a = pmView->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        ViewGroup->addAction(a);
        return a;
    };
    nYear = item("nYear", tr("Год"));
    nMonth = item("nMonth", tr("Месяц"));
    nWeek = item("nWeek", tr("Неделя"));
    nWorkWeek = item("nWorkWeek", tr("Рабочая неделя"));
    nDay = item("nDay", tr("День"));
    nTimeGrid = item("nTimeGrid", tr("Расписание"));
    nGantt = item("nGantt", tr("Диаграмма Ганта"));
    // Year is only the starting check. pmViewPopup moves the check to the real active view
    // whenever the menu opens.
    nYear->setChecked(true);
    connect(ViewGroup, &QActionGroup::triggered, this,
            [this](QAction *a) { GuardedCall([this, a] { ViewItemClick(a); }); });
    connect(pmView, &QMenu::aboutToShow, this, [this] { GuardedCall([this] { pmViewPopup(); }); });

    btnRefresh = new QToolButton(ToolBar1);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setText(tr("Вид"));
    btnRefresh->setToolTip(tr("Вид"));
    btnRefresh->setIcon(ProgramImages().Icon(BuiltInImage::CalendarView));
    btnRefresh->setMenu(pmView);
    btnRefresh->setPopupMode(QToolButton::InstantPopup);
    const QList<QAction *> bar = ToolBar1->actions();
    // The refresh button is swapped out only when the bar holds the frame's copy of the main
    // window's RefreshDataSet1. Otherwise the view button goes before the first bar item, or is
    // appended when the bar is empty.
    QAction *refresh = MainForm && MainForm->Actions ? BarAction(MainForm->Actions->RefreshDataSet1) : nullptr;
    if (refresh && bar.contains(refresh)) {
        ToolBar1->insertWidget(refresh, btnRefresh);
        ToolBar1->removeAction(refresh);
    } else {
        ToolBar1->insertWidget(bar.isEmpty() ? nullptr : bar.first(), btnRefresh);
    }
}

TfrmSchedule::~TfrmSchedule()
{
    // The list's data set goes with the children after this body and tells the calendar so; the
    // calendar's callbacks reach into this frame, which is half gone by then.
    cxScheduler1->OnEventSelectionChanged = nullptr;
    cxScheduler1->OnDblClick = nullptr;
    cxScheduler1->setDataSource(nullptr);
}

QString TfrmSchedule::GetInstancesView() const
{
    return QStringLiteral("vw_APP_InterfaceInstancesSchedule");
}

void TfrmSchedule::SetActive(bool Value)
{
    TfrmMetaData::SetActive(Value);
    // The calendar moves only when the list is open and has rows. It then shows the month view at
    // the current row's start, and today when that start is Null.
    if (Value && spRight->active() && !spRight->isEmpty())
        cxScheduler1->goToDate(CurrentStartDate(), cxScheduler1->monthView());
}

QDate TfrmSchedule::CurrentStartDate() const
{
    // A row without a start (none of its type's dates marked, or the date empty) goes to today.
    if (spRight->active() && !spRight->isEmpty()) {
        // For example, a row whose StartDate is Null, or whose date part is invalid, falls through
        // to today's date.
        if (qv::data::Field *f = spRight->findField(u"StartDate"); f && !f->isNull()) {
            const QDate date = f->asDateTime().date();
            if (date.isValid())
                return date;
        }
    }
    return QDate::currentDate();
}

void TfrmSchedule::ViewItemClick(QAction *Item)
{
    // The item is checked here as well, so a direct call outside the action group also leaves the
    // menu right.
    Item->setChecked(true);
    qv::grid::Scheduler *s = cxScheduler1;
    // Month, work week and day are positioned at the current row's start date. The other items
    // only switch the view. For example, nDay with a row starting on a given date shows just that
    // one day.
    if (Item == nYear)
        s->setActiveView(s->yearView());
    else if (Item == nMonth)
        s->goToDate(CurrentStartDate(), s->monthView());
    else if (Item == nWeek)
        s->setActiveView(s->weekView());
    else if (Item == nWorkWeek)
        s->selectWorkDays(CurrentStartDate());
    else if (Item == nDay)
        s->selectDays(CurrentStartDate(), 1);
    else if (Item == nTimeGrid)
        s->setActiveView(s->timeGridView());
    else if (Item == nGantt)
        s->setActiveView(s->ganttView());
}

void TfrmSchedule::pmViewPopup()
{
    // The table pairs each view with its menu item. If the active view matches none of them, the
    // existing checks are left as they are.
    const qv::grid::SchedulerView *v = cxScheduler1->activeView();
    const qv::grid::Scheduler *s = cxScheduler1;
    const std::pair<const qv::grid::SchedulerView *, QAction *> items[] = {
        {s->dayView(), nDay},   {s->ganttView(), nGantt}, {s->timeGridView(), nTimeGrid}, {s->weekView(), nWeek},
        {s->monthView(), nMonth}, {s->yearView(), nYear}, {s->workWeekView(), nWorkWeek},
    };
    for (const auto &[view, action] : items)
        if (view == v)
            action->setChecked(true);
}

void TfrmSchedule::cxScheduler1EventSelectionChanged()
{
    // Only the first selected id moves the current row. An empty selection, or a closed query,
    // leaves the row where it was.
    const QVariantList ids = cxScheduler1->selectedEventIds();
    if (ids.isEmpty() || !spRight->active())
        return;
    spRight->locate(QStringLiteral("IdInstance"), ids.first());
}

void TfrmSchedule::cxScheduler1DblClick()
{
    // A double click on empty space does nothing.
    if (cxScheduler1->selectedEvents().isEmpty())
        return;
    // The actions are recomputed for the row the selection just located before the properties
    // action is triggered.
    UpdateActions();
    aProp->trigger();
}
