// Tables of the Excel engine (nested headers, crosstabs, row and column numbers, bottom sums, footer,
// charts), the key-based fill-in of marked cells (areas) and the copies of a template sheet per record.

#include "reports/texcelengine.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/fieldtype.h"
#include "platform/data/datasets/query.h"
#include "platform/office/spreadsheet.h"
#include "qel_common/util/utils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDomElement>
#include <QHash>

#include <algorithm>
#include <exception>
#include <functional>

namespace {

// Gives the helpers below tr() in the TExcelEngine translation context, so these messages are
// translated together with the engine's own.
struct ExcelTablesTr {
    Q_DECLARE_TR_FUNCTIONS(TExcelEngine)
};

// Reads an integer attribute after trimming it. A missing, empty or non-numeric attribute yields
// defaultValue, and so does any attribute of a null element: " 3 " gives 3, "2a" gives the
// default.
int excelTablesInt(const QDomElement &element, const QString &name, int defaultValue)
{
    bool ok = false;
    const int value = element.attribute(name).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

// A flag is set only by the exact text "1"; "true", "yes" or " 1" all count as unset.
bool excelTablesFlag(const QDomElement &element, const char *name)
{
    return element.attribute(QLatin1String(name)) == QLatin1String("1");
}

// A generated crosstab column made while the crosstab command had no records.
const QString excelCrosstabMarker = QStringLiteral("+395950C0+7E5D+11D4+83DA+00C04F60B2DD+");

// The text a generated column keeps for its generating value (and compares data rows by).
QString excelTablesValueText(const qv::data::Field &field)
{
    // A Null field and an empty string both give the empty text, so they generate, and later
    // match, the same column.
    return field.isNull() ? QString() : field.asString();
}

// The field of a query, or nullptr for an empty name or a name it does not have.
qv::data::Field *excelTablesField(qv::data::Query *query, const QString &name)
{
    // Both a null query (a column outside any crosstab) and an empty attribute end here with
    // nullptr, which the callers read as "no such field".
    if (!query || name.isEmpty())
        return nullptr;
    return query->findField(name);
}

// The value a cell shows for a field: numbers as floating-point numbers.
QVariant excelTablesCellValue(const qv::data::Field &field)
{
    const QVariant value = field.value();
    // Null or empty values become an invalid QVariant so the cell is cleared. Numeric field types
    // are written as double, so an integer 5 arrives as 5.0 and the spreadsheet treats it as a
    // number.
    if (qv::isNullOrEmpty(value))
        return QVariant();
    if (qv::data::isNumericType(field.dataType()))
        return value.toDouble();
    return value;
}

// A parameter value as a caption shows it: dates as "dd.mm.yyyy" (with the time when there is one).
QString excelTablesCaptionText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime at = value.toDateTime();
        // A date-time at exactly 00:00:00 shows only its date; any other time adds hh:mm:ss.
        return at.time() == QTime(0, 0) ? at.date().toString(QStringLiteral("dd.MM.yyyy"))
                                        : at.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    return qv::isNullOrEmpty(value) ? QString() : value.toString();
}

bool excelTablesSameValue(const QVariant &a, const QVariant &b)
{
    const bool nullA = qv::isNullOrEmpty(a);
    const bool nullB = qv::isNullOrEmpty(b);
    // Two null-or-empty values count as equal, and one of them against a real value as different.
    // Only two real values go to QVariant's own comparison.
    if (nullA || nullB)
        return nullA == nullB;
    return a == b;
}

} // namespace

QString ExcelValidSheetName(const QString &Text, int Number, const QStringList &Used)
{
    constexpr int maxLength = 31;
    QString name = Text;
    // Each forbidden character is replaced in place, so "Q1/Q2" becomes "Q1_Q2"; the length is
    // unchanged until the cut below.
    for (QChar &c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = u'_';
    }
    name = name.left(maxLength);
    // The emptiness test trims, so a name of only spaces also becomes the number, while a kept
    // name keeps its spaces.
    if (name.trimmed().isEmpty())
        name = QString::number(Number);
    const auto used = [&Used](const QString &candidate) { return Used.contains(candidate, Qt::CaseInsensitive); };
    if (!used(name))
        return name;
    // The suffix changes with k, so every candidate differs and the loop ends once one is not in
    // the finite Used list. For a used 31-character name, " (2)" takes 4 characters and the first
    // 27 are kept.
    for (int k = 2;; ++k) {
        const QString suffix = QStringLiteral(" (%1)").arg(k);
        const QString candidate = name.left(maxLength - suffix.size()) + suffix;
        if (!used(candidate))
            return candidate;
    }
}

// This engine fills tables, areas and sheet copies itself, so RequireTemplateSupport lets every
// such template through.
bool TExcelEngine::CanFillTables() const
{
    return true;
}

