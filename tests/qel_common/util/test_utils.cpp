/*
 * Exercises the general helpers in utils: variant-to-integer conversion, ISO date text, Russian
 * duration text, spreadsheet column letters, small text helpers, listings over a folder tree, text
 * files, temporary file names, ODBC data source registration and system queries. For its lifetime,
 * MessageLog installs a message-box handler that records each box and answers mrYes instead of
 * showing it, and it puts the previous handler back when destroyed. FileTree builds a fresh folder
 * tree in a QTemporaryDir before each of its tests. Tests that change the locale or environment
 * variables set them back at their end.
 */
#include "platform/component/component.h"
#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/util/utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>

namespace {

// Collects the message boxes shown during its lifetime instead of showing them.
class MessageLog {
public:
    MessageLog()
    {
        // The previous handler is kept so the destructor can restore it. Answering mrYes lets code
        // that asks a question go on as if the user agreed.
        m_previous = SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &caption) {
            texts << text;
            captions << caption;
            return int(mrYes);
        });
    }
    // Local objects are destroyed in reverse order, so nested logs put the handlers back in the
    // order they were installed.
    ~MessageLog() { SetMessageBoxHandler(m_previous); }
    QStringList texts;
    QStringList captions;

private:
    MessageBoxHandler m_previous;
};

// Creates or truncates the file and writes the content. ASSERT_TRUE inside a void helper returns
// only from the helper, so the calling test keeps running after a failed open.
void touch(const QString &path, const QByteArray &content = QByteArray())
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

} // namespace

TEST(Utils, VariantToIntegerConversions)
{
    // Each case gives the expected results of VarToIntDef and VarStrToIntDef, with -1 as the
    // default, so -1 means the default came back.
    struct Case { const char *name; QVariant value; int toIntDef; int strToIntDef; };
    // The two conversions differ on several inputs. An unassigned QVariant gives the default from
    // VarToIntDef but 0 from VarStrToIntDef. "$1F" is read as hexadecimal 31 only by
    // VarStrToIntDef, and "1.5" is rounded to 2 only by VarToIntDef. Doubles round half to even,
    // so 2.5 gives 2 and 3.7 gives 4. true gives the default and false gives 0. 2^40 does not fit
    // an int and gives the default.
    const Case cases[] = {
        {"null", qv::nullVariant(), -1, -1},
        {"unassigned", QVariant(), -1, 0},
        {"integer", QVariant(12), 12, 12},
        {"integer text", QVariant(QStringLiteral("12")), 12, 12},
        {"leading blanks", QVariant(QStringLiteral("  12")), 12, 12},
        {"hexadecimal text", QVariant(QStringLiteral("$1F")), -1, 31},
        {"decimal text", QVariant(QStringLiteral("1.5")), 2, -1},
        {"no number", QVariant(QStringLiteral("abc")), -1, -1},
        {"double rounds half to even", QVariant(2.5), 2, 2},
        {"double rounds", QVariant(3.7), 4, 4},
        {"true", QVariant(true), -1, -1},
        {"false", QVariant(false), 0, 0},
        {"too large", QVariant(qlonglong(1) << 40), -1, -1},
        {"date", QVariant(QDateTime::currentDateTime()), -1, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VarToIntDef(c.value, -1), c.toIntDef) << c.name;
        EXPECT_EQ(VarStrToIntDef(c.value, -1), c.strToIntDef) << c.name;
    }
    // An unassigned QVariant and the null variant both count as null-or-empty, but a QVariant
    // holding an empty QString does not.
    EXPECT_TRUE(VarIsNullOrEmpty(QVariant()));
    EXPECT_TRUE(VarIsNullOrEmpty(qv::nullVariant()));
    EXPECT_FALSE(VarIsNullOrEmpty(QVariant(QString())));
}

