// Pinning the local zone: TZ names the system's zone file when it was unset, is left alone when set,
// and local date-times come out the same as before.

#include "platform/core/localzone.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

struct LocalZoneEnv {
    QByteArray saved = qgetenv("TZ");
    bool wasSet = qEnvironmentVariableIsSet("TZ");
    ~LocalZoneEnv()
    {
        if (wasSet)
            qputenv("TZ", saved);
        else
            qunsetenv("TZ");
        tzset();
    }
};

TEST(LocalZone, NamesTheZoneFileOnlyWhenTZIsUnset)
{
    if (!QFileInfo::exists(QStringLiteral("/etc/localtime")))
        GTEST_SKIP() << "no /etc/localtime on this machine";
    LocalZoneEnv restore;
    qunsetenv("TZ");
    tzset();
    const QDateTime utc(QDate(2026, 7, 1), QTime(12, 0), QTimeZone::utc());
    const QDateTime before = utc.toLocalTime();
    qv::PinLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_EQ(utc.toLocalTime().time(), before.time()) << "the same zone";

    qputenv("TZ", "Europe/Moscow");
    qv::PinLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("Europe/Moscow"));
}

} // namespace
