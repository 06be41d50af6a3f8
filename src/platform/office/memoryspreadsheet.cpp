/*
 * Implements an in-memory spreadsheet backend. MemorySpreadsheet builds each workbook either from
 * a state registered with addLayout or as a single blank sheet, and keeps the newest one so
 * lastState can report it. Workbook, sheet and range handles all share one MemoryWorkbookData
 * through shared_ptr and edit its WorkbookState directly, so a change made through one handle is
 * seen by every other. Sheets and ranges look up their sheet by name on each call, so they still
 * work after sheets are reordered but throw once their sheet is gone. Macro runs, saves, prints
 * and closes only append text entries to the application's call log.
 */
#include "platform/office/memoryspreadsheet.h"

#include "platform/core/exception.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qv {

// Holds everything a workbook's handles share: the sheet data, the layout path it was created from
// (empty for a blank workbook), and the zero-based active sheet.
struct MemoryWorkbookData {
    WorkbookState state;
    QString layoutPath;
    int activeSheet = 0;   // index into state.sheets
};

namespace {

// Builds the error text for a sheet position outside 1..sheetCount; sheet, copySheet and
// deleteSheet all throw with it.
QString memoryNoSheetText(int position)
{
    return QCoreApplication::translate("MemorySpreadsheet", "Нет листа с номером %1").arg(position);
}

// Ranges and sheets find their sheet by name, so that positions may change under them.
class MemoryRange : public SheetRange {
public:
    MemoryRange(std::shared_ptr<MemoryWorkbookData> book, QString sheetName, QRect rect)
        : m_book(std::move(book)), m_sheetName(std::move(sheetName)), m_rect(rect) {}

    // Does a linear search by name, and the first sheet with a matching name wins. It throws if no
    // sheet has that name, for example after a rename made through another handle.
    SheetState &sheet() const
    {
        for (SheetState &s : m_book->state.sheets) {
            if (s.name == m_sheetName)
                return s;
        }
        throw Exception(QCoreApplication::translate("MemorySpreadsheet", "Лист \"%1\" удален").arg(m_sheetName));
    }
    QRect rect() const { return m_rect; }

    // Visits the rectangle in row-major order with inclusive bounds, because QRect's bottom and
    // right are top+height-1 and left+width-1. For example, QRect(2,3,2,2) visits rows 3 to 4 and
    // columns 2 to 3. Callers run tidy afterwards so that cells left in their default state drop
    // out of the map.
    template<typename F> void eachCell(F f)
    {
        SheetState &s = sheet();
        for (int r = m_rect.top(); r <= m_rect.bottom(); ++r)
            for (int c = m_rect.left(); c <= m_rect.right(); ++c)
                f(s.cellForWrite(r, c), r, c);
    }
    // Scans every cell of the sheet, not only this range, and erases each cell whose state is
    // default.
    void tidy()
    {
        SheetState &s = sheet();
        for (auto it = s.cells.begin(); it != s.cells.end();) {
            if (it->isDefault())
                it = s.cells.erase(it);
            else
                ++it;
        }
    }