TEST(Utils, IsoDatesReadWhatTheyWriteWhateverTheLocale)
{
    // A locale whose decimal separator is ',' must not change the text or its reading.
    const QLocale previous;
    // Both the Qt default locale and the C library locale are set, since either could change the
    // decimal separator before the milliseconds. setlocale fails where that locale is not
    // installed, and then only the Qt side is exercised.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    std::setlocale(LC_ALL, "ru_RU.UTF-8");

    const QDateTime midnight(QDate(2024, 1, 2), QTime(0, 0));
    // Dates are written with a 'T', three-digit milliseconds and no time zone, even at midnight.
    EXPECT_EQ(DateToIsoText(midnight), QStringLiteral("2024-01-02T00:00:00.000"));
    const QDateTime value(QDate(2023, 12, 31), QTime(23, 59, 58, 987));
    EXPECT_EQ(DateToIsoText(value), QStringLiteral("2023-12-31T23:59:58.987"));
    EXPECT_EQ(IsoTextToDate(DateToIsoText(value)).toDateTime(), value);

    struct Case { const char *text; QDateTime expected; };
    // The reader takes a lower-case 't' or a blank as separator and a comma before fractions (",5"
    // is 500 ms). It accepts missing seconds, a missing time (read as midnight) and single-digit
    // fields. With an offset such as +03:00, the expected value is the clock time as written.
    const Case cases[] = {
        {"2024-03-05T14:07:09.123", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123))},
        {"2024-03-05t14:07:09,5", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 500))},
        {"2024-03-05 14:07:09", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))},
        {"2024-03-05T14:07", QDateTime(QDate(2024, 3, 5), QTime(14, 7))},
        {"2024-03-05", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024-3-5T4:07:09.123+03:00", QDateTime(QDate(2024, 3, 5), QTime(4, 7, 9, 123))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsoTextToDate(QString::fromLatin1(c.text)).toDateTime(), c.expected) << c.text;

    // The C locale goes back to "C" rather than to what it held before, while the Qt locale goes
    // back to the saved one.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(previous);
}

TEST(Utils, TextThatIsNoDateGivesNullAndReportsOnlyWhenAsked)
{
    MessageLog log;
    // Text that is no date, a day that does not exist, hour 25 and the empty string all give null.
    // With the second argument false, nothing is reported.
    for (const char *text : {"not a date", "2024-02-30", "2024-01-01T25:00", ""}) {
        EXPECT_TRUE(qv::isNull(IsoTextToDate(QString::fromLatin1(text), false))) << text;
    }
    EXPECT_TRUE(log.texts.isEmpty());
    // With true, one message box reports the failure in Russian, with the text in quotes.
    EXPECT_TRUE(qv::isNull(IsoTextToDate(QStringLiteral("31.12.2024"), true)));
    ASSERT_EQ(log.texts.size(), 1);
    EXPECT_EQ(log.texts.first(), QStringLiteral("Ошибка конвертации строки \"31.12.2024\" в дату"));
}

