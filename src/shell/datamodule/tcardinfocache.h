#pragma once

#include "platform/data/datasets/query.h"
#include "shell/datamodule/tidrec.h"
#include "shell/datamodule/ttypecardinfo.h"

#include <memory>
#include <vector>

namespace qv::data {
class Connection;
class DataSet;
} // namespace qv::data

// The card-metadata cache: the rows of vw_APP_InstanceCards read on demand and kept for the whole run.
// Entries are never changed in place: DropCardInfo removes one and the next lookup reads it again.
// A type without a row gets an entry with empty layouts that keeps the key it was looked up by, so
// that the view is not asked again for it until the entry is dropped.
class TCardInfoCache {
public:
    explicit TCardInfoCache(qv::data::Connection &connection);
    ~TCardInfoCache();
    TCardInfoCache(const TCardInfoCache &) = delete;
    TCardInfoCache &operator=(const TCardInfoCache &) = delete;

    // The entries in the order they were added.
    std::vector<std::unique_ptr<TTypeCardInfo>> CardInfos;

    // Index of the first entry whose alias equals Key.BaseTypeAlias exactly (when that is not empty) or
    // whose id equals Key.IdBaseType (when above 0). When none matches and Load is set, the type's row is
    // read and added; otherwise -1.
    int FindCardInfo(const TIDRec &Key, bool Load);
    // Appends an entry made from the data set's current row (0 and empty texts without one) and returns
    // its index.
    int AddCardInfo(const qv::data::DataSet &Query);
    // The stored layout of the card (Preview: of the preview card) with the window's size and style;
    // reads the type's row when it is not cached.
    void GetCardLayout(const TIDRec &Key, int &FormWidth, int &FormHeight, int &FormStyle, bool Preview,
                       QString &Layout);
    // Removes the entry of the type when there is one.
    void DropCardInfo(const TIDRec &Key);
    // List holds base type ids as decimal texts. Afterwards it holds, in the same order, only the types
    // that have both a list layout and a list query, each with its entry as the line's object. The rows
    // of every type not cached yet are read with one query. A line that is no integer raises
    // EConvertError.
    void PreloadCardInfos(TCardInfoList &List);

private:
    qv::data::Connection &m_connection;
    qv::data::Query spCard;
};
