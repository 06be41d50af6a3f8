/*
 * Implements the workbook, sheet and range objects the engine hands out, all sharing one CalcBook.
 * Range writes of values, formulas and formats go to the book's pending cell and format maps keyed
 * by calcCellKey. Merges go to its per-sheet list and to a queue of merge operations. Most calls
 * that read or change the office document first flush() these pending edits. Sheets are known by
 * stable ids that sheetIds, sheetNames and position() map to positions; syncSheets rebuilds these
 * after each sheet change. Office calls run in officeGuard, and newWorkbook opens or creates the
 * document.
 */
#include "platform/office/calc/calcbook.h"
#include "platform/office/calc/calcofficeengine.h"

#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace qv {

namespace {

// One rectangle of cells on one sheet, in 1-based coordinates (left and right are columns, top and
// bottom are rows). Writes and formats go to the shared book's pending maps. Reads flush them
// first and then ask the office about the rectangle's top-left cell.
class CalcRange : public SheetRange {
public:
    CalcRange(std::shared_ptr<CalcBook> book, int sheetId, QRect rect) : m_book(std::move(book)), m_sheetId(sheetId), m_rect(rect) {}

    int sheetId() const { return m_sheetId; }
    QRect rect() const { return m_rect; }

    // Runs f through officeGuard with the book's office; CalcSheet and CalcWorkbook have the same
    // helper.
    template<typename F> void guard(F f) { officeGuard(m_book->office, f); }

    // Applies f to the pending format of every cell in the rectangle, creating entries as needed;
    // nothing reaches the office until the book is flushed.
    template<typename F> void eachFormat(F f)
    {
        m_book->position(m_sheetId);
        for (int r = m_rect.top(); r <= m_rect.bottom(); ++r)
            for (int c = m_rect.left(); c <= m_rect.right(); ++c)
                f(m_book->formats[calcCellKey(m_sheetId, r, c)]);
    }

