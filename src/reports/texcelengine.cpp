/*
 * Fills a spreadsheet from an XML template. Execute loads the template and rejects elements it
 * cannot fill, then runs the parameter step. It then opens a workbook, from the ".xls" layout when
 * one exists, in the application Spreadsheet() returns. Next it runs prepare commands, opens the
 * named queries, places blocks, fills areas and sheet copies, and runs macros; then it saves and
 * opens the result, or prints it. PlaceBlocks turns params, tables, fields and ranges into
 * TExcelTable blocks, sorts them by sheet, row and column, and fills them in that order with
 * accumulating column and row shifts. m_currentBlock names the block being placed for error texts,
 * and a Cleanup object frees commands, workbook and template on every exit.
 */
#include "reports/texcelengine.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/treelist/valuecompare.h"
#include "platform/office/calcspreadsheet.h"
#include "platform/office/spreadsheet.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/util/utils.h"
#include "reports/amountinwords.h"
#include "reports/reportfiles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDomElement>
#include <QFileInfo>
#include <QMainWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>

#include <algorithm>
#include <exception>

namespace {

// Gives the free functions here tr() in the TExcelEngine translation context.
struct ExcelTr {
    Q_DECLARE_TR_FUNCTIONS(TExcelEngine)
};

// An integer attribute of a template element; Default when it is missing or not an integer.
int excelIntAttribute(const QDomElement &element, const QString &name, int defaultValue)
{
    // The text is trimmed before parsing: " 7 " gives 7, while "abc" or a missing attribute gives
    // the default.
    bool ok = false;
    const int value = element.attribute(name).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

// A single function-local source for the whole process, empty until SetSpreadsheetSource fills it;
// while it is empty, Spreadsheet() uses the shared CalcSpreadsheet.
TExcelEngine::TSpreadsheetSource &excelSpreadsheetSource()
{
    static TExcelEngine::TSpreadsheetSource source;
    return source;
}

} // namespace

// Does nothing outside a QApplication. The text goes to the first QMainWindow among the top-level
// widgets, and nowhere when there is none.
void ShowExcelStatusInMainWindow(const QString &text)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<QMainWindow *>(widget)) {
            window->statusBar()->showMessage(text);
            return;
        }
    }
}

// ---------------------------------------------------------------- blocks

int TExcelTable::Sheet() const
{
    // A missing or non-integer sheet or row counts as 1.
    return excelIntAttribute(Area, QStringLiteral("sheet"), 1);
}

int TExcelTable::Row() const
{
    return excelIntAttribute(Area, QStringLiteral("row"), 1);
}

int TExcelTable::Col() const
{
    // The column is stored as letters and converted by ColumnLettersToIndex.
    return ColumnLettersToIndex(Area.attribute(QStringLiteral("col")));
}

QString TExcelTable::Description() const
{
    // "name" wins over "field": a <field field="SUM"> block on sheet 2, row 5, column "C" reads
    // 'field "SUM" (лист 2, строка 5, столбец C)'.
    QString name = Owner.tagName();
    for (const char *attribute : {"name", "field"}) {
        const QString value = Owner.attribute(QLatin1String(attribute));
        if (!value.isEmpty()) {
            name += QStringLiteral(" \"%1\"").arg(value);
            break;
        }
    }
    return ExcelTr::tr("%1 (лист %2, строка %3, столбец %4)")
        .arg(name)
        .arg(Sheet())
        .arg(Row())
        .arg(Area.attribute(QStringLiteral("col")));
}

// Orders by sheet, then row, then column. PlaceBlocks sorts with it stably, so blocks at one
// position keep collection order: params, tables, fields, ranges.
int CompareExcelBlocks(const TExcelTable &A, const TExcelTable &B)
{
    if (A.Sheet() != B.Sheet())
        return A.Sheet() < B.Sheet() ? -1 : 1;
    if (A.Row() != B.Row())
        return A.Row() < B.Row() ? -1 : 1;
    if (A.Col() != B.Col())
        return A.Col() < B.Col() ? -1 : 1;
    return 0;
}

