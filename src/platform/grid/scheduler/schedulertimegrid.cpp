/*
 * Paints two scheduler views over a row of days, each dayWidth pixels wide. The time grid stacks
 * events as timeline bars in lanes; the Gantt chart gives every event its own row, with a table of
 * details on the left. In both, layoutView works out geometry from the scheduler's date and the
 * event source and appends clickable rectangles to m_items, and paintView draws from them. A
 * change of the vertical scroll bar's value calls invalidate(). Helpers in the unnamed namespace
 * paint the two-row scale and the day columns, and turn the wheel into scrolling or moving by a
 * week. The Gantt view keeps its row order until the event source emits changed().
 */
#include "platform/grid/scheduler/scheduler.h"

#include "platform/grid/scheduler/schedulerevents.h"
#include "platform/grid/scheduler/schedulerpaint.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace qv::grid {

namespace {

constexpr int SchedTgBarHeight = 18;
// The height of one lane: a bar plus a one-pixel gap.
constexpr int SchedTgLine = SchedTgBarHeight + 1;

QString schedTgDateTime(qint64 ms)
{
    const QDate day = schedulerlayout::dateOfMs(ms);
    // The time within the day is the remainder after the floor-based day, so it is never negative,
    // even before 1970.
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms - schedulerlayout::msOfDate(day)));
    return QStringLiteral("%1 %2").arg(day.toString(QStringLiteral("dd.MM.yyyy")), time.toString(QStringLiteral("H:mm")));
}

// The two rows of the scale over a chart from `left`: months (their names where they fit) over days.
void schedTgPaintScale(QPainter &p, const QPalette &palette, int left, int width, QDate first, int days, int dayWidth)
{
    const QLocale &ru = schedulerRussian();
    const int half = SchedulerTimeGridView::ScaleHeight / 2;
    p.fillRect(QRect(left, 0, width, SchedulerTimeGridView::ScaleHeight), palette.button());
    int monthStart = 0;
    // The loop runs to d == days so that the last month is labelled at the row's end. A month cell
    // is drawn only at the 1st of a month or at the end. Example: from 28 January over 7 days, d =
    // 4 (1 February) draws January over cells 0 to 3, and d = 7 draws February over cells 4 to 6.
    for (int d = 0; d <= days; ++d) {
        const QDate day = first.addDays(d);
        if (d < days && (d == 0 || day.day() != 1)) {
            continue;
        }
        if (d > monthStart) {
            const QDate month = first.addDays(monthStart);
            const QRect r(left + monthStart * dayWidth, 0, (d - monthStart) * dayWidth, half);
            p.setPen(schedulerGridColor());
            p.drawRect(r.adjusted(0, 0, 0, -1));
            p.setPen(palette.color(QPalette::ButtonText));
            p.drawText(r.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       schedulerCapitalized(ru.standaloneMonthName(month.month())) + QStringLiteral(" ")
                           + QString::number(month.year()));
        }
        monthStart = d;
    }
    for (int d = 0; d < days; ++d) {
        const QDate day = first.addDays(d);
        const QRect r(left + d * dayWidth, half, dayWidth, half);
        p.setPen(schedulerGridColor());
        p.drawRect(r.adjusted(0, 0, 0, -1));
        // Today in dark red, Saturday (6) and Sunday (7) in a darker red, other days in the button
        // text colour.
        p.setPen(day == QDate::currentDate() ? QColor(Qt::darkRed)
                                             : (day.dayOfWeek() >= 6 ? QColor(Qt::red).darker(130)
                                                                     : palette.color(QPalette::ButtonText)));
        p.drawText(r, Qt::AlignCenter, QString::number(day.day()));
    }
}

