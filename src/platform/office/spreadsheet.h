#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace qv {

// The narrow spreadsheet interface the report engines fill workbooks through. Positions count from 1
// (sheets, rows, columns), alignment, border and underline values are Excel's constants, number
// formats are Excel format codes and formulas are written as in English Excel ("=SUM(A1:A3,B1)").
// Two implementations: MemorySpreadsheet (plain cell data, for tests) and CalcSpreadsheet (the office
// suite's spreadsheet in a headless process of the program's own).

// Excel's alignment constants (xlHAlign / xlVAlign).
namespace xl {
enum : int {
    General = 1,
    Left = -4131,
    Center = -4108,
    Right = -4152,
    Fill = 5,
    Justify = -4130,
    CenterAcrossSelection = 7,
    Distributed = -4117,
    Top = -4160,
    Bottom = -4107,
    // Border line styles.
    Continuous = 1,
    LineStyleNone = -4142,
    // Font.Underline values.
    UnderlineNone = -4142,
    UnderlineSingle = 2,
};
} // namespace xl

// The six border lines of a range (Excel's XlBordersIndex values).
enum class BorderLine : int {
    EdgeLeft = 7,
    EdgeTop = 8,
    EdgeBottom = 9,
    EdgeRight = 10,
    InsideVertical = 11,
    InsideHorizontal = 12,
};

// A rectangle of cells on one sheet. Writing a value or formula to a range of several cells writes it
// into each cell that a merged area does not cover.
class SheetRange {
public:
    virtual ~SheetRange();

    virtual void merge() = 0;
    virtual void unmerge() = 0;
    virtual void setNumberFormat(const QString &excelCode) = 0;
    // A null QVariant empties the cells; numbers, dates, booleans and texts are kept as such.
    virtual void setValue(const QVariant &value) = 0;
    virtual void setFormula(const QString &formula) = 0;
    // The first cell's text as shown, its value (a double, a text or null when empty) and its formula
    // (the entered text for a cell that holds no formula).
    virtual QString text() = 0;
    virtual QVariant value() = 0;
    virtual QString formula() = 0;
    virtual void setHorizontalAlignment(int xlAlign) = 0;
    virtual void setVerticalAlignment(int xlAlign) = 0;
    virtual void setWrapText(bool wrap) = 0;
    virtual void setFontSize(double points) = 0;
    virtual void setFontName(const QString &name) = 0;
    virtual void setBold(bool bold) = 0;
    virtual void setItalic(bool italic) = 0;
    virtual void setUnderline(int xlUnderline) = 0;
    // Sets one of the six lines to continuous (true) or none.
    virtual void setBorder(BorderLine line, bool continuous) = 0;

    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual int row() const = 0;
    virtual int column() const = 0;
    // The cell at (row, column) counted from 1 from the range's first cell.
    virtual std::unique_ptr<SheetRange> cell(int row, int column) = 0;
    virtual void setRowsHidden(bool hidden) = 0;
    virtual void autoFitRows() = 0;
    // Moves contents and formats to Target (its first cell is the destination); the source is left
    // empty.
    virtual void cut(SheetRange &target) = 0;
    // "A1" or "B2:D5".
    QString address() const;
};

class Worksheet {
public:
    virtual ~Worksheet();

    virtual QString name() = 0;
    virtual void setName(const QString &name) = 0;
    // "A1" or "A1:C5"; a malformed address throws.
    std::unique_ptr<SheetRange> range(const QString &address);
    virtual std::unique_ptr<SheetRange> range(int row, int column, int rowCount = 1, int columnCount = 1) = 0;
    // Deletes every cell: contents, formats and merges.
    virtual void clear() = 0;
    virtual void activate() = 0;
    // Gives the chart at Index (from 1) the new source Range, its series in rows or in columns.
    virtual void setChartSource(int index, SheetRange &source, bool seriesInRows) = 0;
};

class Workbook {
public:
    virtual ~Workbook();

    virtual int sheetCount() = 0;
    // The sheet at Position, from 1; out of range throws.
    virtual std::unique_ptr<Worksheet> sheet(int position) = 0;
    virtual std::unique_ptr<Worksheet> addSheet() = 0;
    // Copies the sheet at Position after the sheet at AfterPosition and answers the copy.
    virtual std::unique_ptr<Worksheet> copySheet(int position, int afterPosition) = 0;
    virtual void deleteSheet(int position) = 0;
    // The workbook-level named range, or null when there is none of that name.
    virtual std::unique_ptr<SheetRange> namedRange(const QString &name) = 0;
    virtual std::unique_ptr<Worksheet> activeSheet() = 0;
    // Runs the workbook's macro Name ("Macro", "Module.Macro" or "Library.Module.Macro").
    virtual void runMacro(const QString &name) = 0;
    // The format a save without one uses: the layout's ("xls" for Excel 97, "xlsx", "ods"), "xlsx"
    // for a workbook without a layout.
    virtual QString fileFormat() = 0;
    // Saves to Path in Format ("xls", "xlsx", "ods"; empty: fileFormat()).
    virtual void saveAs(const QString &path, const QString &format) = 0;
    // Prints to the named printer, or into File (PDF/PostScript as the printer system makes it) when
    // File is not empty.
    virtual void print(const QString &printerName, const QString &file) = 0;
    // Closes without saving; the object must not be used afterwards.
    virtual void close() = 0;
};

// The spreadsheet program: makes workbooks and shows status texts.
class SpreadsheetApplication {
public:
    virtual ~SpreadsheetApplication();

    // A new workbook: an unsaved copy of LayoutPath, or an empty one when LayoutPath is empty.
    virtual std::unique_ptr<Workbook> newWorkbook(const QString &layoutPath) = 0;
    void setStatusHandler(std::function<void(const QString &)> handler) { m_status = std::move(handler); }
    // Hands Text to the status handler (the status line of the spreadsheet program).
    void showStatus(const QString &text) const;

private:
    std::function<void(const QString &)> m_status;
};

// The value a cell keeps for Value: null (empty), a double (numbers, booleans as 1 and 0, dates and
// times as days since 1899-12-30) or a text.
QVariant sheetCellValue(const QVariant &value);

// Address helpers shared by the implementations.
namespace sheetaddress {
// "A" for 1, "Z" for 26, "AA" for 27.
QString columnLetters(int column);
// Parses "B3" or "B3:D7" (letters case-insensitive, "$" ignored) into first row/column and size;
// false when malformed.
bool parse(const QString &address, int &row, int &column, int &rowCount, int &columnCount);
QString format(int row, int column, int rowCount, int columnCount);
} // namespace sheetaddress

} // namespace qv
