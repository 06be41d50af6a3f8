#pragma once

#include "platform/component/persistent.h"

#include <QList>

#include <functional>

namespace qv {

class CollectionItem;

// An owned list of items of one class, published by its owner as a property of type Collection*
// (or a descendant) and written as "Name = < item ... end item ... end >". Reading the property
// replaces every item. The collection frees its items; its QObject parent is its owner.
class Collection : public Persistent {
    Q_OBJECT
public:
    using ItemFactory = std::function<CollectionItem *(Collection *)>;

    // itemClass: the items' class (a CollectionItem descendant); factory creates one item in the collection.
    Collection(const QMetaObject &itemClass, ItemFactory factory, QObject *owner = nullptr);
    ~Collection() override;

    // A factory for items of class Item, whose constructor takes the collection.
    template <class Item>
    static ItemFactory factoryOf()
    {
        return [](Collection *collection) -> CollectionItem * { return new Item(collection); };
    }

    const QMetaObject &itemClass() const { return m_itemClass; }
    int count() const { return int(m_items.size()); }
    CollectionItem *item(int index) const { return m_items.at(index); }
    const QList<CollectionItem *> &items() const { return m_items; }

    // A new item at the end.
    CollectionItem *add();
    void clear();
    void deleteItem(int index);

    // Changes between beginUpdate and the matching endUpdate are reported once, by endUpdate.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateCount > 0; }

protected:
    // Called after items were added, removed, moved or changed: item is the changed item, or
    // nullptr when the list itself changed. Not called while updating. Empty here.
    virtual void update(CollectionItem *item);

private:
    friend class CollectionItem;
    void attach(CollectionItem *item);
    void detach(CollectionItem *item);
    void changed(CollectionItem *item);

    const QMetaObject &m_itemClass;
    ItemFactory m_factory;
    QList<CollectionItem *> m_items;
    int m_updateCount = 0;
};

} // namespace qv