void TExcelEngine::SetAreaParamValues(const QDomElement &Area)
{
    // Each params child sets one template parameter to its text, in document order, so a repeated
    // name ends with its last value. The values stay set for the blocks filled after this one.
    for (QDomElement p = Area.firstChildElement(QStringLiteral("params")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("params"))) {
        const QString name = p.attribute(QStringLiteral("name"));
        const int index = FindParamIndex(name);
        // An unknown parameter name stops the run with an error naming the block, instead of
        // filling the table with the parameters as they were.
        if (index < 0)
            throw qv::Exception(
                ExcelTablesTr::tr("Параметр \"%1\" области таблицы %2 не найден среди параметров шаблона")
                    .arg(name, BlockDescription()));
        SetParamValue(index, p.text());
    }
}

void TExcelEngine::RefreshCommand(qv::data::Query &Query)
{
    bool changed = false;
    for (const auto &param : Query.parameters()) {
        const QString name = param->name();
        QVariant value;
        // The search for the dot starts at index 1. A name such as "Orders.Id" reads field Id of
        // command Orders, while a name with no dot, or whose only dot is its first character, is a
        // template parameter.
        const qsizetype dot = name.indexOf(u'.', 1);
        if (dot < 0) {
            value = ParamValue(name);
        } else {
            qv::data::Query *source = FindCommand(name.left(dot));
            // A parameter whose source command is missing or closed, or lacks the field, keeps its
            // present value and does not force a reopen.
            if (!source || !source->active())
                continue;
            const qv::data::Field *field = source->findField(name.mid(dot + 1));
            if (!field)
                continue;
            // An open but empty source gives Null rather than a field value read from no record.
            value = source->isEmpty() ? QVariant() : field->value();
        }
        // A parameter counts as unchanged only when both value and type match, so a change of type
        // alone also reopens the query.
        if (excelTablesSameValue(param->value(), value) && param->value().typeId() == value.typeId())
            continue;
        // The query is closed once, before the first changed value, and reopened below with all
        // new values. A query with no changes is left as it is.
        if (!changed)
            Query.close();
        changed = true;
        // A parameter without a declared type takes the type of its first non-empty value.
        if (param->dataType() == qv::data::FieldType::Unknown && !qv::isNullOrEmpty(value))
            param->setDataType(qv::data::fieldTypeOfVariant(value));
        param->setValue(value);
    }
    // Opening here covers both a query closed above and one that was never opened.
    if (!Query.active())
        Query.open();
}

void TExcelEngine::FillTable(TExcelTable &Block, int ColShift, int RowShift)
{
    // Area parameters are set first because the crosstab commands of the header and the row
    // command are refreshed with them.
    SetAreaParamValues(Block.Area);
    const QDomElement columns = Block.Owner.firstChildElement(QStringLiteral("columns"));
    const int headerRows = excelTablesInt(columns, QStringLiteral("rowcount"), 1);
    const int sheet = Block.Sheet();
    // The header rows count into the block's height, so every later row lands below them.
    Block.RowSpan += headerRows;
    if (excelTablesFlag(Block.Owner, "rownumbers")) {
        // The "№ п/п" header cell is as tall as the whole header (headerRows - 1 extra rows) and
        // sits right after the columns the block already spans. ColSpan then grows by one, so the
        // data columns start to its right.
        PutCellValue(ExcelTablesTr::tr("№ п/п"), sheet, QString(), QString(), false, headerRows - 1, 0, Block.Row() + RowShift,
                     Block.Col() + ColShift + Block.ColSpan);
        ApplyCellFormat(QDomElement(),
                        *GetRange(sheet, Block.Col() + ColShift + Block.ColSpan, headerRows - 1, 0, Block.Row() + RowShift));
        Block.ColSpan += 1;
    }
    QStringList keyFields;
    // Each top-level column starts at level 1 outside any crosstab, with no data set and an empty
    // prefix. It records its sheet column in the layout and adds its field columns and key fields
    // to the block.
    for (QDomElement c = columns.firstChildElement(QStringLiteral("column")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("column")))
        BuildColumnHeader(c, nullptr, QString(), 0, 1, RowShift, ColShift, Block, keyFields);
    if (excelTablesFlag(Block.Owner, "colnumbers")) {
        // The numbers row goes just below the rows spanned so far, that is below the header, and
        // becomes part of the block's height.
        WriteColumnNumberRow(Block, Block.Col() + ColShift, Block.Row() + RowShift + Block.RowSpan);
        Block.RowSpan += 1;
    }
    if (excelTablesFlag(columns, "hide_header"))
        GetRange(sheet, Block.Col() + ColShift, headerRows - 1, 0, Block.Row() + RowShift)->setRowsHidden(true);
    // Rows, footer and sums are written before the charts, so a chart's source range covers the
    // finished block.
    FillTableRows(Block, keyFields, RowShift, ColShift);
    for (QDomElement chart = columns.firstChildElement(QStringLiteral("chart")); !chart.isNull();
         chart = chart.nextSiblingElement(QStringLiteral("chart")))
        BindChart(Block, chart, RowShift, ColShift);
}

