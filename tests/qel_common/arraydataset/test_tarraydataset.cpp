/*
 * Tests TArrayDataSet, a data set whose records are the rows of a shared array of variant lists
 * that OnGetArray supplies on open. With cached updates off, posts write into that array at once.
 * With cached updates on, changes wait until ApplyUpdates passes each one to OnApplyRecord. The
 * fixture declares id and name fields and keeps the array in a shared pointer, so tests can
 * inspect it directly. It also logs each applied change as its reason and name. The tests cover
 * type registration, value positions, nulls, search, the cursor, inserts, deletes, moves, refresh,
 * failed applies and the blob stream.
 */
#include "qel_common/arraydataset/tarrayblobstream.h"
#include "qel_common/arraydataset/tarraydataset.h"
#include "qel_common/data/datasetroutines.h"

#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"

#include <QDate>

#include <gtest/gtest.h>

#include <memory>

using namespace qv::data;

namespace {

// Shorthand for the null variant the data set gives for missing and null values.
QVariant Null()
{
    return qv::nullVariant();
}

// The message of the exception that f throws ("" when it throws none).
template <typename F> QString messageOf(F &&f)
{
    // Only qv::Exception is caught, so any other exception still fails the test; an empty result
    // means f returned normally.
    try {
        f();
    } catch (const qv::Exception &e) {
        return e.message();
    }
    return QString();
}

// A data set over an array of rows (id, name), with its fields declared before it opens.
class ArrayDataSetTest : public ::testing::Test {
protected:
    // The array type is registered once for the whole suite; SetUp then names it on each fresh
    // data set so the data set can open.
    static void SetUpTestSuite() { RegisterArrayType(ArrayOfVarinatArrayType()); }

    void SetUp() override
    {
        ds.setObjectName(QStringLiteral("dsForum"));
        ds.setArrayTypeName(QStringLiteral("ArrayOfVarinatArray"));
        // Hands out whatever array rows points to at the time of the call, so replacing rows
        // afterwards does not touch an array the data set already holds.
        ds.OnGetArray = [this](TArrayDataSet *) { return rows; };
        // Each applied change is logged as its reason and the row's second value (just the reason
        // and a space for an empty row). Then onApply runs, which may replace the value or throw.
        ds.OnApplyRecord = [this](TArrayDataSet *, QVariant &value, TUpdateReason reason) {
            const QVariantList row = value.toList();
            const QString what = reason == urInsert   ? QStringLiteral("insert")
                                 : reason == urUpdate ? QStringLiteral("update")
                                                      : QStringLiteral("delete");
            applied << what + u' ' + (row.isEmpty() ? QString() : row.value(1).toString());
            if (onApply)
                onApply(value, reason);
        };
    }

    // Fields are created only when the data set has none, so fields a test declared beforehand are
    // kept. Cached mode is set before open, because changing it on an open data set closes it.
    void openWith(const TVariantRows &array, bool cached = false)
    {
        *rows = array;
        if (ds.fieldCount() == 0) {
            new Field(&ds, QStringLiteral("id"), FieldType::Integer);
            new Field(&ds, QStringLiteral("name"), FieldType::String, 40);
        }
        ds.setCachedUpdates(cached);
        ds.open();
    }

    // The names held by the array, in its order.
    QStringList arrayNames() const
    {
        QStringList names;
        for (const QVariantList &row : *rows)
            names << row.value(1).toString();
        return names;
    }

    // The names of the records, in record order.
    QStringList recordNames() const
    {
        QStringList names;
        for (int i = 1; i <= ds.recordCount(); ++i)
            names << ds.GetFieldValueAt(QStringLiteral("name"), i).toString();
        return names;
    }

    Field *f(const char *name) { return ds.fieldByName(QString::fromUtf8(name)); }

    // Shared between the test and the data set; while open, the data set holds its own reference,
    // as the use_count check in the settings test shows.
    std::shared_ptr<TVariantRows> rows = std::make_shared<TVariantRows>();
    TArrayDataSet ds;
    QStringList applied;
    std::function<void(QVariant &, TUpdateReason)> onApply;
};

// Three rows of id and name used by most tests.
const TVariantRows Forum = {{1, QStringLiteral("Анна")}, {2, QStringLiteral("Борис")}, {3, QStringLiteral("Вера")}};

} // namespace

// ---- types, binding, value positions ------------------------------------------------------------------

