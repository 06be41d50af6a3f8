/*
 * Tests ClassRegistry, a store of backslash-separated keys matched without regard to case, where
 * each key may hold a default value (empty name) and named values. ProgIDs resolve through these
 * keys to class ids, and class ids to library paths. Each test gets its own file through
 * RegistryFileTest. update writes a batch of changes, and a registry built without arguments reads
 * the file named by the environment. A registry built on a path is read and changed through the
 * same object, and save writes it out.
 */
#include "platform/com/classregistry.h"
#include "platform/core/exception.h"
#include "registryfile.h"

#include <QFile>

using qv::com::ClassRegistry;

class ClassRegistryTest : public RegistryFileTest {};

TEST_F(ClassRegistryTest, FileFollowsTheEnvironment)
{
    EXPECT_EQ(ClassRegistry::fileName(), m_file);
    ClassRegistry r;
    EXPECT_FALSE(r.keyExists(QStringLiteral("CLSID")));
}

TEST_F(ClassRegistryTest, KeysAndValuesIgnoreCaseAndSurviveTheFile)
{
    // update runs the lambda on a registry and stores the result. The values test quoting,
    // non-ASCII text, backslashes and embedded line breaks across a write and a read.
    ClassRegistry::update([](ClassRegistry &r) {
        r.setValue(QStringLiteral("Some.Class.1"), QString(), QStringLiteral("Класс \"с кавычками\""));
        r.setValue(QStringLiteral("Some.Class.1\\CLSID"), QString(), QStringLiteral("{1}"));
        r.setValue(QStringLiteral("CLSID\\{1}\\InprocServer32"), QString(), QStringLiteral("C:\\path\\lib.so"));
        r.setValue(QStringLiteral("CLSID\\{1}\\InprocServer32"), QStringLiteral("ThreadingModel"),
                   QStringLiteral("Apartment"));
        r.setValue(QStringLiteral("CLSID\\{1}"), QStringLiteral("Lines"), QStringLiteral("a\nb\r\n"));
        r.createKey(QStringLiteral("Empty\\Key"));
    });

    // A fresh registry reads the file again, so every check below proves the value survived the
    // round trip, not just the memory.
    const ClassRegistry r;
    EXPECT_EQ(r.value(QStringLiteral("some.class.1")), QStringLiteral("Класс \"с кавычками\""));
    EXPECT_EQ(r.value(QStringLiteral("SOME.CLASS.1\\clsid")), QStringLiteral("{1}"));
    EXPECT_EQ(r.value(QStringLiteral("clsid\\{1}\\inprocserver32")), QStringLiteral("C:\\path\\lib.so"));
    EXPECT_EQ(r.value(QStringLiteral("CLSID\\{1}\\InprocServer32"), QStringLiteral("threadingmodel")),
              QStringLiteral("Apartment"));
    EXPECT_EQ(r.value(QStringLiteral("CLSID\\{1}"), QStringLiteral("Lines")), QStringLiteral("a\nb\r\n"));
    EXPECT_TRUE(r.keyExists(QStringLiteral("Empty\\Key")));
    EXPECT_TRUE(r.keyExists(QStringLiteral("CLSID")));
    // CLSID exists only as the parent of CLSID\{1}; it has no default value of its own.
    EXPECT_FALSE(r.valueExists(QStringLiteral("CLSID")));
    // A missing key reads as an empty string rather than raising.
    EXPECT_EQ(r.value(QStringLiteral("No\\Such\\Key")), QString());
    // subKeys lists direct children only, in their stored case.
    EXPECT_EQ(r.subKeys(QStringLiteral("CLSID\\{1}")), QStringList{QStringLiteral("InprocServer32")});
}

TEST_F(ClassRegistryTest, DeletingAKeyTakesItsSubkeysOnly)
{
    ClassRegistry r(m_file);
    r.setValue(QStringLiteral("CLSID\\{1}\\InprocServer32"), QString(), QStringLiteral("a"));
    r.setValue(QStringLiteral("CLSID\\{12}"), QString(), QStringLiteral("b"));
    // CLSID\{12} shares the text "{1" with {1}, so deletion must match whole path segments. The
    // second delete returns false because the key is already gone.
    EXPECT_TRUE(r.deleteKey(QStringLiteral("clsid\\{1}")));
    EXPECT_FALSE(r.keyExists(QStringLiteral("CLSID\\{1}\\InprocServer32")));
    EXPECT_TRUE(r.keyExists(QStringLiteral("CLSID\\{12}")));
    EXPECT_FALSE(r.deleteKey(QStringLiteral("CLSID\\{1}")));
}

TEST_F(ClassRegistryTest, ProgIdsLeadToClassIdsAndLibraries)
{
    const QUuid id = QUuid::createUuid();
    const QString idText = ClassRegistry::guidText(id);
    ClassRegistry r(m_file);
    r.setValue(QStringLiteral("Srv.Cls.2\\CLSID"), QString(), idText);
    r.setValue(QStringLiteral("Srv.Cls\\CurVer"), QString(), QStringLiteral("Srv.Cls.2"));
    r.setValue(QStringLiteral("CLSID\\") + idText + QStringLiteral("\\InprocServer32"), QString(),
               QStringLiteral("/lib/x.so"));

    // guidText writes the id in upper case.
    EXPECT_EQ(idText, idText.toUpper());
    EXPECT_EQ(r.classIdOf(QStringLiteral("Srv.Cls.2")), id);
    // The lower-case version-independent ProgID has no CLSID of its own; the lookup follows CurVer
    // to Srv.Cls.2.
    EXPECT_EQ(r.classIdOf(QStringLiteral("srv.cls")), id);
    EXPECT_TRUE(r.classIdOf(QStringLiteral("Srv.Other")).isNull());
    EXPECT_TRUE(r.classIdOf(QString()).isNull());
    EXPECT_EQ(r.serverLibrary(id), QStringLiteral("/lib/x.so"));
    EXPECT_EQ(r.serverLibrary(QUuid::createUuid()), QString());
}

TEST_F(ClassRegistryTest, AFileThatCannotBeWrittenRaises)
{
    // A plain file named "dir" means "dir/classes.reg" can never be created. setValue still
    // succeeds, but save must throw qv::Exception.
    QFile blocker(m_dir.filePath(QStringLiteral("dir")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ClassRegistry r(m_dir.filePath(QStringLiteral("dir/classes.reg")));
    r.setValue(QStringLiteral("A"), QString(), QStringLiteral("b"));
    EXPECT_THROW(r.save(), qv::Exception);
}