// Any unlisted name, including an empty one, gives Center.
int ExcelAlignmentConstant(const QString &Name)
{
    static const struct {
        const char *name;
        int value;
    } names[] = {{"xlLeft", qv::xl::Left},       {"xlGeneral", qv::xl::General},
                 {"xlBottom", qv::xl::Bottom},   {"xlRight", qv::xl::Right},
                 {"xlFill", qv::xl::Fill},       {"xlJustify", qv::xl::Justify},
                 {"xlCenterAcrossSelection", qv::xl::CenterAcrossSelection},
                 {"xlTop", qv::xl::Top},         {"xlDistributed", qv::xl::Distributed}};
    for (const auto &entry : names) {
        if (Name == QLatin1String(entry.name))
            return entry.value;
    }
    return qv::xl::Center;
}

// ---------------------------------------------------------------- TExcelEngine

TExcelEngine::TPrinterChoice TExcelEngine::ChoosePrinter = [](QString &PrinterName) {
    // The default printer choice is a replaceable static function. A cancelled dialog returns
    // false, and Execute then skips printing.
    QPrinter printer;
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    PrinterName = printer.printerName();
    return true;
};

TExcelEngine::TExcelEngine() = default;
TExcelEngine::~TExcelEngine() = default;

QStringList TExcelEngine::ClassNames() const
{
    return QStringList{QStringLiteral("TExcelEngine")} + TXMLEngine::ClassNames();
}

bool TExcelEngine::CanPrint()
{
    return true;
}

void TExcelEngine::GetEngineName(QString &Name)
{
    Name = ExcelTr::tr("Экспорт в MS Excel");
}

TExcelEngine::TSpreadsheetSource TExcelEngine::SetSpreadsheetSource(TSpreadsheetSource Source)
{
    // The previous source is returned so the caller can put it back later.
    TSpreadsheetSource previous = excelSpreadsheetSource();
    excelSpreadsheetSource() = std::move(Source);
    return previous;
}

qv::SpreadsheetApplication &TExcelEngine::Spreadsheet()
{
    if (excelSpreadsheetSource())
        return excelSpreadsheetSource()();
    return qv::CalcSpreadsheet::shared();
}

void TExcelEngine::RequireTemplateSupport()
{
    // When tables can be filled, everything is allowed. Otherwise only a tables, areas or copies
    // element with at least one child element raises; an empty one is accepted.
    if (CanFillTables())
        return;
    for (const char *name : {"tables", "areas", "copies"}) {
        const QDomElement element = RootChild(QLatin1String(name));
        if (!element.isNull() && !element.firstChildElement().isNull())
            throw qv::Exception(ExcelTr::tr("Элемент шаблона \"%1\" (таблицы, области и копии листов) пока не "
                                        "поддерживается этой версией программы")
                                    .arg(QLatin1String(name)));
    }
}

QString TExcelEngine::BlockDescription() const
{
    return m_currentBlock ? m_currentBlock->Description() : QString();
}

std::unique_ptr<qv::SheetRange> TExcelEngine::GetRange(int Sheet, int Col, int RowSpan, int ColSpan, int Row)
{
    // Both the first and the last column must have letters: Col 3 with ColSpan 2 checks columns 3
    // and 5.
    const int lastCol = ColSpan > 0 ? Col + ColSpan : Col;
    for (const int column : {Col, lastCol}) {
        if (ColumnIndexToLetters(column).isEmpty()) {
            const QString block = BlockDescription();
            throw qv::Exception(block.isEmpty()
                                    ? ExcelTr::tr("Столбца %1 нет на листе: допустимы столбцы с 1 (A) по 256 (IV)").arg(column)
                                    : ExcelTr::tr("Блок %1: столбца %2 нет на листе, допустимы столбцы с 1 (A) по 256 (IV)")
                                          .arg(block)
                                          .arg(column));
        }
    }
    // A span counts cells beyond the first: Row 4 with RowSpan 0 and Col 3 with ColSpan 2 give
    // range(4, 3, 1, 3).
    const int lastRow = RowSpan > 0 ? Row + RowSpan : Row;
    if (Row < 1)
        throw qv::Exception(ExcelTr::tr("Неверный номер строки %1").arg(Row));
    return Workbook->sheet(Sheet)->range(Row, Col, lastRow - Row + 1, lastCol - Col + 1);
}

