/*
 * Implements a calendar widget: Scheduler owns an event source, a stack of seven views and a date
 * navigator, and holds the shared state they read, such as the current date, day count, time
 * scales, working hours, year span and selected events. Each change of that state goes through
 * refreshViews(), which marks every view stale and lets the navigator follow the date; a view
 * rebuilds its hit boxes lazily in ensureLayout() on its next paint or hit test. Mouse input in a
 * view or the navigator calls back into Scheduler (selectEvent, navigatorClicked, createMenu),
 * which updates the state and notifies through the OnEventSelectionChanged and OnDblClick
 * callbacks. Selection is kept both as event indices and as event IDs, so it survives a reload of
 * the data.
 */
#include "platform/grid/scheduler/scheduler.h"

#include "platform/data/datasets/dataset.h"
#include "platform/grid/scheduler/schedulerevents.h"

#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace qv::grid {


namespace {

// date is both input and output: the calendar starts on it, and it changes only when the dialog is
// accepted with OK or by activating a day; on cancel it is left untouched and false returned.
bool schedulerAskDate(QWidget *parent, QDate &date)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Перейти к дате"));
    auto *calendar = new QCalendarWidget(&dialog);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setLocale(QLocale(QLocale::Russian));
    calendar->setSelectedDate(date);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    date = calendar->selectedDate();
    return true;
}

// The standalone month name with its first letter raised, followed by the year.
QString schedulerMonthTitle(QDate month)
{
    const QLocale ru(QLocale::Russian);
    QString name = ru.standaloneMonthName(month.month(), QLocale::LongFormat);
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return QStringLiteral("%1 %2").arg(name).arg(month.year());
}

} // namespace

// ---------------------------------------------------------------- SchedulerView

SchedulerView::SchedulerView(Scheduler *scheduler)
    : QWidget(nullptr)
    , m_scheduler(scheduler)
{
    // The whole rectangle is filled in paintEvent(), so Qt need not clear it first.
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The layout is brought up to date first, so callers never see items from a stale layout.
const QList<SchedulerView::Item> &SchedulerView::items()
{
    ensureLayout();
    return m_items;
}

// Only marks the layout stale and schedules a repaint; several invalidations before the next paint
// cost one layout.
void SchedulerView::invalidate()
{
    m_stale = true;
    update();
}

void SchedulerView::ensureLayout()
{
    if (!m_stale)
        return;
    // The flag is cleared before layoutView() runs, so a call to items() or eventAt() from inside
    // it does not start the layout again.
    m_stale = false;
    m_items.clear();
    layoutView();
}

int SchedulerView::eventAt(const QPoint &pos)
{
    ensureLayout();
    // Searched from the end, so where rectangles overlap the later item in the list wins.
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (m_items[i].rect.contains(pos))
            return m_items[i].event;
    }
    return -1;
}

// By default no date is under the mouse, which leaves "go to this day" disabled in the content
// menu.
QDate SchedulerView::dateAt(const QPoint &)
{
    return QDate();
}

SchedulerMenu SchedulerView::menuAt(const QPoint &)
{
    return SchedulerMenu::Content;
}

QList<schedulerlayout::EventSpan> SchedulerView::spansOfDays(QDate first, int days) const
{
    // The half-open range from midnight of the first day to midnight of the day after the last, in
    // milliseconds.
    return m_scheduler->eventSource()->spansIn(schedulerlayout::msOfDate(first), schedulerlayout::msOfDate(first.addDays(days)));
}

void SchedulerView::paintEvent(QPaintEvent *)
{
    ensureLayout();
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    paintView(p);
}

void SchedulerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Item rectangles depend on the widget size, so a resize forces a new layout.
    invalidate();
}

void SchedulerView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const int e = eventAt(event->position().toPoint());
    // A left click on empty space clears the selection; a right click there keeps it for the
    // context menu.
    if (e < 0) {
        if (event->button() == Qt::LeftButton)
            m_scheduler->clearEventSelection();
        return;
    }
    // A right click on an already selected event keeps a multiple selection intact, so the menu
    // applies to all of it.
    if (event->button() == Qt::RightButton && m_scheduler->isSelected(e))
        return;
    // With Ctrl the event is toggled in the selection; without it the event becomes the only one
    // selected.
    m_scheduler->selectEvent(e, event->modifiers().testFlag(Qt::ControlModifier));
}

void SchedulerView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The event under the mouse is selected before the double click is passed on, whether or not the
    // press that began it came through.
    const int e = eventAt(event->position().toPoint());
    if (e >= 0 && !m_scheduler->isSelected(e))
        m_scheduler->selectEvent(e);
    m_scheduler->viewDoubleClicked();
}

