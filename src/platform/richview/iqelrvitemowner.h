#pragma once

#include <QList>

class QObject;
class RvData;
struct RvItem;

// The owner of items (an attribute placeholder): the model tells it when one of its items is read,
// inserted or brought back by undo or redo (AttachItem) and hands a text-style change over its items
// to it (SetItemsStyle: the owner restyles its items as one unit). Printing and the writers ask
// HasValue; the storage writer asks GetStoredIndex.
class IQELRVItemOwner {
public:
    virtual ~IQELRVItemOwner() = default;

    virtual void AttachItem(const RvItem &item, const RvData &data) = 0;
    virtual void SetItemsStyle(const RvData &data, int styleNo) = 0;
    virtual int GetStoredIndex(const QList<QObject *> &list, int index) = 0;
    virtual bool HasValue() const = 0;
};
