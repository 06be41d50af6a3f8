/*
 * Tests a key and value store kept in a settings file: keys and value names that compare without
 * case, relative and absolute paths, listing, deleting, and values shared between objects and
 * between processes, then how broken files, folders that refuse writes and full disks are handled.
 * Each RegistryTest deletes kBase first, so values from earlier runs cannot satisfy a read. The
 * file's location comes from QV_REGISTRY_FILE, which SettingsFileSwap sets for one test and
 * restores. Write failures go to the handler set with SetRegistryWriteFailureHandler, or wait for
 * TakeUntoldRegistryWriteFailure when no handler is set.
 */
#include "platform/registry/registry.h"
#include "platform/registry/registrywritefailure.h"

#include "fulldisk.h"
#include "qstringprint.h"
#include "readonlyfolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qv::Registry;

namespace {

// An absolute path (leading backslash) that the tests extend with sub-keys.
const QString kBase = QStringLiteral("\\Software\\Quorvane\\2.0\\Test");

class RegistryTest : public testing::Test {
protected:
    // Runs before each test and removes the whole tree under kBase.
    void SetUp() override
    {
        Registry r;
        r.deleteKey(kBase);
    }
};

} // namespace

TEST_F(RegistryTest, ValuesOfEveryKindReadBackAsWritten)
{
    Registry r;
    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\Values"), true));
    r.writeString(QStringLiteral("Text"), QStringLiteral("Строка; с = и \"кавычками\""));
    // Text shaped like a serialized byte array must still read back as the same string, not as
    // bytes.
    r.writeString(QStringLiteral("AtText"), QStringLiteral("@ByteArray(not bytes)"));
    // The empty name is the key's default value; it is read back below with a null QString, so
    // empty and null names reach the same value.
    r.writeString(QStringLiteral(""), QStringLiteral("default value"));
    r.writeInteger(QStringLiteral("Number"), -42);
    r.writeBool(QStringLiteral("Flag"), true);
    // The explicit length of 10 keeps the zero byte and everything after it, where the char
    // pointer alone would end the data at that byte.
    r.writeBinaryData(QStringLiteral("Blob"), QByteArray("\x00\x01\xFF layout", 10));

    Registry other;  // a second object sees the writes at once
    ASSERT_TRUE(other.openKey(kBase + QStringLiteral("\\Values"), false));
    EXPECT_EQ(other.readString(QStringLiteral("Text")), QStringLiteral("Строка; с = и \"кавычками\""));
    EXPECT_EQ(other.readString(QStringLiteral("AtText")), QStringLiteral("@ByteArray(not bytes)"));
    EXPECT_EQ(other.readString(QString()), QStringLiteral("default value"));
    EXPECT_EQ(other.readInteger(QStringLiteral("Number")), -42);
    EXPECT_TRUE(other.readBool(QStringLiteral("Flag")));
    EXPECT_EQ(other.readBinaryData(QStringLiteral("Blob")), QByteArray("\x00\x01\xFF layout", 10));
    EXPECT_EQ(other.readString(QStringLiteral("Missing")), QString());
    // A missing integer gives the default when one is passed and throws when none is; a missing
    // string simply reads as empty, and text that is no number also throws.
    EXPECT_EQ(other.readInteger(QStringLiteral("Missing"), 7), 7);
    EXPECT_THROW(other.readInteger(QStringLiteral("Missing")), qv::RegistryException);
    EXPECT_THROW(other.readInteger(QStringLiteral("Text")), qv::RegistryException);
}

TEST_F(RegistryTest, KeysAndValueNamesCompareWithoutCase)
{
    Registry r;
    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\Connection\\Configs\\Config1"), true));
    r.writeString(QStringLiteral("ConnectionString"), QStringLiteral("x"));
    r.closeKey();

    // Every part of the path differs in case, yet opening without creating succeeds.
    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\CONNECTION\\configs\\config1"), false));
    EXPECT_EQ(r.readString(QStringLiteral("connectionstring")), QStringLiteral("x"));
    // A write under another spelling replaces the value, so the name list keeps one entry in its
    // first spelling.
    r.writeString(QStringLiteral("CONNECTIONSTRING"), QStringLiteral("y"));
    EXPECT_EQ(r.getValueNames(), QStringList{QStringLiteral("ConnectionString")});
    // The current path has no leading backslash and keeps the case used when the keys were made.
    EXPECT_EQ(r.currentPath(), QStringLiteral("Software\\Quorvane\\2.0\\Test\\Connection\\Configs\\Config1"));
}