void SchedulerView::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu is built for each request and deleted once exec() returns.
    QMenu *menu = m_scheduler->createMenu(menuAt(event->pos()), dateAt(event->pos()), this);
    menu->exec(event->globalPos());
    delete menu;
}

void SchedulerView::paintEventBox(QPainter &p, const Item &item, const QString &text) const
{
    const SchedulerEvent &e = m_scheduler->eventSource()->event(item.event);
    const QColor fill = e.color(QColor(0xA8, 0xC8, 0xEC));
    const QRect r = item.rect;
    p.fillRect(r, fill);
    const bool selected = m_scheduler->isSelected(item.event);
    // A selected event gets a 2-px black frame inset by one pixel so it stays inside the box;
    // others get a darker outline of their own colour.
    p.setPen(selected ? QPen(Qt::black, 2) : QPen(fill.darker(150)));
    p.drawRect(selected ? r.adjusted(1, 1, -1, -1) : r.adjusted(0, 0, -1, -1));
    // No text where not even a letter would fit (short events on a timeline).
    if (r.height() >= 12 && r.width() >= 16 && !text.isEmpty()) {
        // White on dark colours, by perceived brightness (pure blue is dark, pure green is not).
        const int brightness = (299 * fill.red() + 587 * fill.green() + 114 * fill.blue()) / 1000;
        // The default fill (168, 200, 236) gives (50232 + 117400 + 26904) / 1000 = 194, so black
        // text; pure blue gives 29, so white.
        p.setPen(brightness < 140 ? Qt::white : Qt::black);
        QString shown = text;
        // The guillemets mark an item whose event goes on before or after the part shown in this
        // box.
        if (item.continuesBefore)
            shown.prepend(QStringLiteral("« "));
        if (item.continuesAfter)
            shown.append(QStringLiteral(" »"));
        const QRect textRect = r.adjusted(3, 1, -3, -1);
        // Boxes taller than two text lines wrap the text; shorter ones show one line, elided at
        // the right.
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   r.height() > 2 * p.fontMetrics().height() ? shown
                                                             : p.fontMetrics().elidedText(shown, Qt::ElideRight, textRect.width()));
    }
}

void SchedulerView::paintMoreText(QPainter &p, const QRect &cell, int hidden) const
{
    // Nothing is drawn when no event is hidden in the cell.
    if (hidden <= 0)
        return;
    p.setPen(palette().color(QPalette::Link));
    p.drawText(cell.adjusted(2, 0, -3, -1), Qt::AlignRight | Qt::AlignBottom, tr("ещё %1").arg(hidden));
}

// ---------------------------------------------------------------- SchedulerDateNavigator