    // An empty or single-cell rectangle is a no-op. Any existing merge that overlaps this
    // rectangle is dropped before the new one is added, so overlapping merges never coexist.
    void merge() override
    {
        if (m_rect.width() * m_rect.height() <= 1)
            return;
        SheetState &s = sheet();
        s.merges.removeIf([&](const QRect &m) { return m.intersects(m_rect); });
        s.merges.append(m_rect);
        // Merging keeps the first cell's contents only.
        eachCell([&](CellState &c, int r, int col) {
            if (r != m_rect.top() || col != m_rect.left()) {
                c.value = QVariant();
                c.formula.clear();
            }
        });
        tidy();
    }
    void unmerge() override
    {
        sheet().merges.removeIf([&](const QRect &m) { return m.intersects(m_rect); });
    }
    void setNumberFormat(const QString &code) override
    {
        eachCell([&](CellState &c, int, int) { c.numberFormat = code; });
        tidy();
    }
    void setValue(const QVariant &value) override { write(sheetCellValue(value), QString()); }
    // Only text beginning with '=' is stored as a formula with an empty value. Any other text,
    // such as "12", goes through setValue as a plain value.
    void setFormula(const QString &formula) override
    {
        if (formula.startsWith(u'='))
            write(QVariant(), formula);
        else
            setValue(formula);
    }
    // Cells that lie inside a merge but are not its top-left anchor are skipped, so a merged area
    // holds content only in its anchor. Every written cell gets both value and formula, so one
    // always replaces the other.
    void write(const QVariant &v, const QString &formula)
    {
        const SheetState &s = sheet();
        eachCell([&](CellState &c, int r, int col) {
            const QRect m = s.mergeAt(r, col);
            if (!m.isEmpty() && (m.top() != r || m.left() != col))
                return;
            c.value = v;
            c.formula = formula;
        });
        tidy();
    }
    // Reads only the top-left cell. A formula takes priority. A double uses 15 significant digits,
    // so a sum of 0.1 and 0.2 reads as "0.3" rather than carrying float noise.
    QString text() override
    {
        const CellState &c = sheet().cell(m_rect.top(), m_rect.left());
        if (!c.formula.isEmpty())
            return c.formula;
        if (c.value.typeId() == QMetaType::Double)
            return QString::number(c.value.toDouble(), 'g', 15);
        return c.value.toString();
    }
    QVariant value() override { return sheet().cell(m_rect.top(), m_rect.left()).value; }
    // Without a formula this falls back to text(), so a cell holding 2.5 returns "2.5".
    QString formula() override
    {
        const CellState &c = sheet().cell(m_rect.top(), m_rect.left());
        return c.formula.isEmpty() ? text() : c.formula;
    }
    void setHorizontalAlignment(int a) override { eachCell([&](CellState &c, int, int) { c.horizontalAlignment = a; }); tidy(); }
    void setVerticalAlignment(int a) override { eachCell([&](CellState &c, int, int) { c.verticalAlignment = a; }); tidy(); }
    void setWrapText(bool w) override { eachCell([&](CellState &c, int, int) { c.wrap = w; }); tidy(); }
    void setFontSize(double p) override { eachCell([&](CellState &c, int, int) { c.fontSize = p; }); tidy(); }
    void setFontName(const QString &n) override { eachCell([&](CellState &c, int, int) { c.fontName = n; }); tidy(); }
    void setBold(bool b) override { eachCell([&](CellState &c, int, int) { c.bold = b; }); tidy(); }
    void setItalic(bool i) override { eachCell([&](CellState &c, int, int) { c.italic = i; }); tidy(); }
    // Treats every value other than UnderlineNone or 0 as single underline, so double or other
    // styles collapse to single.
    void setUnderline(int u) override
    {
        eachCell([&](CellState &c, int, int) { c.underline = u == xl::UnderlineNone || u == 0 ? int(xl::UnderlineNone) : int(xl::UnderlineSingle); });
        tidy();
    }
    // The sides array maps side index 0 to 3 onto left, top, right and bottom. Only the cells and
    // sides chosen by forEachBorderSide are changed.
    void setBorder(BorderLine line, bool on) override
    {
        SheetState &s = sheet();
        forEachBorderSide(m_rect, line, [&](int row, int column, int side) {
            CellState &c = s.cellForWrite(row, column);
            bool *sides[4] = {&c.borderLeft, &c.borderTop, &c.borderRight, &c.borderBottom};
            *sides[side] = on;
        });
        tidy();
    }
    int rowCount() const override { return m_rect.height(); }
    int columnCount() const override { return m_rect.width(); }
    int row() const override { return m_rect.top(); }
    int column() const override { return m_rect.left(); }
    // r and c are 1-based and relative to this range. For a range starting at row 5, column 3,
    // cell(2,1) is row 6, column 3.
    std::unique_ptr<SheetRange> cell(int r, int c) override
    {
        return std::make_unique<MemoryRange>(m_book, m_sheetName, QRect(m_rect.left() + c - 1, m_rect.top() + r - 1, 1, 1));
    }
    // Only the range's row numbers are recorded in hiddenRows, whatever its columns. Each pass
    // looks the sheet up again by name.
    void setRowsHidden(bool hidden) override
    {
        for (int y = m_rect.top(); y <= m_rect.bottom(); ++y) {
            if (hidden)
                sheet().hiddenRows.insert(y);
            else
                sheet().hiddenRows.remove(y);
        }
    }
    // Only records the rows as needing auto-fit; no heights are computed here.
    void autoFitRows() override
    {
        for (int y = m_rect.top(); y <= m_rect.bottom(); ++y)
            sheet().autoFitRows.insert(y);
    }
    // The target must be a MemoryRange, or dynamic_cast throws std::bad_cast. Only the target's
    // top-left is used, and the destination takes the source's size. Source cells are copied into
    // moved before the destination is cleared, so a cut within one sheet to an overlapping area
    // keeps its data. Cell keys are (row, column), which is why contains receives second, first.
    void cut(SheetRange &target) override
    {
        auto &to = dynamic_cast<MemoryRange &>(target);
        SheetState &from = sheet();
        SheetState &dest = to.sheet();
        const QRect destRect(to.m_rect.topLeft(), m_rect.size());
        QMap<QPair<int, int>, CellState> moved;
        QList<QRect> movedMerges;
        for (auto it = from.cells.begin(); it != from.cells.end();) {
            if (m_rect.contains(it.key().second, it.key().first)) {
                moved.insert(it.key(), *it);
                it = from.cells.erase(it);
            } else {
                ++it;
            }
        }
        // Only merges lying fully inside the source move. Merges that only partly overlap it stay
        // on the source sheet unchanged.
        from.merges.removeIf([&](const QRect &m) {
            if (!m_rect.contains(m))
                return false;
            movedMerges.append(m);
            return true;
        });
        // These are the shifts from source to destination. Moving a range with its top-left at row
        // 2, column 1 to row 5, column 3 gives dr = 3 and dc = 2.
        const int dr = destRect.top() - m_rect.top(), dc = destRect.left() - m_rect.left();
        for (auto it = dest.cells.begin(); it != dest.cells.end();) {
            if (destRect.contains(it.key().second, it.key().first))
                it = dest.cells.erase(it);
            else
                ++it;
        }
        // Any destination merge touching the target area is removed, even if it extends outside
        // it.
        dest.merges.removeIf([&](const QRect &m) { return m.intersects(destRect); });
        for (auto it = moved.cbegin(); it != moved.cend(); ++it)
            dest.cells.insert({it.key().first + dr, it.key().second + dc}, *it);
        for (const QRect &m : std::as_const(movedMerges))
            dest.merges.append(m.translated(dc, dr));
    }

private:
    std::shared_ptr<MemoryWorkbookData> m_book;
    QString m_sheetName;
    QRect m_rect;
};

// Names its sheet rather than holding a position, so the handle stays valid across inserts and
// deletes of other sheets.
class MemorySheet : public Worksheet {
public:
    MemorySheet(std::shared_ptr<MemoryWorkbookData> book, QString name) : m_book(std::move(book)), m_name(std::move(name)) {}