void TExcelEngine::PutCellValue(const QVariant &Value, int Sheet, const QString &HAlign, const QString &NumberFormat,
                                bool AsFormula, int RowSpan, int ColSpan, int Row, int Col)
{
    std::unique_ptr<qv::SheetRange> range = GetRange(Sheet, Col, RowSpan, ColSpan, Row);
    // Cells are merged only when the block covers more than one cell.
    if (ColSpan > 0 || RowSpan > 0)
        range->merge();
    QString format = NumberFormat;
    // Excel shows a date written into a cell as a date; the office needs the format said.
    if (format.isEmpty() && !AsFormula) {
        if (Value.typeId() == QMetaType::QDate)
            format = QStringLiteral("DD.MM.YYYY");
        else if (Value.typeId() == QMetaType::QDateTime)
            format = QStringLiteral("DD.MM.YYYY HH:MM:SS");
    }
    if (!format.isEmpty())
        range->setNumberFormat(format);
    if (AsFormula) {
        range->setFormula(Value.toString());
        return;
    }
    // A null or empty value is written as an invalid QVariant, which clears the cell.
    range->setValue(qv::isNullOrEmpty(Value) ? QVariant() : Value);
    // HAlign is non-empty only when GetValueAlignment saw center_if_zero: non-zero numbers take
    // the template alignment and zero is centred. Text keeps whatever alignment the cell has.
    if (qv::grid::isNumberVariant(Value) && !HAlign.isEmpty())
        range->setHorizontalAlignment(Value.toDouble() != 0 ? ExcelAlignmentConstant(HAlign) : qv::xl::Center);
}

void TExcelEngine::PutSimpleValue(const QVariant &Value, int Sheet, const QString &NumberFormat, bool AsFormula,
                                  int Row, int Col)
{
    PutCellValue(Value, Sheet, QString(), NumberFormat, AsFormula, 0, 0, Row, Col);
}

void TExcelEngine::ApplyCellFormat(const QDomElement &FormatElement, qv::SheetRange &Range)
{
    // Without a format element the range is centred both ways and wrapped.
    if (FormatElement.isNull()) {
        Range.setHorizontalAlignment(qv::xl::Center);
        Range.setVerticalAlignment(qv::xl::Center);
        Range.setWrapText(true);
        return;
    }
    const auto attr = [&FormatElement](const char *name) { return FormatElement.attribute(QLatin1String(name)); };
    const auto flag = [&attr](const char *name) { return attr(name) == QLatin1String("1"); };
    // With center_if_zero the horizontal alignment is left as PutCellValue set it from the value.
    if (!flag("center_if_zero"))
        Range.setHorizontalAlignment(ExcelAlignmentConstant(attr("halign")));
    Range.setVerticalAlignment(ExcelAlignmentConstant(attr("valign")));
    // Wrapping is on unless wraptext is exactly "0", so a missing attribute wraps.
    Range.setWrapText(attr("wraptext") != QLatin1String("0"));
    bool ok = false;
    // A missing, non-integer or zero font size leaves the size unchanged.
    const int size = attr("fontsize").trimmed().toInt(&ok);
    if (ok && size != 0)
        Range.setFontSize(size);
    if (!attr("font_name").isEmpty())
        Range.setFontName(attr("font_name"));
    if (flag("font_bold"))
        Range.setBold(true);
    if (flag("font_italic"))
        Range.setItalic(true);
    if (flag("font_underline"))
        Range.setUnderline(qv::xl::UnderlineSingle);

    static const char *const borderNames[] = {"border_left",   "border_right",    "border_top",       "border_bottom",
                                              "border_vertical", "border_horizontal"};
    // Any border attribute that is present, even "0", makes all six edges be written. Unflagged
    // edges are then switched off: border_left="1" alone gives flags 1, with right, top and bottom
    // off.
    bool anyBorder = !attr("border_all").isEmpty();
    for (const char *name : borderNames)
        anyBorder = anyBorder || !attr(name).isEmpty();
    if (!anyBorder)
        return;
    int flags = 0;
    if (flag("border_all")) {
        // 63 sets all six bits.
        flags = 63;
    } else {
        // Bit i follows borderNames: left 1, right 2, top 4, bottom 8, vertical 16, horizontal 32.
        for (int i = 0; i < 6; ++i) {
            if (flag(borderNames[i]))
                flags |= 1 << i;
        }
    }
    SetRangeBorders(Range, flags);
}