TEST(ArrayTypes, RegistrationAndBindingErrorsKeepTheirTexts)
{
    // The descriptions are static because registration keeps their addresses, as FindArrayType
    // returning &noElement shows.
    static const TArrayTypeInfo variant{QStringLiteral("Variant"), TArrayTypeKind::Variant, nullptr};
    static const TArrayTypeInfo point{QStringLiteral("TPoint"), TArrayTypeKind::Record, nullptr};
    static const TArrayTypeInfo unnamed{QString(), TArrayTypeKind::DynArray, &variant};
    static const TArrayTypeInfo noElement{QStringLiteral("TNoElements"), TArrayTypeKind::DynArray, nullptr};
    static const TArrayTypeInfo bareRow{QStringLiteral("TBareRow"), TArrayTypeKind::DynArray, nullptr};
    static const TArrayTypeInfo noNested{QStringLiteral("TNoNested"), TArrayTypeKind::DynArray, &bareRow};
    static const TArrayTypeInfo object{QStringLiteral("TPost"), TArrayTypeKind::Class, nullptr};
    static const TArrayTypeInfo objects{QStringLiteral("TPosts"), TArrayTypeKind::DynArray, &object};
    static const TArrayTypeInfo intRow{QStringLiteral("TIntRow"), TArrayTypeKind::DynArray, &point};
    static const TArrayTypeInfo intRows{QStringLiteral("TIntRows"), TArrayTypeKind::DynArray, &intRow};

    RegisterArrayType(nullptr); // does nothing
    // noElement is registered twice, and the repeat does not throw.
    for (const TArrayTypeInfo *t : {&noElement, &noNested, &objects, &intRows, &noElement})
        RegisterArrayType(t);
    EXPECT_EQ(FindArrayType(QStringLiteral("TNoElements")), &noElement);
    // Lookup by name is case sensitive.
    EXPECT_EQ(FindArrayType(QStringLiteral("tnoelements")), nullptr);

    TArrayDataSet ds;
    struct Case {
        const char *what;
        std::function<void()> call;
        QString message;
    };
    // Only named dynamic arrays can be registered. Binding checks the element type, and for an
    // element that is itself an array, that array's element type too. Class elements and rows of
    // records are refused. Each failure throws the Russian message listed.
    const Case cases[] = {
        {"a record type", [] { RegisterArrayType(&point); },
         QStringLiteral("Невозможно зарегистрировать тип TPoint как массив")},
        {"an unnamed array", [] { RegisterArrayType(&unnamed); },
         QStringLiteral("Невозможно зарегистрировать тип  как массив")},
        {"an unregistered name", [&] { ds.setArrayTypeName(QStringLiteral("TNothing")); },
         QStringLiteral("Незарегистрированный тип массива TNothing")},
        {"no element type", [&] { ds.setArrayTypeName(QStringLiteral("TNoElements")); },
         QStringLiteral("Неизвестный тип элементов массива")},
        {"no nested element type", [&] { ds.setArrayTypeName(QStringLiteral("TNoNested")); },
         QStringLiteral("Неизвестный тип элементов вложенного массива")},
        {"object elements", [&] { ds.setArrayTypeName(QStringLiteral("TPosts")); },
         QStringLiteral("Тип элементов массива TPost не поддерживается")},
        {"rows of records", [&] { ds.setArrayTypeName(QStringLiteral("TIntRows")); },
         QStringLiteral("Тип элементов массива TIntRow не поддерживается")},
        {"opening without a type", [&] { ds.open(); }, QStringLiteral("Не указан тип элементов массива")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(messageOf(c.call), c.message);
    }
    // A failed binding leaves the type name empty and the data set closed.
    EXPECT_TRUE(ds.ArrayTypeName().isEmpty());
    EXPECT_FALSE(ds.active());

    // A field type that the rows cannot carry fails the open with its type's name.
    RegisterArrayType(ArrayOfVarinatArrayType());
    ds.setArrayTypeName(QStringLiteral("ArrayOfVarinatArray"));
    EXPECT_EQ(ds.ArrayTypeName(), QStringLiteral("ArrayOfVarinatArray"));
    new Field(&ds, QStringLiteral("id"), FieldType::Integer);
    Field *nested = new Field(&ds, QStringLiteral("posts"), FieldType::DataSet);
    // The check happens on open, not when the field is created; removing the field lets the same
    // data set open.
    EXPECT_EQ(messageOf([&] { ds.open(); }), QStringLiteral("Тип поля 'ftDataSet' не поддерживается"));
    delete nested;
    ds.open();
    EXPECT_TRUE(ds.active());
    ds.setArrayTypeName(QString());
    EXPECT_TRUE(ds.ArrayTypeName().isEmpty());
}

TEST_F(ArrayDataSetTest, ValuePositionsSkipCalculatedFields)
{
    new Field(&ds, QStringLiteral("id"), FieldType::Integer);
    Field *title = new Field(&ds, QStringLiteral("title"), FieldType::String, 20, FieldKind::Calculated);
    new Field(&ds, QStringLiteral("published"), FieldType::Boolean);
    ds.OnCalcFields = [](DataSet *d) {
        d->fieldByName(u"title")->setValue(QStringLiteral("№%1").arg(d->fieldByName(u"id")->asInteger()));
    };
    openWith({{5, true}, {6, false}});

    // Calculated fields take no slot in the row, so published sits at position 1 behind id, while
    // title reports its own field index, 1.
    EXPECT_EQ(ds.GetFieldValueIndex(f("id")), 0);
    EXPECT_EQ(ds.GetFieldValueIndex(title), 1); // its own index
    EXPECT_EQ(ds.GetFieldValueIndex(f("published")), 1);
    EXPECT_EQ(f("published")->value(), QVariant(true));
    EXPECT_EQ(ds.GetFieldValueAt(QStringLiteral("published"), 2), QVariant(false));
    EXPECT_EQ(ds.GetFieldValueAt(QStringLiteral("title"), 2), QVariant(QStringLiteral("№6")));
    // Record numbers outside 1 to recordCount, here 3 of two records and 0, read as null instead
    // of throwing.
    EXPECT_EQ(ds.GetFieldValueAt(QStringLiteral("id"), 3), Null());
    EXPECT_EQ(ds.GetFieldValueAt(QStringLiteral("id"), 0), Null());

    // A field beyond the positions of the open: the data set's name followed by the field's.
    Field *late = new Field(&ds, QStringLiteral("late"), FieldType::Integer);
    EXPECT_EQ(messageOf([&] { ds.GetFieldValueIndex(late); }), QStringLiteral("dsForumlate"));

    // A written row has one slot per data field, at the fields' positions.
    ds.close();
    delete late;
    ds.open();
    ds.append();
    f("id")->setValue(7);
    f("published")->setValue(true);
    ds.post();
    EXPECT_EQ(rows->last(), (QVariantList{7, true}));
}

TEST_F(ArrayDataSetTest, ShortRowsReadNullAndAreLengthenedOnWrite)
{
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "direct");
        ds.close();
        // One row shorter than the fields and one empty row; the missing slots read as null.
        openWith({{1}, {}}, cached);
        EXPECT_EQ(f("id")->value(), QVariant(1));
        EXPECT_EQ(f("name")->value(), Null());
        ds.next();
        EXPECT_EQ(f("id")->value(), Null());

        ds.first();
        ds.edit();
        f("name")->setValue(QStringLiteral("Анна"));
        ds.post();
        ds.next();
        ds.edit();
        f("id")->setValue(2);
        ds.post();
        // In cached mode the posts leave the array untouched until ApplyUpdates.
        if (cached) {
            EXPECT_EQ(*rows, (TVariantRows{{1}, {}}));
            ds.ApplyUpdates();
        }
        // A write lengthens a row to the number of data fields and fills untouched slots with
        // null, as the second row {2, null} shows.
        EXPECT_EQ(*rows, (TVariantRows{{1, QStringLiteral("Анна")}, {2, Null()}}));
    }
}

