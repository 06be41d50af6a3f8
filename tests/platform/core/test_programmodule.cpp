// Loading the program's modules: a module that is missing or lacks its entry fails with the caller's text
// naming the file and the reason; a module found is loaded and answers its entry.

#include "platform/core/exception.h"
#include "platform/core/programmodule.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The file of a library this program has loaded (Qt Core: every program here has it).
QString loadedLibrary(const QString &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return QString();
    const QRegularExpression path(QStringLiteral("(/\\S*%1\\S*)").arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch match = path.match(QString::fromUtf8(maps.readAll()));
    return match.hasMatch() ? match.captured(1) : QString();
}

QString failureOf(const std::function<void()> &load)
{
    try {
        load();
    } catch (const qv::Exception &e) {
        return e.message();
    }
    return QString();
}

const QString notLoaded = QStringLiteral("Не загружен \"%1\": %2");
const QString notAModule = QStringLiteral("Не модуль \"%1\": %2");

TEST(ProgramModule, FailsWithTheFileAndTheReasonOrAnswersTheEntry)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("libmissing.so"));
    const QString missingText = failureOf([&] { qv::LoadProgramModule(missing, "entry", notLoaded, notAModule); });
    EXPECT_TRUE(missingText.startsWith(QStringLiteral("Не загружен \"%1\": ").arg(missing))) << missingText.toStdString();
    EXPECT_GT(missingText.size(), QStringLiteral("Не загружен \"%1\": ").arg(missing).size()) << "no reason given";

    QFile junk(dir.filePath(QStringLiteral("libjunk.so")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a shared library");
    junk.close();
    EXPECT_TRUE(failureOf([&] { qv::LoadProgramModule(junk.fileName(), "entry", notLoaded, notAModule); })
                    .startsWith(QStringLiteral("Не загружен \"%1\": ").arg(junk.fileName())));

    const QString core = loadedLibrary(QStringLiteral("libQt6Core"));
    ASSERT_FALSE(core.isEmpty());
    EXPECT_TRUE(failureOf([&] { qv::LoadProgramModule(core, "qvNoSuchEntry", notLoaded, notAModule); })
                    .startsWith(QStringLiteral("Не модуль \"%1\": ").arg(core)));
    EXPECT_NE(qv::LoadProgramModule(core, "qVersion", notLoaded, notAModule), nullptr);
}

TEST(ProgramModule, IsLookedForNextToTheProgramThenWhereTheBuildPutIt)
{
    QTemporaryDir dir;
    const QString built = dir.filePath(QStringLiteral("libbuilt.so"));
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/libbuilt.so");
    EXPECT_EQ(qv::ProgramModulePath(QStringLiteral("libbuilt.so"), built), beside) << "nothing there yet";
    QFile file(built);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(qv::ProgramModulePath(QStringLiteral("libbuilt.so"), built), built);
}

} // namespace
