/*
 * Runs the data grid over the generated instance space and checks what it shows and computes
 * against SQL on the same data. The cases cover columns and formats, lookup, check and image
 * columns, grouping, expansion, footer and group summaries, header sorting, text order, saved
 * layouts, filters, incremental search, selection, node navigation and in-place editing.
 * DBGridTest puts the grid on the fixture's source and attaches a model tester that stops a test
 * on the first inconsistency in the model. It also collects grid errors. The last test needs no
 * database: it feeds the grid layout sections written in another format.
 */
#include "gridfixture.h"

#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/displayformat.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/dbgrid/gridfilter.h"
#include "platform/grid/dbgrid/grouptree.h"
#include "platform/grid/dbgrid/summarygroup.h"
#include "platform/registry/registry.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include <map>

using namespace qv::data;
using namespace qv::grid;

namespace {

class DBGridTest : public SpaceTest {
protected:
    void SetUp() override
    {
        SpaceTest::SetUp();
        // The restored grid in the layout test is given the same object name.
        grid.setObjectName(QStringLiteral("Grid"));
        grid.resize(900, 500);
        grid.setDataSource(&source);
        // The tester is created in SetUp and watches the model through every test. Fatal mode
        // stops a test at the first broken model rule instead of letting it go on.
        tester = std::make_unique<QAbstractItemModelTester>(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Errors are gathered so that tests can assert that nothing was reported.
        grid.OnError = [this](TreeListControl *, const QString &message) { errors << message; };
    }

    // Types text the way a keyboard does (also letters that QTest cannot map to keys).
    static void type(QWidget *w, const QString &text)
    {
        for (QChar ch : text) {
            // The events carry only the text, with key code 0, so Cyrillic letters arrive as typed
            // input without needing a key mapping.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &release);
        }
    }

    // The sort text is lowercased, so the expected strings do not depend on the case of the field
    // names.
    QString sortText() const { return query.sort().toLower(); }

    GridColumn *col(const char *field) { return grid.columnByFieldName(QString::fromUtf8(field)); }

    // Every group node in tree order: its values from the top level down and its record count.
    std::map<QStringList, int> groups()
    {
        std::map<QStringList, int> result;
        const GroupTree &tree = grid.groupTree();
        for (int g = 0; g < tree.groupCount(); ++g) {
            QStringList path;
            // Climbs from group g through its parents until the parent index is negative, putting
            // each value in front. A second-level group therefore gives {type, status}.
            for (int p = g; p >= 0; p = tree.group(p).parent)
                path.prepend(grid.groupValueText(p));
            // Only the deepest groups are kept, so the map lines up with SQL rows grouped by all
            // the grouped columns.
            if (tree.group(g).level == tree.levelCount() - 1)
                result[path] = tree.group(g).count;
        }
        return result;
    }

    DBGrid grid;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QStringList errors;
};

} // namespace

TEST_F(DBGridTest, ShowsOneColumnPerFieldWithItsCaptionAlignmentAndFormat)
{
    // Opening the query makes the grid create one column per field.
    query.open();
    ASSERT_EQ(grid.columnCount(), query.fieldCount());
    EXPECT_EQ(grid.topNodeCount(), query.recordCount());
    EXPECT_EQ(grid.topNodeCount(), 400);
    // The display label set on the field becomes both the column caption and the header text of
    // section 1, which belongs to the second field.
    query.fieldByName(u"InstanceName")->setDisplayLabel(QStringLiteral("Название"));
    EXPECT_EQ(col("InstanceName")->caption(), QStringLiteral("Название"));
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Название"));
    // Numeric fields are right-aligned and text fields left-aligned.
    EXPECT_EQ(col("Pages")->alignment(), Qt::AlignRight);
    EXPECT_EQ(col("InstanceName")->alignment(), Qt::AlignLeft);

    // A document row: its fee shown with the column's format.
    query.locate(QStringLiteral("InstanceName"), QStringLiteral("Документ 3"));
    const QModelIndex node = grid.focusedNode();
    ASSERT_TRUE(node.isValid());
    EXPECT_EQ(grid.cellText(node, col("InstanceName")), QStringLiteral("Документ 3"));
    col("Fee")->setDisplayFormat(QStringLiteral("#,##0.00"));
    // The format is applied to this record's Fee value, while the raw Pages value stays reachable
    // through cellValue.
    EXPECT_EQ(grid.cellText(node, col("Fee")), QStringLiteral("4,11"));
    EXPECT_EQ(grid.cellValue(node, col("Pages")).toInt(), 4);

    // The preview text under the record comes from its field.
    EXPECT_FALSE(grid.canShowPreview());
    grid.setPreviewFieldName(QStringLiteral("Lead"));
    EXPECT_TRUE(grid.canShowPreview());
    EXPECT_EQ(grid.previewText(node), query.fieldByName(u"Lead")->asString());
    const int plainHeight = grid.view()->visualRect(node).height();
    grid.setOption(TreeListOption::Preview, true);
    // Rows with a preview can differ in height, so uniform heights are switched off.
    EXPECT_FALSE(grid.view()->uniformRowHeights());
    // The rows are laid out again for each change of what decides their height.
    const int previewHeight = grid.view()->visualRect(node).height();
    EXPECT_GT(previewHeight, plainHeight);
    grid.setPreviewLines(3);
    EXPECT_GT(grid.view()->visualRect(node).height(), previewHeight);
    grid.setPreviewLines(1);
    // Going back to one line must give back exactly the earlier height, which shows the rows are
    // measured again each time.
    EXPECT_EQ(grid.view()->visualRect(node).height(), previewHeight);

    col("Lead")->setVisible(false);
    EXPECT_EQ(grid.visibleColumnCount(), grid.columnCount() - 1);
    // Hiding a column hides the header section at its logical index.
    EXPECT_TRUE(grid.view()->header()->isSectionHidden(col("Lead")->index()));
    grid.moveColumn(col("Fee"), 0);
    EXPECT_EQ(grid.visibleColumn(0), col("Fee"));
    // moveColumn changes the visual position; the logical index used to find the section stays the
    // same.
    EXPECT_EQ(grid.view()->header()->visualIndex(col("Fee")->index()), 0);
}

TEST_F(DBGridTest, CheckImageAndLookupColumnsShowTheirValues)
{
    // The lookup data set runs on the same connection and supplies the status names.
    Query statuses;
    statuses.setConnection(&conn);
    statuses.setSqlText(QStringLiteral("select InstanceStatus, StatusName from APP_InstanceStatus order by InstanceStatus"));
    statuses.open();
    query.setSqlText(QStringLiteral("select i.IdInstance, i.InstanceName, i.GeneratorStatus, (i.GeneratorStatus = 0) as Published"
                                    " from vw_APP_InterfaceInstances i where i.InstanceName like 'Папка %' order by i.IdInstance"));
    // Declaring the fields before open lets a lookup field that the SQL does not select sit beside
    // the data fields.
    new Field(&query, QStringLiteral("IdInstance"), FieldType::Integer);
    new Field(&query, QStringLiteral("InstanceName"), FieldType::String, 100);
    new Field(&query, QStringLiteral("GeneratorStatus"), FieldType::Integer);
    new Field(&query, QStringLiteral("Published"), FieldType::Boolean);
    auto *status = new Field(&query, QStringLiteral("StatusName"), FieldType::String, 50, FieldKind::Lookup);
    status->setLookupDataSet(&statuses);
    // Each record's GeneratorStatus is matched to InstanceStatus in statuses, and StatusName is
    // shown for it.
    status->setKeyFields(QStringLiteral("GeneratorStatus"));
    status->setLookupKeyFields(QStringLiteral("InstanceStatus"));
    status->setLookupResultField(QStringLiteral("StatusName"));
    query.open();
    grid.createDefaultColumns();
    col("Published")->setKind(GridColumn::Kind::Check);
    col("GeneratorStatus")->setKind(GridColumn::Kind::Image);
    // Maps value to image index and description. Status 1 maps to image 1, which is the green icon
    // set below; status 0 maps to the blue icon.
    col("GeneratorStatus")->setImageItems({0, 1, 2}, {2, 1, 0}, {QStringLiteral("опубликован"), QStringLiteral("новый"), QStringLiteral("изменён")});
    QPixmap red(16, 16), green(16, 16), blue(16, 16);
    red.fill(Qt::red);
    green.fill(Qt::green);
    blue.fill(Qt::blue);
    grid.setImages({QIcon(red), QIcon(green), QIcon(blue)});

    query.first(); // "Папка 1": status 1
    QModelIndex node = grid.focusedNode();
    EXPECT_EQ(grid.cellText(node, col("StatusName")), QStringLiteral("Новый"));
    EXPECT_TRUE(col("StatusName")->isLookup());
    EXPECT_EQ(grid.cell(node, col("Published")).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(grid.cell(node, col("GeneratorStatus")).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage().pixelColor(4, 4),
              QColor(Qt::green));
    // An image column shows no text until its descriptions are switched on.
    EXPECT_TRUE(grid.cellText(node, col("GeneratorStatus")).isEmpty());
    col("GeneratorStatus")->setShowDescription(true);
    EXPECT_EQ(grid.cellText(node, col("GeneratorStatus")), QStringLiteral("новый"));

    const QList<GridColumn::LookupEntry> entries = col("StatusName")->lookupEntries();
    // One entry for each row of the status table.
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[3].text, QStringLiteral("Готов к публикации"));
    // Each entry carries the key-field values to write back; here that is the single status 3.
    EXPECT_EQ(entries[3].keys, QVariantList{3});

    // Choosing a lookup entry writes the key field; ticking the check box writes the Boolean.
    ASSERT_TRUE(grid.model()->setData(grid.cell(node, col("StatusName")), entries[3].keys, Role::Value));
    EXPECT_EQ(query.fieldByName(u"GeneratorStatus")->asInteger(), 3);
    EXPECT_EQ(grid.cellText(node, col("StatusName")), QStringLiteral("Готов к публикации"));
    ASSERT_TRUE(grid.model()->setData(grid.cell(node, col("Published")), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(query.fieldByName(u"Published")->asBoolean());
    // Cancel drops both writes, and the lookup follows the restored key back to "Новый".
    query.cancel();
    EXPECT_EQ(grid.cellText(grid.focusedNode(), col("StatusName")), QStringLiteral("Новый"));
}

TEST_F(DBGridTest, GroupingGivesTheGroupsAndCountsOfSql)
{
    struct Case {
        QStringList fields;
        QString sql;
    };
    // Uses the same G% filter as the instance query, so SQL counts the same 400 records.
    const QString from = QStringLiteral(" from vw_APP_InterfaceInstances i join MD_BaseTypes t on t.IdBaseType = i.IdBaseType"
                                        " and t.BaseTypeAlias like 'G%'");
    const Case cases[] = {
        {{QStringLiteral("BaseTypeName")}, QStringLiteral("select i.BaseTypeName, count(*)") + from + QStringLiteral(" group by 1")},
        {{QStringLiteral("BaseTypeName"), QStringLiteral("GeneratorStatusName")},
         QStringLiteral("select i.BaseTypeName, i.GeneratorStatusName, count(*)") + from + QStringLiteral(" group by 1, 2")},
        {{QStringLiteral("GeneratorStatusName"), QStringLiteral("BaseTypeName")},
         QStringLiteral("select i.GeneratorStatusName, i.BaseTypeName, count(*)") + from + QStringLiteral(" group by 1, 2")},
    };
    query.open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields.join(u',').toStdString());
        // Ungroups every column before the next case, so the cases stay independent of one
        // another.
        for (GridColumn *g : grid.groupedColumns())
            g->setGroupIndex(-1);
        for (qsizetype i = 0; i < c.fields.size(); ++i)
            grid.columnByFieldName(c.fields[i])->setGroupIndex(static_cast<int>(i));
        std::map<QStringList, int> expected;
        for (const QStringList &row : rows(c.sql))
            expected[row.mid(0, row.size() - 1)] = row.last().toInt();
        EXPECT_EQ(groups(), expected);
        // The top level: one node per distinct value, each with the count in its text.
        std::map<QString, int> top;
        // Adds up the deepest counts for each first-level value, which gives the count each top
        // node shows.
        for (const auto &[path, count] : expected)
            top[path.first()] += count;
        ASSERT_EQ(grid.topNodeCount(), static_cast<int>(top.size()));
        const QModelIndex first = grid.topNode(0);
        EXPECT_EQ(grid.nodeKind(first), NodeKind::Group);
        const QString value = grid.groupValueText(0);
        // A top node's text is "caption : value (count)".
        EXPECT_EQ(first.data().toString(), QStringLiteral("%1 : %2 (%3)").arg(grid.columnByFieldName(c.fields[0])->caption(), value).arg(top[value]));
        // Grouping adds group nodes but no records, so the record count stays 400.
        EXPECT_EQ(grid.recordCount(), 400);
    }
    // Ungrouping gives the flat list back, in the data set's order.
    for (GridColumn *g : grid.groupedColumns())
        g->setGroupIndex(-1);
    EXPECT_EQ(grid.topNodeCount(), 400);
    EXPECT_EQ(grid.nodeKind(grid.topNode(0)), NodeKind::Data);
}

TEST_F(DBGridTest, GroupsExpandCollapseAndFollowTheCurrentRecord)
{
    query.open();
    col("BaseTypeName")->setGroupIndex(0);
    const QModelIndex group = grid.topNode(0);
    // New groups start collapsed.
    EXPECT_FALSE(grid.isExpanded(group));
    grid.fullExpand();
    // The space has three base types, so topNode(2) is the last group.
    EXPECT_TRUE(grid.isExpanded(grid.topNode(2)));
    grid.fullCollapse();
    EXPECT_FALSE(grid.isExpanded(grid.topNode(2)));
    // Moving the data set opens the group of the record and focuses it.
    query.locate(QStringLiteral("InstanceName"), QStringLiteral("Персона 7"));
    const QModelIndex node = grid.focusedNode();
    ASSERT_EQ(grid.nodeKind(node), NodeKind::Data);
    EXPECT_EQ(grid.cellText(node, col("InstanceName")), QStringLiteral("Персона 7"));
    // Moving to a record inside a collapsed group expands that group.
    EXPECT_TRUE(grid.isExpanded(node.parent()));
    // Focusing another record moves the data set; a group row leaves it where it is.
    const QModelIndex other = grid.childNode(node.parent(), 0);
    grid.setFocusedNode(other);
    EXPECT_EQ(query.fieldByName(u"InstanceName")->asString(), grid.cellText(other, col("InstanceName")));
    // A group row has no record behind it, so the data set stays where it was.
    grid.setFocusedNode(grid.topNode(0));
    EXPECT_EQ(query.fieldByName(u"InstanceName")->asString(), grid.cellText(other, col("InstanceName")));
    // The expansion survives a re-read of the rows.
    query.refresh();
    EXPECT_TRUE(grid.isExpanded(grid.focusedNode().parent()));
}

TEST_F(DBGridTest, FooterAndGroupSummariesEqualSql)
{
    query.open();
    grid.setShowFooter(true);
    col("Pages")->setSummaryFooterType(SummaryKind::Sum);
    col("Fee")->setSummaryFooterType(SummaryKind::Average);
    col("VersionNumber")->setSummaryFooterType(SummaryKind::Max);
    col("Lead")->setSummaryFooterType(SummaryKind::Count);
    col("InstanceName")->setSummaryFooterType(SummaryKind::Min);
    const QString from = QStringLiteral(" from (") + InstancesSql + QStringLiteral(") s");
    // The minimum is taken with the "C" collation, which is the order the grid's Min matches. Null
    // Leads are not counted.
    const QStringList totals = rows(QStringLiteral("select sum(Pages), avg(Fee), max(VersionNumber), count(Lead), min(InstanceName collate \"C\")") + from).first();
    EXPECT_EQ(grid.footerValue(col("Pages")).toLongLong(), totals[0].toLongLong());
    EXPECT_NEAR(grid.footerValue(col("Fee")).toDouble(), totals[1].toDouble(), 1e-6);
    EXPECT_EQ(grid.footerValue(col("VersionNumber")).toInt(), totals[2].toInt());
    EXPECT_EQ(grid.footerValue(col("Lead")).toLongLong(), totals[3].toLongLong());
    EXPECT_EQ(grid.footerValue(col("InstanceName")).toString(), totals[4]);
    // A Count footer without a format shows the plain number, which is the same text SQL gives.
    EXPECT_EQ(grid.footerText(col("Lead")), totals[3]);
    col("Fee")->setSummaryFooterType(SummaryKind::Sum);
    col("Fee")->setSummaryFooterFormat(QStringLiteral("#,##0.00"));
    const double feeSum = scalar(QStringLiteral("select sum(Fee)") + from).toDouble();
    EXPECT_NEAR(grid.footerValue(col("Fee")).toDouble(), feeSum, 1e-6);
    // The expected text comes from the same number formatter, so this checks that the footer
    // format is used, not the locale.
    EXPECT_EQ(grid.footerText(col("Fee")), qv::data::DisplayFormat::formatFloat(QStringLiteral("#,##0.00"), feeSum));

    // Group summaries: the default summary group, in the footer of every group.
    col("BaseTypeName")->setGroupIndex(0);
    col("GeneratorStatusName")->setGroupIndex(1);
    grid.setShowRowFooter(true);
    // Summary items are keyed by the column's object name.
    grid.defaultSummaryGroup()->setItem({col("Pages")->objectName(), QString(), QString(), SummaryKind::Sum});
    grid.defaultSummaryGroup()->setItem({col("Fee")->objectName(), QString(), QString(), SummaryKind::Max});
    grid.defaultSummaryGroup()->setItem({col("InstanceName")->objectName(), QString(), QString(), SummaryKind::Count});
    std::map<QStringList, QStringList> expected;
    // Rollup gives one row per type with a null status, one per type and status, and one
    // grand-total row that no group looks up. Coalesce makes a group without pages sum to 0
    // instead of null.
    for (const QStringList &r : rows(QStringLiteral("select BaseTypeName, GeneratorStatusName, coalesce(sum(Pages), 0), max(Fee), count(*)") +
                                     from + QStringLiteral(" group by rollup (1, 2)")))
        expected[r.mid(0, 2)] = r.mid(2);
    const GroupTree &tree = grid.groupTree();
    ASSERT_GT(tree.groupCount(), 3);
    for (int g = 0; g < tree.groupCount(); ++g) {
        const GroupTree::Group &grp = tree.group(g);
        QStringList key;
        if (grp.level == 0)
            key = {grid.groupValueText(g), QString()};
        else
            key = {grid.groupValueText(grp.parent), grid.groupValueText(g)};
        SCOPED_TRACE(key.join(u'/').toStdString());
        ASSERT_TRUE(expected.count(key));
        const QStringList &want = expected[key];
        EXPECT_EQ(grid.groupSummaryValue(g, col("Pages")).toLongLong(), want[0].toLongLong());
        // Groups with no fee at all have a null SQL max, and the grid must give null too, not 0.
        if (want[1].isEmpty())
            EXPECT_TRUE(qv::isNull(grid.groupSummaryValue(g, col("Fee"))));
        else
            EXPECT_NEAR(grid.groupSummaryValue(g, col("Fee")).toDouble(), want[1].toDouble(), 1e-6);
        EXPECT_EQ(grid.groupSummaryValue(g, col("InstanceName")).toLongLong(), want[2].toLongLong());
        // The footer row under the group shows them.
        const QModelIndex groupNode = grid.groupNode(g);
        // With row footers on, the last child of every group is its footer row.
        const QModelIndex footer = grid.childNode(groupNode, grid.childCount(groupNode) - 1);
        EXPECT_EQ(grid.nodeKind(footer), NodeKind::GroupFooter);
        EXPECT_EQ(grid.cellText(footer, col("InstanceName")), want[2]);
    }
    // The footer still sums every record.
    EXPECT_NEAR(grid.footerValue(col("Fee")).toDouble(), feeSum, 1e-6);
    // Filtering narrows the summaries to the rows shown.
    grid.filter()->setActive(true);
    grid.filterByText(col("BaseTypeName"), QStringLiteral("Документ G"));
    // The filtered record count must match the SQL count for the one type that was kept.
    EXPECT_EQ(grid.recordCount(), scalar(QStringLiteral("select count(*)") + from + QStringLiteral(" where BaseTypeName = 'Документ G'")).toInt());
    EXPECT_NEAR(grid.footerValue(col("Fee")).toDouble(), feeSum, 1e-6); // only documents have fees
}

TEST_F(DBGridTest, ClickingHeadersSortsTheDataSet)
{
    query.open();
    // Equal fixed widths make sure a point 10 pixels into a section lands on that section.
    for (GridColumn *c : grid.columns())
        c->setWidth(90);
    QHeaderView *header = grid.view()->header();
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    auto click = [&](GridColumn *c, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const int x = header->sectionViewportPosition(c->index()) + 10;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, mods, QPoint(x, header->height() / 2));
    };
    // A plain click sorts ascending, and the sort reaches the data set as "[field] asc".
    click(col("Pages"));
    EXPECT_EQ(sortText(), QStringLiteral("[pages] asc"));
    EXPECT_EQ(col("Pages")->sorted(), SortOrder::Ascending);
    // Clicking the same header again reverses the order.
    click(col("Pages"));
    EXPECT_EQ(sortText(), QStringLiteral("[pages] desc"));
    // After a descending sort the first row holds the SQL maximum of Pages.
    EXPECT_EQ(grid.cellValue(grid.topNode(0), col("Pages")).toInt(), scalar(QStringLiteral("select max(Pages) from (") + InstancesSql + QStringLiteral(") s")).toInt());
    // Shift adds the column as a further sort key after the existing ones.
    click(col("InstanceName"), Qt::ShiftModifier);
    EXPECT_EQ(sortText(), QStringLiteral("[pages] desc, [instancename] asc"));
    EXPECT_EQ(grid.sortedColumns(), (QList<GridColumn *>{col("Pages"), col("InstanceName")}));
    // Ctrl removes the clicked column from the sort and keeps the others.
    click(col("Pages"), Qt::ControlModifier);
    EXPECT_EQ(sortText(), QStringLiteral("[instancename] asc"));
    // A plain click on another column replaces the whole sort.
    click(col("BaseTypeName"));
    EXPECT_EQ(sortText(), QStringLiteral("[basetypename] asc"));
    // Grouping puts the grouped columns first.
    col("GeneratorStatusName")->setGroupIndex(0);
    // A grouped column is put at the front of the sort, ascending, ahead of the existing sort.
    EXPECT_EQ(sortText(), QStringLiteral("[generatorstatusname] asc, [basetypename] asc"));
    grid.clearSorting();
    // Clearing the sorting keeps the sort that the grouping needs.
    EXPECT_EQ(sortText(), QStringLiteral("[generatorstatusname] asc"));
}

