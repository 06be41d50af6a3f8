#pragma once

#include "reports/txmlengine.h"

#include <QDomElement>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qv::data {
class Field;
}
namespace qv {
class SheetRange;
class Worksheet;
class SpreadsheetApplication;
class Workbook;
} // namespace qv

// A column of a table block that shows a data field, with the sheet column the header gave it.
class TColumnInfo {
public:
    QDomElement Column;
    int SheetColumn = 0;
};

// One block of an Excel template: a parameter area (Kind 0), a table (1), a field (2) or a movable range
// (3), placed on its sheet by the attributes of its Area.
class TExcelTable {
public:
    enum : int { KindParam = 0, KindTable = 1, KindField = 2, KindRange = 3 };

    std::vector<std::unique_ptr<TColumnInfo>> Columns;
    int Kind = KindParam;
    QDomElement Owner;
    QDomElement Area;
    int ColSpan = 0;
    int RowSpan = 0;
    QDomElement FormatElement;
    int CharMode = 0;
    bool IsCrosstab = false;

    // From the area: "sheet" (default 1), "row" (default 1), "col" (column letters; 0 without them).
    int Sheet() const;
    int Row() const;
    int Col() const;
    // How errors name the block: its element, its name or field, and its place.
    QString Description() const;
};

// Sheet, then row, then column: negative, 0 or positive.
int CompareExcelBlocks(const TExcelTable &A, const TExcelTable &B);
// Excel's constant of an alignment name ("xlLeft", "xlRight", ...; compared exactly); xlCenter for any
// other text.
int ExcelAlignmentConstant(const QString &Name);

// The Excel export engine "Экспорт в MS Excel": fills a copy of the template's layout workbook (the report
// file with ".xls", or the template's TemplateName) in the office's spreadsheet with parameters, field
// values, amounts in words and movable ranges, placing the blocks in sheet, row and column order and
// shifting those that follow a table by the space the table took. A shown report is saved as a report
// output file and opened in the desktop's spreadsheet program; a report that is not shown goes to the
// printer chosen in the print dialog.
//
// The template's macros run in the office with the user's rights: the layout and the template are local
// configuration of the report folder.
class TExcelEngine : public TXMLEngine {
public:
    TExcelEngine();
    ~TExcelEngine() override;
    QStringList ClassNames() const override;

    bool CanPrint() override;
    void GetEngineName(QString &Name) override;
    void Execute(const QString &ReportFile, const QString &Caption, bool Show, const TParamCallback &ParamCallback,
                 void *UserData, int IdReport, QVariant &Result) override;

    // The workbook of the current run (null outside one) and the queries of the template's commands.
    std::unique_ptr<qv::Workbook> Workbook;
    std::vector<std::pair<QString, std::unique_ptr<qv::data::Query>>> Commands;

    // Block filling. Shifts move the block from the place its area gives.
    void PlaceBlocks();
    void FillParamArea(TExcelTable &Block, int ColShift, int RowShift);
    void FillField(TExcelTable &Block, int ColShift, int RowShift);
    void MoveRange(TExcelTable &Block, int FromSheet, int RowShift, int ColShift, int ToSheet);
    // Tables, key-based areas and sheet copies. An engine that cannot fill them refuses a template holding
    // them before anything is opened (RequireTemplateSupport).
    virtual void FillTable(TExcelTable &Block, int ColShift, int RowShift);
    virtual void FillArea();
    virtual void FillSheetCopies();
    virtual bool CanFillTables() const;
    void RequireTemplateSupport();

    // Table parts (texceltables.cpp).
    void SetAreaParamValues(const QDomElement &Area);
    int BuildColumnHeader(QDomElement Column, qv::data::Query *DataSet, const QString &Prefix, int Offset, int Level,
                          int RowBase, int ColBase, TExcelTable &Block, QStringList &KeyFields);
    void WriteColumnNumberRow(TExcelTable &Block, int Col, int Row);
    // Binds the query's parameters to the template parameters and to fields of other open commands
    // (":Cmd.Field"); reopens it only when a value changed.
    void RefreshCommand(qv::data::Query &Query);
    void FillTableRows(TExcelTable &Block, const QStringList &KeyFields, int RowShift, int ColShift);
    void WriteColumnValue(qv::data::Query &Query, QDomElement Column, const QString &Prefix, bool HeaderOnly,
                          bool NewRow, int Col, int Row, int Sheet);
    void WriteTableFooter(TExcelTable &Block, int ColShift, const std::vector<int> *TotalRows, int RowShift);
    void BindChart(TExcelTable &Block, const QDomElement &ChartElement, int RowShift, int ColShift);
    void FillAreaElement(const QDomElement &AreaElement);
    void FillCopyElement(const QDomElement &CopyElement);

    // Cells.
    std::unique_ptr<qv::SheetRange> GetRange(int Sheet, int Col, int RowSpan, int ColSpan, int Row);
    void PutCellValue(const QVariant &Value, int Sheet, const QString &HAlign, const QString &NumberFormat,
                      bool AsFormula, int RowSpan, int ColSpan, int Row, int Col);
    void PutSimpleValue(const QVariant &Value, int Sheet, const QString &NumberFormat, bool AsFormula, int Row, int Col);
    static void ApplyCellFormat(const QDomElement &FormatElement, qv::SheetRange &Range);
    // Flags: left 1, right 2, top 4, bottom 8, inside vertical 16, inside horizontal 32; lines without
    // their flag are set to none.
    static void SetRangeBorders(qv::SheetRange &Range, int Flags);
    static QString GetNumberFormat(const QDomElement &FormatElement);
    static QString GetValueAlignment(const QDomElement &FormatElement);
    // The command's query (names compared without case), or nullptr.
    qv::data::Query *FindCommand(const QString &Name);
    void RunMacro(const QDomElement &MacroElement);

    // The spreadsheet program the engine fills workbooks in: the office's shared instance unless
    // replaced (tests). Returns the replaced source.
    using TSpreadsheetSource = std::function<qv::SpreadsheetApplication &()>;
    static TSpreadsheetSource SetSpreadsheetSource(TSpreadsheetSource Source);
    static qv::SpreadsheetApplication &Spreadsheet();

    // The print dialog of a run that is not shown: the printer chosen, false when cancelled (nothing is
    // printed then). Tests replace it.
    using TPrinterChoice = std::function<bool(QString &PrinterName)>;
    static TPrinterChoice ChoosePrinter;

    // The file the last shown run saved (empty before one).
    QString OutputFile;

private:
    void BuildCommands();
    void FreeCommands();
    // The field of a command's current record: the named field, or the first one for an empty name;
    // nullptr when there is no such command. A command that is not open throws.
    qv::data::Field *CommandField(const QString &Command, const QString &Field);
    QString BlockDescription() const;
    int m_tempSheet = 0;
    const TExcelTable *m_currentBlock = nullptr;
};

// A sheet name the spreadsheet accepts, made from a data text: the characters []:*?/\ become "_", the name
// is cut to 31 characters, an empty one becomes Number, and one already in Used (compared without case)
// gets " (2)", " (3)"... within the 31 characters.
QString ExcelValidSheetName(const QString &Text, int Number, const QStringList &Used);

// Shows a status text of the office in the status bar of the program's main window (nothing without one).
void ShowExcelStatusInMainWindow(const QString &text);
// Registers the Excel engine with the XML template editor as its design handler and shows the office's
// status texts in the main window's status bar.
void RegisterExcelEngine();