// The day columns of a chart below the scale: weekends shaded, today marked.
void schedTgPaintDays(QPainter &p, int left, int top, int height, QDate first, int days, int dayWidth)
{
    for (int d = 0; d < days; ++d) {
        const QDate day = first.addDays(d);
        const QRect r(left + d * dayWidth, top, dayWidth, height);
        if (day.dayOfWeek() >= 6)
            p.fillRect(r, schedulerWeekendColor());
        p.setPen(schedulerGridColor());
        p.drawLine(r.left(), top, r.left(), top + height);
        if (day == QDate::currentDate()) {
            p.setPen(QPen(QColor(Qt::darkRed), 1, Qt::DashLine));
            // Today also gets a dashed line down the middle of its column.
            p.drawLine(r.left() + dayWidth / 2, top, r.left() + dayWidth / 2, top + height);
        }
    }
}

// The wheel scrolls a view's rows (`step` a notch, three notches a turn); with Shift, or sideways, it
// moves the scheduler's date a week.
void schedTgWheel(Scheduler *scheduler, QScrollBar *scroll, int step, QWheelEvent *event)
{
    if (event->modifiers().testFlag(Qt::ShiftModifier) || event->angleDelta().x() != 0) {
        // A horizontal delta is preferred; with Shift and no horizontal delta the vertical one is
        // used.
        const int delta = event->angleDelta().x() != 0 ? event->angleDelta().x() : event->angleDelta().y();
        if (delta != 0)
            scheduler->goToDate(scheduler->date().addDays(delta > 0 ? -7 : 7));
    } else {
        // Integer division by 120, one notch: deltas under 120 from fine-grained devices do not
        // scroll. One notch moves 3 * step.
        scroll->setValue(scroll->value() - event->angleDelta().y() / 120 * 3 * step);
    }
    event->accept();
}

} // namespace

// ---------------------------------------------------------------- time grid

SchedulerTimeGridView::SchedulerTimeGridView(Scheduler *scheduler)
    : SchedulerView(scheduler)
    , m_scroll(new QScrollBar(Qt::Vertical, this))
{
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { invalidate(); });
}

QString SchedulerTimeGridView::caption() const
{
    return tr("Расписание");
}

QDate SchedulerTimeGridView::firstDay() const
{
    return scheduler()->date();
}

int SchedulerTimeGridView::chartWidth() const
{
    return std::max(0, width() - m_scroll->sizeHint().width());
}

int SchedulerTimeGridView::dayCount() const
{
    const int dayWidth = scheduler()->timeGridDayWidth();
    // Rounds up so that a partly shown day at the right edge counts, and at least one day.
    // Example: a 700-pixel chart at 100 pixels a day gives 7 days, a 701-pixel one gives 8.
    return std::max(1, (chartWidth() + dayWidth - 1) / dayWidth);
}

void SchedulerTimeGridView::layoutView()
{
    const QDate first = firstDay();
    const int days = dayCount();
    const int dayWidth = scheduler()->timeGridDayWidth();
    // On a scale of days an event takes the day cells it touches: the step counts only where it is
    // longer than the scale's unit.
    const int step = std::max(scheduler()->timeGridStep(), 24 * 60);
    const QList<schedulerlayout::TimelineBar> bars
        = schedulerlayout::layoutTimeline(first, days, spansOfDays(first, days), step);
    m_lanes = 0;
    for (const schedulerlayout::TimelineBar &b : bars)
        m_lanes = std::max(m_lanes, b.lane + 1);
    const int scrollWidth = m_scroll->sizeHint().width();
    const int area = std::max(0, height() - ScaleHeight);
    m_scroll->setGeometry(width() - scrollWidth, ScaleHeight, scrollWidth, area);
    {
        // The blocker keeps the range clamp from emitting valueChanged, and with it invalidate(),
        // in the middle of layout.
        const QSignalBlocker block(m_scroll);
        // The range lets the last lane scroll fully into view; the extra 4 pixels cover the
        // 3-pixel top margin and a gap.
        m_scroll->setRange(0, std::max(0, m_lanes * SchedTgLine + 4 - area));
        m_scroll->setPageStep(std::max(1, area));
        m_scroll->setSingleStep(SchedTgLine);
    }
    const int offset = m_scroll->value();
    const QRect chart(0, ScaleHeight, chartWidth(), area);
    for (const schedulerlayout::TimelineBar &b : bars) {
        // A 3-pixel top margin; the scroll value is in pixels here.
        const int top = ScaleHeight + 3 + b.lane * SchedTgLine - offset;
        // Short events stay at least three pixels wide, so that they can be seen and clicked.
        const int left = schedulerlayout::timelineX(b.from, dayWidth) + 1;
        const int right = std::max(left + 2, schedulerlayout::timelineX(b.to, dayWidth) - 1);
        const QRect r(QPoint(left, top), QPoint(right, top + SchedTgBarHeight - 1));
        // Bars scrolled out of the chart get no item, so they cannot be clicked.
        if (!r.intersects(chart))
            continue;
        m_items.append({r, b.event, b.continuesBefore, b.continuesAfter});
    }
}

