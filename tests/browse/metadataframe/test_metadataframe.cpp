// The instance list's decisions without a window or a database: filters and query texts, query
// parameters, the objects that may be created at a place and where they go, the fields of a list layout,
// stepping through rows, the tool bar's separators and the schedule texts.

#include "browse/metadataframelogic.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "qel_common/util/econverterror.h"
#include "qstringprint.h"

#include <QAction>
#include <QDateTime>
#include <gtest/gtest.h>

using qv::data::FieldType;

namespace {

// Checks the instance list's pure logic with no window and no database: each test builds a
// TMetaDataFilter or plain inputs, calls one function and compares the result with literal SQL
// texts, captions, ids or visibility flags. filterOf is the shared starting point, always listing
// type 3 with folder type 1, and its parent picks the place: -1 means no folder, 0 the root, and a
// positive number a folder's instance id. Table cases carry a label passed to SCOPED_TRACE, so a
// failing row names itself. The expected strings are the exact query shapes the frame is held to.
TMetaDataFilter filterOf(int parent, bool duplicates, const QStringList &ids = {}, const QString &ext = {})
{
    TMetaDataFilter f;
    f.IdBaseType = 3;
    f.BTforBrowse = 1;
    f.CurrentParent.IdInstance = parent;
    // The place's own type is the folder type 1 at the root or in a folder, and 0 with no folder.
    // Later tests read it when choosing between the listed type 3 and the folder type 1.
    f.CurrentParent.IdBaseType = parent >= 0 ? 1 : 0;
    f.CurrentParent.Caption = QStringLiteral("Рубрика");
    f.ShowDuplicates = duplicates;
    f.InstanceIds = ids;
    f.ExtFilter = ext;
    return f;
}

// Matches instances not filed in any folder of their own type. It is expected at the root only
// while duplicates are hidden.
const QString notFiled = QStringLiteral("NOT EXISTS(SELECT 1 FROM vw_APP_TreeInstances t WHERE i.IdInstance = "
                                        "t.IdInstance AND t.IdBaseTypeDerived = i.idBaseType)");
// Matches instances filed directly under the folder whose id is bound as :IdInstance.
const QString inFolder = QStringLiteral("EXISTS(SELECT 1 FROM vw_APP_TreeInstances t WHERE t.IdInstance = "
                                        "i.IdInstance AND t.IdDerivedInstance = :IdInstance)");

} // namespace