TEST(Utils, DurationsInRussian)
{
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    struct Case { qint64 ms; const char *expected; };
    const Case cases[] = {
        {0, "0 сек"},
        {59'999, "59 сек"},
        {60'000, "1 мин, 0 сек"},
        {3'600'000, "1 ч, 0 мин, 0 сек"},
        {90'061'000, "1 дн, 1 ч, 1 мин, 1 сек"},
    };
    // Each duration is checked in both orders, so the order of the two times does not matter.
    // Whole seconds are shown (59 999 ms is "59 сек"), and once a larger unit appears every
    // smaller one follows, even when zero. 90 061 000 ms is 86 400 000 + 3 600 000 + 60 000 + 1
    // 000, one of each unit.
    for (const Case &c : cases) {
        EXPECT_EQ(FormatDuration(start, start.addMSecs(c.ms)), QString::fromUtf8(c.expected)) << c.ms;
        EXPECT_EQ(FormatDuration(start.addMSecs(c.ms), start), QString::fromUtf8(c.expected)) << "reversed " << c.ms;
    }
}

TEST(Utils, SpreadsheetColumnLetters)
{
    struct Case { int index; const char *letters; };
    // Columns are numbered from 1 up to 256, which is "IV" (9·26 + 22). An index of 0, 257 or
    // below zero gives an empty text.
    const Case cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {256, "IV"}, {0, ""}, {257, ""}, {-5, ""}};
    for (const Case &c : cases) {
        EXPECT_EQ(ColumnIndexToLetters(c.index), QString::fromLatin1(c.letters)) << c.index;
        // Only indexes that have letters are converted back, since the empty text stands for no
        // single index.
        if (c.letters[0] != 0) {
            EXPECT_EQ(ColumnLettersToIndex(QString::fromLatin1(c.letters)), c.index) << c.letters;
        }
    }
    // "AAA" (which would be 703) and the empty text both give 0.
    EXPECT_EQ(ColumnLettersToIndex(QStringLiteral("AAA")), 0);
    EXPECT_EQ(ColumnLettersToIndex(QString()), 0);
}

TEST(Utils, SmallTextHelpers)
{
    EXPECT_TRUE(IsBlankText(QStringLiteral(" \t\r\n")));
    EXPECT_TRUE(IsBlankText(QString()));
    EXPECT_FALSE(IsBlankText(QStringLiteral("  x")));
    // AddBackslash appends '/' only when it is missing and leaves an empty path empty.
    EXPECT_EQ(AddBackslash(QString()), QString());
    EXPECT_EQ(AddBackslash(QStringLiteral("/tmp")), QStringLiteral("/tmp/"));
    EXPECT_EQ(AddBackslash(QStringLiteral("/tmp/")), QStringLiteral("/tmp/"));
    EXPECT_EQ(MaxStringLength({}), 0);
    // Length counts QChar units, so the four Cyrillic letters count as 4 rather than their 8 UTF-8
    // bytes.
    EXPECT_EQ(MaxStringLength({QStringLiteral("ab"), QStringLiteral("абвг"), QString()}), 4);
    // TextToOem gives one byte per character and leaves the ASCII '!' unchanged.
    EXPECT_EQ(TextToOem(QStringLiteral("Привет!")), QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2!"));
    // The stream comes back positioned at its start, holding the text as UTF-8.
    auto stream = TextToStream(QStringLiteral("текст"));
    EXPECT_EQ(stream->pos(), 0);
    EXPECT_EQ(QString::fromUtf8(stream->readAll()), QStringLiteral("текст"));

    qv::Component owner;
    // Names are matched without regard to case, and the lowest free number from 1 is taken.
    // "TabSheet1" and "tabsheet2" make "TabSheet3", while "Other3" leaves "Other1" free.
    for (const char *name : {"TabSheet1", "tabsheet2", "Other3"}) {
        auto *child = new qv::Component(&owner);
        child->setName(QString::fromLatin1(name));
    }
    EXPECT_EQ(UniqueComponentName(&owner, QStringLiteral("TabSheet")), QStringLiteral("TabSheet3"));
    EXPECT_EQ(UniqueComponentName(&owner, QStringLiteral("Other")), QStringLiteral("Other1"));

    // Deleting index 1 of a one-item list raises qv::Exception with the index in its message. The
    // FAIL is reached only when nothing is thrown.
    TObjectStringList list;
    list.Add(QStringLiteral("a"), std::make_unique<TFileListInfo>());
    try {
        list.Delete(1);
        FAIL() << "no error for a bad index";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Индекс списка вышел за границы (1)"));
    }
    list.Delete(0);
    EXPECT_EQ(list.Count(), 0);
}

// Each test gets a new folder holding c.txt (5 bytes) at the root, a/f1.txt, a/b/f2.txt and
// a/b/notes.log, and the empty folders a/c and d. It also has a dot-named folder holding a file.
// QTemporaryDir removes the tree when the fixture is destroyed.
class FileTree : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + u'/';
        for (const char *folder : {"a", "a/b", "a/c", "d", ".hidden"})
            ASSERT_TRUE(QDir().mkpath(root + QString::fromLatin1(folder)));
        touch(root + QStringLiteral("c.txt"), "12345");
        touch(root + QStringLiteral("a/f1.txt"), "1");
        touch(root + QStringLiteral("a/b/f2.txt"), "12");
        touch(root + QStringLiteral("a/b/notes.log"), "123");
        touch(root + QStringLiteral(".hidden/secret.txt"));
    }
    QTemporaryDir dir;
    QString root;
};

TEST_F(FileTree, FoldersOnlyRecursiveListsRelativePathsAndNoFiles)
{
    TObjectStringList list;
    // With folders only and recursion, the four visible folders come back relative to the root,
    // and the dot-named folder is left out.
    EXPECT_EQ(FindAllFiles(root + QStringLiteral("*.*"), list, true, true, false), 4);
    EXPECT_EQ(list.toStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("a/b"), QStringLiteral("a/c"),
                                                QStringLiteral("d")}));
}

TEST_F(FileTree, FilesRecursiveWithDetails)
{
    TObjectStringList list;
    list.Add(QStringLiteral("kept"));  // the list is not emptied first
    // Only c.txt matches, because folders a and d are entered only when their names match "*.txt",
    // so the files below them are missed. The returned 2 is the list's whole count, including the
    // line added before the call.
    EXPECT_EQ(FindAllFiles(root + QStringLiteral("*.txt"), list, false, true, true), 2);
    // Folders are entered only when they match the pattern, as the mask says.
    EXPECT_EQ(list.toStringList(), (QStringList{QStringLiteral("kept"), QStringLiteral("c.txt")}));
    // With details on, the object of each line is a TFileListInfo holding the name, size,
    // attributes and date.
    auto *info = dynamic_cast<TFileListInfo *>(list.Objects(1));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->FileName, QStringLiteral("c.txt"));
    EXPECT_EQ(info->Size, 5u);
    EXPECT_EQ(info->Attributes & faDirectory, 0);
    EXPECT_TRUE(info->Date.isValid());

    list.Clear();
    // With "*" every visible folder is entered, and the files come back sorted by relative path,
    // without the file in the dot-named folder.
    FindAllFiles(root + QStringLiteral("*"), list, false, true, false);
    EXPECT_EQ(list.toStringList(), (QStringList{QStringLiteral("a/b/f2.txt"), QStringLiteral("a/b/notes.log"),
                                                QStringLiteral("a/f1.txt"), QStringLiteral("c.txt")}));
}

