// The RTF column of a grid: ordinary cells show their text as rich text, read once per text; selected
// cells keep the grid's look; the editor does not take typing.

#include "memorydata.h"
#include "platform/data/datasets/datasource.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/rtf/rtfdocument.h"
#include "qel_common/editors/tdxdbgridricheditcolumn.h"
#include "qvtest.h"

#include <QImage>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using qv::data::FieldType;

const char *const kRedRtf = R"({\rtf1{\colortbl;\red255\green0\blue0;}\cf1\b\fs28 КРАСНЫЙ ЖИРНЫЙ ТЕКСТ})";

TEST(RichEditColumn, OrdinaryCellsShowRichTextReadOncePerText)
{
    qv::data::DataSet rows;
    new qv::data::Field(&rows, QStringLiteral("Id"), FieldType::Integer);
    new qv::data::Field(&rows, QStringLiteral("Body"), FieldType::Memo);
    rows.open();
    addMemoryRows(rows, {{1, QString::fromUtf8(kRedRtf)},
                         {2, QStringLiteral("{\\rtf1 \\i курсив\\i0  и \\ul подчёркнутый\\ulnone}")},
                         {3, QVariant()},
                         {4, QStringLiteral("просто текст")}});
    qv::data::DataSource source(nullptr, &rows);
    qv::grid::DBGrid grid;
    grid.addColumn(new qv::grid::GridColumn(&grid), QStringLiteral("Id"));
    auto *body = new TdxDBGridRichEditColumn(&grid);
    grid.addColumn(body, QStringLiteral("Body"));
    grid.setDataSource(&source);
    body->setWidth(320);
    EXPECT_TRUE(body->hideEditCursor());
    grid.resize(460, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    rows.last(); // the first rows are ordinary cells, the last is the current one

    TdxDBGridRichEditColumn::Documents().clear();
    const QImage first = grid.grab().toImage();
    // Each shown text read once (the empty one needs none; a selected cell keeps the grid's look), and
    // painting again reads nothing new.
    const QModelIndex lastCell = grid.view()->model()->index(3, body->index());
    const bool lastSelected = grid.view()->selectionModel()->isSelected(lastCell);
    EXPECT_EQ(TdxDBGridRichEditColumn::Documents().size(), lastSelected ? 2 : 3);
    const int read = TdxDBGridRichEditColumn::Documents().size();
    grid.grab();
    EXPECT_EQ(TdxDBGridRichEditColumn::Documents().size(), read);

    // The red text of the first row is drawn in red inside its cell, not the RTF source in black.
    const QRect cell = grid.view()->visualRect(grid.view()->model()->index(0, body->index())).translated(
        grid.view()->viewport()->mapTo(&grid, QPoint(0, 0)));
    int red = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = first.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                ++red;
        }
    }
    EXPECT_GT(red, 20);
    qvtest::saveScreenshot(&grid, QStringLiteral("rich-edit-column"));
}

// A stored column layout names its columns, not their classes: the layout of a grid with an RTF column
// reads back into a grid built the same way, and the column stays an RTF column.
TEST(RichEditColumn, AStoredLayoutWithTheColumnReadsBack)
{
    const auto build = [](qv::grid::DBGrid &grid) {
        auto *id = new qv::grid::GridColumn(&grid);
        id->setObjectName(QStringLiteral("colId"));
        grid.addColumn(id, QStringLiteral("Id"));
        auto *body = new TdxDBGridRichEditColumn(&grid);
        body->setObjectName(QStringLiteral("colBody"));
        grid.addColumn(body, QStringLiteral("Body"));
        return body;
    };
    qv::grid::DBGrid stored;
    TdxDBGridRichEditColumn *body = build(stored);
    body->setWidth(333);
    stored.moveColumn(body, 0);
    body->setSorted(qv::grid::SortOrder::Descending);
    const auto sections = stored.saveLayoutSections(QStringLiteral("Grid"));

    qv::grid::DBGrid restored;
    TdxDBGridRichEditColumn *again = build(restored);
    restored.restoreLayoutSections(sections, QStringLiteral("Grid"));
    ASSERT_FALSE(restored.orderedColumns().isEmpty());
    EXPECT_EQ(restored.orderedColumns().first(), again);
    EXPECT_NE(qobject_cast<TdxDBGridRichEditColumn *>(restored.orderedColumns().first()), nullptr);
    EXPECT_EQ(again->width(), 333);
    EXPECT_EQ(again->sorted(), qv::grid::SortOrder::Descending);
}

} // namespace