TEST(MetaDataFilter, FilterAndQueryTextsByPlace)
{
    struct Case {
        const char *what;
        TMetaDataFilter filter;
        QString filterText;
        QString instanceSql;
        QString pageSql;
    };
    // With no id list every row gets ord -1, so ord imposes no order.
    const QString base = QStringLiteral("SELECT i.*, -1 AS ord FROM vw_APP_InterfaceInstances i");
    // With an id list, ord numbers the ids in list order: 9, 7, 8 become 0, 1, 2, so sorting by
    // ord restores the stored order.
    const QString baseOrd = QStringLiteral("SELECT i.*, CASE i.IdInstance WHEN 9 THEN 0 WHEN 7 THEN 1 WHEN 8 THEN 2 ELSE -1 END AS "
                                           "ord FROM vw_APP_InterfaceInstances i");
    // TypePageSql wraps the given per-type query as a derived table i and appends only the WHERE
    // clause, with no ord column.
    const QString page = QStringLiteral("SELECT * FROM (SELECT 1) i");
    // An extra filter on its own follows the type condition after " AND ", and after a folder
    // condition it follows " and ". An id list replaces the folder condition, as the folder 5 case
    // shows. The entry " 7" comes out as 7, so each entry is converted to a number rather than
    // pasted in.
    const Case cases[] = {
        {"no folder", filterOf(-1, false), QString(), base + " WHERE IdBaseType = :IdBaseType", page},
        {"no folder, extra", filterOf(-1, false, {}, "x = 1"), "x = 1", base + " WHERE IdBaseType = :IdBaseType AND x = 1",
         page + " WHERE x = 1"},
        {"root", filterOf(0, false), notFiled, base + " WHERE IdBaseType = :IdBaseType AND " + notFiled,
         page + " WHERE " + notFiled},
        {"root with duplicates", filterOf(0, true), QString(), base + " WHERE IdBaseType = :IdBaseType", page},
        {"folder", filterOf(5, false, {}, "x = 1"), inFolder + " and x = 1", base + " WHERE " + inFolder + " and x = 1",
         page + " WHERE " + inFolder + " and x = 1"},
        {"id list", filterOf(5, false, {"9", " 7", "8"}), "IdInstance IN (9,7,8)", baseOrd + " WHERE IdInstance IN (9,7,8)",
         page + " WHERE IdInstance IN (9,7,8)"},
        {"id list at no folder", filterOf(-1, false, {"4"}, "y"), "IdInstance IN (4) and y",
         "SELECT i.*, CASE i.IdInstance WHEN 4 THEN 0 ELSE -1 END AS ord FROM vw_APP_InterfaceInstances i WHERE "
         "IdInstance IN (4) and y", page + " WHERE IdInstance IN (4) and y"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.filter.BuildFilter(), c.filterText);
        EXPECT_EQ(c.filter.InstanceSql(QStringLiteral("vw_APP_InterfaceInstances")), c.instanceSql);
        EXPECT_EQ(c.filter.TypePageSql(QStringLiteral("SELECT 1")), c.pageSql);
        // The id list texts bind no parameters, so a parameter check is expected only when the
        // list is empty.
        EXPECT_EQ(c.filter.InstanceParamCheck(), c.filter.InstanceIds.isEmpty());
    }
}

TEST(MetaDataFilter, AnIdListEntryThatIsNoWholeNumberIsRefused)
{
    // Each entry must convert to a whole number in int range. SQL fragments, an empty string, a
    // fraction and 99999999999, which is past the 32-bit limit, all fail.
    for (const QString &hostile : {QStringLiteral("1) OR (1=1"), QStringLiteral("7; DROP TABLE x"), QStringLiteral(""),
                                   QStringLiteral("1.5"), QStringLiteral("99999999999")}) {
        SCOPED_TRACE(hostile.toStdString());
        // A valid "3" goes first, showing that one bad entry spoils the whole list.
        const TMetaDataFilter f = filterOf(-1, false, {QStringLiteral("3"), hostile});
        // Both builders must throw rather than return partial text.
        EXPECT_THROW(f.BuildFilter(), EConvertError);
        EXPECT_THROW(f.InstanceSql(QStringLiteral("v")), EConvertError);
    }
}

