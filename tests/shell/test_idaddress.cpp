/*
 * Checks, case by case, that InstanceIdOfAddress reads the number after an "id:" prefix in any
 * letter case, and returns 0 for anything else. That includes zero, negatives, trailing letters,
 * other prefixes, values beyond int range and overlong digit runs.
 */
#include "shell/datamodule/idaddress.h"

#include <gtest/gtest.h>

namespace {

TEST(IdAddress, InstanceIdsOfAddresses)
{
    // With 99 zeros the 9 is the hundredth digit and is read as 9. With 100 zeros the 5 is the
    // hundred-and-first digit, and the result is 0.
    const QString digits100(100, QLatin1Char('0'));
    const struct {
        QString address;
        int id;
    } cases[] = {
        {QStringLiteral("id:15"), 15},
        {QStringLiteral("ID:15"), 15},
        {QStringLiteral("Id:7"), 7},
        {QStringLiteral("id:2147483647"), 2147483647},
        // Leading zeros within the 100 characters read.
        {digits100.left(99).prepend(QStringLiteral("id:")) + QStringLiteral("9"), 9},
        // Ordinary addresses.
        {QStringLiteral("id:0"), 0},
        {QStringLiteral("id:-5"), 0},
        {QStringLiteral("id:abc"), 0},
        {QStringLiteral("id:15abc"), 0},
        {QStringLiteral("id:"), 0},
        {QStringLiteral("id"), 0},
        {QString(), 0},
        {QStringLiteral("http://id:15"), 0},
        {QStringLiteral("xid:15"), 0},
        {QStringLiteral("id:2147483648"), 0},
        {QStringLiteral("id:") + QString(101, QLatin1Char('7')), 0},
        // Only the first 100 characters count: a number beyond them is not read.
        {QStringLiteral("id:") + digits100 + QStringLiteral("5"), 0},
    };
    // Each failure streams its address, so the failing case can be told apart.
    for (const auto &c : cases)
        EXPECT_EQ(InstanceIdOfAddress(c.address), c.id) << c.address.toStdString();
}

} // namespace
