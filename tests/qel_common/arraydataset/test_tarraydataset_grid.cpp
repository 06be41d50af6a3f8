/*
 * Runs an array-backed TArrayDataSet through a DBGrid, once with direct writes and once with
 * cached updates, and checks that edits, inserts and deletes made through the grid show in the
 * grid and reach the shared row array. SetUp builds the rows, fields and array callback, then
 * connects data set, DataSource and grid in that order. It attaches a fatal model tester and opens
 * the data set last. The helpers read the subject column from the array and from the grid's top
 * nodes, so the two lists can be compared at each step.
 */
#include "qel_common/arraydataset/tarraydataset.h"

#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/dbgridmodel.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qvtest.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <memory>

using namespace qv::data;
using namespace qv::grid;

namespace {

// A grid over an array data set of forum posts, as the moderation frames show them.
class ArrayDataSetGridTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // Registers the array type under the name that setArrayTypeName gives the data set below.
        RegisterArrayType(ArrayOfVarinatArrayType());
        *rows = {{1, QStringLiteral("Первое сообщение")},
                 {2, QStringLiteral("Второе сообщение")},
                 {3, QStringLiteral("Третье")}};
        ds.setArrayTypeName(QStringLiteral("ArrayOfVarinatArray"));
        new Field(&ds, QStringLiteral("id"), FieldType::Integer);
        new Field(&ds, QStringLiteral("subject"), FieldType::String, 100);
        // The callback hands out the fixture's own shared pointer, so arraySubjects reads the same
        // TVariantRows the data set is given and sees what it writes back.
        ds.OnGetArray = [this](TArrayDataSet *) { return rows; };
        // The suite parameter picks the mode: false runs as "Direct", true as "Cached".
        ds.setCachedUpdates(GetParam());
        source.setDataSet(&ds);
        grid.resize(500, 300);
        grid.setDataSource(&source);
        // The tester is attached before open(), so it also checks the model signals that opening
        // sends. Fatal mode stops the test at the first inconsistency in the model.
        tester = std::make_unique<QAbstractItemModelTester>(grid.model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        ds.open();
    }

    QStringList arraySubjects() const
    {
        QStringList out;
        // Column 1 of each row holds the subject, matching the order of the fields declared in
        // SetUp.
        for (const QVariantList &row : *rows)
            out << row.value(1).toString();
        return out;
    }

    QStringList gridSubjects()
    {
        QStringList out;
        // Walks only top-level nodes, in display order, so the list lines up with the array row
        // order.
        for (int i = 0; i < grid.topNodeCount(); ++i)
            out << grid.cellText(grid.topNode(i), subject());
        return out;
    }

    GridColumn *subject() { return grid.columnByFieldName(QStringLiteral("subject")); }

    std::shared_ptr<TVariantRows> rows = std::make_shared<TVariantRows>();
    TArrayDataSet ds;
    DataSource source;
    DBGrid grid;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

TEST_P(ArrayDataSetGridTest, EditsInsertsAndDeletesReachTheRowsAndTheArray)
{
    const bool cached = GetParam();
    const QStringList original = arraySubjects();
    grid.show();
    ASSERT_EQ(grid.topNodeCount(), 3);
    EXPECT_EQ(gridSubjects(), original);

    // In-place edit of the second row; moving away posts it.
    ASSERT_TRUE(
        grid.model()->setData(grid.cell(grid.topNode(1), subject()), QStringLiteral("Исправлено"), Qt::EditRole));
    ds.first();
    EXPECT_EQ(gridSubjects(), (QStringList{"Первое сообщение", "Исправлено", "Третье"}));

    // A new row typed into the grid's new-item row.
    grid.setShowNewItemRow(true);
    // The new-item node is reached through DBGridModel, so the model is cast to that type here.
    auto *model = static_cast<DBGridModel *>(grid.model());
    ASSERT_TRUE(
        grid.model()->setData(grid.cell(model->newItemNode(), subject()), QStringLiteral("Новое"), Qt::EditRole));
    ds.post();
    grid.setShowNewItemRow(false);
    EXPECT_EQ(gridSubjects(), (QStringList{"Первое сообщение", "Исправлено", "Третье", "Новое"}));

    // Deleting the first row.
    ds.first();
    ds.deleteRecord();
    const QStringList shown{"Исправлено", "Третье", "Новое"};
    EXPECT_EQ(gridSubjects(), shown);
    qvtest::saveScreenshot(&grid,
                           cached ? QStringLiteral("arraydataset-grid-cached") : QStringLiteral("arraydataset-grid"));

    // In cached mode the array keeps the original three subjects until ApplyUpdates. In direct
    // mode each change has already been written, so both modes must end with the same array.
    if (cached) {
        EXPECT_EQ(arraySubjects(), original);
        EXPECT_TRUE(ds.UpdatesPending());
        ds.ApplyUpdates();
    }
    EXPECT_EQ(arraySubjects(), shown);
    EXPECT_EQ(gridSubjects(), shown);
}

// The name generator turns the bool parameter into readable suffixes for the two instances.
INSTANTIATE_TEST_SUITE_P(Modes, ArrayDataSetGridTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Cached" : "Direct"; });
