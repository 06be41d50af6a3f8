/*
 * Implements the scheduler's year, month, week and time-ruler (work week or day) views, all on one
 * shared pattern. Each view reports its first day and day count. layoutView turns the event spans
 * from spansOfDays into Item rectangles in m_items, through addBar or directly. paintView draws
 * the view's own grid and then the items. dateAt and menuAt map a widget point back to a date or a
 * context-menu kind. The month and week views keep per-cell counts of events that did not fit in
 * m_hidden, and paintView prints them with paintMoreText.
 */
#include "platform/grid/scheduler/scheduler.h"

#include "platform/data/datasets/dataset.h"
#include "platform/grid/scheduler/schedulerevents.h"
#include "platform/grid/scheduler/schedulerpaint.h"

#include <QLocale>
#include <QStringList>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace qv::grid {


namespace {

QString schedulerTime(qint64 ms)
{
    // Subtracts the start of the value's own day to get the time within that day, e.g. midnight
    // plus 34200000 ms formats as "9:30".
    const qint64 inDay = ms - schedulerlayout::msOfDate(schedulerlayout::dateOfMs(ms));
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(inDay)).toString(QStringLiteral("H:mm"));
}

// The caption of an event with its times when it lies within one day.
QString schedulerEventText(const SchedulerEvent &e)
{
    // Times are shown only when the start date is also the span's last day and the event is
    // shorter than a day. A 9:00 to 17:00 event reads "9:00–17:00 caption", a zero-length one
    // reads "9:00 caption", and anything longer keeps the bare caption.
    if (schedulerlayout::dateOfMs(e.start) == schedulerlayout::lastDayOf({0, e.start, e.finish}) && e.finish - e.start < schedulerlayout::MsPerDay) {
        if (e.finish > e.start)
            return QStringLiteral("%1–%2 %3").arg(schedulerTime(e.start), schedulerTime(e.finish), e.caption);
        return QStringLiteral("%1 %2").arg(schedulerTime(e.start), e.caption);
    }
    return e.caption;
}

// Grey fill shared by the year and month views for cells outside the displayed month.
const QColor &schedulerOtherMonthColor()
{
    static const QColor c(0xE4, 0xE4, 0xE4);
    return c;
}

} // namespace

// ---------------------------------------------------------------- year

QString SchedulerYearView::caption() const
{
    return tr("Год");
}

QDate SchedulerYearView::firstDay() const
{
    const QDate d = scheduler()->date();
    const int months = scheduler()->yearMonths();
    // Rounds the current month down to a block of yearMonths months, e.g. August with 6 months
    // gives July 1, and with 12 months gives January 1.
    return QDate(d.year(), ((d.month() - 1) / months) * months + 1, 1);
}

int SchedulerYearView::dayCount() const
{
    const QDate first = firstDay();
    // Counts real days across the block, so a 12-month leap year gives 366.
    return static_cast<int>(first.daysTo(first.addMonths(scheduler()->yearMonths())));
}

namespace {
constexpr int SchedulerYearColumns = 37; // a month of 31 days starting on a Sunday reaches the 37th
// Height in pixels of the weekday strip above the month rows, and the top offset for every
// cellRect row.
constexpr int SchedulerYearHeader = 18;
} // namespace

// Column is a weekday-aligned slot from 0 to 36 rather than a day of the month, and row is the
// month's position in the block.
QRect SchedulerYearView::cellRect(int monthRow, int column) const
{
    return QRect(m_headerWidth + column * m_columnWidth, SchedulerYearHeader + monthRow * m_rowHeight, m_columnWidth,
                 m_rowHeight);
}