// Clicking a text column's header orders the rows without regard to case, Latin before Cyrillic, ё after
// я, a text before the longer ones it begins, Nulls first and empty texts next; equal texts keep the order
// they had (also one a sort by another column gave them), and a second click turns the order round with
// the Nulls last.
TEST_F(DBGridTest, ClickingATextHeaderOrdersTextsWithoutRegardToCaseKeepingTies)
{
    // The inline values give ids 0–14. The rows start in id order, and that order decides how ties
    // come out.
    query.setSqlText(QStringLiteral(
        "select id, name from (values (0, 'яблоко'), (1, 'Ёлка'), (2, 'ёж'), (3, 'Ежевика'), (4, 'ель'), (5, 'Apple'),"
        " (6, 'apple'), (7, 'Zebra'), (8, null), (9, 'ЯБЛОКО'), (10, ''), (11, 'б'), (12, 'Ель'), (13, 'ел'), (14, 'Б'))"
        " v(id, name) order by id"));
    query.open();
    QHeaderView *header = grid.view()->header();
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    auto click = [&](GridColumn *c) {
        const int x = header->sectionViewportPosition(c->index()) + 10;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    };
    auto shownIds = [&] {
        QList<int> ids;
        for (int i = 0; i < grid.topNodeCount(); ++i)
            ids.append(grid.cellValue(grid.topNode(i), col("id")).toInt());
        return ids;
    };
    click(col("name"));
    // Null (8) comes first and empty (10) next, then Apple/apple (5, 6) keeping the id order. "ел"
    // (13) comes before "ель" (4, 12) because a prefix goes first. яблоко/ЯБЛОКО come before ёж
    // and Ёлка.
    EXPECT_EQ(shownIds(), (QList<int>{8, 10, 5, 6, 7, 11, 14, 3, 13, 4, 12, 0, 9, 2, 1}));
    qvtest::saveScreenshot(&grid, QStringLiteral("platform_grid_sorted_texts"));
    click(col("name"));
    // Descending reverses the groups and puts the null last, but ties keep their previous order: 0
    // before 9, 4 before 12, 5 before 6.
    EXPECT_EQ(shownIds(), (QList<int>{1, 2, 0, 9, 4, 12, 13, 3, 11, 14, 7, 5, 6, 10, 8}));
    click(col("id"));
    // Two clicks leave the rows sorted by id descending, and that is the order the ties start
    // from.
    click(col("id"));
    ASSERT_EQ(sortText(), QStringLiteral("[id] desc"));
    click(col("name"));
    // Ties now follow the descending ids: 6 before 5, 14 before 11, 12 before 4, 9 before 0.
    EXPECT_EQ(shownIds(), (QList<int>{8, 10, 6, 5, 7, 14, 11, 3, 13, 12, 4, 9, 0, 2, 1}));
    // Row 11 holds id 9, so the upper-case text is shown as stored.
    EXPECT_EQ(grid.cellValue(grid.topNode(11), col("name")).toString(), QStringLiteral("ЯБЛОКО"));
}

