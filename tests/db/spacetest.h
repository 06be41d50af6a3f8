#pragma once

// Test fixture: a small information space of its own for every test, on the program's database.
// Type A has a string, an integer and a binary attribute, a single link and a multiple link to type B,
// and a link to type C; B has a string attribute; C is empty. Instance a1 is of A, b1 and b2 of B.
// Aliases carry a prefix of the test's own, because all tests of the program share one database.

#include "pgsession.h"

#include <gtest/gtest.h>

class SpaceTest : public ::testing::Test {
protected:
    void SetUp() override;

    // The integer that a statement returns in its first column.
    int id(const QString &sql, const QVariantList &params = {});

    PgSession admin;
    QString prefix;
    int group = 0;
    int typeA = 0, typeB = 0, typeC = 0;
    int attrAString = 0, attrAInt = 0, attrABlob = 0, attrBString = 0;
    int linkOne = 0, linkMany = 0, linkC = 0;
    int a1 = 0, b1 = 0, b2 = 0;
};
