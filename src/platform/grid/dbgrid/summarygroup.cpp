/*
 * Holds a grid's summary items, one per column name, and emits changed() on every setItem, and on
 * removeItem or clear only when something is removed.
 */
#include "platform/grid/dbgrid/summarygroup.h"

namespace qv::grid {

SummaryGroup::SummaryGroup(QObject *parent) : QObject(parent) {}

int SummaryGroup::indexOf(const QString &columnName) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].columnName.compare(columnName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// The pointer points into the list, so a later setItem, removeItem or clear can leave it dangling.
const SummaryGroup::Item *SummaryGroup::itemOf(const QString &columnName) const
{
    const int i = indexOf(columnName);
    return i >= 0 ? &m_items[i] : nullptr;
}

void SummaryGroup::setItem(const Item &item)
{
    const int i = indexOf(item.columnName);
    if (i >= 0)
        m_items[i] = item;
    else
        m_items.append(item);
    emit changed();
}

void SummaryGroup::removeItem(const QString &columnName)
{
    const int i = indexOf(columnName);
    if (i < 0)
        return;
    m_items.removeAt(i);
    emit changed();
}

void SummaryGroup::clear()
{
    if (m_items.isEmpty())
        return;
    m_items.clear();
    emit changed();
}

} // namespace qv::grid
