/*
 * Wraps an office spreadsheet document behind the Workbook, Worksheet and SheetRange interfaces,
 * and reads saved files back into plain WorkbookState data. CalcBook holds the loaded document and
 * buffers cell contents, formats and merges under a single key per cell, made from sheet id, row
 * and column. Its flush sends them as few rectangular office calls as it can. CalcRange, CalcSheet
 * and CalcWorkbook share one CalcBook through shared_ptr. Writes only fill its buffers; reads,
 * structural changes, saving, printing and macros flush first, so the office always sees every
 * earlier write. Sheets are held by local ids that syncSheets maps to document positions by sheet
 * name, and every sheet operation checks that its id still exists.
 */
#include "platform/office/calcoffice.h"
#include "platform/office/calcspreadsheet.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRect>
#include <QRegularExpression>
#include <QUrl>

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/Rectangle.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/chart/ChartDataRowSource.hpp>
#include <com/sun/star/chart/XChartDocument.hpp>
#include <com/sun/star/chart/XDiagram.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XEmbeddedObjectSupplier.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/script/XLibraryContainer.hpp>
#include <com/sun/star/script/provider/XScript.hpp>
#include <com/sun/star/script/provider/XScriptProvider.hpp>
#include <com/sun/star/script/provider/XScriptProviderSupplier.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XCellRangeReferrer.hpp>
#include <com/sun/star/sheet/XNamedRange.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/BorderLine.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/CellVertJustify2.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableChart.hpp>
#include <com/sun/star/table/XTableCharts.hpp>
#include <com/sun/star/table/XTableChartsSupplier.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XMergeable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <com/sun/star/view/XPrintable.hpp>

#include <map>

using namespace ::com::sun::star;
using ::com::sun::star::uno::Any;
using ::com::sun::star::uno::Reference;
using ::com::sun::star::uno::Sequence;
using ::com::sun::star::uno::UNO_QUERY;
using ::com::sun::star::uno::UNO_QUERY_THROW;

namespace qv {

namespace {

// Looks the message up in the translation context "CalcSpreadsheet", the same context
// calcspreadsheet.cpp uses for its own messages.
QString calcText(const char *text)
{
    return QCoreApplication::translate("CalcSpreadsheet", text);
}

// Excel writes "," between arguments; the office's API syntax ";". Quoted texts stay as they are.
QString calcSwapSeparators(const QString &formula, QChar from, QChar to)
{
    // Walks a copy one character at a time, and each double quote flips the quoted state. A
    // doubled quote inside a text therefore flips it twice and stays quoted. Example:
    // =IF(A1,"a,b",2) with ',' to ';' gives =IF(A1;"a,b";2). Writes pass ',' to ';' and reads pass
    // ';' to ','.
    QString out = formula;
    bool quoted = false;
    for (QChar &ch : out) {
        if (ch == u'"')
            quoted = !quoted;
        else if (!quoted && ch == from)
            ch = to;
    }
    return out;
}

Any calcValueAny(const QVariant &value)
{
    // Only a result of type double goes to the office as a number; every other result is sent as
    // its toString() text.
    const QVariant v = sheetCellValue(value);
    if (v.typeId() == QMetaType::Double)
        return Any(v.toDouble());
    return Any(toOU(v.toString()));
}

table::CellHoriJustify calcHoriJustify(int xlAlign)
{
    // CenterAcrossSelection becomes plain centring and Distributed becomes block justification.
    // calcXlHorizontal maps these back to Center and Justify, so they do not survive a write and
    // read. General and any unknown value give STANDARD.
    switch (xlAlign) {
    case xl::Left: return table::CellHoriJustify_LEFT;
    case xl::Center:
    case xl::CenterAcrossSelection: return table::CellHoriJustify_CENTER;
    case xl::Right: return table::CellHoriJustify_RIGHT;
    case xl::Fill: return table::CellHoriJustify_REPEAT;
    case xl::Justify:
    case xl::Distributed: return table::CellHoriJustify_BLOCK;
    default: return table::CellHoriJustify_STANDARD;
    }
}

int calcXlHorizontal(table::CellHoriJustify j)
{
    switch (j) {
    case table::CellHoriJustify_LEFT: return xl::Left;
    case table::CellHoriJustify_CENTER: return xl::Center;
    case table::CellHoriJustify_RIGHT: return xl::Right;
    case table::CellHoriJustify_REPEAT: return xl::Fill;
    case table::CellHoriJustify_BLOCK: return xl::Justify;
    default: return xl::General;
    }
}

// The result is a CellVertJustify2 constant, which flushFormats writes as the VertJustify
// property; everything other than Top, Center, Justify and Distributed lands at the bottom.
sal_Int32 calcVertJustify(int xlAlign)
{
    switch (xlAlign) {
    // Justified lines spread over the cell's height; Excel 97 files keep no such value of the office's,
    // so they start at the top.
    case xl::Top:
    case xl::Justify:
    case xl::Distributed: return table::CellVertJustify2::TOP;
    case xl::Center: return table::CellVertJustify2::CENTER;
    default: return table::CellVertJustify2::BOTTOM;
    }
}

// BLOCK, which calcVertJustify never writes, still reads as Justify for files made elsewhere;
// STANDARD and every other value read as Bottom.
int calcXlVertical(sal_Int32 j)
{
    switch (j) {
    case table::CellVertJustify2::TOP: return xl::Top;
    case table::CellVertJustify2::CENTER: return xl::Center;
    case table::CellVertJustify2::BLOCK: return xl::Justify;
    default: return xl::Bottom;
    }
}

// A black single line of outer width 26 (BorderLine widths are in 1/100 mm) when on, and all
// widths 0 when off. calcReadSheet counts any nonzero outer or inner width as a border, so an off
// line reads back as none.
table::BorderLine calcBorderLine(bool on)
{
    table::BorderLine line;
    line.Color = 0;
    line.InnerLineWidth = 0;
    line.OuterLineWidth = on ? 26 : 0;
    line.LineDistance = 0;
    return line;
}

// Settings waiting to be written to one cell; unset fields leave the cell's own.
struct CalcPendingFormat {
    // Bits of set that tell which of the fields below carry a value to write. A field whose bit is
    // clear keeps its default and is not sent. Borders have no bit: each side's -1 marks it unset.
    enum : unsigned { NumberFormat = 1, Hori = 2, Vert = 4, Wrap = 8, Size = 16, Name = 32, Bold = 64, Italic = 128, Underline = 256 };
    unsigned set = 0;
    sal_Int32 numberFormat = 0;
    int hori = 0;
    int vert = 0;
    bool wrap = false;
    double size = 0;
    QString name;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    qint8 border[4] = {-1, -1, -1, -1}; // left, top, right, bottom: -1 unset, 0 none, 1 continuous

