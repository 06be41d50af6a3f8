/*
 * Reads scheduler events from the rows of the active data set and indexes them by time for range
 * queries. SchedulerEventSource::read looks up a column for each mapped field, reads the rows on
 * several threads through SchedulerCellReader, drops the rows without a start and rebuilds
 * SchedulerEventIndex. The index keeps events of at most seven days sorted by start for binary
 * search, and longer events in a separate list that is scanned whole; eventsIn merges both back
 * into start order. rowsChanged only marks the events stale and emits changed, while reload reads
 * them at once.
 */
#include "platform/grid/scheduler/schedulerevents.h"

#include "platform/core/parallelparts.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/rowstore.h"

#include <QDateTime>

#include <algorithm>
#include <functional>
#include <utility>

namespace qv::grid {


namespace {

// Events lasting longer than this are kept apart from the search by start.
constexpr qint64 SchedulerLongEventMs = 7 * schedulerlayout::MsPerDay;

// Reads the cells of one row of the store by storage kind, without going through QVariant where the
// kind allows it (a hundred thousand rows are read on every refresh).
struct SchedulerCellReader {
    const data::RowStore &store;
    quint32 row;

    // A column of -1, which read gives to a field with no name mapped, reads as null.
    bool isNull(int col) const { return col < 0 || store.isNull(row, col); }

    // Gives local wall-clock milliseconds: UTC date-times are converted to local time first, and a
    // Date column's integer is scaled by MsPerDay, so 3 becomes 3 * MsPerDay. Other kinds go
    // through QVariant, and a null or unparsable cell gives false.
    bool time(int col, qint64 *ms) const
    {
        if (isNull(col))
            return false;
        switch (store.kind(col)) {
        case data::StorageKind::DateTime:
            if (store.column(col).utc) {
                const QDateTime local = QDateTime::fromMSecsSinceEpoch(store.integer(row, col), Qt::UTC).toLocalTime();
                *ms = schedulerlayout::msOfDateTime(local.date(), local.time());
            } else {
                *ms = store.integer(row, col);
            }
            return true;
        case data::StorageKind::Date:
            *ms = store.integer(row, col) * schedulerlayout::MsPerDay;
            return true;
        default: {
            const QDateTime dt = store.value(row, col).toDateTime();
            if (!dt.isValid())
                return false;
            *ms = schedulerlayout::msOfDateTime(dt.date(), dt.time());
            return true;
        }
        }
    }

    QVariant dateTime(int col) const
    {
        return isNull(col) ? QVariant() : store.value(row, col);
    }

    // An unmapped column gives 0.
    int integer(int col) const { return col < 0 ? 0 : static_cast<int>(store.integerValue(row, col)); }

    QString text(int col) const
    {
        if (isNull(col))
            return QString();
        // Text columns are read directly, without building a QVariant.
        if (store.kind(col) == data::StorageKind::Text)
            return store.text(row, col).toString();
        return store.value(row, col).toString();
    }

