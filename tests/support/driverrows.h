#pragma once

// The answer of a test's own database driver: one result that holds the given rows. Header only.

#include "platform/data/datasets/rowstore.h"
#include "platform/data/drivers/driver.h"

#include <QList>
#include <QVariantList>

#include <memory>
#include <vector>

namespace qvtest {

// One result with the columns and the rows (each row's values in the order of the columns).
inline std::vector<qv::data::DriverResult> driverRows(const QList<qv::data::ColumnInfo> &columns,
                                                      const QList<QVariantList> &rows)
{
    auto store = std::make_shared<qv::data::RowStore>(columns);
    for (const QVariantList &row : rows) {
        const quint32 r = store->appendRow();
        for (int c = 0; c < row.size(); ++c)
            store->setValue(r, c, row[c]);
    }
    std::vector<qv::data::DriverResult> results(1);
    results[0].rows = store;
    return results;
}

} // namespace qvtest