    // Compares every field, unset ones too. Unset fields keep their defaults, so two formats that
    // set the same things to the same values compare equal, and calcRectangles can join
    // neighbouring cells into one property write.
    bool operator==(const CalcPendingFormat &o) const
    {
        return set == o.set && numberFormat == o.numberFormat && hori == o.hori && vert == o.vert && wrap == o.wrap
               && size == o.size && name == o.name && bold == o.bold && italic == o.italic && underline == o.underline
               && std::equal(border, border + 4, o.border);
    }
};

// One buffered cell write. With formula true, text goes out through setFormulaArray; with formula
// false, value goes out through setDataArray. The member not used stays empty.
struct CalcPendingCell {
    bool formula = false;
    Any value;
    QString text;
};

// Packs a cell into one hash key: sheet id from bit 40 up, row in bits 16 to 39, column in bits 0
// to 15. Example: sheet 2, row 3, column 5 gives (2<<40)|(3<<16)|5 = 2199023452165. Sorting keys
// orders cells by sheet, then row, then column. Rows must stay below 2^24 and columns below 2^16
// to keep to their fields.
quint64 calcCellKey(int sheetId, int row, int column)
{
    return (quint64(sheetId) << 40) | (quint64(row) << 16) | quint64(column);
}

// Runs of equal items along each row, joined down the rows into rectangles; Items maps cell keys of
// one sheet to values compared with ==.
template<typename T>
QList<QPair<QRect, T>> calcRectangles(const QHash<quint64, T> &items, int sheetId)
{
    // Collects only this sheet's entries as pointers into the hash, then sorts them so that cells
    // arrive row by row and left to right within a row.
    std::vector<std::pair<quint64, const T *>> sorted;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (int(it.key() >> 40) == sheetId)
            sorted.emplace_back(it.key(), &it.value());
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QPair<QRect, T>> done;
    QList<QPair<QRect, T>> open; // rectangles that may still grow downwards
    int openRow = -1;
    QList<QPair<QRect, T>> rowRuns;
    // Ends the current row. A run of rowRuns that has the same columns and value as an open
    // rectangle ending on the row above extends that rectangle down by one row. Runs that match
    // nothing start new open rectangles. Open rectangles that no run extended cannot grow any more
    // and go to done.
    auto closeRow = [&]() {
        QList<QPair<QRect, T>> next;
        for (auto &run : rowRuns) {
            bool joined = false;
            for (int i = 0; i < open.size(); ++i) {
                QRect &r = open[i].first;
                if (r.left() == run.first.left() && r.right() == run.first.right() && r.bottom() + 1 == run.first.top()
                    && open[i].second == run.second) {
                    r.setBottom(run.first.top());
                    next.append(open.takeAt(i));
                    joined = true;
                    break;
                }
            }
            if (!joined)
                next.append(run);
        }
        done.append(open);
        open = next;
        rowRuns.clear();
    };
    // Example: equal values at B2, C2, B3, C3 and D3 give the run B2:C2 on row 2, then B3:C3 and
    // D3 on row 3. Closing row 3 extends B2:C2 to B2:C3 and opens D3:D3, so the result is two
    // rectangles.
    for (const auto &[key, value] : sorted) {
        const int row = int((key >> 16) & 0xFFFFFF), column = int(key & 0xFFFF);
        if (row != openRow) {
            // A skipped row means nothing open can grow further, so the last row is closed and
            // everything still open is finished at once.
            if (openRow != -1 && row != openRow + 1) {
                closeRow();
                done.append(open);
                open.clear();
            } else if (openRow != -1) {
                closeRow();
            }
            openRow = row;
        }
        // A cell joins the row's last run when it sits in the next column and its value equals
        // that run's. QRect(column, row, 1, 1) puts the column in x and the row in y, as
        // everywhere in this code.
        if (!rowRuns.isEmpty() && rowRuns.last().first.right() + 1 == column && rowRuns.last().second == *value)
            rowRuns.last().first.setRight(column);
        else
            rowRuns.append({QRect(column, row, 1, 1), *value});
    }
    // The final row is closed and whatever is still open is finished; with no items for the sheet
    // the result is empty.
    closeRow();
    done.append(open);
    return done;
}

struct CalcBook;

// A workbook as the office holds it, with the writes not yet sent. Sheets carry local ids so that
// ranges keep to their sheet while sheets are added, copied and deleted around it.
struct CalcBook {
    CalcOffice &office;
    Reference<lang::XComponent> component;
    Reference<sheet::XSpreadsheetDocument> doc;
    QString layoutSuffix;
    // Local ids of the sheets in document order, parallel to sheetNames: index i holds the id and
    // name of the sheet at 1-based position i+1.
    QList<int> sheetIds;
    QStringList sheetNames;
    // Ids only ever count up from 1 and are never reused, so a range left over from a deleted
    // sheet cannot land on a sheet added later.
    int nextSheetId = 1;
    QHash<int, QList<QRect>> merges; // merged areas made by this object, per sheet id
    // Buffered cell writes and formats under calcCellKey keys. A later write to the same cell
    // replaces the earlier one, while format settings accumulate in the entry they find.
    QHash<quint64, CalcPendingCell> cells;
    QHash<quint64, CalcPendingFormat> formats;
    struct MergeOp { int sheetId; QRect rect; bool merge; };
    // Merges and unmerges in the order they were asked for; flush replays them in that order
    // before any cell or format.
    QList<MergeOp> mergeOps;
    // Format codes already resolved to this document's number format keys.
    QHash<QString, sal_Int32> numberFormatKeys;

    explicit CalcBook(CalcOffice &o) : office(o) {}

    Reference<sheet::XSpreadsheets> sheets() const { return doc->getSheets(); }
    // The same sheets container seen through index access, for lookups by position.
    Reference<container::XIndexAccess> sheetIndex() const { return Reference<container::XIndexAccess>(doc->getSheets(), UNO_QUERY_THROW); }