    void merge() override { mergeOp(true); }
    void unmerge() override { mergeOp(false); }
    // Updates the book's own merge list and queues a MergeOp for the flush. Any listed merge that
    // overlaps the rectangle is dropped first: merging B2:C3 over an existing C3:D4 replaces it,
    // and unmerging drops every merge that touches the range. Merging a single cell changes
    // nothing.
    void mergeOp(bool merge)
    {
        m_book->position(m_sheetId);
        if (merge && m_rect.width() * m_rect.height() <= 1)
            return;
        QList<QRect> &list = m_book->merges[m_sheetId];
        list.removeIf([&](const QRect &m) { return m.intersects(m_rect); });
        // Pending cells other than the top-left are discarded, so a value written earlier to C2 of
        // a B2:C3 merge never reaches the office.
        if (merge) {
            list.append(m_rect);
            // Merging keeps the first cell's contents only.
            for (int r = m_rect.top(); r <= m_rect.bottom(); ++r)
                for (int c = m_rect.left(); c <= m_rect.right(); ++c)
                    if (r != m_rect.top() || c != m_rect.left())
                        m_book->cells.remove(calcCellKey(m_sheetId, r, c));
        }
        m_book->mergeOps.append({m_sheetId, m_rect, merge});
    }
    void setNumberFormat(const QString &code) override
    {
        sal_Int32 key = 0;
        // The format code is turned into a key of the office's number-format table inside
        // officeGuard; each cell's pending format then records just that key.
        guard([&] { key = m_book->numberFormatKey(code); });
        eachFormat([&](CalcPendingFormat &f) { f.set |= CalcPendingFormat::NumberFormat; f.numberFormat = key; });
    }
    // Stores cell as pending in every cell of the rectangle. In a multi-cell rectangle, cells
    // covered by a listed merge but not at its top-left are skipped. So a value over B2:D2 with
    // B2:C2 merged lands in B2 and D2 only. A one-cell range writes even into a covered cell.
    void write(const CalcPendingCell &cell)
    {
        m_book->position(m_sheetId);
        for (int r = m_rect.top(); r <= m_rect.bottom(); ++r) {
            for (int c = m_rect.left(); c <= m_rect.right(); ++c) {
                if (m_rect.width() * m_rect.height() > 1) {
                    const QRect m = m_book->mergeCovering(m_sheetId, r, c);
                    if (!m.isEmpty() && (m.top() != r || m.left() != c))
                        continue;
                }
                m_book->cells.insert(calcCellKey(m_sheetId, r, c), cell);
            }
        }
    }
    // The value is converted with calcValueAny now; false marks the pending cell as a plain value
    // rather than a formula.
    void setValue(const QVariant &value) override { write(CalcPendingCell{false, calcValueAny(value), QString()}); }
    // Text starting with '=' is a formula, and its ',' separators become the office's ';'; any
    // other text is stored as a plain value.
    void setFormula(const QString &formula) override
    {
        if (formula.startsWith(u'='))
            write(CalcPendingCell{true, Any(), calcSwapSeparators(formula, u',', u';')});
        else
            setValue(formula);
    }
    // Flushes pending edits, then returns the office cell at the rectangle's top-left, with one
    // subtracted from each coordinate for the 0-based position.
    Reference<table::XCell> firstCell()
    {
        m_book->flush();
        return Reference<table::XCellRange>(m_book->sheetById(m_sheetId), UNO_QUERY_THROW)
            ->getCellByPosition(m_rect.left() - 1, m_rect.top() - 1);
    }
    // The top-left cell's string from its XTextRange, whatever kind of content the cell holds.
    QString text() override
    {
        QString t;
        guard([&] { t = fromOU(Reference<text::XTextRange>(firstCell(), UNO_QUERY_THROW)->getString()); });
        return t;
    }
    // Reads the top-left cell as calcReadSheet does. A value cell gives a number and a text cell a
    // string. A formula gives its number when the result is a value, otherwise the result's
    // string. An empty cell gives a null QVariant.
    QVariant value() override
    {
        QVariant v;
        guard([&] {
            Reference<table::XCell> cell = firstCell();
            switch (cell->getType()) {
            case table::CellContentType_EMPTY: break;
            case table::CellContentType_VALUE: v = cell->getValue(); break;
            case table::CellContentType_TEXT: v = fromOU(Reference<text::XTextRange>(cell, UNO_QUERY_THROW)->getString()); break;
            default: {
                sal_Int32 type = 0;
                Reference<beans::XPropertySet>(cell, UNO_QUERY_THROW)->getPropertyValue(OUString("FormulaResultType2")) >>= type;
                if (type == sheet::FormulaResult::VALUE)
                    v = cell->getValue();
                else
                    v = fromOU(Reference<text::XTextRange>(cell, UNO_QUERY_THROW)->getString());
            }
            }
        });
        return v;
    }
    // The top-left cell's formula, with the office's ';' separators turned back into ','.
    QString formula() override
    {
        QString f;
        guard([&] { f = calcSwapSeparators(fromOU(firstCell()->getFormula()), u';', u','); });
        return f;
    }
    // Each setter marks its field in set, so the pending format records which attributes were
    // actually given, and stores the value in that field.
    void setHorizontalAlignment(int a) override { eachFormat([&](CalcPendingFormat &f) { f.set |= CalcPendingFormat::Hori; f.hori = a; }); }
    void setVerticalAlignment(int a) override { eachFormat([&](CalcPendingFormat &f) { f.set |= CalcPendingFormat::Vert; f.vert = a; }); }
    void setWrapText(bool w) override { eachFormat([&](CalcPendingFormat &f) { f.set |= CalcPendingFormat::Wrap; f.wrap = w; }); }
    void setFontSize(double p) override { eachFormat([&](CalcPendingFormat &f) { f.set |= CalcPendingFormat::Size; f.size = p; }); }
    void setFontName(const QString &n) override { eachFormat([&](CalcPendingFormat &f) { f.set |= CalcPendingFormat::Name; f.name = n; }); }
    void setBold(bool b) override { eachFormat([&](CalcPendingFormat &f) { f.set |= CalcPendingFormat::Bold; f.bold = b; }); }
    void setItalic(bool i) override { eachFormat([&](CalcPendingFormat &f) { f.set |= CalcPendingFormat::Italic; f.italic = i; }); }
    void setUnderline(int u) override
    {
        // Excel's underline values other than none (single, double, accounting) become a single line.
        const bool on = u != xl::UnderlineNone && u != 0;
        // Both xl::UnderlineNone and 0 count as off; every other value counts as on.
        eachFormat([&](CalcPendingFormat &f) { f.set |= CalcPendingFormat::Underline; f.underline = on; });
    }
    // For each cell and side that forEachBorderSide reports for line, sets that side in the cell's
    // pending format to 1 or 0.
    void setBorder(BorderLine line, bool on) override
    {
        m_book->position(m_sheetId);
        forEachBorderSide(m_rect, line, [&](int row, int column, int side) {
            m_book->formats[calcCellKey(m_sheetId, row, column)].border[side] = on ? 1 : 0;
        });
    }
    int rowCount() const override { return m_rect.height(); }
    int columnCount() const override { return m_rect.width(); }
    int row() const override { return m_rect.top(); }
    int column() const override { return m_rect.left(); }
    // r and c are 1-based within this range: cell(1, 1) is its top-left, and cell(2, 3) of a range
    // starting at B2 is D3.
    std::unique_ptr<SheetRange> cell(int r, int c) override
    {
        return std::make_unique<CalcRange>(m_book, m_sheetId, QRect(m_rect.left() + c - 1, m_rect.top() + r - 1, 1, 1));
    }
    // The rows spanned by the rectangle, as one property set: a property set on it applies to
    // every row of the range.
    Reference<beans::XPropertySet> rows()
    {
        return Reference<beans::XPropertySet>(
            Reference<table::XColumnRowRange>(m_book->cellRange(m_sheetId, m_rect), UNO_QUERY_THROW)->getRows(), UNO_QUERY_THROW);
    }
    // Sets IsVisible on all the range's rows at once; pending edits are not flushed first.
    void setRowsHidden(bool hidden) override
    {
        guard([&] { rows()->setPropertyValue(OUString("IsVisible"), Any(!hidden)); });
    }
    // Flushes first, so the office sizes each row by the written contents and fonts when
    // OptimalHeight is set.
    void autoFitRows() override
    {
        guard([&] {
            m_book->flush();
            rows()->setPropertyValue(OUString("OptimalHeight"), Any(true));
        });
    }
    // Moves the office cells of this range to target's top-left, possibly on another sheet. It
    // then moves the book's merges that lie wholly inside the source by the same offset. target
    // must be a CalcRange, and the dynamic_cast throws std::bad_cast otherwise. Only target's
    // top-left is used, not its size.
    void cut(SheetRange &target) override
    {
        auto &to = dynamic_cast<CalcRange &>(target);
        guard([&] {
            m_book->flush();
            const sal_Int16 fromSheet = sal_Int16(m_book->position(m_sheetId));
            const sal_Int16 toSheet = sal_Int16(m_book->position(to.m_sheetId));
            // CellRangeAddress takes the sheet, start column, start row, end column and end row,
            // all 0-based; position() gives the sheet's current 0-based index.
            table::CellRangeAddress source(fromSheet, m_rect.left() - 1, m_rect.top() - 1, m_rect.right() - 1, m_rect.bottom() - 1);
            table::CellAddress dest(toSheet, to.m_rect.left() - 1, to.m_rect.top() - 1);
            // The office keeps a line between two cells on one of them: a layout read from a file holds
            // the lines on the range's right and bottom edges on the neighbours outside it (their left
            // and top lines), which a move leaves behind. Such lines go with the range, to the neighbours
            // of its new place (a merged range's own cells could not hold them).
            struct EdgeLine {
                int column;
                int row;
                const char *name;
                Any line;
            };
            std::vector<EdgeLine> edges;
            // Lines are read before moveRange, while the range's own cells and their neighbours
            // are still in place.
            const Reference<table::XCellRange> from(m_book->sheetById(m_sheetId), UNO_QUERY_THROW);
            auto lineOf = [&](int column, int row, const char *name) {
                return Reference<beans::XPropertySet>(from->getCellByPosition(column, row), UNO_QUERY_THROW)
                    ->getPropertyValue(OUString::createFromAscii(name));
            };
            auto drawn = [](const Any &value) {
                table::BorderLine line;
                return (value >>= line) && (line.OuterLineWidth > 0 || line.InnerLineWidth > 0);
            };
            // These are the last 0-based column and row indices; the loops below run only when a
            // column or row after the range exists.
            constexpr int lastColumn = 16383;
            constexpr int lastRow = 1048575;
            // m_rect.right() used as a 0-based index is the column just outside the range. For
            // B2:C3 (left 2, right 3), rows 1 and 2 compare C's RightBorder with D's LeftBorder. A
            // line found only on D is recorded at column offset 2 (the width) and row offset 0 or
            // 1.
            for (int r = m_rect.top() - 1; r <= m_rect.bottom() - 1 && m_rect.right() <= lastColumn; ++r) {
                // A line held by the inside cell moves with that cell, so only lines held by the
                // outside neighbour alone are recorded.
                if (drawn(lineOf(m_rect.right() - 1, r, "RightBorder")))
                    continue;
                const Any outside = lineOf(m_rect.right(), r, "LeftBorder");
                if (drawn(outside))
                    edges.push_back({m_rect.width(), r - (m_rect.top() - 1), "LeftBorder", outside});
            }
            // The bottom edge works the same way: the row just below the range is checked, the
            // column offset runs from the left and the row offset equals the height.
            for (int c = m_rect.left() - 1; c <= m_rect.right() - 1 && m_rect.bottom() <= lastRow; ++c) {
                if (drawn(lineOf(c, m_rect.bottom() - 1, "BottomBorder")))
                    continue;
                const Any outside = lineOf(c, m_rect.bottom(), "TopBorder");
                if (drawn(outside))
                    edges.push_back({c - (m_rect.left() - 1), m_rect.height(), "TopBorder", outside});
            }
            // The move runs on the target sheet, while source carries its own sheet index.
            Reference<sheet::XCellRangeMovement>(m_book->sheetById(to.m_sheetId), UNO_QUERY_THROW)->moveRange(dest, source);
            const Reference<table::XCellRange> target(m_book->sheetById(to.m_sheetId), UNO_QUERY_THROW);
            // The recorded lines are set relative to dest, on the cells just right of and just
            // below the moved range.
            for (const EdgeLine &edge : edges) {
                Reference<beans::XPropertySet>(target->getCellByPosition(dest.Column + edge.column, dest.Row + edge.row), UNO_QUERY_THROW)
                    ->setPropertyValue(OUString::createFromAscii(edge.name), edge.line);
            }
        });
        QList<QRect> moved;
        // Only merges the source wholly contains move; one that merely overlaps it stays in the
        // source sheet's list. The shift is the difference of the top-left corners: a cut from B2
        // to E5 moves a merge B2:C3 to E5:F6.
        m_book->merges[m_sheetId].removeIf([&](const QRect &m) {
            if (!m_rect.contains(m))
                return false;
            moved.append(m);
            return true;
        });
        const QPoint shift = to.m_rect.topLeft() - m_rect.topLeft();
        for (const QRect &m : std::as_const(moved))
            m_book->merges[to.m_sheetId].append(m.translated(shift));
    }

private:
    // Shared ownership: the book lives as long as any range, sheet or workbook that holds it.
    std::shared_ptr<CalcBook> m_book;
    // This is a stable sheet id, not a position: sheetIds maps positions to ids and position()
    // maps ids back, so the range follows its sheet when other sheets are added or removed.
    int m_sheetId;
    // 1-based cell coordinates, with left and right columns and top and bottom rows all inclusive.
    QRect m_rect;
};

// A sheet of the book, known by its stable id; its office operations flush pending edits before
// acting.
class CalcSheet : public Worksheet {
public:
    CalcSheet(std::shared_ptr<CalcBook> book, int sheetId) : m_book(std::move(book)), m_sheetId(sheetId) {}