SchedulerDateNavigator::SchedulerDateNavigator(Scheduler *scheduler)
    : QWidget(scheduler)
    , m_scheduler(scheduler)
{
    // The width is fixed; the height follows the space the scheduler gives it.
    setFixedWidth(NavigatorWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void SchedulerDateNavigator::setRows(int rows)
{
    // One to six month rows, e.g. 9 becomes 6; follow() then keeps the current date's month among
    // those shown.
    m_rows = std::clamp(rows, 1, 6);
    updateGeometry();
    follow();
    update();
}

void SchedulerDateNavigator::setFirstMonth(QDate month)
{
    // Normalised to the first of the month, which follow() and paintEvent() compare against.
    m_firstMonth = QDate(month.year(), month.month(), 1);
    update();
}

void SchedulerDateNavigator::follow()
{
    const QDate d = m_scheduler->date();
    const QDate month(d.year(), d.month(), 1);
    // Scrolls only when the date's month leaves the shown window: with three rows starting in
    // March, a date in June makes June the first month.
    if (!m_firstMonth.isValid() || month < m_firstMonth || month >= m_firstMonth.addMonths(m_rows))
        m_firstMonth = month;
    update();
}

QSize SchedulerDateNavigator::sizeHint() const
{
    // Four pixels cover the 2-px margins above and below.
    return QSize(NavigatorWidth, m_rows * MonthHeight + 4);
}

QRect SchedulerDateNavigator::monthRect(int row) const
{
    // Month boxes are stacked MonthHeight apart with a 2-px margin and a 6-px gap below each.
    return QRect(2, 2 + row * MonthHeight, width() - 4, MonthHeight - 6);
}

QRect SchedulerDateNavigator::dayRect(int row, int week, int weekday) const
{
    const QRect m = monthRect(row);
    const int cw = (m.width() - 4) / 7;
    // Weeks start 38 px below the month top, leaving room for the 20-px title and the 16-px row of
    // weekday names, which paintEvent() draws as week 0 shifted up by 16.
    return QRect(m.left() + 2 + weekday * cw, m.top() + 38 + week * 16, cw, 16);
}

QDate SchedulerDateNavigator::dateAt(const QPoint &pos) const
{
    // Each month is laid out as six weeks from its week start; days of the neighbouring months are
    // not hit, so a click on one gives an invalid date.
    for (int row = 0; row < m_rows; ++row) {
        const QDate month = m_firstMonth.addMonths(row);
        const QDate first = schedulerlayout::weekStart(month);
        for (int w = 0; w < 6; ++w) {
            for (int d = 0; d < 7; ++d) {
                const QDate day = first.addDays(w * 7 + d);
                if (day.month() == month.month() && dayRect(row, w, d).contains(pos))
                    return day;
            }
        }
    }
    return QDate();
}

void SchedulerDateNavigator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QLocale ru(QLocale::Russian);
    // Days the active view shows are highlighted in every month box.
    const QDate shownFirst = m_scheduler->firstVisibleDay();
    const QDate shownLast = shownFirst.addDays(m_scheduler->visibleDayCount() - 1);
    const QColor highlight = palette().color(QPalette::Highlight);
    QFont bold = font();
    bold.setBold(true);
    for (int row = 0; row < m_rows; ++row) {
        const QDate month = m_firstMonth.addMonths(row);
        const QRect m = monthRect(row);
        p.fillRect(m, palette().base());
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(m.adjusted(0, 0, -1, -1));
        const QRect title(m.left(), m.top(), m.width(), 20);
        p.fillRect(title, palette().button());
        p.setPen(palette().color(QPalette::ButtonText));
        p.setFont(bold);
        p.drawText(title, Qt::AlignCenter, schedulerMonthTitle(month));
        p.setFont(font());
        // The scroll arrows appear only on the first and last titles; mousePressEvent() gives each
        // a 24-px click zone.
        if (row == 0)
            p.drawText(title.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("◀"));
        if (row == m_rows - 1)
            p.drawText(title.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("▶"));
        for (int d = 0; d < 7; ++d) {
            QRect r = dayRect(row, 0, d).translated(0, -16);
            // Columns run Monday to Sunday (dayName(d + 1)), so d of 5 and 6 are Saturday and
            // Sunday, shown in red.
            p.setPen(d >= 5 ? QColor(Qt::red).darker(130) : palette().color(QPalette::Text));
            p.drawText(r, Qt::AlignCenter, ru.dayName(d + 1, QLocale::ShortFormat));
        }
        const QDate first = schedulerlayout::weekStart(month);
        for (int w = 0; w < 6; ++w) {
            for (int d = 0; d < 7; ++d) {
                const QDate day = first.addDays(w * 7 + d);
                if (day.month() != month.month())
                    continue;
                const QRect r = dayRect(row, w, d);
                const bool shown = day >= shownFirst && day <= shownLast;
                if (shown)
                    p.fillRect(r, highlight);
                // Today is outlined in dark red, whether or not it is highlighted.
                if (day == QDate::currentDate()) {
                    p.setPen(QPen(Qt::darkRed));
                    p.drawRect(r.adjusted(0, 0, -1, -1));
                }
                p.setPen(shown ? palette().color(QPalette::HighlightedText)
                               : (d >= 5 ? QColor(Qt::red).darker(130) : palette().color(QPalette::Text)));
                p.drawText(r, Qt::AlignCenter, QString::number(day.day()));
            }
        }
    }
}

void SchedulerDateNavigator::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QRect firstTitle(monthRect(0).left(), monthRect(0).top(), monthRect(0).width(), 20);
    const QRect lastTitle(monthRect(m_rows - 1).left(), monthRect(m_rows - 1).top(), monthRect(0).width(), 20);
    // The arrow zones scroll the navigator by a month without changing the scheduler's date; the
    // next follow() moves back only if the date's month has left the window.
    if (firstTitle.contains(pos) && pos.x() < firstTitle.left() + 24) {
        setFirstMonth(m_firstMonth.addMonths(-1));
        return;
    }
    if (lastTitle.contains(pos) && pos.x() > lastTitle.right() - 24) {
        setFirstMonth(m_firstMonth.addMonths(1));
        return;
    }
    const QDate day = dateAt(pos);
    // A click on a day is handed to the scheduler, which decides how the views change.
    if (day.isValid())
        m_scheduler->navigatorClicked(day);
}

// ---------------------------------------------------------------- Scheduler