void TExcelEngine::SetRangeBorders(qv::SheetRange &Range, int Flags)
{
    using qv::BorderLine;
    Range.setBorder(BorderLine::EdgeLeft, Flags & 1);
    Range.setBorder(BorderLine::EdgeRight, Flags & 2);
    Range.setBorder(BorderLine::EdgeTop, Flags & 4);
    Range.setBorder(BorderLine::EdgeBottom, Flags & 8);
    // Inside lines are drawn only when the range has more than one column or row.
    Range.setBorder(BorderLine::InsideVertical, Range.columnCount() > 1 && (Flags & 16));
    Range.setBorder(BorderLine::InsideHorizontal, Range.rowCount() > 1 && (Flags & 32));
}

QString TExcelEngine::GetNumberFormat(const QDomElement &FormatElement)
{
    return XmlTemplateAttribute(FormatElement, QStringLiteral("format"));
}

QString TExcelEngine::GetValueAlignment(const QDomElement &FormatElement)
{
    // Returns halign only when center_if_zero is set; PutCellValue takes a non-empty result as the
    // cue to align numbers by their value.
    return XmlTemplateFlag(FormatElement, QStringLiteral("center_if_zero"))
               ? XmlTemplateAttribute(FormatElement, QStringLiteral("halign"))
               : QString();
}

qv::data::Query *TExcelEngine::FindCommand(const QString &Name)
{
    // Names match case-insensitively, and the first match wins.
    for (const auto &[name, query] : Commands) {
        if (name.compare(Name, Qt::CaseInsensitive) == 0)
            return query.get();
    }
    return nullptr;
}

qv::data::Field *TExcelEngine::CommandField(const QString &Command, const QString &Field)
{
    // An unknown command gives nullptr: FillField then skips the block, and RunMacro treats its
    // condition as false.
    qv::data::Query *query = FindCommand(Command);
    if (!query)
        return nullptr;
    if (!query->active())
        throw qv::data::DataError(
            ExcelTr::tr("Невозможно прочитать поле из закрытого набора данных (команда \"%1\")").arg(Command));
    // An empty field name means the query's first field.
    if (Field.isEmpty()) {
        if (query->fields().isEmpty())
            throw qv::data::DataError(ExcelTr::tr("У команды \"%1\" нет полей").arg(Command));
        return query->fields().first();
    }
    return query->fieldByName(Field);
}

void TExcelEngine::BuildCommands()
{
    const QDomElement commands = RootChild(QStringLiteral("commands"));
    for (QDomElement e = commands.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // Each child element's tag name is the command name and its first text the query.
        // active="0" leaves the query closed, so CommandField raises if it is read.
        std::unique_ptr<qv::data::Query> query = CreateCommandQuery(XmlTemplateFirstText(e), true);
        if (e.attribute(QStringLiteral("active")) != QLatin1String("0"))
            query->open();
        Commands.emplace_back(e.tagName(), std::move(query));
    }
}