TEST_F(ArrayDataSetTest, NullValuesDecideWhichPostedValuesBecomeNull)
{
    new Field(&ds, QStringLiteral("text"), FieldType::String, 20);
    new Field(&ds, QStringLiteral("count"), FieldType::Integer);
    new Field(&ds, QStringLiteral("share"), FieldType::Float);
    new Field(&ds, QStringLiteral("day"), FieldType::Date);
    // An empty string, an integer zero and the date 1899-12-30 are the values the flags can turn
    // into null; nvZero covers both the zero and this date, and 0.3 is never made null.
    const QVariantList posted{QString(""), 0, 0.3, QDate(1899, 12, 30)};
    struct Case {
        const char *what;
        TNullValues set;
        QVariantList stored;
    };
    const Case cases[] = {
        {"both (the default)", TNullValues(nvZero) | nvEmptyString, {Null(), Null(), 0.3, Null()}},
        {"empty strings", nvEmptyString, {Null(), 0, 0.3, QDate(1899, 12, 30)}},
        {"zeros", nvZero, {QString(""), Null(), 0.3, Null()}},
        {"none", TNullValues(), {QString(""), 0, 0.3, QDate(1899, 12, 30)}},
    };
    // Both flags are on by default.
    EXPECT_EQ(ds.NullValues(), TNullValues(nvZero) | nvEmptyString);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ds.close();
        rows->clear();
        ds.setNullValues(c.set);
        ds.open();
        ds.append();
        for (int i = 0; i < 4; ++i)
            ds.field(i)->setValue(posted[i]);
        ds.post();
        ASSERT_EQ(rows->size(), 1);
        EXPECT_EQ(rows->first(), c.stored);
        // The record shows the stored values after the post, so the conversion to null is visible
        // in the fields too.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ds.field(i)->value(), c.stored[i]) << i;
    }
}

