// The same operation scripts applied to the in-memory model and to the office's spreadsheet; the
// office's result is saved, read back and compared with the model.

#include "officefixture.h"

#include "platform/office/memoryspreadsheet.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace qv;
using officetest::OfficeEnvironment;

namespace {

using Script = std::function<void(Workbook &)>;

// Sheets are counted from 1, so the default is the first sheet, the only one a new workbook has.
// The range object is returned to the caller, who owns it.
std::unique_ptr<SheetRange> contractRange(Workbook &book, const char *address, int sheet = 1)
{
    return book.sheet(sheet)->range(QString::fromLatin1(address));
}

// Excel's alignments that the office has no own value for read back as the nearest one.
int contractNearest(int align)
{
    // The model keeps whatever alignment the script set, so both sides pass through this mapping
    // before they are compared: CenterAcrossSelection is expected back as Center, and Distributed
    // as Justify.
    if (align == xl::CenterAcrossSelection)
        return xl::Center;
    if (align == xl::Distributed)
        return xl::Justify;
    return align;
}

// Vertical alignments have their own mapping: Justify and Distributed set on the model are
// expected back as Top. Every other value is expected back unchanged.
int contractNearestVertical(int align)
{
    return align == xl::Justify || align == xl::Distributed ? int(xl::Top) : align;
}

// An empty QVariant equals only another empty one. Two doubles are equal within 1e-9, which
// absorbs rounding on the way through the file. Any other pair must have the same type as well as
// the same value, so an int 7 and a double 7.0 count as different.
bool contractSameValue(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double)
        return qAbs(a.toDouble() - b.toDouble()) < 1e-9;
    return a.typeId() == b.typeId() && a == b;
}

// Cell by cell, checks that the state the model reached matches the state read back from the
// office's saved file. name labels every failure message.
void contractCompare(const WorkbookState &model, const WorkbookState &saved, const QString &name)
{
    // ASSERT returns from this function on a mismatch, so the loop below never indexes
    // saved.sheets out of range.
    ASSERT_EQ(model.sheets.size(), saved.sheets.size()) << name.toStdString();
    for (int i = 0; i < model.sheets.size(); ++i) {
        const SheetState &m = model.sheets[i];
        const SheetState &s = saved.sheets[i];
        const std::string where = QStringLiteral("%1, sheet %2").arg(name).arg(i + 1).toStdString();
        EXPECT_EQ(m.name, s.name) << where;
        // The keys of both sheets are merged, so a cell that only one side holds is still compared
        // against what cell() gives the other side for that key.
        QSet<QPair<int, int>> keys;
        for (auto it = m.cells.cbegin(); it != m.cells.cend(); ++it)
            keys.insert(it.key());
        for (auto it = s.cells.cbegin(); it != s.cells.cend(); ++it)
            keys.insert(it.key());
        for (const auto &key : std::as_const(keys)) {
            const CellState &a = m.cell(key.first, key.second);
            const CellState &b = s.cell(key.first, key.second);
            const std::string cell = where + ", " + sheetaddress::format(key.first, key.second, 1, 1).toStdString();
            // The model does not compute formulas; the saved file holds their results.
            if (a.formula.isEmpty()) {
                EXPECT_TRUE(contractSameValue(a.value, b.value)) << cell << ": " << a.value.toString().toStdString() << " / "
                                                               << b.value.toString().toStdString();
            }
            EXPECT_EQ(a.formula, b.formula) << cell;
            // An empty model format stands for the office's default "General". Formats are
            // compared case-insensitively.
            const QString format = a.numberFormat.isEmpty() ? QStringLiteral("General") : a.numberFormat;
            EXPECT_EQ(format.toUpper(), b.numberFormat.toUpper()) << cell;
            EXPECT_EQ(contractNearest(a.horizontalAlignment), b.horizontalAlignment) << cell;
            EXPECT_EQ(contractNearestVertical(a.verticalAlignment), b.verticalAlignment) << cell;
            EXPECT_EQ(a.wrap, b.wrap) << cell;
            // Font name and size are checked only when the script set them. An empty name or a
            // size of 0 means the model leaves the office's default in place.
            if (!a.fontName.isEmpty()) {
                EXPECT_EQ(a.fontName, b.fontName) << cell;
            }
            if (a.fontSize != 0) {
                EXPECT_EQ(a.fontSize, b.fontSize) << cell;
            }
            EXPECT_EQ(a.bold, b.bold) << cell;
            EXPECT_EQ(a.italic, b.italic) << cell;
            EXPECT_EQ(a.underline, b.underline) << cell;
        }
        EXPECT_EQ(m.borderLines(), s.borderLines()) << where;
        QList<QRect> mm = m.merges, sm = s.merges;
        // The two sides may list merges in different orders, so both are sorted by top, then left,
        // before the lists are compared.
        auto byPosition = [](const QRect &x, const QRect &y) { return std::make_pair(x.top(), x.left()) < std::make_pair(y.top(), y.left()); };
        std::sort(mm.begin(), mm.end(), byPosition);
        std::sort(sm.begin(), sm.end(), byPosition);
        EXPECT_EQ(mm, sm) << where;
        EXPECT_EQ(m.hiddenRows, s.hiddenRows) << where;
        // Charts are matched by position in the list. The count is asserted first so that
        // charts[c] exists on both sides.
        ASSERT_EQ(m.charts.size(), s.charts.size()) << where;
        for (int c = 0; c < m.charts.size(); ++c) {
            EXPECT_EQ(m.charts[c].source, s.charts[c].source) << where;
            EXPECT_EQ(m.charts[c].seriesInRows, s.charts[c].seriesInRows) << where;
        }
    }
    // Named ranges belong to the workbook, not to a sheet, so they are compared once, after all
    // sheets.
    EXPECT_EQ(model.namedRanges, saved.namedRanges) << name.toStdString();
}

