#pragma once

// A read-only scheduler: the events of a data set shown over days in a year, month, week, work-week or
// day view, with a date navigator of small months on the right. Views are kept in a list so that further
// views can be added over the same events and layout.

#include "platform/grid/scheduler/schedulerlayout.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QTime>
#include <QVariant>
#include <QWidget>

#include <functional>

class QMenu;
class QScrollBar;
class QStackedWidget;

namespace qv::data {
class DataSource;
}

namespace qv::grid {

class Scheduler;
class SchedulerEventSource;

// The menus a view offers: the content menu, the time ruler's and the year view's month headers'.
enum class SchedulerMenu { Content, TimeRuler, MonthHeader };

// A view of the scheduler. It lays out the events of its days (items, worked out again when its days,
// size or events change) and paints them; clicks select events through the scheduler.
class SchedulerView : public QWidget {
    Q_OBJECT

public:
    explicit SchedulerView(Scheduler *scheduler);

    Scheduler *scheduler() const { return m_scheduler; }
    // The name of the view as the view menu would give it.
    virtual QString caption() const = 0;
    // The days shown for the scheduler's current date.
    virtual QDate firstDay() const = 0;
    virtual int dayCount() const = 0;

    // An event as laid out: where it is drawn and which event it is.
    struct Item {
        QRect rect;
        int event = -1;
        bool continuesBefore = false;
        bool continuesAfter = false;
    };
    const QList<Item> &items();
    // The event drawn at a point, -1 for none; the day at a point, invalid for none.
    int eventAt(const QPoint &pos);
    virtual QDate dateAt(const QPoint &pos);
    // Which menu a right click at the point opens.
    virtual SchedulerMenu menuAt(const QPoint &pos);
    // Marks the layout stale (the scheduler calls it on every change of dates or events).
    void invalidate();

protected:
    // Works out the view's geometry and fills m_items.
    virtual void layoutView() = 0;
    virtual void paintView(QPainter &p) = 0;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    void ensureLayout();
    // An event's box: its colour, caption and, when selected, a dark frame.
    void paintEventBox(QPainter &p, const Item &item, const QString &text) const;
    void paintMoreText(QPainter &p, const QRect &cell, int hidden) const;
    QList<schedulerlayout::EventSpan> spansOfDays(QDate first, int days) const;
    void addBar(const QRect &rect, const schedulerlayout::DayBar &bar)
    {
        m_items.append({rect, bar.event, bar.continuesBefore, bar.continuesAfter});
    }

    QList<Item> m_items;

private:
    Scheduler *m_scheduler;
    bool m_stale = true;
};

// Months as rows of day cells (12, 6 or 3 months), the cells of a row lined up by weekday; events are
// bars 5 high.
class SchedulerYearView : public SchedulerView {
    Q_OBJECT
public:
    using SchedulerView::SchedulerView;
    QString caption() const override;
    QDate firstDay() const override;
    int dayCount() const override;
    QDate dateAt(const QPoint &pos) override;
    SchedulerMenu menuAt(const QPoint &pos) override;
    static constexpr int EventHeight = 5;

protected:
    void layoutView() override;
    void paintView(QPainter &p) override;

private:
    QRect cellRect(int monthRow, int column) const;
    int m_months = 12;
    int m_headerWidth = 0;
    int m_rowHeight = 0;
    int m_columnWidth = 0;
};

// Several weeks (those of a month) as rows of day cells; events are bars across days, and a cell that
// cannot show all of its events says how many more there are.
class SchedulerMonthView : public SchedulerView {
    Q_OBJECT
public:
    using SchedulerView::SchedulerView;
    QString caption() const override;
    QDate firstDay() const override;
    int dayCount() const override;
    QDate dateAt(const QPoint &pos) override;
    // The hidden events per shown day as last laid out.
    const QList<int> &hiddenPerDay() { ensureLayout(); return m_hidden; }

protected:
    void layoutView() override;
    void paintView(QPainter &p) override;

private:
    QRect cellRect(int day) const;
    QList<int> m_hidden;
    int m_visibleLanes = 0;
};

// Seven boxes of one week (Monday to Sunday, the weekend as large as the other days), each listing the
// day's events.
class SchedulerWeekView : public SchedulerView {
    Q_OBJECT
public:
    using SchedulerView::SchedulerView;
    QString caption() const override;
    QDate firstDay() const override;
    int dayCount() const override;
    QDate dateAt(const QPoint &pos) override;

protected:
    void layoutView() override;
    void paintView(QPainter &p) override;

private:
    QRect boxRect(int day) const;
    QList<int> m_hidden;
};

// Days side by side on a time ruler: the work week (Monday to Friday) or the selected days. Working
// hours are shaded; events of a day or longer go in a row above the ruler.
class SchedulerTimeRulerView : public SchedulerView {
    Q_OBJECT
public:
    SchedulerTimeRulerView(Scheduler *scheduler, bool workWeek);
    QString caption() const override;
    QDate firstDay() const override;
    int dayCount() const override;
    QDate dateAt(const QPoint &pos) override;
    SchedulerMenu menuAt(const QPoint &pos) override;
    // Scrolls so that the time is at the top of the ruler.
    void scrollToTime(QTime time);

