#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace qv::grid {

// What the file writers of a grid read: the columns to write in their order and the records in theirs,
// each cell as its value and as the text the control shows. Independent of widgets, so that the writers
// run anywhere.
class GridExportSource {
public:
    // How a workbook stores the cells of a column.
    enum class ValueKind { Text, Number, Date, DateTime, Boolean };

    struct Column {
        QString field;   // the field name ("" for columns of unbound tree lists)
        QString caption;
        int width = 100; // in screen pixels
        ValueKind kind = ValueKind::Text;
        bool rightAligned = false;
    };

    virtual ~GridExportSource() = default;

    virtual const QList<Column> &columns() const = 0;
    virtual int rowCount() const = 0;
    // The value (a QVariant holding nullptr for Null) and the displayed text of a cell.
    virtual QVariant value(int row, int column) const = 0;
    virtual QString text(int row, int column) const = 0;
};

// Reports how far a writer has come (rows written, rows in all); may be empty.
using GridExportProgress = std::function<void(int done, int total)>;

} // namespace qv::grid
