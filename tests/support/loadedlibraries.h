#pragma once

// For tests of libraries the program opens only when first needed: whether a shared library is mapped
// in this process, and a test run again alone in a fresh process (so that no earlier test of the program
// has loaded the library already).

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <link.h>

#include <cstring>

namespace qvtest {

// Whether a library whose file name is soname (or starts with it: "libgif.so.7" finds libgif.so.7.2.0)
// is mapped in this process.
inline bool libraryLoaded(const char *soname)
{
    struct Search {
        const char *soname;
        bool found = false;
    } search{soname};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<Search *>(data);
            const char *slash = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
            const char *file = slash ? slash + 1 : info->dlpi_name;
            if (file && std::strncmp(file, s->soname, std::strlen(s->soname)) == 0)
                s->found = true;
            return s->found ? 1 : 0;
        },
        &search);
    return search.found;
}

// True in the fresh process runAloneInFreshProcess starts.
inline bool inFreshProcess()
{
    return qEnvironmentVariableIsSet("QVTEST_FRESH_PROCESS");
}

// Runs the current test again, alone, in a new process of this program, and fails the current test
// when that run fails (its output is shown). The test's body checks inFreshProcess() and does its work
// only there.
inline void runAloneInFreshProcess()
{
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QVTEST_FRESH_PROCESS"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                              QString::fromUtf8(test->name()))});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QByteArray output = process.readAll();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

} // namespace qvtest
