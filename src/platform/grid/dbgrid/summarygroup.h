#pragma once

#include "platform/grid/treelist/gridtypes.h"

#include <QList>
#include <QObject>
#include <QString>

namespace qv::grid {

// The default summary group of a grid: the summaries shown in the footer of every group, one item per
// column (matched by the column's component name).
class SummaryGroup : public QObject {
    Q_OBJECT

public:
    struct Item {
        QString columnName;
        QString fieldName; // the field summed; empty: the column's own field
        QString format;
        SummaryKind kind = SummaryKind::None;
    };

    explicit SummaryGroup(QObject *parent = nullptr);

    const QList<Item> &items() const { return m_items; }
    // The item of a column (compared without regard to case), nullptr when there is none.
    const Item *itemOf(const QString &columnName) const;
    int indexOf(const QString &columnName) const;
    // Adds the item, or replaces the one of the same column.
    void setItem(const Item &item);
    void removeItem(const QString &columnName);
    void clear();

signals:
    void changed();

private:
    QList<Item> m_items;
};

} // namespace qv::grid