TEST_F(FileTree, SubfoldersAndPlainListings)
{
    TObjectStringList list;
    // ListSubfolders goes level by level, so the top folders a and d come before a/b and a/c.
    EXPECT_EQ(ListSubfolders(root, list), 4);
    EXPECT_EQ(list.toStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("a/b"),
                                                QStringLiteral("a/c")}));
    // Lines the list held before are descended into as well.
    TObjectStringList held;
    held.Add(QStringLiteral("a/b"));
    // The count includes the line held before, and a folder already listed is added again, so a/b
    // appears twice and the count is 5.
    EXPECT_EQ(ListSubfolders(root, held), 5);
    EXPECT_EQ(held.toStringList(), (QStringList{QStringLiteral("a/b"), QStringLiteral("a"), QStringLiteral("d"),
                                                QStringLiteral("a/b"), QStringLiteral("a/c")}));

    QStringList names{QStringLiteral("stale")};
    // ListFiles replaces what the list held. It lists files and folders alike without recursion
    // and, with false, gives bare names.
    ListFiles(root + QStringLiteral("*.*"), names, false);
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("c.txt"), QStringLiteral("d")}));
    // With true, each name carries the full path.
    ListFiles(root + QStringLiteral("*.txt"), names, true);
    EXPECT_EQ(names, QStringList{root + QStringLiteral("c.txt")});

    // FileSize64 takes a mask and gives the size of the match (notes.log, 3 bytes), or 0 when
    // nothing matches.
    EXPECT_EQ(FileSize64(root + QStringLiteral("a/b/*.log")), 3);
    EXPECT_EQ(FileSize64(root + QStringLiteral("nothing.*")), 0);
}

TEST_F(FileTree, TextFilesReportFailures)
{
    const QString file = root + QStringLiteral("log.txt");
    // Appending puts a line break between the old text and the new. Writing without append
    // replaces the file.
    WriteTextFile(file, QStringLiteral("первая"), true);  // append to a missing file creates it
    WriteTextFile(file, QStringLiteral("вторая"), true);
    EXPECT_EQ(ReadTextFile(file), QStringLiteral("первая\nвторая"));
    WriteTextFile(file, QStringLiteral("заново"), false);
    EXPECT_EQ(ReadTextFile(file), QStringLiteral("заново"));

    // Writing into a folder that does not exist throws, and so does reading a missing file.
    EXPECT_THROW(WriteTextFile(root + QStringLiteral("missing/x.txt"), QStringLiteral("x"), false), qv::Exception);
    EXPECT_THROW(ReadTextFile(root + QStringLiteral("missing.txt")), qv::Exception);
}

TEST_F(FileTree, TemporaryFileNames)
{
    QString first, second;
    // Two calls with the same prefix give different names, and each file is created on disk. Only
    // the first three letters of the prefix are used, and ".tmp" is added.
    ASSERT_TRUE(CreateTempFileName(root, QStringLiteral("qvexport"), first));
    ASSERT_TRUE(CreateTempFileName(root, QStringLiteral("qvexport"), second));
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("qve")));
    EXPECT_TRUE(first.endsWith(QStringLiteral(".tmp")));

    QString named;
    // A nonzero unique value is written in hexadecimal after the prefix, so 0x1F gives
    // "abc1F.tmp".
    ASSERT_TRUE(CreateTempFileName(root, QStringLiteral("abc"), named, 0x1F));
    EXPECT_EQ(named, root + QStringLiteral("abc1F.tmp"));

    QString failed = QStringLiteral("old");
    // On failure the function returns false and clears the name it was given.
    EXPECT_FALSE(CreateTempFileName(root + QStringLiteral("missing"), QStringLiteral("x"), failed));
    EXPECT_TRUE(failed.isEmpty());
}

