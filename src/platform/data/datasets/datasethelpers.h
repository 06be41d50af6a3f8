#pragma once

// Helpers that the data set's source files share; not part of the data layer's interface.

#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/dataset.h"

#include <QString>
#include <QStringList>
#include <QCoreApplication>

namespace qv::data::datasethelpers {

inline const QString &NotEditing()
{
    static const QString text = QCoreApplication::translate("datasethelpers", "Набор данных (Dataset) не в режиме редактирования или вставки");
    return text;
}

[[noreturn]] inline void error(const QString &text)
{
    throw DataError(text);
}

// The names of a ';'-separated list, trimmed, empty ones left out.
inline QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &n : names.split(u';', Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

inline void requireActive(const DataSet *ds)
{
    if (!ds->active())
        throw DataError(QCoreApplication::translate("datasethelpers", "Невозможно выполнить операцию над закрытым набором данных"));
}

} // namespace qv::data::datasethelpers
