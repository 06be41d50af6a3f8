#pragma once

// Where the events of a scheduler go in a range of days, apart from any painting: which day cells an
// event covers and in which lane (a row of bars within a row of days), which events a day lists, and on
// a time ruler which slots an event covers and how overlapping events share a day's width.
//
// Times are wall-clock milliseconds since 1970-01-01 (as the data layer keeps date-times), so that a
// day is always 86,400,000 long. An event covers [start, finish); a zero-length event covers its start.

#include <QDate>
#include <QList>
#include <QTime>

namespace qv::grid::schedulerlayout {

constexpr qint64 MsPerDay = 86400000;
constexpr qint64 MsPerMinute = 60000;

qint64 msOfDate(QDate date);
qint64 msOfDateTime(QDate date, QTime time);
QDate dateOfMs(qint64 ms);

// The Monday of the week holding the date (weeks start on Monday).
QDate weekStart(QDate date);
// The weeks that show a month: the Monday on or before its first day and how many weeks reach its last.
struct MonthWeeks {
    QDate first;
    int weeks = 0;
};
MonthWeeks monthWeeks(QDate dayOfMonth);

// One event as the layout sees it: its position in the caller's list and its times.
struct EventSpan {
    int event = 0;
    qint64 start = 0;
    qint64 finish = 0; // not before start
};

// The first and last day an event covers: a finish at midnight ends the day before, except for a
// zero-length event, which covers the day of its start.
QDate firstDayOf(const EventSpan &span);
QDate lastDayOf(const EventSpan &span);
// True when the event covers a whole day or more (shown above a time ruler, not on it).
bool isAllDay(const EventSpan &span);

// An event on a row of day cells: the first and last cell it covers (from 0), its lane, and whether it
// goes on before the first or after the last cell of the row.
struct DayBar {
    int event = 0;
    int firstColumn = 0;
    int lastColumn = 0;
    int lane = 0;
    bool continuesBefore = false;
    bool continuesAfter = false;
};

// Bars for a row of `days` days from `first`: events that touch the row, earlier first and of those the
// longer first, each in the lowest lane that is free over all its cells.
QList<DayBar> layoutDayRow(QDate first, int days, const QList<EventSpan> &spans);
// For each cell of a row, how many of its bars lie in lanes from `visibleLanes` on (those not shown).
QList<int> hiddenPerColumn(const QList<DayBar> &bars, int days, int visibleLanes);
// The events a day lists, by start and, of those starting together, the longer first.
QList<EventSpan> eventsOfDay(QDate day, const QList<EventSpan> &spans);

// An event (or its part within one day) on a time ruler: its day column, the slots it covers (slot n
// begins n * slotMinutes after midnight; the last is inclusive, at least the first) and its lane among
// `lanes` side by side for the events that overlap it.
struct TimeBlock {
    int event = 0;
    int column = 0;
    qint64 start = 0;  // clipped to the day
    qint64 finish = 0; // clipped to the day
    int firstSlot = 0;
    int lastSlot = 0;
    int lane = 0;
    int lanes = 1;
    bool continuesBefore = false;
    bool continuesAfter = false;
    bool outsideWorkingHours = false; // wholly before the working day begins or after it ends
};

struct TimeRulerLayout {
    QList<DayBar> allDay;    // events of a day or longer, in the row above the ruler
    QList<TimeBlock> blocks; // shorter events, split at midnight
};

TimeRulerLayout layoutTimeRuler(QDate first, int days, const QList<EventSpan> &spans, int slotMinutes,
                                QTime workStart, QTime workFinish);

// An event on a timeline of `days` days from `first`: its times rounded out to whole steps (the start
// down, the finish up, at least one step) and clipped to the range, and the lowest lane in which it
// overlaps no other bar. Events are taken earlier first and of those the longer first.
struct TimelineBar {
    int event = 0;
    qint64 from = 0; // from the start of `first`
    qint64 to = 0;
    int lane = 0;
    bool continuesBefore = false;
    bool continuesAfter = false;
};
QList<TimelineBar> layoutTimeline(QDate first, int days, const QList<EventSpan> &spans, int stepMinutes);
// The pixel a time (from the start of the first day) falls on at `dayWidth` pixels a day.
int timelineX(qint64 ms, int dayWidth);

// The events as the rows of a Gantt chart: earlier first, of those the longer first.
QList<EventSpan> ganttOrder(QList<EventSpan> spans);
// An event's bar in a Gantt row over `days` days from `first` at `dayWidth` pixels a day: the pixels it
// covers (from the first day's left edge; none when it lies outside) and how many of them are filled
// for the task's completion (0 to 100 percent).
struct GanttBar {
    bool visible = false;
    int left = 0;
    int right = 0; // exclusive
    int filled = 0;
    bool continuesBefore = false;
    bool continuesAfter = false;
};
GanttBar ganttBar(const EventSpan &span, QDate first, int days, int dayWidth, int taskComplete);

} // namespace qv::grid::schedulerlayout