int TExcelEngine::BuildColumnHeader(QDomElement Column, qv::data::Query *DataSet, const QString &Prefix, int Offset,
                                    int Level, int RowBase, int ColBase, TExcelTable &Block, QStringList &KeyFields)
{
    const int rows = excelTablesInt(Column, QStringLiteral("rowcount"), 1);
    const QString fieldName = Column.attribute(QStringLiteral("fieldname"));
    // A crosstab column has no header cell of its own. Its children start at Level + rows - 1, so
    // with the default rowcount of 1 they share its header row.
    if (excelTablesFlag(Column, "crosstab")) {
        Block.IsCrosstab = true;
        int width = 0;
        qv::data::Query *query = FindCommand(Column.attribute(QStringLiteral("command")));
        // Without its command the crosstab takes no columns and adds nothing to the header.
        if (!query)
            return 0;
        RefreshCommand(*query);
        const auto eachChild = [&] {
            for (QDomElement c = Column.firstChildElement(QStringLiteral("column")); !c.isNull();
                 c = c.nextSiblingElement(QStringLiteral("column")))
                width += BuildColumnHeader(c, query, Prefix, Offset + width, Level + rows - 1, RowBase, ColBase, Block,
                                           KeyFields);
        };
        // The children are built once per record of the crosstab command, with the command on that
        // record. An empty command builds them once, and they are then marked as made with no
        // records.
        if (query->isEmpty()) {
            eachChild();
        } else {
            for (query->first(); !query->eof(); query->next())
                eachChild();
        }
        // Only a crosstab at level 1 widens the block; nested widths reach the block through the
        // return value.
        if (Level == 1)
            Block.ColSpan += width;
        return width;
    }

    // A column whose fieldname is a field of the enclosing crosstab query is generated: it stands
    // for the query's current record and is repeated for each record.
    qv::data::Field *generating = excelTablesField(DataSet, fieldName);
    // The prefix records the path of generating values. For a record whose value text is North,
    // the sub-columns get "North." appended to the outer prefix.
    const QString childPrefix =
        generating ? Prefix + (DataSet->isEmpty() ? QString() : excelTablesValueText(*generating)) + u'.' : Prefix;
    int width = 1;
    QStringList captionValues;
    // Children are read in document order. formatparam elements collect texts for the caption's %s
    // places, and column elements are laid out left to right.
    for (QDomElement c = Column.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == QLatin1String("formatparam")) {
            const QString paramName = c.attribute(QStringLiteral("paramname"));
            if (!paramName.isEmpty()) {
                captionValues << excelTablesCaptionText(ParamValue(paramName));
            } else {
                // A formatparam without paramname takes a field of another command's current
                // record; CommandField throws when that command is not open.
                const qv::data::Field *field =
                    CommandField(c.attribute(QStringLiteral("command")), c.attribute(QStringLiteral("field")));
                captionValues << (field ? field->asString() : QString());
            }
        } else if (c.tagName() == QLatin1String("column")) {
            // Each child starts where the ones before it ended. Because width starts at 1, the
            // first child is at Offset and the next at Offset plus the first one's width.
            width += BuildColumnHeader(c, DataSet, childPrefix, Offset + width - 1, Level + rows, RowBase, ColBase, Block,
                                       KeyFields);
        }
    }
    // Dropping the starting 1 makes a parent exactly as wide as its children, while a leaf stays 1
    // wide. Two leaf children give 1 + 1 + 1 = 3, then 2.
    if (width > 1)
        width -= 1;
    const int colCount = excelTablesInt(Column, QStringLiteral("colcount"), 1);
    // A colcount above 1 widens the column, so a leaf with colcount 3 takes 3 sheet columns.
    if (colCount > 1)
        width += colCount - 1;
    // Header rows count down from the block's top by level. Header columns count from the block's
    // left edge, after the columns already placed at level 1, plus this column's offset.
    const int headerRow = Block.Row() + RowBase + Level - 1;
    const int headerCol = Block.Col() + ColBase + Block.ColSpan + Offset;

    QString caption;
    if (generating) {
        const QString text = DataSet->isEmpty() ? QString() : excelTablesValueText(*generating);
        // A generated column is titled with its value; an empty value becomes a single space, so
        // its header cell is still written.
        caption = text.isEmpty() ? QStringLiteral(" ") : text;
        QDomElement values = Column.firstChildElement(QStringLiteral("value"));
        // The instances are recorded in the layout under a value child, one element per instance
        // named after the field. Each holds its value text (or the no-records marker), its sheet
        // column and the outer prefix, and WriteColumnValue and WriteColumnNumberRow read them
        // back.
        if (values.isNull())
            values = Column.appendChild(Column.ownerDocument().createElement(QStringLiteral("value"))).toElement();
        QDomElement generated = values.appendChild(Column.ownerDocument().createElement(fieldName)).toElement();
        generated.appendChild(Column.ownerDocument().createTextNode(DataSet->isEmpty() ? excelCrosstabMarker : text));
        generated.setAttribute(QStringLiteral("column"), headerCol);
        generated.setAttribute(QStringLiteral("parent"), Prefix);
    } else {
        caption = Column.attribute(QStringLiteral("caption"));
        // A fixed column stores its sheet column in the layout, where WriteColumnValue finds it
        // for every data row.
        Column.setAttribute(QStringLiteral("column"), headerCol);
        const QString field = Column.attribute(QStringLiteral("field"));
        // Only columns with a field attribute become field columns of the block, which the footer
        // then formats and sums.
        if (!field.isEmpty()) {
            auto info = std::make_unique<TColumnInfo>();
            info->Column = Column;
            info->SheetColumn = headerCol;
            Block.Columns.push_back(std::move(info));
            // Fields of columns outside any crosstab are key fields: in a crosstab table, a change
            // in any of them starts a new row.
            if (!DataSet)
                KeyFields << field;
        }
        if (Level == 1)
            Block.ColSpan += width;
    }

    const QDomElement columns = Block.Owner.firstChildElement(QStringLiteral("columns"));
    // Each %s is replaced by the next collected text in order; spare texts are ignored and spare
    // %s stay. "Sales %s-%s" with texts A and B becomes "Sales A-B".
    if (!caption.isEmpty() && !excelTablesFlag(columns, "hide_header")) {
        for (const QString &value : captionValues) {
            const qsizetype at = caption.indexOf(QStringLiteral("%s"));
            if (at < 0)
                break;
            caption.replace(at, 2, value);
        }
        const QDomElement format = Column.firstChildElement(QStringLiteral("format_header"));
        // The header cell spans rows - 1 extra rows and width - 1 extra columns, covering all of
        // its sub-columns.
        PutCellValue(caption, Block.Sheet(), QString(), GetNumberFormat(format), false, rows - 1, width - 1, headerRow,
                     headerCol);
        ApplyCellFormat(format, *GetRange(Block.Sheet(), headerCol, rows - 1, width - 1, headerRow));
    }
    return width;
}