Scheduler::Scheduler(QWidget *parent)
    : QWidget(parent)
    , m_source(new SchedulerEventSource(this))
    , m_stack(new QStackedWidget(this))
    , m_date(QDate::currentDate())
{
    // Each view is created with this scheduler, and addView() puts it into the stack in this
    // order.
    m_navigator = new SchedulerDateNavigator(this);
    m_year = new SchedulerYearView(this);
    m_month = new SchedulerMonthView(this);
    m_week = new SchedulerWeekView(this);
    m_workWeek = new SchedulerTimeRulerView(this, true);
    m_day = new SchedulerTimeRulerView(this, false);
    m_timeGrid = new SchedulerTimeGridView(this);
    m_gantt = new SchedulerGanttView(this);
    for (SchedulerView *v : {static_cast<SchedulerView *>(m_year), static_cast<SchedulerView *>(m_month),
                             static_cast<SchedulerView *>(m_week), static_cast<SchedulerView *>(m_workWeek),
                             static_cast<SchedulerView *>(m_day), static_cast<SchedulerView *>(m_timeGrid),
                             static_cast<SchedulerView *>(m_gantt)})
        addView(v);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_navigator);
    // The year view is active at start and the navigator shows the current date's month.
    setActiveView(m_year);
    m_navigator->follow();
    // Reloads of the source remap the selection by ID in eventsChanged().
    connect(m_source, &SchedulerEventSource::changed, this, &Scheduler::eventsChanged);
    // The default date prompt is the calendar dialog above; it can be replaced or cleared.
    PromptDate = schedulerAskDate;
}

Scheduler::~Scheduler() = default;

void Scheduler::setDataSource(data::DataSource *source)
{
    // Setting a source is followed at once by a reload, so the views show its events.
    m_source->setDataSource(source);
    m_source->reload();
}

void Scheduler::addView(SchedulerView *view)
{
    // Null and already added views are ignored.
    if (!view || m_views.contains(view))
        return;
    m_views.append(view);
    m_stack->addWidget(view);
}

void Scheduler::setActiveView(SchedulerView *view)
{
    // Unknown views and the already active one are ignored, so activeViewChanged is emitted only
    // on a real change.
    if (!view || !m_views.contains(view) || view == m_active)
        return;
    m_active = view;
    m_stack->setCurrentWidget(view);
    refreshViews();
    emit activeViewChanged();
}

void Scheduler::goToDate(QDate date, SchedulerView *view)
{
    if (!date.isValid())
        return;
    m_date = date;
    // Going to the day view resets it to one day; other views leave m_dayCount alone.
    if (view == m_day)
        m_dayCount = 1;
    // With no view the current one stays; the views are refreshed either way.
    if (view)
        setActiveView(view);
    refreshViews();
    emit dateChanged();
}

void Scheduler::selectDays(QDate first, int count)
{
    if (!first.isValid())
        return;
    // The count is kept between 1 and 14, so 20 becomes 14.
    m_dayCount = std::clamp(count, 1, 14);
    m_date = first;
    setActiveView(m_day);
    refreshViews();
    emit dateChanged();
}

void Scheduler::selectWorkDays(QDate date)
{
    goToDate(date, m_workWeek);
}

QDate Scheduler::firstVisibleDay() const
{
    // Before any view is active, the visible range is the current date alone.
    return m_active ? m_active->firstDay() : m_date;
}

int Scheduler::visibleDayCount() const
{
    return m_active ? m_active->dayCount() : 1;
}

void Scheduler::setWorkingHours(QTime start, QTime finish)
{
    m_workStart = start;
    m_workFinish = finish;
    refreshViews();
}

void Scheduler::setTimeScale(int minutes)
{
    // Accepted scales are 1 to 60 minutes; the unchanged value causes no refresh.
    if (minutes <= 0 || minutes > 60 || m_timeScale == minutes)
        return;
    m_timeScale = minutes;
    refreshViews();
}

void Scheduler::setYearMonths(int months)
{
    // Only a whole year, a half-year or a quarter is accepted.
    if (months != 12 && months != 6 && months != 3)
        return;
    m_yearMonths = months;
    refreshViews();
}

void Scheduler::setTimeGridScale(int dayWidth, int stepMinutes)
{
    // Day cells must be at least 4 px wide and the step between 1 minute and a whole day.
    if (dayWidth < 4 || stepMinutes <= 0 || stepMinutes > 24 * 60)
        return;
    m_timeGridDayWidth = dayWidth;
    m_timeGridStep = stepMinutes;
    refreshViews();
}