TEST_F(DBGridTest, ColumnLayoutSurvivesARestart)
{
    const QString key = QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\fmTest\\Grid");
    query.open();
    col("Fee")->setWidth(155);
    col("Lead")->setVisible(false);
    grid.moveColumn(col("Pages"), 0);
    col("InstanceName")->setSorted(SortOrder::Descending);
    col("BaseTypeName")->setGroupIndex(0);
    col("Pages")->setSummaryFooterType(SummaryKind::Sum);
    // Saves widths, visibility, order, sorting, grouping and footer types under the key.
    grid.saveToRegistry(key);

    DBGrid restored;
    restored.setObjectName(QStringLiteral("Grid"));
    // The restored grid shares the data source with the first grid, so restoring sorts the same
    // query.
    restored.setDataSource(&source);
    // A key that does not exist restores nothing and returns false.
    EXPECT_FALSE(restored.restoreFromRegistry(key + QStringLiteral("\\Missing")));
    ASSERT_TRUE(restored.restoreFromRegistry(key));
    auto rc = [&](const char *f) { return restored.columnByFieldName(QString::fromUtf8(f)); };
    EXPECT_EQ(rc("Fee")->width(), 155);
    EXPECT_FALSE(rc("Lead")->visible());
    EXPECT_EQ(restored.visibleColumn(0), rc("Pages"));
    EXPECT_EQ(rc("InstanceName")->sorted(), SortOrder::Descending);
    EXPECT_EQ(rc("BaseTypeName")->groupIndex(), 0);
    EXPECT_EQ(rc("Pages")->summaryFooterType(), SummaryKind::Sum);
    // The restored grouping sorts the query first and the restored descending sort comes after it.
    EXPECT_EQ(sortText(), QStringLiteral("[basetypename] asc, [instancename] desc"));
    // The restored width must also reach the header section, not just the column.
    EXPECT_EQ(restored.view()->header()->sectionSize(rc("Fee")->index()), 155);
    EXPECT_EQ(restored.nodeKind(restored.topNode(0)), NodeKind::Group);
    // Removes the whole layout branch for the form, so the next run starts from an empty registry.
    qv::Registry().deleteKey(QStringLiteral("\\Software\\Quorvane\\2.0\\Application\\Layout\\fmTest"));
}

