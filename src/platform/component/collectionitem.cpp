/*
 * Ties an item to its collection: setCollection moves it between lists through detach and attach,
 * and index, setIndex and changed read or edit the owning collection's list.
 */
#include "platform/component/collectionitem.h"

#include "platform/component/classregistry.h"
#include "platform/component/collection.h"

namespace qv {

CollectionItem::CollectionItem(Collection *collection)
{
    setCollection(collection);
}

CollectionItem::~CollectionItem()
{
    if (m_collection)
        m_collection->detach(this);
}

void CollectionItem::setCollection(Collection *collection)
{
    if (collection == m_collection)
        return;
    if (m_collection)
        m_collection->detach(this);
    if (collection)
        collection->attach(this);
}

int CollectionItem::index() const
{
    return m_collection ? int(m_collection->m_items.indexOf(this)) : -1;
}

void CollectionItem::setIndex(int index)
{
    const int current = this->index();
    // Does nothing when the item is detached, the index is out of range or it is already in place.
    // For example, moving index 0 to 2 among three items shifts the other two up.
    if (current < 0 || index < 0 || index >= m_collection->count() || index == current)
        return;
    m_collection->m_items.move(current, index);
    m_collection->changed(nullptr);
}

void CollectionItem::changed()
{
    if (m_collection)
        m_collection->changed(this);
}

QString CollectionItem::displayName() const
{
    return ClassRegistry::className(*metaObject());
}

} // namespace qv
