// The item-properties dialog's loading and applying over the model: pictures, lines, tables, rows
// and cells, the mixed-value rules, the reset and the border-side keys.

#include "richtext/rvfitemprops.h"

#include "../platform/richview/richviewfixture.h"

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvtableprops.h"

#include <QBuffer>
#include <QImage>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

// Each test or case builds its own fixture, so no document, selection or undo history carries over
// between cases. The constructor binds the editor to the document before any item exists and
// starts the document with a text item, so every table, picture or line added later follows that
// text.
struct PropsFixture {
    RvDocument doc;
    RvEdit edit;

    PropsFixture()
    {
        doc.setStyleSheet(rvtest::sampleSheet());
        edit.setRvDocument(&doc);
        rvtest::addText(doc, QStringLiteral("before"));
    }

    // A 3 x 3 table with a text in every cell.
    QTextTable *table(const QString &tag = {})
    {
        // The table item carries the tag given here, so a case can preload table keys before the
        // dialog ever loads them; the returned id is used to look the QTextTable up again.
        RvNewItem item = doc.newItem(RvItemKind::Table);
        item.rows = 3;
        item.columns = 3;
        item.table.Tag = tag;
        QTextTable *t = doc.findTable(doc.appendItem(item).id);
        // Each cell gets a text item at its first position with continuesLine set, so the text
        // joins the cell's existing paragraph instead of opening a new one; cell (1,2) holds
        // "r1c2".
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                RvNewItem cell = doc.newItem(RvItemKind::Text);
                cell.text = QStringLiteral("r%1c%2").arg(r).arg(c);
                cell.continuesLine = true;
                doc.insertItem(t->cellAt(r, c).firstPosition(), cell);
            }
        rvtest::addText(doc, QStringLiteral("after"));
        // Clearing undo after setup keeps the building steps out of the history, so loadApply
        // counts only the step that the apply adds.
        edit.clearUndo();
        return t;
    }

    // Selects the cells from (r0, c0) to (r1, c1), or puts the caret in one cell.
    void cells(QTextTable *t, int r0, int c0, int r1 = -1, int c1 = -1)
    {
        // With no end cell, anchor and position are both the cell's first position, which is a
        // bare caret. With an end cell, the anchor stays at the first cell and the position moves
        // to the last position of (r1, c1), which spans a block; cells(t, 0, 0, 0, 2) gives the
        // three selected cells the mixed-value test asserts.
        QTextCursor c = edit.textCursor();
        c.setPosition(t->cellAt(r0, c0).firstPosition());
        if (r1 >= 0)
            c.setPosition(t->cellAt(r1, c1).lastPosition(), QTextCursor::KeepAnchor);
        edit.setTextCursor(c);
    }

    // Appends an object on the current line and puts the caret one position past it, which is
    // where the load calls in these tests find the picture or line. Undo is cleared for the same
    // reason as in table().
    RvItem object(RvNewItem item)
    {
        item.continuesLine = true;
        const RvItem added = doc.appendItem(item);
        QTextCursor c = edit.textCursor();
        c.setPosition(added.position + 1);
        edit.setTextCursor(c);
        edit.clearUndo();
        return added;
    }

    RvItem picture(const char *format, RvPictureProps props = {}, const QString &tag = {})
    {
        // An 8 x 6 red image is encoded into memory in the requested format ("PNG" or "BMP"); the
        // transparency tests expect naturalSize 8 x 6 from these bytes, and the format decides
        // whether the transparency controls show.
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        RvNewItem item = doc.newItem(RvItemKind::Picture);
        item.pictureData = data;
        item.picture = props;
        item.tag = tag;
        return object(item);
    }

    RvItem line(int width)
    {
        RvNewItem item = doc.newItem(RvItemKind::HorizontalLine);
        // The width is stored as given, so the line tests can start from thicknesses outside the
        // dialog's list of entries.
        item.line.width = width;
        return object(item);
    }

    // Loads, lets the test change the state, applies; checks it was one undo step that undo takes back.
    template <class Change> void loadApply(RvItemPropState &state, Change change)
    {
        // An ASSERT inside this void template returns only from loadApply, not from the test; a
        // failed load skips the change and the apply but lets the caller's later checks run.
        ASSERT_TRUE(LoadItemProperties(&edit, state));
        change(state);
        // Both dumps are compared as text. Only when the apply changed something must it add
        // exactly one undo step, and undo and redo must then give back the exact dumps. An apply
        // that changes nothing is not required to add a step.
        const QString before = doc.dump();
        const int steps = edit.undoKinds().size();
        ApplyItemProperties(&edit, state);
        const QString after = doc.dump();
        if (after != before) {
            EXPECT_EQ(edit.undoKinds().size(), steps + 1);
            edit.undo();
            EXPECT_EQ(doc.dump(), before);
            edit.redo();
            EXPECT_EQ(doc.dump(), after);
        }
    }
};

} // namespace