QDate SchedulerTimeGridView::dateAt(const QPoint &pos)
{
    // No date over the scroll bar or outside the chart.
    if (pos.x() < 0 || pos.x() >= chartWidth())
        return QDate();
    return firstDay().addDays(pos.x() / scheduler()->timeGridDayWidth());
}

void SchedulerTimeGridView::wheelEvent(QWheelEvent *event)
{
    schedTgWheel(scheduler(), m_scroll, SchedTgLine, event);
}

void SchedulerTimeGridView::paintView(QPainter &p)
{
    const QDate first = firstDay();
    const int days = dayCount();
    const int dayWidth = scheduler()->timeGridDayWidth();
    // Days first, event boxes clipped to the chart, and the scale last, so nothing is drawn over
    // the scale.
    schedTgPaintDays(p, 0, ScaleHeight, height() - ScaleHeight, first, days, dayWidth);
    p.save();
    p.setClipRect(QRect(0, ScaleHeight, chartWidth(), height() - ScaleHeight));
    const SchedulerEventSource *source = scheduler()->eventSource();
    for (const Item &item : std::as_const(m_items))
        paintEventBox(p, item, source->event(item.event).caption);
    p.restore();
    schedTgPaintScale(p, palette(), 0, chartWidth(), first, days, dayWidth);
}

// ---------------------------------------------------------------- Gantt

SchedulerGanttView::SchedulerGanttView(Scheduler *scheduler)
    : SchedulerView(scheduler)
    , m_scroll(new QScrollBar(Qt::Vertical, this))
{
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { invalidate(); });
    connect(scheduler->eventSource(), &SchedulerEventSource::changed, this, [this] {
        // Resetting m_scrolledFor makes the next layout scroll to the current date again, now
        // among the new events.
        m_orderStale = true;
        m_scrolledFor = QDate();
    });
}

QString SchedulerGanttView::caption() const
{
    return tr("Диаграмма Ганта");
}

QDate SchedulerGanttView::firstDay() const
{
    return scheduler()->date();
}

int SchedulerGanttView::detailsWidth() const
{
    // The details leave at least two fifths of a narrow view to the chart.
    return std::min(DetailsWidth, std::max(0, width() - m_scroll->sizeHint().width()) * 3 / 5);
}

int SchedulerGanttView::chartWidth() const
{
    return std::max(0, width() - detailsWidth() - m_scroll->sizeHint().width());
}

int SchedulerGanttView::dayCount() const
{
    const int dayWidth = scheduler()->timeGridDayWidth();
    return std::max(1, (chartWidth() + dayWidth - 1) / dayWidth);
}

int SchedulerGanttView::topRow() const
{
    return m_scroll->value();
}

void SchedulerGanttView::ensureOrder()
{
    // The order is rebuilt once per change of the events, not at every layout.
    if (!m_orderStale)
        return;
    m_orderStale = false;
    const SchedulerEventSource *source = scheduler()->eventSource();
    QList<schedulerlayout::EventSpan> spans;
    spans.reserve(source->count());
    for (int i = 0; i < source->count(); ++i)
        spans.append(source->event(i).span(i));
    spans = schedulerlayout::ganttOrder(std::move(spans));
    m_order.clear();
    m_orderStarts.clear();
    m_order.reserve(spans.size());
    m_orderStarts.reserve(spans.size());
    for (const schedulerlayout::EventSpan &s : std::as_const(spans)) {
        m_order.append(s.event);
        // ganttOrder sorts earlier first, so m_orderStarts is ascending, as the lower_bound in
        // layoutView requires.
        m_orderStarts.append(s.start);
    }
}

