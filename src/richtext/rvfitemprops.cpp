/*
 * Moves values between the item-properties dialog state and the rich-text document. Loading finds
 * the picture or horizontal line at the caret, or else the table under the cursor, and fills
 * RvItemPropState. While doing so it folds values that differ across the selected cells into
 * "none" markers, which applying then leaves alone. Attributes without a typed property live in
 * the item's tag under numbered keys, read and written through GetTagValue and SetTagValue. The
 * small event functions only change the state. The border-visibility flags are derived from
 * cellBorderWidth and cellBorderStyle, so they stay stale until UpdateCellBorderControls runs
 * again.
 */
#include "richtext/rvfitemprops.h"

#include "platform/richview/rvdata.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvtableprops.h"
#include "platform/richview/rvtags.h"

#include <QBuffer>
#include <QImageReader>
#include <QPalette>
#include <QSet>
#include <QStringList>
#include <QTextTable>

namespace {

// Item tag key indexes (see rvtags.h).
enum ItemPropKey : int {
    ipkAlign = 1,
    ipkLeftMargin = 2,
    ipkRightMargin = 3,
    ipkTopMargin = 4,
    ipkBottomMargin = 5,
    ipkAlt = 6,
    ipkHeight = 7,
    ipkClass = 8,
    ipkDiv = 9,
};

// Text that is not a number, or is negative, gives nothing; anything else is clamped. With a range
// of 1..500, "700" becomes 500, "0" becomes 1 and "-3" becomes nothing.
std::optional<int> itemPropInt(const QString &text, int min, int max)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return qBound(min, value, max);
}

QString itemPropIntText(const std::optional<int> &value)
{
    // An empty field becomes an empty string, which is what gets stored under the tag key.
    return value ? QString::number(*value) : QString();
}

// The current picture or line of the editor: the item just before the caret or, with a selection of
// one character, the selected item.
RvItem itemPropCurrentObject(RvEdit *edit)
{
    RvDocument *doc = edit->rvDocument();
    const QTextCursor cursor = edit->textCursor();
    QList<RvItem> candidates;
    // Candidates are tried in order: a one-position selection, then the caret item, then the item
    // at the cursor. The first picture, hot picture or line among them wins.
    if (cursor.hasSelection() && cursor.selectionEnd() - cursor.selectionStart() == 1)
        candidates << doc->itemAt(cursor.selectionStart());
    candidates << edit->caretItem() << doc->itemAt(cursor.position());
    for (const RvItem &item : candidates)
        if (item.kind == RvItemKind::Picture || item.kind == RvItemKind::HotPicture ||
            item.kind == RvItemKind::HorizontalLine)
            return item;
    return {};
}

QByteArray itemPropImageFormat(const QByteArray &data, QSize *size)
{
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    // The format is detected from the bytes themselves and lower-cased, so callers can compare it
    // with "bmp" or "ico"; the size is filled only when a pointer is given.
    const QByteArray format = reader.format().toLower();
    if (size)
        *size = reader.size();
    return format;
}

int itemPropRowAlign(RvCellVAlign align)
{
    // Gives the row combo index: Middle is 1, Bottom is 2, and every other alignment (including
    // Top) is 0.
    switch (align) {
    case RvCellVAlign::Middle:
        return 1;
    case RvCellVAlign::Bottom:
        return 2;
    default:
        return 0;
    }
}

int itemPropCellAlign(RvCellVAlign align)
{
    return int(align); // Top, Middle, Bottom, Default
}