// ---- search ---------------------------------------------------------------------------------------------

TEST_F(ArrayDataSetTest, LookupGivesTheRecordNumberOrNull)
{
    openWith(Forum);
    ds.last();
    // With no result fields lookup returns the matching record's number; with result fields it
    // returns their values.
    EXPECT_EQ(ds.lookup(QStringLiteral("id"), 2, QString()), QVariant(2));
    EXPECT_EQ(ds.lookup(QStringLiteral("id"), 2, QStringLiteral("name")), QVariant(QStringLiteral("Борис")));
    // Several key fields are separated by ';' and take a list of keys in the same order.
    EXPECT_EQ(ds.lookup(QStringLiteral("id;name"), QVariantList{3, QStringLiteral("Вера")}, QString()), QVariant(3));
    EXPECT_EQ(ds.lookup(QStringLiteral("id"), 9, QString()), Null());
    // A key that cannot convert to the field's type simply matches nothing.
    EXPECT_EQ(ds.lookup(QStringLiteral("id"), QStringLiteral("не число"), QString()), Null());
    EXPECT_EQ(ds.recNo(), 3); // never moves

    // The common routine finds through the same search.
    EXPECT_TRUE(LocateFieldValue(&ds, QStringLiteral("name"), QStringLiteral("Борис")));
    EXPECT_EQ(ds.recNo(), 2);
}

TEST_F(ArrayDataSetTest, LocateTestsTheCurrentRecordFirstUnlessLocateFromFirst)
{
    openWith({{1, QStringLiteral("Иван")}, {2, QStringLiteral("иван")}, {3, QStringLiteral("Иванов")}, {4, Null()}});
    const LocateOptions ci = LocateOption::CaseInsensitive;
    const LocateOptions partial = LocateOption::PartialKey;
    struct Case {
        const char *what;
        QString field;
        QVariant key;
        LocateOptions options;
        bool fromFirst;
        int current;
        int found; // record number, 0 for not found
    };
    // With LocateFromFirst off, the current record is tested before the search from the start, so
    // a matching current record wins even when an earlier one also matches. With it on, the first
    // match in record order is taken. For example, ИВАН case-insensitive from record 2 finds 2
    // with it off and 1 with it on.
    const Case cases[] = {
        {"exact, the current record wins", "name", QStringLiteral("иван"), {}, false, 2, 2},
        {"exact, case counts", "name", QStringLiteral("иван"), {}, false, 1, 2},
        {"case-insensitive, current first", "name", QStringLiteral("ИВАН"), ci, false, 2, 2},
        {"case-insensitive, from the first", "name", QStringLiteral("ИВАН"), ci, true, 2, 1},
        {"partial and case-insensitive, current first", "name", QStringLiteral("ИВАН"), ci | partial, false, 3, 3},
        {"partial and case-insensitive, from the first", "name", QStringLiteral("ИВАН"), ci | partial, true, 3, 1},
        {"partial, case counts", "name", QStringLiteral("Иванов"), partial, false, 1, 3},
        {"a longer key is no prefix", "name", QStringLiteral("Иваново"), ci | partial, false, 1, 0},
        {"no match", "name", QStringLiteral("Пётр"), ci, false, 1, 0},
        {"a number", "id", 3, {}, false, 1, 3},
        {"0 counts as null, and every id is set", "id", 0, {}, false, 1, 0},
        {"the empty text finds the null name", "name", QString(), {}, false, 1, 4},
        {"a key that does not convert", "id", QStringLiteral("x"), {}, false, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ds.setLocateFromFirst(c.fromFirst);
        ds.setRecNo(c.current);
        // A failed locate leaves the cursor where it was.
        EXPECT_EQ(ds.locate(c.field, c.key, c.options), c.found > 0);
        EXPECT_EQ(ds.recNo(), c.found > 0 ? c.found : c.current);
    }
    // A null id: 0 and Null both count as null, so they match each other.
    ds.append();
    f("name")->setValue(QStringLiteral("Без номера"));
    ds.post();
    ds.first();
    // The appended record 5 is the only one with a null id, so key 0 finds it.
    EXPECT_TRUE(ds.locate(QStringLiteral("id"), 0));
    EXPECT_EQ(ds.recNo(), 5);
}

// ---- cursor, deletion, moves ----------------------------------------------------------------------------

TEST_F(ArrayDataSetTest, RecNoAndRecordCountFollowTheState)
{
    // A closed data set reports -1 records.
    EXPECT_EQ(ds.recordCount(), -1);
    openWith(Forum);
    EXPECT_EQ(ds.recordCount(), 3);
    ds.setRecNo(2);
    EXPECT_EQ(ds.recNo(), 2);
    ds.insert();
    // While inserting, recNo is 0; cancel returns to the record that was current.
    EXPECT_EQ(ds.recNo(), 0);
    ds.cancel();
    EXPECT_EQ(ds.recNo(), 2);

    const DataSet::Bookmark second = ds.bookmark();
    ds.first();
    ds.gotoBookmark(second);
    EXPECT_EQ(f("name")->asString(), QStringLiteral("Борис"));
    // An unknown bookmark throws with this message.
    EXPECT_EQ(messageOf([&] { ds.gotoBookmark(77); }), QStringLiteral("Bookmark not found"));
}

TEST_F(ArrayDataSetTest, DirectInsertsGoBeforeTheCurrentElementAndEditsNeedEditMode)
{
    openWith(Forum);
    // Setting a field in browse state throws; edit or insert must come first.
    EXPECT_EQ(messageOf([&] { f("name")->setValue(QStringLiteral("x")); }),
              QStringLiteral("Набор данных (Dataset) не в режиме редактирования или вставки"));
    ds.setRecNo(2);
    ds.insert();
    f("id")->setValue(9);
    f("name")->setValue(QStringLiteral("Между"));
    // The new element goes before the current one in the array and takes the current record
    // number, so Между is record 2 and Борис moves to 3.
    ds.post();
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(arrayNames(), (QStringList{"Анна", "Между", "Борис", "Вера"}));
    // In direct mode the record order follows the array.
    EXPECT_EQ(recordNames(), arrayNames());
    ds.last();
    ds.insert(); // before the last record
    f("name")->setValue(QStringLiteral("Предпоследний"));
    ds.post();
    EXPECT_EQ(arrayNames(), (QStringList{"Анна", "Между", "Борис", "Предпоследний", "Вера"}));
}

TEST_F(ArrayDataSetTest, DeletingTheOnlyAndTheLastRecord)
{
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "direct");
        ds.close();
        openWith({{1, QStringLiteral("один")}}, cached);
        ds.deleteRecord();
        // Deleting the only record leaves recNo 0 and recordset position -1; in cached mode the
        // row stays in the array until the deletion is applied.
        EXPECT_EQ(ds.recordCount(), 0);
        EXPECT_EQ(ds.recNo(), 0);
        EXPECT_TRUE(ds.isEmpty());
        EXPECT_EQ(ds.recordset().position(), -1);
        EXPECT_EQ(rows->size(), cached ? 1 : 0);

        ds.close();
        openWith(Forum, cached);
        ds.last();
        ds.deleteRecord();
        // After deleting the last record, the cursor falls back to the new last one, record 2.
        EXPECT_EQ(ds.recNo(), 2);
        EXPECT_EQ(f("name")->asString(), QStringLiteral("Борис"));
        EXPECT_EQ(arrayNames().size(), cached ? 3 : 2);
    }
}