    template<typename F> void guard(F f) { officeGuard(m_book->office, f); }

    // Returns the cached name at the sheet's current 0-based position without asking the office.
    QString name() override { return m_book->sheetNames[m_book->position(m_sheetId)]; }
    // Renames in the office first; the cached sheetNames entry changes only after setName returns,
    // inside the same guard.
    void setName(const QString &name) override
    {
        guard([&] {
            m_book->flush();
            Reference<container::XNamed>(m_book->sheetById(m_sheetId), UNO_QUERY_THROW)->setName(toOU(name));
            m_book->sheetNames[m_book->position(m_sheetId)] = name;
        });
    }
    using Worksheet::range;
    // row and column are 1-based and give QRect(column, row, columnCount, rowCount); creating the
    // range makes no office call.
    std::unique_ptr<SheetRange> range(int row, int column, int rowCount, int columnCount) override
    {
        m_book->position(m_sheetId);
        return std::make_unique<CalcRange>(m_book, m_sheetId, QRect(column, row, columnCount, rowCount));
    }
    // Drops this sheet's pending cells and formats before the flush, so they are never written.
    // The office then clears values, dates, text, notes, formulas and formats, and finally the
    // book forgets the sheet's merges. Charts and pictures stay.
    void clear() override
    {
        // Keys hold the sheet id from bit 40 up, so shifting right by 40 leaves just the sheet
        // part to compare.
        const quint64 sheetBits = quint64(m_sheetId);
        m_book->cells.removeIf([&](auto it) { return (it.key() >> 40) == sheetBits; });
        m_book->formats.removeIf([&](auto it) { return (it.key() >> 40) == sheetBits; });
        guard([&] {
            m_book->flush();
            // Charts and pictures stay: only the cells go.
            const sal_Int32 flags = sheet::CellFlags::VALUE | sheet::CellFlags::DATETIME | sheet::CellFlags::STRING
                                    | sheet::CellFlags::ANNOTATION | sheet::CellFlags::FORMULA | sheet::CellFlags::HARDATTR
                                    | sheet::CellFlags::STYLES | sheet::CellFlags::EDITATTR;
            Reference<sheet::XSheetOperation>(m_book->sheetById(m_sheetId), UNO_QUERY_THROW)->clearContents(flags);
            // Merged areas are cell attributes, but a merge made with the merge call outlives clearing
            // the attributes in some versions: undo them explicitly.
            Reference<sheet::XSheetCellCursor> cursor = m_book->sheetById(m_sheetId)->createCursor();
            Reference<sheet::XUsedAreaCursor>(cursor, UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
            Reference<sheet::XCellRangeAddressable> end(cursor, UNO_QUERY_THROW);
            const table::CellRangeAddress a = end->getRangeAddress();
            // Unmerges everything from A1 to the end of the used area: a used area ending at D10
            // gives the range QRect(1, 1, 4, 10).
            Reference<util::XMergeable>(m_book->cellRange(m_sheetId, QRect(1, 1, a.EndColumn + 1, a.EndRow + 1)), UNO_QUERY_THROW)->merge(false);
        });
        m_book->merges.remove(m_sheetId);
    }
    // Makes this sheet the active one in the document's view; when the controller isn't a
    // spreadsheet view, nothing happens.
    void activate() override
    {
        guard([&] {
            m_book->flush();
            Reference<frame::XModel> model(m_book->doc, UNO_QUERY_THROW);
            Reference<sheet::XSpreadsheetView> view(model->getCurrentController(), UNO_QUERY);
            if (view.is())
                view->setActiveSheet(m_book->sheetById(m_sheetId));
        });
    }
    // index is 1-based among the sheet's charts, and any other value throws. The source range may
    // lie on another sheet, because its address uses the source's own sheet position. seriesInRows
    // picks ROWS or COLUMNS as the diagram's DataRowSource.
    void setChartSource(int index, SheetRange &source, bool seriesInRows) override
    {
        auto &src = dynamic_cast<CalcRange &>(source);
        guard([&] {
            m_book->flush();
            Reference<container::XIndexAccess> charts(
                Reference<table::XTableChartsSupplier>(m_book->sheetById(m_sheetId), UNO_QUERY_THROW)->getCharts(), UNO_QUERY_THROW);
            if (index < 1 || index > charts->getCount())
                throw Exception(QCoreApplication::translate("CalcSpreadsheet", "Нет диаграммы с номером %1 на листе").arg(index));
            Reference<table::XTableChart> chart(charts->getByIndex(index - 1), UNO_QUERY_THROW);
            const QRect r = src.rect();
            const table::CellRangeAddress address(sal_Int16(m_book->position(src.sheetId())), r.left() - 1, r.top() - 1,
                                                  r.right() - 1, r.bottom() - 1);
            chart->setRanges(officeSequence<table::CellRangeAddress>({address}));
            Reference<chart::XChartDocument> chartDoc(
                Reference<document::XEmbeddedObjectSupplier>(chart, UNO_QUERY_THROW)->getEmbeddedObject(), UNO_QUERY_THROW);
            Reference<beans::XPropertySet>(chartDoc->getDiagram(), UNO_QUERY_THROW)
                ->setPropertyValue(OUString("DataRowSource"),
                                   Any(seriesInRows ? chart::ChartDataRowSource_ROWS : chart::ChartDataRowSource_COLUMNS));
        });
    }

private:
    std::shared_ptr<CalcBook> m_book;
    int m_sheetId;
};

// The workbook handed to callers, which also acts as CalcLayoutBuilder; destroying it closes the
// document.
class CalcWorkbook : public Workbook, public CalcLayoutBuilder {
public:
    explicit CalcWorkbook(std::shared_ptr<CalcBook> book) : m_book(std::move(book)) {}
    ~CalcWorkbook() override { m_book->closeDocument(); }