void TExcelEngine::WriteColumnNumberRow(TExcelTable &Block, int Col, int Row)
{
    // Numbering runs left to right from the given column and counts 1, 2, 3 ... over leaf columns.
    int col = Col;
    int counter = 1;
    const int sheet = Block.Sheet();
    const auto writeNumber = [&](int span) {
        PutCellValue(QString::number(counter), sheet, QString(), QString(), false, 0, span - 1, Row, col);
        ApplyCellFormat(QDomElement(), *GetRange(sheet, col, 0, span - 1, Row));
        col += span;
        ++counter;
    };
    // The row numbers column, when present, takes number 1.
    if (excelTablesFlag(Block.Owner, "rownumbers"))
        writeNumber(1);
    std::function<void(const QDomElement &)> walk = [&](const QDomElement &parent) {
        for (QDomElement c = parent.firstChildElement(QStringLiteral("column")); !c.isNull();
             c = c.nextSiblingElement(QStringLiteral("column"))) {
            // A generated column repeats once per generating record: its sub-columns are numbered each time.
            int repeats = 0;
            // The repeat count is the number of instances BuildColumnHeader recorded under the
            // column's value child, and a column without them is numbered once. Three instances
            // with two leaf sub-columns give six numbers.
            const QDomElement values = c.firstChildElement(QStringLiteral("value"));
            for (QDomElement v = values.firstChildElement(); !v.isNull(); v = v.nextSiblingElement())
                ++repeats;
            repeats = std::max(1, repeats);
            const bool parent = !c.firstChildElement(QStringLiteral("column")).isNull();
            // A leaf gets one number spanning its colcount columns; a parent passes the numbering
            // on to its sub-columns.
            const int span = std::max(1, excelTablesInt(c, QStringLiteral("colcount"), 1));
            for (int k = 0; k < repeats; ++k) {
                if (parent)
                    walk(c);
                else
                    writeNumber(span);
            }
        }
    };
    walk(Block.Owner.firstChildElement(QStringLiteral("columns")));
}