// One contract script. withLayout picks whether both workbooks start from the file contractLayout
// builds or from an empty workbook. script runs once on each side.
struct ContractCase {
    const char *name;
    bool withLayout;
    Script script;
};

const ContractCase contractCases[] = {
    {"values", false,
     [](Workbook &b) {
         // The Cyrillic text checks that non-ASCII strings survive the file. C1 is written and
         // then cleared with an empty QVariant, so it must read back as empty.
         contractRange(b, "A1")->setValue(1.5);
         contractRange(b, "B1")->setValue(QStringLiteral("текст"));
         contractRange(b, "C1")->setValue(QStringLiteral("gone"));
         contractRange(b, "C1")->setValue(QVariant());
         contractRange(b, "A2")->setValue(QDate(2024, 1, 31));
         // One value set on a four-cell range.
         contractRange(b, "A3:B4")->setValue(7);
         contractRange(b, "C3")->setValue(true);
     }},
    {"formulas", false,
     [](Workbook &b) {
         contractRange(b, "A1")->setValue(1);
         contractRange(b, "A2")->setValue(2);
         // A3 gets a formula. Only the formula text is compared, because the model does not
         // compute its result.
         contractRange(b, "A3")->setFormula(QStringLiteral("=SUM(A1:A2)"));
         // The literal contains a comma, which must stay part of the string and not split the
         // arguments.
         contractRange(b, "B1")->setFormula(QStringLiteral("=IF(A1>0,\"yes, more\",\"no\")"));
         // Text without a leading "=" passed to setFormula.
         contractRange(b, "B2")->setFormula(QStringLiteral("plain text"));
     }},
    {"number formats", false,
     [](Workbook &b) {
         contractRange(b, "A1")->setValue(1234.5);
         contractRange(b, "A1")->setNumberFormat(QStringLiteral("#,##0.00"));
         contractRange(b, "A2")->setValue(0.25);
         contractRange(b, "A2")->setNumberFormat(QStringLiteral("0%"));
         contractRange(b, "A3")->setValue(QDate(2020, 2, 29));
         contractRange(b, "A3")->setNumberFormat(QStringLiteral("dd.mm.yyyy"));
         // The format is set on B1:B3, which hold no values, so the saved cells carry a format and
         // nothing else.
         contractRange(b, "B1:B3")->setNumberFormat(QStringLiteral("0.000"));
     }},
    {"alignment and wrap", false,
     [](Workbook &b) {
         // D1 and E1 use alignments the office cannot store itself (CenterAcrossSelection,
         // Distributed, vertical Justify). Their expected read-back comes from contractNearest and
         // contractNearestVertical.
         const struct { const char *cell; int h, v; } cases[] = {
             {"A1", xl::Center, xl::Top},     {"B1", xl::Right, xl::Center},
             {"C1", xl::Left, xl::Bottom},    {"D1", xl::CenterAcrossSelection, xl::Justify},
             {"E1", xl::Distributed, xl::Distributed}, {"F1", xl::Fill, xl::Top},
             {"G1", xl::Justify, xl::Center},
         };
         for (const auto &c : cases) {
             auto r = contractRange(b, c.cell);
             r->setValue(QStringLiteral("x"));
             r->setHorizontalAlignment(c.h);
             r->setVerticalAlignment(c.v);
         }
         // Wrap is set on C1:C2, so C2 holds no value but still carries the wrap flag.
         contractRange(b, "C1:C2")->setWrapText(true);
     }},
    {"fonts", false,
     [](Workbook &b) {
         // The size, font and bold are applied to both cells of A1:B1.
         auto a = contractRange(b, "A1:B1");
         a->setValue(QStringLiteral("font"));
         a->setFontSize(14);
         a->setFontName(QStringLiteral("DejaVu Serif"));
         a->setBold(true);
         auto c = contractRange(b, "C1");
         c->setItalic(true);
         c->setUnderline(xl::UnderlineSingle);
         // D1 gets underline and bold switched on and off again, so it must end up the same as a
         // cell that was never touched.
         auto d = contractRange(b, "D1");
         d->setUnderline(xl::UnderlineSingle);
         d->setUnderline(xl::UnderlineNone);
         d->setBold(true);
         d->setBold(false);
     }},
    {"borders by edge", false,
     [](Workbook &b) {
         // Each of the six lines alone on ranges of its own.
         const char *ranges[] = {"A1:B2", "D1:E2", "G1:H2", "A4:B5", "D4:E5", "G4:H5"};
         for (int i = 0; i < 6; ++i)
             contractRange(b, ranges[i])->setBorder(BorderLine(7 + i), true);
         // All six, then one taken away again.
         auto all = contractRange(b, "B8:D10");
         for (int line = 7; line <= 12; ++line)
             all->setBorder(BorderLine(line), true);
         // Removing EdgeRight from the middle column C8:C10 must take away only the lines that
         // this range owns.
         contractRange(b, "C8:C10")->setBorder(BorderLine::EdgeRight, false);
         contractRange(b, "B10:D10")->setBorder(BorderLine::EdgeBottom, false);
         // Inside lines of a single cell draw nothing.
         contractRange(b, "F8")->setBorder(BorderLine::InsideVertical, true);
         contractRange(b, "F8")->setBorder(BorderLine::InsideHorizontal, true);
     }},
    {"merges", false,
     [](Workbook &b) {
         // The value is set after merging, so it goes to the merged block as a whole.
         auto m = contractRange(b, "B2:C3");
         m->merge();
         m->setValue(QStringLiteral("merged"));
         // A merge that is then undone must leave no merge behind.
         auto u = contractRange(b, "D2:E2");
         u->merge();
         u->unmerge();
         // A5 already holds a value when A5:C5 is merged over it.
         contractRange(b, "A5")->setValue(3);
         contractRange(b, "A5:C5")->merge();
     }},
    {"cut range", false,
     [](Workbook &b) {
         // source is made before the merge and the values, and is used again after the cut. This
         // checks that a range object still refers to A1:B2 once its contents have moved to D5.
         auto source = contractRange(b, "A1:B2");
         contractRange(b, "A1:B1")->merge();
         contractRange(b, "A1")->setValue(QStringLiteral("head"));
         contractRange(b, "A2")->setValue(2);
         contractRange(b, "B2")->setValue(3);
         contractRange(b, "B2")->setBold(true);
         for (int line = 7; line <= 12; ++line)
             source->setBorder(BorderLine(line), true);
         source->cut(*contractRange(b, "D5"));
         // What the report engine does after a move: the source is unmerged and loses its lines.
         source->unmerge();
         for (int line = 7; line <= 12; ++line)
             source->setBorder(BorderLine(line), false);
         // Writing into A1 after the cut must not reach the moved block.
         contractRange(b, "A1")->setValue(QStringLiteral("new"));
     }},
    {"hidden rows", false,
     [](Workbook &b) {
         contractRange(b, "A1:A4")->setValue(1);
         // A2:C3 spans rows 2 and 3, so both rows are hidden whatever columns the range covers.
         // Row 5 is hidden and then shown again, so only rows 2 and 3 stay hidden.
         contractRange(b, "A2:C3")->setRowsHidden(true);
         contractRange(b, "A5")->setRowsHidden(true);
         contractRange(b, "A5")->setRowsHidden(false);
     }},
    {"sheets", false,
     [](Workbook &b) {
         contractRange(b, "A1")->setValue(QStringLiteral("first"));
         // Adding, renaming, copying, deleting and clearing sheets in turn. Both sides must end up
         // with the same sheet count, the same names and the same contents.
         auto second = b.addSheet();
         second->setName(QStringLiteral("Данные"));
         second->range(QStringLiteral("B2"))->setValue(2);
         auto copy = b.copySheet(1, 2);
         copy->range(QStringLiteral("A2"))->setValue(QStringLiteral("in the copy"));
         auto third = b.addSheet();
         third->range(QStringLiteral("A1"))->setValue(QStringLiteral("deleted"));
         // This deletes the sheet added just before it (its "deleted" text), so that text must not
         // appear anywhere afterwards.
         b.deleteSheet(4);
         auto renamed = b.copySheet(2, 1);
         renamed->setName(QStringLiteral("Renamed"));
         b.sheet(1)->range(QStringLiteral("C3"))->setValue(33);
         // Clearing the first sheet removes C3 and every other value on it. A1 is then written
         // again, so it is the only value left.
         b.sheet(1)->clear();
         b.sheet(1)->range(QStringLiteral("A1"))->setValue(QStringLiteral("after clearing"));
     }},
    {"named range and chart", true,
     [](Workbook &b) {
         // "Total" is defined in contractLayout, which is why this case runs with withLayout set.
         // Its cell(1, 1) and cell(2, 2) are relative to the named range's own corner.
         auto total = b.namedRange(QStringLiteral("Total"));
         // An ASSERT inside the lambda only leaves the lambda, so the rest of the script is
         // skipped but the comparison still runs.
         ASSERT_TRUE(total);
         total->cell(1, 1)->setValue(10);
         total->cell(2, 2)->setValue(20);
         ASSERT_FALSE(b.namedRange(QStringLiteral("NoSuchName")));
         contractRange(b, "A6:C6")->setValue(5);
         // The chart source is moved to A1:C6, which takes in the row written just before it.
         b.sheet(1)->setChartSource(1, *contractRange(b, "A1:C6"), true);
     }},
};