TEST_F(RegistryTest, RelativeAndEmptyKeysAndListing)
{
    Registry r;
    ASSERT_TRUE(r.openKey(kBase, true));
    // The failed open leaves kBase open, which the relative open below relies on.
    EXPECT_FALSE(r.openKey(QStringLiteral("Absent"), false));
    ASSERT_TRUE(r.openKey(QStringLiteral("Layout"), true));  // relative to the open key
    EXPECT_EQ(r.currentPath(), QStringLiteral("Software\\Quorvane\\2.0\\Test\\Layout"));
    r.closeKey();

    EXPECT_TRUE(r.keyExists(kBase + QStringLiteral("\\Layout")));  // an empty key is kept
    // Only a backslash separates levels: "Form/With" becomes one key under Layout, as getKeyNames
    // shows below.
    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\Layout\\Form/With\\Slash"), true));
    // Value names keep '@', '/' and backslash as they are and are not split.
    r.writeString(QStringLiteral("@odd/name\\x"), QStringLiteral("v"));
    EXPECT_EQ(r.getValueNames(), QStringList{QStringLiteral("@odd/name\\x")});
    EXPECT_EQ(r.readString(QStringLiteral("@odd/name\\x")), QStringLiteral("v"));

    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\Layout"), false));
    EXPECT_EQ(r.getKeyNames(), QStringList{QStringLiteral("Form/With")});
    EXPECT_TRUE(r.hasSubKeys());
    // Layout holds a sub-key but no values of its own.
    EXPECT_TRUE(r.getValueNames().isEmpty());
}

TEST_F(RegistryTest, DeletingValuesAndKeyTrees)
{
    Registry r;
    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\A\\B\\C"), true));
    r.writeInteger(QStringLiteral("N"), 1);
    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\A"), false));
    r.writeInteger(QStringLiteral("Keep"), 2);

    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\A\\B\\C"), false));
    // The name matches without case; the second delete returns false because the value is gone.
    EXPECT_TRUE(r.deleteValue(QStringLiteral("n")));
    EXPECT_FALSE(r.deleteValue(QStringLiteral("n")));
    EXPECT_TRUE(r.keyExists(kBase + QStringLiteral("\\A\\B\\C")));  // the key outlives its last value

    // Removes B with its sub-key C; a second delete of the same key returns false.
    EXPECT_TRUE(r.deleteKey(kBase + QStringLiteral("\\A\\B")));
    EXPECT_FALSE(r.keyExists(kBase + QStringLiteral("\\A\\B")));
    EXPECT_FALSE(r.keyExists(kBase + QStringLiteral("\\A\\B\\C")));
    EXPECT_FALSE(r.deleteKey(kBase + QStringLiteral("\\A\\B")));
    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\A"), false));
    // The value in A, above the deleted tree, is untouched.
    EXPECT_EQ(r.readInteger(QStringLiteral("Keep")), 2);
}

// Run only by the test below, in a second process with the same settings file.
TEST(RegistryChildProcess, DISABLED_ReadsTheParentsValuesAndWritesOneBack)
{
    Registry r;
    // Opened without creating, so the test fails if the parent's values are not in the shared
    // file.
    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\Process"), false));
    EXPECT_EQ(r.readString(QStringLiteral("FromParent")), QStringLiteral("значение"));
    EXPECT_EQ(r.readInteger(QStringLiteral("Count")), 3);
    r.writeString(QStringLiteral("FromChild"), QStringLiteral("ответ"));
}

