// The integrity rules of the information space: stored values, links and the deletion of metadata.

#include "spacetest.h"

#include <gmock/gmock.h>

#include <functional>

namespace {

// A statement the database must refuse, and a part of the message it must give.
struct Refusal {
    // Shown by SCOPED_TRACE.
    const char *name;
    // Builds the statement when the case runs.
    std::function<QString()> sql;
    // A part that must occur in the error text.
    const char *message;
};

// No setup beyond SpaceTest's.
class Constraints : public SpaceTest {};

} // namespace

TEST_F(Constraints, RefusesWhatBreaksTheModelWithAMessage)
{
    // Gives a1 a string value, which the case changing the attribute kind needs.
    admin.exec(QStringLiteral("insert into MD_DStoreString (IdInstance, IdBaseAttrib, AttribValue) values (%1, %2, 'x')")
                   .arg(a1).arg(attrAString));
    // The one existing link, a1 to b1 through linkOne. The single-link case needs it, and the
    // final count of 1 is this row.
    admin.exec(QStringLiteral("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) "
                              "values (%1, %2, %3)").arg(linkOne).arg(a1).arg(b1));

    const Refusal cases[] = {
        {"value of an attribute of another type",
         [this] {
             // attrBString belongs to B, while a1 is an A.
             return QStringLiteral("insert into MD_DStoreString (IdInstance, IdBaseAttrib, AttribValue) values (%1, %2, 'x')")
                 .arg(a1).arg(attrBString);
         },
         "не принадлежит базовому типу экземпляра"},
        {"value in the store of another kind",
         [this] {
             // A string attribute's value offered to the integer store.
             return QStringLiteral("insert into MD_DStoreInt (IdInstance, IdBaseAttrib, AttribValue) values (%1, %2, 5)")
                 .arg(a1).arg(attrAString);
         },
         "не может храниться в таблице md_dstoreint"},
        {"value of a missing instance",
         [this] {
             return QStringLiteral("insert into MD_DStoreInt (IdInstance, IdBaseAttrib, AttribValue) values (-5, %1, 5)")
                 .arg(attrAInt);
         },
         "Экземпляр -5 не существует"},
        {"value of a missing attribute",
         [this] {
             return QStringLiteral("insert into MD_DStoreInt (IdInstance, IdBaseAttrib, AttribValue) values (%1, -7, 5)")
                 .arg(a1);
         },
         "Атрибут -7 не существует"},
        {"link to a missing instance",
         [this] {
             return QStringLiteral("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) "
                                   "values (%1, %2, -9)").arg(linkMany).arg(a1);
         },
         "Связанный экземпляр -9 не существует"},
        {"link from a missing instance",
         [this] {
             return QStringLiteral("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) "
                                   "values (%1, -9, %2)").arg(linkMany).arg(b1);
         },
         "Экземпляр -9 не существует"},
        {"link to an instance of another type",
         [this] {
             // a1 at both ends: the target must be of type B, not of a1's type A.
             return QStringLiteral("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) "
                                   "values (%1, %2, %2)").arg(linkMany).arg(a1);
         },
         "у него другой базовый тип"},
        {"link through an attribute of another type",
         [this] {
             // linkMany belongs to A, but the linking instance b1 is a B.
             return QStringLiteral("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) "
                                   "values (%1, %2, %3)").arg(linkMany).arg(b1).arg(b2);
         },
         "не принадлежит базовому типу экземпляра"},
        {"second link of a single-link attribute",
         [this] {
             return QStringLiteral("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) "
                                   "values (%1, %2, %3)").arg(linkOne).arg(a1).arg(b2);
         },
         "допускает только одну связь"},
        {"deleting a base type that has instances",
         [this] { return QStringLiteral("delete from MD_BaseTypes where IdBaseType = %1").arg(typeB); },
         "нельзя удалить: у него есть экземпляры (2)"},
        {"deleting a base type that other types link to",
         [this] { return QStringLiteral("delete from MD_BaseTypes where IdBaseType = %1").arg(typeC); },
         "на него ссылаются связанные атрибуты других типов"},
        {"deleting a group that holds base types",
         [this] {
             // The group holds A, B and C, hence "(3)"; deleting B above gives "(2)" for b1 and
             // b2.
             return QStringLiteral("delete from MD_BaseTypeGroups where IdBaseTypeGroup = %1").arg(group);
         },
         "нельзя удалить: в ней есть базовые типы (3)"},
        {"changing the kind of an attribute that has values",
         [this] {
             return QStringLiteral("update MD_BaseAttribs set IdBaseAttribType = 5 where IdBaseAttrib = %1").arg(attrAString);
         },
         "Нельзя изменить тип атрибута"},
        {"an attribute alias that differs only in case",
         [this] {
             // Type B gets A's string alias in upper case. The unique index therefore spans types
             // and ignores case.
             return QStringLiteral("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias) "
                                   "values (%1, 7, 'x', upper('%2A.s'))").arg(typeB).arg(prefix);
         },
         "ux_md_baseattribs_alias"},
        {"an instance of a missing base type",
         [] { return QStringLiteral("insert into MD_Instances (IdBaseType) values (-1)"); },
         "md_instances_idbasetype_fkey"},
    };
    // Every refusal runs on admin in turn; its message must contain the case's part.
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(admin.error(c.sql()).toStdString(), ::testing::HasSubstr(c.message));
    }
    // Nothing refused was stored.
    EXPECT_EQ(admin.scalar(QStringLiteral("select count(*) from MD_DerivedAttrInstances where IdInstance = %1").arg(a1)), "1");
    // b1 and b2 are still the only instances of B.
    EXPECT_EQ(admin.scalar(QStringLiteral("select count(*) from MD_Instances where IdBaseType = %1").arg(typeB)), "2");
}