    // Rebuilds the id list from the document's sheet names. A name that was known keeps its id,
    // any other name gets a fresh id, and ids of sheets no longer present drop out. A sheet
    // renamed by any other means than CalcSheet::setName therefore shows up under a new id.
    void syncSheets()
    {
        const QStringList old = sheetNames;
        const QList<int> oldIds = sheetIds;
        sheetNames.clear();
        sheetIds.clear();
        const Sequence<OUString> names = sheets()->getElementNames();
        for (const OUString &n : names) {
            const QString name = fromOU(n);
            const int i = old.indexOf(name);
            sheetNames.append(name);
            sheetIds.append(i >= 0 ? oldIds[i] : nextSheetId++);
        }
    }
    // Turns an id into a 0-based position. Sheet operations call it first, so one on a sheet
    // deleted from the book throws with a message and cannot reach another sheet.
    int position(int sheetId) const
    {
        const int i = sheetIds.indexOf(sheetId);
        if (i < 0)
            throw Exception(calcText("Лист удален из книги"));
        return i;
    }
    // Looks the sheet up by its current position, so an id keeps finding its sheet after others
    // are inserted or removed.
    Reference<sheet::XSpreadsheet> sheetById(int sheetId) const
    {
        return Reference<sheet::XSpreadsheet>(sheetIndex()->getByIndex(position(sheetId)), UNO_QUERY_THROW);
    }
    // Ranges hold 1-based rows and columns while the office counts from 0, hence the -1 on each
    // side; getCellRangeByPosition takes the column before the row.
    Reference<table::XCellRange> cellRange(int sheetId, const QRect &r) const
    {
        return Reference<table::XCellRange>(sheetById(sheetId), UNO_QUERY_THROW)
            ->getCellRangeByPosition(r.left() - 1, r.top() - 1, r.right() - 1, r.bottom() - 1);
    }
    // Resolves each code once per book. queryKey gives -1 when the document has no such format
    // yet, and addNew then creates it.
    sal_Int32 numberFormatKey(const QString &code)
    {
        const auto it = numberFormatKeys.constFind(code);
        if (it != numberFormatKeys.cend())
            return *it;
        Reference<util::XNumberFormatsSupplier> supplier(doc, UNO_QUERY_THROW);
        Reference<util::XNumberFormats> formats = supplier->getNumberFormats();
        // Excel's codes are English (US) ones: "." decimal separator, "," thousands.
        const lang::Locale english(OUString("en"), OUString("US"), OUString());
        sal_Int32 key = formats->queryKey(toOU(code), english, false);
        if (key == -1)
            key = formats->addNew(toOU(code), english);
        numberFormatKeys.insert(code, key);
        return key;
    }
    // Only merges made through this object are known here; an empty QRect means no such merge
    // covers the cell.
    QRect mergeCovering(int sheetId, int row, int column) const
    {
        for (const QRect &m : merges.value(sheetId)) {
            if (m.contains(column, row))
                return m;
        }
        return {};
    }

    // Sends every buffered write. Merges go first, so values land in the areas as they will stand;
    // then each sheet in document order gets its contents and then its formats. mergeOps are
    // cleared once replayed, but cells and formats only after every sheet is done, so they stay
    // buffered if a call throws on the way.
    void flush()
    {
        if (cells.isEmpty() && formats.isEmpty() && mergeOps.isEmpty())
            return;
        for (const MergeOp &op : std::as_const(mergeOps))
            Reference<util::XMergeable>(cellRange(op.sheetId, op.rect), UNO_QUERY_THROW)->merge(op.merge);
        mergeOps.clear();
        for (int sheetId : std::as_const(sheetIds)) {
            flushCells(sheetId);
            flushFormats(sheetId);
        }
        cells.clear();
        formats.clear();
    }

    // Rectangles are built on the kind alone, not on the values. A block of adjacent value cells
    // goes out in one setDataArray call and a block of formulas in one setFormulaArray call,
    // whatever they hold.
    void flushCells(int sheetId)
    {
        struct Kind {
            bool formula;
            bool operator==(const Kind &o) const { return formula == o.formula; }
        };
        QHash<quint64, Kind> kinds;
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            if (int(it.key() >> 40) == sheetId)
                kinds.insert(it.key(), Kind{it->formula});
        }
        if (kinds.isEmpty())
            return;
        for (const auto &[rect, kind] : calcRectangles(kinds, sheetId)) {
            Reference<table::XCellRange> range = cellRange(sheetId, rect);
            if (kind.formula) {
                // Every cell of a rectangle is in cells, because the rectangle was built from its
                // keys; the outer sequence runs from top to bottom, each inner one from left to
                // right.
                Sequence<Sequence<OUString>> rows(rect.height());
                auto *rowData = rows.getArray();
                for (int y = 0; y < rect.height(); ++y) {
                    Sequence<OUString> row(rect.width());
                    auto *data = row.getArray();
                    for (int x = 0; x < rect.width(); ++x)
                        data[x] = toOU(cells.value(calcCellKey(sheetId, rect.top() + y, rect.left() + x)).text);
                    rowData[y] = row;
                }
                Reference<sheet::XCellRangeFormula>(range, UNO_QUERY_THROW)->setFormulaArray(rows);
            } else {
                Sequence<Sequence<Any>> rows(rect.height());
                auto *rowData = rows.getArray();
                for (int y = 0; y < rect.height(); ++y) {
                    Sequence<Any> row(rect.width());
                    auto *data = row.getArray();
                    for (int x = 0; x < rect.width(); ++x)
                        data[x] = cells.value(calcCellKey(sheetId, rect.top() + y, rect.left() + x)).value;
                    rowData[y] = row;
                }
                Reference<sheet::XCellRangeData>(range, UNO_QUERY_THROW)->setDataArray(rows);
            }
        }
    }

    // Each rectangle of identical pending formats becomes one setPropertyValues call on that
    // range. Properties whose bits are clear are left out, and a format with nothing set at all is
    // skipped.
    void flushFormats(int sheetId)
    {
        for (const auto &[rect, f] : calcRectangles(formats, sheetId)) {
            // std::map keeps the property names in sorted order, and names and values are copied
            // out below in that same order.
            std::map<OUString, Any> props;
            if (f.set & CalcPendingFormat::NumberFormat)
                props[OUString("NumberFormat")] <<= f.numberFormat;
            if (f.set & CalcPendingFormat::Hori)
                props[OUString("HoriJustify")] <<= calcHoriJustify(f.hori);
            if (f.set & CalcPendingFormat::Vert)
                props[OUString("VertJustify")] <<= calcVertJustify(f.vert);
            if (f.set & CalcPendingFormat::Wrap)
                props[OUString("IsTextWrapped")] <<= f.wrap;
            if (f.set & CalcPendingFormat::Size)
                props[OUString("CharHeight")] <<= float(f.size);
            if (f.set & CalcPendingFormat::Name)
                props[OUString("CharFontName")] <<= toOU(f.name);
            if (f.set & CalcPendingFormat::Bold)
                props[OUString("CharWeight")] <<= float(f.bold ? awt::FontWeight::BOLD : awt::FontWeight::NORMAL);
            if (f.set & CalcPendingFormat::Italic)
                props[OUString("CharPosture")] <<= (f.italic ? awt::FontSlant_ITALIC : awt::FontSlant_NONE);
            if (f.set & CalcPendingFormat::Underline)
                props[OUString("CharUnderline")] <<= sal_Int16(f.underline ? awt::FontUnderline::SINGLE : awt::FontUnderline::NONE);
            static const char *const borderNames[4] = {"LeftBorder", "TopBorder", "RightBorder", "BottomBorder"};
            for (int i = 0; i < 4; ++i) {
                if (f.border[i] >= 0)
                    props[OUString::createFromAscii(borderNames[i])] <<= calcBorderLine(f.border[i] == 1);
            }
            if (props.empty())
                continue;
            Sequence<OUString> names(int(props.size()));
            Sequence<Any> values(int(props.size()));
            int i = 0;
            for (const auto &[name, value] : props) {
                names.getArray()[i] = name;
                values.getArray()[i] = value;
                ++i;
            }
            Reference<beans::XMultiPropertySet>(cellRange(sheetId, rect), UNO_QUERY_THROW)->setPropertyValues(names, values);
        }
    }

