/*
 * Provides the non-virtual parts of the spreadsheet interface and the plain workbook state used to
 * compare a model with a saved file. Text addresses go through sheetaddress::parse into the
 * virtual numeric Worksheet::range, and SheetRange::address turns a range back into text with
 * sheetaddress::format. sheetCellValue turns script values into the three kinds a cell keeps.
 * SheetState stores only cells that were written; cell() answers a shared default for every other
 * position, and borderLines() folds each cell's four sides into shared line keys so that either
 * neighbour may hold a line.
 */
#include "platform/office/spreadsheet.h"

#include "platform/office/sheetstate.h"

#include "platform/core/exception.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace qv {

SheetRange::~SheetRange() = default;
Worksheet::~Worksheet() = default;
Workbook::~Workbook() = default;
SpreadsheetApplication::~SpreadsheetApplication() = default;

QString SheetRange::address() const
{
    // A single cell keeps the short form: row 2, column 3 as 1x1 gives "C2", and as 3 rows by 2
    // columns gives "C2:D4".
    return sheetaddress::format(row(), column(), rowCount(), columnCount());
}

std::unique_ptr<SheetRange> Worksheet::range(const QString &address)
{
    int r, c, rows, cols;
    // parse orders the corners, so "D5:B2" names the same range as "B2:D5".
    if (!sheetaddress::parse(address, r, c, rows, cols))
        throw Exception(QCoreApplication::translate("Worksheet", "Неверный адрес диапазона: %1").arg(address));
    return range(r, c, rows, cols);
}

void SpreadsheetApplication::showStatus(const QString &text) const
{
    // Without a handler, the status text is dropped.
    if (m_status)
        m_status(text);
}

QVariant sheetCellValue(const QVariant &v)
{
    // Invalid and null variants both become an empty cell.
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? 1.0 : 0.0;
    case QMetaType::QDate:
        // Dates count days from 1899-12-30: 1900-01-01 gives 2.0.
        return double(QDate(1899, 12, 30).daysTo(v.toDate()));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // The time of day is added as a fraction of 86400000 ms: 1900-01-01 12:00 gives 2.5.
        return double(QDate(1899, 12, 30).daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    case QMetaType::QTime:
        return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    default:
        break;
    }
    // Texts were handled above, so a text such as "12" stays a text. Any other type becomes a
    // number when it converts to double, and its text otherwise.
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QVariant(d) : QVariant(v.toString());
}

namespace sheetaddress {

// Letters count in base 26 with no zero digit, so 1 is subtracted before each digit. For 28: (27 %
// 26) = 1 gives 'B', 27 / 26 = 1 remains, and 0 gives 'A', so "AB". A column of 0 or less gives an
// empty string.
QString columnLetters(int column)
{
    QString letters;
    while (column > 0) {
        const int d = (column - 1) % 26;
        letters.prepend(QChar(u'A' + d));
        column = (column - 1) / 26;
    }
    return letters;
}

namespace {
bool parseCell(const QString &text, int &row, int &column)
{
    // Up to three letters and seven digits, each optionally preceded by "$", as in "$B$3".
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    column = 0;
    // Each letter is a digit from A=1 to Z=26: "AB" is 1*26+2 = 28.
    for (QChar ch : m.captured(1).toUpper())
        column = column * 26 + (ch.unicode() - u'A' + 1);
    row = m.captured(2).toInt();
    // Rejects row 0 ("A0"). The column is at least 1 whenever the pattern matched.
    return row >= 1 && column >= 1;
}
} // namespace

bool parse(const QString &address, int &row, int &column, int &rowCount, int &columnCount)
{
    // More than one colon is malformed. A single cell gives a 1x1 range.
    const QStringList parts = address.trimmed().split(u':');
    if (parts.size() > 2)
        return false;
    int r1, c1;
    if (!parseCell(parts[0], r1, c1))
        return false;
    int r2 = r1, c2 = c1;
    if (parts.size() == 2 && !parseCell(parts[1], r2, c2))
        return false;
    // For "D7:B3": r1=7, c1=4, r2=3, c2=2 gives row 3, column 2, rowCount 5 and columnCount 3.
    row = std::min(r1, r2);
    column = std::min(c1, c2);
    rowCount = std::abs(r2 - r1) + 1;
    columnCount = std::abs(c2 - c1) + 1;
    return true;
}

QString format(int row, int column, int rowCount, int columnCount)
{
    QString a = columnLetters(column) + QString::number(row);
    if (rowCount > 1 || columnCount > 1)
        a += u':' + columnLetters(column + columnCount - 1) + QString::number(row + rowCount - 1);
    return a;
}

} // namespace sheetaddress