    // Returns the current zero-based position of this sheet. The other methods call it to check
    // that the sheet still exists, and it throws if the sheet is gone.
    int index() const
    {
        for (int i = 0; i < m_book->state.sheets.size(); ++i) {
            if (m_book->state.sheets[i].name == m_name)
                return i;
        }
        throw Exception(QCoreApplication::translate("MemorySpreadsheet", "Лист \"%1\" удален").arg(m_name));
    }
    QString name() override { return m_name; }
    // Named ranges whose address begins with "oldname!" are rewritten to keep the part after the
    // old name. For example, "Data!A1" becomes "Report!A1" when Data is renamed to Report.
    void setName(const QString &name) override
    {
        const int i = index();
        for (auto it = m_book->state.namedRanges.begin(); it != m_book->state.namedRanges.end(); ++it) {
            if (it->startsWith(m_name + u'!'))
                *it = name + it->mid(m_name.size());
        }
        m_book->state.sheets[i].name = name;
        m_name = name;
    }
    using Worksheet::range;
    std::unique_ptr<SheetRange> range(int row, int column, int rowCount, int columnCount) override
    {
        // Called only for its throw when the sheet no longer exists.
        index();
        // QRect takes x as the column and y as the row, so the counts become width and height.
        return std::make_unique<MemoryRange>(m_book, m_name, QRect(column, row, columnCount, rowCount));
    }
    // Removes cells and merges only. Hidden rows, auto-fit rows and charts remain.
    void clear() override
    {
        SheetState &s = m_book->state.sheets[index()];
        s.cells.clear();
        s.merges.clear();
    }
    void activate() override { m_book->activeSheet = index(); }
    // chartIndex is 1-based and must name an existing chart. The stored state is the source's
    // address text plus its orientation, and it replaces the chart's previous state.
    void setChartSource(int chartIndex, SheetRange &source, bool seriesInRows) override
    {
        SheetState &s = m_book->state.sheets[index()];
        if (chartIndex < 1 || chartIndex > s.charts.size())
            throw Exception(QCoreApplication::translate("MemorySpreadsheet", "Нет диаграммы с номером %1").arg(chartIndex));
        s.charts[chartIndex - 1] = ChartState{source.address(), seriesInRows};
    }

private:
    std::shared_ptr<MemoryWorkbookData> m_book;
    QString m_name;
};

} // namespace