void TExcelEngine::FreeCommands()
{
    Commands.clear();
}

void TExcelEngine::FillParamArea(TExcelTable &Block, int ColShift, int RowShift)
{
    // Without a value element the cell gets null and is cleared.
    const QDomElement valueElement = Block.Owner.firstChildElement(QStringLiteral("value"));
    // The value goes in typed by the parameter's datatype, not as the template's stored text.
    const QVariant value =
        valueElement.isNull()
            ? qv::nullVariant()
            : XmlParamTextValue(valueElement.text(), XmlParamTypeOfName(Block.Owner.attribute(QStringLiteral("datatype"))));
    const int sheet = Block.Sheet();
    const int row = Block.Row() + RowShift;
    const int col = Block.Col() + ColShift;
    PutCellValue(value, sheet, QString(), GetNumberFormat(Block.FormatElement), false, Block.RowSpan, Block.ColSpan,
                 row, col);
    ApplyCellFormat(Block.FormatElement, *GetRange(sheet, col, Block.RowSpan, Block.ColSpan, row));
}

void TExcelEngine::FillField(TExcelTable &Block, int ColShift, int RowShift)
{
    const qv::data::Field *field =
        CommandField(Block.Owner.attribute(QStringLiteral("command")), Block.Owner.attribute(QStringLiteral("field")));
    if (!field)
        return;
    const QVariant value = field->value();
    const int sheet = Block.Sheet();
    const int row = Block.Row() + RowShift;
    const int col = Block.Col() + ColShift;
    const QString numberFormat = GetNumberFormat(Block.FormatElement);
    // CharMode 1 writes one character per cell, step columns apart. For "AB" with ColSpan 1, step
    // is 2, so the characters go to col and col+2, and the format range spans 2*2-1 = 3 extra
    // columns, col to col+3.
    if (Block.CharMode == 1) {
        const QString text = field->asString();
        const int step = Block.ColSpan + 1;
        for (qsizetype k = 0; k < text.size(); ++k)
            PutSimpleValue(QString(text.at(k)), sheet, numberFormat, false, row, col + int(k) * step);
        ApplyCellFormat(Block.FormatElement, *GetRange(sheet, col, Block.RowSpan, int(text.size()) * step - 1, row));
        return;
    }
    if (Block.CharMode == 2 || Block.CharMode == 3) {
        // CharMode 2 passes 0 and CharMode 3 passes 1 to AmountVariantInWords; empty words clear
        // the cell.
        const QString words = AmountVariantInWords(Block.CharMode == 2 ? 0 : 1, value);
        PutCellValue(words.isEmpty() ? qv::nullVariant() : QVariant(words), sheet, QString(), numberFormat, false,
                     Block.RowSpan, Block.ColSpan, row, col);
    } else {
        PutCellValue(value, sheet, GetValueAlignment(Block.FormatElement), numberFormat, false, Block.RowSpan,
                     Block.ColSpan, row, col);
    }
    ApplyCellFormat(Block.FormatElement, *GetRange(sheet, col, Block.RowSpan, Block.ColSpan, row));
}

void TExcelEngine::MoveRange(TExcelTable &Block, int FromSheet, int RowShift, int ColShift, int ToSheet)
{
    // The source is the block at its template position; the target is the same size, shifted on
    // ToSheet.
    std::unique_ptr<qv::SheetRange> source = GetRange(FromSheet, Block.Col(), Block.RowSpan, Block.ColSpan, Block.Row());
    std::unique_ptr<qv::SheetRange> target =
        GetRange(ToSheet, Block.Col() + ColShift, Block.RowSpan, Block.ColSpan, Block.Row() + RowShift);
    source->cut(*target);
    // After the cut the source cells are unmerged and their borders cleared.
    source->unmerge();
    SetRangeBorders(*source, 0);
}

