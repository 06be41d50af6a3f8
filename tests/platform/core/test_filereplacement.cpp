#include "platform/core/filereplacement.h"

#include "platform/core/exception.h"

#include "fulldisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

using qv::FileReplacement;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString &path, const QByteArray &bytes, mode_t mode)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

mode_t umaskNow()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Runs work with the file-system rights of an ordinary user ("nobody"), also when the test runs as the
// superuser, whom no folder refuses.
void asOrdinaryUser(const std::function<void()> &work)
{
    if (::geteuid() != 0) {
        work();
        return;
    }
    ::setfsuid(65534);
    const auto back = qScopeGuard([] { ::setfsuid(0); });
    work();
}

} // namespace

// Each case makes a folder, replaces (or fails to replace) one name in it, and looks at what is left:
// the bytes and permissions at the name, the file a link names, and no temporary file beside them.
TEST(FileReplacement, ReplacesTheTargetOnlyWhenCommittedAndWhole)
{
    const mode_t newMode = 0666 & ~umaskNow();
    const mode_t newFolderMode = 0777 & ~umaskNow();
    const QByteArray large(300 * 1024, 'x');
    struct Case {
        const char *name;
        // Makes the folder's state; returns the name to replace.
        std::function<QString(const QString &dir)> prepare;
        FileReplacement::Options options;
        QByteArray bytes;
        bool commit = true;
        bool ordinaryUser = false;
        // What is expected: the failure's text (empty: none), the bytes and mode found at the name (or at
        // the file a link names), whether the name is still a link.
        QString failure;
        QString checked;
        QByteArray expected;
        mode_t mode = 0;
        bool stillLink = false;
    };
    FileReplacement::Options follow;
    follow.followSymLink = true;
    FileReplacement::Options writeback;
    writeback.startWriteback = true;
    FileReplacement::Options ownTexts;
    ownTexts.cannotCreate = [](const QString &) { return QStringLiteral("создать нельзя"); };
    ownTexts.cannotWrite = [](const QString &reason) { return QStringLiteral("записать нельзя: ") + reason; };
    const auto fresh = [](const QString &dir) { return dir + QStringLiteral("/new.txt"); };
    const auto existing = [](const QString &dir) {
        put(dir + QStringLiteral("/old.txt"), "old", 0640);
        return dir + QStringLiteral("/old.txt");
    };
    const auto linked = [](const QString &dir) {
        put(dir + QStringLiteral("/real.txt"), "old", 0604);
        QFile::link(dir + QStringLiteral("/real.txt"), dir + QStringLiteral("/link.txt"));
        return dir + QStringLiteral("/link.txt");
    };
    const auto lockedFolder = [](const QString &dir) {
        ::chmod(QFile::encodeName(dir).constData(), 0755);
        QDir().mkdir(dir + QStringLiteral("/locked"));
        put(dir + QStringLiteral("/locked/old.txt"), "old", 0666);
        ::chmod(QFile::encodeName(dir + QStringLiteral("/locked")).constData(), 0555);
        return dir + QStringLiteral("/locked/old.txt");
    };
    const auto folderAtTheName = [](const QString &dir) {
        QDir().mkpath(dir + QStringLiteral("/taken/inside"));
        return dir + QStringLiteral("/taken");
    };
    const Case cases[] = {
        {"a new file", fresh, {}, "new", true, false, {}, "new.txt", "new", newMode},
        {"a new large file, writeback started", fresh, writeback, large, true, false, {}, "new.txt", large, newMode},
        {"a replaced file keeps its mode", existing, {}, "new", true, false, {}, "old.txt", "new", 0640},
        {"not committed", existing, {}, "new", false, false, {}, "old.txt", "old", 0640},
        {"a link followed", linked, follow, "new", true, false, {}, "real.txt", "new", 0604, true},
        {"a link replaced", linked, {}, "new", true, false, {}, "link.txt", "new", 0604},
        {"a folder without the right to write", lockedFolder, {}, "new", true, true,
         "Не удалось записать файл \"%1/locked/old.txt\": ", "locked/old.txt", "old", 0666},
        {"the caller's text when the file cannot be made", lockedFolder, ownTexts, "new", true, true, "создать нельзя",
         "locked/old.txt", "old", 0666},
        {"the caller's text when the move fails", folderAtTheName, ownTexts, "new", true, false, "записать нельзя: ", "taken",
         "<missing>", newFolderMode},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString target = c.prepare(dir.path());
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QString failure;
        const auto replace = [&] {
            try {
                FileReplacement file(target, c.options);
                file.write(c.bytes.left(10));
                file.write(c.bytes.mid(10));
                if (c.commit)
                    file.commit();
            } catch (const qv::Exception &e) {
                failure = e.message();
            }
        };
        if (c.ordinaryUser)
            asOrdinaryUser(replace);
        else
            replace();
        if (c.failure.isEmpty())
            EXPECT_EQ(failure, QString()) << failure.toStdString();
        else
            EXPECT_TRUE(failure.startsWith(QString(c.failure).replace(QStringLiteral("%1"), dir.path())))
                << failure.toStdString();
        const QString checked = dir.path() + u'/' + c.checked;
        EXPECT_EQ(contents(checked), c.expected);
        EXPECT_EQ(modeOf(checked), c.mode) << std::oct << modeOf(checked);
        EXPECT_EQ(QFileInfo(target).isSymLink(), c.stillLink);
        // Nothing new beside the target: the temporary file went, whether moved or removed.
        for (const QString &name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            EXPECT_TRUE(before.contains(name) || name == QFileInfo(target).fileName()) << name.toStdString();
        QDir locked(dir.path() + QStringLiteral("/locked"));
        if (locked.exists()) {
            EXPECT_EQ(locked.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("old.txt")});
            ::chmod(QFile::encodeName(locked.path()).constData(), 0755);
        }
    }
}