void TExcelEngine::FillTableRows(TExcelTable &Block, const QStringList &KeyFields, int RowShift, int ColShift)
{
    // A table without its command gets only its header: no rows and no footer.
    qv::data::Query *query = FindCommand(Block.Owner.attribute(QStringLiteral("command")));
    if (!query)
        return;
    RefreshCommand(*query);
    const int sheet = Block.Sheet();
    const QDomElement columns = Block.Owner.firstChildElement(QStringLiteral("columns"));
    const auto eachColumn = [&columns](const std::function<void(const QDomElement &)> &write) {
        for (QDomElement c = columns.firstChildElement(QStringLiteral("column")); !c.isNull();
             c = c.nextSiblingElement(QStringLiteral("column")))
            write(c);
    };
    // The current row is the block's last spanned row, so each increase of RowSpan moves writing
    // one row down.
    const auto currentRow = [&] { return RowShift + Block.Row() + Block.RowSpan - 1; };

    query->first();
    // An empty result still gets one row written in header-only mode, so multi-column cells are
    // merged and the table keeps its shape.
    if (query->isEmpty()) {
        Block.RowSpan += 1;
        eachColumn([&](const QDomElement &c) { WriteColumnValue(*query, c, QString(), true, true, 0, currentRow(), sheet); });
    }
    int count = 0;
    // When rowtotal_field names a field, the rows where it is 1 are collected and the footer sums
    // only them.
    const qv::data::Field *totalField = excelTablesField(query, Block.Owner.attribute(QStringLiteral("rowtotal_field")));
    std::vector<int> totalRows;
    // Holds the key values of the row last started, one per key field in header order.
    std::vector<QVariant> remembered(std::size_t(KeyFields.size()));
    const QDomElement rowNumFormat = Block.Owner.firstChildElement(QStringLiteral("rownum_format"));
    bool first = true;
    for (; !query->isEmpty() && !query->eof(); query->next()) {
        // The first record always starts a row, also when its key fields are all Null.
        bool newRow = !Block.IsCrosstab || first;
        first = false;
        // In a crosstab, records with the same key values share one row, each filling its
        // generated columns. Any key field that differs from the remembered values starts a new
        // row, and a key field the query lacks is ignored.
        if (Block.IsCrosstab) {
            for (qsizetype k = 0; k < KeyFields.size(); ++k) {
                const qv::data::Field *f = query->findField(KeyFields.at(k));
                if (f && !excelTablesSameValue(f->value(), remembered[std::size_t(k)]))
                    newRow = true;
            }
        }
        if (newRow) {
            ++count;
            Block.RowSpan += 1;
            // Only the record that starts a row decides whether that row is a total row.
            if (totalField && totalField->value().toInt() == 1)
                totalRows.push_back(currentRow());
            for (qsizetype k = 0; k < KeyFields.size(); ++k) {
                const qv::data::Field *f = query->findField(KeyFields.at(k));
                remembered[std::size_t(k)] = f ? f->value() : QVariant();
            }
            if (excelTablesFlag(Block.Owner, "rownumbers")) {
                // The row number goes into the block's first column and counts the started rows
                // from 1.
                PutCellValue(QString::number(count), sheet, QString(), GetNumberFormat(rowNumFormat), false, 0, 0,
                             currentRow(), Block.Col() + ColShift);
                ApplyCellFormat(rowNumFormat, *GetRange(sheet, Block.Col() + ColShift, 0, 0, currentRow()));
            }
        }
        // Every record writes into the current row; newRow makes the columns lay out their empty
        // cells first.
        eachColumn([&](const QDomElement &c) { WriteColumnValue(*query, c, QString(), false, newRow, 0, currentRow(), sheet); });
    }
    // The total rows are passed only with a total field, which switches the footer from SUM ranges
    // to explicit sums.
    WriteTableFooter(Block, ColShift, totalField ? &totalRows : nullptr, RowShift);
}

void TExcelEngine::WriteColumnValue(qv::data::Query &Query, QDomElement Column, const QString &Prefix, bool HeaderOnly,
                                    bool NewRow, int Col, int Row, int Sheet)
{
    // Col 0 or less means "use the column stored in the layout". A generating column stores none,
    // so it writes no cell of its own.
    if (Col <= 0)
        Col = excelTablesInt(Column, QStringLiteral("column"), 0);
    const qv::data::Field *generating = excelTablesField(&Query, Column.attribute(QStringLiteral("fieldname")));
    const QDomElement values = Column.firstChildElement(QStringLiteral("value"));
    if (generating && !values.isNull() && !values.firstChildElement().isNull()) {
        // After the last record, or with no records, the current value is empty, which matches no
        // instance.
        const QString current = (Query.isEmpty() || Query.eof()) ? QString() : excelTablesValueText(*generating);
        const QString childPrefix = Prefix + current + u'.';
        for (QDomElement v = values.firstChildElement(); !v.isNull(); v = v.nextSiblingElement()) {
            // Only instances made under the same outer prefix belong to this place in the header.
            if (v.attribute(QStringLiteral("parent")) != Prefix)
                continue;
            const int base = excelTablesInt(v, QStringLiteral("column"), 0);
            // The marker instance never matches, so a crosstab laid out with no records gets no
            // values.
            const bool matches = !HeaderOnly && v.text() == current && v.text() != excelCrosstabMarker;
            int n = 0;
            for (QDomElement c = Column.firstChildElement(QStringLiteral("column")); !c.isNull();
                 c = c.nextSiblingElement(QStringLiteral("column")), ++n) {
                // On a new row every instance's sub-columns are first laid out in header-only
                // mode. Then the instance whose value equals the current record gets the values,
                // at base + n for the n-th sub-column.
                if (NewRow)
                    WriteColumnValue(Query, c, childPrefix, true, NewRow, base + n, Row, Sheet);
                if (matches)
                    WriteColumnValue(Query, c, childPrefix, false, NewRow, base + n, Row, Sheet);
            }
        }
    } else {
        // A column that does not generate passes the same prefix and mode to its sub-columns, each
        // written at its own stored column.
        for (QDomElement c = Column.firstChildElement(QStringLiteral("column")); !c.isNull();
             c = c.nextSiblingElement(QStringLiteral("column")))
            WriteColumnValue(Query, c, Prefix, HeaderOnly, NewRow, 0, Row, Sheet);
    }
    if (Col <= 0)
        return;
    const int colCount = excelTablesInt(Column, QStringLiteral("colcount"), 1);
    const qv::data::Field *field = excelTablesField(&Query, Column.attribute(QStringLiteral("field")));
    // A value is written only for a real field with a non-Null value, in a non-empty query,
    // outside header-only mode. Otherwise a multi-column cell is only merged, so empty cells keep
    // the header's widths.
    if (field && !HeaderOnly && !Query.isEmpty() && !field->isNull()) {
        const QDomElement format = Column.firstChildElement(QStringLiteral("format"));
        PutCellValue(field->value(), Sheet, GetValueAlignment(format), GetNumberFormat(format), false, 0,
                     colCount - 1, Row, Col);
    } else if (colCount > 1) {
        GetRange(Sheet, Col, 0, colCount - 1, Row)->merge();
    }
}

