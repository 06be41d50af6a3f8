/*
 * Writes a grid export source to an .xlsx workbook through libxlsxwriter, whose functions are
 * called through a table filled from a library opened by soname at run time. write() loads that
 * library, creates the workbook on the temporary path of a FileReplacement, sets up a bold header
 * format, two date formats and the column widths, writes the caption row, then each record cell by
 * cell according to its column's value kind, and reports progress every thousand rows. The
 * workbook is closed explicitly so that its error can be raised, and only after a successful close
 * is the replacement committed.
 */
#include "platform/grid/export/gridxlsxwriter.h"

#include "platform/core/exception.h"
#include "platform/core/filereplacement.h"
#include "platform/core/sonamelibrary.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QObject>

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>

namespace qv::grid {

namespace {

// The functions of libxlsxwriter the writer calls. The library is opened by its soname at the first
// export to a workbook, not linked: with the zip and crypto libraries behind it, linking it would load
// them before main() on every start, although most runs never write a workbook.
#define QV_XLSX_LIBRARY_FUNCTIONS(X)                                                                        \
    X(format_set_bold) X(format_set_num_format) X(lxw_strerror) X(workbook_add_format)                      \
    X(workbook_add_worksheet) X(workbook_close) X(workbook_new_opt) X(worksheet_freeze_panes)               \
    X(worksheet_set_column) X(worksheet_write_boolean) X(worksheet_write_datetime) X(worksheet_write_number) \
    X(worksheet_write_string)

// One callable member per function named in the list above; the writer calls them as
// xlsx.workbook_new_opt(...) and so on.
struct XlsxLibrary {
    QV_SONAME_LIBRARY_FUNCTIONS(QV_XLSX_LIBRARY_FUNCTIONS)
};

// constinit builds the holder at compile time, so nothing of the library is touched before main();
// load() and tryLoad() open it on demand.
constinit qv::SonameLibrary<XlsxLibrary> xlsxLibrary(QV_XLSX_LIBRARY);

// The deleter of the workbook pointer, so a workbook still open when check() or failWorkbook
// throws mid-export is closed on unwinding; its close result is dropped, since the exception
// already carries the failure.
struct WorkbookCloser {
    void operator()(lxw_workbook *workbook) const { xlsxLibrary.tryLoad()->workbook_close(workbook); }
};

// Always throws: the message joins the target file name with libxlsxwriter's own text for the
// error code.
[[noreturn]] void failWorkbook(const QString &fileName, lxw_error error)
{
    throw qv::Exception(QObject::tr("Не удалось записать файл \"%1\": %2")
                            .arg(fileName, QString::fromUtf8(xlsxLibrary.tryLoad()->lxw_strerror(error))));
}

// The fields are copied from the date-time as it stands, with no time-zone conversion;
// milliseconds become a fraction of the seconds, so 12:30:15.250 gives sec = 15.25.
lxw_datetime toLxw(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

// Screen pixels to the workbook's character widths (about seven pixels a character, plus the padding).
double xlsxWidth(int pixels)
{
    // For example 75 px gives (75 - 5) / 7 = 10 characters; anything under 12 px would give less
    // than one and is clamped to 1.
    return std::max(1.0, (pixels - 5) / 7.0);
}

} // namespace

void GridXlsxWriter::write(const GridExportSource &source, const QString &fileName, const GridExportProgress &progress)
{
    // This is where the library is opened, on the first export; a failed load is reported with the
    // message the lambda returns.
    const XlsxLibrary &xlsx = xlsxLibrary.load(
        [] { return QObject::tr("Не удалось загрузить библиотеку записи XLSX %1: %2"); });
    // The workbook is written to the replacement's temporary path; the target name is only used
    // again when commit() runs at the end.
    qv::FileReplacement file(fileName);
    // The path goes to a C API, so it is converted to the local 8-bit file-name encoding.
    const QByteArray path = QFile::encodeName(file.tempPath());
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter flushes a row once a later row is begun, so cells must
    // be written row by row in ascending order, which the loops below keep.
    options.constant_memory = LXW_TRUE;
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(xlsx.workbook_new_opt(path.constData(), &options));
    // A null workbook means the file could not be created; it is reported with the matching error
    // code.
    if (!workbook)
        failWorkbook(fileName, LXW_ERROR_CREATING_XLSX_FILE);
    // A null name gives the sheet the library's default name.
    lxw_worksheet *sheet = xlsx.workbook_add_worksheet(workbook.get(), nullptr);
    lxw_format *header = xlsx.workbook_add_format(workbook.get());
    xlsx.format_set_bold(header);
    lxw_format *dateFormat = xlsx.workbook_add_format(workbook.get());
    xlsx.format_set_num_format(dateFormat, "dd.mm.yyyy");
    lxw_format *dateTimeFormat = xlsx.workbook_add_format(workbook.get());
    xlsx.format_set_num_format(dateTimeFormat, "dd.mm.yyyy hh:mm:ss");

    const auto &columns = source.columns();
    for (int c = 0; c < columns.size(); ++c)
        xlsx.worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), xlsxWidth(columns[c].width), nullptr);
    // Freezing one row and no columns keeps the caption row visible while scrolling.
    xlsx.worksheet_freeze_panes(sheet, 1, 0);
    // Any error code other than LXW_NO_ERROR aborts the export with an exception; the unique_ptr
    // then closes the workbook.
    auto check = [&fileName](lxw_error error) {
        if (error != LXW_NO_ERROR)
            failWorkbook(fileName, error);
    };
    for (int c = 0; c < columns.size(); ++c)
        check(xlsx.worksheet_write_string(sheet, 0, lxw_col_t(c), columns[c].caption.toUtf8().constData(), header));

