#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using qv::Registry;

namespace {

const QString kBase = QStringLiteral("\\Software\\Quorvane\\2.0\\Test");

class RegistryTest : public testing::Test {
protected:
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
    r.writeString(QStringLiteral("AtText"), QStringLiteral("@ByteArray(not bytes)"));
    r.writeString(QStringLiteral(""), QStringLiteral("default value"));
    r.writeInteger(QStringLiteral("Number"), -42);
    r.writeBool(QStringLiteral("Flag"), true);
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

    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\CONNECTION\\configs\\config1"), false));
    EXPECT_EQ(r.readString(QStringLiteral("connectionstring")), QStringLiteral("x"));
    r.writeString(QStringLiteral("CONNECTIONSTRING"), QStringLiteral("y"));
    EXPECT_EQ(r.getValueNames(), QStringList{QStringLiteral("ConnectionString")});
    EXPECT_EQ(r.currentPath(), QStringLiteral("Software\\Quorvane\\2.0\\Test\\Connection\\Configs\\Config1"));
}

TEST_F(RegistryTest, RelativeAndEmptyKeysAndListing)
{
    Registry r;
    ASSERT_TRUE(r.openKey(kBase, true));
    EXPECT_FALSE(r.openKey(QStringLiteral("Absent"), false));
    ASSERT_TRUE(r.openKey(QStringLiteral("Layout"), true));  // relative to the open key
    EXPECT_EQ(r.currentPath(), QStringLiteral("Software\\Quorvane\\2.0\\Test\\Layout"));
    r.closeKey();

    EXPECT_TRUE(r.keyExists(kBase + QStringLiteral("\\Layout")));  // an empty key is kept
    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\Layout\\Form/With\\Slash"), true));
    r.writeString(QStringLiteral("@odd/name\\x"), QStringLiteral("v"));
    EXPECT_EQ(r.getValueNames(), QStringList{QStringLiteral("@odd/name\\x")});
    EXPECT_EQ(r.readString(QStringLiteral("@odd/name\\x")), QStringLiteral("v"));

    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\Layout"), false));
    EXPECT_EQ(r.getKeyNames(), QStringList{QStringLiteral("Form/With")});
    EXPECT_TRUE(r.hasSubKeys());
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
    EXPECT_TRUE(r.deleteValue(QStringLiteral("n")));
    EXPECT_FALSE(r.deleteValue(QStringLiteral("n")));
    EXPECT_TRUE(r.keyExists(kBase + QStringLiteral("\\A\\B\\C")));  // the key outlives its last value

    EXPECT_TRUE(r.deleteKey(kBase + QStringLiteral("\\A\\B")));
    EXPECT_FALSE(r.keyExists(kBase + QStringLiteral("\\A\\B")));
    EXPECT_FALSE(r.keyExists(kBase + QStringLiteral("\\A\\B\\C")));
    EXPECT_FALSE(r.deleteKey(kBase + QStringLiteral("\\A\\B")));
    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\A"), false));
    EXPECT_EQ(r.readInteger(QStringLiteral("Keep")), 2);
}

// Run only by the test below, in a second process with the same settings file.
TEST(RegistryChildProcess, DISABLED_ReadsTheParentsValuesAndWritesOneBack)
{
    Registry r;
    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\Process"), false));
    EXPECT_EQ(r.readString(QStringLiteral("FromParent")), QStringLiteral("значение"));
    EXPECT_EQ(r.readInteger(QStringLiteral("Count")), 3);
    r.writeString(QStringLiteral("FromChild"), QStringLiteral("ответ"));
}

TEST_F(RegistryTest, ValuesSurviveANewProcess)
{
    {
        Registry r;
        ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\Process"), true));
        r.writeString(QStringLiteral("FromParent"), QStringLiteral("значение"));
        r.writeInteger(QStringLiteral("Count"), 3);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_REGISTRY_FILE"), Registry::fileName());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RegistryChildProcess.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    EXPECT_TRUE(QFile::exists(Registry::fileName()));

    Registry r;
    r.flush();  // pick up the other process's write
    ASSERT_TRUE(r.openKey(kBase + QStringLiteral("\\Process"), false));
    EXPECT_EQ(r.readString(QStringLiteral("FromChild")), QStringLiteral("ответ"));
}