TEST_F(RegistryTest, ValuesSurviveANewProcess)
{
    {
        // The scope ends this object before the child process starts.
        Registry r;
        ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\Process"), true));
        r.writeString(QStringLiteral("FromParent"), QStringLiteral("значение"));
        r.writeInteger(QStringLiteral("Count"), 3);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child process gets this process's settings file through the environment.
    env.insert(QStringLiteral("QV_REGISTRY_FILE"), Registry::fileName());
    child.setProcessEnvironment(env);
    // Runs this same executable again, limited to the child test and with disabled tests allowed.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RegistryChildProcess.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
    // Waits up to 30 seconds; a nonzero exit code means a check in the child failed, and its
    // output is shown.
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    EXPECT_TRUE(QFile::exists(Registry::fileName()));

    Registry r;
    r.flush();  // pick up the other process's write
    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\Process"), false));
    EXPECT_EQ(r.readString(QStringLiteral("FromChild")), QStringLiteral("ответ"));
}

namespace {

// Points the settings at a file of its own for one test and back again afterwards.
class SettingsFileSwap {
public:
    // Keeps the variable's previous bytes (empty when it was unset) and puts them back in the
    // destructor; copying is deleted so the restore happens once.
    explicit SettingsFileSwap(const QString &file) : m_previous(qgetenv("QV_REGISTRY_FILE"))
    {
        qputenv("QV_REGISTRY_FILE", file.toLocal8Bit());
    }
    ~SettingsFileSwap() { qputenv("QV_REGISTRY_FILE", m_previous); }
    SettingsFileSwap(const SettingsFileSwap &) = delete;
    SettingsFileSwap &operator=(const SettingsFileSwap &) = delete;

private:
    QByteArray m_previous;
};

// Gives an empty array when the file cannot be opened, so "no file" compares equal to an empty
// expected text.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(RegistryFile, TheTextCheckNamesTheFirstBadLineAndItsReason)
{
    const struct {
        const char *name;
        QByteArray text;
        int line;
        const char *reason;
    } cases[] = {
        {"written by the program",
         "[General]\nA=1\n\n; note\n[Software]\nQuorvane%5C2.0%5CX\\Y=\"a, \\\"b\\\"\"\nB=@ByteArray(\\0\\x1)\r\n", 0, ""},
        {"unterminated quote", "[S]\nA=1\nB=\"open\nC=2\n[T]\nD=3\n", 3, "не закрыта кавычка"},
        {"line without a value", "[S]\nA=1\njust text\n", 3, "строка без знака \"=\""},
        {"section without its bracket", "[S\nA=1\n", 1, "не закрыта скобка имени раздела"},
        {"value without a name", "[S]\n=1\n", 2, "значение без имени"},
        {"bytes that are no text", QByteArray("[S]\nA=\xff\xfe\x80\n", 10), 2, "текст не в кодировке UTF-8"},
        {"zero byte", QByteArray("[S]\nA=1\0\n", 9), 2, "нулевой байт"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // checkText works on the given bytes alone, without the settings file.
        const Registry::ParseProblem p = Registry::checkText(c.text);
        EXPECT_EQ(p.line, c.line);
        EXPECT_EQ(p.reason, QString::fromUtf8(c.reason));
    }
}

TEST(RegistryFile, ABrokenFileIsNamedKeptAsItIsAndReadsAsDefaults)
{
    QTemporaryDir dir;
    // The bytes are made by a fixed formula, so every run checks the same input; only the line
    // part of its problem is pinned.
    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    const struct {
        const char *name;
        QByteArray text;
        const char *problem;
    } cases[] = {
        {"unterminated quote",
         "[Software]\nQuorvane\\2.0\\Connection\\ConfigCount=\"2\n"
         "Quorvane\\2.0\\Connection\\LastConfig=1\n",
         "строка 2: не закрыта кавычка"},
        {"random bytes", random, "строка 1: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a file of its own in the temporary folder.
        const QString file = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".ini"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text);
        }
        SettingsFileSwap swap(file);
        // The problem text must contain the file's path and the line with its reason.
        const QString problem = Registry::fileProblem();
        EXPECT_TRUE(problem.contains(file)) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << problem.toStdString();
        {
            Registry r;
            // Nothing of the broken file is read (LastConfig=1 stands in the first one).
            if (r.openKeyReadOnly(QStringLiteral("\\Software\\Quorvane\\2.0\\Connection"))) {
                EXPECT_NE(r.readInteger(QStringLiteral("LastConfig"), 0), 1);
            }
            // The program works on: what it writes reads back within the process...
            ASSERT_TRUE(r.openKey(QStringLiteral("\\Software\\Quorvane\\2.0\\Connection"), true));
            r.writeInteger(QStringLiteral("LastConfig"), 5);
            // After the flush a second object reads 5, though the check after the block shows the
            // broken file was never rewritten.
            r.flush();
            Registry other;
            ASSERT_TRUE(other.openKeyReadOnly(QStringLiteral("\\Software\\Quorvane\\2.0\\Connection")));
            EXPECT_EQ(other.readInteger(QStringLiteral("LastConfig"), 0), 5);
        }
        // ...and the file is left byte for byte as it was.
        EXPECT_EQ(fileBytes(file), c.text);
    }
}

TEST(RegistryFile, ANewFileIsReadableByItsOwnerOnly)
{
    QTemporaryDir dir;
    // The "sub" folder does not exist yet; the first write has to create it.
    const QString file = dir.filePath(QStringLiteral("sub/registry.ini"));
    SettingsFileSwap swap(file);
    // A file that does not exist yet is no problem.
    EXPECT_TRUE(Registry::fileProblem().isEmpty());
    {
        Registry r;
        ASSERT_TRUE(r.openKey(QStringLiteral("\\Software\\Quorvane\\2.0\\Test"), true));
        r.writeString(QStringLiteral("Password"), QStringLiteral("obscured"));
    }
    ASSERT_TRUE(QFile::exists(file));
    // ReadUser and WriteUser are masked out because Qt reports them for the current user alongside
    // the owner bits; what remains must be owner read and write with no group or other bits.
    EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(Registry::fileProblem().isEmpty());
    Registry again;
    ASSERT_TRUE(again.openKeyReadOnly(QStringLiteral("\\Software\\Quorvane\\2.0\\Test")));
    EXPECT_EQ(again.readString(QStringLiteral("Password")), QStringLiteral("obscured"));
}

// A settings folder that takes no writes, with or without a settings file in it: the first write that is
// lost is told once with the file and the reason, and neither the reads after it nor later writes tell it
// again; the file stays as it was. Without a handler the text waits until it is taken.
TEST(RegistryFile, AFolderThatTakesNoWritesIsToldOnceWithTheFileAndTheReason)
{
    const struct {
        const char *name;
        QByteArray text; // the settings file before the folder is sealed; none when empty
        bool handler;
    } cases[] = {
        {"with a settings file", "[Kept]\nValue=1\n", true},
        {"without a settings file", QByteArray(), true},
        {"with no handler set", "[Kept]\nValue=1\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReadOnlyFolder folder;
        ASSERT_TRUE(folder.valid());
        const QString file = folder.path() + QStringLiteral("/registry.ini");
        // The file is written before the folder is sealed; an empty text means no file is made.
        if (!c.text.isEmpty()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text);
        }
        if (!folder.seal())
            GTEST_SKIP() << "a superuser needs the right to mount for a folder that refuses writes";
        SettingsFileSwap swap(file);
        QStringList told;
        // Returns the handler in place before, which is restored later; a null handler leaves the
        // failure text waiting to be taken.
        const auto previous = qv::SetRegistryWriteFailureHandler(
            c.handler ? qv::RegistryWriteFailureHandler([&told](const QString &text) { told << text; }) : nullptr);
        // Each write and read uses a new Registry object, so every write is a separate attempt and
        // every read starts afresh.
        const auto write = [](const QString &value) {
            Registry r;
            ASSERT_TRUE(r.openKey(kBase, true));
            r.writeString(QStringLiteral("Value"), value);
        };
        const auto read = [] {
            Registry r;
            if (r.openKeyReadOnly(kBase))
                r.readString(QStringLiteral("Value"));
        };
        write(QStringLiteral("первое"));
        read();
        write(QStringLiteral("второе"));
        read();
        {
            Registry r;
            ASSERT_TRUE(r.openKey(kBase, true));
            r.writeInteger(QStringLiteral("Count"), 3);
            r.flush();
            r.writeInteger(QStringLiteral("Count"), 4);
            r.closeKey();
        }
        const QString expected =
            QStringLiteral("Не удалось записать файл настроек %1: %2. Изменённые настройки не сохранены.")
                .arg(file, folder.writeReason());
        // With a handler the text is told once and nothing is left to take; without one it is
        // taken exactly once.
        if (c.handler) {
            EXPECT_EQ(told, QStringList{expected});
            EXPECT_TRUE(qv::TakeUntoldRegistryWriteFailure().isEmpty());
        } else {
            EXPECT_TRUE(told.isEmpty());
            EXPECT_EQ(qv::TakeUntoldRegistryWriteFailure(), expected);
            EXPECT_TRUE(qv::TakeUntoldRegistryWriteFailure().isEmpty());
        }
        // Also holds for the case without a settings file: fileBytes gives an empty array when no
        // file exists.
        EXPECT_EQ(fileBytes(file), c.text);
        qv::SetRegistryWriteFailureHandler(previous);
        // A write that the file takes again ends the failure: the next one is told anew.
        QTemporaryDir writable;
        // back is destroyed before swap, so the variable returns to the sealed file and then to
        // its value before the test.
        SettingsFileSwap back(writable.filePath(QStringLiteral("registry.ini")));
        write(QStringLiteral("записано"));
    }
}

// Settings whose folder cannot be made because a file stands where the folder should be: the reason
// names that file, for the superuser too.
TEST(RegistryFile, AFileInPlaceOfTheSettingsFolderIsNamedAsTheReason)
{
    QTemporaryDir dir;
    // An empty file stands where the settings folder would have to be made.
    const QString blocker = dir.filePath(QStringLiteral("config"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The settings path goes through the file, so the folder cannot be created.
    const QString file = blocker + QStringLiteral("/Quorvane/registry.ini");
    SettingsFileSwap swap(file);
    QStringList told;
    const auto previous = qv::SetRegistryWriteFailureHandler([&told](const QString &text) { told << text; });
    {
        Registry r;
        ASSERT_TRUE(r.openKey(kBase, true));
        r.writeString(QStringLiteral("Value"), QStringLiteral("не сохранится"));
    }
    qv::SetRegistryWriteFailureHandler(previous);
    EXPECT_EQ(told,
              QStringList{QStringLiteral("Не удалось записать файл настроек %1: %2 — файл, а не папка. Изменённые "
                                         "настройки не сохранены.")
                              .arg(file, blocker)});
    // A later write to a writable file succeeds; openKey must return true.
    QTemporaryDir writable;
    SettingsFileSwap back(writable.filePath(QStringLiteral("registry.ini")));
    Registry r;
    ASSERT_TRUE(r.openKey(kBase, true));
    r.writeString(QStringLiteral("Value"), QStringLiteral("записано"));
}

// A settings file on a disk that is full: writes fail and are told once, but the file is still read, and
// what the run set stays in effect for the run, also after every settings object of the moment is gone
// (the file holds more values than Qt keeps cached for a file no one uses).
TEST(RegistryFile, AFileOnAFullDiskIsStillReadAndTheRunsSettingsStay)
{
    FullDisk disk;
    if (!disk.valid())
        GTEST_SKIP() << "a superuser needs the right to mount for a disk that fills up";
    const QString file = disk.path() + QStringLiteral("/reg.ini");
    {
        QByteArray text = "[Software/Quorvane/2.0/Application]\nReportsFolder=/srv/reports\n";
        // Value0 to Value199 follow ReportsFolder; Value199 is the last line of the file.
        for (int i = 0; i < 200; ++i)
            text += "Value" + QByteArray::number(i) + '=' + QByteArray::number(i) + '\n';
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The whole text must be written before the disk is filled.
        ASSERT_EQ(f.write(text), text.size());
    }
    const QByteArray before = fileBytes(file);
    SettingsFileSwap swap(file);
    disk.fill();
    QStringList told;
    const auto previous = qv::SetRegistryWriteFailureHandler([&told](const QString &text) { told << text; });
    const QString application = QStringLiteral("\\Software\\Quorvane\\2.0\\Application");
    // Each read opens a new object, and returns "<no key>" when the key cannot be opened so that a
    // failure shows.
    const auto read = [&application](const QString &name) {
        Registry r;
        return r.openKeyReadOnly(application) ? r.readString(name) : QStringLiteral("<no key>");
    };
    EXPECT_EQ(read(QStringLiteral("ReportsFolder")), QStringLiteral("/srv/reports"));
    {
        Registry r;
        ASSERT_TRUE(r.openKey(application, true));
        r.writeString(QStringLiteral("SetInTheRun"), QStringLiteral("задано"));
    }
    // Three rounds with fresh objects; the file stays readable, so fileProblem reports nothing.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(read(QStringLiteral("ReportsFolder")), QStringLiteral("/srv/reports"));
        EXPECT_EQ(read(QStringLiteral("Value199")), QStringLiteral("199"));
        EXPECT_EQ(read(QStringLiteral("SetInTheRun")), QStringLiteral("задано"));
        EXPECT_EQ(Registry::fileProblem(), QString());
    }
    qv::SetRegistryWriteFailureHandler(previous);
    // The write in the run is told exactly once, and the file keeps its bytes from before.
    EXPECT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
    EXPECT_EQ(fileBytes(file), before);
}