// The cells of a table that are selected or being edited, row by row.
QList<RvCellRef> itemPropCells(RvEdit *edit, QTextTable *table)
{
    QList<RvCellRef> cells;
    for (const RvCellRef &c : edit->selectedCells())
        if (c.table == table)
            cells << c;
    // Sorting by row, then column, keeps each row's cells together. LoadTableProperties relies on
    // this when it reads a row's properties only when the row number changes.
    std::sort(cells.begin(), cells.end(), [](const RvCellRef &a, const RvCellRef &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return cells;
}

void itemPropLoadSize(int value, RvCheck &check, std::optional<int> &field, int &unit)
{
    // The sign carries the unit: 0 means unchecked and empty, a positive value means pixels, and a
    // negative value means percent. For example, -50 loads as checked, 50, percent.
    check = value == 0 ? RvCheck::Unchecked : RvCheck::Checked;
    field = value == 0 ? std::nullopt : std::optional<int>(qAbs(value));
    unit = value < 0 ? rvuPercent : rvuPixels;
}

int itemPropApplySize(int old, RvCheck check, const std::optional<int> &field, int unit)
{
    // A greyed box keeps each cell's own value. An unchecked box or an empty field clears the size
    // to 0. Percent is capped and negated, so 150 percent is stored as -100.
    if (check == RvCheck::Greyed)
        return old;
    if (check == RvCheck::Unchecked || !field)
        return 0;
    return unit == rvuPercent ? -qMin(*field, 100) : *field;
}

} // namespace

int rvSideBit(int sideIndex)
{
    static const int bits[4] = {rvsTop, rvsLeft, rvsRight, rvsBottom};
    // Indexes follow top, left, right, bottom; an out-of-range index gives 0, so masking with it
    // changes nothing.
    return sideIndex >= 0 && sideIndex < 4 ? bits[sideIndex] : 0;
}

QStringList rvPictureAlignList()
{
    // A value's position in this list is the combo index kept in alignTo. Loading uses indexOf, so
    // a tag value not in the list becomes -1.
    return {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("top"), QStringLiteral("middle"),
            QStringLiteral("bottom")};
}

QStringList rvTableAlignList()
{
    return {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")};
}

bool LoadItemProperties(RvEdit *edit, RvItemPropState &state)
{
    // Returns false when there is no editor or no document.
    RvDocument *doc = edit ? edit->rvDocument() : nullptr;
    if (!doc)
        return false;
    const RvItem item = itemPropCurrentObject(edit);
    // With no picture or line at the caret, the table holding the cursor is loaded with its row
    // and cell pages; outside a table the result is false.
    if (!item.isValid()) {
        QTextTable *table = edit->textCursor().currentTable();
        if (!table)
            return false;
        LoadTableProperties(edit, table, false, state);
        return true;
    }
    state.itemKind = item.kind;
    state.itemId = item.id;
    // All pages are cleared first, so only the pages for this item kind are shown.
    state.pages.fill(false);
    state.resetVisible = false;
    if (item.kind == RvItemKind::HorizontalLine) {
        state.pages[RvItemPropState::LinePage] = true;
        const RvLineProps line = doc->lineProps(item);
        state.lineColor = line.color;
        // Line width 1..6 maps to index 0..5; a width of 0 clamps to 0, and 9 clamps to 5.
        state.lineWidthIndex = qBound(0, line.width - 1, 5);
        return true;
    }
    state.pages[RvItemPropState::PicturePage] = true;
    state.pages[RvItemPropState::AttributesPage] = true;
    const QByteArray format = itemPropImageFormat(doc->pictureData(item.id), &state.naturalSize);
    state.isBitmap = format == "bmp";
    state.isIcon = format == "ico";
    const RvPictureProps props = doc->pictureProps(item);
    // Only bitmaps show transparency. A Fixed transparency keeps its colour, while Automatic or
    // None give an invalid (automatic) colour.
    state.transparencyVisible = state.isBitmap;
    state.transparent = props.transparency != RvTransparency::None;
    state.transparentColor = props.transparency == RvTransparency::Fixed ? props.transparentColor : QColor();
    const QString tag = doc->itemTag(item);
    state.alignTo = rvPictureAlignList().indexOf(GetTagValue(tag, ipkAlign));
    // Top, left and right margins clamp to 1..500, while the bottom margin clamps to 0..50.
    state.topMargin = itemPropInt(GetTagValue(tag, ipkTopMargin), 1, 500);
    state.leftMargin = itemPropInt(GetTagValue(tag, ipkLeftMargin), 1, 500);
    state.rightMargin = itemPropInt(GetTagValue(tag, ipkRightMargin), 1, 500);
    state.bottomMargin = itemPropInt(GetTagValue(tag, ipkBottomMargin), 0, 50);
    state.alt = GetTagValue(tag, ipkAlt);
    state.imageClass = GetTagValue(tag, ipkClass);
    // A display size of 0 or less loads as an empty field.
    state.width = props.displayWidth > 0 ? std::optional<int>(props.displayWidth) : std::nullopt;
    state.height = props.displayHeight > 0 ? std::optional<int>(props.displayHeight) : std::nullopt;
    state.sizeVisible = !state.isIcon;
    return true;
}

void ApplyItemProperties(RvEdit *edit, const RvItemPropState &state)
{
    RvDocument *doc = edit ? edit->rvDocument() : nullptr;
    if (!doc)
        return;
    // Both a table kind and an id of 0 route to the table under the cursor, and nothing happens
    // outside a table. The undo group is opened here because ApplyTableProperties leaves that to
    // its caller.
    if (state.itemKind == RvItemKind::Table || state.itemId == 0) {
        if (QTextTable *table = edit->textCursor().currentTable()) {
            edit->beginUndoGroup(RvUndoKind::Change);
            ApplyTableProperties(edit, table, state);
            edit->endUndoGroup();
        }
        return;
    }
    // The item is looked up again by id; if it is no longer found, nothing is written.
    const RvItem item = doc->findItem(state.itemId);
    if (!item.isValid())
        return;
    edit->beginUndoGroup(RvUndoKind::Change);
    if (item.kind == RvItemKind::HorizontalLine) {
        RvLineProps line = doc->lineProps(item);
        // This is the inverse of loading, so index 2 becomes width 3; the style is always reset to
        // Normal.
        line.width = state.lineWidthIndex + 1;
        line.color = state.lineColor;
        line.style = RvLineStyle::Normal;
        doc->setLineProps(item.id, line);
    } else {
        RvPictureProps props = doc->pictureProps(item);
        // Transparency changes only for bitmaps. A ticked box with an invalid colour gives
        // Automatic transparency.
        if (state.isBitmap) {
            if (!state.transparent)
                props.transparency = RvTransparency::None;
            else
                props.transparency =
                    state.transparentColor.isValid() ? RvTransparency::Fixed : RvTransparency::Automatic;
            props.transparentColor = state.transparentColor;
        }
        QString tag = doc->itemTag(item);
        const QStringList aligns = rvPictureAlignList();
        // An alignTo outside the list writes an empty value for the key.
        tag = SetTagValue(tag, ipkAlign,
                          state.alignTo >= 0 && state.alignTo < aligns.size() ? aligns[state.alignTo] : QString());
        tag = SetTagValue(tag, ipkLeftMargin, itemPropIntText(state.leftMargin));
        tag = SetTagValue(tag, ipkRightMargin, itemPropIntText(state.rightMargin));
        tag = SetTagValue(tag, ipkTopMargin, itemPropIntText(state.topMargin));
        tag = SetTagValue(tag, ipkBottomMargin, itemPropIntText(state.bottomMargin));
        tag = SetTagValue(tag, ipkAlt, state.alt);
        tag = SetTagValue(tag, ipkClass, state.imageClass);
        doc->setItemTag(item.id, tag);
        // The top margin is stored both in the tag and as a relative baseline shift; an empty top
        // margin gives a shift of 0.
        props.vAlign = RvVAlign::Baseline;
        props.vShift = state.topMargin.value_or(0);
        props.vShiftRelative = true;
        // Icons keep their display size, because their size fields are hidden.
        if (!state.isIcon) {
            props.displayWidth = state.width.value_or(0);
            props.displayHeight = state.height.value_or(0);
        }
        doc->setPictureProps(item.id, props);
    }
    edit->endUndoGroup();
    edit->document()->setModified(true);
}

void LoadTableProperties(RvEdit *edit, QTextTable *table, bool tableOnly, RvItemPropState &state)
{
    state.itemKind = RvItemKind::Table;
    state.itemId = RvDocument::tableId(table);
    state.pages.fill(false);
    state.pages[RvItemPropState::TablePage] = true;
    state.pages[RvItemPropState::RowsPage] = !tableOnly;
    state.pages[RvItemPropState::CellsPage] = !tableOnly;
    state.resetVisible = true;

    const RvTableProps props = rvtable::tableProps(table);
    // Here too the sign carries the unit: -80 loads as 80 percent, 120 as 120 pixels, and 0 as
    // empty with no unit.
    state.tableWidth = props.BestWidth == 0 ? std::nullopt : std::optional<int>(qAbs(props.BestWidth));
    state.tableWidthUnit = props.BestWidth > 0 ? rvuPixels : props.BestWidth < 0 ? rvuPercent : rvuNone;
    state.noSplit = props.NoSplit;
    state.headingRows = props.HeadingRows;
    state.tableColor = props.Color;
    state.cellPadding = props.CellPadding;
    state.spacings = {props.CellHSpacing, props.CellVSpacing, props.BorderHSpacing, props.BorderVSpacing};
    // The common spacing is computed after the four spacings are filled; it is empty when they
    // differ.
    state.cellSpacing = rvCommonSpacing(state);
    state.tableBorderWidth = props.BorderWidth;
    state.tableBorderStyle = props.BorderStyle;
    state.tableBorderColor = props.BorderColor;
    state.tableBorderLightColor = props.BorderLightColor;
    state.cellBorderWidth = props.CellBorderWidth;
    state.cellBorderStyle = props.CellBorderStyle;
    state.cellBorderColor = props.CellBorderColor;
    state.cellBorderLightColor = props.CellBorderLightColor;

    state.tableAlign = rvTableAlignList().indexOf(GetTagValue(props.Tag, ipkAlign));
    // The height tag may end with "%". "50%" gives 50 percent, "abc" gives pixels with an empty
    // value, and an empty tag gives no unit.
    const QString height = GetTagValue(props.Tag, ipkHeight).trimmed();
    state.tableHeight.reset();
    state.tableHeightUnit = rvuNone;
    if (!height.isEmpty()) {
        const bool percent = height.endsWith(u'%');
        bool ok = false;
        const int value = (percent ? height.chopped(1) : height).trimmed().toInt(&ok);
        state.tableHeightUnit = percent ? rvuPercent : rvuPixels;
        if (ok)
            state.tableHeight = value;
    }
    state.tableClass = GetTagValue(props.Tag, ipkClass);
    // The div box is ticked only when the stored value is exactly "1".
    state.div = GetTagValue(props.Tag, ipkDiv) == QLatin1String("1");

    if (tableOnly)
        return;
    const QList<RvCellRef> cells = itemPropCells(edit, table);
    // With no selected or edited cells, the row and cell pages are hidden again even though they
    // were switched on above.
    if (cells.isEmpty()) {
        state.pages[RvItemPropState::RowsPage] = false;
        state.pages[RvItemPropState::CellsPage] = false;
        return;
    }
    const QList<RvRowProps> rows = rvtable::rowProps(table);
    bool first = true;
    int lastRow = -1;
    bool firstRow = true;
    RvCellProps prev;
    for (const RvCellRef &ref : cells) {
        const RvCellProps cell = rvtable::cellProps(table->cellAt(ref.row, ref.column));
        // The first cell seeds every value. Each later cell is compared with its predecessor or
        // with the seeded value, and any difference turns that value into its "none" marker.
        if (first) {
            itemPropLoadSize(cell.BestWidth, state.cellWidthCheck, state.cellBestWidth, state.cellWidthUnit);
            itemPropLoadSize(cell.BestHeight, state.cellHeightCheck, state.cellBestHeight, state.cellHeightUnit);
            state.cellColor = cell.Color;
            state.cellVAlign = itemPropCellAlign(cell.VAlign);
            for (int s = 0; s < 4; ++s)
                state.sides[s] = {bool(cell.VisibleSides & rvSideBit(s)), false};
            state.cellOwnBorderColor = cell.BorderColor;
            state.cellOwnBorderLightColor = cell.BorderLightColor;
            state.cellClass = cell.Class;
            state.cellClassMixed = false;
            first = false;
        } else {
            if (cell.BestWidth != prev.BestWidth)
                state.cellWidthCheck = RvCheck::Greyed;
            if (cell.BestHeight != prev.BestHeight)
                state.cellHeightCheck = RvCheck::Greyed;
            // Once reset, the colour stays indeterminate, because the check needs a value to
            // compare against.
            if (state.cellColor && cell.Color != *state.cellColor)
                state.cellColor.reset();
            if (itemPropCellAlign(cell.VAlign) != state.cellVAlign)
                state.cellVAlign = -1;
            for (int s = 0; s < 4; ++s)
                if (bool(cell.VisibleSides & rvSideBit(s)) != state.sides[s].down)
                    state.sides[s] = {false, true};
            if (state.cellOwnBorderColor && cell.BorderColor != *state.cellOwnBorderColor)
                state.cellOwnBorderColor.reset();
            if (state.cellOwnBorderLightColor && cell.BorderLightColor != *state.cellOwnBorderLightColor)
                state.cellOwnBorderLightColor.reset();
            if (cell.Class != state.cellClass)
                state.cellClassMixed = true;
        }
        prev = cell;
        // Because cells arrive grouped by row, each row is read once. A row past the end of the
        // row list uses default properties.
        if (ref.row != lastRow) {
            lastRow = ref.row;
            const RvRowProps row = ref.row < rows.size() ? rows[ref.row] : RvRowProps();
            if (firstRow) {
                state.rowVAlign = itemPropRowAlign(row.VAlign);
                state.rowClass = row.Class;
                state.rowClassMixed = false;
                firstRow = false;
            } else {
                if (itemPropRowAlign(row.VAlign) != state.rowVAlign)
                    state.rowVAlign = -1;
                if (row.Class != state.rowClass)
                    state.rowClassMixed = true;
            }
        }
    }
    UpdateCellBorderControls(state);
}

void ApplyTableProperties(RvEdit *edit, QTextTable *table, const RvItemPropState &state)
{
    RvDocument *doc = edit->rvDocument();
    RvTableProps props = rvtable::tableProps(table);
    // A width with unit rvuNone leaves BestWidth unchanged, and rvTableSizeChanged prevents that
    // by defaulting the unit to pixels. Percent is capped at 100 and negated.
    if (!state.tableWidth || *state.tableWidth == 0)
        props.BestWidth = 0;
    else if (state.tableWidthUnit == rvuPixels)
        props.BestWidth = *state.tableWidth;
    else if (state.tableWidthUnit == rvuPercent)
        props.BestWidth = -qMin(*state.tableWidth, 100);
    // An indeterminate table colour leaves the table's colour as it is.
    if (state.tableColor)
        props.Color = *state.tableColor;

    // The table tag is rebuilt from empty, so any key not written below is dropped from it.
    QString tag;
    const QStringList aligns = rvTableAlignList();
    if (state.tableAlign >= 0 && state.tableAlign < aligns.size())
        tag = SetTagValue(tag, ipkAlign, aligns[state.tableAlign]);
    // A height of zero or empty writes no key. A percent height is capped at 100 and stored with a
    // "%" suffix.
    if (state.tableHeight && *state.tableHeight > 0) {
        if (state.tableHeightUnit == rvuPercent)
            tag = SetTagValue(tag, ipkHeight, QString::number(qMin(*state.tableHeight, 100)) + u'%');
        else
            tag = SetTagValue(tag, ipkHeight, QString::number(*state.tableHeight));
    }
    tag = SetTagValue(tag, ipkClass, state.tableClass);
    if (state.div)
        tag = SetTagValue(tag, ipkDiv, QStringLiteral("1"));
    props.Tag = tag;

    // Spacings left unset keep the table's current values.
    props.CellHSpacing = state.spacings[0].value_or(props.CellHSpacing);
    props.CellVSpacing = state.spacings[1].value_or(props.CellVSpacing);
    props.BorderHSpacing = state.spacings[2].value_or(props.BorderHSpacing);
    props.BorderVSpacing = state.spacings[3].value_or(props.BorderVSpacing);
    props.BorderWidth = state.tableBorderWidth;
    props.BorderStyle = state.tableBorderStyle;
    props.BorderColor = state.tableBorderColor;
    props.BorderLightColor = state.tableBorderLightColor;
    props.CellBorderWidth = state.cellBorderWidth;
    props.CellBorderStyle = state.cellBorderStyle;
    props.CellBorderColor = state.cellBorderColor;
    props.CellBorderLightColor = state.cellBorderLightColor;
    props.NoSplit = state.noSplit;
    // An empty heading-rows field writes 0 instead of keeping the old count.
    props.HeadingRows = state.headingRows.value_or(0);
    if (state.cellPadding)
        props.CellPadding = *state.cellPadding;
    doc->setTableProps(table, props);

    // Rows and cells are written only when the rows page is shown and a row alignment is chosen.
    if (state.pages[RvItemPropState::RowsPage] && state.rowVAlign >= 0) {
        static const RvCellVAlign rowAligns[3] = {RvCellVAlign::Top, RvCellVAlign::Middle, RvCellVAlign::Bottom};
        QSet<int> rowsDone;
        for (const RvCellRef &ref : itemPropCells(edit, table)) {
            RvCellProps cell = rvtable::cellProps(table->cellAt(ref.row, ref.column));
            cell.BestWidth =
                itemPropApplySize(cell.BestWidth, state.cellWidthCheck, state.cellBestWidth, state.cellWidthUnit);
            cell.BestHeight =
                itemPropApplySize(cell.BestHeight, state.cellHeightCheck, state.cellBestHeight, state.cellHeightUnit);
            if (state.cellColor)
                cell.Color = *state.cellColor;
            // A cellVAlign of -1 (mixed) keeps each cell's alignment.
            if (state.cellVAlign >= 0 && state.cellVAlign <= 3)
                cell.VAlign = RvCellVAlign(state.cellVAlign);
            // Sides and own border colours change only while the border group is shown. Flat sides
            // keep each cell's setting.
            if (state.cellBorderGroupVisible) {
                for (int s = 0; s < 4; ++s) {
                    if (state.sides[s].flat)
                        continue;
                    if (state.sides[s].down)
                        cell.VisibleSides |= rvSideBit(s);
                    else
                        cell.VisibleSides &= ~rvSideBit(s);
                }
                if (state.cellBorderColorVisible && state.cellOwnBorderColor)
                    cell.BorderColor = *state.cellOwnBorderColor;
                if (state.cellBorderLightColorVisible && state.cellOwnBorderLightColor)
                    cell.BorderLightColor = *state.cellOwnBorderLightColor;
            }
            // A mixed class keeps each cell's own class.
            if (!state.cellClassMixed)
                cell.Class = state.cellClass;
            doc->setCellProps(table, ref.row, ref.column, cell);
            // rowsDone makes each row be written once, however many of its cells are selected.
            if (!rowsDone.contains(ref.row)) {
                rowsDone.insert(ref.row);
                RvRowProps row = rvtable::rowProps(table, ref.row);
                row.VAlign = rowAligns[qBound(0, state.rowVAlign, 2)];
                if (!state.rowClassMixed)
                    row.Class = state.rowClass;
                doc->setRowProps(table, ref.row, row);
            }
        }
    }
    // The document is marked modified here, but the undo group belongs to the caller.
    edit->document()->setModified(true);
}

void ResetTableFormatting(RvItemPropState &state)
{
    state.tableWidth.reset();
    state.tableHeight.reset();
    state.cellPadding.reset();
    state.cellSpacing.reset();
    state.headingRows.reset();
    state.cellBestWidth.reset();
    state.cellBestHeight.reset();
    state.tableWidthUnit = rvuNone;
    state.tableHeightUnit = rvuNone;
    state.cellWidthUnit = rvuPixels;
    state.tableAlign = -1;
    state.tableColor = QColor();
    state.cellColor = QColor();
    state.noSplit = false;
    // Reset clears the spacings to 0, sets the borders to zero width with palette colours, and
    // makes every side visible and not flat.
    state.spacings = {0, 0, 0, 0};
    const QPalette palette;
    state.tableBorderWidth = 0;
    state.tableBorderStyle = RvTableBorderStyle::Raised;
    state.tableBorderColor = palette.color(QPalette::WindowText);
    state.tableBorderLightColor = palette.color(QPalette::Light);
    state.cellBorderWidth = 0;
    state.cellBorderStyle = RvTableBorderStyle::Lowered;
    state.cellBorderColor = palette.color(QPalette::WindowText);
    state.cellBorderLightColor = palette.color(QPalette::Light);
    state.sides.fill({true, false});
    state.cellOwnBorderColor = QColor();
    state.cellOwnBorderLightColor = QColor();
    state.cellWidthCheck = RvCheck::Unchecked;
    state.cellHeightCheck = RvCheck::Unchecked;
    state.rowVAlign = 0;
    state.cellVAlign = 0;
    state.tableClass.clear();
    state.rowClass.clear();
    state.cellClass.clear();
    state.rowClassMixed = false;
    state.cellClassMixed = false;
    state.div = false;
    UpdateCellBorderControls(state);
}

void UpdateCellBorderControls(RvItemPropState &state)
{
    // A zero cell border width hides the whole group. Raised and Lowered hide the colour combos,
    // and the Color style hides the light colour and switches the caption.
    state.cellBorderGroupVisible = state.cellBorderWidth != 0;
    const RvTableBorderStyle style = state.cellBorderStyle;
    state.cellBorderColorVisible =
        state.cellBorderGroupVisible && style != RvTableBorderStyle::Raised && style != RvTableBorderStyle::Lowered;
    state.cellBorderLightColorVisible = state.cellBorderColorVisible && style != RvTableBorderStyle::Color;
    state.singleColorCaption = style == RvTableBorderStyle::Color;
    // The combos' automatic colours track the table-level cell border colours.
    state.cellBorderAutoColor = state.cellBorderColor;
    state.cellBorderAutoLightColor = state.cellBorderLightColor;
}

void rvSetTransparentColor(RvItemPropState &state, const QColor &color, bool formVisible)
{
    state.transparentColor = color;
    // Choosing a colour while the form is visible also ticks the transparent box.
    if (formVisible)
        state.transparent = true;
}

void rvTableSizeChanged(RvItemPropState &state)
{
    // A width typed with no unit chosen defaults to pixels.
    if (state.tableWidth && state.tableWidthUnit == rvuNone)
        state.tableWidthUnit = rvuPixels;
}

void rvCellSpacingChanged(RvItemPropState &state)
{
    // The common spacing is copied to all four spacings; an empty field leaves them unchanged.
    if (state.cellSpacing)
        state.spacings.fill(*state.cellSpacing);
}

bool rvToggleSide(RvItemPropState &state, int sideIndex)
{
    // The function refuses when the cells page or border group is hidden, or when the index is
    // outside 0..3.
    if (!state.pages[RvItemPropState::CellsPage] || !state.cellBorderGroupVisible || sideIndex < 0 || sideIndex > 3)
        return false;
    RvSideButton &side = state.sides[sideIndex];
    side.down = !side.down;
    side.flat = false;
    return true;
}

std::optional<int> rvCommonSpacing(const RvItemPropState &state)
{
    const auto &s = state.spacings;
    // An unset or differing spacing gives nothing; {2,2,2,2} gives 2, while {2,2,3,2} gives
    // nothing.
    if (!s[0] || s[0] != s[1] || s[0] != s[2] || s[0] != s[3])
        return std::nullopt;
    return s[0];
}