void TExcelEngine::WriteTableFooter(TExcelTable &Block, int ColShift, const std::vector<int> *TotalRows, int RowShift)
{
    const QDomElement columns = Block.Owner.firstChildElement(QStringLiteral("columns"));
    const int headerRows = excelTablesInt(columns, QStringLiteral("rowcount"), 1);
    const int sheet = Block.Sheet();
    // Data rows start below the header rows and the optional numbers row and end at the block's
    // last spanned row; the footer is the row after.
    const int firstDataRow = RowShift + Block.Row() + headerRows + (excelTablesFlag(Block.Owner, "colnumbers") ? 1 : 0);
    const int lastDataRow = RowShift + Block.Row() + Block.RowSpan - 1;
    const int footerRow = lastDataRow + 1;
    int lastSummed = 0;
    bool summed = false;
    for (const auto &info : Block.Columns) {
        const QDomElement format = info->Column.firstChildElement(QStringLiteral("format"));
        const int colCount = excelTablesInt(info->Column, QStringLiteral("colcount"), 1);
        // The column format is applied to its data cells only when there is at least one data row.
        if (lastDataRow >= firstDataRow)
            ApplyCellFormat(format, *GetRange(sheet, info->SheetColumn, lastDataRow - firstDataRow, colCount - 1, firstDataRow));
        if (!excelTablesFlag(info->Column, "bottomsum"))
            continue;
        const QString letters = ColumnIndexToLetters(info->SheetColumn);
        QString formula;
        // With total rows, the sum adds those cells one by one: total rows 5 and 8 in column C
        // give "=C5+C8".
        if (TotalRows) {
            QStringList parts;
            for (const int row : *TotalRows)
                parts << letters + QString::number(row);
            // No total row sums to zero rather than leaving a bare "=" the spreadsheet refuses.
            formula = parts.isEmpty() ? QStringLiteral("=0") : u'=' + parts.join(u'+');
        } else {
            // Without total rows, data rows 4 to 9 of column C give "=SUM(C4:C9)".
            formula = QStringLiteral("=SUM(%1%2:%1%3)").arg(letters).arg(firstDataRow).arg(lastDataRow);
        }
        QDomElement footerFormat = info->Column.firstChildElement(QStringLiteral("format_footer"));
        // The footer falls back to the column's own format when the column has no format_footer.
        if (footerFormat.isNull())
            footerFormat = format;
        PutCellValue(formula, sheet, QString(), GetNumberFormat(footerFormat), true, 0, colCount - 1, footerRow,
                     info->SheetColumn);
        std::unique_ptr<qv::SheetRange> cell = GetRange(sheet, info->SheetColumn, 0, colCount - 1, footerRow);
        ApplyCellFormat(footerFormat, *cell);
        // 63 sets all six border flags (1 + 2 + 4 + 8 + 16 + 32).
        SetRangeBorders(*cell, 63);
        // Tracks the rightmost sheet column of any sum cell, counting its colcount.
        lastSummed = std::max(lastSummed, info->SheetColumn + colCount - 1);
        summed = true;
    }
    const QDomElement footerText = Block.Owner.firstChildElement(QStringLiteral("footer_text"));
    // The footer text goes only into a footer that holds sums, in the first field column, with a
    // bottom line from there to the last sum.
    if (summed && !footerText.isNull() && !Block.Columns.empty()) {
        const TColumnInfo &first = *Block.Columns.front();
        const int colCount = excelTablesInt(first.Column, QStringLiteral("colcount"), 1);
        PutCellValue(footerText.attribute(QStringLiteral("text")), sheet, QString(),
                     footerText.attribute(QStringLiteral("format")), false, 0, colCount - 1, footerRow, first.SheetColumn);
        GetRange(sheet, first.SheetColumn, 0, std::max(0, lastSummed - first.SheetColumn), footerRow)
            ->setBorder(qv::BorderLine::EdgeBottom, true);
        ApplyCellFormat(footerText, *GetRange(sheet, first.SheetColumn, 0, colCount - 1, footerRow));
    }
    // The borders enclose header, numbers row and data rows; the footer row is not yet counted and
    // has its own borders.
    if (Block.ColSpan > 0 && Block.RowSpan > 0) {
        std::unique_ptr<qv::SheetRange> table =
            GetRange(sheet, ColShift + Block.Col(), Block.RowSpan - 1, Block.ColSpan - 1, RowShift + Block.Row());
        SetRangeBorders(*table, 63);
        if (excelTablesFlag(Block.Owner, "rowautofit"))
            table->autoFitRows();
    }
    // Counting the footer row last makes the block's height include it for the blocks placed after
    // this table.
    if (summed)
        Block.RowSpan += 1;
}

