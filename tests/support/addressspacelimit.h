#pragma once

// Runs a piece of a test with the process's address space limited to a margin above what it uses now, so
// that an allocation larger than the margin fails as it would on a machine short of memory. Header only.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <sys/resource.h>

namespace qvtest {

// Runs run with the address space limited to margin bytes above the size the process has now, and takes
// the limit away again afterwards. Fails the test (fatally) when the size cannot be read or the limit not
// set; call it inside ASSERT_NO_FATAL_FAILURE.
inline void runWithAddressSpaceMargin(qint64 margin, const std::function<void()> &run)
{
    qint64 used = 0;
    {
        QFile status(QStringLiteral("/proc/self/status"));
        ASSERT_TRUE(status.open(QIODevice::ReadOnly));
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                used = line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    ASSERT_GT(used, 0);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    rlimit limited = before;
    limited.rlim_cur = rlim_t(used + margin);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    run();
    ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
}

} // namespace qvtest