    // Drops the pending writes and clears component and doc before closing. Later calls then see
    // doc empty, so checkOpen throws, and a second call returns at once. close(true) is used when
    // the component is closeable, dispose otherwise.
    void closeDocument()
    {
        cells.clear();
        formats.clear();
        mergeOps.clear();
        if (!component.is())
            return;
        Reference<lang::XComponent> c = component;
        component.clear();
        doc.clear();
        try {
            Reference<util::XCloseable> closeable(c, UNO_QUERY);
            if (closeable.is())
                closeable->close(true);
            else
                c->dispose();
        } catch (const uno::Exception &) {
            // A document the office no longer holds needs no closing.
        }
    }
};

// A rectangle of 1-based cells on one sheet of a shared CalcBook. Writes and format settings only
// fill the book's buffers. Reads, row operations and cut flush the book and then talk to the
// office. The range follows its sheet id, whatever position that sheet comes to have.
class CalcRange : public SheetRange {
public:
    CalcRange(std::shared_ptr<CalcBook> book, int sheetId, QRect rect) : m_book(std::move(book)), m_sheetId(sheetId), m_rect(rect) {}

    int sheetId() const { return m_sheetId; }
    QRect rect() const { return m_rect; }

    template<typename F> void guard(F f) { officeGuard(m_book->office, f); }

    // Checks that the sheet still exists, then hands f the pending format of every cell of the
    // range, creating empty ones where needed. Settings therefore accumulate: setting bold and
    // then a size leaves both set.
    template<typename F> void eachFormat(F f)
    {
        m_book->position(m_sheetId);
        for (int r = m_rect.top(); r <= m_rect.bottom(); ++r)
            for (int c = m_rect.left(); c <= m_rect.right(); ++c)
                f(m_book->formats[calcCellKey(m_sheetId, r, c)]);
    }

    void merge() override { mergeOp(true); }
    void unmerge() override { mergeOp(false); }
    // Merges recorded for this sheet that overlap the range are dropped before the new one is
    // added, so the list holds non-overlapping areas. A one-cell merge is ignored, but an unmerge
    // is queued for any size.
    void mergeOp(bool merge)
    {
        m_book->position(m_sheetId);
        if (merge && m_rect.width() * m_rect.height() <= 1)
            return;
        QList<QRect> &list = m_book->merges[m_sheetId];
        list.removeIf([&](const QRect &m) { return m.intersects(m_rect); });
        if (merge) {
            list.append(m_rect);
            // Merging keeps the first cell's contents only.
            for (int r = m_rect.top(); r <= m_rect.bottom(); ++r)
                for (int c = m_rect.left(); c <= m_rect.right(); ++c)
                    if (r != m_rect.top() || c != m_rect.left())
                        m_book->cells.remove(calcCellKey(m_sheetId, r, c));
        }
        // The office call waits for flush, in order with the other merge operations.
        m_book->mergeOps.append({m_sheetId, m_rect, merge});
    }
    void setNumberFormat(const QString &code) override
    {
        sal_Int32 key = 0;
        // The key lookup may add a format to the document, so it runs through guard; the resulting
        // key is then buffered for every cell.
        guard([&] { key = m_book->numberFormatKey(code); });
        eachFormat([&](CalcPendingFormat &f) { f.set |= CalcPendingFormat::NumberFormat; f.numberFormat = key; });
    }
    // Puts the same pending cell into each cell of the range. In a multi-cell range, a cell that a
    // known merge covers but does not start is skipped. Filling A1:C3 over a merged B2:C3 writes
    // B2 and leaves C2, B3 and C3 alone. A one-cell write goes through even inside a merge.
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
    void setValue(const QVariant &value) override { write(CalcPendingCell{false, calcValueAny(value), QString()}); }
    // Only text starting with '=' is a formula, and it is stored with ';' between arguments; any
    // other text is written as a value.
    void setFormula(const QString &formula) override
    {
        if (formula.startsWith(u'='))
            write(CalcPendingCell{true, Any(), calcSwapSeparators(formula, u',', u';')});
        else
            setValue(formula);
    }
    // Flushes first so that reads see every buffered write, then returns the range's top-left
    // cell.
    Reference<table::XCell> firstCell()
    {
        m_book->flush();
        return Reference<table::XCellRange>(m_book->sheetById(m_sheetId), UNO_QUERY_THROW)
            ->getCellByPosition(m_rect.left() - 1, m_rect.top() - 1);
    }
    QString text() override
    {
        QString t;
        guard([&] { t = fromOU(Reference<text::XTextRange>(firstCell(), UNO_QUERY_THROW)->getString()); });
        return t;
    }
    // An empty cell gives an invalid QVariant. A formula cell gives its result: a number when
    // FormulaResultType2 says VALUE, its shown text otherwise.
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
    QString formula() override
    {
        QString f;
        // The office's ';' separators are turned back into ',' so that the text matches what
        // setFormula takes.
        guard([&] { f = calcSwapSeparators(fromOU(firstCell()->getFormula()), u';', u','); });
        return f;
    }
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
        eachFormat([&](CalcPendingFormat &f) { f.set |= CalcPendingFormat::Underline; f.underline = on; });
    }
    // Side indices follow CalcPendingFormat::border: 0 left, 1 top, 2 right, 3 bottom. Cells left
    // of column 1 or above row 1 do not exist and are skipped, so an edge on the first row or
    // column sets only the inner cell's side.
    void setSide(int row, int column, int side, bool on)
    {
        if (row >= 1 && column >= 1)
            m_book->formats[calcCellKey(m_sheetId, row, column)].border[side] = on ? 1 : 0;
    }
    void setBorder(BorderLine line, bool on) override
    {
        m_book->position(m_sheetId);
        const QRect r = m_rect;
        // A line between two cells belongs to both: both sides are set, so that clearing it clears the
        // neighbour's side too.
        auto setH = [&](int row, int col) { setSide(row - 1, col, 3, on); setSide(row, col, 1, on); };
        auto setV = [&](int row, int col) { setSide(row, col - 1, 2, on); setSide(row, col, 0, on); };
        // Example: EdgeBottom on B2:C3 sets the bottom sides of B3 and C3 and the top sides of B4
        // and C4. InsideVertical on the same range sets the line between columns B and C on rows 2
        // and 3.
        switch (line) {
        case BorderLine::EdgeLeft: for (int y = r.top(); y <= r.bottom(); ++y) setV(y, r.left()); break;
        case BorderLine::EdgeRight: for (int y = r.top(); y <= r.bottom(); ++y) setV(y, r.right() + 1); break;
        case BorderLine::EdgeTop: for (int x = r.left(); x <= r.right(); ++x) setH(r.top(), x); break;
        case BorderLine::EdgeBottom: for (int x = r.left(); x <= r.right(); ++x) setH(r.bottom() + 1, x); break;
        case BorderLine::InsideVertical:
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left() + 1; x <= r.right(); ++x) setV(y, x);
            break;
        case BorderLine::InsideHorizontal:
            for (int y = r.top() + 1; y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) setH(y, x);
            break;
        }
    }
    int rowCount() const override { return m_rect.height(); }
    int columnCount() const override { return m_rect.width(); }
    int row() const override { return m_rect.top(); }
    int column() const override { return m_rect.left(); }
    // r and c count from 1 within this range, so cell(1, 1) is its top-left cell; the new range
    // shares the book and sheet id and may lie outside this range.
    std::unique_ptr<SheetRange> cell(int r, int c) override
    {
        return std::make_unique<CalcRange>(m_book, m_sheetId, QRect(m_rect.left() + c - 1, m_rect.top() + r - 1, 1, 1));
    }
    // The rows of the range as one property set, so a property set here applies to all of them.
    Reference<beans::XPropertySet> rows()
    {
        return Reference<beans::XPropertySet>(
            Reference<table::XColumnRowRange>(m_book->cellRange(m_sheetId, m_rect), UNO_QUERY_THROW)->getRows(), UNO_QUERY_THROW);
    }
    // Row visibility goes to the office at once; buffered writes stay buffered.
    void setRowsHidden(bool hidden) override
    {
        guard([&] { rows()->setPropertyValue(OUString("IsVisible"), Any(!hidden)); });
    }
    // Flushes first, so the optimal height is measured on the written contents.
    void autoFitRows() override
    {
        guard([&] {
            m_book->flush();
            rows()->setPropertyValue(OUString("OptimalHeight"), Any(true));
        });
    }
    // target must be a CalcRange, and only its top-left cell counts. The office moves the whole
    // source there, using sheet positions taken after the flush.
    void cut(SheetRange &target) override
    {
        auto &to = dynamic_cast<CalcRange &>(target);
        guard([&] {
            m_book->flush();
            const sal_Int16 fromSheet = sal_Int16(m_book->position(m_sheetId));
            const sal_Int16 toSheet = sal_Int16(m_book->position(to.m_sheetId));
            table::CellRangeAddress source(fromSheet, m_rect.left() - 1, m_rect.top() - 1, m_rect.right() - 1, m_rect.bottom() - 1);
            table::CellAddress dest(toSheet, to.m_rect.left() - 1, to.m_rect.top() - 1);
            Reference<sheet::XCellRangeMovement>(m_book->sheetById(to.m_sheetId), UNO_QUERY_THROW)->moveRange(dest, source);
        });
        // Merges lying wholly inside the source move with it into the target sheet's list, shifted
        // by the offset between the two top-left cells. Merges that only overlap the source stay
        // where they were recorded.
        QList<QRect> moved;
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
    std::shared_ptr<CalcBook> m_book;
    int m_sheetId;
    QRect m_rect;
};