// Sheet positions in this interface are 1-based, while the shared activeSheet is zero-based.
class MemoryWorkbook : public Workbook {
public:
    MemoryWorkbook(MemorySpreadsheet *app, std::shared_ptr<MemoryWorkbookData> book) : m_app(app), m_book(std::move(book)) {}

    int sheetCount() override { return m_book->state.sheets.size(); }
    std::unique_ptr<Worksheet> sheet(int position) override
    {
        if (position < 1 || position > sheetCount())
            throw Exception(memoryNoSheetText(position));
        return std::make_unique<MemorySheet>(m_book, m_book->state.sheets[position - 1].name);
    }
    QStringList names() const
    {
        QStringList list;
        for (const SheetState &s : m_book->state.sheets)
            list.append(s.name);
        return list;
    }
    // The new sheet gets a name from freeSheetName that avoids the existing names, and it is
    // returned as the last position.
    std::unique_ptr<Worksheet> addSheet() override
    {
        SheetState s;
        s.name = freeSheetName(names());
        m_book->state.sheets.append(s);
        return sheet(sheetCount());
    }
    // Inserting at zero-based index afterPosition places the copy directly after 1-based position
    // afterPosition. In a three-sheet book, copySheet(1, 2) inserts at index 2, and the copy
    // becomes position 3.
    std::unique_ptr<Worksheet> copySheet(int position, int afterPosition) override
    {
        if (position < 1 || position > sheetCount())
            throw Exception(memoryNoSheetText(position));
        if (afterPosition < 1 || afterPosition > sheetCount())
            throw Exception(memoryNoSheetText(afterPosition));
        SheetState copy = m_book->state.sheets[position - 1];
        copy.name = freeSheetName(names(), copy.name);
        m_book->state.sheets.insert(afterPosition, copy);
        return sheet(afterPosition + 1);
    }
    // Named ranges that point at the deleted sheet are dropped. If activeSheet now points past the
    // last sheet, it falls back to the first one.
    void deleteSheet(int position) override
    {
        if (position < 1 || position > sheetCount())
            throw Exception(memoryNoSheetText(position));
        const QString name = m_book->state.sheets[position - 1].name;
        m_book->state.sheets.removeAt(position - 1);
        m_book->state.namedRanges.removeIf([&](auto it) { return it.value().startsWith(name + u'!'); });
        if (m_book->activeSheet >= sheetCount())
            m_book->activeSheet = 0;
    }
    // Names match case-insensitively. The stored value is split at its last '!' into a sheet name
    // and an address. An unparsable address, or no matching name, yields nullptr.
    std::unique_ptr<SheetRange> namedRange(const QString &name) override
    {
        for (auto it = m_book->state.namedRanges.cbegin(); it != m_book->state.namedRanges.cend(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const int bang = it->lastIndexOf(u'!');
            int r, c, rows, cols;
            if (!sheetaddress::parse(it->mid(bang + 1), r, c, rows, cols))
                return nullptr;
            return std::make_unique<MemoryRange>(m_book, it->left(bang), QRect(c, r, cols, rows));
        }
        return nullptr;
    }
    // Converts the stored zero-based index to the 1-based position that sheet() expects.
    std::unique_ptr<Worksheet> activeSheet() override { return sheet(m_book->activeSheet + 1); }
    // Takes the format from the layout file's suffix. "xls" and "ods" are kept as they are, and
    // anything else, including a blank workbook with no layout, reports "xlsx".
    QString fileFormat() override
    {
        const QString suffix = QFileInfo(m_book->layoutPath).suffix().toLower();
        return suffix == QLatin1String("xls") || suffix == QLatin1String("ods") ? suffix : QStringLiteral("xlsx");
    }
    // Nothing runs. Each of these calls only appends a text entry to the application's m_calls, in
    // call order.
    void runMacro(const QString &name) override { m_app->m_calls.append(QStringLiteral("run:") + name); }
    void saveAs(const QString &path, const QString &format) override
    {
        m_app->m_calls.append(QStringLiteral("save:%1:%2").arg(path, format));
    }
    void print(const QString &printerName, const QString &file) override
    {
        m_app->m_calls.append(QStringLiteral("print:%1:%2").arg(printerName, file));
    }
    void close() override { m_app->m_calls.append(QStringLiteral("close")); }

private:
    MemorySpreadsheet *m_app;
    std::shared_ptr<MemoryWorkbookData> m_book;
};

MemorySpreadsheet::MemorySpreadsheet() = default;
MemorySpreadsheet::~MemorySpreadsheet() = default;

// An empty path gives one sheet named Sheet1. Otherwise the registered state is copied, so editing
// the workbook leaves the stored layout unchanged, and an unregistered path throws. m_last is
// updated so that lastState follows the newest workbook.
std::unique_ptr<Workbook> MemorySpreadsheet::newWorkbook(const QString &layoutPath)
{
    auto data = std::make_shared<MemoryWorkbookData>();
    if (layoutPath.isEmpty()) {
        SheetState s;
        s.name = QStringLiteral("Sheet1");
        data->state.sheets.append(s);
    } else {
        const auto it = m_layouts.constFind(layoutPath);
        if (it == m_layouts.cend())
            throw Exception(QCoreApplication::translate("MemorySpreadsheet", "Не найден файл макета %1").arg(layoutPath));
        data->state = *it;
        data->layoutPath = layoutPath;
    }
    m_last = data;
    return std::make_unique<MemoryWorkbook>(this, data);
}

// Stores a workbook state under its path; later newWorkbook calls with that path start from a copy
// of it.
void MemorySpreadsheet::addLayout(const QString &layoutPath, const WorkbookState &state)
{
    m_layouts.insert(layoutPath, state);
}

// Before any workbook exists, this returns a static empty state. Otherwise it returns the live
// state of the newest workbook, which keeps reflecting edits made through its handles.
const WorkbookState &MemorySpreadsheet::lastState() const
{
    static const WorkbookState empty;
    return m_last ? m_last->state : empty;
}

} // namespace qv