TEST_F(DBGridTest, FilterKeepsTheRowsThatMeetItsConditions)
{
    query.open();
    GridFilter *filter = grid.filter();
    filter->setActive(true);
    EXPECT_TRUE(grid.showsFilterButtons());
    // Distinct texts of the column come back sorted, one per base type.
    EXPECT_EQ(grid.distinctTexts(col("BaseTypeName")),
              (QStringList{QStringLiteral("Документ G"), QStringLiteral("Папка G"), QStringLiteral("Персона G")}));
    grid.filterByText(col("BaseTypeName"), QStringLiteral("Персона G"));
    // Twenty person records are left after filtering by text.
    EXPECT_EQ(grid.topNodeCount(), 20);
    EXPECT_TRUE(grid.columnFiltered(col("BaseTypeName")));
    // In the Like pattern, % matches any run of characters and _ exactly one, so only names that
    // end in 1 and one more character are kept.
    filter->addCondition(col("InstanceName"), GridFilter::Operator::Like, QStringLiteral("%1_"), QStringLiteral("%1_"));
    EXPECT_EQ(grid.topNodeCount(), 10); // Персона 10 ... 19
    // An inactive filter shows every record again.
    filter->setActive(false);
    EXPECT_EQ(grid.topNodeCount(), 400);
    filter->setActive(true);
    filter->clear();
    EXPECT_EQ(grid.topNodeCount(), 400);
    // Case-insensitive "док%2" matches because % covers "умент 1". Case-sensitive it fails because
    // of "Д".
    EXPECT_TRUE(GridFilter::likeMatch(QStringLiteral("Документ 12"), QStringLiteral("док%2"), Qt::CaseInsensitive));
    EXPECT_FALSE(GridFilter::likeMatch(QStringLiteral("Документ 12"), QStringLiteral("док%2"), Qt::CaseSensitive));
    // "%3%" needs a 3 somewhere in the text, and "Документ 12" has none.
    EXPECT_FALSE(GridFilter::likeMatch(QStringLiteral("Документ 12"), QStringLiteral("%3%"), Qt::CaseInsensitive));
}