// A sheet of a CalcBook held by its id, so it keeps pointing at the same sheet when others are
// added or removed before it.
class CalcSheet : public Worksheet {
public:
    CalcSheet(std::shared_ptr<CalcBook> book, int sheetId) : m_book(std::move(book)), m_sheetId(sheetId) {}

    template<typename F> void guard(F f) { officeGuard(m_book->office, f); }

    // Comes from the cached names, not the office; position throws when the sheet is gone.
    QString name() override { return m_book->sheetNames[m_book->position(m_sheetId)]; }
    // The cached name is replaced as well, so the next syncSheets finds the new name and the sheet
    // keeps its id.
    void setName(const QString &name) override
    {
        guard([&] {
            m_book->flush();
            Reference<container::XNamed>(m_book->sheetById(m_sheetId), UNO_QUERY_THROW)->setName(toOU(name));
            m_book->sheetNames[m_book->position(m_sheetId)] = name;
        });
    }
    // The address goes through sheetaddress::parse, and text it rejects throws with the address in
    // the message.
    std::unique_ptr<SheetRange> range(const QString &address) override
    {
        int r, c, rows, cols;
        if (!sheetaddress::parse(address, r, c, rows, cols))
            throw Exception(calcText("Неверный адрес диапазона: %1").arg(address));
        return range(r, c, rows, cols);
    }
    // QRect takes the column and row as x and y, and the column and row counts as width and
    // height.
    std::unique_ptr<SheetRange> range(int row, int column, int rowCount, int columnCount) override
    {
        m_book->position(m_sheetId);
        return std::make_unique<CalcRange>(m_book, m_sheetId, QRect(column, row, columnCount, rowCount));
    }
    // The sheet's pending cells and formats are dropped before the flush, so they never reach the
    // office; its pending merge operations still go out.
    void clear() override
    {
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
            // The range runs from A1 to the end of the used area; on an empty sheet that is A1
            // alone.
            Reference<util::XMergeable>(m_book->cellRange(m_sheetId, QRect(1, 1, a.EndColumn + 1, a.EndRow + 1)), UNO_QUERY_THROW)->merge(false);
        });
        // The merges recorded for the sheet go too, so later writes no longer skip cells they
        // covered.
        m_book->merges.remove(m_sheetId);
    }
    // When the current controller is no spreadsheet view, nothing is activated and no error is
    // raised.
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
    // index counts this sheet's charts from 1. The source may lie on another sheet, and that
    // sheet's current position goes into the address. The series direction is then set on the
    // chart's diagram.
    void setChartSource(int index, SheetRange &source, bool seriesInRows) override
    {
        auto &src = dynamic_cast<CalcRange &>(source);
        guard([&] {
            m_book->flush();
            Reference<container::XIndexAccess> charts(
                Reference<table::XTableChartsSupplier>(m_book->sheetById(m_sheetId), UNO_QUERY_THROW)->getCharts(), UNO_QUERY_THROW);
            if (index < 1 || index > charts->getCount())
                throw Exception(calcText("Нет диаграммы с номером %1 на листе").arg(index));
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

// The Workbook that newWorkbook hands out, which also serves the layout-building operations.
// Destroying it closes the document, while sheets and ranges taken from it keep sharing its
// CalcBook.
class CalcWorkbook : public Workbook, public CalcLayoutBuilder {
public:
    explicit CalcWorkbook(std::shared_ptr<CalcBook> book) : m_book(std::move(book)) {}
    ~CalcWorkbook() override { m_book->closeDocument(); }

    template<typename F> void guard(F f) { officeGuard(m_book->office, f); }
    // doc is cleared by closeDocument, so the operations that call this throw once the book is
    // closed.
    void checkOpen() const
    {
        if (!m_book->doc.is())
            throw Exception(calcText("Книга уже закрыта"));
    }
    // Positions count from 1 up to the number of sheets known from the last syncSheets.
    void checkPosition(int position) const
    {
        if (position < 1 || position > m_book->sheetIds.size())
            throw Exception(calcText("Нет листа с номером %1").arg(position));
    }

    // Counts the cached sheets, as of the last synchronisation.
    int sheetCount() override { return m_book->sheetIds.size(); }
    std::unique_ptr<Worksheet> sheet(int position) override
    {
        checkPosition(position);
        return std::make_unique<CalcSheet>(m_book, m_book->sheetIds[position - 1]);
    }
    // The new sheet goes after the last one (its index equals the count) and takes the name
    // freeSheetName gives for the current names. syncSheets gives it a fresh id, and the returned
    // sheet is the last one.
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
    // copyByName inserts the copy at 0-based index afterPosition, that is right after the sheet at
    // 1-based afterPosition; the copy's name comes from freeSheetName with the original's name.
    std::unique_ptr<Worksheet> copySheet(int position, int afterPosition) override
    {
        checkOpen();
        checkPosition(position);
        checkPosition(afterPosition);
        guard([&] {
            m_book->flush();
            const QString from = m_book->sheetNames[position - 1];
            m_book->sheets()->copyByName(toOU(from), toOU(freeSheetName(m_book->sheetNames, from)), sal_Int16(afterPosition));
            m_book->syncSheets();
        });
        // The copy's merges are the original's.
        const int copyId = m_book->sheetIds[afterPosition];
        // The original's index after the insert is position-1 when it lay before the copy, and one
        // more otherwise. Example: copying sheet 3 after sheet 1 puts the copy at index 1 and the
        // original at index 3.
        m_book->merges[copyId] = m_book->merges.value(m_book->sheetIds[position < afterPosition + 1 ? position - 1 : position]);
        return sheet(afterPosition + 1);
    }
    // Everything buffered for the sheet is dropped first, so flush writes nothing to the sheet
    // being removed. The name is read before syncSheets forgets it.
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
            m_book->sheets()->removeByName(toOU(m_book->sheetNames[position - 1]));
            m_book->syncSheets();
        });
        m_book->merges.remove(id);
    }
    // Returns null when the name does not exist, does not refer to cells, or refers to a sheet
    // index outside the known sheets. Example: a name over 0-based rows 1..3 and columns 1..2
    // gives B2:C4 as QRect(2, 2, 2, 3).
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
    // Falls back to the first sheet when there is no spreadsheet view or the active sheet's name
    // is not cached: indexOf gives -1, and max(1, 0) is 1.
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
        // A name of three or more parts is taken as complete and returned untouched. With two
        // parts the first must name the module, case ignored; with one part every module of every
        // library is searched.
        const QStringList parts = name.split(u'.');
        if (parts.size() >= 3)
            return name;
        Reference<beans::XPropertySet> props(m_book->doc, UNO_QUERY_THROW);
        Reference<script::XLibraryContainer> libraries(props->getPropertyValue(OUString("BasicLibraries")), UNO_QUERY_THROW);
        Reference<container::XNameAccess> libraryNames(libraries, UNO_QUERY_THROW);
        const QString macro = parts.last();
        // Matches a line that declares the macro as a Sub or Function, optionally Public or
        // Private, in any case. For "Build" it matches "  Public Sub build()", and the word
        // boundary keeps it from matching "BuildAll".
        const QRegularExpression declared(
            QStringLiteral("^\\s*(?:public\\s+|private\\s+)?(?:sub|function)\\s+%1\\b").arg(QRegularExpression::escape(macro)),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
        for (const OUString &library : libraryNames->getElementNames()) {
            // Each library is loaded before its modules are read. Libraries are searched in the
            // container's order, and the first module that declares the macro wins.
            libraries->loadLibrary(library);
            Reference<container::XNameAccess> modules(libraryNames->getByName(library), UNO_QUERY);
            if (!modules.is())
                continue;
            for (const OUString &module : modules->getElementNames()) {
                if (parts.size() == 2 && fromOU(module).compare(parts[0], Qt::CaseInsensitive) != 0)
                    continue;
                OUString source;
                modules->getByName(module) >>= source;
                if (declared.match(fromOU(source)).hasMatch())
                    return QStringLiteral("%1.%2.%3").arg(fromOU(library), fromOU(module), macro);
            }
        }
        // Reached when no module declares the macro.
        throw Exception(calcText("Макрос \"%1\" не найден в книге").arg(name));
    }
    // Flushes first so the macro sees every buffered write. The script URL names the Basic macro
    // in the document itself; it gets no arguments and its results are not used.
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
    // The layout's own format when it was xls or ods; a new workbook and any other layout save as
    // xlsx.
    QString fileFormat() override
    {
        return m_book->layoutSuffix == QLatin1String("xls") || m_book->layoutSuffix == QLatin1String("ods") ? m_book->layoutSuffix
                                                                                                          : QStringLiteral("xlsx");
    }
    // format is compared in lower case. "xls" and "ods" pick their filters, and anything else, an
    // unknown name included, saves as xlsx. storeToURL writes a copy and leaves the document bound
    // to where it was, so location() is unchanged.
    void saveAs(const QString &path, const QString &format) override
    {
        checkOpen();
        const QString f = format.isEmpty() ? fileFormat() : format.toLower();
        const char *filter = f == QLatin1String("xls") ? "MS Excel 97" : f == QLatin1String("ods") ? "calc8" : "Calc MS Excel 2007 XML";
        guard([&] {
            m_book->flush();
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
    // Static so that printTextDocument can print a document that is no workbook. An empty
    // printerName keeps the document's printer, and a non-empty file sends the output into that
    // file. Wait makes print return only once printing is done.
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
    // Same as destruction; a second call finds the component cleared and returns.
    void close() override { m_book->closeDocument(); }

    // position is checked against the cached sheets. The content is an absolute reference, such as
    // $'Data'.$B$2:$C$4 for r=2, c=2, rows=3, cols=2 on a sheet named Data. The base address is
    // cell A1 of that sheet, and 0 passes no flags.
    void addNamedRange(const QString &name, int position, const QString &address) override
    {
        checkPosition(position);
        int r, c, rows, cols;
        if (!sheetaddress::parse(address, r, c, rows, cols))
            throw Exception(calcText("Неверный адрес диапазона: %1").arg(address));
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
    // The chart's rectangle is the anchor range's Position and Size. The data range is 0-based, so
    // with sr=2, sc=2, srows=4, scols=3 it covers columns 1..3 and rows 1..4. The name is Chart
    // followed by the sheet's chart count plus one, and neither column nor row headers are taken.
    void addChart(int position, const QString &anchor, const QString &source) override
    {
        checkPosition(position);
        int r, c, rows, cols, sr, sc, srows, scols;
        if (!sheetaddress::parse(anchor, r, c, rows, cols) || !sheetaddress::parse(source, sr, sc, srows, scols))
            throw Exception(calcText("Неверный адрес диапазона: %1").arg(anchor + u' ' + source));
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
    // Creates the Standard library when it is missing, then stores source under module, replacing
    // a module of that name; nothing is flushed, as no cell is touched.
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

    // The document's URL turned into a local path; an empty URL, for a document never bound to a
    // file, gives an empty string.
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

// Reader: the contents of a loaded document as plain data.
QString calcNamedContent(const OUString &content)
{
    // "$'Sheet 1'.$A$1:$B$2" or "$Sheet1.$A$1" -> "Sheet 1!A1:B2"
    QString text = fromOU(content);
    // Without the '$' signs, "$'Sheet 1'.$A$1:$B$2" becomes "'Sheet 1'.A1:B2"; the last '.' then
    // separates the sheet from the cells.
    text.remove(u'$');
    const int dot = text.lastIndexOf(u'.');
    QString sheet = text.left(dot);
    // Quotes around a sheet name are stripped, so "'Sheet 1'" becomes "Sheet 1".
    if (sheet.startsWith(u'\'') && sheet.endsWith(u'\''))
        sheet = sheet.mid(1, sheet.size() - 2);
    QString cells = text.mid(dot + 1);
    // The end cell may repeat the sheet: "Sheet1.A1:Sheet1.B2".
    cells.replace(QRegularExpression(QStringLiteral(":[^:]*\\.")), QStringLiteral(":"));
    return sheet + u'!' + cells;
}

// Reads one sheet into state: its name, every cell of the first rows x columns with contents and
// formats, the merged areas that start there, hidden rows and charts. When rows or columns is 0 or
// less, both are taken from the used area instead.
void calcReadSheet(const Reference<util::XNumberFormats> &formats, const Reference<sheet::XSpreadsheet> &sheet, SheetState &state,
                   int rows, int columns)
{
    state.name = fromOU(Reference<container::XNamed>(sheet, UNO_QUERY_THROW)->getName());
    if (rows <= 0 || columns <= 0) {
        Reference<sheet::XSheetCellCursor> cursor = sheet->createCursor();
        Reference<sheet::XUsedAreaCursor>(cursor, UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
        const table::CellRangeAddress a = Reference<sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
        // The used area's end is 0-based, so an end row of 9 gives rows = 10.
        rows = a.EndRow + 1;
        columns = a.EndColumn + 1;
    }
    Reference<table::XCellRange> cells(sheet, UNO_QUERY_THROW);
    // The values come back in this order and are read below by index, so this array and the v[i]
    // reads must change together.
    static const char *const names[] = {"CharFontName", "CharHeight", "CharPosture", "CharUnderline", "CharWeight", "HoriJustify",
                                        "IsTextWrapped", "NumberFormat", "VertJustify", "LeftBorder", "TopBorder", "RightBorder",
                                        "BottomBorder"};
    Sequence<OUString> propNames(13);
    for (int i = 0; i < 13; ++i)
        propNames.getArray()[i] = OUString::createFromAscii(names[i]);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            Reference<table::XCell> cell = cells->getCellByPosition(c - 1, r - 1);
            CellState s;
            switch (cell->getType()) {
            case table::CellContentType_EMPTY: break;
            case table::CellContentType_VALUE: s.value = cell->getValue(); break;
            case table::CellContentType_TEXT: s.value = fromOU(Reference<text::XTextRange>(cell, UNO_QUERY_THROW)->getString()); break;
            // A formula cell keeps its formula only, with ',' separators; its result is not read.
            default: s.formula = calcSwapSeparators(fromOU(cell->getFormula()), u';', u',');
            }
            const Sequence<Any> v = Reference<beans::XMultiPropertySet>(cell, UNO_QUERY_THROW)->getPropertyValues(propNames);
            // These defaults stand for any property that does not arrive as the expected type.
            OUString fontName;
            float height = 0, weight = 0;
            awt::FontSlant slant = awt::FontSlant_NONE;
            sal_Int16 underline = 0;
            table::CellHoriJustify hori = table::CellHoriJustify_STANDARD;
            bool wrap = false;
            sal_Int32 numberFormat = 0, vert = 0;
            v[0] >>= fontName;
            v[1] >>= height;
            v[2] >>= slant;
            v[3] >>= underline;
            v[4] >>= weight;
            v[5] >>= hori;
            v[6] >>= wrap;
            v[7] >>= numberFormat;
            v[8] >>= vert;
            s.fontName = fromOU(fontName);
            s.fontSize = height;
            s.italic = slant == awt::FontSlant_ITALIC;
            // Any underline other than none reads as single, matching what setUnderline writes.
            s.underline = underline == awt::FontUnderline::NONE ? int(xl::UnderlineNone) : int(xl::UnderlineSingle);
            // Any weight above normal counts as bold.
            s.bold = weight > awt::FontWeight::NORMAL;
            s.horizontalAlignment = calcXlHorizontal(hori);
            s.wrap = wrap;
            s.verticalAlignment = calcXlVertical(vert);
            bool *sides[4] = {&s.borderLeft, &s.borderTop, &s.borderRight, &s.borderBottom};
            for (int i = 0; i < 4; ++i) {
                table::BorderLine line;
                v[9 + i] >>= line;
                *sides[i] = line.OuterLineWidth > 0 || line.InnerLineWidth > 0;
            }
            OUString code;
            // The format key is turned back into its format code through the document's number
            // formats.
            formats->getByKey(numberFormat)->getPropertyValue(OUString("FormatString")) >>= code;
            s.numberFormat = fromOU(code);
            state.cells.insert({r, c}, s);
            // The merged area that starts at this cell.
            Reference<sheet::XSheetCellCursor> cursor =
                sheet->createCursorByRange(Reference<sheet::XSheetCellRange>(cell, UNO_QUERY_THROW));
            // collapseToMergedArea widens the one-cell cursor to the merged area containing the
            // cell. Recording only when the cell is that area's top-left gives each merge once,
            // although every covered cell is visited.
            cursor->collapseToMergedArea();
            const table::CellRangeAddress m = Reference<sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
            if ((m.EndRow > m.StartRow || m.EndColumn > m.StartColumn) && m.StartRow == r - 1 && m.StartColumn == c - 1)
                state.merges.append(QRect(c, r, m.EndColumn - m.StartColumn + 1, m.EndRow - m.StartRow + 1));
        }
    }
    // The range has at least one row and one column, so even a sheet with nothing used yields row
    // objects; visibility is then read for rows 1..rows.
    Reference<container::XIndexAccess> rowAccess(
        Reference<table::XColumnRowRange>(cells->getCellRangeByPosition(0, 0, std::max(columns, 1) - 1, std::max(rows, 1) - 1), UNO_QUERY_THROW)
            ->getRows(),
        UNO_QUERY_THROW);
    for (int r = 1; r <= rows; ++r) {
        bool visible = true;
        // A row counts as visible unless the property says otherwise.
        Reference<beans::XPropertySet>(rowAccess->getByIndex(r - 1), UNO_QUERY_THROW)->getPropertyValue(OUString("IsVisible")) >>= visible;
        if (!visible)
            state.hiddenRows.insert(r);
    }
    Reference<container::XIndexAccess> charts(Reference<table::XTableChartsSupplier>(sheet, UNO_QUERY_THROW)->getCharts(), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < charts->getCount(); ++i) {
        Reference<table::XTableChart> chart(charts->getByIndex(i), UNO_QUERY_THROW);
        ChartState cs;
        const Sequence<table::CellRangeAddress> ranges = chart->getRanges();
        // Only the first of a chart's source ranges is recorded, as an address with 1-based rows
        // and columns; a chart with none keeps an empty source.
        if (ranges.hasElements()) {
            const table::CellRangeAddress &a = ranges[0];
            cs.source = sheetaddress::format(a.StartRow + 1, a.StartColumn + 1, a.EndRow - a.StartRow + 1, a.EndColumn - a.StartColumn + 1);
        }
        Reference<chart::XChartDocument> chartDoc(Reference<document::XEmbeddedObjectSupplier>(chart, UNO_QUERY_THROW)->getEmbeddedObject(),
                                                  UNO_QUERY);
        // Without an embedded chart document, the default direction of columns stands.
        if (chartDoc.is()) {
            chart::ChartDataRowSource source = chart::ChartDataRowSource_COLUMNS;
            Reference<beans::XPropertySet>(chartDoc->getDiagram(), UNO_QUERY_THROW)->getPropertyValue(OUString("DataRowSource")) >>= source;
            cs.seriesInRows = source == chart::ChartDataRowSource_ROWS;
        }
        state.charts.append(cs);
    }
}

} // namespace

// A missing layout fails before the office is touched. An empty path makes a new spreadsheet from
// private:factory/scalc. A loaded component that is no spreadsheet document is closed again and
// the call throws. The suffix kept here decides fileFormat later, and it is empty for a new
// workbook.
std::unique_ptr<Workbook> CalcSpreadsheet::newWorkbook(const QString &layoutPath)
{
    auto book = std::make_shared<CalcBook>(*m_office);
    if (!layoutPath.isEmpty() && !QFileInfo::exists(layoutPath))
        throw Exception(calcText("Не найден файл макета %1").arg(layoutPath));
    officeGuard(*m_office, [&] {
        const QString url = layoutPath.isEmpty() ? QStringLiteral("private:factory/scalc")
                                                 : QUrl::fromLocalFile(QFileInfo(layoutPath).absoluteFilePath()).toString();
        book->component = m_office->load(url, !layoutPath.isEmpty(), false);
        book->doc.set(book->component, UNO_QUERY);
        if (!book->doc.is()) {
            book->closeDocument();
            throw Exception(calcText("Файл %1 не является книгой электронной таблицы").arg(layoutPath));
        }
        book->layoutSuffix = QFileInfo(layoutPath).suffix().toLower();
        // Gives every sheet of the loaded document its first id, counting up from 1.
        book->syncSheets();
    });
    return std::make_unique<CalcWorkbook>(book);
}

// Loads the file into a book of its own and reads every sheet with the same rows and columns. It
// then adds every named range as "Sheet!cells" text. The document is closed on success and on
// failure alike, and the exception still leaves the function.
WorkbookState CalcSpreadsheet::readFile(const QString &path, int rows, int columns)
{
    WorkbookState state;
    officeGuard(*m_office, [&] {
        // This book lives only for the read; its buffers stay empty, so nothing is ever flushed.
        CalcBook book(*m_office);
        book.component = m_office->load(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(), false, true);
        book.doc.set(book.component, UNO_QUERY_THROW);
        try {
            Reference<container::XIndexAccess> sheets = book.sheetIndex();
            for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
                SheetState s;
                calcReadSheet(Reference<util::XNumberFormatsSupplier>(book.doc, UNO_QUERY_THROW)->getNumberFormats(),
                              Reference<sheet::XSpreadsheet>(sheets->getByIndex(i), UNO_QUERY_THROW), s, rows, columns);
                state.sheets.append(s);
            }
            Reference<beans::XPropertySet> props(book.doc, UNO_QUERY_THROW);
            Reference<container::XNameAccess> names(props->getPropertyValue(OUString("NamedRanges")), UNO_QUERY_THROW);
            for (const OUString &name : names->getElementNames()) {
                Reference<sheet::XNamedRange> range(names->getByName(name), UNO_QUERY_THROW);
                state.namedRanges.insert(fromOU(name), calcNamedContent(range->getContent()));
            }
        } catch (...) {
            book.closeDocument();
            throw;
        }
        book.closeDocument();
    });
    return state;
}

// sheet counts from 1. Heights come from the Height property of rows 1..rows of that sheet, in row
// order.
QList<int> CalcSpreadsheet::readRowHeights(const QString &path, int sheet, int rows)
{
    QList<int> heights;
    officeGuard(*m_office, [&] {
        CalcBook book(*m_office);
        book.component = m_office->load(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(), false, true);
        book.doc.set(book.component, UNO_QUERY_THROW);
        Reference<table::XCellRange> cells(book.sheetIndex()->getByIndex(sheet - 1), UNO_QUERY_THROW);
        Reference<container::XIndexAccess> rowAccess(
            Reference<table::XColumnRowRange>(cells->getCellRangeByPosition(0, 0, 0, rows - 1), UNO_QUERY_THROW)->getRows(),
            UNO_QUERY_THROW);
        for (int r = 0; r < rows; ++r) {
            sal_Int32 h = 0;
            Reference<beans::XPropertySet>(rowAccess->getByIndex(r), UNO_QUERY_THROW)->getPropertyValue(OUString("Height")) >>= h;
            heights.append(h);
        }
        book.closeDocument();
    });
    return heights;
}

// The loaded component is handed to calcPrint as it is, with no check that it is a spreadsheet. It
// is closed after printing and after a failure alike.
void CalcSpreadsheet::printTextDocument(const QString &path, const QString &printerName, const QString &file)
{
    officeGuard(*m_office, [&] {
        CalcBook book(*m_office);
        book.component = m_office->load(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(), false, true);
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
