// Containers and tables: walks forwards and backwards over nested tables and merged cells, row data
// through row insertion and deletion with undo, table and cell extras.

#include "richviewfixture.h"

#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace rvtest;

namespace {

// "before", a 3 x 3 table whose first row's first two cells are merged, a table nested in cell 1,1,
// then "after". Every cell that exists holds a text naming it.
struct NestedFixture {
    // Owns every item and table that the walks and queries below inspect; outer and inner point
    // into it.
    RvDocument doc;
    // The 3 x 3 table, found again by the id that appending its item returned; null until the
    // constructor has run.
    QTextTable *outer = nullptr;
    // The 1 x 2 table nested in outer cell 1,1; it is set only after every outer cell already
    // holds its text.
    QTextTable *inner = nullptr;

    // Inserts a new text item at the first position of the given cell. The cell has to exist: the
    // covered cell 0,1 is never passed in.
    void putText(QTextTable *table, int row, int column, const QString &text)
    {
        RvNewItem item = doc.newItem(RvItemKind::Text);
        item.text = text;
        doc.insertItem(table->cellAt(row, column).firstPosition(), item);
    }

    // Order matters here: the outer cells get their text first, so that the inner table, inserted
    // at the last position of cell 1,1, comes after "o11" and not before it.
    NestedFixture()
    {
        addText(doc, QStringLiteral("before"));
        RvNewItem t = doc.newItem(RvItemKind::Table);
        t.rows = 3;
        t.columns = 3;
        outer = doc.findTable(doc.appendItem(t).id);
        // Spans row 0 over columns 0 and 1, so cell 0,1 no longer stands on its own; the loop
        // below skips it for that reason.
        outer->mergeCells(0, 0, 1, 2);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (!(r == 0 && c == 1))
                    putText(outer, r, c, QStringLiteral("o%1%2").arg(r).arg(c));
        RvNewItem n = doc.newItem(RvItemKind::Table);
        n.rows = 1;
        n.columns = 2;
        // The nested table starts a line of its own inside cell 1,1 instead of following "o11" on
        // the same line.
        n.continuesLine = false;
        // The last position of cell 1,1 is after "o11", so a forward walk of that cell meets "o11"
        // first and the table second.
        const int at = outer->cellAt(1, 1).lastPosition();
        inner = doc.findTable(doc.insertItem(at, n).id);
        putText(inner, 0, 0, QStringLiteral("i00"));
        putText(inner, 0, 1, QStringLiteral("i01"));
        // Appended at the root, after the outer table, so "after" is the last item of the
        // document.
        addText(doc, QStringLiteral("after"));
    }

    // Returns one string per visited item: the container ("doc", or "outer:r,c" / "inner:r,c") and
    // then the item's text, or "table" for a table item. Two walks give lists that can be compared
    // directly.
    QStringList walk(RvWalk direction)
    {
        QStringList out;
        rvWalkItems(doc.root(), direction, [&](const RvData &data, const RvItem &item) {
            // Any cell whose table is not outer is labelled inner; that holds because the fixture
            // has only these two tables.
            QString where = data.isDocument()
                                ? QStringLiteral("doc")
                                : QStringLiteral("%1:%2,%3")
                                      .arg(data.table() == outer ? QStringLiteral("outer") : QStringLiteral("inner"))
                                      .arg(data.row())
                                      .arg(data.column());
            out.append(where + QLatin1Char(' ') +
                       (item.kind == RvItemKind::Table ? QStringLiteral("table") : doc.itemText(item)));
            // Returning true lets the walk go on to the next item; a false return stops it, as the
            // end of the first test shows.
            return true;
        });
        return out;
    }
};

} // namespace

