/*
 * Keeps a workbook's pending writes and translates between Excel's values and the office's UNO
 * API. CalcBook queues cell values, formats and merges in hashes keyed by calcCellKey, so that
 * many single-cell writes can be sent later in a few large calls. flush sends the merges in queued
 * order, then, sheet by sheet, groups the queued cells and formats into rectangles with
 * calcRectangles and writes each rectangle with one array or one multi-property call. Sheets are
 * addressed by local ids that syncSheets keeps matched to sheet names, and an id is turned into a
 * sheet position only when a range is needed. closeDocument drops whatever is still queued before
 * closing the document.
 */
#pragma once

// The workbooks of the office as this folder's implementation files hold them: the writes waiting to be
// sent and the conversions between Excel's values and the office's. Included by this folder's
// implementation files only (it pulls in the generated UNO headers).

#include "platform/office/calc/calcoffice.h"
#include "platform/office/sheetstate.h"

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


// Excel writes "," between arguments; the office's API syntax ";". Quoted texts stay as they are.
inline QString calcSwapSeparators(const QString &formula, QChar from, QChar to)
{
    QString out = formula;
    // Each double quote toggles the quoted state, so a doubled quote inside a text toggles twice
    // and stays quoted; e.g. IF(A1="a,b",1,2) with from ',' and to ';' becomes IF(A1="a,b";1;2).
    bool quoted = false;
    for (QChar &ch : out) {
        if (ch == u'"')
            quoted = !quoted;
        else if (!quoted && ch == from)
            ch = to;
    }
    return out;
}

inline Any calcValueAny(const QVariant &value)
{
    // A double from sheetCellValue goes to the office as a number; any other type goes as its
    // string form.
    const QVariant v = sheetCellValue(value);
    if (v.typeId() == QMetaType::Double)
        return Any(v.toDouble());
    return Any(toOU(v.toString()));
}