void SchedulerYearView::layoutView()
{
    m_months = scheduler()->yearMonths();
    // Width is measured on a sample month-and-year string plus 8 px padding, and is never below
    // 70.
    m_headerWidth = std::max(70, fontMetrics().horizontalAdvance(QStringLiteral("Сентябрь 0000")) + 8);
    // The spare pixel keeps the right grid line inside the widget, and columns never drop below 4
    // px.
    m_columnWidth = std::max(4, (width() - m_headerWidth - 1) / SchedulerYearColumns);
    m_rowHeight = std::max(8, (height() - SchedulerYearHeader - 1) / m_months);
    // Number of event lanes that fit under the 3 px top margin of a month row. Bars in deeper
    // lanes are dropped without any hidden count in this view.
    const int visibleLanes = std::max(0, (m_rowHeight - 3) / (EventHeight + 1));
    const QDate first = firstDay();
    for (int row = 0; row < m_months; ++row) {
        const QDate month = first.addMonths(row);
        // dayOfWeek is 1 for Monday, so a month starting on Wednesday has offset 2 and its day 1
        // sits in column 2.
        const int offset = month.dayOfWeek() - 1;
        const QList<schedulerlayout::DayBar> bars = schedulerlayout::layoutDayRow(month, month.daysInMonth(), spansOfDays(month, month.daysInMonth()));
        for (const schedulerlayout::DayBar &b : bars) {
            if (b.lane >= visibleLanes)
                continue;
            const QRect a = cellRect(row, offset + b.firstColumn), z = cellRect(row, offset + b.lastColumn);
            const int top = a.top() + 2 + b.lane * (EventHeight + 1);
            // A bar runs from the left of its first day's cell to the right of its last day's
            // cell, inset by 1 px on each side.
            addBar(QRect(QPoint(a.left() + 1, top), QPoint(z.right() - 1, top + EventHeight - 1)), b);
        }
    }
}

QDate SchedulerYearView::dateAt(const QPoint &pos)
{
    // Layout is ensured first because the hit test reads the sizes that layoutView sets.
    ensureLayout();
    if (pos.x() < m_headerWidth || pos.y() < SchedulerYearHeader)
        return QDate();
    const int row = (pos.y() - SchedulerYearHeader) / m_rowHeight;
    const int column = (pos.x() - m_headerWidth) / m_columnWidth;
    if (row >= m_months || column >= SchedulerYearColumns)
        return QDate();
    const QDate month = firstDay().addMonths(row);
    // Reverses the offset used in layout, e.g. column 0 of a Wednesday-starting month gives day -1
    // and falls outside the month.
    const int day = column - (month.dayOfWeek() - 1) + 1;
    if (day < 1 || day > month.daysInMonth())
        return QDate();
    return QDate(month.year(), month.month(), day);
}

SchedulerMenu SchedulerYearView::menuAt(const QPoint &pos)
{
    ensureLayout();
    // The month-name column below the weekday strip opens the month-header menu, and everything
    // else opens the content menu.
    return pos.x() < m_headerWidth && pos.y() >= SchedulerYearHeader ? SchedulerMenu::MonthHeader
                                                                     : SchedulerMenu::Content;
}