void TExcelEngine::BindChart(TExcelTable &Block, const QDomElement &ChartElement, int RowShift, int ColShift)
{
    // A block with no rows or no columns binds no chart.
    if (Block.RowSpan <= 0 || Block.ColSpan <= 0)
        return;
    // The chart source is the whole block as spanned now, with header rows and, when there are
    // sums, the footer row.
    std::unique_ptr<qv::SheetRange> source =
        GetRange(Block.Sheet(), ColShift + Block.Col(), Block.RowSpan - 1, Block.ColSpan - 1, RowShift + Block.Row());
    // The chart is found by its index on the sheet the chart element gives (both default to 1);
    // the last argument is true only for the source "xlRows".
    Workbook->sheet(excelTablesInt(ChartElement, QStringLiteral("sheet"), 1))
        ->setChartSource(excelTablesInt(ChartElement, QStringLiteral("chart"), 1), *source,
                         ChartElement.attribute(QStringLiteral("source")) == QLatin1String("xlRows"));
}

void TExcelEngine::FillArea()
{
    const QDomElement areas = RootChild(QStringLiteral("areas"));
    for (QDomElement a = areas.firstChildElement(QStringLiteral("area")); !a.isNull();
         a = a.nextSiblingElement(QStringLiteral("area")))
        FillAreaElement(a);
}