    QVariant value(int col) const { return isNull(col) ? QVariant() : store.value(row, col); }
};

} // namespace

// The low byte is red: 0x123456 gives red 0x56, green 0x34 and blue 0x12.
QColor SchedulerEvent::color(const QColor &fallback) const
{
    if (labelColor.isNull())
        return fallback;
    bool ok = false;
    const qlonglong v = labelColor.toLongLong(&ok);
    // Negative values and values above 24 bits are system colours or "no colour".
    if (!ok || v < 0 || v > 0xFFFFFF)
        return fallback;
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

void SchedulerEventIndex::clear()
{
    m_starts.clear();
    m_finishes.clear();
    m_byStart.clear();
    m_long.clear();
    m_longStarts.clear();
    m_longFinishes.clear();
    m_longestShort = 0;
    m_startOfEvent.clear();
}

// Ties on start are ordered by position, so events with equal starts keep their data-set order.
// m_startOfEvent is indexed by event position, which lets eventsIn compare starts while merging.
void SchedulerEventIndex::rebuild(const std::vector<SchedulerEvent> &events)
{
    clear();
    m_startOfEvent.resize(events.size());
    // Sorting (start, position) pairs keeps the comparisons within one small array.
    std::vector<std::pair<qint64, int>> byStart(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        byStart[i] = {events[i].start, static_cast<int>(i)};
        m_startOfEvent[i] = events[i].start;
    }
    parallelSort(byStart.begin(), byStart.end(), std::less<>());
    std::vector<int> order(events.size());
    for (std::size_t i = 0; i < byStart.size(); ++i)
        order[i] = byStart[i].second;
    m_byStart.reserve(order.size());
    m_starts.reserve(order.size());
    m_finishes.reserve(order.size());
    for (int i : order) {
        const SchedulerEvent &e = events[static_cast<std::size_t>(i)];
        const qint64 length = e.finish - e.start;
        // An event of exactly seven days is still short; only longer ones are scanned whole.
        if (length > SchedulerLongEventMs) {
            m_long.push_back(i);
            m_longStarts.push_back(e.start);
            m_longFinishes.push_back(e.finish);
        } else {
            m_byStart.push_back(i);
            m_starts.push_back(e.start);
            m_finishes.push_back(e.finish);
            // The longest short event bounds how far before a range a short event can start and
            // still reach into it.
            m_longestShort = std::max(m_longestShort, length);
        }
    }
}

// Returns event positions covering [from, to), ordered by start.
QList<int> SchedulerEventIndex::eventsIn(qint64 from, qint64 to) const
{
    // An event covers [start, finish), a zero-length one its start.
    auto covers = [from, to](qint64 start, qint64 finish) {
        // A zero-length event counts only when its start lies in [from, to). An event with start
        // == finish == from fails finish > from but passes start >= from, so it is kept.
        return start < to && (finish > from || (finish <= start && start >= from));
    };
    QList<int> out;
    // No short event that starts before from - m_longestShort can reach from. With a longest short
    // event of 2 days and from at day 10, the search begins at day 8 and stops at the first start
    // at or after to.
    auto it = std::lower_bound(m_starts.begin(), m_starts.end(), from - m_longestShort);
    for (auto i = static_cast<std::size_t>(it - m_starts.begin()); i < m_starts.size() && m_starts[i] < to; ++i) {
        if (covers(m_starts[i], m_finishes[i]))
            out.append(m_byStart[i]);
    }
    // m_long was filled in sorted order, so longOnes comes out by start.
    if (!m_long.empty()) {
        QList<int> longOnes;
        for (std::size_t i = 0; i < m_long.size(); ++i) {
            if (covers(m_longStarts[i], m_longFinishes[i]))
                longOnes.append(m_long[i]);
        }
        if (!longOnes.isEmpty()) {
            // Both lists are by start; merging keeps the whole by start.
            QList<int> merged;
            merged.reserve(out.size() + longOnes.size());
            qsizetype a = 0, b = 0;
            while (a < out.size() || b < longOnes.size()) {
                // A long event is taken only when it starts strictly earlier, so on equal starts
                // the short event goes first.
                const bool takeLong = b < longOnes.size()
                    && (a == out.size() || m_startOfEvent[static_cast<std::size_t>(longOnes[b])]
                                               < m_startOfEvent[static_cast<std::size_t>(out[a])]);
                merged.append(takeLong ? longOnes[b++] : out[a++]);
            }
            out = merged;
        }
    }
    return out;
}

} // namespace qv::grid

namespace qv::grid {

SchedulerEventSource::SchedulerEventSource(QObject *parent)
    : QObject(parent)
{
}

void SchedulerEventSource::setFieldMap(const SchedulerFieldMap &map)
{
    m_map = map;
    reload();
}

// A linear scan; with duplicate ids the first event matching wins, and a null or invalid id gives
// -1.
int SchedulerEventSource::indexOfId(const QVariant &id) const
{
    if (id.isNull() || !id.isValid())
        return -1;
    const std::vector<SchedulerEvent> &all = events();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

// Each span carries its event's position, so callers can map it back to the event.
QList<schedulerlayout::EventSpan> SchedulerEventSource::spansIn(qint64 from, qint64 to) const
{
    const QList<int> found = index().eventsIn(from, to);
    QList<schedulerlayout::EventSpan> spans;
    spans.reserve(found.size());
    for (int i : found)
        spans.append(event(i).span(i));
    return spans;
}

void SchedulerEventSource::reload()
{
    // Reads at once, unlike rowsChanged, which only marks the events stale.
    read();
    emit changed();
}

void SchedulerEventSource::rowsChanged()
{
    m_stale = true;
    emit changed();
}

void SchedulerEventSource::read()
{
    // An inactive source, a missing data set or an invalid recordset leaves the events empty, and
    // the index is still rebuilt from that empty list.
    m_stale = false;
    m_events.clear();
    data::DataSet *ds = active() ? dataSet() : nullptr;
    if (ds && ds->recordset().isValid()) {
        const data::Recordset &rs = ds->recordset();
        const data::RowStore &store = rs.store();
        // An empty field name gives -1, which the cell reader treats as null (or 0 for integers).
        auto col = [&rs](const QString &name) { return name.isEmpty() ? -1 : rs.columnIndex(name); };
        const int cId = col(m_map.id), cCaption = col(m_map.caption), cStart = col(m_map.start),
                  cFinish = col(m_map.finish), cType = col(m_map.eventType), cOptions = col(m_map.options),
                  cActualStart = col(m_map.actualStart), cActualFinish = col(m_map.actualFinish),
                  cColor = col(m_map.labelColor), cLocation = col(m_map.location), cMessage = col(m_map.message),
                  cState = col(m_map.state), cComplete = col(m_map.taskComplete), cTaskIndex = col(m_map.taskIndex),
                  cTaskStatus = col(m_map.taskStatus);
        const int rows = rs.count();
        // Recordset positions are mapped to store rows once, before the threads start, so the
        // workers only read this vector.
        std::vector<quint32> storeRows(static_cast<std::size_t>(std::max(rows, 0)));
        for (int i = 0; i < rows; ++i)
            storeRows[static_cast<std::size_t>(i)] = rs.rowAt(i);
        // Reads the row at index i into e; false when it has no start (no event).
        auto readRow = [&](int i, SchedulerEvent &e) {
            const SchedulerCellReader r{store, storeRows[static_cast<std::size_t>(i)]};
            if (!r.time(cStart, &e.start))
                return false;
            // A missing finish, or one before the start, makes a zero-length event at the start.
            if (!r.time(cFinish, &e.finish) || e.finish < e.start)
                e.finish = e.start;
            e.id = r.value(cId);
            e.caption = r.text(cCaption);
            e.eventType = r.integer(cType);
            e.options = r.integer(cOptions);
            e.actualStart = r.dateTime(cActualStart);
            e.actualFinish = r.dateTime(cActualFinish);
            e.labelColor = r.value(cColor);
            e.location = r.text(cLocation);
            e.message = r.text(cMessage);
            e.state = r.integer(cState);
            e.taskComplete = r.integer(cComplete);
            e.taskIndex = r.integer(cTaskIndex);
            e.taskStatus = r.integer(cTaskStatus);
            return true;
        };
        // The store is only read here, so a large data set is read in row ranges on several threads
        // (a hundred thousand events took as long as painting the month view several times over), each
        // row into its own place; the rows without a start are dropped afterwards, keeping the order.
        m_events.resize(static_cast<std::size_t>(std::max(rows, 0)));
        // A char per row and not std::vector<bool>: vector<bool> packs rows into shared bits, so
        // threads writing neighbouring rows would touch the same word.
        std::vector<char> kept(static_cast<std::size_t>(std::max(rows, 0)));
        runInRanges(rows, partsFor(rows, 10000), [&](int, int from, int to) {
            for (int i = from; i < to; ++i)
                kept[static_cast<std::size_t>(i)] = readRow(i, m_events[static_cast<std::size_t>(i)]);
        });
        // Compacts in place and keeps the order: with kept = 1, 0, 1, events 0 and 2 become events
        // 0 and 1.
        std::size_t next = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (!kept[i])
                continue;
            if (next != i)
                m_events[next] = std::move(m_events[i]);
            ++next;
        }
        m_events.resize(next);
    }
    // Positions handed out earlier refer to the old list; the index is rebuilt so they match the
    // new one.
    m_index.rebuild(m_events);
}

void SchedulerEventSource::activeChanged()
{
    // Routed through rowsChanged, so the events are only marked stale here and not read.
    rowsChanged();
}

void SchedulerEventSource::dataSetChanged()
{
    // Routed through rowsChanged, so the events are only marked stale here and not read.
    rowsChanged();
}

} // namespace qv::grid