void SchedulerYearView::paintView(QPainter &p)
{
    const QLocale &ru = schedulerRussian();
    const QDate first = firstDay();
    p.fillRect(QRect(0, 0, width(), SchedulerYearHeader), palette().button());
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(QRect(0, 0, m_headerWidth, SchedulerYearHeader), Qt::AlignCenter, QString::number(first.year()));
    for (int c = 0; c < SchedulerYearColumns; ++c) {
        const QRect r = cellRect(0, c);
        // Column 0 is Monday, so the narrow day names repeat every seven columns.
        p.drawText(QRect(r.left(), 0, r.width(), SchedulerYearHeader), Qt::AlignCenter,
                   ru.dayName(c % 7 + 1, QLocale::NarrowFormat));
    }
    for (int row = 0; row < m_months; ++row) {
        const QDate month = first.addMonths(row);
        const int offset = month.dayOfWeek() - 1;
        const QRect head(0, cellRect(row, 0).top(), m_headerWidth, m_rowHeight);
        p.fillRect(head, palette().button());
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(head.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   schedulerCapitalized(ru.standaloneMonthName(month.month())));
        for (int c = 0; c < SchedulerYearColumns; ++c) {
            const QRect r = cellRect(row, c);
            const int day = c - offset + 1;
            if (day < 1 || day > month.daysInMonth())
                p.fillRect(r, schedulerOtherMonthColor());
            else if (c % 7 >= 5)
                p.fillRect(r, schedulerWeekendColor());
            p.setPen(schedulerGridColor());
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    // Year bars are too thin for text, so they are painted without a caption.
    for (const Item &item : std::as_const(m_items))
        paintEventBox(p, item, QString());
}

// ---------------------------------------------------------------- month

namespace {
constexpr int SchedulerMonthHeader = 20;
constexpr int SchedulerDayTitle = 18;
constexpr int SchedulerBarHeight = 18;
} // namespace

QString SchedulerMonthView::caption() const
{
    return tr("Месяц");
}

QDate SchedulerMonthView::firstDay() const
{
    // monthWeeks supplies both the first grid day and the number of whole weeks shown.
    return schedulerlayout::monthWeeks(scheduler()->date()).first;
}

int SchedulerMonthView::dayCount() const
{
    return schedulerlayout::monthWeeks(scheduler()->date()).weeks * 7;
}

QRect SchedulerMonthView::cellRect(int day) const
{
    const int weeks = dayCount() / 7;
    const int w = std::max(10, (width() - 1) / 7);
    const int h = std::max(10, (height() - SchedulerMonthHeader - 1) / weeks);
    // Day indexes run row by row, e.g. day 9 falls in column 2 of the second week row.
    return QRect((day % 7) * w, SchedulerMonthHeader + (day / 7) * h, w, h);
}

void SchedulerMonthView::layoutView()
{
    const QDate first = firstDay();
    const int weeks = dayCount() / 7;
    const int cellHeight = cellRect(0).height();
    // Lanes must fit below the day title with 16 px left over. That is the same allowance the week
    // view reserves when a box overflows, which leaves room for the hidden-count text.
    m_visibleLanes = std::max(0, (cellHeight - SchedulerDayTitle - 16) / (SchedulerBarHeight + 1));
    // Counts are appended week by week, so m_hidden[i] lines up with cellRect(i) when paintView
    // reads it.
    m_hidden.clear();
    for (int w = 0; w < weeks; ++w) {
        const QDate weekFirst = first.addDays(w * 7);
        const QList<schedulerlayout::DayBar> bars = schedulerlayout::layoutDayRow(weekFirst, 7, spansOfDays(weekFirst, 7));
        // Lanes that every cell shows; a cell with more says how many are hidden.
        m_hidden.append(schedulerlayout::hiddenPerColumn(bars, 7, m_visibleLanes));
        for (const schedulerlayout::DayBar &b : bars) {
            if (b.lane >= m_visibleLanes)
                continue;
            const QRect a = cellRect(w * 7 + b.firstColumn), z = cellRect(w * 7 + b.lastColumn);
            const int top = a.top() + SchedulerDayTitle + b.lane * (SchedulerBarHeight + 1);
            addBar(QRect(QPoint(a.left() + 2, top), QPoint(z.right() - 2, top + SchedulerBarHeight - 1)), b);
        }
    }
}

QDate SchedulerMonthView::dateAt(const QPoint &pos)
{
    // cellRect is computed purely from the widget size, so no layout is needed for this hit test.
    const QRect c0 = cellRect(0);
    if (pos.y() < SchedulerMonthHeader)
        return QDate();
    const int column = pos.x() / c0.width(), row = (pos.y() - SchedulerMonthHeader) / c0.height();
    // Rejects the sliver to the right of the seventh column and the space below the last week row.
    if (column > 6 || row >= dayCount() / 7)
        return QDate();
    return firstDay().addDays(row * 7 + column);
}

void SchedulerMonthView::paintView(QPainter &p)
{
    const QLocale &ru = schedulerRussian();
    const QDate first = firstDay();
    const int month = scheduler()->date().month();
    p.fillRect(QRect(0, 0, width(), SchedulerMonthHeader), palette().button());
    p.setPen(palette().color(QPalette::ButtonText));
    // All seven in one form: the full names where every column holds its own, else the short ones, else
    // the narrow ones. A name cut at both ends ("онедельни") reads as none, and a row of full names
    // with two short ones among them reads as a mistake.
    QStringList names;
    for (QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat, QLocale::NarrowFormat}) {
        names.clear();
        bool fit = true;
        for (int d = 0; d < 7; ++d) {
            names << schedulerCapitalized(ru.dayName(d + 1, format));
            // A name fits only with 4 px to spare. If even the narrow names fail, they are used
            // anyway because the loop ends on them.
            fit = fit && p.fontMetrics().horizontalAdvance(names.last()) <= cellRect(d).width() - 4;
        }
        if (fit)
            break;
    }
    for (int d = 0; d < 7; ++d) {
        const QRect r = cellRect(d);
        p.drawText(QRect(r.left(), 0, r.width(), SchedulerMonthHeader), Qt::AlignCenter, names.at(d));
    }
    const int days = dayCount();
    for (int i = 0; i < days; ++i) {
        const QDate day = first.addDays(i);
        const QRect r = cellRect(i);
        // Cells of neighbouring months are greyed, and weekend columns of the current month are
        // tinted.
        if (day.month() != month)
            p.fillRect(r, schedulerOtherMonthColor());
        else if (i % 7 >= 5)
            p.fillRect(r, schedulerWeekendColor());
        p.setPen(schedulerGridColor());
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(day == QDate::currentDate() ? QColor(Qt::darkRed) : palette().color(QPalette::Text));
        // The first grid cell and every 1st of a month show the month name, so a month change
        // inside the grid is visible.
        const QString title = (day.day() == 1 || i == 0) ? ru.toString(day, QStringLiteral("d MMM")) : QString::number(day.day());
        p.drawText(QRect(r.left(), r.top(), r.width() - 4, SchedulerDayTitle), Qt::AlignRight | Qt::AlignVCenter, title);
    }
    const SchedulerEventSource *source = scheduler()->eventSource();
    for (const Item &item : std::as_const(m_items))
        paintEventBox(p, item, schedulerEventText(source->event(item.event)));
    // Bounded by m_hidden's size as well as the day count, so a short list cannot be read past its
    // end.
    for (int i = 0; i < days && i < m_hidden.size(); ++i)
        paintMoreText(p, cellRect(i), m_hidden[i]);
}

// ---------------------------------------------------------------- week

QString SchedulerWeekView::caption() const
{
    return tr("Неделя");
}

QDate SchedulerWeekView::firstDay() const
{
    return schedulerlayout::weekStart(scheduler()->date());
}

int SchedulerWeekView::dayCount() const
{
    return 7;
}

QRect SchedulerWeekView::boxRect(int day) const
{
    // Monday to Thursday on the left, Friday to Sunday on the right: every day a box of its own.
    const int half = (width() - 1) / 2;
    const int h = height() - 1;
    if (day < 4)
        return QRect(0, day * h / 4, half, (day + 1) * h / 4 - day * h / 4);
    const int k = day - 4;
    // The right column takes the remaining width and splits the same height into three boxes.
    return QRect(half, k * h / 3, width() - 1 - half, (k + 1) * h / 3 - k * h / 3);
}

void SchedulerWeekView::layoutView()
{
    const QDate first = firstDay();
    const QList<schedulerlayout::EventSpan> spans = spansOfDays(first, 7);
    // Seven zero counts, one per box, to be overwritten only for boxes that overflow.
    m_hidden = QList<int>(7, 0);
    const int line = SchedulerBarHeight + 1;
    for (int d = 0; d < 7; ++d) {
        const QDate day = first.addDays(d);
        const QRect box = boxRect(d);
        const QList<schedulerlayout::EventSpan> list = schedulerlayout::eventsOfDay(day, spans);
        // First tries a 2 px bottom margin. If the events do not all fit, it reserves 16 px for
        // the hidden-count text instead. For example, a 100 px box fits 4 bars, and with more
        // events it drops to 3.
        int fits = std::max(0, (box.height() - SchedulerDayTitle - 2) / line);
        if (list.size() > fits)
            fits = std::max(0, (box.height() - SchedulerDayTitle - 16) / line);
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i >= fits) {
                // Records how many events of the day were left out, counting from the first one
                // not shown.
                m_hidden[d] = static_cast<int>(list.size() - i);
                break;
            }
            Item item;
            item.rect = QRect(box.left() + 3, box.top() + SchedulerDayTitle + 1 + static_cast<int>(i) * line,
                              box.width() - 6, SchedulerBarHeight);
            item.event = list[i].event;
            // These flags mark an event that spills into the previous or next day, even though in
            // this view each day gets its own bar.
            item.continuesBefore = schedulerlayout::firstDayOf(list[i]) < day;
            item.continuesAfter = schedulerlayout::lastDayOf(list[i]) > day;
            m_items.append(item);
        }
    }
}

