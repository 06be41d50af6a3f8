#pragma once

#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"

#include <QVariantList>

// A data set held in memory: fields made before it opens, rows appended and posted.
inline void addMemoryRows(qv::data::DataSet &ds, const QList<QVariantList> &rows)
{
    for (const QVariantList &row : rows) {
        ds.append();
        for (int i = 0; i < row.size(); ++i)
            ds.field(i)->setValue(row.at(i));
        ds.post();
    }
    ds.first();
}
