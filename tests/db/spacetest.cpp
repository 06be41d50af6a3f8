/*
 * Builds fresh metadata for each test through the administrator's session: a type group, three
 * base types, attributes on types A and B, links from A to B and to C, and three instances,
 * keeping every new id in a field for the test to use. Each SetUp takes a new prefix, so the names
 * and aliases it inserts differ from those of earlier tests in the same process.
 */
#include "spacetest.h"

int SpaceTest::id(const QString &sql, const QVariantList &params)
{
    // A failed insert gives an empty scalar, which toInt turns into 0.
    return admin.scalar(sql, params).toInt();
}

void SpaceTest::SetUp()
{
    // The counter lives for the whole process, so the first SetUp uses T1, the second T2, and so
    // on.
    static int counter = 0;
    prefix = QStringLiteral("T%1").arg(++counter);

    group = id("insert into MD_BaseTypeGroups (BaseTypeGroupName) values ($1) returning IdBaseTypeGroup",
               {"Группа " + prefix});
    const QString type = "insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias) values ($1, $2, $3) "
                         "returning IdBaseType";
    // With prefix T3 the three aliases are T3A, T3B and T3C.
    typeA = id(type, {group, "Тип A " + prefix, prefix + "A"});
    typeB = id(type, {group, "Тип B " + prefix, prefix + "B"});
    typeC = id(type, {group, "Тип C " + prefix, prefix + "C"});

    // Attribute types of the seed rows: 4 binary, 5 integer, 7 string.
    const QString attrib = "insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias) "
                           "values ($1, $2, $3, $4) returning IdBaseAttrib";
    attrAString = id(attrib, {typeA, 7, "Строка", prefix + "A.s"});
    attrAInt = id(attrib, {typeA, 5, "Число", prefix + "A.i"});
    attrABlob = id(attrib, {typeA, 4, "Файл", prefix + "A.b"});
    attrBString = id(attrib, {typeB, 7, "Строка", prefix + "B.s"});

    // Relation types of the seed rows: 1 one link, 2 several links.
    const QString link = "insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, "
                         "DerivedAttribName, DerivedAttribAlias) values ($1, $2, $3, $4, $5) returning IdDerivedAttrib";
    linkOne = id(link, {typeA, typeB, 1, "Одна связь", prefix + "A.one"});
    linkMany = id(link, {typeA, typeB, 2, "Много связей", prefix + "A.many"});
    linkC = id(link, {typeA, typeC, 2, "Связь с C", prefix + "A.c"});

    const QString instance = "insert into MD_Instances (IdBaseType, InstanceName) values ($1, $2) returning IdInstance";
    a1 = id(instance, {typeA, "a1"});
    b1 = id(instance, {typeB, "b1"});
    b2 = id(instance, {typeB, "b2"});
}
