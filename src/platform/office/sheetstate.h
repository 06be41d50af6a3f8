#pragma once

#include "platform/office/spreadsheet.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace qv {

// The plain contents of a workbook: what the in-memory model holds and what the reader of a saved
// file answers, so that the two can be compared. Rectangles are QRect(column, row, columns, rows).
struct CellState {
    QVariant value;          // double, QString or null
    QString formula;         // "=..." in Excel's syntax, or empty
    QString numberFormat;    // Excel format code; "General" when none was set
    int horizontalAlignment = xl::General;
    int verticalAlignment = xl::Bottom;
    bool wrap = false;
    QString fontName;        // empty: the default font
    double fontSize = 0;     // 0: the default size
    bool bold = false;
    bool italic = false;
    int underline = xl::UnderlineNone;
    // The cell's own border lines (left, top, right, bottom).
    bool borderLeft = false;
    bool borderTop = false;
    bool borderRight = false;
    bool borderBottom = false;

    bool isDefault() const;
};

struct ChartState {
    QString source;          // "A1:C5"
    bool seriesInRows = false;
};

struct SheetState {
    QString name;
    QMap<QPair<int, int>, CellState> cells;   // (row, column) -> cell; absent cells are default
    QList<QRect> merges;
    QSet<int> hiddenRows;
    QSet<int> autoFitRows;                     // model only: rows that were auto-fitted
    QList<ChartState> charts;

    const CellState &cell(int row, int column) const;
    CellState &cellForWrite(int row, int column);
    // The merged area that covers (row, column), or an empty rectangle.
    QRect mergeAt(int row, int column) const;
    // Every line between two cells or on a cell's outer side that either cell draws, as
    // "h:<row>:<column>" (the line above the cell) and "v:<row>:<column>" (the line left of it):
    // neighbouring cells share a line, whichever of them holds it.
    QSet<QString> borderLines() const;
};

// The cell sides that make up one of the six lines of Range (QRect(column, row, columns, rows)), as
// (row, column, side) with side 0 left, 1 top, 2 right, 3 bottom. A line between two cells belongs to
// both, so both sides are named (setting it to none clears the neighbour's side too); a single column
// or row has no inside line of that direction.
void forEachBorderSide(const QRect &range, BorderLine line, const std::function<void(int, int, int)> &side);

// A sheet name not yet among Names (compared without case): "Sheet<n>" for a new sheet, "<CopyOf> (<n>)"
// for a copy.
QString freeSheetName(const QStringList &names, const QString &copyOf = QString());

struct WorkbookState {
    QList<SheetState> sheets;
    QMap<QString, QString> namedRanges;        // name -> "Sheet!A1:B2"
};

} // namespace qv