    template<typename F> void guard(F f) { officeGuard(m_book->office, f); }
    // Throws once doc no longer holds a document, as after close(); sheet() and sheetCount() make
    // no such check.
    void checkOpen() const
    {
        if (!m_book->doc.is())
            throw Exception(QCoreApplication::translate("CalcSpreadsheet", "Книга уже закрыта"));
    }
    // position is 1-based, from 1 to sheetIds.size().
    void checkPosition(int position) const
    {
        if (position < 1 || position > m_book->sheetIds.size())
            throw Exception(QCoreApplication::translate("CalcSpreadsheet", "Нет листа с номером %1").arg(position));
    }

    int sheetCount() override { return m_book->sheetIds.size(); }
    std::unique_ptr<Worksheet> sheet(int position) override
    {
        checkPosition(position);
        return std::make_unique<CalcSheet>(m_book, m_book->sheetIds[position - 1]);
    }
    // Appends a sheet at the end under a name freeSheetName picks against sheetNames. It then
    // rebuilds the ids and names, so sheet(sheetCount()) is the new sheet.
    std::unique_ptr<Worksheet> addSheet() override
    {
        checkOpen();
        guard([&] {
            m_book->flush();
            m_book->sheets()->insertNewByName(toOU(freeSheetName(m_book->sheetNames, QString())), sal_Int16(m_book->sheetIds.size()));
            m_book->syncSheets();
        });
        return sheet(sheetCount());
    }
    // Copies the sheet at position to just after afterPosition (both 1-based) and returns the
    // copy, which sits at afterPosition + 1.
    std::unique_ptr<Worksheet> copySheet(int position, int afterPosition) override
    {
        checkOpen();
        checkPosition(position);
        checkPosition(afterPosition);
        guard([&] {
            m_book->flush();
            const QString from = m_book->sheetNames[position - 1];
            // copyByName inserts at 0-based index afterPosition, which is just after the 1-based
            // sheet afterPosition.
            m_book->sheets()->copyByName(toOU(from), toOU(freeSheetName(m_book->sheetNames, from)), sal_Int16(afterPosition));
            m_book->syncSheets();
        });
        // The copy's merges are the original's.
        const int copyId = m_book->sheetIds[afterPosition];
        // The copy shifts the original when the original stood at or after index afterPosition.
        // Copying position 3 after position 1 puts the copy at index 1 and moves the original from
        // index 2 to 3, hence sheetIds[position]. Copying 1 after 3 leaves the original at index
        // 0.
        m_book->merges[copyId] = m_book->merges.value(m_book->sheetIds[position < afterPosition + 1 ? position - 1 : position]);
        return sheet(afterPosition + 1);
    }
    // Drops the sheet's pending cells, formats and queued merge operations before the flush, so
    // nothing is written to a sheet about to go. It then removes the sheet by its cached name and
    // forgets its merges.
    void deleteSheet(int position) override
    {
        checkOpen();
        checkPosition(position);
        const int id = m_book->sheetIds[position - 1];
        m_book->cells.removeIf([&](auto it) { return int(it.key() >> 40) == id; });
        m_book->formats.removeIf([&](auto it) { return int(it.key() >> 40) == id; });
        m_book->mergeOps.removeIf([&](const CalcBook::MergeOp &op) { return op.sheetId == id; });
        guard([&] {
            m_book->flush();
            // The sheet is removed by its cached name, so sheetNames has to match the office;
            // syncSheets then rebuilds the ids and names.
            m_book->sheets()->removeByName(toOU(m_book->sheetNames[position - 1]));
            m_book->syncSheets();
        });
        m_book->merges.remove(id);
    }
    // Returns null when the name doesn't exist, doesn't refer to cells, or lies on a sheet index
    // outside the book's sheets. Otherwise the 0-based address is turned 1-based: columns 1–2 and
    // rows 1–4 give QRect(2, 2, 2, 4).
    std::unique_ptr<SheetRange> namedRange(const QString &name) override
    {
        checkOpen();
        std::unique_ptr<SheetRange> result;
        guard([&] {
            m_book->flush();
            Reference<beans::XPropertySet> props(m_book->doc, UNO_QUERY_THROW);
            Reference<container::XNameAccess> names(props->getPropertyValue(OUString("NamedRanges")), UNO_QUERY_THROW);
            if (!names->hasByName(toOU(name)))
                return;
            Reference<sheet::XCellRangeReferrer> referrer(names->getByName(toOU(name)), UNO_QUERY);
            if (!referrer.is())
                return;
            Reference<table::XCellRange> cells = referrer->getReferredCells();
            if (!cells.is())
                return;
            const table::CellRangeAddress a = Reference<sheet::XCellRangeAddressable>(cells, UNO_QUERY_THROW)->getRangeAddress();
            if (a.Sheet < 0 || a.Sheet >= m_book->sheetIds.size())
                return;
            result = std::make_unique<CalcRange>(m_book, m_book->sheetIds[a.Sheet],
                                                 QRect(a.StartColumn + 1, a.StartRow + 1, a.EndColumn - a.StartColumn + 1,
                                                       a.EndRow - a.StartRow + 1));
        });
        return result;
    }
    // Finds the view's active sheet by name in sheetNames. With no view, or a name not found
    // (indexOf's -1 gives 0), it falls back to position 1.
    std::unique_ptr<Worksheet> activeSheet() override
    {
        checkOpen();
        int position = 1;
        guard([&] {
            m_book->flush();
            Reference<frame::XModel> model(m_book->doc, UNO_QUERY_THROW);
            Reference<sheet::XSpreadsheetView> view(model->getCurrentController(), UNO_QUERY);
            if (view.is()) {
                const QString name = fromOU(Reference<container::XNamed>(view->getActiveSheet(), UNO_QUERY_THROW)->getName());
                position = std::max(1, int(m_book->sheetNames.indexOf(name)) + 1);
            }
        });
        return sheet(position);
    }