QVariantList Scheduler::selectedEventIds() const
{
    QVariantList ids;
    // Indices are turned into the source's event IDs, in selection order.
    for (int e : m_selected)
        ids.append(m_source->event(e).id);
    return ids;
}

void Scheduler::selectEvent(int event, bool add)
{
    // An index outside the source clears the selection instead.
    if (event < 0 || event >= m_source->count()) {
        clearEventSelection();
        return;
    }
    // With add set, a selected event is removed and any other appended: Ctrl on event 5 turns {2,
    // 5} into {2}; without add the event replaces the selection.
    QList<int> selection = add ? m_selected : QList<int>();
    if (add && selection.contains(event))
        selection.removeOne(event);
    else
        selection.append(event);
    setSelection(selection);
}

void Scheduler::clearEventSelection()
{
    setSelection({});
}

void Scheduler::setSelection(const QList<int> &events)
{
    // An equal list, order included, causes neither repaint nor callback.
    if (events == m_selected)
        return;
    m_selected = events;
    // The IDs are kept beside the indices so eventsChanged() can find the events again after a
    // reload.
    m_selectedIds = selectedEventIds();
    // Every view is repainted, but no layout is invalidated.
    for (SchedulerView *v : std::as_const(m_views))
        v->update();
    if (OnEventSelectionChanged)
        OnEventSelectionChanged(this);
}

void Scheduler::viewDoubleClicked()
{
    if (OnDblClick)
        OnDblClick(this);
}

void Scheduler::navigatorClicked(QDate date)
{
    // In the day view a navigator click shows just that day; in other views it moves the date and
    // keeps the view.
    if (m_active == m_day)
        selectDays(date, 1);
    else
        goToDate(date);
}

QMenu *Scheduler::createMenu(SchedulerMenu kind, QDate date, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Each action is connected with the scheduler as context, so its slot is dropped if the
    // scheduler goes first.
    auto add = [this, menu](const QString &text, auto &&f) {
        QAction *a = menu->addAction(text);
        connect(a, &QAction::triggered, this, std::forward<decltype(f)>(f));
        return a;
    };
    switch (kind) {
    case SchedulerMenu::Content:
        add(tr("Сегодня"), [this] { goToDate(QDate::currentDate()); });
        add(tr("Перейти к дате..."), [this] {
            QDate d = m_date;
            // Without a prompt function the action does nothing; the prompt starts on the current
            // date.
            if (PromptDate && PromptDate(this, d))
                goToDate(d);
        });
        // Disabled when the view reported no date under the mouse.
        add(tr("Перейти к этому дню"), [this, date] { selectDays(date, 1); })->setEnabled(date.isValid());
        break;
    case SchedulerMenu::TimeRuler:
        // The current scale is the checked entry.
        for (int minutes : {60, 30, 15, 10, 6, 5}) {
            QAction *a = add(tr("%1 минут").arg(minutes), [this, minutes] { setTimeScale(minutes); });
            a->setCheckable(true);
            a->setChecked(m_timeScale == minutes);
        }
        break;
    case SchedulerMenu::MonthHeader: {
        // The current span of the year view is the checked entry.
        const std::pair<int, QString> choices[] = {{12, tr("Весь год")}, {6, tr("Полгода")}, {3, tr("Квартал")}};
        for (const auto &choice : choices) {
            const int months = choice.first;
            QAction *a = add(choice.second, [this, months] { setYearMonths(months); });
            a->setCheckable(true);
            a->setChecked(m_yearMonths == months);
        }
        break;
    }
    }
    return menu;
}

void Scheduler::eventsChanged()
{
    // The selection follows the IDs of the selected events; view and date stay as they are.
    QList<int> selection;
    for (const QVariant &id : std::as_const(m_selectedIds)) {
        const int e = m_source->indexOfId(id);
        if (e >= 0)
            selection.append(e);
    }
    // The callback below fires only when the number of selected events changes, not when one event
    // is replaced by another.
    const bool same = selection.size() == m_selected.size();
    m_selected = selection;
    // While the data set is closed the IDs are kept, so that reopening it selects the events again.
    if (m_source->active())
        m_selectedIds = selectedEventIds();
    // The layouts are rebuilt even when the selection is unchanged, since the events themselves
    // may have moved.
    refreshViews();
    if (!same && OnEventSelectionChanged)
        OnEventSelectionChanged(this);
}

void Scheduler::refreshViews()
{
    // All views are invalidated, not only the active one, so switching views shows a current
    // layout.
    for (SchedulerView *v : std::as_const(m_views))
        v->invalidate();
    m_navigator->follow();
}

} // namespace qv::grid
