// Reading a saved file back as plain data (the tests compare it with the in-memory model).

#include "platform/office/calc/calcbook.h"
#include "platform/office/calc/calcofficeengine.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace qv {

namespace {

// Converts a named range's content from the office's notation to the "Sheet!Cells" form readFile
// stores: every '$' absolute marker goes, the text before the last dot becomes the sheet and the
// text after it the cells.
QString calcNamedContent(const OUString &content)
{
    // "$'Sheet 1'.$A$1:$B$2" or "$Sheet1.$A$1" -> "Sheet 1!A1:B2"
    QString text = fromOU(content);
    text.remove(u'$');
    const int dot = text.lastIndexOf(u'.');
    QString sheet = text.left(dot);
    // Quotes are stripped only when both ends carry one: "'Sheet 1'" becomes "Sheet 1", while
    // "Sheet1" stays as it is.
    if (sheet.startsWith(u'\'') && sheet.endsWith(u'\''))
        sheet = sheet.mid(1, sheet.size() - 2);
    QString cells = text.mid(dot + 1);
    // The end cell may repeat the sheet: "Sheet1.A1:Sheet1.B2".
    cells.replace(QRegularExpression(QStringLiteral(":[^:]*\\.")), QStringLiteral(":"));
    return sheet + u'!' + cells;
}

// Fills state with one sheet. It reads the name, and the value, formula and formatting of every
// cell in a rows × columns block starting at A1. It also reads the merged areas that start inside
// that block, the block's hidden rows and the sheet's charts. A non-positive rows or columns makes
// it read up to the end of the sheet's used area instead.
void calcReadSheet(const Reference<util::XNumberFormats> &formats, const Reference<sheet::XSpreadsheet> &sheet, SheetState &state,
                   int rows, int columns)
{
    state.name = fromOU(Reference<container::XNamed>(sheet, UNO_QUERY_THROW)->getName());
    // Either bound being non-positive replaces both, and the block still starts at A1: a used area
    // ending at C5 gives EndRow 4 and EndColumn 2, so rows 5 and columns 3.
    if (rows <= 0 || columns <= 0) {
        Reference<sheet::XSheetCellCursor> cursor = sheet->createCursor();
        Reference<sheet::XUsedAreaCursor>(cursor, UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
        const table::CellRangeAddress a = Reference<sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
        rows = a.EndRow + 1;
        columns = a.EndColumn + 1;
    }
    Reference<table::XCellRange> cells(sheet, UNO_QUERY_THROW);
    static const char *const names[] = {"CharFontName", "CharHeight", "CharPosture", "CharUnderline", "CharWeight", "HoriJustify",
                                        "IsTextWrapped", "NumberFormat", "VertJustify", "LeftBorder", "TopBorder", "RightBorder",
                                        "BottomBorder"};
    // The names are fetched with one getPropertyValues call per cell; the reads of v[0] to v[12]
    // below depend on this exact order.
    Sequence<OUString> propNames(13);
    for (int i = 0; i < 13; ++i)
        propNames.getArray()[i] = OUString::createFromAscii(names[i]);
    // Rows and columns are 1-based here, as in the model; getCellByPosition takes a 0-based column
    // first and a 0-based row second.
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            Reference<table::XCell> cell = cells->getCellByPosition(c - 1, r - 1);
            // Every cell of the block gets a CellState and is inserted, empty ones included, so
            // state.cells covers the whole rows × columns block.
            CellState s;
            switch (cell->getType()) {
            case table::CellContentType_EMPTY: break;
            case table::CellContentType_VALUE: s.value = cell->getValue(); break;
            case table::CellContentType_TEXT: s.value = fromOU(Reference<text::XTextRange>(cell, UNO_QUERY_THROW)->getString()); break;
            default:
                // A formula cell: the formula and, for a numeric result, the value it computed.
                s.formula = calcSwapSeparators(fromOU(cell->getFormula()), u';', u',');
                // Any result type other than 1 leaves s.value unset, so only the formula is kept
                // for such a cell.
                sal_Int32 resultType = 0;
                Reference<beans::XPropertySet>(cell, UNO_QUERY_THROW)->getPropertyValue(OUString("FormulaResultType2")) >>= resultType;
                if (resultType == 1) // FormulaResult::VALUE
                    s.value = cell->getValue();
            }
            // Each local keeps its default when the matching Any doesn't extract into it.
            const Sequence<Any> v = Reference<beans::XMultiPropertySet>(cell, UNO_QUERY_THROW)->getPropertyValues(propNames);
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
            // Only FontSlant_ITALIC counts as italic. Any underline kind but NONE reads as single,
            // and any weight above NORMAL reads as bold.
            s.italic = slant == awt::FontSlant_ITALIC;
            s.underline = underline == awt::FontUnderline::NONE ? int(xl::UnderlineNone) : int(xl::UnderlineSingle);
            s.bold = weight > awt::FontWeight::NORMAL;
            s.horizontalAlignment = calcXlHorizontal(hori);
            s.wrap = wrap;
            s.verticalAlignment = calcXlVertical(vert);
            // A side counts as bordered when either line width is positive; the four pointers
            // follow the LeftBorder, TopBorder, RightBorder, BottomBorder order of v[9] to v[12].
            bool *sides[4] = {&s.borderLeft, &s.borderTop, &s.borderRight, &s.borderBottom};
            for (int i = 0; i < 4; ++i) {
                table::BorderLine line;
                v[9 + i] >>= line;
                *sides[i] = line.OuterLineWidth > 0 || line.InnerLineWidth > 0;
            }
            OUString code;
            // NumberFormat is a key into the document's number-format table; the entry's
            // FormatString is the code stored in s.numberFormat.
            formats->getByKey(numberFormat)->getPropertyValue(OUString("FormatString")) >>= code;
            s.numberFormat = fromOU(code);
            state.cells.insert({r, c}, s);
            // The merged area that starts at this cell.
            Reference<sheet::XSheetCellCursor> cursor =
                sheet->createCursorByRange(Reference<sheet::XSheetCellRange>(cell, UNO_QUERY_THROW));
            // collapseToMergedArea widens the one-cell cursor to the merged area holding the cell;
            // an unmerged cell stays 1×1.
            cursor->collapseToMergedArea();
            const table::CellRangeAddress m = Reference<sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
            // A merge is recorded only at its top-left cell, so it appears once although every
            // covered cell finds it. For example, a merge over B2:C3 seen at r 2, c 2 becomes
            // QRect(2, 2, 2, 2).
            if ((m.EndRow > m.StartRow || m.EndColumn > m.StartColumn) && m.StartRow == r - 1 && m.StartColumn == c - 1)
                state.merges.append(QRect(c, r, m.EndColumn - m.StartColumn + 1, m.EndRow - m.StartRow + 1));
        }
    }
    // The rows of the block's range give per-row properties; max(…, 1) keeps that range at least
    // one cell wide and high.
    Reference<container::XIndexAccess> rowAccess(
        Reference<table::XColumnRowRange>(cells->getCellRangeByPosition(0, 0, std::max(columns, 1) - 1, std::max(rows, 1) - 1), UNO_QUERY_THROW)
            ->getRows(),
        UNO_QUERY_THROW);
    for (int r = 1; r <= rows; ++r) {
        bool visible = true;
        // Hidden rows are stored as 1-based numbers; a row whose IsVisible doesn't extract counts
        // as visible.
        Reference<beans::XPropertySet>(rowAccess->getByIndex(r - 1), UNO_QUERY_THROW)->getPropertyValue(OUString("IsVisible")) >>= visible;
        if (!visible)
            state.hiddenRows.insert(r);
    }
    Reference<container::XIndexAccess> charts(Reference<table::XTableChartsSupplier>(sheet, UNO_QUERY_THROW)->getCharts(), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < charts->getCount(); ++i) {
        Reference<table::XTableChart> chart(charts->getByIndex(i), UNO_QUERY_THROW);
        ChartState cs;
        const Sequence<table::CellRangeAddress> ranges = chart->getRanges();
        // Only the chart's first data range becomes its source, in 1-based address form; a chart
        // with no ranges keeps an empty source.
        if (ranges.hasElements()) {
            const table::CellRangeAddress &a = ranges[0];
            cs.source = sheetaddress::format(a.StartRow + 1, a.StartColumn + 1, a.EndRow - a.StartRow + 1, a.EndColumn - a.StartColumn + 1);
        }
        Reference<chart::XChartDocument> chartDoc(Reference<document::XEmbeddedObjectSupplier>(chart, UNO_QUERY_THROW)->getEmbeddedObject(),
                                                  UNO_QUERY);
        // The embedded object is queried without throwing: when it isn't a chart document,
        // seriesInRows keeps its default.
        if (chartDoc.is()) {
            chart::ChartDataRowSource source = chart::ChartDataRowSource_COLUMNS;
            Reference<beans::XPropertySet>(chartDoc->getDiagram(), UNO_QUERY_THROW)->getPropertyValue(OUString("DataRowSource")) >>= source;
            cs.seriesInRows = source == chart::ChartDataRowSource_ROWS;
        }
        state.charts.append(cs);
    }
}

} // namespace

