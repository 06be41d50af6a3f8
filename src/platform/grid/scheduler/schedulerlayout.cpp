/*
 * Turns event spans (times in milliseconds) into positions for the scheduler's views, with no
 * painting. Days are found by floor division of milliseconds by MsPerDay plus the Julian day of
 * 1970-01-01, so times before 1970 still land on the right day. Each layout sorts its events
 * earlier first and, among those, longer first. It then gives each event the lowest free lane by
 * scanning the lane ends. The day row, the time ruler's all-day row and the timeline all work this
 * way. layoutTimeRuler splits short events at midnight and groups overlapping blocks into clusters
 * that share a day's width; ganttBar maps one span to pixels.
 */
#include "platform/grid/scheduler/schedulerlayout.h"

#include <algorithm>
#include <vector>

namespace qv::grid::schedulerlayout {

namespace {

constexpr qint64 SchedulerEpochJulianDay = 2440588; // 1970-01-01

// Rounds toward negative infinity, where C++ division rounds toward zero: schedFloorDiv(-1,
// MsPerDay) is -1, the day before 1970-01-01, where -1 / MsPerDay would be 0. b must not be zero.
qint64 schedFloorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Earlier first; of those starting together, the longer first; then by position for a stable order.
bool schedulerEarlierLonger(const EventSpan &a, const EventSpan &b)
{
    if (a.start != b.start)
        return a.start < b.start;
    if (a.finish != b.finish)
        return a.finish > b.finish;
    return a.event < b.event;
}

// The lowest lane free from `first` on (each lane holds the last place it takes), taken up to `last`.
int schedTakeLane(QList<int> &laneEnd, int first, int last)
{
    // Lanes are scanned from 0, so a freed lane is reused before a new one opens. A lane is free
    // when the last place it holds is before `first`. Example: laneEnd {3, 1} and first 2: lane 0
    // ends at 3 and is busy, lane 1 ends at 1 and is free, so lane 1 takes places 2 to last.
    int lane = 0;
    while (lane < laneEnd.size() && laneEnd[lane] >= first)
        ++lane;
    if (lane == laneEnd.size())
        laneEnd.append(last);
    else
        laneEnd[lane] = last;
    return lane;
}

} // namespace

qint64 msOfDate(QDate date)
{
    // Julian day numbers make the difference in days exact across months and years: 1970-01-02
    // gives 1 * MsPerDay.
    return (date.toJulianDay() - SchedulerEpochJulianDay) * MsPerDay;
}

qint64 msOfDateTime(QDate date, QTime time)
{
    // An invalid time counts as midnight.
    return msOfDate(date) + (time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

QDate dateOfMs(qint64 ms)
{
    // Floor division keeps a negative time on its own day: -1 gives 1969-12-31, not 1970-01-01.
    return QDate::fromJulianDay(schedFloorDiv(ms, MsPerDay) + SchedulerEpochJulianDay);
}

QDate weekStart(QDate date)
{
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so a Wednesday (3) goes back two days.
    return date.addDays(1 - date.dayOfWeek());
}

MonthWeeks monthWeeks(QDate dayOfMonth)
{
    const QDate firstOfMonth(dayOfMonth.year(), dayOfMonth.month(), 1);
    const QDate lastOfMonth = firstOfMonth.addDays(firstOfMonth.daysInMonth() - 1);
    MonthWeeks w;
    w.first = weekStart(firstOfMonth);
    // Counts weeks from that Monday to the week holding the last day. Example: a 31-day month
    // beginning on a Sunday starts its first week six days earlier; daysTo is 36, 36 / 7 is 5,
    // plus 1 gives 6 weeks.
    w.weeks = static_cast<int>((w.first.daysTo(lastOfMonth)) / 7) + 1;
    return w;
}

QDate firstDayOf(const EventSpan &span)
{
    return dateOfMs(span.start);
}

QDate lastDayOf(const EventSpan &span)
{
    // The finish is exclusive, so taking 1 ms off makes a finish at midnight end the day before; a
    // zero-length span keeps its start's day.
    if (span.finish <= span.start)
        return dateOfMs(span.start);
    return dateOfMs(span.finish - 1);
}

bool isAllDay(const EventSpan &span)
{
    // Exactly 24 hours counts, so an event from one midnight to the next is all-day although it
    // covers a single day.
    return span.finish - span.start >= MsPerDay;
}

QList<DayBar> layoutDayRow(QDate first, int days, const QList<EventSpan> &spans)
{
    // Day numbers instead of dates: the sort below compares them often.
    struct Placed {
        qint64 firstDay, lastDay;
        const EventSpan *span;
    };
    // msOfDate is a whole number of days, so this division is exact.
    const qint64 rowFirst = schedFloorDiv(msOfDate(first), MsPerDay);
    const qint64 rowLast = rowFirst + days - 1;
    std::vector<Placed> touching;
    touching.reserve(static_cast<std::size_t>(spans.size()));
    for (const EventSpan &s : spans) {
        const qint64 a = schedFloorDiv(s.start, MsPerDay);
        // The same day rule as lastDayOf, worked on day numbers.
        const qint64 b = s.finish <= s.start ? a : schedFloorDiv(s.finish - 1, MsPerDay);
        // Only spans whose days overlap [rowFirst, rowLast] are kept; the pointers refer into
        // `spans` and are used only within this call.
        if (a <= rowLast && b >= rowFirst)
            touching.push_back({a, b, &s});
    }
    // Whole days decide the order, so that a bar that starts in an earlier cell takes the lower lane.
    std::sort(touching.begin(), touching.end(), [](const Placed &x, const Placed &y) {
        if (x.firstDay != y.firstDay)
            return x.firstDay < y.firstDay;
        if (x.lastDay != y.lastDay)
            return x.lastDay > y.lastDay;
        // When both ends fall on the same days, exact times and then the position decide, so the
        // order is total and repeatable.
        return schedulerEarlierLonger(*x.span, *y.span);
    });
    QList<DayBar> bars;
    bars.reserve(static_cast<qsizetype>(touching.size()));
    QList<int> laneEnd; // the last column taken in each lane
    for (const Placed &t : touching) {
        DayBar bar;
        bar.event = t.span->event;
        // Negative when the event began before the row, and at least `days` when it runs past the
        // row's end.
        const qint64 a = t.firstDay - rowFirst;
        const qint64 b = t.lastDay - rowFirst;
        bar.continuesBefore = a < 0;
        bar.continuesAfter = b >= days;
        bar.firstColumn = static_cast<int>(std::max<qint64>(a, 0));
        bar.lastColumn = static_cast<int>(std::min<qint64>(b, days - 1));
        // Lanes are taken on the clipped columns, so a bar that began before the row competes only
        // for the cells it shows.
        bar.lane = schedTakeLane(laneEnd, bar.firstColumn, bar.lastColumn);
        bars.append(bar);
    }
    return bars;
}

QList<int> hiddenPerColumn(const QList<DayBar> &bars, int days, int visibleLanes)
{
    QList<int> hidden(days, 0);
    for (const DayBar &b : bars) {
        if (b.lane < visibleLanes)
            continue;
        // `c < days` also stops at the row's end for bars laid out over more days than are counted
        // here.
        for (int c = b.firstColumn; c <= b.lastColumn && c < days; ++c)
            ++hidden[c];
    }
    return hidden;
}

QList<EventSpan> eventsOfDay(QDate day, const QList<EventSpan> &spans)
{
    QList<EventSpan> out;
    for (const EventSpan &s : spans) {
        if (firstDayOf(s) <= day && lastDayOf(s) >= day)
            out.append(s);
    }
    // The scan keeps the caller's order, so the result is sorted to make it independent of that
    // order.
    std::sort(out.begin(), out.end(), schedulerEarlierLonger);
    return out;
}

TimeRulerLayout layoutTimeRuler(QDate first, int days, const QList<EventSpan> &spans, int slotMinutes,
                                QTime workStart, QTime workFinish)
{
    TimeRulerLayout layout;
    // A slot length below one minute is treated as one minute, so the divisions below never divide
    // by zero.
    const qint64 slotMs = std::max(1, slotMinutes) * MsPerMinute;
    // Rounds up, so slots that do not divide a day still cover its tail: 7-minute slots give 206
    // slots, not 205.
    const qint64 slotsPerDay = (MsPerDay + slotMs - 1) / slotMs;
    QList<EventSpan> allDay;
    QList<QList<TimeBlock>> perDay(days);
    const QDate last = first.addDays(days - 1);
    for (const EventSpan &s : spans) {
        if (isAllDay(s)) {
            allDay.append(s);
            continue;
        }
        // Each day the span touches inside the range gets its own block, clipped to that day.
        const QDate from = std::max(firstDayOf(s), first);
        const QDate to = std::min(lastDayOf(s), last);
        for (QDate d = from; d <= to; d = d.addDays(1)) {
            const qint64 dayStart = msOfDate(d);
            TimeBlock b;
            b.event = s.event;
            b.column = static_cast<int>(first.daysTo(d));
            b.start = std::max(s.start, dayStart);
            b.finish = std::min(s.finish, dayStart + MsPerDay);
            b.continuesBefore = s.start < dayStart;
            b.continuesAfter = s.finish > dayStart + MsPerDay;
            // Example: with 30-minute slots, a block from 9:10 to 10:00 has firstSlot 18 and
            // endSlot 20, since 10:00 is where slot 20 begins, so lastSlot is 19.
            b.firstSlot = static_cast<int>((b.start - dayStart) / slotMs);
            const qint64 endSlot = (b.finish - dayStart + slotMs - 1) / slotMs; // exclusive
            // A zero-length block at a slot boundary gives endSlot equal to firstSlot; the clamp
            // lifts lastSlot back to firstSlot and also caps it at the day's last slot.
            b.lastSlot = static_cast<int>(std::clamp<qint64>(endSlot - 1, b.firstSlot, slotsPerDay - 1));
            // Invalid working times stand for the day's start and end, so the whole day is working
            // time.
            const qint64 ws = dayStart + (workStart.isValid() ? workStart.msecsSinceStartOfDay() : 0);
            const qint64 wf = dayStart + (workFinish.isValid() ? workFinish.msecsSinceStartOfDay() : MsPerDay);
            // Outside means the block ends by the working start or begins at or after the working
            // finish; a zero-length block is judged by its start alone. Example: working 9:00 to
            // 18:00, a block from 8:00 to 9:00 is outside, one from 8:00 to 9:30 is not.
            b.outsideWorkingHours = (b.finish > b.start ? b.finish <= ws : b.start < ws) || b.start >= wf;
            perDay[b.column].append(b);
        }
    }
    layout.allDay = layoutDayRow(first, days, allDay);

    // Side by side: a cluster is a run of blocks that overlap one another's slots, directly or through
    // others; its blocks share the day's width in as many lanes as the cluster needs at most.
    for (QList<TimeBlock> &blocks : perDay) {
        // Sorting by first slot lets the scan below close a cluster as soon as a block starts past
        // every slot seen so far.
        std::sort(blocks.begin(), blocks.end(), [](const TimeBlock &a, const TimeBlock &b) {
            if (a.firstSlot != b.firstSlot)
                return a.firstSlot < b.firstSlot;
            if (a.lastSlot != b.lastSlot)
                return a.lastSlot > b.lastSlot;
            if (a.start != b.start)
                return a.start < b.start;
            return a.event < b.event;
        });
        qsizetype clusterBegin = 0;
        // The highest last slot of the open cluster; -1 makes the first block open a cluster.
        int clusterEnd = -1;
        QList<int> laneEnd;
        // Each block of a finished cluster gets the number of lanes the cluster opened.
        auto closeCluster = [&](qsizetype end) {
            for (qsizetype i = clusterBegin; i < end; ++i)
                blocks[i].lanes = static_cast<int>(laneEnd.size());
        };
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            TimeBlock &b = blocks[i];
            // A block that starts after every slot of the cluster cannot overlap it through any
            // chain, so the cluster closes and lanes restart from 0.
            if (b.firstSlot > clusterEnd) {
                closeCluster(i);
                clusterBegin = i;
                laneEnd.clear();
            }
            b.lane = schedTakeLane(laneEnd, b.firstSlot, b.lastSlot);
            clusterEnd = std::max(clusterEnd, b.lastSlot);
        }
        closeCluster(blocks.size());
        // Blocks are appended one day after another, so the result is ordered by column and then
        // by the sort above.
        layout.blocks.append(blocks);
    }
    return layout;
}

QList<TimelineBar> layoutTimeline(QDate first, int days, const QList<EventSpan> &spans, int stepMinutes)
{
    const qint64 base = msOfDate(first);
    const qint64 end = qint64(days) * MsPerDay;
    const qint64 step = std::max(1, stepMinutes) * MsPerMinute;
    QList<EventSpan> sorted = spans;
    std::sort(sorted.begin(), sorted.end(), schedulerEarlierLonger);
    QList<TimelineBar> bars;
    QList<qint64> laneEnd; // where the last bar of each lane ends
    for (const EventSpan &s : std::as_const(sorted)) {
        const qint64 from = schedFloorDiv(s.start - base, step) * step;
        // Rounds the finish up by negating a floor division. Example: with a step of one hour, a
        // finish at 10:20 becomes 11:00.
        qint64 to = -schedFloorDiv(-(s.finish - base), step) * step;
        // A zero-length event, or one whose rounded ends meet, still takes one step.
        to = std::max(to, from + step);
        // Bars are dropped only after rounding, when they lie wholly outside [0, end).
        if (to <= 0 || from >= end)
            continue;
        TimelineBar bar;
        bar.event = s.event;
        bar.from = std::max<qint64>(from, 0);
        bar.to = std::min(to, end);
        bar.continuesBefore = s.start < base;
        bar.continuesAfter = s.finish > base + end;
        int lane = 0;
        // Ends are exclusive milliseconds here, so a lane is free when its end is at or before
        // `from`: a bar ending at 11:00 and one starting at 11:00 share a lane.
        while (lane < laneEnd.size() && laneEnd[lane] > bar.from)
            ++lane;
        if (lane == laneEnd.size())
            laneEnd.append(bar.to);
        else
            laneEnd[lane] = bar.to;
        bar.lane = lane;
        bars.append(bar);
    }
    return bars;
}

int timelineX(qint64 ms, int dayWidth)
{
    // Floor division keeps times before the range on the pixel to their left.
    return static_cast<int>(schedFloorDiv(ms * dayWidth, MsPerDay));
}

QList<EventSpan> ganttOrder(QList<EventSpan> spans)
{
    std::sort(spans.begin(), spans.end(), schedulerEarlierLonger);
    return spans;
}

GanttBar ganttBar(const EventSpan &span, QDate first, int days, int dayWidth, int taskComplete)
{
    GanttBar bar;
    const qint64 base = msOfDate(first);
    const qint64 end = qint64(days) * MsPerDay;
    const qint64 from = span.start - base, to = span.finish - base;
    // Hidden when the span ends before the range, starts at or after its end, or started before it
    // and ends exactly at its start; a zero-length span at the range's start still shows.
    if (to < 0 || from >= end || (to == 0 && from < 0))
        return bar;
    bar.visible = true;
    bar.continuesBefore = from < 0;
    bar.continuesAfter = to > end;
    const int fullLeft = timelineX(from, dayWidth), fullRight = timelineX(to, dayWidth);
    bar.left = std::max(0, fullLeft);
    // A bar is at least a few pixels wide, so that short events can be seen and clicked.
    bar.right = std::min(timelineX(end, dayWidth), std::max(fullRight, fullLeft + 4));
    // Keeps at least one pixel when clipping at the range's end leaves none.
    bar.right = std::max(bar.right, bar.left + 1);
    // The filled part is a share of the whole bar, clipped like the bar.
    const int done = fullLeft + static_cast<int>(qint64(std::max(fullRight, fullLeft + 4) - fullLeft)
                                                 * std::clamp(taskComplete, 0, 100) / 100);
    // The filled part is cut to the visible bar, so it ranges from 0 to its width.
    bar.filled = std::clamp(done - bar.left, 0, bar.right - bar.left);
    return bar;
}

} // namespace qv::grid::schedulerlayout