// Runs the table tag keys through load and apply. dbId and a non-numeric height are dropped, a
// percent height over 100 is capped, a pixel height is written with no suffix, and cleared fields
// remove their keys. An empty result is the empty tag.
TEST(RvItemProps, TableKeysReadAndWrittenBack)
{
    struct Case {
        const char *name;
        QString tag;
        std::function<void(RvItemPropState &)> change;
        QString expected;
    };
    const QList<Case> cases = {
        {"four keys unchanged", "align=center,height=50%,class=t1,div=1", [](RvItemPropState &) {},
         "align=center,height=50%,class=t1,div=1"},
        {"dbId dropped", "dbId=17,align=right,height=30", [](RvItemPropState &) {}, "align=right,height=30"},
        {"height not a number dropped", "height=abc,class=x", [](RvItemPropState &) {}, "class=x"},
        {"percent height above 100", "",
         [](RvItemPropState &s) {
             // Traced: 150 with the percent unit comes back as "height=100%".
             s.tableHeight = 150;
             s.tableHeightUnit = rvuPercent;
         },
         "height=100%"},
        {"pixel height", "",
         [](RvItemPropState &s) {
             // rvuNone writes the bare number, here "height=150".
             s.tableHeight = 150;
             s.tableHeightUnit = rvuNone;
         },
         "height=150"},
        {"everything cleared", "align=left,height=5,class=c,div=1",
         [](RvItemPropState &s) {
             // -1 for tableAlign stands for no alignment chosen; with the height reset, the class
             // empty and div off, nothing is left to write, so the tag becomes empty.
             s.tableAlign = -1;
             s.tableHeight.reset();
             s.tableClass.clear();
             s.div = false;
         },
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PropsFixture f;
        QTextTable *t = f.table(c.tag);
        f.cells(t, 0, 0);
        RvItemPropState state;
        f.loadApply(state, c.change);
        EXPECT_EQ(rvtable::tableProps(t).Tag, c.expected);
    }

    // A caret in any cell, here the middle one, loads the properties of the whole table.
    // "align=center" is read as index 1, and "height=50%" splits into the number 50 and the
    // percent unit.
    PropsFixture f;
    QTextTable *t = f.table(QStringLiteral("align=center,height=50%,class=t1,div=1"));
    f.cells(t, 1, 1);
    RvItemPropState state;
    ASSERT_TRUE(LoadItemProperties(&f.edit, state));
    EXPECT_EQ(state.tableAlign, 1);
    EXPECT_EQ(state.tableHeight, 50);
    EXPECT_EQ(state.tableHeightUnit, rvuPercent);
    EXPECT_EQ(state.tableClass, QStringLiteral("t1"));
    EXPECT_TRUE(state.div);
    EXPECT_TRUE(state.resetVisible);
    // The pages flags decide which tabs the form shows: the table page is on for a table and the
    // picture page is off.
    EXPECT_TRUE(state.pages[RvItemPropState::TablePage]);
    EXPECT_FALSE(state.pages[RvItemPropState::PicturePage]);
}

// The stored BestWidth holds the unit in its sign: positive is pixels, negative is percent, and 0
// shows as no width and no unit. Traced: -40 shows as 40 percent and is written back as -40, 150
// percent typed over 0 is capped and written as -100, and 50 typed with no unit leaves 200
// unchanged.
TEST(RvItemProps, TableWidthSignsAndUnits)
{
    struct Case {
        int stored;
        std::optional<int> shown;
        int unit;
        std::optional<int> typed;
        int typedUnit;
        int written;
    };
    const QList<Case> cases = {
        {300, 300, rvuPixels, 300, rvuPixels, 300},
        {-40, 40, rvuPercent, 40, rvuPercent, -40},
        {0, std::nullopt, rvuNone, 150, rvuPercent, -100},
        {0, std::nullopt, rvuNone, std::nullopt, rvuNone, 0},
        {-40, 40, rvuPercent, 0, rvuPercent, 0},
        {200, 200, rvuPixels, 50, rvuNone, 200}, // no unit chosen: unchanged
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        PropsFixture f;
        QTextTable *t = f.table();
        RvTableProps props = rvtable::tableProps(t);
        props.BestWidth = c.stored;
        f.doc.setTableProps(t, props);
        f.cells(t, 0, 0);
        RvItemPropState state;
        f.loadApply(state, [&](RvItemPropState &s) {
            EXPECT_EQ(s.tableWidth, c.shown);
            EXPECT_EQ(s.tableWidthUnit, c.unit);
            s.tableWidth = c.typed;
            s.tableWidthUnit = c.typedUnit;
        });
        EXPECT_EQ(rvtable::tableProps(t).BestWidth, c.written);
    }
    // A width typed without a unit takes pixels.
    RvItemPropState state;
    // Giving a width while no unit is chosen makes rvTableSizeChanged pick pixels, so the width is
    // not lost on the next apply.
    state.tableWidth = 10;
    rvTableSizeChanged(state);
    EXPECT_EQ(state.tableWidthUnit, rvuPixels);
}

TEST(RvItemProps, MixedCellsAndRowsStayAsTheyWere)
{
    PropsFixture f;
    QTextTable *t = f.table();
    // Two red cells and one blue cell in row 0 make the fill colour mixed once the whole row is
    // selected.
    f.doc.setCellColor(t, 0, 0, Qt::red);
    f.doc.setCellColor(t, 0, 1, Qt::red);
    f.doc.setCellColor(t, 0, 2, Qt::blue);
    // The middle cell alone gets a 30 percent width, only its top and bottom sides and the class
    // "n", so width, sides and class all differ across row 0.
    RvCellProps narrow = rvtable::cellProps(t->cellAt(0, 1));
    narrow.BestWidth = -30;
    narrow.VisibleSides = rvsTop | rvsBottom;
    narrow.Class = QStringLiteral("n");
    f.doc.setCellProps(t, 0, 1, narrow);
    RvTableProps props = rvtable::tableProps(t);
    // A non-zero cell border width; the border-control cases show that width 0 hides the border
    // group.
    props.CellBorderWidth = 1;
    f.doc.setTableProps(t, props);

    // Three cells of one row, two fill colours: the colour is indeterminate, OK keeps each one.
    f.cells(t, 0, 0, 0, 2);
    ASSERT_EQ(f.edit.selectedCells().size(), 3);
    RvItemPropState state;
    f.loadApply(state, [](RvItemPropState &s) {
        EXPECT_FALSE(s.cellColor.has_value());
        EXPECT_EQ(s.cellWidthCheck, RvCheck::Greyed);
        // An RvSideButton holds a checked flag and a mixed flag. Every cell of row 0 shows its top
        // side, so top is checked and not mixed; the middle cell lacks a left side, so left is
        // mixed.
        EXPECT_EQ(s.sides[rvsiTop], (RvSideButton{true, false}));
        EXPECT_EQ(s.sides[rvsiLeft], (RvSideButton{false, true}));
        EXPECT_TRUE(s.cellClassMixed);
        EXPECT_EQ(s.rowVAlign, 0);
        s.cellVAlign = 2; // one change that does reach the cells
    });
    // After the apply, each mixed value keeps what it was in every cell, while the vertical
    // alignment, the one value changed, reaches all three cells.
    EXPECT_EQ(rvtable::cellProps(t->cellAt(0, 0)).Color, QColor(Qt::red));
    EXPECT_EQ(rvtable::cellProps(t->cellAt(0, 2)).Color, QColor(Qt::blue));
    const RvCellProps middle = rvtable::cellProps(t->cellAt(0, 1));
    EXPECT_EQ(middle.BestWidth, -30);
    EXPECT_EQ(middle.VisibleSides, rvsTop | rvsBottom);
    EXPECT_EQ(middle.Class, QStringLiteral("n"));
    // cellVAlign index 2 is stored as RvCellVAlign::Bottom.
    EXPECT_EQ(middle.VAlign, RvCellVAlign::Bottom);
    // The cell that was never given sides still shows all four after the apply.
    EXPECT_EQ(rvtable::cellProps(t->cellAt(0, 0)).VisibleSides, int(rvsAll));

    // Rows with differing alignments: no choice, and OK changes no row and no cell.
    RvRowProps row = rvtable::rowProps(t, 2);
    // Only row 2 is set to Middle, so rows 1 and 2 differ and the row alignment loads as -1.
    row.VAlign = RvCellVAlign::Middle;
    f.doc.setRowProps(t, 2, row);
    f.cells(t, 1, 0, 2, 2);
    // The dump is taken before the load so the check covers the whole load and apply. The test
    // requires it to be unchanged even though colour and class are set in the state.
    const QString before = f.doc.dump();
    RvItemPropState rows;
    f.loadApply(rows, [](RvItemPropState &s) {
        EXPECT_EQ(s.rowVAlign, -1);
        s.cellColor = QColor(Qt::green);
        s.cellClass = QStringLiteral("changed");
    });
    EXPECT_EQ(f.doc.dump(), before);

    // Percent cell width above 100 is limited; an unchecked box clears the width.
    f.cells(t, 0, 0, 0, 1);
    RvItemPropState width;
    f.loadApply(width, [](RvItemPropState &s) {
        s.cellWidthCheck = RvCheck::Checked;
        s.cellBestWidth = 150;
        s.cellWidthUnit = rvuPercent;
        s.cellHeightCheck = RvCheck::Unchecked;
    });
    EXPECT_EQ(rvtable::cellProps(t->cellAt(0, 0)).BestWidth, -100);
    EXPECT_EQ(rvtable::cellProps(t->cellAt(0, 1)).BestWidth, -100);
}

// Runs picture tag keys through load and apply. Unlike the table tag, dbId is kept, ahead of the
// other keys. Fields left empty drop their keys, alignTo index 4 is written as "align=bottom", and
// margins read out of range are changed on load: top 0 becomes 1, bottom 80 becomes 50, and a left
// margin of -2 is dropped.
TEST(RvItemProps, PictureMarginsAndKeys)
{
    struct Case {
        const char *name;
        QString tag;
        std::function<void(RvItemPropState &)> change;
        QString expected;
    };
    const QList<Case> cases = {
        {"unchanged", "dbId=3,align=middle,top-margin=5,bottom-margin=0,alt=A,class=c", [](RvItemPropState &) {},
         "dbId=3,align=middle,top-margin=5,bottom-margin=0,alt=A,class=c"},
        {"empty fields remove their keys", "align=left,left-margin=4,right-margin=6,alt=x",
         [](RvItemPropState &s) {
             s.alignTo = -1;
             s.leftMargin.reset();
             s.alt.clear();
         },
         "right-margin=6"},
        {"new keys", "dbId=9",
         [](RvItemPropState &s) {
             s.alignTo = 4;
             s.topMargin = 500;
             s.bottomMargin = 0;
             s.imageClass = QStringLiteral("k");
         },
         "dbId=9,align=bottom,top-margin=500,bottom-margin=0,class=k"},
        {"out of range on load is limited", "top-margin=0,bottom-margin=80,left-margin=-2", [](RvItemPropState &) {},
         "top-margin=1,bottom-margin=50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PropsFixture f;
        const RvItem pic = f.picture("PNG", {}, c.tag);
        RvItemPropState state;
        f.loadApply(state, c.change);
        EXPECT_EQ(f.doc.itemTag(f.doc.findItem(pic.id)), c.expected);
        const RvPictureProps props = f.doc.pictureProps(f.doc.findItem(pic.id));
        // The picture's vertical shift follows the top margin field, or 0 when it is empty, and is
        // always relative to the baseline.
        EXPECT_EQ(props.vShift, state.topMargin.value_or(0));
        EXPECT_TRUE(props.vShiftRelative);
        EXPECT_EQ(props.vAlign, RvVAlign::Baseline);
    }
}

// Only BMP shows the transparency controls. Turning on a picture with no transparency makes it
// Automatic, a Fixed one stays Fixed with the new colour, unchecking Automatic gives None, and PNG
// keeps None whatever the state says. A width cleared to the natural size is written as 0 next to
// the typed height of 12.
TEST(RvItemProps, PictureTransparencyAndSize)
{
    struct Case {
        const char *format;
        RvTransparency stored;
        bool visible, transparent;
        QColor shown;
        bool setTransparent;
        QColor setColor;
        RvTransparency written;
    };
    const QList<Case> cases = {
        {"BMP", RvTransparency::None, true, false, QColor(), true, QColor(), RvTransparency::Automatic},
        {"BMP", RvTransparency::Fixed, true, true, QColor(Qt::red), true, QColor(Qt::blue), RvTransparency::Fixed},
        {"BMP", RvTransparency::Automatic, true, true, QColor(), false, QColor(), RvTransparency::None},
        {"PNG", RvTransparency::None, false, false, QColor(), true, QColor(), RvTransparency::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(int(c.stored)));
        PropsFixture f;
        RvPictureProps props;
        props.transparency = c.stored;
        // Only Fixed stores a colour, so red is the colour the form shows in that case alone.
        props.transparentColor = c.stored == RvTransparency::Fixed ? QColor(Qt::red) : QColor();
        props.displayWidth = 40;
        const RvItem pic = f.picture(c.format, props);
        RvItemPropState state;
        f.loadApply(state, [&](RvItemPropState &s) {
            EXPECT_EQ(s.transparencyVisible, c.visible);
            EXPECT_EQ(s.transparent, c.transparent);
            EXPECT_EQ(s.transparentColor, c.shown);
            EXPECT_EQ(s.naturalSize, QSize(8, 6));
            EXPECT_EQ(s.width, 40);
            EXPECT_FALSE(s.height.has_value());
            s.transparent = c.setTransparent;
            s.transparentColor = c.setColor;
            s.width.reset(); // natural size
            s.height = 12;
        });
        const RvPictureProps written = f.doc.pictureProps(f.doc.findItem(pic.id));
        EXPECT_EQ(written.transparency, c.written);
        EXPECT_EQ(written.displayWidth, 0);
        EXPECT_EQ(written.displayHeight, 12);
    }
    RvItemPropState state;
    // The flag passed with the colour sets the transparent checkbox: false leaves it off and true
    // turns it on.
    rvSetTransparentColor(state, Qt::green, false);
    EXPECT_FALSE(state.transparent);
    rvSetTransparentColor(state, Qt::green, true);
    EXPECT_TRUE(state.transparent);
}

// The thickness maps to a list entry: thickness minus one, at least 0 and at most 5. Traced: 0 and
// 1 give entry 0, 3 gives 2, and 6 and 9 give 5. The apply writes entry + 1, so thickness 0 comes
// back as 1 and 9 as 6.
TEST(RvItemProps, LineThicknessEntries)
{
    const QList<std::pair<int, int>> cases = {{0, 0}, {1, 0}, {3, 2}, {6, 5}, {9, 5}};
    for (const auto &[thickness, entry] : cases) {
        SCOPED_TRACE(thickness);
        PropsFixture f;
        const RvItem line = f.line(thickness);
        RvItemPropState state;
        f.loadApply(state, [&](RvItemPropState &s) {
            EXPECT_TRUE(s.pages[RvItemPropState::LinePage]);
            EXPECT_FALSE(s.pages[RvItemPropState::PicturePage]);
            EXPECT_EQ(s.lineWidthIndex, entry);
            s.lineColor = Qt::darkGreen;
        });
        const RvLineProps props = f.doc.lineProps(f.doc.findItem(line.id));
        EXPECT_EQ(props.width, entry + 1);
        EXPECT_EQ(props.color, QColor(Qt::darkGreen));
    }
    PropsFixture f;
    f.cells(f.table(), 0, 0);
    QTextCursor c = f.edit.textCursor();
    // Position 1 lies inside the leading text item. The table is built first, so the document
    // holds more than text, yet the load still reports nothing to edit there.
    c.setPosition(1);
    f.edit.setTextCursor(c);
    RvItemPropState state;
    EXPECT_FALSE(LoadItemProperties(&f.edit, state)); // a text item
}

// Border controls by style. Width 0 hides the whole group, Raised and Lowered show the group with
// no colour, Color shows one colour under the single-colour caption, and the two *Color styles
// show both colours. In every case the auto colours copy the chosen colours.
TEST(RvItemProps, CellBorderControlsByStyle)
{
    struct Case {
        int width;
        RvTableBorderStyle style;
        bool group, color, light, single;
    };
    const QList<Case> cases = {
        {0, RvTableBorderStyle::Color, false, false, false, true},
        {1, RvTableBorderStyle::Raised, true, false, false, false},
        {1, RvTableBorderStyle::Lowered, true, false, false, false},
        {2, RvTableBorderStyle::Color, true, true, false, true},
        {1, RvTableBorderStyle::RaisedColor, true, true, true, false},
        {1, RvTableBorderStyle::LoweredColor, true, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.style));
        RvItemPropState s;
        s.cellBorderWidth = c.width;
        s.cellBorderStyle = c.style;
        s.cellBorderColor = Qt::darkRed;
        s.cellBorderLightColor = Qt::yellow;
        UpdateCellBorderControls(s);
        EXPECT_EQ(s.cellBorderGroupVisible, c.group);
        EXPECT_EQ(s.cellBorderColorVisible, c.color);
        EXPECT_EQ(s.cellBorderLightColorVisible, c.light);
        EXPECT_EQ(s.singleColorCaption, c.single);
        EXPECT_EQ(s.cellBorderAutoColor, QColor(Qt::darkRed));
        EXPECT_EQ(s.cellBorderAutoLightColor, QColor(Qt::yellow));
    }
}

// ResetTableFormatting changes only the state. The document dump stays equal until
// ApplyItemProperties writes the defaults in one step, which clears the tag, width, colour,
// no-split flag, heading rows, border width and spacings, sets the border styles, and clears the
// colour and alignment of the selected cell. One undo restores the dump.
TEST(RvItemProps, ResetReachesTheTableOnlyOnApply)
{
    PropsFixture f;
    QTextTable *t = f.table(QStringLiteral("align=center,class=t"));
    RvTableProps props = rvtable::tableProps(t);
    props.BestWidth = 300;
    props.CellBorderWidth = 2;
    props.Color = Qt::cyan;
    props.NoSplit = true;
    props.HeadingRows = 1;
    f.doc.setTableProps(t, props);
    f.doc.setCellColor(t, 0, 0, Qt::red);
    f.cells(t, 0, 0);
    RvItemPropState state;
    ASSERT_TRUE(LoadItemProperties(&f.edit, state));
    const QString before = f.doc.dump();
    ResetTableFormatting(state);
    EXPECT_EQ(f.doc.dump(), before);
    EXPECT_FALSE(state.tableWidth.has_value());
    EXPECT_EQ(state.tableWidthUnit, rvuNone);
    EXPECT_EQ(state.cellWidthUnit, rvuPixels);
    EXPECT_EQ(state.tableAlign, -1);
    EXPECT_EQ(state.rowVAlign, 0);
    EXPECT_EQ(state.cellVAlign, 0);
    EXPECT_FALSE(state.cellBorderGroupVisible);
    // All four spacings are reset to the value 0, not left empty.
    EXPECT_EQ(state.spacings, (std::array<std::optional<int>, 4>{0, 0, 0, 0}));
    ApplyItemProperties(&f.edit, state);
    const RvTableProps after = rvtable::tableProps(t);
    EXPECT_EQ(after.Tag, QString());
    EXPECT_EQ(after.BestWidth, 0);
    EXPECT_FALSE(after.Color.isValid());
    EXPECT_FALSE(after.NoSplit);
    EXPECT_EQ(after.HeadingRows, 0);
    EXPECT_EQ(after.CellBorderWidth, 0);
    EXPECT_EQ(after.CellBorderStyle, RvTableBorderStyle::Lowered);
    EXPECT_EQ(after.BorderStyle, RvTableBorderStyle::Raised);
    EXPECT_EQ(after.CellHSpacing, 0);
    EXPECT_EQ(after.BorderVSpacing, 0);
    const RvCellProps cell = rvtable::cellProps(t->cellAt(0, 0));
    EXPECT_FALSE(cell.Color.isValid());
    EXPECT_EQ(cell.VAlign, RvCellVAlign::Top);
    f.edit.undo();
    EXPECT_EQ(f.doc.dump(), before);
}

TEST(RvItemProps, SideKeysToggleAndUnflatten)
{
    RvItemPropState s;
    // The cells page is marked shown, so whether the side keys work depends only on the border
    // group.
    s.pages[RvItemPropState::CellsPage] = true;
    s.cellBorderWidth = 0;
    UpdateCellBorderControls(s);
    // With width 0 the border group is hidden, and rvToggleSide returns false without touching the
    // sides.
    EXPECT_FALSE(rvToggleSide(s, rvsiTop)); // group hidden: the key is not the form's
    s.cellBorderWidth = 1;
    UpdateCellBorderControls(s);
    // Sides in order top, left, right, bottom. Traced: checked top turns off, mixed left turns
    // checked, unchecked right turns checked, and mixed bottom, toggled twice, goes checked and
    // then off. A toggle always clears the mixed flag.
    s.sides = {RvSideButton{true, false}, RvSideButton{false, true}, RvSideButton{false, false},
               RvSideButton{false, true}};
    ASSERT_TRUE(rvToggleSide(s, rvsiTop));
    ASSERT_TRUE(rvToggleSide(s, rvsiLeft));
    ASSERT_TRUE(rvToggleSide(s, rvsiRight));
    ASSERT_TRUE(rvToggleSide(s, rvsiBottom));
    ASSERT_TRUE(rvToggleSide(s, rvsiBottom));
    EXPECT_EQ(s.sides[rvsiTop], (RvSideButton{false, false}));
    EXPECT_EQ(s.sides[rvsiLeft], (RvSideButton{true, false}));
    EXPECT_EQ(s.sides[rvsiRight], (RvSideButton{true, false}));
    EXPECT_EQ(s.sides[rvsiBottom], (RvSideButton{false, false}));

    // The spacing field copies its value to all four spacings.
    s.spacings = {1, 2, 3, 4};
    // Different spacings give no common value, so the single spacing field shows empty.
    EXPECT_FALSE(rvCommonSpacing(s).has_value());
    s.cellSpacing = 5;
    rvCellSpacingChanged(s);
    EXPECT_EQ(rvCommonSpacing(s), 5);
}

// ---- the dialog ----

#include "richtext/itemproprvfrm.h"
#include "richtext/rvfcommands.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// EXPECT rather than ASSERT, so a missing widget records its name as a failure and returns nullptr
// instead of ending a helper that returns a value.
template <class W> W *itemPropChild(TfrmRVItemProp *form, const char *name)
{
    W *w = form->findChild<W *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void itemPropShot(TfrmRVItemProp *form, const QString &name)
{
    // Screenshots go to the folder in QV_SCREENSHOTS if set, else a qv-screenshots folder under
    // the temp directory; mkpath creates it when missing, and grab() renders the shown form.
    const QString folder =
        qEnvironmentVariable("QV_SCREENSHOTS", QDir::temp().filePath(QStringLiteral("qv-screenshots")));
    QDir().mkpath(folder);
    form->grab().save(QDir(folder).filePath(QStringLiteral("itemprops-%1.png").arg(name)));
}

} // namespace

TEST(RvItemPropDialog, CommandsRunTheDialogInWebMode)
{
    PropsFixture f;
    RvfCommands commands(&f.edit);
    int runs = 0;
    // The callback stands in for running the dialog and is invoked once per triggered command. It
    // returns true, and the checks after each trigger show that its edits are applied. It tells
    // the two runs apart by whether the table tab is visible.
    rvUseItemPropertiesDialog(commands, true, [&](TfrmRVItemProp *form) {
        ++runs;
        EXPECT_EQ(form->size(), QSize(430, 480));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Properties"));
        // Checked before show(), right after the form is built in this mode.
        EXPECT_TRUE(itemPropChild<QGroupBox>(form, "gbTablePrint")->isHidden());
        form->show();
        auto *pc = itemPropChild<QTabWidget>(form, "pc");
        const bool table = pc->isTabVisible(RvItemPropState::TablePage);
        EXPECT_EQ(!itemPropChild<QLineEdit>(form, "edTableClass")->isHidden(), table);
        if (table) {
            itemPropChild<QLineEdit>(form, "edTableClass")->setText(QStringLiteral("wide"));
            itemPropChild<QLineEdit>(form, "edCellClass")->setText(QStringLiteral("c1"));
        } else {
            itemPropChild<QLineEdit>(form, "edAlt")->setText(QStringLiteral("подпись"));
        }
        return true;
    });
    // The picture is added last, so object() leaves the caret just after it and the first trigger
    // opens the picture.
    QTextTable *t = f.table();
    const RvItem pic = f.picture("PNG");
    // The actions are refreshed after each caret move, before the matching action is triggered.
    commands.updateActions();
    commands.action(RvfCommands::ObjectProperties)->trigger();
    // Only the alt key was filled in, so the tag holds that one key.
    EXPECT_EQ(f.doc.itemTag(f.doc.findItem(pic.id)), QStringLiteral("alt=подпись"));
    f.cells(t, 1, 1);
    commands.updateActions();
    // The caret in cell (1,1) sits inside the table, so the table command opens the table pages.
    commands.action(RvfCommands::TableProperties)->trigger();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(rvtable::tableProps(t).Tag, QStringLiteral("class=wide"));
    EXPECT_EQ(rvtable::cellProps(t->cellAt(1, 1)).Class, QStringLiteral("c1"));
    // With a caret in one cell, the cell class reaches that cell only; its neighbour keeps an
    // empty class.
    EXPECT_EQ(rvtable::cellProps(t->cellAt(1, 2)).Class, QString());
}

TEST(RvItemPropDialog, SideKeysResetAndPages)
{
    PropsFixture f;
    QTextTable *t = f.table(QStringLiteral("align=center"));
    RvTableProps props = rvtable::tableProps(t);
    props.CellBorderWidth = 1;
    props.CellBorderStyle = RvTableBorderStyle::LoweredColor;
    f.doc.setTableProps(t, props);
    RvCellProps cell = rvtable::cellProps(t->cellAt(0, 1));
    cell.VisibleSides = rvsTop;
    f.doc.setCellProps(t, 0, 1, cell);
    // Cells (0,0) and (0,1) are selected. Both show a top side but only (0,0) shows a left side,
    // so left loads as mixed and top does not.
    f.cells(t, 0, 0, 0, 1);

    TfrmRVItemProp form;
    form.setWebMode(false, true);
    form.LoadTableProperties(&f.edit, t, false);
    form.show();
    auto *pc = itemPropChild<QTabWidget>(&form, "pc");
    EXPECT_FALSE(pc->isTabVisible(RvItemPropState::PicturePage));
    EXPECT_TRUE(itemPropChild<QPushButton>(&form, "bClear")->isVisible());
    pc->setCurrentIndex(RvItemPropState::CellsPage);
    auto *left = itemPropChild<RvSideToolButton>(&form, "btnLeft");
    auto *top = itemPropChild<RvSideToolButton>(&form, "btnTop");
    EXPECT_TRUE(left->isMixed());
    EXPECT_FALSE(top->isMixed());
    // The keys reach the form even while a field has the focus.
    QWidget *field = itemPropChild<QLineEdit>(&form, "edCellClass");
    struct Key {
        Qt::Key key;
        const char *button;
    };
    for (const Key &k : {Key{Qt::Key_T, "btnTop"}, Key{Qt::Key_L, "btnLeft"}, Key{Qt::Key_R, "btnRight"},
                         Key{Qt::Key_B, "btnBottom"}}) {
        SCOPED_TRACE(k.button);
        auto *button = itemPropChild<RvSideToolButton>(&form, k.button);
        const bool before = button->isChecked();
        QTest::keyClick(field, k.key, Qt::ControlModifier);
        EXPECT_EQ(button->isChecked(), !before);
        EXPECT_FALSE(button->isMixed());
    }
    const RvItemPropState state = form.state();
    EXPECT_EQ(state.sides[rvsiLeft], (RvSideButton{true, false}));
    itemPropShot(&form, QStringLiteral("cells-both-colours"));

    // The reset, after its question, changes only the form.
    QString asked;
    // ask is replaced so the reset question is captured and answered yes without a modal box.
    form.ask = [&](const QString &q) {
        asked = q;
        return true;
    };
    const QString before = f.doc.dump();
    // The click leaves the document dump unchanged. The form's state is reset, so the alignment
    // becomes -1 and the cell border group hides because the border width returns to 0.
    itemPropChild<QPushButton>(&form, "bClear")->click();
    EXPECT_EQ(asked, QStringLiteral("Вы действительно хотите очистить форматирование таблицы?"));
    EXPECT_EQ(f.doc.dump(), before);
    EXPECT_EQ(form.state().tableAlign, -1);
    EXPECT_TRUE(itemPropChild<QGroupBox>(&form, "gbCellBorder")->isHidden());
    pc->setCurrentIndex(RvItemPropState::TablePage);
    itemPropShot(&form, QStringLiteral("table-after-reset"));
    // ApplyTableProperties is called directly rather than through ApplyItemProperties, so the test
    // wraps it in a Change undo group itself.
    f.edit.beginUndoGroup(RvUndoKind::Change);
    form.ApplyTableProperties(&f.edit, t);
    f.edit.endUndoGroup();
    EXPECT_EQ(rvtable::tableProps(t).Tag, QString());
}

TEST(RvItemPropDialog, Screenshots)
{
    PropsFixture f;
    QTextTable *t = f.table(QStringLiteral("align=center,height=50%,class=t1,div=1"));
    RvTableProps props = rvtable::tableProps(t);
    props.CellBorderWidth = 1;
    f.doc.setTableProps(t, props);
    const RvItem bmp = f.picture("BMP", {}, QStringLiteral("align=left,top-margin=4,alt=A"));
    const RvItem line = f.line(3);
    Q_UNUSED(bmp);
    Q_UNUSED(line);

    // Each shot builds a fresh form, loads it, shows it, switches to the given tab and saves the
    // grab under the given name.
    auto shoot = [&](const std::function<void(TfrmRVItemProp &)> &load, int page, const QString &name) {
        TfrmRVItemProp form;
        form.setWebMode(true, true);
        load(form);
        form.show();
        form.findChild<QTabWidget *>(QStringLiteral("pc"))->setCurrentIndex(page);
        itemPropShot(&form, name);
    };
    QTextCursor c = f.edit.textCursor();
    // The caret goes just past the bitmap so the item load finds the picture; the picture and
    // attributes shots both load from there.
    c.setPosition(f.doc.findItem(bmp.id).position + 1);
    f.edit.setTextCursor(c);
    shoot([&](TfrmRVItemProp &form) { ASSERT_TRUE(form.LoadItemProperties(&f.edit)); }, RvItemPropState::PicturePage,
          QStringLiteral("bitmap"));
    shoot([&](TfrmRVItemProp &form) { ASSERT_TRUE(form.LoadItemProperties(&f.edit)); }, RvItemPropState::AttributesPage,
          QStringLiteral("attributes"));
    // Moving past the line switches the next load to the line page.
    c.setPosition(f.doc.findItem(line.id).position + 1);
    f.edit.setTextCursor(c);
    shoot([&](TfrmRVItemProp &form) { ASSERT_TRUE(form.LoadItemProperties(&f.edit)); }, RvItemPropState::LinePage,
          QStringLiteral("line"));
    // A 2 x 2 block of cells for the table and rows shots.
    f.cells(t, 0, 0, 1, 1);
    shoot([&](TfrmRVItemProp &form) { form.LoadTableProperties(&f.edit, t, false); }, RvItemPropState::TablePage,
          QStringLiteral("table"));
    shoot([&](TfrmRVItemProp &form) { form.LoadTableProperties(&f.edit, t, false); }, RvItemPropState::RowsPage,
          QStringLiteral("rows"));
    // The table properties are written back before each load, so every cells shot shows that
    // border style.
    for (RvTableBorderStyle style : {RvTableBorderStyle::Lowered, RvTableBorderStyle::Color}) {
        props.CellBorderStyle = style;
        f.doc.setTableProps(t, props);
        shoot([&](TfrmRVItemProp &form) { form.LoadTableProperties(&f.edit, t, false); }, RvItemPropState::CellsPage,
              QStringLiteral("cells-style%1").arg(int(style)));
    }
}