// A layout with merges, borders, a named range and a chart, made through the office itself.
QString contractLayout()
{
    // The layout is built once per program and its path cached here. Later calls return the same
    // file without starting a second build.
    static QString path;
    if (!path.isEmpty())
        return path;
    path = OfficeEnvironment::scratch(QStringLiteral("layout.xls"));
    auto book = OfficeEnvironment::office().newWorkbook(QString());
    auto sheet = book->sheet(1);
    sheet->setName(QStringLiteral("Layout"));
    sheet->range(QStringLiteral("A1"))->setValue(QStringLiteral("Month"));
    sheet->range(QStringLiteral("B1"))->setValue(QStringLiteral("Sales"));
    for (int r = 2; r <= 4; ++r) {
        sheet->range(r, 1)->setValue(QStringLiteral("M%1").arg(r));
        sheet->range(r, 2)->setValue(r * 10);
    }
    sheet->range(QStringLiteral("D1:E1"))->merge();
    auto boxed = sheet->range(QStringLiteral("D3:E4"));
    for (int line = 7; line <= 12; ++line)
        boxed->setBorder(BorderLine(line), true);
    // A reference dynamic_cast throws std::bad_cast if the office workbook is not a
    // CalcLayoutBuilder.
    auto &builder = dynamic_cast<CalcLayoutBuilder &>(*book);
    // The named range is on sheet 1 at B2:C3. The "named range and chart" script writes into it.
    builder.addNamedRange(QStringLiteral("Total"), 1, QStringLiteral("B2:C3"));
    builder.addChart(1, QStringLiteral("G2:K12"), QStringLiteral("A1:B4"));
    // The layout is saved as xls, the same format the contract results are saved in.
    book->saveAs(path, QStringLiteral("xls"));
    book->close();
    return path;
}

