#pragma once

#include "platform/component/persistent.h"

namespace qv {

class Collection;

// One item of a Collection; its published properties are written inside the collection's
// "item ... end" blocks. Created with a collection, it appends itself to it; freed, it leaves it.
class CollectionItem : public Persistent {
    Q_OBJECT
public:
    explicit CollectionItem(Collection *collection = nullptr);
    ~CollectionItem() override;

    Collection *collection() const { return m_collection; }
    // Moves the item from its collection (if any) to the end of another one; nullptr just takes it out.
    void setCollection(Collection *collection);
    // Position in the collection, -1 without one.
    int index() const;
    void setIndex(int index);
    // The item's name in editors: the class name unless a class has a better one.
    virtual QString displayName() const;

protected:
    // Tells the collection that a property of the item changed.
    void changed();

private:
    friend class Collection;
    Collection *m_collection = nullptr;
};

} // namespace qv