    static constexpr int RulerWidth = 56;
    static constexpr int SlotHeight = 20;

protected:
    void layoutView() override;
    void paintView(QPainter &p) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int slotCount() const;
    QRect gridRect() const;
    bool m_workWeek;
    int m_headerHeight = 20;
    int m_allDayHeight = 0;
    int m_columnWidth = 0;
    int m_laidOutScale = 0;
    QScrollBar *m_scroll = nullptr;
};

// Days side by side on a timeline: a scale of months over days (a fixed width a day) and the events as
// bars over the day cells they touch, in lanes one below the other.
class SchedulerTimeGridView : public SchedulerView {
    Q_OBJECT
public:
    explicit SchedulerTimeGridView(Scheduler *scheduler);
    QString caption() const override;
    QDate firstDay() const override;
    int dayCount() const override;
    QDate dateAt(const QPoint &pos) override;
    // The lanes as last laid out.
    int laneCount() { ensureLayout(); return m_lanes; }

    static constexpr int ScaleHeight = 40; // months over days

protected:
    void layoutView() override;
    void paintView(QPainter &p) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int chartWidth() const;
    int m_lanes = 0;
    QScrollBar *m_scroll = nullptr;
};

// One row per event with its details (caption, start, finish, how much of the task is done) next to a
// chart of bars on the timeline's scale, the done part of each bar filled. Rows go by start; going to a
// date scrolls to the first event that starts on or after it.
class SchedulerGanttView : public SchedulerView {
    Q_OBJECT
public:
    explicit SchedulerGanttView(Scheduler *scheduler);
    QString caption() const override;
    QDate firstDay() const override;
    int dayCount() const override;
    QDate dateAt(const QPoint &pos) override;
    // The events in row order, and the first row shown.
    const QList<int> &rowEvents() { ensureOrder(); return m_order; }
    int topRow() const;
    // The row of the event, -1 when it is not in the chart.
    int rowOf(int event);

    static constexpr int RowHeight = 20;
    static constexpr int HeaderHeight = 40;
    static constexpr int DetailsWidth = 480; // at the most; a narrow view leaves the chart two fifths

protected:
    void layoutView() override;
    void paintView(QPainter &p) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void ensureOrder();
    int detailsWidth() const;
    int chartWidth() const;
    struct Row {
        QRect rect; // the whole row, details and chart
        int event = -1;
        schedulerlayout::GanttBar bar;
    };
    QList<Row> m_rows;
    QList<int> m_order;
    QList<qint64> m_orderStarts;
    bool m_orderStale = true;
    QDate m_scrolledFor;
    QScrollBar *m_scroll = nullptr;
};

// Small months in rows (3 or 2), the days the active view shows highlighted; a click on a day goes there.
class SchedulerDateNavigator : public QWidget {
    Q_OBJECT
public:
    explicit SchedulerDateNavigator(Scheduler *scheduler);
    int rows() const { return m_rows; }
    void setRows(int rows);
    QDate firstMonth() const { return m_firstMonth; }
    void setFirstMonth(QDate month);
    // Keeps the scheduler's date among the months shown.
    void follow();
    QDate dateAt(const QPoint &pos) const;
    QSize sizeHint() const override;

    static constexpr int MonthHeight = 140;
    static constexpr int NavigatorWidth = 176;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRect monthRect(int row) const;
    QRect dayRect(int row, int week, int weekday) const;
    Scheduler *m_scheduler;
    int m_rows = 3;
    QDate m_firstMonth;
};

class Scheduler : public QWidget {
    Q_OBJECT

public:
    explicit Scheduler(QWidget *parent = nullptr);
    ~Scheduler() override;