TEST(RichViewContainers, WalksGoDepthFirstBothWaysAndSkipMergedCells)
{
    NestedFixture f;
    // The forward order is depth first. A table item is listed in its own container before its
    // cells, the cells follow row by row, and the nested table is entered between "o11" and "o12".
    // Merged-away 0,1 does not appear.
    const QStringList forwards = {
        "doc before",    "doc table",       "outer:0,0 o00", "outer:0,2 o02", "outer:1,0 o10",
        "outer:1,1 o11", "outer:1,1 table", "inner:0,0 i00", "inner:0,1 i01", "outer:1,2 o12",
        "outer:2,0 o20", "outer:2,1 o21",   "outer:2,2 o22", "doc after",
    };
    EXPECT_EQ(f.walk(RvWalk::Forwards), forwards);
    // The backward walk is expected to be the exact reverse, so a table item comes after all of
    // its cells when walking backwards.
    QStringList backwards = forwards;
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(f.walk(RvWalk::Backwards), backwards);

    // Eight cells: the nine cells of the 3 x 3 grid less the one covered by the merge.
    const QList<RvData> cells = RvData::cells(&f.doc, f.outer);
    EXPECT_EQ(cells.size(), 8);
    EXPECT_FALSE(cells.contains(RvData::cell(&f.doc, f.outer, 0, 1)));

    // Stepping inside one container, and finding an item's container.
    const RvData cell11 = RvData::cell(&f.doc, f.outer, 1, 1);
    const RvItem first = cell11.firstItem();
    EXPECT_EQ(f.doc.itemText(first), QStringLiteral("o11"));
    // nextItem stays inside this cell's own items. After "o11" it yields the nested table item and
    // not the text of an inner cell.
    const RvItem table = cell11.nextItem(first);
    EXPECT_EQ(table.kind, RvItemKind::Table);
    // The inner table's items belong to the inner cells, so nothing follows the table within cell
    // 1,1.
    EXPECT_FALSE(cell11.nextItem(table).isValid());
    EXPECT_EQ(cell11.previousItem(table), first);
    // dataOf gives the innermost container that holds an item: for the nested table that is outer
    // cell 1,1, not the root.
    EXPECT_EQ(f.doc.dataOf(table), cell11);
    EXPECT_EQ(f.doc.dataOf(RvData::cell(&f.doc, f.inner, 0, 1).firstItem()), RvData::cell(&f.doc, f.inner, 0, 1));
    EXPECT_EQ(f.doc.dataOf(f.doc.root().firstItem()), f.doc.root());

    // Stopping a walk early.
    int visited = 0;
    // The callback returns ++visited < 3, which is true after the first and second items and false
    // after the third. The walk stops there and leaves visited at 3.
    rvWalkItems(f.doc.root(), RvWalk::Forwards, [&](const RvData &, const RvItem &) { return ++visited < 3; });
    EXPECT_EQ(visited, 3);
}

TEST(RichViewContainers, CheckpointsAreListedInDocumentOrderWithTheirCells)
{
    NestedFixture f;
    // "i01" sits in the inner table inside outer cell 1,1, so in document order it comes before
    // "o22" in outer cell 2,2 and before "after".
    const qint64 inner = RvData::cell(&f.doc, f.inner, 0, 1).firstItem().id;
    const qint64 after = f.doc.root().lastItem().id;
    const qint64 outer = RvData::cell(&f.doc, f.outer, 2, 2).firstItem().id;
    // Checkpoints are set in the reverse of document order (c, b, a), so the listing below is
    // shown to follow positions and not the order of setting.
    f.doc.setCheckpoint(after, QStringLiteral("c"));
    f.doc.setCheckpoint(outer, QStringLiteral("b"));
    f.doc.setCheckpoint(inner, QStringLiteral("a"));
    const QList<RvCheckpointEntry> list = f.doc.listCheckpoints(f.doc.root());
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).checkpoint.name, QStringLiteral("a"));
    EXPECT_EQ(list.at(0).data, RvData::cell(&f.doc, f.inner, 0, 1));
    EXPECT_EQ(list.at(1).checkpoint.name, QStringLiteral("b"));
    EXPECT_EQ(list.at(1).data, RvData::cell(&f.doc, f.outer, 2, 2));
    EXPECT_EQ(list.at(2).checkpoint.name, QStringLiteral("c"));
    EXPECT_TRUE(list.at(2).data.isDocument());
}