void forEachBorderSide(const QRect &r, BorderLine line, const std::function<void(int, int, int)> &side)
{
    // Every line is reported as the sides of both cells it touches. A line above row 1, or left of
    // column 1, has only the cell's own side.
    auto above = [&](int row, int column) { // the line above (row, column)
        if (row > 1)
            side(row - 1, column, 3);
        side(row, column, 1);
    };
    auto leftOf = [&](int row, int column) { // the line left of (row, column)
        if (column > 1)
            side(row, column - 1, 2);
        side(row, column, 0);
    };
    switch (line) {
    case BorderLine::EdgeLeft:
    case BorderLine::EdgeRight:
        for (int y = r.top(); y <= r.bottom(); ++y)
            leftOf(y, line == BorderLine::EdgeLeft ? r.left() : r.right() + 1);
        break;
    case BorderLine::EdgeTop:
    case BorderLine::EdgeBottom:
        for (int x = r.left(); x <= r.right(); ++x)
            above(line == BorderLine::EdgeTop ? r.top() : r.bottom() + 1, x);
        break;
    case BorderLine::InsideVertical:
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left() + 1; x <= r.right(); ++x)
                leftOf(y, x);
        break;
    case BorderLine::InsideHorizontal:
        for (int y = r.top() + 1; y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                above(y, x);
        break;
    }
}

QString freeSheetName(const QStringList &names, const QString &copyOf)
{
    // New sheets start at the sheet count plus one, for example "Sheet4" after three names, and
    // count up while a name is taken. Copies start at "<name> (2)". The loop ends because Names is
    // finite.
    for (int n = copyOf.isEmpty() ? int(names.size()) + 1 : 2;; ++n) {
        const QString name = copyOf.isEmpty() ? QStringLiteral("Sheet%1").arg(n) : QStringLiteral("%1 (%2)").arg(copyOf).arg(n);
        if (!names.contains(name, Qt::CaseInsensitive))
            return name;
    }
}

bool CellState::isDefault() const
{
    // The default instance supplies the initial values of the alignment and underline fields to
    // compare against.
    static const CellState d;
    // An empty number format and "General" both count as default.
    return !value.isValid() && formula.isEmpty() && (numberFormat.isEmpty() || numberFormat == QLatin1String("General"))
           && horizontalAlignment == d.horizontalAlignment && verticalAlignment == d.verticalAlignment && !wrap
           && fontName.isEmpty() && fontSize == 0 && !bold && !italic && underline == d.underline && !borderLeft
           && !borderTop && !borderRight && !borderBottom;
}

const CellState &SheetState::cell(int row, int column) const
{
    // A shared empty cell is returned for absent positions, so reading never inserts into the map.
    static const CellState empty;
    const auto it = cells.constFind({row, column});
    return it == cells.cend() ? empty : *it;
}

CellState &SheetState::cellForWrite(int row, int column)
{
    // Inserts a default cell when the position is absent.
    return cells[{row, column}];
}

QRect SheetState::mergeAt(int row, int column) const
{
    for (const QRect &m : merges) {
        // QRect::contains takes the column first. With overlapping merges, the first one in the
        // list wins.
        if (m.contains(column, row))
            return m;
    }
    return {};
}

QSet<QString> SheetState::borderLines() const
{
    QSet<QString> lines;
    // A bottom side is keyed as the top of the next row, and a right side as the left of the next
    // column. So a bottom side at (2,3) and a top side at (3,3) both give "h:3:3".
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const int r = it.key().first, c = it.key().second;
        if (it->borderTop)
            lines.insert(QStringLiteral("h:%1:%2").arg(r).arg(c));
        if (it->borderBottom)
            lines.insert(QStringLiteral("h:%1:%2").arg(r + 1).arg(c));
        if (it->borderLeft)
            lines.insert(QStringLiteral("v:%1:%2").arg(r).arg(c));
        if (it->borderRight)
            lines.insert(QStringLiteral("v:%1:%2").arg(r).arg(c + 1));
    }
    return lines;
}

} // namespace qv