class CalcContract : public ::testing::TestWithParam<int> {};

TEST_P(CalcContract, SavedWorkbookMatchesTheModel)
{
    const ContractCase &c = contractCases[GetParam()];
    CalcSpreadsheet &office = OfficeEnvironment::office();
    MemorySpreadsheet model;
    QString layout;
    if (c.withLayout) {
        layout = contractLayout();
        // The model starts from what the office reads back from the layout file, so both sides
        // begin with the same merges, borders, names and chart.
        model.addLayout(layout, office.readFile(layout, 14, 12));
    } else {
        // A new office workbook has one sheet, named after the office's language: the model starts alike.
        WorkbookState empty;
        // A throwaway office workbook supplies only the default sheet name, which depends on the
        // office's language.
        auto probe = office.newWorkbook(QString());
        empty.sheets.append(SheetState{probe->sheet(1)->name(), {}, {}, {}, {}, {}});
        probe->close();
        layout = QStringLiteral("empty");
        model.addLayout(layout, empty);
    }
    // The model and the office run the same script. The model comes first, so a script that stops
    // at an ASSERT still leaves a state to compare.
    auto modelBook = model.newWorkbook(layout);
    c.script(*modelBook);
    auto calcBook = office.newWorkbook(c.withLayout ? layout : QString());
    c.script(*calcBook);
    // Each case saves to its own scratch file, named after its index, for example contract-3.xls.
    const QString saved = OfficeEnvironment::scratch(QStringLiteral("contract-%1.xls").arg(GetParam()));
    calcBook->saveAs(saved, QStringLiteral("xls"));
    calcBook->close();
    // The model's state is its own record. The office side is re-read from the saved file, so it
    // shows only what survived saving.
    contractCompare(model.lastState(), office.readFile(saved, 14, 12), QString::fromLatin1(c.name));
}

// Range's end is exclusive, so there is one instance per case. Each test is named after its case,
// with spaces turned into underscores because gtest allows only letters, digits and underscores
// ("borders by edge" becomes borders_by_edge).
INSTANTIATE_TEST_SUITE_P(Scripts, CalcContract, ::testing::Range(0, int(std::size(contractCases))),
                         [](const ::testing::TestParamInfo<int> &info) {
                             QString name = QString::fromLatin1(contractCases[info.param].name);
                             name.replace(u' ', u'_');
                             return name.toStdString();
                         });

} // namespace