// Opens the file in the office and reads every sheet with calcReadSheet and every named range. It
// then closes the document. A failure while reading also closes the document before rethrowing, so
// it is closed on both paths.
WorkbookState CalcOfficeEngine::readFile(const QString &path, int rows, int columns)
{
    WorkbookState state;
    officeGuard(m_office, [&] {
        CalcBook book(m_office);
        book.component = m_office.load(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(), false, true);
        book.doc.set(book.component, UNO_QUERY_THROW);
        try {
            Reference<container::XIndexAccess> sheets = book.sheetIndex();
            for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
                SheetState s;
                // rows and columns apply to every sheet alike, so non-positive values let each
                // sheet read up to its own used area.
                calcReadSheet(Reference<util::XNumberFormatsSupplier>(book.doc, UNO_QUERY_THROW)->getNumberFormats(),
                              Reference<sheet::XSpreadsheet>(sheets->getByIndex(i), UNO_QUERY_THROW), s, rows, columns);
                state.sheets.append(s);
            }
            Reference<beans::XPropertySet> props(book.doc, UNO_QUERY_THROW);
            Reference<container::XNameAccess> names(props->getPropertyValue(OUString("NamedRanges")), UNO_QUERY_THROW);
            // Named ranges are keyed by name, with the content in the form calcNamedContent
            // produces.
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

// Returns the heights of rows 1 to rows of the 1-based sheet. Each height is read from the row's
// Height property, which the office gives in hundredths of a millimetre.
QList<int> CalcOfficeEngine::readRowHeights(const QString &path, int sheet, int rows)
{
    QList<int> heights;
    officeGuard(m_office, [&] {
        CalcBook book(m_office);
        book.component = m_office.load(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(), false, true);
        book.doc.set(book.component, UNO_QUERY_THROW);
        // sheet is 1-based, so the index into the document's sheets is sheet - 1.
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

} // namespace qv