TEST_F(Constraints, TheBaseTypeMessageNamesTheTypeAndSaysWhatToDo)
{
    // The whole message is compared: the type's name with the prefix and "(1)" for a1, its one
    // instance.
    EXPECT_EQ(admin.error(QStringLiteral("delete from MD_BaseTypes where IdBaseType = %1").arg(typeA)),
              QStringLiteral("Базовый тип \"Тип A %1\" нельзя удалить: у него есть экземпляры (1).").arg(prefix));
    // 23503 is PostgreSQL's SQLSTATE foreign_key_violation.
    EXPECT_EQ(admin.lastState(), "23503");
    // Without its instances the type goes, with its attributes and links.
    admin.exec(QStringLiteral("delete from MD_Instances where IdBaseType = %1").arg(typeA));
    // With no instances left, the delete succeeds and also removes the type's attributes and
    // links.
    admin.exec(QStringLiteral("delete from MD_BaseTypes where IdBaseType = %1").arg(typeA));
    EXPECT_EQ(admin.scalar(QStringLiteral("select count(*) from MD_BaseAttribs where IdBaseType = %1").arg(typeA)), "0");
    EXPECT_EQ(admin.scalar(QStringLiteral("select count(*) from MD_DerivedAttribs where IdBaseType = %1").arg(typeA)), "0");
}

TEST_F(Constraints, DeletingAnInstanceTakesItsValuesLinksVersionsAndLockAlong)
{
    // Gives a1 a value, two links, a version and a check-out, each in its own table.
    admin.exec(QStringLiteral("insert into MD_DStoreInt (IdInstance, IdBaseAttrib, AttribValue) values (%1, %2, 7)")
                   .arg(a1).arg(attrAInt));
    admin.exec(QStringLiteral("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) "
                              "values (%1, %2, %3), (%1, %2, %4)").arg(linkMany).arg(a1).arg(b1).arg(b2));
    admin.exec(QStringLiteral("select qv_instance_new_version(%1), qv_checkout_take('I', %1)").arg(a1));

    // A deleted link target takes the links to it along; the linking instance stays.
    admin.exec(QStringLiteral("delete from MD_Instances where IdInstance = %1").arg(b2));
    // The link to b1 remains; a1 is still there.
    EXPECT_EQ(admin.scalar(QStringLiteral("select count(*) from MD_DerivedAttrInstances where IdInstance = %1").arg(a1)), "1");

    admin.exec(QStringLiteral("delete from MD_Instances where IdInstance = %1").arg(a1));
    // Each dependent table is checked on its own, named in the trace.
    for (const char *table : {"MD_DStoreInt", "MD_DerivedAttrInstances", "MD_InstanceVersions"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(admin.scalar(QStringLiteral("select count(*) from %1 where IdInstance = %2").arg(table).arg(a1)), "0");
    }
    // The check-out table is keyed by kind and DBID, not IdInstance, so it is checked separately.
    EXPECT_EQ(admin.scalar(QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'I' and DBID = %1").arg(a1)), "0");
}

TEST_F(Constraints, BinaryValuesKeepTheirSizeAndChecksum)
{
    // Three bytes in bytea hex form, so DataSize must be 3.
    admin.exec(QStringLiteral("insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, AttribValue) values (%1, %2, '\\x616263')")
                   .arg(a1).arg(attrABlob));
    // The view exposes the size and checksum; the checksum is read as hex text.
    const PgRows r = admin.exec(QStringLiteral("select DataSize, encode(Checksum, 'hex') as sum from vw_MD_DStoreBlob "
                                               "where IdInstance = %1").arg(a1));
    ASSERT_EQ(r.count(), 1);
    EXPECT_EQ(r.text(0, "datasize"), "3");
    // SHA-256 of "abc".
    EXPECT_EQ(r.text(0, "sum"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Appends one byte, so the stored size must follow the update to 4.
    admin.exec(QStringLiteral("update MD_DStoreBlob set AttribValue = AttribValue || '\\x64'::bytea where IdInstance = %1").arg(a1));
    EXPECT_EQ(admin.scalar(QStringLiteral("select DataSize from MD_DStoreBlob where IdInstance = %1").arg(a1)), "4");
}