void TExcelEngine::PlaceBlocks()
{
    std::vector<std::unique_ptr<TExcelTable>> blocks;
    // Each area child of an owner becomes its own block sharing that owner. Spans are stored as
    // count-1 (colcount 3 gives ColSpan 2), and CharMode is read only for fields.
    const auto collect = [this, &blocks](const char *listName, int kind) {
        const QDomElement list = RootChild(QLatin1String(listName));
        for (QDomElement owner = list.firstChildElement(); !owner.isNull(); owner = owner.nextSiblingElement()) {
            for (QDomElement area = owner.firstChildElement(QStringLiteral("area")); !area.isNull();
                 area = area.nextSiblingElement(QStringLiteral("area"))) {
                auto block = std::make_unique<TExcelTable>();
                block->Kind = kind;
                block->Owner = owner;
                block->Area = area;
                block->ColSpan = excelIntAttribute(area, QStringLiteral("colcount"), 1) - 1;
                block->RowSpan = excelIntAttribute(area, QStringLiteral("rowcount"), 1) - 1;
                block->FormatElement = area.firstChildElement(QStringLiteral("format"));
                block->CharMode = kind == TExcelTable::KindField ? excelIntAttribute(area, QStringLiteral("char"), 0) : 0;
                blocks.push_back(std::move(block));
            }
        }
    };
    collect("params", TExcelTable::KindParam);
    collect("tables", TExcelTable::KindTable);
    collect("fields", TExcelTable::KindField);
    // A range element is its own area, with no owner above it.
    const QDomElement ranges = RootChild(QStringLiteral("ranges"));
    for (QDomElement e = ranges.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        auto block = std::make_unique<TExcelTable>();
        block->Kind = TExcelTable::KindRange;
        block->Owner = e;
        block->Area = e;
        block->ColSpan = excelIntAttribute(e, QStringLiteral("colcount"), 1) - 1;
        block->RowSpan = excelIntAttribute(e, QStringLiteral("rowcount"), 1) - 1;
        block->FormatElement = e.firstChildElement(QStringLiteral("format"));
        blocks.push_back(std::move(block));
    }

    m_tempSheet = 0;
    // The temporary sheet is made only when a ranges element exists; its index is taken as the
    // sheet count after adding, and the sheet that was active is reactivated.
    if (!ranges.isNull()) {
        std::unique_ptr<qv::Worksheet> active = Workbook->activeSheet();
        Workbook->addSheet();
        m_tempSheet = Workbook->sheetCount();
        if (active)
            active->activate();
    }
    // A stable sort, so blocks at the same position keep collection order.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const auto &a, const auto &b) { return CompareExcelBlocks(*a, *b) < 0; });

    int colShift = 0;
    int rowShift = 0;
    int pendingRows = 0;
    const TExcelTable *previous = nullptr;
    // Clears m_currentBlock on every exit, exceptions included, so BlockDescription never reads
    // the local blocks after they are destroyed.
    struct CurrentBlockReset {
        const TExcelTable *&current;
        ~CurrentBlockReset() { current = nullptr; }
    } reset{m_currentBlock};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        TExcelTable &block = *blocks[i];
        m_currentBlock = &block;
        bool newRow = false;
        // On a new sheet the shifts reset. The temporary sheet is cleared, and every range block
        // of this sheet is cut to it before any filling; each one moves back shifted when its own
        // turn comes.
        if (!previous || block.Sheet() != previous->Sheet()) {
            colShift = rowShift = pendingRows = 0;
            newRow = true;
            if (m_tempSheet) {
                Workbook->sheet(m_tempSheet)->clear();
                for (std::size_t j = i; j < blocks.size() && blocks[j]->Sheet() == block.Sheet(); ++j) {
                    if (blocks[j]->Kind == TExcelTable::KindRange) {
                        m_currentBlock = blocks[j].get();
                        MoveRange(*blocks[j], blocks[j]->Sheet(), 0, 0, m_tempSheet);
                    }
                }
                m_currentBlock = &block;
            }
        } else {
            // Blocks on the same row keep adding to colShift, so a table pushes later blocks on
            // its row to the right.
            newRow = block.Row() != previous->Row();
        }
        if (newRow) {
            colShift = 0;
            // Example: a table with RowSpan 2 and skip_rows "1" leaves pendingRows 3, so the next
            // block on another row is shifted 3 rows further down.
            rowShift += pendingRows;
            pendingRows = 0;
        }
        switch (block.Kind) {
        case TExcelTable::KindParam:
            FillParamArea(block, colShift, rowShift);
            break;
        case TExcelTable::KindTable: {
            FillTable(block, colShift, rowShift);
            colShift += block.ColSpan;
            const QString skip = block.Owner.attribute(QStringLiteral("skip_rows"));
            // skip_rows "X" adds no rows; a non-integer value adds 0 extra. With RowSpan 0,
            // pendingRows keeps its earlier value.
            if (block.RowSpan > 0 && skip != QLatin1String("X")) {
                bool ok = false;
                const int skipRows = skip.trimmed().toInt(&ok);
                pendingRows = (ok ? skipRows : 0) + block.RowSpan;
            }
            break;
        }
        case TExcelTable::KindField:
            FillField(block, colShift, rowShift);
            break;
        case TExcelTable::KindRange:
            // The range comes back from the temporary sheet at its shifted position on its own
            // sheet.
            MoveRange(block, m_tempSheet, rowShift, colShift, block.Sheet());
            break;
        default:
            break;
        }
        previous = &block;
    }
    if (m_tempSheet) {
        Workbook->deleteSheet(m_tempSheet);
        m_tempSheet = 0;
    }
}