void TExcelEngine::FillAreaElement(const QDomElement &AreaElement)
{
    // An area without its command or its key field is skipped silently.
    qv::data::Query *query = FindCommand(AreaElement.attribute(QStringLiteral("command")));
    const QString keyName = AreaElement.attribute(QStringLiteral("key"));
    if (!query)
        return;
    RefreshCommand(*query);
    qv::data::Field *keyField = excelTablesField(query, keyName);
    if (!keyField)
        return;
    // Each child element is one rectangle: a named range when its name resolves, otherwise the
    // range given by its sheet, column letters, row, height and width.
    for (QDomElement rect = AreaElement.firstChildElement(); !rect.isNull(); rect = rect.nextSiblingElement()) {
        std::unique_ptr<qv::SheetRange> range;
        const QString rangeName = rect.attribute(QStringLiteral("name"));
        if (!rangeName.isEmpty())
            range = Workbook->namedRange(rangeName);
        if (!range) {
            const int column = ColumnLettersToIndex(rect.attribute(QStringLiteral("column")));
            // A rectangle with neither a resolving name nor column letters is skipped.
            if (column > 0)
                range = GetRange(excelTablesInt(rect, QStringLiteral("sheet"), 1), column,
                                 excelTablesInt(rect, QStringLiteral("height"), 0),
                                 excelTablesInt(rect, QStringLiteral("width"), 0),
                                 excelTablesInt(rect, QStringLiteral("row"), 1));
        }
        if (!range)
            continue;
        QHash<int, QString> fieldOfColumn;
        const QDomElement dataFields = rect.firstChildElement(QStringLiteral("datafields"));
        // Field columns are mapped to positions inside the rectangle. With the rectangle starting
        // at column B and a field at column D, the position is 4 - 2 + 1 = 3.
        for (QDomElement f = dataFields.firstChildElement(QStringLiteral("field")); !f.isNull();
             f = f.nextSiblingElement(QStringLiteral("field")))
            fieldOfColumn.insert(ColumnLettersToIndex(f.attribute(QStringLiteral("column"))) - range->column() + 1,
                                 f.attribute(QStringLiteral("fieldname")));
        const int keyColumn = ColumnLettersToIndex(rect.attribute(QStringLiteral("keycolumn")));
        // Steps below 1 are taken as 1; the scan visits every colstep-th column and rowstep-th
        // row, starting from the first.
        const int colStep = std::max(1, excelTablesInt(rect, QStringLiteral("colstep"), 1));
        const int rowStep = std::max(1, excelTablesInt(rect, QStringLiteral("rowstep"), 1));
        for (int c = 1; c <= range->columnCount(); c += colStep) {
            for (int r = 1; r <= range->rowCount(); r += rowStep) {
                std::unique_ptr<qv::SheetRange> cell = range->cell(r, c);
                const QString formula = cell->formula();
                // Only formulas that start with ** and are longer than three characters are
                // markers; other cells are left as they are.
                if (formula.size() <= 3 || !formula.startsWith(QStringLiteral("**")))
                    continue;
                const QString rest = formula.mid(2);
                // The second ** is searched from index 1 of the rest, so the field name cannot be
                // empty: "**Amount**17" gives field Amount and key "17".
                const qsizetype split = rest.indexOf(QStringLiteral("**"), 1);
                QString fieldName;
                QVariant key;
                if (split > 0) {
                    fieldName = rest.left(split);
                    key = rest.mid(split + 2);
                } else {
                    // A marker without a second ** takes its field from the column map and its key
                    // from the key column of the same row; without a key column the key is Null.
                    fieldName = fieldOfColumn.value(c);
                    key = keyColumn > 0 ? range->cell(r, keyColumn - range->column() + 1)->value() : QVariant();
                }
                qv::data::Field *field = excelTablesField(query, fieldName);
                // A marker that names no field of the query stays in the cell.
                if (!field)
                    continue;
                try {
                    // The key is converted to the key field's type before locating. A key that
                    // cannot be converted stops the run with an error naming the cell's address.
                    key = qv::data::convertValue(key, keyField->dataType());
                } catch (const std::exception &) {
                    throw qv::Exception(ExcelTablesTr::tr("Ключ \"%1\" в ячейке %2 не приводится к типу поля \"%3\"")
                                            .arg(key.toString(), cell->address(), keyName));
                }
                // A key with no matching record clears the cell, so no marker text is left behind.
                if (query->locate(keyName, key))
                    cell->setValue(excelTablesCellValue(*field));
                else
                    cell->setValue(QVariant());
            }
        }
    }
}

void TExcelEngine::FillSheetCopies()
{
    const QDomElement copies = RootChild(QStringLiteral("copies"));
    for (QDomElement c = copies.firstChildElement(QStringLiteral("copy")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("copy")))
        FillCopyElement(c);
}

void TExcelEngine::FillCopyElement(const QDomElement &CopyElement)
{
    qv::data::Query *query = FindCommand(CopyElement.attribute(QStringLiteral("command")));
    if (!query)
        return;
    RefreshCommand(*query);
    // With no records no copy is made and the template sheet stays.
    if (query->isEmpty())
        return;
    const int templateSheet = excelTablesInt(CopyElement, QStringLiteral("sheet"), 1);
    const qv::data::Field *nameField = excelTablesField(query, CopyElement.attribute(QStringLiteral("sheet_name")));
    int n = 0;
    // Copy n (counted from 0) is treated as sheet templateSheet + n + 1, just after the previous
    // copy: with template sheet 2 and three records, the copies are sheets 3, 4 and 5.
    for (query->first(); !query->eof(); query->next(), ++n) {
        std::unique_ptr<qv::Worksheet> copy = Workbook->copySheet(templateSheet, templateSheet + n);
        if (nameField) {
            QStringList used;
            // The names in use are those of every other sheet, the template included, so a copy
            // never takes a name already present.
            for (int s = 1; s <= Workbook->sheetCount(); ++s) {
                if (s != templateSheet + n + 1)
                    used << Workbook->sheet(s)->name();
            }
            // A Null name field gives an empty text, which becomes the copy's number n + 1.
            copy->setName(ExcelValidSheetName(nameField->isNull() ? QString() : nameField->asString(), n + 1, used));
        }
        for (QDomElement f = CopyElement.firstChildElement(QStringLiteral("field")); !f.isNull();
             f = f.nextSiblingElement(QStringLiteral("field"))) {
            const qv::data::Field *data = excelTablesField(query, f.attribute(QStringLiteral("data")));
            if (!data)
                continue;
            // Fields are written as plain values at their row and column letters on the copy, not
            // on the template.
            PutSimpleValue(data->value(), templateSheet + n + 1, QString(), false,
                           excelTablesInt(f, QStringLiteral("row"), 1),
                           ColumnLettersToIndex(f.attribute(QStringLiteral("column"))));
        }
    }
    // The template sheet is removed only after all copies are made, leaving just the filled
    // copies.
    Workbook->deleteSheet(templateSheet);
}