    // ---- events
    SchedulerEventSource *eventSource() const { return m_source; }
    void setDataSource(data::DataSource *source);

    // ---- views
    const QList<SchedulerView *> &views() const { return m_views; }
    // Adds a view (the scheduler takes it); it is shown when made active.
    void addView(SchedulerView *view);
    SchedulerView *activeView() const { return m_active; }
    void setActiveView(SchedulerView *view);
    SchedulerYearView *yearView() const { return m_year; }
    SchedulerMonthView *monthView() const { return m_month; }
    SchedulerWeekView *weekView() const { return m_week; }
    SchedulerTimeRulerView *workWeekView() const { return m_workWeek; }
    SchedulerTimeRulerView *dayView() const { return m_day; }
    SchedulerTimeGridView *timeGridView() const { return m_timeGrid; }
    SchedulerGanttView *ganttView() const { return m_gantt; }

    // ---- dates
    // The date the views are placed by, and the days the day view shows from it.
    QDate date() const { return m_date; }
    int selectedDayCount() const { return m_dayCount; }
    // Goes to the date in a view (the active view when none is given), making that view active.
    void goToDate(QDate date, SchedulerView *view = nullptr);
    // Selects days: the day view active, showing them.
    void selectDays(QDate first, int count = 1);
    // The work-week view active on the week of the date.
    void selectWorkDays(QDate date);
    // The first day and the number of days the active view shows.
    QDate firstVisibleDay() const;
    int visibleDayCount() const;

    // ---- settings
    QTime workStart() const { return m_workStart; }
    QTime workFinish() const { return m_workFinish; }
    void setWorkingHours(QTime start, QTime finish);
    // Minutes of a time-ruler slot: 60, 30, 15, 10, 6 or 5.
    int timeScale() const { return m_timeScale; }
    void setTimeScale(int minutes);
    // Months the year view shows: 12, 6 or 3.
    int yearMonths() const { return m_yearMonths; }
    void setYearMonths(int months);
    // The scale of the time-grid and Gantt views: pixels a day and the step events are rounded to.
    int timeGridDayWidth() const { return m_timeGridDayWidth; }
    int timeGridStep() const { return m_timeGridStep; }
    void setTimeGridScale(int dayWidth, int stepMinutes);
    SchedulerDateNavigator *dateNavigator() const { return m_navigator; }

    // ---- event selection
    QList<int> selectedEvents() const { return m_selected; }
    QVariantList selectedEventIds() const;
    bool isSelected(int event) const { return m_selected.contains(event); }
    // Selects one event (adding it to the selection with `add`, or taking it out when it was there);
    // -1 clears the selection.
    void selectEvent(int event, bool add = false);
    void clearEventSelection();

    // ---- menus
    // A new menu of the kind, for a click on `date` (the caller owns it).
    QMenu *createMenu(SchedulerMenu kind, QDate date, QWidget *parent);

    std::function<void(Scheduler *)> OnEventSelectionChanged;
    std::function<void(Scheduler *)> OnDblClick;
    // Asks for the date of "Перейти к дате..."; false when the user cancels. A date dialog by default.
    std::function<bool(QWidget *, QDate &)> PromptDate;

    // Called by the views and the navigator.
    void viewDoubleClicked();
    void navigatorClicked(QDate date);

signals:
    void activeViewChanged();
    void dateChanged();

private:
    void eventsChanged();
    void refreshViews();
    void setSelection(const QList<int> &events);

    SchedulerEventSource *m_source;
    QStackedWidget *m_stack;
    SchedulerDateNavigator *m_navigator;
    QList<SchedulerView *> m_views;
    SchedulerView *m_active = nullptr;
    SchedulerYearView *m_year;
    SchedulerMonthView *m_month;
    SchedulerWeekView *m_week;
    SchedulerTimeRulerView *m_workWeek;
    SchedulerTimeRulerView *m_day;
    SchedulerTimeGridView *m_timeGrid;
    SchedulerGanttView *m_gantt;
    QDate m_date;
    int m_dayCount = 1;
    QTime m_workStart = QTime(9, 0);
    QTime m_workFinish = QTime(19, 0);
    int m_timeScale = 30;
    int m_yearMonths = 12;
    int m_timeGridDayWidth = 35;
    int m_timeGridStep = 60;
    QList<int> m_selected;
    QVariantList m_selectedIds;
};

} // namespace qv::grid
