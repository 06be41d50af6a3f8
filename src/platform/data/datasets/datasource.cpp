/*
 * Connects controls to a data set through a data source. Each DataSource keeps a list of its
 * DataLinks and a guarded pointer to its data set, with which it registers. dataEvent fans the
 * set's events out to the links' virtual handlers. Each link remembers whether it was active and
 * editing, so it gets activeChanged or editingChanged only when its own view of these changes. A
 * disabled source, or one without a data set, forwards only state changes.
 */
#include "platform/data/datasets/datasource.h"

#include "platform/data/datasets/dataset.h"

namespace qv::data {

DataLink::DataLink() = default;

DataLink::~DataLink()
{
    // Leaves the source's list so it never calls a destroyed link; in this base destructor only
    // DataLink's own empty handlers can run.
    setDataSource(nullptr);
}

void DataLink::setDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        m_source->m_links.removeAll(this);
    m_source = source;
    if (m_source)
        m_source->m_links.append(this);
    const bool now = active();
    // Records the editing baseline, so the next UpdateState reports only a real change.
    m_wasEditing = now && dataSet() &&
                   (dataSet()->state() == DataSetState::Edit || dataSet()->state() == DataSetState::Insert);
    // Going active or inactive reports activeChanged; moving between two active sources reports
    // dataSetChanged instead.
    if (now != m_wasActive) {
        m_wasActive = now;
        activeChanged();
    } else if (now) {
        dataSetChanged();
    }
}

DataSet *DataLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

bool DataLink::active() const
{
    return m_source && m_source->enabled() && m_source->dataSet() && m_source->dataSet()->active();
}

DataSource::DataSource(QObject *parent, DataSet *dataSet) : QObject(parent)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->unregisterSource(this);
    // Iterates a copy because each setDataSource(nullptr) removes the link from m_links.
    const QList<DataLink *> links = m_links;
    for (DataLink *l : links)
        l->setDataSource(nullptr);
}

// Out of line: DataSet is complete only here (its header includes this one).
DataSet *DataSource::dataSet() const
{
    // The QPointer reads null once the data set is destroyed.
    return m_dataSet.data();
}

void DataSource::setDataSet(DataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->unregisterSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->registerSource(this);
    // Links learn first whether they are active and then that the fields changed; LayoutChange is
    // dropped when the source is disabled or has no set.
    dataEvent(DataEvent::UpdateState);
    dataEvent(DataEvent::LayoutChange);
}

void DataSource::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    dataEvent(DataEvent::UpdateState);
}

DataSetState DataSource::state() const
{
    return m_dataSet && m_enabled ? m_dataSet->state() : DataSetState::Inactive;
}

void DataSource::edit()
{
    // Does nothing without AutoEdit, or when the set is not browsing.
    if (m_autoEdit && m_dataSet && m_dataSet->state() == DataSetState::Browse)
        m_dataSet->edit();
}

void DataSource::notifyLinks(const std::function<void(DataLink *)> &f)
{
    // Walks a copy and skips links removed by an earlier handler, so handlers may detach links
    // safely.
    const QList<DataLink *> links = m_links;
    for (DataLink *l : links) {
        if (m_links.contains(l))
            f(l);
    }
}

void DataSource::dataEvent(DataEvent event, Field *field, int distance)
{
    // Delivered even when disabled or without a data set, because links must still learn they went
    // inactive.
    if (event == DataEvent::UpdateState) {
        notifyLinks([](DataLink *l) {
            const bool now = l->active();
            const bool editing = now && (l->dataSet()->state() == DataSetState::Edit ||
                                         l->dataSet()->state() == DataSetState::Insert);
            if (now != l->m_wasActive) {
                l->m_wasActive = now;
                l->m_wasEditing = editing;
                l->activeChanged();
            } else if (editing != l->m_wasEditing) {
                l->m_wasEditing = editing;
                l->editingChanged();
            }
        });
        if (OnStateChange)
            OnStateChange(this);
        return;
    }
    if (!m_enabled || !m_dataSet)
        return;
    switch (event) {
    case DataEvent::FieldChange:
        notifyLinks([field](DataLink *l) { l->recordChanged(field); });
        break;
    case DataEvent::RecordChange:
        notifyLinks([](DataLink *l) { l->recordChanged(nullptr); });
        break;
    case DataEvent::DataSetChange:
        notifyLinks([](DataLink *l) { l->dataSetChanged(); });
        break;
    case DataEvent::DataSetScroll:
        notifyLinks([distance](DataLink *l) { l->dataSetScrolled(distance); });
        break;
    case DataEvent::LayoutChange:
        notifyLinks([](DataLink *l) { l->layoutChanged(); });
        break;
    case DataEvent::UpdateRecord:
        notifyLinks([](DataLink *l) { l->updateData(); });
        if (OnUpdateData)
            OnUpdateData(this);
        return;
    case DataEvent::CheckBrowseMode:
        notifyLinks([](DataLink *l) { l->checkBrowseMode(); });
        return;
    case DataEvent::FocusControl: {
        bool handled = false;
        // Delivery stops at the first link that sets handled.
        notifyLinks([&](DataLink *l) {
            if (!handled)
                l->focusControl(field, handled);
        });
        return;
    }
    default:
        return;
    }
    // Only the five change, scroll and layout events reach OnDataChange, and the field is passed
    // only for FieldChange.
    if (OnDataChange && m_dataSet->state() != DataSetState::Inactive)
        OnDataChange(this, event == DataEvent::FieldChange ? field : nullptr);
}

} // namespace qv::data