inline table::CellHoriJustify calcHoriJustify(int xlAlign)
{
    // Several Excel values share one office value (Center and CenterAcrossSelection, Justify and
    // Distributed), so reading the value back through calcXlHorizontal gives Center or Justify.
    // Unknown codes give STANDARD, which reads back as General.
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

inline int calcXlHorizontal(table::CellHoriJustify j)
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

inline sal_Int32 calcVertJustify(int xlAlign)
{
    // Anything other than top, justified or centred, xl::Bottom included, ends up at the bottom.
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

inline int calcXlVertical(sal_Int32 j)
{
    // BLOCK reads back as Justify although calcVertJustify never writes it, and any other value,
    // STANDARD included, reads back as Bottom.
    switch (j) {
    case table::CellVertJustify2::TOP: return xl::Top;
    case table::CellVertJustify2::CENTER: return xl::Center;
    case table::CellVertJustify2::BLOCK: return xl::Justify;
    default: return xl::Bottom;
    }
}

inline table::BorderLine calcBorderLine(bool on)
{
    // Colour 0 with a single outer line; on gives outer width 26, off gives width 0, which clears
    // that side's border.
    table::BorderLine line;
    line.Color = 0;
    line.InnerLineWidth = 0;
    line.OuterLineWidth = on ? 26 : 0;
    line.LineDistance = 0;
    return line;
}

// Settings waiting to be written to one cell; unset fields leave the cell's own.
struct CalcPendingFormat {
    // One bit per field of the same name; a field is written only when its bit is in set. Borders
    // use their own -1 marker instead of a bit.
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

    // Every field is compared, bits or not, so only cells with identical pending settings end up
    // in one rectangle in calcRectangles.
    bool operator==(const CalcPendingFormat &o) const
    {
        return set == o.set && numberFormat == o.numberFormat && hori == o.hori && vert == o.vert && wrap == o.wrap
               && size == o.size && name == o.name && bold == o.bold && italic == o.italic && underline == o.underline
               && std::equal(border, border + 4, o.border);
    }
};

// A formula cell is written from text through the formula array; any other cell is written from
// value.
struct CalcPendingCell {
    bool formula = false;
    Any value;
    QString text;
};

inline quint64 calcCellKey(int sheetId, int row, int column)
{
    // Sheet id from bit 40 up, row in bits 16 to 39, column in the low 16 bits, so sorting keys
    // orders by sheet, then row, then column. Rows must fit 24 bits and columns 16 for the fields
    // not to overlap. Example: sheet 2, row 5, column 3 gives 2199023255552 + 327680 + 3 =
    // 2199023583235.
    return (quint64(sheetId) << 40) | (quint64(row) << 16) | quint64(column);
}

// Runs of equal items along each row, joined down the rows into rectangles; Items maps cell keys of
// one sheet to values compared with ==.
template<typename T>
QList<QPair<QRect, T>> calcRectangles(const QHash<quint64, T> &items, int sheetId)
{
    // Only this sheet's entries, sorted by key so that rows come in ascending order and columns in
    // ascending order within each row, which the run building below depends on.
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
    // Each run of the row just read grows the open rectangle directly above it if that rectangle
    // has the same left, right and value; rectangles that get no run are finished. Example: equal
    // values in A1:B2 give a run of columns 1 to 2 in each row, joined into one 2x2 rectangle; if
    // row 2 held column 1 only, its run would not match and row 1's rectangle would be finished.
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
    for (const auto &[key, value] : sorted) {
        const int row = int((key >> 16) & 0xFFFFFF), column = int(key & 0xFFFF);
        if (row != openRow) {
            // A gap of rows: the previous row is joined first, then nothing open can continue
            // across the gap, so all open rectangles are finished.
            if (openRow != -1 && row != openRow + 1) {
                closeRow();
                done.append(open);
                open.clear();
            } else if (openRow != -1) {
                closeRow();
            }
            openRow = row;
        }
        // A cell extends the current run only when it is the next column and its value compares
        // equal; otherwise it starts a one-cell run.
        if (!rowRuns.isEmpty() && rowRuns.last().first.right() + 1 == column && rowRuns.last().second == *value)
            rowRuns.last().first.setRight(column);
        else
            rowRuns.append({QRect(column, row, 1, 1), *value});
    }
    // The last row is joined and everything still open is finished, so every entry of the sheet
    // lies in exactly one rectangle.
    closeRow();
    done.append(open);
    return done;
}

// A workbook as the office holds it, with the writes not yet sent. Sheets carry local ids so that
// ranges keep to their sheet while sheets are added, copied and deleted around it.
struct CalcBook {
    CalcOffice &office;
    Reference<lang::XComponent> component;
    Reference<sheet::XSpreadsheetDocument> doc;
    QString layoutSuffix;
    // Parallel to sheetNames: the id at each position belongs to the sheet at the same position in
    // the document.
    QList<int> sheetIds;
    QStringList sheetNames;
    int nextSheetId = 1;
    // Only merges recorded here are seen by mergeCovering; merges already in the document are not.
    QHash<int, QList<QRect>> merges; // merged areas made by this object, per sheet id
    QHash<quint64, CalcPendingCell> cells;
    QHash<quint64, CalcPendingFormat> formats;
    struct MergeOp { int sheetId; QRect rect; bool merge; };
    // Merge and unmerge requests in the order made, sent before any cell data.
    QList<MergeOp> mergeOps;
    // Number format code to the document's key, so that each code is looked up in the office once.
    QHash<QString, sal_Int32> numberFormatKeys;

    explicit CalcBook(CalcOffice &o) : office(o) {}

    Reference<sheet::XSpreadsheets> sheets() const { return doc->getSheets(); }
    Reference<container::XIndexAccess> sheetIndex() const { return Reference<container::XIndexAccess>(doc->getSheets(), UNO_QUERY_THROW); }

    void syncSheets()
    {
        // A sheet whose name was known keeps its old id; any other name, a renamed sheet included,
        // gets a fresh id, so ranges held on the old id then fail in position().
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
    int position(int sheetId) const
    {
        // The position is looked up on every call, so ids stay valid while other sheets are
        // inserted or removed before them.
        const int i = sheetIds.indexOf(sheetId);
        if (i < 0)
            throw Exception(QCoreApplication::translate("CalcSpreadsheet", "Лист удален из книги"));
        return i;
    }
    Reference<sheet::XSpreadsheet> sheetById(int sheetId) const
    {
        return Reference<sheet::XSpreadsheet>(sheetIndex()->getByIndex(position(sheetId)), UNO_QUERY_THROW);
    }
    Reference<table::XCellRange> cellRange(int sheetId, const QRect &r) const
    {
        // Rectangles hold 1-based rows and columns, while the office counts from 0; e.g. QRect(1,
        // 1, 2, 2) becomes columns 0 to 1 and rows 0 to 1.
        return Reference<table::XCellRange>(sheetById(sheetId), UNO_QUERY_THROW)
            ->getCellRangeByPosition(r.left() - 1, r.top() - 1, r.right() - 1, r.bottom() - 1);
    }
    sal_Int32 numberFormatKey(const QString &code)
    {
        const auto it = numberFormatKeys.constFind(code);
        if (it != numberFormatKeys.cend())
            return *it;
        Reference<util::XNumberFormatsSupplier> supplier(doc, UNO_QUERY_THROW);
        Reference<util::XNumberFormats> formats = supplier->getNumberFormats();
        // Excel's codes are English (US) ones: "." decimal separator, "," thousands.
        const lang::Locale english(OUString("en"), OUString("US"), OUString());
        // -1 means the code is not yet in the document, so it is added; the key found or added is
        // cached.
        sal_Int32 key = formats->queryKey(toOU(code), english, false);
        if (key == -1)
            key = formats->addNew(toOU(code), english);
        numberFormatKeys.insert(code, key);
        return key;
    }
    QRect mergeCovering(int sheetId, int row, int column) const
    {
        for (const QRect &m : merges.value(sheetId)) {
            if (m.contains(column, row))
                return m;
        }
        // An empty QRect when the cell lies in no merge recorded for that sheet.
        return {};
    }

    void flush()
    {
        // Nothing queued means no calls to the office at all.
        if (cells.isEmpty() && formats.isEmpty() && mergeOps.isEmpty())
            return;
        for (const MergeOp &op : std::as_const(mergeOps))
            Reference<util::XMergeable>(cellRange(op.sheetId, op.rect), UNO_QUERY_THROW)->merge(op.merge);
        mergeOps.clear();
        // Only sheets still present are written; queued entries of removed sheet ids are cleared
        // below without being sent.
        for (int sheetId : std::as_const(sheetIds)) {
            flushCells(sheetId);
            flushFormats(sheetId);
        }
        cells.clear();
        formats.clear();
    }

    void flushCells(int sheetId)
    {
        // Cells are grouped by kind alone, not by value, so a rectangle mixes different values of
        // one kind and is sent in one call.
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

    void flushFormats(int sheetId)
    {
        // Properties are gathered only for set bits and borders not at -1; a rectangle with
        // nothing to set is skipped.
        for (const auto &[rect, f] : calcRectangles(formats, sheetId)) {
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
            // The map keeps names sorted, and names and values are filled at the same index so
            // each pair stays matched.
            for (const auto &[name, value] : props) {
                names.getArray()[i] = name;
                values.getArray()[i] = value;
                ++i;
            }
            Reference<beans::XMultiPropertySet>(cellRange(sheetId, rect), UNO_QUERY_THROW)->setPropertyValues(names, values);
        }
    }

    void closeDocument()
    {
        // Queued writes are dropped unsent; call flush first to keep them.
        cells.clear();
        formats.clear();
        mergeOps.clear();
        if (!component.is())
            return;
        // The members are cleared before closing, so a close that throws still leaves the book
        // with no document.
        Reference<lang::XComponent> c = component;
        component.clear();
        doc.clear();
        try {
            // Documents that offer no XCloseable are disposed instead.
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

} // namespace qv