TEST(MetaDataFilter, QueryParametersFollowThePlaceAndReportChanges)
{
    struct Case {
        const char *what;
        int parent;
        int btForBrowse;
        bool hasBaseType;
        bool hasInstance;
        QVariant expectBaseType;
        QVariant expectInstance;
    };
    // With no folder, IdBaseType gets the listed type 3. At the root it gets BTforBrowse (1),
    // falling back to 3 when BTforBrowse is 0. In a folder IdBaseType is left alone and IdInstance
    // gets the folder id 5. A parameter the query lacks is skipped.
    const Case cases[] = {
        {"no folder: the listed type", -1, 1, true, false, 3, {}},
        {"root: the folder type", 0, 1, true, false, 1, {}},
        {"root without folder type", 0, 0, true, false, 3, {}},
        {"folder: its id", 5, 1, true, true, {}, 5},
        {"folder, no IdInstance parameter", 5, 1, true, false, {}, {}},
        {"no IdBaseType parameter", -1, 1, false, true, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TMetaDataFilter f = filterOf(c.parent, false);
        f.BTforBrowse = c.btForBrowse;
        qv::data::Parameters params;
        if (c.hasBaseType)
            params.add(QStringLiteral("IdBaseType"), FieldType::Integer);
        if (c.hasInstance)
            params.add(QStringLiteral("IdInstance"), FieldType::Integer);
        // ApplyQueryParams returns true only when it wrote at least one value.
        const bool expectChange = c.expectBaseType.isValid() || c.expectInstance.isValid();
        EXPECT_EQ(f.ApplyQueryParams(params), expectChange);
        if (c.expectBaseType.isValid()) {
            EXPECT_EQ(params.findParam(u"IdBaseType")->value().toInt(), c.expectBaseType.toInt());
        }
        if (c.expectInstance.isValid()) {
            EXPECT_EQ(params.findParam(u"IdInstance")->value().toInt(), c.expectInstance.toInt());
        }
        // Nothing changes the second time.
        EXPECT_FALSE(f.ApplyQueryParams(params));
    }
}

TEST(MetaDataFilter, CreateItemsByPlace)
{
    const QList<TCreateObjectRow> rows = {{QStringLiteral("Автор"), 2, 3, true, 7, QString()},
                                          {QStringLiteral("Статья"), 3, 2, false, 8, QString()}};
    struct Case {
        const char *what;
        TMetaDataFilter filter;
        bool readsRows;
        QStringList captions;
        int menuType;     // the parameter of the menu query
        int menuTypeOpen; // the same when the folder is open in this client
    };
    TMetaDataFilter readOnly = filterOf(-1, false);
    readOnly.ReadOnly = true;
    // With no folder, the listed type comes first under the passed caption, followed by every row.
    // At the root only the folder type is offered, under the place's caption. In a folder only the
    // rows are offered. An id list keeps just the listed type, and only outside a folder.
    // Read-only offers nothing. The menu query type is the folder type 1 in a folder, or 0 when
    // the folder is open here, and 3 otherwise.
    const Case cases[] = {
        {"no folder", filterOf(-1, false), true, {"Статьи", "Автор", "Статья"}, 3, 3},
        {"root", filterOf(0, false), false, {"Рубрика"}, 3, 3},
        {"folder", filterOf(5, false), true, {"Автор", "Статья"}, 1, 0},
        {"id list, no folder", filterOf(-1, false, {"4"}), false, {"Статьи"}, 3, 3},
        {"id list in a folder", filterOf(5, false, {"4"}), false, {}, 1, 0},
        {"read-only", readOnly, false, {}, 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.filter.UsesCreateMenuRows(), c.readsRows);
        const TCreateMenuItems items =
            c.filter.CreateObjectItems(QStringLiteral("Статьи"), 4, c.readsRows ? rows : QList<TCreateObjectRow>());
        QStringList captions;
        for (const TCreateMenuItem &i : items)
            captions << i.Caption;
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(c.filter.CreateMenuBaseType(false), c.menuType);
        EXPECT_EQ(c.filter.CreateMenuBaseType(true), c.menuTypeOpen);
    }
    // The items carry what they create.
    const TCreateMenuItems atRoot = filterOf(0, false).CreateObjectItems(QString(), 4, {});
    ASSERT_EQ(atRoot.size(), 1);
    EXPECT_EQ(atRoot[0].Item.IdBaseType, 1);
    EXPECT_EQ(atRoot[0].ImageIndex, 4);
    // The first item is the listed type with the passed image. Row items keep their own type,
    // attribute, direction and image (7).
    const TCreateMenuItems free = filterOf(-1, false).CreateObjectItems(QStringLiteral("Статьи"), 4, rows);
    ASSERT_EQ(free.size(), 3);
    EXPECT_EQ(free[0].Item.IdBaseType, 3);
    EXPECT_EQ(free[1].Item.IdBaseType, 2);
    EXPECT_EQ(free[1].Item.IdDerivedAttrib, 3);
    EXPECT_TRUE(free[1].Item.ExploreDirection);
    EXPECT_EQ(free[1].ImageIndex, 7);

    // One type linked to the place's type by two attributes: without a folder both rows would make the
    // same unlinked object and the menu offers it once; in a folder they link differently and carry the
    // attribute's name.
    const QList<TCreateObjectRow> twoLinks = {
        {QStringLiteral("Рукопись"), 9, 11, false, -1, QStringLiteral("Автор")},
        {QStringLiteral("Рукопись"), 9, 12, false, -1, QStringLiteral("Рецензент")},
        {QStringLiteral("Статья"), 3, 2, false, 8, QStringLiteral("Рубрика")}};
    // With no folder the two rows for type 9 collapse into one item without an attribute suffix,
    // and the place's caption leads the list.
    QStringList loose;
    for (const TCreateMenuItem &i : filterOf(-1, false).CreateObjectItems(QStringLiteral("Автор"), 4, twoLinks))
        loose << i.Caption;
    EXPECT_EQ(loose, (QStringList{QStringLiteral("Автор"), QStringLiteral("Рукопись"), QStringLiteral("Статья")}));
    QStringList filed;
    for (const TCreateMenuItem &i : filterOf(5, false).CreateObjectItems(QStringLiteral("Автор"), 4, twoLinks))
        filed << i.Caption;
    EXPECT_EQ(filed, (QStringList{QStringLiteral("Рукопись (Автор)"), QStringLiteral("Рукопись (Рецензент)"),
                                  QStringLiteral("Статья")}));
}

TEST(MetaDataFilter, AListQueryReadsTheLayoutFieldsItLacks)
{
    // INI-style text with CRLF line ends. Only [FIELDS] keys count, in their order, with
    // IdInstance left out; [CAPTIONS] adds nothing.
    const QString layout = QStringLiteral(
        "[FIELDS]\r\nLead=16\r\nInstanceName=1\r\nIdInstance=3\r\nOdd name=1\r\n[CAPTIONS]\r\nLead=Анонс\r\n");
    EXPECT_EQ(ListLayoutFieldNames(layout),
              (QStringList{QStringLiteral("Lead"), QStringLiteral("InstanceName"), QStringLiteral("Odd name")}));
    // Each store names the view and attribute id a field is read from. InstanceName has no view
    // and comes from the instance view, and "Bad" names no plain view.
    const QList<TListFieldStore> stores = {{QStringLiteral("InstanceName"), QString(), 0},
                                           {QStringLiteral("Lead"), QStringLiteral("vw_MD_DStoreText"), 8},
                                           {QStringLiteral("Odd name"), QStringLiteral("vw_MD_DStoreString"), 9},
                                           {QStringLiteral("Bad"), QStringLiteral("x; drop table y"), 10}};
    const QString query = QStringLiteral("SELECT i.IdInstance FROM vw_APP_InterfaceInstances i");
    struct Case {
        const char *what;
        QStringList missing;
        QString expected;
    };
    // Unknown fields and stores that are not view names add nothing, so the query comes back
    // unchanged. A match ignores case but aliases the column with the caller's spelling, as "lead"
    // shows. A name with a space is quoted. Any added column wraps the original query as derived
    // table i.
    const Case cases[] = {
        {"nothing missing", {}, query},
        {"an unknown field", {QStringLiteral("Unknown")}, query},
        {"a store that is no view name", {QStringLiteral("Bad")}, query},
        {"an attribute, matched without regard to case",
         {QStringLiteral("lead")},
         QStringLiteral(
             "SELECT i.*, (SELECT s.AttribValue FROM vw_MD_DStoreText s WHERE s.IdInstance = i.IdInstance AND "
             "s.IdBaseAttrib = 8) AS lead FROM (") +
             query + QStringLiteral(") i")},
        {"the name and a quoted attribute",
         {QStringLiteral("InstanceName"), QStringLiteral("Odd name")},
         QStringLiteral("SELECT i.*, (SELECT n.InstanceName FROM vw_APP_InterfaceInstances n WHERE n.IdInstance = "
                        "i.IdInstance) AS InstanceName, (SELECT s.AttribValue FROM vw_MD_DStoreString s WHERE "
                        "s.IdInstance = i.IdInstance AND s.IdBaseAttrib = 9) AS \"Odd name\" FROM (") +
             query + QStringLiteral(") i")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ListQueryWithFields(query, c.missing, stores), c.expected);
    }
}

TEST(MetaDataFilter, NewObjectPlaceByItemAndPlace)
{
    struct Case {
        const char *what;
        int parent;
        TInsertedItem item;
        int type;
        int holder;
    };
    // The arguments after the item are the listed type 3 and the current row 7. A plain item
    // yields its own type, held by the folder id, or 0 at the root or with no folder. A creation
    // through the parent yields type 3 held by current row 7 with no folder, or the folder type 1
    // held by the folder (5) or the root (0).
    const Case cases[] = {
        {"plain, no folder", -1, {3, 0, false}, 3, 0},
        {"plain, root", 0, {1, 0, false}, 1, 0},
        {"plain, folder", 5, {3, 2, false}, 3, 5},
        {"through the parent, no folder: the current row", -1, {2, 3, true}, 3, 7},
        {"through the parent, folder", 5, {2, 3, true}, 1, 5},
        {"through the parent, root", 0, {2, 3, true}, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starting at -9 shows that every case writes both outputs.
        int type = -9, holder = -9;
        filterOf(c.parent, false).NewObjectPlace(c.item, 3, 7, type, holder);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(holder, c.holder);
    }
}

TEST(InstanceTreeSqlTexts, ChildAndTopQueries)
{
    // With an empty extra filter only the folder condition remains, and rows are ordered by type
    // name, then instance name.
    EXPECT_EQ(InstanceTreeSql::ChildSql(QString()),
              "SELECT * FROM vw_APP_InterfaceInstances i WHERE EXISTS(SELECT 1 FROM vw_APP_TreeInstances t WHERE "
              "t.IdInstance = i.IdInstance AND t.IdDerivedInstance = :IdInstance) ORDER BY i.BaseTypeName, i.InstanceName");
    // TopSql(filter, true) keeps only the type parameter plus the filter, in parentheses and
    // followed by CRLF. With false it also adds the not-filed condition on alias i, as the next
    // call shows.
    EXPECT_EQ(InstanceTreeSql::TopSql(QStringLiteral("IdBaseType = 1"), true),
              "SELECT * FROM vw_APP_InterfaceInstances WHERE idBaseType = :idBaseType  AND (IdBaseType = 1)\r\n ORDER "
              "BY BaseTypeName, InstanceName");
    EXPECT_EQ(InstanceTreeSql::TopSql(QString(), false),
              "SELECT * FROM vw_APP_InterfaceInstances i WHERE i.idBaseType = :idBaseType AND NOT EXISTS(SELECT 1 FROM "
              "vw_APP_TreeInstances t WHERE i.IdInstance = t.IdInstance AND t.IdBaseTypeDerived = i.idBaseType)  ORDER "
              "BY BaseTypeName, InstanceName");
    // A non-empty filter is inserted in parentheses just before ORDER BY.
    EXPECT_TRUE(InstanceTreeSql::ChildSql(QStringLiteral("a")).contains(" AND (a)\r\n ORDER BY"));
}

TEST(ListLayoutFields, FieldsKindsAndColumnNames)
{
    // Covers every branch: a lowercase idinstance, a [FORMAT] entry for a field with no format
    // use, a format for a missing field, an unknown type code and a non-numeric one, and a ViewSet
    // section that must not be read as a field.
    const QString layout = QStringLiteral(
        "[FIELDS]\r\nInstanceName=1\r\nIsCheckedOut=3\r\nBirth Date=11\r\nPhoto=15\r\nFee=8\r\nFeatured=5\r\n"
        "GeneratorStatus=3\r\nidinstance=3\r\nCheckedOut=1\r\nOdd=999\r\nText=x\r\n"
        "[CAPTIONS]\r\nInstanceName=ФИО\r\nPhoto=Фото\r\n"
        "[FORMAT]\r\nBirth Date=dd.mm.yyyy\r\nPhoto=graphic\r\nFee=0.00\r\nInstanceName=0.00\r\nMissing=1\r\n"
        "[\\ViewSet\\Columns\\Grid2Photo]\r\nWidth=120\r\n");
    const QList<TListFieldDef> defs = ReadListLayoutFields(layout);
    struct Expect {
        const char *name;
        FieldType type;
        int size;
        bool visible;
        const char *label;
        const char *format;
        bool graphic;
        TListColumnKind kind;
    };
    // IdInstance always comes first and is labelled Код, even though the layout spells it
    // idinstance. CheckedOut is moved to second place and hidden; the rest keep layout order.
    // Codes 999 and "x" fall back to a string of 8000. Photo's "graphic" sets the Graphic flag,
    // not DisplayFormat. InstanceName, a string, drops its "0.00".
    const Expect expected[] = {
        {"IdInstance", FieldType::Integer, 0, true, "Код", "", false, TListColumnKind::Default},
        {"CheckedOut", FieldType::String, 8000, false, "Кем заблокирован", "", false, TListColumnKind::Default},
        {"InstanceName", FieldType::String, 8000, true, "ФИО", "", false, TListColumnKind::Default},
        {"IsCheckedOut", FieldType::Integer, 0, true, "IsCheckedOut", "", false, TListColumnKind::CheckedOut},
        {"Birth Date", FieldType::DateTime, 0, true, "Birth Date", "dd.mm.yyyy", false, TListColumnKind::Default},
        {"Photo", FieldType::Blob, 0, true, "Фото", "", true, TListColumnKind::Graphic},
        {"Fee", FieldType::BCD, 0, true, "Fee", "0.00", false, TListColumnKind::Default},
        {"Featured", FieldType::Boolean, 0, true, "Featured", "", false, TListColumnKind::Check},
        {"GeneratorStatus", FieldType::Integer, 0, true, "GeneratorStatus", "", false, TListColumnKind::Status},
        {"Odd", FieldType::String, 8000, true, "Odd", "", false, TListColumnKind::Default},
        {"Text", FieldType::String, 8000, true, "Text", "", false, TListColumnKind::Default},
    };
    // Eleven fields: ten from the layout after the duplicate id entry is merged, plus IdInstance.
    ASSERT_EQ(defs.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expect &e = expected[i];
        const TListFieldDef &d = defs[static_cast<int>(i)];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(d.Name, QString::fromUtf8(e.name));
        EXPECT_EQ(d.Type, e.type);
        EXPECT_EQ(d.Size, e.size);
        EXPECT_EQ(d.Visible, e.visible);
        EXPECT_EQ(d.Label, QString::fromUtf8(e.label));
        EXPECT_EQ(d.DisplayFormat, QString::fromUtf8(e.format));
        EXPECT_EQ(d.Graphic, e.graphic);
        EXPECT_EQ(ListColumnKind(d), e.kind);
    }
    // The name is "Grid", then the page number, then the field name with every character other
    // than a letter or digit turned into "_": 2 and "Birth Date" give Grid2Birth_Date.
    EXPECT_EQ(ListColumnName(2, QStringLiteral("Birth Date")), "Grid2Birth_Date");
    EXPECT_EQ(ListColumnName(12, QStringLiteral("a.b c")), "Grid12a_b_c");
    // Without FIELDS only the id.
    EXPECT_EQ(ReadListLayoutFields(QString()).size(), 1);
}

TEST(ListStepping, NextRowsAndCardNavigation)
{
    // Rows 0..5; selected {1, 3, 4}; open in this client {2, 4}.
    const QSet<int> selected = {1, 3, 4};
    const QSet<int> open = {2, 4};
    auto isSelected = [&](int r) { return selected.contains(r); };
    auto isOpen = [&](int r) { return open.contains(r); };
    struct Case {
        int from;
        bool backward;
        bool selectedOnly;
        int expect;
    };
    // Without selectedOnly the answer is the adjacent row, or -1 past either end (5 forward, 0
    // backward). With it, the search skips to the next selected row: 1 forward gives 3, 4 backward
    // gives 3, and 4 forward finds none.
    for (const Case &c : {Case{0, false, false, 1}, Case{5, false, false, -1}, Case{0, true, false, -1},
                          Case{1, false, true, 3}, Case{4, true, true, 3}, Case{4, false, true, -1}}) {
        SCOPED_TRACE(testing::Message() << c.from << c.backward << c.selectedOnly);
        EXPECT_EQ(FindNextListNode(c.from, c.backward, c.selectedOnly, 6, isSelected), c.expect);
    }
    struct Nav {
        int focused;
        bool backward;
        int selectedCount;
        int expect;
    };
    // Several selected: only among them, skipping open ones; one selected: any row not open.
    for (const Nav &n : {Nav{1, false, 3, 3}, Nav{3, false, 3, -1}, Nav{3, true, 3, 1}, Nav{1, false, 1, 3},
                         Nav{5, true, 1, 3}, Nav{0, true, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << n.focused << n.backward << n.selectedCount);
        // With 3 selected: from 1 forward gives 3; from 3 forward, 4 is selected but open, so -1;
        // from 3 backward gives 1. With 1 selected: from 1 forward skips open 2 and gives 3; from
        // 5 backward skips open 4 and gives 3. With nothing selected the result is -1.
        EXPECT_EQ(NavigateTarget(n.focused, n.backward, 6, n.selectedCount, isSelected, isOpen), n.expect);
    }
}

TEST(MetaDataBar, ASeparatorAfterAnotherVisibleOneIsHidden)
{
    // Every action is parented to owner, so all are deleted when the test ends.
    QObject owner;
    auto sep = [&] {
        auto *a = new QAction(&owner);
        a->setSeparator(true);
        return a;
    };
    auto act = [&](bool visible) {
        auto *a = new QAction(QStringLiteral("a"), &owner);
        a->setVisible(visible);
        return a;
    };
    QAction *s1 = sep(), *s2 = sep(), *s3 = sep(), *s4 = sep();
    QAction *a1 = act(true), *hidden = act(false), *a2 = act(true);
    // s1 follows visible a1 and stays. The hidden action does not count, so s2 directly follows
    // visible s1 and is hidden. s3 follows a2; s4 follows s3 and is hidden.
    HideDoubledSeparators({a1, s1, hidden, s2, a2, s3, s4});
    EXPECT_TRUE(s1->isVisible());
    EXPECT_FALSE(s2->isVisible());
    EXPECT_TRUE(s3->isVisible());
    EXPECT_FALSE(s4->isVisible());
}

TEST(ScheduleTexts, CaptionAndRemoveQuestion)
{
    const QDateTime at(QDate(2024, 3, 1), QTime(6, 5));
    const QString caption = ScheduleCaption(at, QStringLiteral("Утренний выпуск"));
    // The month's abbreviation depends on the locale, so only the two-digit day at the start and
    // the year, time and title at the end are checked.
    EXPECT_TRUE(caption.startsWith(QStringLiteral("01 "))) << caption.toStdString();
    EXPECT_TRUE(caption.endsWith(QStringLiteral(". 2024 06:05 - Утренний выпуск"))) << caption.toStdString();
    // An empty title also drops the " - " joiner.
    EXPECT_EQ(ScheduleCaption(at, QString()).count(u'-'), 0);
    // The caption is quoted, the id goes in brackets, and the time text is copied verbatim.
    EXPECT_EQ(ScheduleRemoveQuestion(QStringLiteral("Статья"), 7, QStringLiteral("01 мар. 2024 06:00")),
              QStringLiteral("Удалить объект \"Статья\" [7] из списка отложенной публикации 01 мар. 2024 06:00?"));
}