TEST_F(DBGridTest, IncrementalSearchFindsTheTypedBeginning)
{
    query.open();
    grid.setOption(TreeListOption::AutoSearch, true);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.view()->setFocus();
    // The search looks in the focused column.
    grid.setFocusedColumn(col("InstanceName"));
    type(grid.view(), QStringLiteral("перс"));
    // The search ignores case, and the first record in data set order that begins with "перс" is
    // Персона 1.
    EXPECT_EQ(query.fieldByName(u"InstanceName")->asString(), QStringLiteral("Персона 1"));
    // Typing goes on adding to the same search text, which becomes "персона 5".
    type(grid.view(), QStringLiteral("она 5"));
    EXPECT_EQ(query.fieldByName(u"InstanceName")->asString(), QStringLiteral("Персона 5"));
    QTest::keyClick(grid.view(), Qt::Key_Down, Qt::ControlModifier); // the next match after "Персона 5"
    EXPECT_EQ(query.fieldByName(u"InstanceName")->asString(), QStringLiteral("Персона 5"));
    // Backspace removes the last character, so the following 9 searches for "персона 9".
    QTest::keyClick(grid.view(), Qt::Key_Backspace);
    type(grid.view(), QStringLiteral("9"));
    EXPECT_EQ(query.fieldByName(u"InstanceName")->asString(), QStringLiteral("Персона 9"));
    type(grid.view(), QStringLiteral("zz")); // no such text: stays
    EXPECT_EQ(query.fieldByName(u"InstanceName")->asString(), QStringLiteral("Персона 9"));
}

