#pragma once

#include "platform/richview/rvtypes.h"

#include <QColor>
#include <QList>
#include <QString>

class QTextTable;
class QTextTableCell;

// What a table item keeps beyond Qt's own table format (all in the table format, so it follows
// undo and redo).
struct RvTableProps {
    QString Tag;
    int CellHSpacing = 2;
    int CellVSpacing = 2;
    int BorderHSpacing = 2;
    int BorderVSpacing = 2;
    int BorderWidth = 0;
    RvTableBorderStyle BorderStyle = RvTableBorderStyle::Raised;
    QColor BorderColor = Qt::black;
    QColor BorderLightColor = Qt::white;
    int CellBorderWidth = 0;
    RvTableBorderStyle CellBorderStyle = RvTableBorderStyle::Lowered;
    QColor CellBorderColor = Qt::black;
    QColor CellBorderLightColor = Qt::white;
    QColor Color; // invalid = none
    bool NoSplit = false;
    int HeadingRows = 0;
    int BestWidth = 0; // pixels; negative = percent; 0 = automatic
    int CellPadding = 0; // pixels between a cell's border and its content (Qt's own cell padding)

    bool operator==(const RvTableProps &) const = default;
};

struct RvRowProps {
    RvCellVAlign VAlign = RvCellVAlign::Top;
    QString Class;

    bool operator==(const RvRowProps &) const = default;
};

struct RvCellProps {
    int BestWidth = 0;  // pixels; negative = percent
    int BestHeight = 0; // pixels; negative = percent
    QColor Color;       // invalid = none
    RvCellVAlign VAlign = RvCellVAlign::Default;
    int VisibleSides = rvsAll; // RvSides bits
    QColor BorderColor;        // invalid = the table's
    QColor BorderLightColor;   // invalid = the table's
    QString Class;

    bool operator==(const RvCellProps &) const = default;
};

namespace rvtable {
RvTableProps tableProps(const QTextTable *table);
// Writes the props into the table format (Qt's border, spacing, width, header rows and background
// follow them); undoable.
void setTableProps(QTextTable *table, const RvTableProps &props);
QList<RvRowProps> rowProps(const QTextTable *table);
RvRowProps rowProps(const QTextTable *table, int row);
void setRowProps(QTextTable *table, int row, const RvRowProps &props);
// Writes the props of every row (a list as long as the table has rows once the edit under way is done).
void setRowProps(QTextTable *table, const QList<RvRowProps> &rows);
RvCellProps cellProps(const QTextTableCell &cell);
void setCellProps(QTextTableCell &cell, const RvCellProps &props);
} // namespace rvtable
