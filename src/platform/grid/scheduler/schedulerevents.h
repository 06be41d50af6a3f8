#pragma once

// The events of a scheduler, read from a data set through a field map and kept in an index by time.

#include "platform/data/datasets/datasource.h"
#include "platform/grid/scheduler/schedulerlayout.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

namespace qv::grid {

// One event. Times are wall-clock milliseconds since 1970-01-01; a Null finish is the start.
struct SchedulerEvent {
    QVariant id;
    QString caption;
    qint64 start = 0;
    qint64 finish = 0;
    int eventType = 0;
    int options = 0;
    QVariant actualStart;  // QDateTime or Null
    QVariant actualFinish; // QDateTime or Null
    QVariant labelColor;   // the stored colour (0x00BBGGRR) or Null
    QString location;
    QString message;
    int state = 0;
    int taskComplete = 0;
    int taskIndex = 0;
    int taskStatus = 0;

    // The colour the event is drawn in: its label colour, or `fallback` without one.
    QColor color(const QColor &fallback) const;
    schedulerlayout::EventSpan span(int index) const { return {index, start, finish}; }
};

// The fields of the data set that the events are read from. A field left empty, or missing from the
// data set, leaves its value at its default.
struct SchedulerFieldMap {
    QString id = QStringLiteral("IdInstance");
    QString caption = QStringLiteral("InstanceName");
    QString start = QStringLiteral("StartDate");
    QString finish = QStringLiteral("FinishDate");
    QString eventType = QStringLiteral("EventType");
    QString options = QStringLiteral("Options");
    QString actualStart = QStringLiteral("ActualStartDate");
    QString actualFinish = QStringLiteral("ActualFinishDate");
    QString labelColor = QStringLiteral("LabelColor");
    QString location = QStringLiteral("Location");
    QString message = QStringLiteral("Message");
    QString state = QStringLiteral("State");
    QString taskComplete = QStringLiteral("TaskComplete");
    QString taskIndex = QStringLiteral("TaskIndex");
    QString taskStatus = QStringLiteral("TaskStatus");
};

// Events kept by time: those of any range are found by a binary search among the events sorted by
// start, going back no further than the longest ordinary event lasts; the few long events (over a
// week) are kept apart and checked one by one.
class SchedulerEventIndex {
public:
    void rebuild(const std::vector<SchedulerEvent> &events);
    void clear();
    // The positions of the events that cover some of [from, to), by start.
    QList<int> eventsIn(qint64 from, qint64 to) const;

private:
    std::vector<qint64> m_starts;  // of m_byStart, for the search
    std::vector<qint64> m_finishes;
    std::vector<int> m_byStart;    // ordinary events by start
    std::vector<int> m_long;       // long events by start
    std::vector<qint64> m_longStarts;
    std::vector<qint64> m_longFinishes;
    std::vector<qint64> m_startOfEvent; // by position in the events
    qint64 m_longestShort = 0;
};

// The events of a data source's data set. Every change of its rows (opening, refresh, post, delete)
// emits changed() and marks the events stale; they are read again when next asked for, so that the
// several notifications of one opening read a large data set once. Rows with a Null start are left out.
class SchedulerEventSource : public QObject, public data::DataLink {
    Q_OBJECT

public:
    explicit SchedulerEventSource(QObject *parent = nullptr);

    const SchedulerFieldMap &fieldMap() const { return m_map; }
    void setFieldMap(const SchedulerFieldMap &map);

    const std::vector<SchedulerEvent> &events() const { return current().m_events; }
    int count() const { return static_cast<int>(current().m_events.size()); }
    const SchedulerEvent &event(int index) const { return current().m_events[static_cast<std::size_t>(index)]; }
    using QObject::event; // the event at a position does not hide the object's event handler
    // The position of the event with this ID, -1 when there is none.
    int indexOfId(const QVariant &id) const;
    const SchedulerEventIndex &index() const { return current().m_index; }
    // The events that cover some of [from, to) as layout spans.
    QList<schedulerlayout::EventSpan> spansIn(qint64 from, qint64 to) const;

    // Reads the events now and emits changed().
    void reload();

signals:
    void changed();

protected:
    void activeChanged() override;
    void dataSetChanged() override;

private:
    // This source with its events read, when they are stale.
    const SchedulerEventSource &current() const
    {
        if (m_stale)
            const_cast<SchedulerEventSource *>(this)->read();
        return *this;
    }
    void read();
    // Marks the events stale and emits changed().
    void rowsChanged();

    SchedulerFieldMap m_map;
    std::vector<SchedulerEvent> m_events;
    SchedulerEventIndex m_index;
    bool m_stale = false;
};

} // namespace qv::grid