TEST_F(DBGridTest, MultiSelectListsTheSelectedNodesInTreeOrder)
{
    query.open();
    grid.setOption(TreeListOption::MultiSelect, true);
    grid.setOption(TreeListOption::ExtMultiSelect, true);
    auto *sel = grid.view()->selectionModel();
    sel->clearSelection();
    // Rows are selected out of order, as 7, 2 and then 5.
    sel->select(grid.topNode(7), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(grid.topNode(2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(grid.topNode(5), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The list comes back in tree order, whatever order the rows were selected in.
    const QList<QModelIndex> nodes = grid.selectedNodes();
    ASSERT_EQ(nodes.size(), 3);
    EXPECT_EQ(nodes[0].row(), 2);
    EXPECT_EQ(nodes[1].row(), 5);
    EXPECT_EQ(nodes[2].row(), 7);
    // ExtMultiSelect turns on the view's extended selection mode.
    EXPECT_EQ(grid.view()->selectionMode(), QAbstractItemView::ExtendedSelection);
}

// The count of selected nodes agrees with the list, whether the selection is one block of rows (counted
// without listing), scattered rows, a block with group rows in it, or empty (the focused node).
TEST_F(DBGridTest, TheSelectedNodeCountAgreesWithTheSelectedNodes)
{
    query.open();
    grid.setOption(TreeListOption::MultiSelect, true);
    grid.setOption(TreeListOption::ExtMultiSelect, true);
    auto *sel = grid.view()->selectionModel();
    // Each state is checked both against the listed nodes and against the expected count.
    const auto check = [&](const char *what, int expected) {
        SCOPED_TRACE(what);
        EXPECT_EQ(grid.selectedNodeCount(), static_cast<int>(grid.selectedNodes().size()));
        EXPECT_EQ(grid.selectedNodeCount(), expected);
    };
    // The flat model has one row per record.
    const int rows = grid.view()->model()->rowCount();
    grid.view()->selectAll();
    check("all", rows);
    sel->clearSelection();
    // The block runs from rows 2 to 4 inclusive, which is three rows.
    sel->select(QItemSelection(grid.topNode(2), grid.topNode(4)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    check("block", 3);
    sel->select(grid.topNode(7), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    check("scattered", 4);
    sel->clearSelection();
    // With nothing selected, the focused node counts as the selection if there is one.
    check("none", grid.focusedNode().isValid() ? 1 : 0);
    // Once grouped, select-all also takes in group rows, so only the agreement of count and list
    // is checked.
    col("BaseTypeName")->setGroupIndex(0);
    grid.view()->selectAll();
    EXPECT_EQ(grid.selectedNodeCount(), static_cast<int>(grid.selectedNodes().size()));
}

TEST_F(DBGridTest, NodeOrderAndRecordPositions)
{
    query.open();
    col("BaseTypeName")->setGroupIndex(0);
    // Row footers add a footer node after the records of each group.
    grid.setShowRowFooter(true);
    const QModelIndex first = grid.topNode(0);
    // nextNode walks in tree order into the group's first record, even though the group is
    // collapsed.
    const QModelIndex firstRecord = grid.nextNode(first);
    EXPECT_EQ(grid.nodeKind(firstRecord), NodeKind::Data);
    EXPECT_EQ(grid.prevNode(firstRecord), first);
    EXPECT_EQ(grid.recordPosition(firstRecord), 0);
    const int firstGroupCount = grid.groupTree().group(0).count;
    // The records fill indexes 0 to count−1, so the footer sits at index count.
    const QModelIndex footer = grid.childNode(first, firstGroupCount);
    EXPECT_EQ(grid.nodeKind(footer), NodeKind::GroupFooter);
    // After a group's footer comes the next top-level group.
    EXPECT_EQ(grid.nextNode(footer), grid.topNode(1));
    EXPECT_EQ(grid.prevNode(grid.topNode(1)), footer);
    // lastNode goes down to the last footer of the last group, while lastVisibleNode stops at that
    // group because it is collapsed.
    EXPECT_EQ(grid.lastNode(), grid.childNode(grid.topNode(2), grid.childCount(grid.topNode(2)) - 1));
    EXPECT_EQ(grid.lastVisibleNode(), grid.topNode(2));
    const QModelIndex secondGroupRecord = grid.childNode(grid.topNode(1), 0);
    // Record positions count only records and skip group and footer nodes, so the second group's
    // first record is at the first group's count.
    EXPECT_EQ(grid.recordPosition(secondGroupRecord), firstGroupCount);
    // The grid's overrides must agree with the base tree list's own counting.
    EXPECT_EQ(grid.recordPosition(secondGroupRecord), grid.TreeListControl::recordPosition(secondGroupRecord));
    EXPECT_EQ(grid.recordCount(), grid.TreeListControl::recordCount());
}

TEST_F(DBGridTest, ScreenshotOfAGroupedGridWithFooterSummaries)
{
    query.open();
    grid.resize(960, 560);
    grid.setShowGroupPanel(true);
    grid.setShowFooter(true);
    grid.setShowRowFooter(true);
    grid.setOption(TreeListOption::Indicator, true);
    col("IdInstance")->setVisible(false);
    col("VersionNumber")->setVisible(false);
    col("InstanceName")->setCaption(QStringLiteral("Название"));
    col("BaseTypeName")->setCaption(QStringLiteral("Тип"));
    col("GeneratorStatusName")->setCaption(QStringLiteral("Состояние"));
    col("Pages")->setCaption(QStringLiteral("Страниц"));
    col("Fee")->setCaption(QStringLiteral("Сумма"));
    col("Lead")->setCaption(QStringLiteral("Аннотация"));
    col("Fee")->setDisplayFormat(QStringLiteral("#,##0.00"));
    col("Pages")->setSummaryFooterType(SummaryKind::Sum);
    col("Fee")->setSummaryFooterType(SummaryKind::Sum);
    col("Fee")->setSummaryFooterFormat(QStringLiteral("#,##0.00"));
    col("InstanceName")->setSummaryFooterType(SummaryKind::Count);
    col("BaseTypeName")->setGroupIndex(0);
    col("GeneratorStatusName")->setGroupIndex(1);
    grid.defaultSummaryGroup()->setItem({col("Pages")->objectName(), QString(), QString(), SummaryKind::Sum});
    grid.defaultSummaryGroup()->setItem({col("Fee")->objectName(), QString(), QStringLiteral("#,##0.00"), SummaryKind::Max});
    // Best fit runs first, and the Lead width is set after it so best fit does not shrink it.
    grid.applyBestFit();
    col("Lead")->setWidth(260);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setExpanded(grid.topNode(0), true);
    // Opens the second status group under the first type, so the screenshot shows records.
    grid.setExpanded(grid.childNode(grid.topNode(0), 1), true);
    grid.setFocusedNode(grid.childNode(grid.childNode(grid.topNode(0), 1), 2));
    // The short wait lets the expanded rows paint before the capture.
    QTest::qWait(50);
    qvtest::saveScreenshot(&grid, QStringLiteral("platform_grid_grouped"));
}

TEST_F(DBGridTest, EditingIsAskedForAndEscCancelsTheRecord)
{
    query.open();
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.view()->setFocus();
    grid.setFocusedColumn(col("InstanceName"));
    int asked = 0;
    bool allow = false;
    // The handler is asked before each edit starts, and whatever it writes into a decides whether
    // the edit goes ahead.
    grid.OnEditing = [&](TreeListControl *, const QModelIndex &node, bool &a) {
        ++asked;
        EXPECT_EQ(node, grid.focusedNode());
        a = allow;
    };
    // F2 asks the handler once. The refusal keeps the grid out of editing.
    QTest::keyClick(grid.view(), Qt::Key_F2);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(grid.isEditing());
    allow = true;
    QTest::keyClick(grid.view(), Qt::Key_F2);
    EXPECT_TRUE(grid.isEditing());
    // The in-place editor takes the focus when it opens.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Новое имя"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor hands its text over queued
    EXPECT_FALSE(grid.isEditing());
    // Committing the cell puts the record in Edit, but the record is not posted yet.
    EXPECT_EQ(query.state(), DataSetState::Edit);
    EXPECT_EQ(query.fieldByName(u"InstanceName")->asString(), QStringLiteral("Новое имя"));
    // Esc on the view cancels the whole record: the data set returns to Browse and shows the first
    // record's old name.
    QTest::keyClick(grid.view(), Qt::Key_Escape);
    EXPECT_EQ(query.state(), DataSetState::Browse);
    EXPECT_EQ(grid.cellText(grid.focusedNode(), col("InstanceName")), QStringLiteral("Папка 1"));
    EXPECT_TRUE(errors.isEmpty());
}

// Layout sections written by another program: switches as words, an out-of-range footer type and width,
// a column the grid does not have; only the named columns change and take the stored order.
TEST(DBGridIniLayout, RestoresForeignSectionsWithinBounds)
{
    qv::grid::DBGrid grid;
    // Each column is named Grid1A, Grid1B or Grid1C, and its field is the name from the sixth
    // character on, so Grid1A gets field A.
    for (const char *name : {"Grid1A", "Grid1B", "Grid1C"})
        grid.addColumn(new qv::grid::GridColumn(&grid), QString::fromLatin1(name).mid(5), QString::fromLatin1(name));
    using Section = qv::grid::TreeListControl::LayoutSection;
    // Section names are matched without regard to case, so the upper-case section applies to
    // Grid1A. Grid1Zzz matches no column. The section under Other lies outside the requested view
    // set.
    const QList<Section> sections = {
        {"\\ViewSet", {{"ShowGrid", "False"}, {"ShowSummaryFooter", "True"}, {"ShowGroupPanel", "1"}}},
        {"\\ViewSet\\Columns\\Grid1C", {{"ColIndex", "0"}, {"Visible", "1"}, {"Width", "99999"}, {"FooterType", "42"}}},
        {"\\VIEWSET\\columns\\grid1a", {{"ColIndex", "1"}, {"Visible", "0"}, {"Width", "abc"}, {"Sorted", "2"}}},
        {"\\ViewSet\\Columns\\Grid1Zzz", {{"ColIndex", "0"}, {"Width", "5"}}},
        {"\\Other\\Columns\\Grid1B", {{"Visible", "0"}}},
    };
    // Remembered because "abc" is not a number and must leave the width unchanged.
    const int widthA = grid.columns()[0]->width();
    grid.restoreLayoutSections(sections, QStringLiteral("ViewSet"));
    EXPECT_FALSE(grid.showGrid());
    EXPECT_TRUE(grid.showFooter());
    EXPECT_TRUE(grid.showGroupPanel());
    EXPECT_EQ(grid.orderedColumns()[0]->objectName(), QStringLiteral("Grid1C"));
    // A width of 99999 is clamped to 10000.
    EXPECT_EQ(grid.columns()[2]->width(), 10000);
    // The out-of-range footer type 42 ends up as Average.
    EXPECT_EQ(grid.columns()[2]->summaryFooterType(), qv::grid::SummaryKind::Average);
    EXPECT_FALSE(grid.columns()[0]->visible());
    EXPECT_EQ(grid.columns()[0]->width(), widthA);
    // A stored Sorted value of 2 restores as Descending.
    EXPECT_EQ(grid.columns()[0]->sorted(), qv::grid::SortOrder::Descending);
    // Grid1B keeps its visibility, since its only section lies outside ViewSet.
    EXPECT_TRUE(grid.columns()[1]->visible());
    // Saving writes only the shown columns, in their order.
    QStringList names;
    // Saving writes the view set, one band section, and then the visible columns in order: C
    // first, then B. The hidden Grid1A is left out.
    for (const Section &s : grid.saveLayoutSections(QStringLiteral("ViewSet")))
        names.append(s.name);
    EXPECT_EQ(names, (QStringList{"\\ViewSet", "\\ViewSet\\Band\\Band0", "\\ViewSet\\Columns\\Grid1C",
                                  "\\ViewSet\\Columns\\Grid1B"}));
}
