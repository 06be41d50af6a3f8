#pragma once

// One office process per test program: started on first use with a profile in a temporary folder (so
// that programs running side by side do not meet) and ended when the program's tests are done.

#include "platform/office/calcspreadsheet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace officetest {

// Office processes whose command line names this profile folder.
inline QList<qint64> officeProcessesOfProfile(const QString &profileDir)
{
    QList<qint64> pids;
    const QByteArray needle = QUrl::fromLocalFile(profileDir).toEncoded();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(needle))
            pids.append(pid);
    }
    return pids;
}

class OfficeEnvironment : public ::testing::Environment {
public:
    static qv::CalcSpreadsheet &office()
    {
        if (!s_office) {
            s_profile = std::make_unique<QTemporaryDir>();
            s_office = std::make_unique<qv::CalcSpreadsheet>(s_profile->path() + QStringLiteral("/profile"));
        }
        return *s_office;
    }
    static QString scratch(const QString &name)
    {
        office();
        return s_profile->filePath(name);
    }

    void TearDown() override
    {
        if (!s_office)
            return;
        const QString profile = s_office->profileDir();
        s_office->shutdown();
        s_office.reset();
        EXPECT_TRUE(officeProcessesOfProfile(profile).isEmpty()) << "an office process outlived the tests";
        s_profile.reset();
    }

private:
    static inline std::unique_ptr<QTemporaryDir> s_profile;
    static inline std::unique_ptr<qv::CalcSpreadsheet> s_office;
};

} // namespace officetest