int SchedulerGanttView::rowOf(int event)
{
    ensureOrder();
    // -1 when the event has no row.
    return static_cast<int>(m_order.indexOf(event));
}

void SchedulerGanttView::layoutView()
{
    ensureOrder();
    m_rows.clear();
    const QDate first = firstDay();
    const int days = dayCount();
    const int dayWidth = scheduler()->timeGridDayWidth();
    const int rowCount = static_cast<int>(m_order.size());
    const int area = std::max(0, height() - HeaderHeight);
    // At least one row even when the area is shorter than a row.
    const int visibleRows = std::max(1, area / RowHeight);
    const int scrollWidth = m_scroll->sizeHint().width();
    m_scroll->setGeometry(width() - scrollWidth, HeaderHeight, scrollWidth, area);
    {
        const QSignalBlocker block(m_scroll);
        // The range lets the last row come to the bottom of a full page.
        m_scroll->setRange(0, std::max(0, rowCount - visibleRows));
        m_scroll->setPageStep(visibleRows);
        m_scroll->setSingleStep(1);
        // The scroll follows the date only after the date or the events change; otherwise the
        // user's position is kept.
        if (m_scrolledFor != first) {
            // A new date: the first event that starts on or after it comes to the top.
            m_scrolledFor = first;
            // The first row whose start is at or after midnight of the date. When every event
            // starts earlier this is rowCount, and setValue clamps it to the range.
            const auto it = std::lower_bound(m_orderStarts.cbegin(), m_orderStarts.cend(), schedulerlayout::msOfDate(first));
            m_scroll->setValue(static_cast<int>(it - m_orderStarts.cbegin()));
        }
    }
    const SchedulerEventSource *source = scheduler()->eventSource();
    const int details = detailsWidth();
    const int top = m_scroll->value();
    // `<=` takes one row more, the one partly shown at the bottom.
    for (int r = top; r < rowCount && r <= top + visibleRows; ++r) {
        Row row;
        row.event = m_order[r];
        row.rect = QRect(0, HeaderHeight + (r - top) * RowHeight, width() - scrollWidth, RowHeight);
        const SchedulerEvent &e = source->event(row.event);
        row.bar = schedulerlayout::ganttBar(e.span(row.event), first, days, dayWidth, e.taskComplete);
        // The details select the event as the bar does.
        m_items.append({QRect(0, row.rect.top(), details, RowHeight), row.event, false, false});
        if (row.bar.visible) {
            // The bar's item is 3 pixels shorter at the top and bottom than its row, and moved
            // right by the width of the details.
            m_items.append({QRect(details + row.bar.left, row.rect.top() + 3, row.bar.right - row.bar.left,
                                  RowHeight - 6),
                            row.event, row.bar.continuesBefore, row.bar.continuesAfter});
        }
        m_rows.append(row);
    }
}

QDate SchedulerGanttView::dateAt(const QPoint &pos)
{
    const int details = detailsWidth();
    if (pos.x() < details || pos.x() >= details + chartWidth())
        return QDate();
    return firstDay().addDays((pos.x() - details) / scheduler()->timeGridDayWidth());
}

void SchedulerGanttView::wheelEvent(QWheelEvent *event)
{
    schedTgWheel(scheduler(), m_scroll, 1, event);
}