    const int rows = source.rowCount();
    for (int r = 0; r < rows; ++r) {
        // Source row r goes to sheet row r + 1, because row 0 holds the captions.
        const auto row = lxw_row_t(r + 1);
        for (int c = 0; c < columns.size(); ++c) {
            const auto col = lxw_col_t(c);
            const QVariant value = source.value(r, c);
            // Null values leave the cell empty, whatever the column kind.
            if (value.isNull())
                continue;
            // A case that writes a typed cell continues to the next column; a break falls through
            // to the text fallback below.
            switch (columns[c].kind) {
            case GridExportSource::ValueKind::Number: {
                bool ok = false;
                // A value that does not convert to a number, such as a text placeholder, is
                // written as its displayed text instead.
                const double number = value.toDouble(&ok);
                if (ok) {
                    check(xlsx.worksheet_write_number(sheet, row, col, number, nullptr));
                    continue;
                }
                break;
            }
            case GridExportSource::ValueKind::Date:
            case GridExportSource::ValueKind::DateTime: {
                // A QDate becomes midnight of that day, so date-only values and date-times share
                // one path.
                const QDateTime dt = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
                // Invalid values and years before 1900 fall back to text, because workbook date
                // serials start in 1900.
                if (dt.isValid() && dt.date().year() >= 1900) {
                    lxw_datetime when = toLxw(dt);
                    const bool dateOnly = columns[c].kind == GridExportSource::ValueKind::Date;
                    check(xlsx.worksheet_write_datetime(sheet, row, col, &when, dateOnly ? dateFormat : dateTimeFormat));
                    continue;
                }
                break;
            }
            case GridExportSource::ValueKind::Boolean:
                // Boolean cells have no fallback: any non-null value is written as its toBool()
                // result.
                check(xlsx.worksheet_write_boolean(sheet, row, col, value.toBool() ? 1 : 0, nullptr));
                continue;
            case GridExportSource::ValueKind::Text:
                break;
            }
            // The fallback writes the source's displayed text; an empty text leaves the cell
            // empty.
            const QString text = source.text(r, c);
            if (!text.isEmpty())
                check(xlsx.worksheet_write_string(sheet, row, col, text.toUtf8().constData(), nullptr));
        }
        // With rows = 2500, progress is called at 1000, 2000 and 2500; with no rows it is never
        // called.
        if (progress && ((r + 1) % 1000 == 0 || r + 1 == rows))
            progress(r + 1, rows);
    }
    // release() hands the workbook over first, so the deleter does not close it a second time; the
    // zip is assembled here, so late failures surface from this call.
    const lxw_error closed = xlsx.workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR)
        failWorkbook(fileName, closed);
    // Reached only after a successful close, so a failed export never commits the replacement.
    file.commit();
}

} // namespace qv::grid