TEST(RichViewContainers, RowDataFollowsRowInsertionAndDeletionThroughUndo)
{
    // Turns each row's properties into "Class/VAlign"; for example, row 1 set below gives "r1/1".
    // A new row with no properties gives "/0".
    const auto classes = [](const QTextTable *table) {
        QStringList out;
        for (const RvRowProps &p : rvtable::rowProps(table))
            out.append(p.Class + QLatin1Char('/') + QString::number(int(p.VAlign)));
        return out;
    };
    struct Case {
        const char *name;
        bool insert;
        int row;
        int count;
        QStringList expected;
    };
    // Inserting two rows at row 1 puts two empty "/0" rows before the old row 1. Deleting rows 1
    // and 2 leaves only "r0/0". Rows that were there keep their data wherever they move.
    const Case cases[] = {
        {"insert two in the middle", true, 1, 2, {"r0/0", "/0", "/0", "r1/1", "r2/2"}},
        {"insert at the end", true, 3, 1, {"r0/0", "r1/1", "r2/2", "/0"}},
        {"delete the first", false, 0, 1, {"r1/1", "r2/2"}},
        {"delete the last two", false, 1, 2, {"r0/0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RvDocument doc;
        RvNewItem t = doc.newItem(RvItemKind::Table);
        t.rows = 3;
        t.columns = 2;
        QTextTable *table = doc.findTable(doc.appendItem(t).id);
        for (int r = 0; r < 3; ++r)
            doc.setRowProps(table, r, RvRowProps{RvCellVAlign(r), QStringLiteral("r%1").arg(r)});
        // The properties of cell 2,1 must come back in full after undo, including the case "delete
        // the last two", where row 2 itself is deleted.
        const RvCellProps cell{
            10, -50, Qt::red, RvCellVAlign::Bottom, rvsLeft | rvsTop, Qt::blue, Qt::white, QStringLiteral("c")};
        doc.setCellProps(table, 2, 1, cell);
        const QStringList before = classes(table);
        // The full dump before and after the edit is taken so that undo and redo can be checked
        // against the whole document, not only the row data.
        const QString dumpBefore = doc.dump();
        if (c.insert)
            doc.insertRows(table, c.row, c.count);
        else
            doc.deleteRows(table, c.row, c.count);
        EXPECT_EQ(classes(table), c.expected);
        const QString dumpAfter = doc.dump();
        // A single undo has to restore both the row list and the cell properties: the row
        // operation is one undo step.
        doc.undo();
        EXPECT_EQ(classes(table), before);
        EXPECT_EQ(doc.dump().toStdString(), dumpBefore.toStdString());
        EXPECT_EQ(rvtable::cellProps(table->cellAt(2, 1)), cell);
        // Redo must rebuild exactly the state after the edit, dump included.
        doc.redo();
        EXPECT_EQ(classes(table), c.expected);
        EXPECT_EQ(doc.dump().toStdString(), dumpAfter.toStdString());
    }
}

TEST(RichViewContainers, TableExtrasAreKeptAndUndone)
{
    RvDocument doc;
    RvNewItem t = doc.newItem(RvItemKind::Table);
    t.rows = 2;
    t.columns = 2;
    QTextTable *table = doc.findTable(doc.appendItem(t).id);
    RvTableProps props;
    // The tag is stored on the table item; the check on the root's first item below reads it back
    // from there.
    props.Tag = QStringLiteral("align=center,div=1");
    props.CellHSpacing = 1;
    props.CellVSpacing = 2;
    props.BorderHSpacing = 3;
    props.BorderVSpacing = 4;
    props.BorderWidth = 2;
    props.BorderStyle = RvTableBorderStyle::Lowered;
    props.BorderColor = Qt::darkGray;
    props.BorderLightColor = Qt::lightGray;
    props.CellBorderWidth = 1;
    props.CellBorderStyle = RvTableBorderStyle::Color;
    props.Color = Qt::cyan;
    props.NoSplit = true;
    // One heading row shows up as a header row count of 1 in the Qt table format.
    props.HeadingRows = 1;
    // A negative best width becomes a percentage width: -80 gives 80 percent, as the width check
    // below expects.
    props.BestWidth = -80;
    doc.setTableProps(table, props);
    // Every field set here has to read back unchanged from the table.
    EXPECT_EQ(rvtable::tableProps(table), props);
    EXPECT_EQ(table->format().headerRowCount(), 1);
    EXPECT_EQ(table->format().width(), QTextLength(QTextLength::PercentageLength, 80));
    EXPECT_EQ(doc.itemTag(doc.root().firstItem()), props.Tag);
    doc.setCellColor(table, 0, 1, Qt::magenta);
    EXPECT_EQ(rvtable::cellProps(table->cellAt(0, 1)).Color, QColor(Qt::magenta));
    // The cell colour and the table properties are separate undo steps: the first undo clears only
    // the colour, the second restores the default table properties.
    doc.undo();
    EXPECT_FALSE(rvtable::cellProps(table->cellAt(0, 1)).Color.isValid());
    doc.undo();
    EXPECT_EQ(rvtable::tableProps(table), RvTableProps{});
}