void SchedulerGanttView::paintView(QPainter &p)
{
    const QDate first = firstDay();
    const int days = dayCount();
    const int dayWidth = scheduler()->timeGridDayWidth();
    const int chart = chartWidth();
    const int details = detailsWidth();
    const SchedulerEventSource *source = scheduler()->eventSource();
    const QString titles[] = {tr("Тема"), tr("Начало"), tr("Окончание"), tr("Выполнено")};
    // Caption, start, finish and done share the details as 160 : 120 : 120 : 80.
    const int columns[] = {0, details / 3, details * 7 / 12, details * 5 / 6, details};

    p.save();
    p.setClipRect(QRect(details, HeaderHeight, chart, height() - HeaderHeight));
    // Clipped so that the shading of the days stays out of the details and the header.
    schedTgPaintDays(p, details, HeaderHeight, height() - HeaderHeight, first, days, dayWidth);
    p.restore();

    const QColor selectedRow = palette().color(QPalette::Highlight).lighter(170);
    for (const Row &row : std::as_const(m_rows)) {
        const SchedulerEvent &e = source->event(row.event);
        const bool selected = scheduler()->isSelected(row.event);
        // Only the details part of a selected row is highlighted.
        p.fillRect(QRect(0, row.rect.top(), details, RowHeight), selected ? selectedRow : palette().color(QPalette::Base));
        const QString cells[] = {e.caption, schedTgDateTime(e.start), schedTgDateTime(e.finish),
                                 QStringLiteral("%1%").arg(std::clamp(e.taskComplete, 0, 100))};
        p.setPen(palette().color(QPalette::Text));
        for (int c = 0; c < 4; ++c) {
            const QRect cell(columns[c], row.rect.top(), columns[c + 1] - columns[c], RowHeight);
            // The elide width takes 8 pixels off, matching the 4-pixel inset on each side; the
            // done column is right-aligned.
            p.drawText(cell.adjusted(4, 0, -4, 0), (c == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(cells[c], Qt::ElideRight, cell.width() - 8));
        }
        p.setPen(schedulerGridColor());
        p.drawLine(0, row.rect.bottom(), row.rect.right(), row.rect.bottom());
        if (!row.bar.visible)
            continue;
        p.save();
        // The bar and its caption are clipped to the chart so they do not spill into the details
        // or the header.
        p.setClipRect(QRect(details, HeaderHeight, chart, height() - HeaderHeight));
        const QRect bar(details + row.bar.left, row.rect.top() + 4, row.bar.right - row.bar.left, RowHeight - 8);
        const QColor fill = e.color(QColor(0xA8, 0xC8, 0xEC));
        p.fillRect(bar, fill.lighter(130));
        if (row.bar.filled > 0)
            p.fillRect(QRect(bar.left(), bar.top(), row.bar.filled, bar.height()), fill.darker(140));
        p.setPen(selected ? QPen(Qt::black, 2) : QPen(fill.darker(170)));
        // A selected bar's 2-pixel pen is drawn one pixel inside so that the thick line stays
        // within the bar.
        p.drawRect(selected ? bar.adjusted(1, 1, -1, -1) : bar.adjusted(0, 0, -1, -1));
        if (!row.bar.continuesAfter) {
            // The caption after the bar, as the chart's rows have room to the right.
            p.setPen(palette().color(QPalette::Text));
            // The caption gets 400 pixels, cut further by the chart's clip.
            p.drawText(QRect(bar.right() + 4, row.rect.top(), 400, RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       e.caption);
        }
        p.restore();
    }
    // The details' header and column lines, the chart's scale.
    p.fillRect(QRect(0, 0, details, HeaderHeight), palette().button());
    for (int c = 0; c < 4; ++c) {
        const QRect cell(columns[c], 0, columns[c + 1] - columns[c], HeaderHeight);
        p.setPen(schedulerGridColor());
        p.drawRect(cell.adjusted(0, 0, 0, -1));
        // Column lines run from the header down through all rows.
        p.drawLine(cell.left(), HeaderHeight, cell.left(), height());
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, titles[c]);
    }
    p.setPen(palette().color(QPalette::Mid));
    // The line between the details and the chart.
    p.drawLine(details - 1, 0, details - 1, height());
    schedTgPaintScale(p, palette(), details, chart, first, days, dayWidth);
}

} // namespace qv::grid