// A writer that opens the temporary file by its name (as a library writing a workbook does) has its file
// moved onto the target by commit.
TEST(FileReplacement, AWriterOfItsOwnWritesTheTemporaryFileByName)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("book.xlsx"));
    FileReplacement file(target);
    EXPECT_EQ(QFileInfo(file.tempPath()).absolutePath(), QFileInfo(target).absolutePath());
    {
        QFile own(file.tempPath());
        ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
        own.write("written by name");
    }
    file.commit();
    EXPECT_EQ(contents(target), QByteArray("written by name"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("book.xlsx")});
}

// On a full disk each way of writing a file fails with the file's name and the reason in the user's words,
// and leaves the file that was there (or none) and no piece of the new one; a file written in place is
// told as failed instead of closing quietly short.
TEST(FileReplacement, AFullDiskIsToldAndLeavesNothingHalfWritten)
{
    FullDisk disk;
    if (!disk.valid())
        GTEST_SKIP() << "a full disk needs the right to mount a small file system";
    const QString old = disk.path() + QStringLiteral("/old.txt");
    put(old, "old", 0640);
    disk.fill();
    const QByteArray bytes(64 * 1024, 'n');
    struct Case {
        const char *name;
        QString target;
        std::function<void(const QString &target)> write;
        QByteArray left; // what the target holds afterwards
    };
    const Case cases[] = {
        {"a whole file over an old one", old, [&](const QString &t) { qv::writeFileWhole(t, bytes); }, "old"},
        {"a new whole file", disk.path() + QStringLiteral("/new.txt"),
         [&](const QString &t) { qv::writeFileWhole(t, bytes); }, "<missing>"},
        {"a writer that takes the device", old,
         [&](const QString &t) {
             FileReplacement file(t);
             file.device().write(bytes);
             file.commit();
         },
         "old"},
        {"a file written in place", disk.path() + QStringLiteral("/work.bin"),
         [&](const QString &t) {
             QFile file(t);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
             file.write(bytes);
             qv::closeWrittenFile(file);
         },
         QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString failure;
        try {
            c.write(c.target);
        } catch (const qv::Exception &e) {
            failure = e.message();
        }
        EXPECT_EQ(failure, QStringLiteral("Не удалось записать файл \"%1\": на диске нет места").arg(c.target));
        EXPECT_EQ(contents(c.target), c.left);
        QStringList names = QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral(".filler"));
        names.removeAll(QStringLiteral("old.txt"));
        names.removeAll(QStringLiteral("work.bin"));
        EXPECT_EQ(names, QStringList());
        QFile::remove(disk.path() + QStringLiteral("/work.bin"));
    }
}