TEST_F(ArrayDataSetTest, MoveRecordInBothModes)
{
    const TVariantRows four = {
        {1, QStringLiteral("A")}, {2, QStringLiteral("B")}, {3, QStringLiteral("C")}, {4, QStringLiteral("D")}};
    struct Case {
        bool cached;
        int from, to;
        QStringList records;
        QStringList array;
    };
    // from and to are record numbers, and a to beyond the end, like 9 of four, puts the record
    // last. A cached move reorders only the records and leaves the array as it was.
    const Case cases[] = {
        {false, 1, 3, {"B", "C", "A", "D"}, {"B", "C", "A", "D"}},
        {false, 4, 1, {"D", "A", "B", "C"}, {"D", "A", "B", "C"}},
        {false, 2, 9, {"A", "C", "D", "B"}, {"A", "C", "D", "B"}},
        {true, 1, 3, {"B", "C", "A", "D"}, {"A", "B", "C", "D"}},
        {true, 4, 1, {"D", "A", "B", "C"}, {"A", "B", "C", "D"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2->%3").arg(c.cached ? "cached" : "direct").arg(c.from).arg(c.to).toStdString());
        ds.close();
        openWith(four, c.cached);
        ds.setRecNo(c.from);
        const DataSet::Bookmark id = ds.bookmark();
        ds.setRecNo(2);
        ds.MoveRecord(c.from, c.to);
        EXPECT_EQ(ds.recNo(), 2); // the cursor keeps its place
        EXPECT_EQ(recordNames(), c.records);
        EXPECT_EQ(arrayNames(), c.array);
        // Neither mode leaves a pending change behind, so a cached move alone never reaches the
        // array.
        EXPECT_FALSE(ds.UpdatesPending());
        // A cached move keeps the record's id; a direct one makes the record anew.
        EXPECT_EQ(ds.bookmarkValid(id), c.cached);
    }
    // The loop ended with four records, so from 5 names no record.
    EXPECT_EQ(messageOf([&] { ds.MoveRecord(5, 1); }), QStringLiteral("No Records"));
}

TEST_F(ArrayDataSetTest, AppendedRowsGoStraightIntoTheArray)
{
    openWith(Forum, true);
    ds.setRecNo(2);
    ds.edit();
    f("name")->setValue(QStringLiteral("Борис Б."));
    // Even in cached mode the new rows go straight into the array and leave no pending change;
    // only the edit posted first stays cached.
    ds.AppendRows({{4, QStringLiteral("Галина")}, {5, QStringLiteral("Дмитрий")}}); // posts the edit first
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(arrayNames(), (QStringList{"Анна", "Борис", "Вера", "Галина", "Дмитрий"}));
    ds.ApplyUpdates();
    EXPECT_EQ(applied, QStringList{QStringLiteral("update Борис Б.")});
    EXPECT_EQ(arrayNames(), (QStringList{"Анна", "Борис Б.", "Вера", "Галина", "Дмитрий"}));
}

// ---- cached updates ---------------------------------------------------------------------------------------

TEST_F(ArrayDataSetTest, CachedChangesReachTheArrayOnlyWhenApplied)
{
    openWith(Forum, true);
    ds.setRecNo(3);
    ds.edit();
    f("name")->setValue(QStringLiteral("Вера В."));
    ds.post();
    ds.first();
    ds.insert();
    f("id")->setValue(10);
    f("name")->setValue(QStringLiteral("Новый"));
    ds.post();
    ds.setRecNo(3); // Борис
    ds.deleteRecord();

    EXPECT_EQ(*rows, Forum);
    EXPECT_TRUE(ds.UpdatesPending());
    EXPECT_EQ(recordNames(), (QStringList{"Новый", "Анна", "Вера В."}));
    ds.ApplyUpdates();
    // The deletion is applied before the insert and the update, which follow in record order.
    EXPECT_EQ(applied, (QStringList{"delete Борис", "insert Новый", "update Вера В."}));
    EXPECT_FALSE(ds.UpdatesPending());
    EXPECT_EQ(arrayNames(), (QStringList{"Новый", "Анна", "Вера В."}));
    EXPECT_EQ(ds.recNo(), 3);

    // Nothing is pending any more: a second application reports nothing.
    applied.clear();
    ds.ApplyUpdates();
    EXPECT_TRUE(applied.isEmpty());
}

TEST_F(ArrayDataSetTest, RefreshKeepsPendingChangesAndRereadsTheHeldArray)
{
    // Every kind of pending change survives a refresh, also an edit still in the edit buffer; none of
    // them reaches the array before it is applied.
    struct Case {
        const char *what;
        std::function<void()> change;
        QStringList records;
    };
    const Case cases[] = {
        {"edit",
         [this] {
             ds.setRecNo(2);
             ds.edit();
             f("name")->setValue(QStringLiteral("Борис Б."));
             ds.post();
         },
         {"Анна", "Борис Б.", "Вера"}},
        {"edit left in the buffer",
         [this] {
             ds.setRecNo(1);
             ds.edit();
             f("name")->setValue(QStringLiteral("Анна А."));
         },
         {"Анна А.", "Борис", "Вера"}},
        {"insert",
         [this] {
             ds.last();
             ds.append();
             f("id")->setValue(4);
             f("name")->setValue(QStringLiteral("Глеб"));
             ds.post();
         },
         {"Анна", "Борис", "Вера", "Глеб"}},
        {"deletion",
         [this] {
             ds.setRecNo(3);
             ds.deleteRecord();
         },
         {"Анна", "Борис"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ds.close();
        openWith(Forum, true);
        c.change();
        ds.refresh();
        EXPECT_TRUE(ds.UpdatesPending());
        EXPECT_EQ(recordNames(), c.records);
        EXPECT_EQ(*rows, Forum);
        // Applying after the refresh writes exactly the pending change into the array.
        ds.ApplyUpdates();
        EXPECT_EQ(arrayNames(), c.records);
    }

    // Without pending changes the records are read again from the array the data set holds (what a
    // caller wrote into it directly shows), not from a new array of OnGetArray.
    ds.close();
    openWith(Forum, true);
    const std::shared_ptr<TVariantRows> held = rows;
    (*held)[0][1] = QStringLiteral("Анна В.");
    rows = std::make_shared<TVariantRows>();
    ds.setAutoClear(true);
    ds.refresh();
    EXPECT_EQ(recordNames(), (QStringList{"Анна В.", "Борис", "Вера"}));
    // AutoClear is on, yet refresh leaves the held array's three rows in place.
    EXPECT_EQ(held->size(), 3);
    EXPECT_EQ(ds.array(), held);
}

TEST_F(ArrayDataSetTest, ApplyingRecordsInRecordOrder)
{
    openWith(Forum, true);
    // An insert that is deleted again before it was applied reports nothing.
    ds.append();
    f("name")->setValue(QStringLiteral("Временный"));
    ds.post();
    // The row never reached the array, so deleting it cancels the insert and leaves nothing
    // pending.
    ds.deleteRecord();
    EXPECT_FALSE(ds.UpdatesPending());

    // A record moved in cached mode and then edited writes its own element.
    ds.MoveRecord(1, 3);
    ds.setRecNo(3);
    ds.edit();
    f("name")->setValue(QStringLiteral("Анна А."));
    ds.post();
    ds.first();
    ds.edit();
    f("name")->setValue(QStringLiteral("Борис Б."));
    ds.post();

    // A handler that replaces the inserted element leaves its value in the array and in the record.
    ds.append();
    f("name")->setValue(QStringLiteral("Ответ"));
    ds.post();
    // On insert the handler replaces the value; the new list is stored in the array and read back
    // into the record as id 501.
    onApply = [](QVariant &value, TUpdateReason reason) {
        if (reason == urInsert)
            value = QVariantList{501, QStringLiteral("Ответ сервера")};
    };
    ds.ApplyUpdates();
    // Борис Б. is record 1, Анна А. record 3 and the insert is last, which gives this order.
    EXPECT_EQ(applied, (QStringList{"update Борис Б.", "update Анна А.", "insert Ответ"}));
    EXPECT_EQ(*rows, (TVariantRows{{1, QStringLiteral("Анна А.")},
                                   {2, QStringLiteral("Борис Б.")},
                                   {3, QStringLiteral("Вера")},
                                   {501, QStringLiteral("Ответ сервера")}}));
    ds.last();
    EXPECT_EQ(f("id")->asInteger(), 501);
    EXPECT_EQ(f("name")->asString(), QStringLiteral("Ответ сервера"));
}

TEST_F(ArrayDataSetTest, AChangeWhoseHandlerFailsStaysPending)
{
    openWith(Forum, true);
    ds.first();
    ds.deleteRecord(); // Анна
    ds.first();
    ds.edit();
    f("name")->setValue(QStringLiteral("Борис Б."));
    ds.post();
    ds.append();
    f("id")->setValue(4);
    f("name")->setValue(QStringLiteral("Галина"));
    ds.post();
    ds.setRecNo(1);

    // The second of three changes fails: the deletion stays applied, the update and the insert wait.
    int calls = 0;
    // The second call, the update, throws, so ApplyUpdates stops there and rethrows the handler's
    // exception.
    onApply = [&](QVariant &, TUpdateReason) {
        if (++calls == 2)
            throw qv::Exception(QStringLiteral("сервер недоступен"));
    };
    EXPECT_EQ(messageOf([&] { ds.ApplyUpdates(); }), QStringLiteral("сервер недоступен"));
    EXPECT_EQ(applied, (QStringList{"delete Анна", "update Борис Б."}));
    EXPECT_TRUE(ds.UpdatesPending());
    EXPECT_EQ(arrayNames(), (QStringList{"Борис", "Вера"})); // the failed update is undone
    EXPECT_EQ(recordNames(), (QStringList{"Борис Б.", "Вера", "Галина"}));
    // The records keep their pending values and the cursor keeps its place.
    EXPECT_EQ(ds.recNo(), 1);

    applied.clear();
    onApply = nullptr;
    ds.ApplyUpdates();
    // Only the changes still pending are applied again; the deletion is not repeated.
    EXPECT_EQ(applied, (QStringList{"update Борис Б.", "insert Галина"}));
    EXPECT_FALSE(ds.UpdatesPending());
    EXPECT_EQ(arrayNames(), (QStringList{"Борис Б.", "Вера", "Галина"}));

    // A failing insert takes its element out again and stays an insert.
    ds.append();
    f("name")->setValue(QStringLiteral("Дарья"));
    ds.post();
    applied.clear();
    onApply = [](QVariant &, TUpdateReason) { throw qv::Exception(QStringLiteral("нет")); };
    EXPECT_EQ(messageOf([&] { ds.ApplyUpdates(); }), QStringLiteral("нет"));
    EXPECT_EQ(arrayNames(), (QStringList{"Борис Б.", "Вера", "Галина"}));
    onApply = nullptr;
    applied.clear();
    ds.ApplyUpdates();
    // The failed change is retried as an insert.
    EXPECT_EQ(applied, QStringList{QStringLiteral("insert Дарья")});
    EXPECT_EQ(arrayNames(), (QStringList{"Борис Б.", "Вера", "Галина", "Дарья"}));
}

TEST_F(ArrayDataSetTest, SettingsCloseOrLeaveEditModeAndAutoClearEmptiesTheArray)
{
    openWith(Forum, true);
    // Switching cached updates closes the data set.
    ds.setCachedUpdates(false);
    EXPECT_FALSE(ds.active());

    ds.open();
    ds.edit();
    f("name")->setValue(QStringLiteral("Анна А."));
    ds.setReadOnly(true); // posts first
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    // With cached updates now off, the post made by setReadOnly writes straight into the array.
    EXPECT_EQ(rows->first().value(1), QVariant(QStringLiteral("Анна А.")));
    EXPECT_FALSE(ds.canModify());
    EXPECT_THROW(ds.edit(), DataError);
    ds.setReadOnly(false);

    ds.setAutoClear(true);
    const std::shared_ptr<TVariantRows> held = rows;
    ds.close();
    // With AutoClear on, close empties the array and drops the data set's reference, leaving only
    // the test's two.
    EXPECT_TRUE(held->isEmpty());
    EXPECT_EQ(held.use_count(), 2); // the data set gave its reference back
}

// ---- blob stream ------------------------------------------------------------------------------------------

TEST_F(ArrayDataSetTest, BlobStreamReadsWritesAndSeeksInTheRecordBuffer)
{
    new Field(&ds, QStringLiteral("id"), FieldType::Integer);
    new Field(&ds, QStringLiteral("body"), FieldType::Blob);
    Field *locked = new Field(&ds, QStringLiteral("sign"), FieldType::Blob);
    locked->setReadOnly(true);
    openWith({{1, QByteArray("hello")}});

    // A writing stream needs edit or insert state, and a read-only field refuses any stream that
    // can write.
    EXPECT_EQ(messageOf([&] { ds.CreateBlobStream(f("body"), QIODevice::WriteOnly); }),
              QStringLiteral("Набор данных (Dataset) не в режиме редактирования или вставки"));
    ds.edit();
    EXPECT_EQ(messageOf([&] { ds.CreateBlobStream(locked, QIODevice::ReadWrite); }),
              QStringLiteral("Поле 'sign' не может быть изменено"));

    int changes = 0;
    f("body")->OnChange = [&](Field *) { ++changes; };
    {
        auto stream = ds.CreateBlobStream(f("body"), QIODevice::ReadWrite);
        using Origin = TArrayBlobStream::SeekOrigin;
        struct Step {
            const char *what;
            qint64 offset;
            Origin origin;
            QByteArray write;
            qint64 position;      // after the seek
            QByteArray readAfter; // the rest read from the position after the write
        };
        // Each step seeks, optionally writes at the new position, then reads the rest. From hello,
        // EL at 1 gives hELlo. 1 back from the end is 4. 2 back from position 5, where reading
        // stopped, is 3, and !!! gives hEL!!!. 2 past the end of 6 is 8, where x leaves zero bytes
        // at 6 and 7.
        const Step steps[] = {
            {"from the beginning", 1, Origin::Beginning, "EL", 1, "lo"},
            {"from the end", -1, Origin::End, "", 4, "o"},
            {"from the current position", -2, Origin::Current, "!!!", 3, ""},
            {"past the end", 2, Origin::End, "x", 8, ""},
        };
        QByteArray expected = "hello";
        for (const Step &s : steps) {
            SCOPED_TRACE(s.what);
            EXPECT_EQ(stream->seek(s.offset, s.origin), s.position);
            if (!s.write.isEmpty()) {
                EXPECT_EQ(stream->write(s.write), s.write.size());
                if (expected.size() < s.position)
                    expected.resize(s.position, '\0');
                expected.replace(s.position, s.write.size(), s.write);
            }
            EXPECT_EQ(stream->readAll(), s.readAfter);
            EXPECT_EQ(stream->size(), expected.size());
            EXPECT_EQ(f("body")->value().toByteArray(), expected); // the buffer holds it at once
        }
        // Writes change the buffer at once, but while the stream lives they neither fire OnChange
        // nor mark the record modified.
        EXPECT_EQ(changes, 0);
        EXPECT_FALSE(ds.modified());
    }
    EXPECT_EQ(changes, 1); // announced once, when the stream that wrote is gone
    EXPECT_TRUE(ds.modified());
    ds.post();
    EXPECT_EQ(rows->first().value(1).toByteArray(), QByteArray("hEL!!!\0\0x", 9));

    // Reading in browse state.
    auto reader = ds.CreateBlobStream(f("body"), QIODevice::ReadOnly);
    EXPECT_EQ(reader->readAll(), QByteArray("hEL!!!\0\0x", 9));
}
