// The network module is found where the build put it, and a missing or foreign one gives a message that
// names the file and the reason.

#include "platform/core/exception.h"
#include "platform/net/netmodule.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace qv;

namespace {

QString loadFailure(const QString &path)
{
    try {
        LoadNetModule(path);
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

TEST(NetModule, TheBuiltModuleIsFoundAndHasItsEntry)
{
    const QString path = NetModulePath();
    EXPECT_TRUE(path.endsWith(QLatin1String("/libqvnet.so"))) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_NE(LoadNetModule(path), nullptr);
}

TEST(NetModule, AMissingOrForeignModuleNamesTheFileAndTheReason)
{
    QTemporaryDir dir;
    const QString notALibrary = dir.filePath(QStringLiteral("libqvnet.so"));
    QFile file(notALibrary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("not a shared library\n").repeated(100));
    file.close();
    // A library that loads but is not the network module: Qt Core's own file.
    Dl_info core{};
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&qVersion), &core), 0);
    const QString foreign = QString::fromLocal8Bit(core.dli_fname);

    struct Case {
        const char *name;
        QString path;
        QString start;      // the message up to the reason
        const char *reason; // a part of the reason; empty: any
    };
    const Case cases[] = {
        {"no such file", dir.filePath(QStringLiteral("missing/libqvnet.so")),
         QStringLiteral("Не удалось загрузить модуль сети \"%1\": ")
             .arg(dir.filePath(QStringLiteral("missing/libqvnet.so"))),
         "файл не найден"},
        {"not a library", notALibrary, QStringLiteral("Не удалось загрузить модуль сети \"%1\": ").arg(notALibrary),
         "invalid ELF header"},
        {"not the network module", foreign, QStringLiteral("Модуль сети \"%1\" не годится: ").arg(foreign), ""},
    };
    for (const Case &c : cases) {
        const QString message = loadFailure(c.path);
        EXPECT_TRUE(message.startsWith(c.start)) << c.name << ": " << message.toStdString();
        EXPECT_GT(message.size(), c.start.size()) << c.name << ": no reason";
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << c.name << ": " << message.toStdString();
    }
}

} // namespace