    // Finds "Library.Module.Macro" for a macro name of one, two or three parts among the workbook's
    // Basic libraries (a layout's VBA modules are imported into one of them).
    QString resolveMacro(const QString &name)
    {
        // A name of three or more parts is taken as already complete. With two parts, the first
        // must equal a module name, ignoring case. With one part, every module is searched.
        const QStringList parts = name.split(u'.');
        if (parts.size() >= 3)
            return name;
        Reference<beans::XPropertySet> props(m_book->doc, UNO_QUERY_THROW);
        Reference<script::XLibraryContainer> libraries(props->getPropertyValue(OUString("BasicLibraries")), UNO_QUERY_THROW);
        Reference<container::XNameAccess> libraryNames(libraries, UNO_QUERY_THROW);
        const QString macro = parts.last();
        // Matches a line declaring the macro as Sub or Function, optionally Public or Private,
        // ignoring case; \b keeps "Run" from matching "RunAll".
        const QRegularExpression declared(
            QStringLiteral("^\\s*(?:public\\s+|private\\s+)?(?:sub|function)\\s+%1\\b").arg(QRegularExpression::escape(macro)),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
        for (const OUString &library : libraryNames->getElementNames()) {
            // A library is loaded before its modules are listed and read.
            libraries->loadLibrary(library);
            Reference<container::XNameAccess> modules(libraryNames->getByName(library), UNO_QUERY);
            if (!modules.is())
                continue;
            for (const OUString &module : modules->getElementNames()) {
                if (parts.size() == 2 && fromOU(module).compare(parts[0], Qt::CaseInsensitive) != 0)
                    continue;
                OUString source;
                modules->getByName(module) >>= source;
                // The first module that declares the macro wins, in the order the office lists
                // libraries and modules.
                if (declared.match(fromOU(source)).hasMatch())
                    return QStringLiteral("%1.%2.%3").arg(fromOU(library), fromOU(module), macro);
            }
        }
        throw Exception(QCoreApplication::translate("CalcSpreadsheet", "Макрос \"%1\" не найден в книге").arg(name));
    }
    // Flushes, resolves the name to Library.Module.Macro, then invokes it with no arguments
    // through the document's script provider, as Basic stored in the document.
    void runMacro(const QString &name) override
    {
        checkOpen();
        guard([&] {
            m_book->flush();
            const QString full = resolveMacro(name);
            Reference<script::provider::XScriptProvider> provider =
                Reference<script::provider::XScriptProviderSupplier>(m_book->doc, UNO_QUERY_THROW)->getScriptProvider();
            Reference<script::provider::XScript> script = provider->getScript(
                toOU(QStringLiteral("vnd.sun.star.script:%1?language=Basic&location=document").arg(full)));
            Sequence<sal_Int16> outIndex;
            Sequence<Any> out;
            script->invoke(Sequence<Any>(), outIndex, out);
            // A macro may add, rename or remove sheets.
            m_book->syncSheets();
        });
    }
    // Only xls and ods layouts save in their own format; any other suffix saves as xlsx, including
    // xlsm, templates and a new book's empty suffix.
    QString fileFormat() override
    {
        return m_book->layoutSuffix == QLatin1String("xls") || m_book->layoutSuffix == QLatin1String("ods") ? m_book->layoutSuffix
                                                                                                          : QStringLiteral("xlsx");
    }
    // An empty format takes fileFormat(); any other is lowercased, and a value other than xls or
    // ods selects the xlsx filter. Overwrite replaces an existing file.
    void saveAs(const QString &path, const QString &format) override
    {
        checkOpen();
        const QString f = format.isEmpty() ? fileFormat() : format.toLower();
        const char *filter = f == QLatin1String("xls") ? "MS Excel 97" : f == QLatin1String("ods") ? "calc8" : "Calc MS Excel 2007 XML";
        guard([&] {
            m_book->flush();
            // storeToURL writes a copy: the document's own URL, which location() reports, stays as
            // it was.
            Reference<frame::XStorable>(m_book->doc, UNO_QUERY_THROW)
                ->storeToURL(toOU(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()),
                             officeSequence<beans::PropertyValue>({officeProperty("FilterName", Any(OUString::createFromAscii(filter))),
                                                            officeProperty("Overwrite", Any(true))}));
        });
    }
    void print(const QString &printerName, const QString &file) override
    {
        checkOpen();
        guard([&] {
            m_book->flush();
            calcPrint(m_book->doc, printerName, file);
        });
    }
    // Static so that printTextDocument can print any loaded document. An empty printerName keeps
    // the document's printer, and a non-empty file sends the output to that file. Wait makes print
    // return only once printing is done.
    static void calcPrint(const Reference<uno::XInterface> &doc, const QString &printerName, const QString &file)
    {
        Reference<view::XPrintable> printable(doc, UNO_QUERY_THROW);
        if (!printerName.isEmpty())
            printable->setPrinter(officeSequence<beans::PropertyValue>({officeProperty("Name", Any(toOU(printerName)))}));
        Sequence<beans::PropertyValue> options = officeSequence<beans::PropertyValue>({officeProperty("Wait", Any(true))});
        if (!file.isEmpty()) {
            options = officeSequence<beans::PropertyValue>({
                officeProperty("Wait", Any(true)),
                officeProperty("FileName", Any(toOU(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString())))});
        }
        printable->print(options);
    }
    // Closes the document; afterwards every call that runs checkOpen throws.
    void close() override { m_book->closeDocument(); }

    // position is 1-based. The parsed corner and size are written as an absolute reference: r 2, c
    // 2, rows 4, cols 2 on sheet "Data" give "$'Data'.$B$2:$C$5". The base address given to
    // addNewByName is A1 of that sheet.
    void addNamedRange(const QString &name, int position, const QString &address) override
    {
        checkPosition(position);
        int r, c, rows, cols;
        if (!sheetaddress::parse(address, r, c, rows, cols))
            throw Exception(QCoreApplication::translate("CalcSpreadsheet", "Неверный адрес диапазона: %1").arg(address));
        guard([&] {
            m_book->flush();
            const QString content = QStringLiteral("$'%1'.$%2$%3:$%4$%5")
                                        .arg(m_book->sheetNames[position - 1], sheetaddress::columnLetters(c))
                                        .arg(r)
                                        .arg(sheetaddress::columnLetters(c + cols - 1))
                                        .arg(r + rows - 1);
            Reference<beans::XPropertySet> props(m_book->doc, UNO_QUERY_THROW);
            Reference<sheet::XNamedRanges> names(props->getPropertyValue(OUString("NamedRanges")), UNO_QUERY_THROW);
            names->addNewByName(toOU(name), toOU(content), table::CellAddress(sal_Int16(position - 1), 0, 0), 0);
        });
    }
    // The chart's place and size come from the anchor cells' Position and Size. source becomes a
    // 0-based data address: sr 2, sc 2, srows 4, scols 3 give columns 1–3 and rows 1–4. The chart
    // is named Chart<n+1> for n existing charts and has no column or row headers.
    void addChart(int position, const QString &anchor, const QString &source) override
    {
        checkPosition(position);
        int r, c, rows, cols, sr, sc, srows, scols;
        if (!sheetaddress::parse(anchor, r, c, rows, cols) || !sheetaddress::parse(source, sr, sc, srows, scols))
            throw Exception(QCoreApplication::translate("CalcSpreadsheet", "Неверный адрес диапазона: %1").arg(anchor + u' ' + source));
        guard([&] {
            m_book->flush();
            Reference<sheet::XSpreadsheet> sheet = m_book->sheetById(m_book->sheetIds[position - 1]);
            Reference<table::XTableCharts> charts = Reference<table::XTableChartsSupplier>(sheet, UNO_QUERY_THROW)->getCharts();
            // Placed by the anchor cells' position and size.
            Reference<beans::XPropertySet> anchorCells(
                m_book->cellRange(m_book->sheetIds[position - 1], QRect(c, r, cols, rows)), UNO_QUERY_THROW);
            awt::Point pos;
            awt::Size size;
            anchorCells->getPropertyValue(OUString("Position")) >>= pos;
            anchorCells->getPropertyValue(OUString("Size")) >>= size;
            const table::CellRangeAddress data(sal_Int16(position - 1), sc - 1, sr - 1, sc + scols - 2, sr + srows - 2);
            const QString name = QStringLiteral("Chart%1").arg(Reference<container::XIndexAccess>(charts, UNO_QUERY_THROW)->getCount() + 1);
            charts->addNewByName(toOU(name), awt::Rectangle(pos.X, pos.Y, size.Width, size.Height),
                                 officeSequence<table::CellRangeAddress>({data}), false, false);
        });
    }
    // Stores source as the text of a module in the Standard Basic library, creating the library
    // when it's missing and loading it first. A module of the same name is replaced. This method
    // neither flushes nor runs checkOpen.
    void addBasicModule(const QString &module, const QString &source) override
    {
        guard([&] {
            Reference<beans::XPropertySet> props(m_book->doc, UNO_QUERY_THROW);
            Reference<script::XLibraryContainer> libraries(props->getPropertyValue(OUString("BasicLibraries")), UNO_QUERY_THROW);
            if (!Reference<container::XNameAccess>(libraries, UNO_QUERY_THROW)->hasByName(OUString("Standard")))
                libraries->createLibrary(OUString("Standard"));
            libraries->loadLibrary(OUString("Standard"));
            Reference<container::XNameContainer> modules(
                Reference<container::XNameAccess>(libraries, UNO_QUERY_THROW)->getByName(OUString("Standard")), UNO_QUERY_THROW);
            if (modules->hasByName(toOU(module)))
                modules->replaceByName(toOU(module), Any(toOU(source)));
            else
                modules->insertByName(toOU(module), Any(toOU(source)));
        });
    }

    // The document's URL as a local path; a document with an empty URL gives an empty string.
    QString location() override
    {
        checkOpen();
        QString url;
        guard([&] { url = fromOU(Reference<frame::XModel>(m_book->doc, UNO_QUERY_THROW)->getURL()); });
        return url.isEmpty() ? QString() : QUrl(url).toLocalFile();
    }

private:
    std::shared_ptr<CalcBook> m_book;
};

} // namespace

namespace {

// The import filter of the office for a layout's suffix; empty for a suffix it has none for.
QString calcImportFilter(const QString &suffix)
{
    static const QHash<QString, QString> filters{
        {QStringLiteral("xls"), QStringLiteral("MS Excel 97")},
        {QStringLiteral("xlt"), QStringLiteral("MS Excel 97 Vorlage/Template")},
        {QStringLiteral("xlsx"), QStringLiteral("Calc MS Excel 2007 XML")},
        {QStringLiteral("xlsm"), QStringLiteral("Calc MS Excel 2007 VBA XML")},
        {QStringLiteral("xltx"), QStringLiteral("Calc MS Excel 2007 XML Template")},
        {QStringLiteral("ods"), QStringLiteral("calc8")},
        {QStringLiteral("ots"), QStringLiteral("calc8_template")},
    };
    // An unknown suffix gives an empty filter, which newWorkbook then passes to load as it is.
    return filters.value(suffix);
}

// Whether a file of the binary Excel formats holds a compound-file container whose sector tables lie
// within the file. The office reads a damaged container as an empty book without a word.
bool calcCompoundFileIntact(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The 512-byte header must be there and begin with the container's signature.
    const QByteArray header = file.read(512);
    if (header.size() < 512 || !header.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return false;
    // Reads the little-endian 32-bit number at offset at of the header.
    const auto number = [&](int at) {
        const auto *p = reinterpret_cast<const uchar *>(header.constData() + at);
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    };
    // The sector shift is read at 0x1E; only 9 and 12 are accepted, that is 512- and 4096-byte
    // sectors.
    const int shift = uchar(header[0x1E]) | uchar(header[0x1F]) << 8;
    if (shift != 9 && shift != 12)
        return false;
    // Counts the sectors after the header: a 5120-byte file with shift 9 has 10 - 1 = 9 sectors,
    // numbered 0 to 8, so every sector number checked must be below 9.
    const qint64 sectors = file.size() / (qint64(1) << shift) - 1;
    const quint32 fatSectors = number(0x2C);
    // The count of FAT sectors sits at 0x2C and the first directory sector at 0x30. A zero count,
    // a file with no sectors after the header, or a directory sector past the end fails.
    if (fatSectors == 0 || sectors <= 0 || number(0x30) >= quint64(sectors))
        return false;
    // The header lists at most 109 FAT sector numbers from 0x4C; each one in use must point inside
    // the file.
    for (quint32 i = 0; i < std::min<quint32>(fatSectors, 109); ++i) {
        if (number(0x4C + int(i) * 4) >= quint64(sectors))
            return false;
    }
    return true;
}

// The import filter the office read a document with.
QString calcLoadedFilter(const Reference<lang::XComponent> &component)
{
    // Scans the model's load arguments for FilterName; a component that isn't a model, or one
    // without that argument, gives an empty string.
    const Reference<frame::XModel> model(component, UNO_QUERY);
    if (!model.is())
        return QString();
    const Sequence<beans::PropertyValue> args = model->getArgs();
    for (const beans::PropertyValue &arg : args) {
        OUString name;
        if (arg.Name == "FilterName" && (arg.Value >>= name))
            return fromOU(name);
    }
    return QString();
}

} // namespace

// An empty layoutPath creates a new spreadsheet from the office's factory URL. Otherwise the
// layout must exist and is opened with the filter its suffix names. It ends with notABook on any
// of these: a damaged xls or xlt container, an I/O or argument error from load, a component that
// gives no doc, or a different filter used.
std::unique_ptr<Workbook> CalcOfficeEngine::newWorkbook(const QString &layoutPath)
{
    auto book = std::make_shared<CalcBook>(m_office);
    if (!layoutPath.isEmpty() && !QFileInfo::exists(layoutPath))
        throw Exception(QCoreApplication::translate("CalcSpreadsheet", "Не найден файл макета %1").arg(layoutPath));
    const auto notABook = [&] {
        return Exception(QCoreApplication::translate("CalcSpreadsheet", "Файл %1 не является книгой электронной таблицы")
                             .arg(QDir::toNativeSeparators(layoutPath)));
    };
    officeGuard(m_office, [&] {
        const QString url = layoutPath.isEmpty() ? QStringLiteral("private:factory/scalc")
                                                 : QUrl::fromLocalFile(QFileInfo(layoutPath).absoluteFilePath()).toString();
        // A layout is read with the filter its suffix names: the office would otherwise take a file of
        // any other kind (a text, a damaged book) as a sheet of its own making.
        const QString suffix = QFileInfo(layoutPath).suffix().toLower();
        const QString filter = layoutPath.isEmpty() ? QString() : calcImportFilter(suffix);
        if ((suffix == QLatin1String("xls") || suffix == QLatin1String("xlt")) && !calcCompoundFileIntact(layoutPath))
            throw notABook();
        try {
            book->component = m_office.load(url, !layoutPath.isEmpty(), false, filter);
        } catch (const io::IOException &) {
            throw notABook();
        } catch (const lang::IllegalArgumentException &) {
            throw notABook();
        }
        book->doc.set(book->component, UNO_QUERY);
        // Comparing the filter actually used with the requested one catches a file the office
        // opened through another filter; the opened document is closed before throwing.
        if (!book->doc.is() || (!filter.isEmpty() && calcLoadedFilter(book->component) != filter)) {
            book->closeDocument();
            throw notABook();
        }
        // The suffix is kept lowercased for fileFormat(); it is empty for a new book.
        book->layoutSuffix = QFileInfo(layoutPath).suffix().toLower();
        // Fills sheetIds and sheetNames from the document before any sheet or range object uses
        // them.
        book->syncSheets();
    });
    // From here on, the CalcBook is shared by the workbook and by every sheet and range it hands
    // out.
    return std::make_unique<CalcWorkbook>(book);
}

// Loads any document the office can open, prints it with calcPrint and closes it, on failure as
// well as on success.
void CalcOfficeEngine::printTextDocument(const QString &path, const QString &printerName, const QString &file)
{
    officeGuard(m_office, [&] {
        CalcBook book(m_office);
        book.component = m_office.load(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(), false, true);
        try {
            CalcWorkbook::calcPrint(book.component, printerName, file);
        } catch (...) {
            book.closeDocument();
            throw;
        }
        book.closeDocument();
    });
}

} // namespace qv