TEST_F(FileTree, OdbcDataSourceForFreeTds)
{
    // ODBCSYSINI names the folder holding odbcinst.ini, whose [FreeTDS] section gives the driver
    // path. ODBCINI names the user file the data source is written to.
    touch(root + QStringLiteral("odbcinst.ini"), "[FreeTDS]\nDescription = TDS\nDriver = /opt/tds/libtdsodbc.so\n");
    touch(root + QStringLiteral("user.ini"), "; my sources\n[Other]\nDriver = x\n");
    qputenv("ODBCSYSINI", root.toUtf8());
    qputenv("ODBCINI", (root + QStringLiteral("user.ini")).toUtf8());
    MessageLog log;

    // The existing content stays at the start. The new section gets the driver path from
    // odbcinst.ini, the database, last user and server, and a trusted connection for the first
    // flag true. A line under [ODBC Data Sources] names the FreeTDS driver.
    RegisterSqlServerDsn(QStringLiteral("Space"), QStringLiteral("db1"), QStringLiteral("info"),
                         QStringLiteral("editor"), QStringLiteral("Информационное пространство"), true, false, false);
    EXPECT_TRUE(log.texts.isEmpty());
    const QString text = ReadTextFile(root + QStringLiteral("user.ini"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("; my sources\n[Other]\nDriver = x\n"))) << text.toStdString();
    for (const char *line : {"[Space]", "Driver = /opt/tds/libtdsodbc.so", "DataBase = info", "LastUser = editor",
                             "Server = db1", "Trusted_Connection = Yes", "[ODBC Data Sources]", "Space = FreeTDS"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;

    // Data source names match without regard to case. With the last flag false, the existing
    // source is left alone and an English warning box is shown.
    RegisterSqlServerDsn(QStringLiteral("space"), QStringLiteral("db2"), QStringLiteral("info"), QString(), QString(),
                         false, false, false);
    EXPECT_EQ(log.texts, QStringList{QStringLiteral("The DSN space already exists")});
    EXPECT_EQ(log.captions, QStringList{QStringLiteral("Warning")});

    // With the last flag true, the section is replaced rather than added again, so [Space] appears
    // once. Trusted_Connection is gone because the first flag is now false.
    RegisterSqlServerDsn(QStringLiteral("Space"), QStringLiteral("db2"), QStringLiteral("info"), QString(), QString(),
                         false, false, true);
    const QString rewritten = ReadTextFile(root + QStringLiteral("user.ini"));
    EXPECT_TRUE(rewritten.contains(QStringLiteral("Server = db2")));
    EXPECT_FALSE(rewritten.contains(QStringLiteral("Trusted_Connection")));
    EXPECT_EQ(rewritten.count(QStringLiteral("[Space]")), 1);

    // When no odbcinst.ini can be found, the function reports that ODBC is not installed.
    qputenv("ODBCSYSINI", (root + QStringLiteral("nowhere")).toUtf8());
    RegisterSqlServerDsn(QStringLiteral("X"), QString(), QString(), QString(), QString(), false, false, true);
    EXPECT_EQ(log.texts.last(), QStringLiteral("ODBC not installed"));
    qunsetenv("ODBCSYSINI");
    qunsetenv("ODBCINI");
}

TEST(Utils, SystemNamesAndModules)
{
    EXPECT_FALSE(GetUserNameText().isEmpty());
    EXPECT_FALSE(GetComputerNameText().isEmpty());
    EXPECT_TRUE(GetTempFolder().endsWith(u'/'));
    QStringList modules;
    // The executable comes first, and Qt Core appears once among the loaded libraries.
    ListLoadedModules(modules);
    ASSERT_FALSE(modules.isEmpty());
    EXPECT_EQ(modules.first(), QCoreApplication::applicationFilePath());
    EXPECT_TRUE(modules.filter(QStringLiteral("libQt6Core")).size() == 1);

    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.0"));
    // FileVersionText gives the application version for the running executable and a fixed text
    // for any other file.
    EXPECT_EQ(FileVersionText(QCoreApplication::applicationFilePath()), QStringLiteral("2.0.0"));
    EXPECT_EQ(FileVersionText(QStringLiteral("/etc/hostname")), QStringLiteral("< No Data Available >"));

    TMemoryStatus status;
    // The filled TMemoryStatus has Length 32, a nonzero physical total and a load percentage from
    // 0 to 100.
    GetMemoryStatus(status);
    EXPECT_EQ(status.Length, 32u);
    EXPECT_GT(status.TotalPhys, 0u);
    EXPECT_LE(status.MemoryLoad, 100u);
}
