/*
 * Tests the sheet address helpers and the in-memory spreadsheet through its workbook, sheet and
 * range objects. Each test drives a fresh MemorySpreadsheet through those objects, then checks the
 * result through lastState(), a snapshot of every sheet's cells, merges, borders, charts and the
 * named ranges. calls() holds only the macro, save and close requests. In the snapshot, cell(row,
 * column) takes the row first, while merge rectangles use x for the column and y for the row.
 */
#include "platform/core/exception.h"
#include "platform/office/memoryspreadsheet.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(SheetAddress, ParsesAndFormats)
{
    // One parse case: the expected top-left row and column, the size in rows and columns, and the
    // canonical text format() should give back.
    struct Case {
        const char *text;
        bool ok;
        int row, column, rows, columns;
        const char *formatted;
    };
    // "b3:d7" gives row 3, column 2 (B), 5 rows (3..7) and 3 columns (B..D). A reversed corner
    // order is normalised, and "$" anchors are dropped when formatting.
    const Case cases[] = {
        {"A1", true, 1, 1, 1, 1, "A1"},
        {"b3:d7", true, 3, 2, 5, 3, "B3:D7"},
        {"$AA$10", true, 10, 27, 1, 1, "AA10"},
        {"D7:B3", true, 3, 2, 5, 3, "B3:D7"},
        {"A0", false, 0, 0, 0, 0, ""},
        {"1A", false, 0, 0, 0, 0, ""},
        {"A1:B2:C3", false, 0, 0, 0, 0, ""},
        {"", false, 0, 0, 0, 0, ""},
    };
    for (const Case &c : cases) {
        int r = 0, col = 0, rows = 0, cols = 0;
        // ASSERT stops the whole test, because the outputs are meaningless once parse disagrees
        // about success.
        ASSERT_EQ(sheetaddress::parse(QString::fromLatin1(c.text), r, col, rows, cols), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(r, c.row) << c.text;
        EXPECT_EQ(col, c.column) << c.text;
        EXPECT_EQ(rows, c.rows) << c.text;
        EXPECT_EQ(cols, c.columns) << c.text;
        // Round trip: the parsed numbers must format back to upper-case, anchor-free text.
        EXPECT_EQ(sheetaddress::format(r, col, rows, cols), QString::fromLatin1(c.formatted));
    }
    // Column letters count like bijective base 26: 702 = 26*26 + 26 gives ZZ, and one more wraps
    // to AAA.
    EXPECT_EQ(sheetaddress::columnLetters(26), QStringLiteral("Z"));
    EXPECT_EQ(sheetaddress::columnLetters(702), QStringLiteral("ZZ"));
    EXPECT_EQ(sheetaddress::columnLetters(703), QStringLiteral("AAA"));
}

TEST(MemorySpreadsheet, ValuesSkipCellsThatAMergeCovers)
{
    MemorySpreadsheet app;
    auto book = app.newWorkbook(QString());
    auto sheet = book->sheet(1);
    // B1 gets a value too, so the test can show that the merge below throws away more than just
    // A1's old text.
    sheet->range(QStringLiteral("A1"))->setValue(QStringLiteral("gone"));
    sheet->range(QStringLiteral("B1"))->setValue(5);
    auto area = sheet->range(QStringLiteral("A1:B2"));
    area->merge();
    area->setValue(7);
    const SheetState &s = app.lastState().sheets[0];
    // setValue stores numbers as doubles, so 7 reads back as 7.0.
    EXPECT_EQ(s.cell(1, 1).value, QVariant(7.0));
    EXPECT_FALSE(s.cell(1, 2).value.isValid()) << "merging keeps the first cell's contents only";
    EXPECT_FALSE(s.cell(2, 2).value.isValid());
    // QRect(1, 1, 2, 2) is column 1, row 1, two columns wide and two rows high.
    EXPECT_EQ(s.merges, QList<QRect>{QRect(1, 1, 2, 2)});
    // Without a merge every cell gets the value.
    sheet->range(QStringLiteral("D1:E2"))->setValue(QStringLiteral("x"));
    // Five cells: the merged A1 plus D1, E1, D2 and E2.
    EXPECT_EQ(app.lastState().sheets[0].cells.size(), 5);
}

TEST(MemorySpreadsheet, BorderLinesAreSharedByNeighbours)
{
    MemorySpreadsheet app;
    auto book = app.newWorkbook(QString());
    auto sheet = book->sheet(1);
    auto all = sheet->range(QStringLiteral("B2:C3"));
    // Sets every BorderLine value from 7 through 12 on the 2x2 block; the count check that follows
    // expects 12 distinct lines.
    for (int line = 7; line <= 12; ++line)
        all->setBorder(BorderLine(line), true);
    EXPECT_EQ(app.lastState().sheets[0].borderLines().size(), 12);
    // Clearing the left edge of C2:C3 clears the inside line of B2:C3 whichever cell held it.
    sheet->range(QStringLiteral("C2:C3"))->setBorder(BorderLine::EdgeLeft, false);
    const QSet<QString> lines = app.lastState().sheets[0].borderLines();
    // Two lines go, one for each of the two rows of C2:C3.
    EXPECT_EQ(lines.size(), 10);
    EXPECT_FALSE(lines.contains(QStringLiteral("v:2:3")));
    // A single-column range has no inside vertical line to draw.
    sheet->range(QStringLiteral("E2:E4"))->setBorder(BorderLine::InsideVertical, true);
    EXPECT_EQ(app.lastState().sheets[0].borderLines().size(), 10);
}

TEST(MemorySpreadsheet, CutMovesContentsAndMerges)
{
    MemorySpreadsheet app;
    auto book = app.newWorkbook(QString());
    auto sheet = book->sheet(1);
    auto source = sheet->range(QStringLiteral("A1:B2"));
    // Only A1:B1 is merged, while the cut covers the whole of A1:B2, so the merge must travel with
    // the cells.
    sheet->range(QStringLiteral("A1:B1"))->merge();
    sheet->range(QStringLiteral("A1"))->setValue(1);
    sheet->range(QStringLiteral("A2"))->setFormula(QStringLiteral("=A1*2"));
    sheet->range(QStringLiteral("B2"))->setBold(true);
    source->cut(*sheet->range(QStringLiteral("D5")));
    const SheetState &s = app.lastState().sheets[0];
    // The merge lands at D5 (column 4, row 5) and keeps its size of two columns by one row.
    EXPECT_EQ(s.merges, QList<QRect>{QRect(4, 5, 2, 1)});
    EXPECT_EQ(s.cell(5, 4).value, QVariant(1.0));
    // The formula text is moved unchanged; its reference to A1 is not rewritten.
    EXPECT_EQ(s.cell(6, 4).formula, QStringLiteral("=A1*2"));
    EXPECT_TRUE(s.cell(6, 5).bold);
    EXPECT_EQ(s.cells.size(), 3) << "the source is left empty";
}

TEST(MemorySpreadsheet, SheetsNamedRangesAndRecordedCalls)
{
    MemorySpreadsheet app;
    WorkbookState layout;
    // One sheet "Data" with a single chart over A1:B3; the other members are left empty.
    layout.sheets.append(SheetState{QStringLiteral("Data"), {}, {}, {}, {}, {ChartState{QStringLiteral("A1:B3"), false}}});
    layout.namedRanges.insert(QStringLiteral("Total"), QStringLiteral("Data!B2:C3"));
    app.addLayout(QStringLiteral("/layouts/a.xls"), layout);
    // Opening a path that was never registered with addLayout throws.
    EXPECT_THROW(app.newWorkbook(QStringLiteral("/layouts/missing.xls")), Exception);

    auto book = app.newWorkbook(QStringLiteral("/layouts/a.xls"));
    // The lookup ignores case: "total" finds "Total", and address() drops the sheet prefix.
    auto total = book->namedRange(QStringLiteral("total"));
    ASSERT_TRUE(total);
    EXPECT_EQ(total->address(), QStringLiteral("B2:C3"));
    EXPECT_FALSE(book->namedRange(QStringLiteral("Other")));

    // The copy gets the source name with " (2)" appended, and the later chart and name checks show
    // it keeps the chart.
    auto copy = book->copySheet(1, 1);
    EXPECT_EQ(copy->name(), QStringLiteral("Data (2)"));
    copy->setName(QStringLiteral("Копия"));
    book->addSheet();
    EXPECT_EQ(book->sheetCount(), 3);
    // A new sheet is named after its position, here the third.
    EXPECT_EQ(book->sheet(3)->name(), QStringLiteral("Sheet3"));
    book->sheet(1)->setChartSource(1, *book->sheet(1)->range(QStringLiteral("A1:C5")), true);
    // The sheet has one chart, so chart number 2 is out of range and throws.
    EXPECT_THROW(book->sheet(1)->setChartSource(2, *book->sheet(1)->range(QStringLiteral("A1")), true), Exception);
    book->deleteSheet(1);
    // Deleting "Data" also removes the named range that pointed into it.
    EXPECT_TRUE(app.lastState().namedRanges.isEmpty()) << "the name went with its sheet";
    // A range object obtained before its sheet was deleted throws on use.
    EXPECT_THROW(total->setValue(1), Exception);
    // Only two sheets remain after the delete.
    EXPECT_THROW(book->sheet(3), Exception);
    book->runMacro(QStringLiteral("Fill"));
    book->saveAs(QStringLiteral("/tmp/out.xls"), QStringLiteral("xls"));
    book->close();
    // Only the macro, save and close requests are recorded, in call order.
    EXPECT_EQ(app.calls(), (QStringList{QStringLiteral("run:Fill"), QStringLiteral("save:/tmp/out.xls:xls"), QStringLiteral("close")}));
    EXPECT_EQ(app.lastState().sheets[0].charts.size(), 1);
    EXPECT_EQ(app.lastState().sheets[0].name, QStringLiteral("Копия"));
}

TEST(MemorySpreadsheet, StatusTextsGoToTheHandlerAndSheetsActivate)
{
    MemorySpreadsheet app;
    // With no handler set, the text is dropped; it does not appear in texts later.
    app.showStatus(QStringLiteral("nobody listens"));
    QStringList texts;
    app.setStatusHandler([&](const QString &text) { texts.append(text); });
    app.showStatus(QStringLiteral("Формирование отчета завершено"));
    EXPECT_EQ(texts, QStringList{QStringLiteral("Формирование отчета завершено")});
    auto book = app.newWorkbook(QString());
    book->addSheet()->activate();
    EXPECT_EQ(book->activeSheet()->name(), QStringLiteral("Sheet2"));
    // A workbook created without a layout path reports the xlsx format.
    EXPECT_EQ(book->fileFormat(), QStringLiteral("xlsx"));
}