QDate SchedulerWeekView::dateAt(const QPoint &pos)
{
    for (int d = 0; d < 7; ++d) {
        if (boxRect(d).contains(pos))
            return firstDay().addDays(d);
    }
    return QDate();
}

void SchedulerWeekView::paintView(QPainter &p)
{
    const QLocale &ru = schedulerRussian();
    const QDate first = firstDay();
    for (int d = 0; d < 7; ++d) {
        const QDate day = first.addDays(d);
        const QRect box = boxRect(d);
        if (d >= 5)
            p.fillRect(box, schedulerWeekendColor());
        const QRect title(box.left(), box.top(), box.width(), SchedulerDayTitle);
        // Today's title strip uses a lightened highlight colour instead of the button colour.
        p.fillRect(title, day == QDate::currentDate() ? palette().color(QPalette::Highlight).lighter(160)
                                                      : palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(title.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter,
                   ru.toString(day, QStringLiteral("dddd, d MMMM")));
        p.setPen(schedulerGridColor());
        p.drawRect(box);
    }
    const SchedulerEventSource *source = scheduler()->eventSource();
    for (const Item &item : std::as_const(m_items))
        paintEventBox(p, item, schedulerEventText(source->event(item.event)));
    for (int d = 0; d < 7; ++d)
        paintMoreText(p, boxRect(d), m_hidden.value(d));
}

// ---------------------------------------------------------------- work week and day

SchedulerTimeRulerView::SchedulerTimeRulerView(Scheduler *scheduler, bool workWeek)
    : SchedulerView(scheduler)
    , m_workWeek(workWeek)
    , m_scroll(new QScrollBar(Qt::Vertical, this))
{
    // Item rectangles are laid out relative to the scroll value, so any scroll must trigger a
    // relayout.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { invalidate(); });
}

QString SchedulerTimeRulerView::caption() const
{
    return m_workWeek ? tr("Рабочая неделя") : tr("День");
}

QDate SchedulerTimeRulerView::firstDay() const
{
    return m_workWeek ? schedulerlayout::weekStart(scheduler()->date()) : scheduler()->date();
}

int SchedulerTimeRulerView::dayCount() const
{
    // The work week is always the five days from Monday, while the day mode shows the selection's
    // day count from the current date.
    return m_workWeek ? 5 : scheduler()->selectedDayCount();
}

int SchedulerTimeRulerView::slotCount() const
{
    // Rounds up so a partial last slot still gets a row, e.g. a scale of 7 minutes gives 206
    // slots, and 30 gives 48.
    return (24 * 60 + scheduler()->timeScale() - 1) / scheduler()->timeScale();
}

QRect SchedulerTimeRulerView::gridRect() const
{
    const int top = m_headerHeight + m_allDayHeight;
    // The grid lies right of the ruler, below the header and all-day strip, and left of the
    // scrollbar.
    return QRect(RulerWidth, top, std::max(0, width() - RulerWidth - m_scroll->sizeHint().width()),
                 std::max(0, height() - top));
}

void SchedulerTimeRulerView::scrollToTime(QTime time)
{
    ensureLayout();
    // Scrolls to the start of the slot holding the time, e.g. 9:45 at a 30-minute scale is slot
    // 19.
    m_scroll->setValue(time.msecsSinceStartOfDay() / (scheduler()->timeScale() * 60000) * SlotHeight);
}

void SchedulerTimeRulerView::layoutView()
{
    const QDate first = firstDay();
    const int days = dayCount();
    const int scale = scheduler()->timeScale();
    const schedulerlayout::TimeRulerLayout layout = schedulerlayout::layoutTimeRuler(first, days, spansOfDays(first, days), scale,
                                                   scheduler()->workStart(), scheduler()->workFinish());
    int lanes = 0;
    for (const schedulerlayout::DayBar &b : layout.allDay)
        lanes = std::max(lanes, b.lane + 1);
    const int line = SchedulerBarHeight + 1;
    // The all-day strip may take at most a quarter of the height, but always at least one line
    // once any lane exists. With 400 px and 19 px lines, at most 5 lanes show.
    const int shownLanes = std::min(lanes, std::max(1, height() / 4 / line));
    m_allDayHeight = shownLanes * line + 6;
    const int scrollWidth = m_scroll->sizeHint().width();
    m_scroll->setGeometry(width() - scrollWidth, m_headerHeight + m_allDayHeight, scrollWidth,
                          std::max(0, height() - m_headerHeight - m_allDayHeight));
    const QRect grid = gridRect();
    m_columnWidth = std::max(8, grid.width() / std::max(1, days));
    const int content = slotCount() * SlotHeight;
    {
        // Setting the range and value here would otherwise emit valueChanged and invalidate the
        // layout while it is being built.
        const QSignalBlocker block(m_scroll);
        m_scroll->setRange(0, std::max(0, content - grid.height()));
        m_scroll->setPageStep(grid.height());
        m_scroll->setSingleStep(SlotHeight);
        // The scroll position resets to the working-day start only when the time scale differs
        // from the one last laid out.
        if (m_laidOutScale != scale) {
            // A new scale starts at the beginning of the working day.
            m_laidOutScale = scale;
            m_scroll->setValue(scheduler()->workStart().msecsSinceStartOfDay() / (scale * 60000) * SlotHeight);
        }
    }
    for (const schedulerlayout::DayBar &b : layout.allDay) {
        if (b.lane >= shownLanes)
            continue;
        const int top = m_headerHeight + 3 + b.lane * line;
        addBar(QRect(QPoint(RulerWidth + b.firstColumn * m_columnWidth + 2, top),
                     QPoint(RulerWidth + (b.lastColumn + 1) * m_columnWidth - 3, top + SchedulerBarHeight - 1)),
               b);
    }
    // Timed blocks are positioned against the current scroll offset, which is why scrolling forces
    // a relayout.
    const int offset = m_scroll->value();
    for (const schedulerlayout::TimeBlock &b : layout.blocks) {
        // Overlapping events share the column minus 8 px, e.g. a 120 px column with 3 lanes gives
        // 37 px each.
        const int laneWidth = (m_columnWidth - 8) / b.lanes;
        const QRect r(RulerWidth + b.column * m_columnWidth + 2 + b.lane * laneWidth,
                      grid.top() + b.firstSlot * SlotHeight - offset, std::max(2, laneWidth - 1),
                      (b.lastSlot - b.firstSlot + 1) * SlotHeight - 1);
        // Blocks wholly outside the visible grid are skipped, and partly visible ones are clipped
        // to it.
        if (!r.intersects(grid))
            continue;
        m_items.append({r.intersected(grid), b.event, b.continuesBefore, b.continuesAfter});
    }
}

QDate SchedulerTimeRulerView::dateAt(const QPoint &pos)
{
    ensureLayout();
    if (pos.x() < RulerWidth)
        return QDate();
    // Only the column is checked, so the header and all-day strip also map to a date.
    const int column = (pos.x() - RulerWidth) / m_columnWidth;
    return column < dayCount() ? firstDay().addDays(column) : QDate();
}

SchedulerMenu SchedulerTimeRulerView::menuAt(const QPoint &pos)
{
    ensureLayout();
    return pos.x() < RulerWidth && pos.y() >= gridRect().top() ? SchedulerMenu::TimeRuler : SchedulerMenu::Content;
}

void SchedulerTimeRulerView::wheelEvent(QWheelEvent *event)
{
    // Each 120-unit wheel notch moves three slots, and because of integer division a delta smaller
    // than one notch scrolls nothing.
    m_scroll->setValue(m_scroll->value() - event->angleDelta().y() / 120 * 3 * SlotHeight);
    event->accept();
}

void SchedulerTimeRulerView::paintView(QPainter &p)
{
    const QLocale &ru = schedulerRussian();
    const QDate first = firstDay();
    const int days = dayCount();
    const QRect grid = gridRect();
    const int scale = scheduler()->timeScale();
    const int offset = m_scroll->value();
    const qint64 workStart = scheduler()->workStart().msecsSinceStartOfDay();
    const qint64 workFinish = scheduler()->workFinish().msecsSinceStartOfDay();

    p.save();
    // Clips to the grid band so rows scrolled above it cannot paint over the header or the all-day
    // strip.
    p.setClipRect(QRect(0, grid.top(), width(), grid.height()));
    const int count = slotCount();
    const QColor work(0xFF, 0xFB, 0xE6), rest(0xE9, 0xE6, 0xD8);
    for (int s = 0; s < count; ++s) {
        const int y = grid.top() + s * SlotHeight - offset;
        if (y + SlotHeight < grid.top() || y > grid.bottom())
            continue;
        const qint64 at = qint64(s) * scale * 60000;
        for (int d = 0; d < days; ++d) {
            const QRect cell(RulerWidth + d * m_columnWidth, y, m_columnWidth, SlotHeight);
            // A slot counts as working time only on Monday to Friday and between workStart
            // inclusive and workFinish exclusive.
            const bool working = first.addDays(d).dayOfWeek() <= 5 && at >= workStart && at < workFinish;
            p.fillRect(cell, working ? work : rest);
        }
        // Only slots that begin exactly on an hour get a full-width line and a label. At a
        // 7-minute scale, for instance, that happens only every seventh hour.
        const bool hour = at % 3600000 == 0;
        p.setPen(hour ? schedulerGridColor().darker(115) : schedulerGridColor());
        p.drawLine(hour ? 0 : RulerWidth - 12, y, RulerWidth + days * m_columnWidth, y);
        if (hour) {
            p.setPen(palette().color(QPalette::Text));
            p.drawText(QRect(0, y, RulerWidth - 6, SlotHeight), Qt::AlignRight | Qt::AlignVCenter,
                       QTime::fromMSecsSinceStartOfDay(static_cast<int>(at)).toString(QStringLiteral("H:mm")));
        }
    }
    p.setPen(schedulerGridColor());
    for (int d = 0; d <= days; ++d)
        p.drawLine(RulerWidth + d * m_columnWidth, grid.top(), RulerWidth + d * m_columnWidth, grid.bottom());
    p.restore();

    // The header and all-day strip are painted after the clip is restored, and then the items are
    // drawn on top of everything.
    p.fillRect(QRect(0, 0, width(), m_headerHeight), palette().button());
    p.fillRect(QRect(0, m_headerHeight, width(), m_allDayHeight), palette().window());
    for (int d = 0; d < days; ++d) {
        const QDate day = first.addDays(d);
        const QRect r(RulerWidth + d * m_columnWidth, 0, m_columnWidth, m_headerHeight);
        p.setPen(day == QDate::currentDate() ? QColor(Qt::darkRed) : palette().color(QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter, ru.toString(day, QStringLiteral("ddd, d MMMM")));
        p.setPen(schedulerGridColor());
        p.drawRect(QRect(r.left(), 0, r.width(), m_headerHeight + m_allDayHeight).adjusted(0, 0, 0, -1));
    }
    const SchedulerEventSource *source = scheduler()->eventSource();
    for (const Item &item : std::as_const(m_items))
        paintEventBox(p, item, schedulerEventText(source->event(item.event)));
}

} // namespace qv::grid
