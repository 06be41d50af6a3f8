#include "qvtest.h"

#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/scheduler/scheduler.h"
#include "platform/grid/scheduler/schedulerevents.h"
#include "platform/grid/scheduler/schedulerlayout.h"

#include <QAction>
#include <QMenu>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

using namespace qv::data;
using namespace qv::grid;
using namespace qv::grid::schedulerlayout;

namespace {

qint64 schedAt(const char *text)
{
    const QDateTime dt = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
    return msOfDateTime(dt.date(), dt.time());
}

EventSpan schedSpan(int event, const char *start, const char *finish)
{
    return {event, schedAt(start), schedAt(finish)};
}

QDate schedDate(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

} // namespace

TEST(SchedulerLayout, WeeksStartOnMondayAndMonthsTakeTheWeeksTheyTouch)
{
    struct Case {
        const char *day;
        const char *monday;
        const char *firstShown;
        int weeks;
    };
    const Case cases[] = {
        {"2026-12-13", "2026-12-07", "2026-11-30", 5}, // a Sunday belongs to the week before
        {"2026-12-07", "2026-12-07", "2026-11-30", 5}, // a Monday starts its own week
        {"2026-02-01", "2026-01-26", "2026-01-26", 5}, // a month starting on Sunday
        {"2026-03-31", "2026-03-30", "2026-02-23", 6}, // Sunday start, 31 days: six weeks
        {"2021-02-10", "2021-02-08", "2021-02-01", 4}, // 28 days from a Monday: four weeks
        {"2024-02-29", "2024-02-26", "2024-01-29", 5}, // leap day
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(weekStart(schedDate(c.day)), schedDate(c.monday));
        const MonthWeeks w = monthWeeks(schedDate(c.day));
        EXPECT_EQ(w.first, schedDate(c.firstShown));
        EXPECT_EQ(w.weeks, c.weeks);
    }
}

TEST(SchedulerLayout, DayRowsGiveCellsAndLanes)
{
    struct Bar {
        int event, first, last, lane;
        bool before, after;
    };
    struct Case {
        const char *name;
        const char *rowStart;
        int days;
        QList<EventSpan> spans;
        QList<Bar> bars; // in layout order
    };
    const QList<Case> cases = {
        {"across midnight", "2026-12-07", 7, {schedSpan(0, "2026-12-08 22:00", "2026-12-09 02:00")}, {{0, 1, 2, 0, false, false}}},
        {"finish at midnight ends the day before", "2026-12-07", 7,
         {schedSpan(0, "2026-12-08 10:00", "2026-12-09 00:00")}, {{0, 1, 1, 0, false, false}}},
        {"zero length at midnight", "2026-12-07", 7, {schedSpan(0, "2026-12-09 00:00", "2026-12-09 00:00")},
         {{0, 2, 2, 0, false, false}}},
        {"Null finish, read as the start", "2026-12-07", 7, {schedSpan(0, "2026-12-13 15:00", "2026-12-13 15:00")},
         {{0, 6, 6, 0, false, false}}},
        {"across week rows, second row", "2026-12-14", 7, {schedSpan(0, "2026-12-12 09:00", "2026-12-15 18:00")},
         {{0, 0, 1, 0, true, false}}},
        {"across week rows, first row", "2026-12-07", 7, {schedSpan(0, "2026-12-12 09:00", "2026-12-15 18:00")},
         {{0, 5, 6, 0, false, true}}},
        {"overlapping side by side, a free lane reused", "2026-12-07", 7,
         {schedSpan(0, "2026-12-07 09:00", "2026-12-07 10:00"), schedSpan(1, "2026-12-07 09:30", "2026-12-08 11:00"),
          schedSpan(2, "2026-12-08 12:00", "2026-12-08 13:00"), schedSpan(3, "2026-12-09 08:00", "2026-12-09 08:30")},
         // the two-day event starts on the same day as event 0 and is longer: it goes first
         {{1, 0, 1, 0, false, false}, {0, 0, 0, 1, false, false}, {2, 1, 1, 1, false, false}, {3, 2, 2, 0, false, false}}},
        {"leap day in February's row", "2024-02-01", 29, {schedSpan(5, "2024-02-29 10:00", "2024-03-01 10:00")},
         {{5, 28, 28, 0, false, true}}},
        {"outside the row", "2026-12-07", 7, {schedSpan(0, "2026-12-06 10:00", "2026-12-07 00:00")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<DayBar> bars = layoutDayRow(schedDate(c.rowStart), c.days, c.spans);
        ASSERT_EQ(bars.size(), c.bars.size());
        for (qsizetype i = 0; i < bars.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(bars[i].event, c.bars[i].event);
            EXPECT_EQ(bars[i].firstColumn, c.bars[i].first);
            EXPECT_EQ(bars[i].lastColumn, c.bars[i].last);
            EXPECT_EQ(bars[i].lane, c.bars[i].lane);
            EXPECT_EQ(bars[i].continuesBefore, c.bars[i].before);
            EXPECT_EQ(bars[i].continuesAfter, c.bars[i].after);
        }
    }
}

TEST(SchedulerLayout, HiddenEventsAreCountedPerCellAndDaysListTheirEvents)
{
    const QList<EventSpan> spans = {schedSpan(0, "2026-12-07 09:00", "2026-12-09 10:00"),
                                    schedSpan(1, "2026-12-07 11:00", "2026-12-07 12:00"),
                                    schedSpan(2, "2026-12-07 08:00", "2026-12-07 08:30"),
                                    schedSpan(3, "2026-12-08 08:00", "2026-12-08 08:00")};
    const QList<DayBar> bars = layoutDayRow(schedDate("2026-12-07"), 7, spans);
    EXPECT_EQ(hiddenPerColumn(bars, 7, 1), (QList<int>{2, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(hiddenPerColumn(bars, 7, 3), QList<int>(7, 0));

    QList<int> monday;
    for (const EventSpan &s : eventsOfDay(schedDate("2026-12-07"), spans))
        monday << s.event;
    EXPECT_EQ(monday, (QList<int>{2, 0, 1}));
    QList<int> tuesday;
    for (const EventSpan &s : eventsOfDay(schedDate("2026-12-08"), spans))
        tuesday << s.event;
    EXPECT_EQ(tuesday, (QList<int>{0, 3})); // the zero-length event at 8:00 on its day
}

TEST(SchedulerLayout, TimeRulerSplitsAtMidnightAndPutsOverlapsSideBySide)
{
    const QList<EventSpan> spans = {
        schedSpan(0, "2026-12-07 09:00", "2026-12-07 11:00"),
        schedSpan(1, "2026-12-07 10:00", "2026-12-07 10:30"),
        schedSpan(2, "2026-12-07 10:45", "2026-12-07 12:00"), // overlaps 0 only: reuses lane 1
        schedSpan(3, "2026-12-07 14:00", "2026-12-07 14:00"), // zero length: one slot, alone
        schedSpan(4, "2026-12-07 22:00", "2026-12-08 01:15"), // across midnight, outside working hours
        schedSpan(5, "2026-12-07 00:00", "2026-12-08 00:00"), // a whole day: above the ruler
        schedSpan(6, "2026-12-08 19:00", "2026-12-08 20:00"), // starts when the working day ends
        schedSpan(7, "2026-12-08 18:30", "2026-12-08 19:00"), // the last working half hour
    };
    const TimeRulerLayout layout =
        layoutTimeRuler(schedDate("2026-12-07"), 2, spans, 30, QTime(9, 0), QTime(19, 0));
    ASSERT_EQ(layout.allDay.size(), 1);
    EXPECT_EQ(layout.allDay[0].event, 5);
    EXPECT_EQ(layout.allDay[0].firstColumn, 0);
    EXPECT_EQ(layout.allDay[0].lastColumn, 0);

    struct Expected {
        int event, column, firstSlot, lastSlot, lane, lanes;
        bool before, after, outside;
    };
    const Expected expected[] = {
        {0, 0, 18, 21, 0, 2, false, false, false}, {1, 0, 20, 20, 1, 2, false, false, false},
        {2, 0, 21, 23, 1, 2, false, false, false}, {3, 0, 28, 28, 0, 1, false, false, false},
        {4, 0, 44, 47, 0, 1, false, true, true},   {4, 1, 0, 2, 0, 1, true, false, true},
        {7, 1, 37, 37, 0, 1, false, false, false}, {6, 1, 38, 39, 0, 1, false, false, true},
    };
    ASSERT_EQ(layout.blocks.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const TimeBlock &b = layout.blocks[static_cast<qsizetype>(i)];
        const Expected &e = expected[i];
        EXPECT_EQ(b.event, e.event);
        EXPECT_EQ(b.column, e.column);
        EXPECT_EQ(b.firstSlot, e.firstSlot);
        EXPECT_EQ(b.lastSlot, e.lastSlot);
        EXPECT_EQ(b.lane, e.lane);
        EXPECT_EQ(b.lanes, e.lanes);
        EXPECT_EQ(b.continuesBefore, e.before);
        EXPECT_EQ(b.continuesAfter, e.after);
        EXPECT_EQ(b.outsideWorkingHours, e.outside);
    }

    // Finer slots: ten-minute slot numbers of the same event.
    const TimeRulerLayout fine = layoutTimeRuler(schedDate("2026-12-07"), 1, {spans[2]}, 10, QTime(9, 0), QTime(19, 0));
    ASSERT_EQ(fine.blocks.size(), 1);
    EXPECT_EQ(fine.blocks[0].firstSlot, 64);
    EXPECT_EQ(fine.blocks[0].lastSlot, 71);
}

TEST(SchedulerLayout, TheIndexFindsWhatAWalkOverAllEventsFinds)
{
    QRandomGenerator rng(29);
    std::vector<SchedulerEvent> events(3000);
    const qint64 base = schedAt("2026-01-01 00:00");
    for (std::size_t i = 0; i < events.size(); ++i) {
        SchedulerEvent &e = events[i];
        e.start = base + rng.bounded(365) * MsPerDay + rng.bounded(24 * 60) * MsPerMinute;
        const int kind = rng.bounded(10);
        const qint64 length = kind == 0 ? 0 : kind == 1 ? rng.bounded(60) * MsPerDay : rng.bounded(600) * MsPerMinute;
        e.finish = e.start + length;
    }
    events[0].start = events[0].finish = base + 10 * MsPerDay; // zero length at a day's start
    SchedulerEventIndex index;
    index.rebuild(events);
    for (int trial = 0; trial < 300; ++trial) {
        const qint64 from = base + rng.bounded(380) * MsPerDay - 5 * MsPerDay;
        const qint64 to = from + (trial == 0 ? 1 : rng.bounded(1, 40)) * MsPerDay;
        QList<int> walked;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const SchedulerEvent &e = events[i];
            const bool covers = e.finish > e.start ? e.start < to && e.finish > from : e.start >= from && e.start < to;
            if (covers)
                walked << static_cast<int>(i);
        }
        QList<int> found = index.eventsIn(from, to);
        for (qsizetype i = 1; i < found.size(); ++i)
            ASSERT_LE(events[static_cast<std::size_t>(found[i - 1])].start, events[static_cast<std::size_t>(found[i])].start);
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, walked) << "trial " << trial;
    }
    const QList<int> atTen = index.eventsIn(base + 10 * MsPerDay, base + 11 * MsPerDay);
    EXPECT_TRUE(atTen.contains(0));
    EXPECT_FALSE(index.eventsIn(base + 9 * MsPerDay, base + 10 * MsPerDay).contains(0));
}

TEST(SchedulerLayout, TimelineRoundsToStepsAndStacksOverlapsInLanes)
{
    struct Bar {
        int event;
        const char *from, *to; // as times, for reading; compared from the row's first day
        int lane;
        bool before, after;
    };
    struct Case {
        const char *name;
        int step;
        QList<EventSpan> spans;
        QList<Bar> bars; // in layout order
    };
    // Fourteen days from Monday 2026-12-07.
    const QList<Case> cases = {
        {"rounded out to the hour", 60, {schedSpan(0, "2026-12-08 09:20", "2026-12-08 10:10")},
         {{0, "2026-12-08 09:00", "2026-12-08 11:00", 0, false, false}}},
        {"rounded out to half hours", 30, {schedSpan(0, "2026-12-08 09:20", "2026-12-08 10:10")},
         {{0, "2026-12-08 09:00", "2026-12-08 10:30", 0, false, false}}},
        {"zero length takes one step", 60, {schedSpan(0, "2026-12-09 15:00", "2026-12-09 15:00")},
         {{0, "2026-12-09 15:00", "2026-12-09 16:00", 0, false, false}}},
        {"overlap below, touching in the same lane", 60,
         {schedSpan(2, "2026-12-08 11:00", "2026-12-08 12:00"), schedSpan(1, "2026-12-08 10:30", "2026-12-08 12:00"),
          schedSpan(0, "2026-12-08 09:20", "2026-12-08 10:10")},
         {{0, "2026-12-08 09:00", "2026-12-08 11:00", 0, false, false},
          {1, "2026-12-08 10:00", "2026-12-08 12:00", 1, false, false},
          {2, "2026-12-08 11:00", "2026-12-08 12:00", 0, false, false}}},
        {"clipped at both ends", 60,
         {schedSpan(4, "2026-12-20 22:00", "2026-12-22 00:00"), schedSpan(3, "2026-12-05 10:00", "2026-12-07 05:00")},
         {{3, "2026-12-07 00:00", "2026-12-07 05:00", 0, true, false},
          {4, "2026-12-20 22:00", "2026-12-21 00:00", 0, false, true}}},
        {"outside the range", 60, {schedSpan(5, "2026-12-21 10:00", "2026-12-21 11:00")}, {}},
    };
    const qint64 base = schedAt("2026-12-07 00:00");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TimelineBar> bars = layoutTimeline(schedDate("2026-12-07"), 14, c.spans, c.step);
        ASSERT_EQ(bars.size(), c.bars.size());
        for (qsizetype i = 0; i < bars.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(bars[i].event, c.bars[i].event);
            EXPECT_EQ(bars[i].from, schedAt(c.bars[i].from) - base);
            EXPECT_EQ(bars[i].to, schedAt(c.bars[i].to) - base);
            EXPECT_EQ(bars[i].lane, c.bars[i].lane);
            EXPECT_EQ(bars[i].continuesBefore, c.bars[i].before);
            EXPECT_EQ(bars[i].continuesAfter, c.bars[i].after);
        }
    }
    // 35 pixels a day: the hours fall on whole pixels rounded down.
    EXPECT_EQ(timelineX(0, 35), 0);
    EXPECT_EQ(timelineX(MsPerDay / 2, 35), 17);
    EXPECT_EQ(timelineX(3 * MsPerDay, 35), 105);
}

TEST(SchedulerLayout, GanttRowsGoByStartAndBarsFillTheirDonePart)
{
    QList<int> order;
    for (const EventSpan &s : ganttOrder({schedSpan(0, "2026-12-09 10:00", "2026-12-09 11:00"),
                                          schedSpan(1, "2026-12-08 10:00", "2026-12-08 11:00"),
                                          schedSpan(2, "2026-12-08 10:00", "2026-12-10 11:00")}))
        order << s.event;
    EXPECT_EQ(order, (QList<int>{2, 1, 0}));

    struct Case {
        const char *name;
        const char *start, *finish;
        int complete;
        bool visible;
        int left, right, filled;
        bool before, after;
    };
    // Ten days from 2026-12-07 at 35 pixels a day: the chart is 350 wide.
    const Case cases[] = {
        {"half done", "2026-12-08 00:00", "2026-12-10 00:00", 50, true, 35, 105, 35, false, false},
        {"zero length is a few pixels", "2026-12-08 12:00", "2026-12-08 12:00", 100, true, 52, 56, 4, false, false},
        {"begun before, done part left of the chart", "2026-12-05 00:00", "2026-12-08 00:00", 50, true, 0, 35, 0, true, false},
        {"going on after, done part clipped", "2026-12-16 00:00", "2026-12-20 00:00", 25, true, 315, 350, 35, false, true},
        {"over 100 percent counts as done", "2026-12-07 00:00", "2026-12-08 00:00", 150, true, 0, 35, 35, false, false},
        {"below 0 percent counts as not begun", "2026-12-07 00:00", "2026-12-08 00:00", -5, true, 0, 35, 0, false, false},
        {"after the chart", "2026-12-18 00:00", "2026-12-19 00:00", 0, false, 0, 0, 0, false, false},
        {"ending where the chart begins", "2026-12-06 00:00", "2026-12-07 00:00", 0, false, 0, 0, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const GanttBar bar = ganttBar(schedSpan(0, c.start, c.finish), schedDate("2026-12-07"), 10, 35, c.complete);
        EXPECT_EQ(bar.visible, c.visible);
        if (!c.visible)
            continue;
        EXPECT_EQ(bar.left, c.left);
        EXPECT_EQ(bar.right, c.right);
        EXPECT_EQ(bar.filled, c.filled);
        EXPECT_EQ(bar.continuesBefore, c.before);
        EXPECT_EQ(bar.continuesAfter, c.after);
    }
}

namespace {

// A scheduler over a temporary table of events on the program's database.
class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn.setConnectionString(qvtest::database().connectionString());
        conn.open();
        conn.execute(QStringLiteral(
            "create temporary table sched_events (IdInstance integer primary key, InstanceName varchar(100),"
            " StartDate timestamp, FinishDate timestamp, EventType integer, Options integer,"
            " ActualStartDate timestamp, ActualFinishDate timestamp, LabelColor integer,"
            " Location varchar(8000), Message varchar(8000), State integer, TaskComplete integer,"
            " TaskIndex integer, TaskStatus integer)"));
        conn.execute(QStringLiteral(
            "insert into sched_events values"
            " (1, 'Совещание', '2026-12-08 09:00', '2026-12-08 10:30', 1, 2, '2026-12-08 09:05',"
            "  '2026-12-08 10:40', 255, 'Зал 1', 'Повестка', 3, 40, 7, 2),"
            " (2, 'Обед', '2026-12-08 10:00', '2026-12-08 11:00', 0, 0, null, null, 65280, null, null, 0, 0, 0, 0),"
            " (3, 'Командировка', '2026-12-09 08:00', '2026-12-12 20:00', 0, 0, null, null, 16711680, null, null,"
            "  0, 0, 0, 0),"
            " (4, 'Без начала', null, '2026-12-08 12:00', 0, 0, null, null, null, null, null, 0, 0, 0, 0),"
            " (5, 'Звонок', '2026-12-10 15:00', null, 0, 0, null, null, null, null, null, 0, 0, 0, 0),"
            " (6, 'Ночная работа', '2026-12-10 22:00', '2026-12-11 02:00', 0, 0, null, null, 8421631, null, null,"
            "  0, 0, 0, 0)"));
        query.setConnection(&conn);
        query.setSqlText(QStringLiteral("select * from sched_events order by IdInstance"));
        source.setDataSet(&query);
        query.open();
        scheduler.resize(1100, 700);
        scheduler.setDataSource(&source);
    }

    int indexOf(int id) const { return scheduler.eventSource()->indexOfId(QVariant(id)); }
    QPoint centreOf(SchedulerView *view, int event)
    {
        for (const SchedulerView::Item &item : view->items()) {
            if (item.event == event)
                return item.rect.center();
        }
        ADD_FAILURE() << "event " << event << " not laid out in " << qPrintable(view->caption());
        return {};
    }
    QAction *actionOf(QMenu *menu, const QString &text)
    {
        for (QAction *a : menu->actions()) {
            if (a->text() == text)
                return a;
        }
        ADD_FAILURE() << "no menu item " << qPrintable(text);
        return nullptr;
    }

    Connection conn;
    Query query;
    DataSource source;
    Scheduler scheduler;
};

} // namespace

TEST_F(SchedulerTest, EventsAreReadThroughTheFieldMap)
{
    const SchedulerEventSource *events = scheduler.eventSource();
    ASSERT_EQ(events->count(), 5); // the row without a start is left out
    EXPECT_EQ(indexOf(4), -1);
    const SchedulerEvent &e = events->event(indexOf(1));
    EXPECT_EQ(e.caption, QStringLiteral("Совещание"));
    EXPECT_EQ(e.start, schedAt("2026-12-08 09:00"));
    EXPECT_EQ(e.finish, schedAt("2026-12-08 10:30"));
    EXPECT_EQ(e.eventType, 1);
    EXPECT_EQ(e.options, 2);
    EXPECT_EQ(e.actualStart.toDateTime(), QDateTime(QDate(2026, 12, 8), QTime(9, 5)));
    EXPECT_EQ(e.actualFinish.toDateTime(), QDateTime(QDate(2026, 12, 8), QTime(10, 40)));
    EXPECT_EQ(e.location, QStringLiteral("Зал 1"));
    EXPECT_EQ(e.message, QStringLiteral("Повестка"));
    EXPECT_EQ(e.state, 3);
    EXPECT_EQ(e.taskComplete, 40);
    EXPECT_EQ(e.taskIndex, 7);
    EXPECT_EQ(e.taskStatus, 2);
    // Colours are stored blue-green-red from the low byte up.
    EXPECT_EQ(e.color(Qt::gray), QColor(255, 0, 0));
    EXPECT_EQ(events->event(indexOf(3)).color(Qt::gray), QColor(0, 0, 255));
    EXPECT_EQ(events->event(indexOf(2)).color(Qt::gray), QColor(0, 255, 0));
    EXPECT_EQ(events->event(indexOf(5)).color(Qt::gray), QColor(Qt::gray));
    // A Null finish counts as the start.
    EXPECT_EQ(events->event(indexOf(5)).finish, events->event(indexOf(5)).start);

    // Another map: the caption from the location, no finish field at all.
    SchedulerFieldMap map;
    map.caption = QStringLiteral("Location");
    map.finish.clear();
    scheduler.eventSource()->setFieldMap(map);
    EXPECT_EQ(events->event(indexOf(1)).caption, QStringLiteral("Зал 1"));
    EXPECT_EQ(events->event(indexOf(3)).finish, events->event(indexOf(3)).start);
}

TEST_F(SchedulerTest, ALargeDataSetGivesEveryEventInTheOrderOfItsRows)
{
    // Large enough to be read in several ranges: the events keep the rows' order, rows without a
    // start are left out wherever they fall, and each event has its own row's values.
    conn.execute(QStringLiteral(
        "insert into sched_events (IdInstance, InstanceName, StartDate, FinishDate, LabelColor, TaskComplete)"
        " select g, 'Событие ' || g, case when g % 9 = 0 then null else timestamp '2026-01-01' + g * interval '1 hour' end,"
        " timestamp '2026-01-01' + g * interval '1 hour' + interval '30 minutes', g % 256, g % 101"
        " from generate_series(100, 80099) g"));
    query.close();
    query.open();
    const SchedulerEventSource *events = scheduler.eventSource();
    std::vector<int> expected = {1, 2, 3, 5, 6};
    for (int g = 100; g < 80100; ++g) {
        if (g % 9 != 0)
            expected.push_back(g);
    }
    ASSERT_EQ(events->count(), static_cast<int>(expected.size()));
    for (int i = 0; i < events->count(); ++i) {
        const SchedulerEvent &e = events->event(i);
        const int id = expected[static_cast<std::size_t>(i)];
        ASSERT_EQ(e.id.toInt(), id) << "event " << i;
        if (id < 100)
            continue;
        EXPECT_EQ(e.caption, QStringLiteral("Событие %1").arg(id));
        EXPECT_EQ(e.finish - e.start, 30 * 60 * 1000LL);
        EXPECT_EQ(e.labelColor.toInt(), id % 256);
        EXPECT_EQ(e.taskComplete, id % 101);
        if (HasFailure())
            break;
    }
    EXPECT_EQ(indexOf(80099), events->count() - 1);
}

TEST_F(SchedulerTest, RefreshKeepsViewDateAndSelectedEvent)
{
    scheduler.goToDate(QDate(2026, 12, 8), scheduler.weekView());
    scheduler.selectEvent(indexOf(3));
    int selectionChanges = 0;
    scheduler.OnEventSelectionChanged = [&](Scheduler *) { ++selectionChanges; };

    conn.execute(QStringLiteral("insert into sched_events (IdInstance, InstanceName, StartDate, FinishDate)"
                                " values (0, 'Первое', '2026-12-07 08:00', '2026-12-07 09:00')"));
    conn.execute(QStringLiteral("update sched_events set InstanceName = 'Поездка' where IdInstance = 3"));
    query.refresh();

    EXPECT_EQ(scheduler.eventSource()->count(), 6);
    EXPECT_EQ(scheduler.activeView(), scheduler.weekView());
    EXPECT_EQ(scheduler.date(), QDate(2026, 12, 8));
    EXPECT_EQ(scheduler.selectedEventIds(), QVariantList{QVariant(3)});
    ASSERT_EQ(scheduler.selectedEvents().size(), 1);
    EXPECT_EQ(scheduler.eventSource()->event(scheduler.selectedEvents()[0]).caption, QStringLiteral("Поездка"));
    EXPECT_EQ(selectionChanges, 0);

    // The selected event gone: the selection empties and says so.
    conn.execute(QStringLiteral("delete from sched_events where IdInstance = 3"));
    query.refresh();
    EXPECT_TRUE(scheduler.selectedEvents().isEmpty());
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_EQ(scheduler.activeView(), scheduler.weekView());
}

TEST_F(SchedulerTest, ClicksSelectEventsAndDoubleClickIsPassedOn)
{
    scheduler.show();
    QList<QVariantList> seen;
    int doubleClicks = 0;
    scheduler.OnEventSelectionChanged = [&](Scheduler *s) { seen << s->selectedEventIds(); };
    scheduler.OnDblClick = [&](Scheduler *s) {
        ++doubleClicks;
        EXPECT_EQ(s->selectedEventIds(), QVariantList{QVariant(2)});
    };
    for (SchedulerView *view : {static_cast<SchedulerView *>(scheduler.monthView()),
                                static_cast<SchedulerView *>(scheduler.weekView()),
                                static_cast<SchedulerView *>(scheduler.workWeekView()),
                                static_cast<SchedulerView *>(scheduler.dayView()),
                                static_cast<SchedulerView *>(scheduler.yearView())}) {
        SCOPED_TRACE(qPrintable(view->caption()));
        scheduler.goToDate(QDate(2026, 12, 8), view);
        if (view == scheduler.dayView())
            scheduler.selectDays(QDate(2026, 12, 8), 2); // the trip starts on the second day
        seen.clear();
        QTest::mouseClick(view, Qt::LeftButton, {}, centreOf(view, indexOf(1)));
        QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, centreOf(view, indexOf(3)));
        ASSERT_EQ(seen.size(), 2);
        EXPECT_EQ(seen[0], QVariantList{QVariant(1)});
        EXPECT_EQ(seen[1], (QVariantList{QVariant(1), QVariant(3)}));
    }
    QTest::mouseClick(scheduler.yearView(), Qt::LeftButton, {}, QPoint(2, 2)); // on no event
    EXPECT_TRUE(scheduler.selectedEvents().isEmpty());

    scheduler.goToDate(QDate(2026, 12, 8), scheduler.dayView());
    QTest::mouseDClick(scheduler.dayView(), Qt::LeftButton, {}, centreOf(scheduler.dayView(), indexOf(2)));
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(SchedulerTest, OperationsSetViewsAndDays)
{
    EXPECT_EQ(scheduler.activeView(), scheduler.yearView());
    EXPECT_EQ(scheduler.views().size(), 7);

    scheduler.goToDate(QDate(2026, 2, 18), scheduler.monthView());
    EXPECT_EQ(scheduler.activeView(), scheduler.monthView());
    EXPECT_EQ(scheduler.firstVisibleDay(), QDate(2026, 1, 26));
    EXPECT_EQ(scheduler.visibleDayCount(), 35);

    scheduler.selectWorkDays(QDate(2026, 12, 13));
    EXPECT_EQ(scheduler.activeView(), scheduler.workWeekView());
    EXPECT_EQ(scheduler.firstVisibleDay(), QDate(2026, 12, 7));
    EXPECT_EQ(scheduler.visibleDayCount(), 5);

    scheduler.selectDays(QDate(2024, 2, 29));
    EXPECT_EQ(scheduler.activeView(), scheduler.dayView());
    EXPECT_EQ(scheduler.firstVisibleDay(), QDate(2024, 2, 29));
    EXPECT_EQ(scheduler.visibleDayCount(), 1);

    scheduler.setActiveView(scheduler.weekView());
    EXPECT_EQ(scheduler.firstVisibleDay(), QDate(2024, 2, 26));
    EXPECT_EQ(scheduler.visibleDayCount(), 7);

    scheduler.setYearMonths(6);
    scheduler.goToDate(QDate(2026, 8, 3), scheduler.yearView());
    EXPECT_EQ(scheduler.firstVisibleDay(), QDate(2026, 7, 1));
    EXPECT_EQ(scheduler.visibleDayCount(), 184);

    // The navigator: a click on a day goes there in the active view.
    scheduler.show();
    SchedulerDateNavigator *nav = scheduler.dateNavigator();
    scheduler.setActiveView(scheduler.dayView());
    nav->setFirstMonth(QDate(2026, 12, 1));
    QPoint at;
    for (int y = 0; y < nav->height() && at.isNull(); ++y) {
        for (int x = 0; x < nav->width(); ++x) {
            if (nav->dateAt(QPoint(x, y)) == QDate(2026, 12, 16)) {
                at = QPoint(x + 4, y + 4);
                break;
            }
        }
    }
    ASSERT_FALSE(at.isNull());
    QTest::mouseClick(nav, Qt::LeftButton, {}, at);
    EXPECT_EQ(scheduler.activeView(), scheduler.dayView());
    EXPECT_EQ(scheduler.firstVisibleDay(), QDate(2026, 12, 16));
}

TEST_F(SchedulerTest, TimeGridAndGanttShowTheEventsOnTheScale)
{
    scheduler.show();
    SchedulerTimeGridView *grid = scheduler.timeGridView();
    scheduler.goToDate(QDate(2026, 12, 7), grid);
    EXPECT_EQ(scheduler.firstVisibleDay(), QDate(2026, 12, 7));
    EXPECT_GE(scheduler.visibleDayCount(), 20);
    QHash<int, QRect> rects;
    for (const SchedulerView::Item &item : grid->items())
        rects.insert(scheduler.eventSource()->event(item.event).id.toInt(), item.rect);
    ASSERT_EQ(rects.size(), 5);
    // 9:00 to 10:30 on the second day takes that day's cell, 35 pixels a day.
    EXPECT_EQ(rects[1].left(), 35 + 1);
    EXPECT_EQ(rects[1].right(), 70 - 1);
    EXPECT_EQ(rects[2].top(), rects[1].top() + 19); // the same day: one lane below
    EXPECT_EQ(rects[3].top(), rects[1].top());      // the next days: back in the first lane
    EXPECT_EQ(rects[3].left(), 2 * 35 + 1);
    EXPECT_EQ(rects[3].right(), 6 * 35 - 1);        // 9 to 12 December
    EXPECT_EQ(grid->laneCount(), 3);                // 10 December: the trip and two more
    EXPECT_EQ(grid->dateAt(QPoint(35 * 3 + 5, 100)), QDate(2026, 12, 10));
    QTest::mouseClick(grid, Qt::LeftButton, {}, rects[3].center());
    EXPECT_EQ(scheduler.selectedEventIds(), QVariantList{QVariant(3)});

    // The Gantt view: rows by start; a date brings the first event from it to the top.
    SchedulerGanttView *gantt = scheduler.ganttView();
    scheduler.goToDate(QDate(2026, 12, 1), gantt);
    QVariantList rows;
    for (int e : gantt->rowEvents())
        rows << scheduler.eventSource()->event(e).id;
    EXPECT_EQ(rows, (QVariantList{1, 2, 3, 5, 6}));
    EXPECT_EQ(gantt->topRow(), 0);
    scheduler.resize(1100, 100); // room for three rows
    const std::pair<QDate, int> tops[] = {{QDate(2026, 12, 9), 2}, {QDate(2026, 12, 8), 0},
                                          {QDate(2026, 12, 10), 2}, {QDate(2027, 1, 1), 2}};
    for (const auto &[date, top] : tops) {
        scheduler.goToDate(date);
        gantt->items();
        EXPECT_EQ(gantt->topRow(), top) << qPrintable(date.toString(Qt::ISODate));
    }
    scheduler.resize(1100, 700);
    EXPECT_EQ(gantt->rowOf(indexOf(6)), 4);
    // A click on a row's details selects its event; a double click is passed on.
    int doubleClicks = 0;
    scheduler.OnDblClick = [&doubleClicks](Scheduler *) { ++doubleClicks; };
    scheduler.goToDate(QDate(2026, 12, 1));
    const QPoint details(20, SchedulerGanttView::HeaderHeight + 3 * SchedulerGanttView::RowHeight + 5);
    QTest::mouseClick(gantt, Qt::LeftButton, {}, details);
    EXPECT_EQ(scheduler.selectedEventIds(), QVariantList{QVariant(5)});
    QTest::mouseDClick(gantt, Qt::LeftButton, {}, details);
    EXPECT_EQ(doubleClicks, 1);
    // The bar of the first row: 8 December 9:00 to 10:30 from 1 December.
    bool found = false;
    for (const SchedulerView::Item &item : gantt->items()) {
        if (item.event == indexOf(1) && item.rect.left() >= SchedulerGanttView::DetailsWidth) {
            found = true;
            EXPECT_EQ(item.rect.left(), SchedulerGanttView::DetailsWidth + 7 * 35 + 13);
            EXPECT_EQ(item.rect.right(), SchedulerGanttView::DetailsWidth + 7 * 35 + 13 + 3); // at least 4 wide
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(SchedulerTest, EachMenuItemDoesWhatItSays)
{
    scheduler.show();
    // Where a right click goes: the day view's ruler, the year view's month headers, the content.
    scheduler.selectDays(QDate(2026, 12, 8));
    EXPECT_EQ(scheduler.dayView()->menuAt(QPoint(10, 300)), SchedulerMenu::TimeRuler);
    EXPECT_EQ(scheduler.dayView()->menuAt(QPoint(300, 300)), SchedulerMenu::Content);
    scheduler.setActiveView(scheduler.yearView());
    EXPECT_EQ(scheduler.yearView()->menuAt(QPoint(10, 300)), SchedulerMenu::MonthHeader);
    EXPECT_EQ(scheduler.yearView()->menuAt(QPoint(400, 300)), SchedulerMenu::Content);

    std::unique_ptr<QMenu> content(scheduler.createMenu(SchedulerMenu::Content, QDate(2026, 12, 9), nullptr));
    actionOf(content.get(), QStringLiteral("Перейти к этому дню"))->trigger();
    EXPECT_EQ(scheduler.activeView(), scheduler.dayView());
    EXPECT_EQ(scheduler.date(), QDate(2026, 12, 9));
    actionOf(content.get(), QStringLiteral("Сегодня"))->trigger();
    EXPECT_EQ(scheduler.date(), QDate::currentDate());
    EXPECT_EQ(scheduler.activeView(), scheduler.dayView());
    scheduler.PromptDate = [](QWidget *, QDate &d) {
        d = QDate(2025, 5, 5);
        return true;
    };
    actionOf(content.get(), QStringLiteral("Перейти к дате..."))->trigger();
    EXPECT_EQ(scheduler.date(), QDate(2025, 5, 5));
    scheduler.PromptDate = [](QWidget *, QDate &d) {
        d = QDate(2020, 1, 1);
        return false; // cancelled
    };
    actionOf(content.get(), QStringLiteral("Перейти к дате..."))->trigger();
    EXPECT_EQ(scheduler.date(), QDate(2025, 5, 5));

    for (int minutes : {60, 30, 15, 10, 6, 5}) {
        std::unique_ptr<QMenu> ruler(scheduler.createMenu(SchedulerMenu::TimeRuler, QDate(), nullptr));
        ASSERT_EQ(ruler->actions().size(), 6);
        actionOf(ruler.get(), QStringLiteral("%1 минут").arg(minutes))->trigger();
        EXPECT_EQ(scheduler.timeScale(), minutes);
        std::unique_ptr<QMenu> again(scheduler.createMenu(SchedulerMenu::TimeRuler, QDate(), nullptr));
        EXPECT_TRUE(actionOf(again.get(), QStringLiteral("%1 минут").arg(minutes))->isChecked());
    }
    const std::pair<const char *, int> year[] = {{"Квартал", 3}, {"Полгода", 6}, {"Весь год", 12}};
    for (const auto &[text, months] : year) {
        std::unique_ptr<QMenu> header(scheduler.createMenu(SchedulerMenu::MonthHeader, QDate(), nullptr));
        ASSERT_EQ(header->actions().size(), 3);
        actionOf(header.get(), QString::fromUtf8(text))->trigger();
        EXPECT_EQ(scheduler.yearMonths(), months);
    }
}

TEST_F(SchedulerTest, Screenshots)
{
    // Overlaps, a multi-day event and several colours on top of the table's events.
    conn.execute(QStringLiteral(
        "insert into sched_events (IdInstance, InstanceName, StartDate, FinishDate, LabelColor)"
        " select 100 + g, 'Событие ' || g, timestamp '2026-12-01 08:00' + (g * interval '7 hours 20 minutes'),"
        " timestamp '2026-12-01 09:30' + (g * interval '7 hours 20 minutes'),"
        " (array[null, 14737632, 10079487, 13434828, 16764057, 13408767])[1 + g % 6]"
        " from generate_series(0, 120) g"));
    query.refresh();
    scheduler.show();
    scheduler.dateNavigator()->setRows(3);
    scheduler.selectEvent(indexOf(1));
    const std::pair<SchedulerView *, const char *> shots[] = {
        {scheduler.yearView(), "scheduler-year"},         {scheduler.monthView(), "scheduler-month"},
        {scheduler.weekView(), "scheduler-week"},         {scheduler.workWeekView(), "scheduler-workweek"},
        {scheduler.dayView(), "scheduler-day"},           {scheduler.timeGridView(), "scheduler-timegrid"},
        {scheduler.ganttView(), "scheduler-gantt"},
    };
    for (const auto &[view, name] : shots) {
        scheduler.goToDate(QDate(2026, 12, 8), view);
        EXPECT_FALSE(view->items().isEmpty());
        EXPECT_FALSE(qvtest::saveScreenshot(&scheduler, QString::fromLatin1(name)).isEmpty());
    }
    EXPECT_FALSE(qvtest::saveScreenshot(scheduler.dateNavigator(), QStringLiteral("scheduler-navigator")).isEmpty());
}
