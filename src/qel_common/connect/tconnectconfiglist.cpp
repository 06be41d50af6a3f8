/*
 * Keeps named connection configurations in a vector, each owning its configuration through a
 * unique_ptr, so moving lines moves only the owning pointers. Every indexed access goes through
 * checkIndex first.
 */
#include "qel_common/connect/tconnectconfiglist.h"

#include "platform/core/exception.h"
#include <QCoreApplication>

void TConnectConfigList::checkIndex(int index) const
{
    // Out-of-range indexes, negative ones included, throw an exception whose message carries the
    // index.
    if (index < 0 || index >= Count())
        throw qv::Exception(QCoreApplication::translate("tconnectconfiglist", "Индекс списка вышел за границы (%1)").arg(index));
}

QString TConnectConfigList::Name(int index) const
{
    checkIndex(index);
    return m_items[size_t(index)].name;
}

void TConnectConfigList::SetName(int index, const QString &name)
{
    checkIndex(index);
    m_items[size_t(index)].name = name;
}

TConnectInfo *TConnectConfigList::Info(int index) const
{
    checkIndex(index);
    return m_items[size_t(index)].info.get();
}

int TConnectConfigList::IndexOf(const TConnectInfo *info) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].info.get() == info)
            return int(i);
    return -1;
}

QStringList TConnectConfigList::Names() const
{
    QStringList names;
    for (const Item &item : m_items)
        names << item.name;
    return names;
}

int TConnectConfigList::Add(const QString &name, std::unique_ptr<TConnectInfo> info)
{
    m_items.push_back(Item{name, std::move(info)});
    // The new line is always the last, so its index is Count() - 1.
    return Count() - 1;
}

void TConnectConfigList::Delete(int index)
{
    checkIndex(index);
    m_items.erase(m_items.begin() + index);
}

void TConnectConfigList::Move(int from, int to)
{
    checkIndex(from);
    checkIndex(to);
    // Both indexes are checked before anything moves; moving from 0 to 2 in [A, B, C] gives [B, C,
    // A].
    Item item = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
}

void TConnectConfigList::Clear()
{
    while (!m_items.empty())
        m_items.pop_back();
}
