/*
 * Stores rich-text table, row and cell properties as custom keys on Qt's table and cell formats
 * and reads them back. It also sets the part Qt's own layout understands: border width and style,
 * spacing, padding, header rows, width, background and vertical alignment. Table properties are
 * read only when the CellHSpacing key exists, and setTableProps always writes that key. Row
 * properties live as one list of maps under RowData in the table format, so a change to one row
 * reads the whole list and writes it all back. An invalid colour is stored by removing its key and
 * reads back as invalid.
 */
#include "platform/richview/rvtableprops.h"

#include <QBrush>
#include <QTextTable>
#include <QTextTableCell>
#include <QVariantList>
#include <QVariantMap>

namespace {

// A missing key reads as an invalid colour, which is the state setColorProperty stores by clearing
// the key.
QColor colorProperty(const QTextFormat &format, int key)
{
    const QVariant value = format.property(key);
    return value.isValid() ? value.value<QColor>() : QColor();
}

void setColorProperty(QTextFormat &format, int key, const QColor &color)
{
    if (color.isValid())
        format.setProperty(key, color);
    else
        format.clearProperty(key);
}

// Qt has no coloured raised or lowered border, so the colour variants share outset and inset; any
// value outside the enum falls back to solid.
QTextFrameFormat::BorderStyle qtBorderStyle(RvTableBorderStyle style)
{
    switch (style) {
    case RvTableBorderStyle::Raised:
    case RvTableBorderStyle::RaisedColor:
        return QTextFrameFormat::BorderStyle_Outset;
    case RvTableBorderStyle::Lowered:
    case RvTableBorderStyle::LoweredColor:
        return QTextFrameFormat::BorderStyle_Inset;
    case RvTableBorderStyle::Color:
        return QTextFrameFormat::BorderStyle_Solid;
    }
    return QTextFrameFormat::BorderStyle_Solid;
}

} // namespace

