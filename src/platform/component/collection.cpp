/*
 * Keeps the ordered item list and an update counter. Items join and leave through attach and
 * detach, which CollectionItem calls. Each list change goes through changed, which calls update
 * only when no beginUpdate is outstanding.
 */
#include "platform/component/collection.h"

#include "platform/component/collectionitem.h"

namespace qv {

Collection::Collection(const QMetaObject &itemClass, ItemFactory factory, QObject *owner)
    : Persistent(owner), m_itemClass(itemClass), m_factory(std::move(factory))
{
}

Collection::~Collection()
{
    ++m_updateCount; // no update() calls from a collection that is going away
    clear();
}

CollectionItem *Collection::add()
{
    CollectionItem *item = m_factory(this);
    if (item && item->collection() != this)
        item->setCollection(this);
    return item;
}

void Collection::clear()
{
    if (m_items.isEmpty())
        return;
    beginUpdate();
    while (!m_items.isEmpty()) {
        CollectionItem *last = m_items.takeLast();
        // Cleared before delete, so the item's destructor does not call detach and edit the list
        // that is being emptied.
        last->m_collection = nullptr;
        delete last;
    }
    changed(nullptr);
    endUpdate();
}

void Collection::deleteItem(int index)
{
    // Out-of-range indexes are ignored, and the item's destructor removes it from the list through
    // detach.
    if (index >= 0 && index < count())
        delete m_items.at(index);
}

void Collection::beginUpdate()
{
    ++m_updateCount;
}

void Collection::endUpdate()
{
    // Extra endUpdate calls are ignored, and only the one that brings the count to zero reports,
    // passing nullptr.
    if (m_updateCount > 0 && --m_updateCount == 0)
        update(nullptr);
}

void Collection::update(CollectionItem *)
{
}

void Collection::attach(CollectionItem *item)
{
    m_items.append(item);
    item->m_collection = this;
    item->setParent(this);
    changed(nullptr);
}

void Collection::detach(CollectionItem *item)
{
    m_items.removeOne(item);
    item->m_collection = nullptr;
    item->setParent(nullptr);
    changed(nullptr);
}

void Collection::changed(CollectionItem *item)
{
    if (m_updateCount == 0)
        update(item);
}

} // namespace qv