void TExcelEngine::RunMacro(const QDomElement &MacroElement)
{
    // With a condition the macro runs only when the field reads exactly "1"; an unknown command
    // skips it.
    const QDomElement condition = MacroElement.firstChildElement(QStringLiteral("condition"));
    if (!condition.isNull()) {
        const qv::data::Field *field =
            CommandField(condition.attribute(QStringLiteral("command")), condition.attribute(QStringLiteral("field")));
        if (!field || field->asString() != QLatin1String("1"))
            return;
    }
    const QString name = MacroElement.attribute(QStringLiteral("name"));
    // Any std::exception from the office becomes a qv::Exception naming the macro.
    try {
        Workbook->runMacro(name);
    } catch (const std::exception &e) {
        throw qv::Exception(ExcelTr::tr("Не удалось выполнить макрос \"%1\": %2").arg(name, QString::fromUtf8(e.what())));
    }
}

void TExcelEngine::Execute(const QString &ReportFile, const QString &Caption, bool Show,
                           const TParamCallback &ParamCallback, void *UserData, int IdReport, QVariant &Result)
{
    Result = qv::nullVariant();
    // Values an earlier run left pending (it failed or was cancelled) are never this run's to remember.
    PendingRememberedValues.clear();
    // The wait cursor is set only in a GUI application.
    const bool gui = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    if (gui)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on every exit from Execute and frees commands, workbook, temporary sheet index and
    // template, then restores the cursor.
    struct Cleanup {
        TExcelEngine *engine;
        bool gui;
        ~Cleanup()
        {
            engine->FreeCommands();
            engine->Workbook.reset();
            engine->m_tempSheet = 0;
            engine->FreeTemplate();
            if (gui)
                QApplication::restoreOverrideCursor();
        }
    } cleanup{this, gui};

    QString path = ReportFile;
    LoadTemplate(path);
    RequireTemplateSupport();
    // The layout is used only when it is an existing file; otherwise the workbook starts empty.
    const QString layout = TemplateLayoutFile(path, QStringLiteral(".xls"));
    PrepareReportParams(IdReport, Caption, ParamCallback, UserData);

    const bool showExcel = RootAttribute(QStringLiteral("ShowExcel")) == QLatin1String("1");
    qv::SpreadsheetApplication &app = Spreadsheet();
    if (showExcel) {
        app.showStatus(ExcelTr::tr("Подождите. Идет формирование отчета..."));
        // Processing events lets the status text appear before the long fill.
        QCoreApplication::processEvents();
    }
    // Failures up to here leave nothing open; from here on the workbook is closed unsaved on failure.
    try {
        Workbook = app.newWorkbook(QFileInfo(layout).isFile() ? layout : QString());
    } catch (...) {
        if (showExcel)
            app.showStatus(QString());
        throw;
    }
    try {
        // The first failure is kept while FreeCommands and RunFinallyCommands still run. A failure
        // of the finally commands is reported only when nothing failed before it.
        std::exception_ptr first;
        try {
            RunPrepareCommands();
            BuildCommands();
            PlaceBlocks();
            FillArea();
            const bool copies = !RootChild(QStringLiteral("copies")).isNull();
            // The active sheet is remembered only when copies exist, because only FillSheetCopies
            // can change it.
            std::unique_ptr<qv::Worksheet> active = copies ? Workbook->activeSheet() : nullptr;
            const QString activeName = active ? active->name() : QString();
            FillSheetCopies();
            // The sheet active before the copies is active again; when it was the template sheet they
            // were made from (deleted now), the first sheet is.
            if (active) {
                std::unique_ptr<qv::Worksheet> again;
                for (int s = 1; s <= Workbook->sheetCount() && !again; ++s) {
                    std::unique_ptr<qv::Worksheet> candidate = Workbook->sheet(s);
                    if (candidate->name() == activeName)
                        again = std::move(candidate);
                }
                if (!again && Workbook->sheetCount() > 0)
                    again = Workbook->sheet(1);
                if (again)
                    again->activate();
            }
            const QDomElement macros = RootChild(QStringLiteral("macroses"));
            for (QDomElement m = macros.firstChildElement(); !m.isNull(); m = m.nextSiblingElement())
                RunMacro(m);
        } catch (...) {
            first = std::current_exception();
        }
        FreeCommands();
        try {
            RunFinallyCommands();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
        if (first)
            std::rethrow_exception(first);

        if (Show) {
            const QString format = Workbook->fileFormat();
            // The extension comes from the workbook's own format: "xlsx" gives ".xlsx". A failed
            // save discards the file.
            OutputFile = ReportOutputFile(u'.' + format);
            try {
                Workbook->saveAs(OutputFile, format);
            } catch (...) {
                DiscardReportOutputFile(OutputFile);
                throw;
            }
        } else {
            QString printer;
            // Printing is skipped when the printer choice is cancelled; the workbook is still
            // closed.
            if (ChoosePrinter(printer))
                Workbook->print(printer, QString());
        }
        // Moved out first, so if close throws, the handler below finds Workbook empty and does not
        // close it again.
        std::unique_ptr<qv::Workbook> done = std::move(Workbook);
        done->close();
    } catch (...) {
        if (Workbook) {
            try {
                Workbook->close();
            } catch (const std::exception &) {
                // The first error is the one that counts; an office that died is started again next time.
            }
            Workbook.reset();
        }
        if (showExcel)
            app.showStatus(QString());
        throw;
    }
    // Parameter values are remembered only after a successful run.
    RememberParamValues();
    // The saved file is opened on the desktop only after the workbook has been closed.
    if (Show)
        qv::CalcSpreadsheet::openWithDesktop(OutputFile);
    if (showExcel)
        app.showStatus(ExcelTr::tr("Формирование отчета завершено"));
}

void RegisterExcelEngine()
{
    auto engine = std::make_unique<TExcelEngine>();
    engine->DesignHandler = EditXmlTemplate;
    RegisterReportEngine(std::move(engine));
    // Every later status message of the shared spreadsheet goes to the main window's status bar.
    qv::CalcSpreadsheet::shared().setStatusHandler(ShowExcelStatusInMainWindow);
}