namespace rvtable {

RvTableProps tableProps(const QTextTable *table)
{
    const QTextTableFormat f = table->format();
    RvTableProps p;
    p.Tag = f.property(rvprop::TableTag).toString();
    // CellHSpacing marks that the custom keys were written. Without it every field except Tag and
    // CellPadding keeps its default, as in a table Qt created by itself.
    if (f.hasProperty(rvprop::CellHSpacing)) {
        p.CellHSpacing = f.intProperty(rvprop::CellHSpacing);
        p.CellVSpacing = f.intProperty(rvprop::CellVSpacing);
        p.BorderHSpacing = f.intProperty(rvprop::BorderHSpacing);
        p.BorderVSpacing = f.intProperty(rvprop::BorderVSpacing);
        p.BorderWidth = f.intProperty(rvprop::TableBorderWidth);
        p.BorderStyle = RvTableBorderStyle(f.intProperty(rvprop::TableBorderStyle));
        p.BorderColor = colorProperty(f, rvprop::TableBorderColor);
        p.BorderLightColor = colorProperty(f, rvprop::TableBorderLightColor);
        p.CellBorderWidth = f.intProperty(rvprop::CellBorderWidth);
        p.CellBorderStyle = RvTableBorderStyle(f.intProperty(rvprop::CellBorderStyle));
        p.CellBorderColor = colorProperty(f, rvprop::CellBorderColor);
        p.CellBorderLightColor = colorProperty(f, rvprop::CellBorderLightColor);
        p.Color = colorProperty(f, rvprop::TableColor);
        p.NoSplit = f.boolProperty(rvprop::NoSplit);
        p.HeadingRows = f.intProperty(rvprop::HeadingRows);
        p.BestWidth = f.intProperty(rvprop::BestWidth);
    }
    // Padding comes from Qt's own cellPadding rather than a custom key, rounded to a whole number,
    // so it is read for any table.
    p.CellPadding = qRound(f.cellPadding());
    return p;
}

void setTableProps(QTextTable *table, const RvTableProps &p)
{
    QTextTableFormat f = table->format();
    f.setProperty(rvprop::TableTag, p.Tag);
    f.setProperty(rvprop::CellHSpacing, p.CellHSpacing);
    f.setProperty(rvprop::CellVSpacing, p.CellVSpacing);
    f.setProperty(rvprop::BorderHSpacing, p.BorderHSpacing);
    f.setProperty(rvprop::BorderVSpacing, p.BorderVSpacing);
    f.setProperty(rvprop::TableBorderWidth, p.BorderWidth);
    f.setProperty(rvprop::TableBorderStyle, int(p.BorderStyle));
    setColorProperty(f, rvprop::TableBorderColor, p.BorderColor);
    setColorProperty(f, rvprop::TableBorderLightColor, p.BorderLightColor);
    f.setProperty(rvprop::CellBorderWidth, p.CellBorderWidth);
    f.setProperty(rvprop::CellBorderStyle, int(p.CellBorderStyle));
    setColorProperty(f, rvprop::CellBorderColor, p.CellBorderColor);
    setColorProperty(f, rvprop::CellBorderLightColor, p.CellBorderLightColor);
    setColorProperty(f, rvprop::TableColor, p.Color);
    f.setProperty(rvprop::NoSplit, p.NoSplit);
    f.setProperty(rvprop::HeadingRows, p.HeadingRows);
    f.setProperty(rvprop::BestWidth, p.BestWidth);
    // What Qt's layout can show of it.
    f.setBorder(p.BorderWidth);
    f.setBorderStyle(qtBorderStyle(p.BorderStyle));
    // Qt keeps the room of the borders; the rich-text renderer paints them (raised and lowered with
    // their light colour, cell widths and visible sides), so Qt's own strokes stay invisible.
    f.setBorderBrush(QBrush(Qt::transparent));
    f.setCellSpacing(p.CellHSpacing);
    f.setCellPadding(p.CellPadding);
    // Qt's header count is capped at the current number of rows, while the custom HeadingRows key
    // above keeps the full value that tableProps returns.
    f.setHeaderRowCount(qMin(p.HeadingRows, table->rows()));
    if (p.Color.isValid())
        f.setBackground(QBrush(p.Color));
    else
        f.clearBackground();
    // The sign of BestWidth picks the kind: positive is a fixed length, negative a percentage
    // capped at 100, and zero removes the width so Qt sizes the table. For example, -50 gives 50
    // percent and -150 gives 100 percent.
    if (p.BestWidth > 0)
        f.setWidth(QTextLength(QTextLength::FixedLength, p.BestWidth));
    else if (p.BestWidth < 0)
        f.setWidth(QTextLength(QTextLength::PercentageLength, qMin(100, -p.BestWidth)));
    else
        f.clearProperty(QTextFormat::FrameWidth);
    table->setFormat(f);
}

// Returns one entry for each current table row. Rows past the stored list get defaults, and stored
// entries past the row count are left out, so entries are matched to rows only by index.
QList<RvRowProps> rowProps(const QTextTable *table)
{
    QList<RvRowProps> out;
    const QVariantList rows = table->format().property(rvprop::RowData).toList();
    for (int r = 0; r < table->rows(); ++r) {
        RvRowProps p;
        if (r < rows.size()) {
            const QVariantMap m = rows.at(r).toMap();
            // A missing key reads as 0 through toInt, so VAlign becomes RvCellVAlign's value 0.
            p.VAlign = RvCellVAlign(m.value(QStringLiteral("valign")).toInt());
            p.Class = m.value(QStringLiteral("class")).toString();
        }
        out.append(p);
    }
    return out;
}

// Builds the whole list in order to return one row; a row out of range gives default properties.
RvRowProps rowProps(const QTextTable *table, int row)
{
    const QList<RvRowProps> all = rowProps(table);
    return row >= 0 && row < all.size() ? all.at(row) : RvRowProps{};
}

// A row out of range is ignored. Writing back through the list overload also pads or trims the
// stored list to the table's current row count.
void setRowProps(QTextTable *table, int row, const RvRowProps &props)
{
    QList<RvRowProps> all = rowProps(table);
    if (row < 0 || row >= all.size())
        return;
    all[row] = props;
    setRowProps(table, all);
}

// Replaces the whole RowData list with the given rows, whatever their number; rowProps later
// matches them to table rows by index.
void setRowProps(QTextTable *table, const QList<RvRowProps> &rows)
{
    QVariantList data;
    for (const RvRowProps &p : rows)
        data.append(QVariantMap{{QStringLiteral("valign"), int(p.VAlign)}, {QStringLiteral("class"), p.Class}});
    QTextTableFormat f = table->format();
    f.setProperty(rvprop::RowData, data);
    table->setFormat(f);
}

RvCellProps cellProps(const QTextTableCell &cell)
{
    const QTextTableCellFormat f = cell.format().toTableCellFormat();
    RvCellProps p;
    p.BestWidth = f.intProperty(rvprop::CellBestWidth);
    p.BestHeight = f.intProperty(rvprop::CellBestHeight);
    p.Color = colorProperty(f, rvprop::CellColor);
    // VAlign and VisibleSides are read only when their keys exist, so a cell never set keeps the
    // struct's defaults rather than 0. The other fields read as 0, empty or invalid when their
    // keys are missing.
    if (f.hasProperty(rvprop::CellVAlign))
        p.VAlign = RvCellVAlign(f.intProperty(rvprop::CellVAlign));
    if (f.hasProperty(rvprop::CellVisibleSides))
        p.VisibleSides = f.intProperty(rvprop::CellVisibleSides);
    p.BorderColor = colorProperty(f, rvprop::CellOwnBorderColor);
    p.BorderLightColor = colorProperty(f, rvprop::CellOwnLightColor);
    p.Class = f.stringProperty(rvprop::CellClass);
    return p;
}

void setCellProps(QTextTableCell &cell, const RvCellProps &p)
{
    QTextTableCellFormat f = cell.format().toTableCellFormat();
    f.setProperty(rvprop::CellBestWidth, p.BestWidth);
    f.setProperty(rvprop::CellBestHeight, p.BestHeight);
    setColorProperty(f, rvprop::CellColor, p.Color);
    // Every field is written, so cellProps afterwards reads back exactly these values.
    f.setProperty(rvprop::CellVAlign, int(p.VAlign));
    f.setProperty(rvprop::CellVisibleSides, p.VisibleSides);
    setColorProperty(f, rvprop::CellOwnBorderColor, p.BorderColor);
    setColorProperty(f, rvprop::CellOwnLightColor, p.BorderLightColor);
    f.setProperty(rvprop::CellClass, p.Class);
    // The custom keys above hold the full properties; the background and vertical alignment set
    // below are what Qt draws itself. Default alignment removes Qt's property, so the cell takes
    // Qt's own default.
    if (p.Color.isValid())
        f.setBackground(QBrush(p.Color));
    else
        f.clearBackground();
    switch (p.VAlign) {
    case RvCellVAlign::Top:
        f.setVerticalAlignment(QTextCharFormat::AlignTop);
        break;
    case RvCellVAlign::Middle:
        f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        break;
    case RvCellVAlign::Bottom:
        f.setVerticalAlignment(QTextCharFormat::AlignBottom);
        break;
    case RvCellVAlign::Default:
        f.clearProperty(QTextFormat::TextVerticalAlignment);
        break;
    }
    cell.setFormat(f);
}

} // namespace rvtable
