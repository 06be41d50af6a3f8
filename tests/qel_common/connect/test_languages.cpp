// The interface language list: translation files beside the program, the stored choice.

#include "platform/registry/registry.h"
#include "qel_common/connect/tavailalelanguages.h"
#include "qel_common/connect/windowslocales.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A program folder of its own per test, with the translation files a test asks for.
class Languages : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A folder name with a dot: the files are still looked for beside the program.
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("app.v2/bin")));
        exe = m_dir.path() + QStringLiteral("/app.v2/bin/") +
              QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name()) + QStringLiteral(".bin");
    }
    void addFile(const QString &abbreviation)
    {
        QFile f(QFileInfo(exe).path() + u'/' + QFileInfo(exe).completeBaseName() + u'.' + abbreviation + QStringLiteral(".qm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    static QStringList abbreviations(const TAvailaleLanguages &list)
    {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i)
            out << list.Abbreviation(i);
        return out;
    }
    QString exe;

private:
    QTemporaryDir m_dir;
};

TEST_F(Languages, WithoutTranslationFilesOnlyTheDefaultLanguageIsListed)
{
    const TAvailaleLanguages list(exe, QStringLiteral("00000419"));
    EXPECT_EQ(abbreviations(list), QStringList{QStringLiteral("RUS")});
    EXPECT_EQ(list.Name(0), QStringLiteral("Русский"));
    EXPECT_EQ(list.LocaleId(0), 0x419);
    EXPECT_EQ(list.DefaultAbbreviation(), QStringLiteral("RUS"));
    EXPECT_EQ(list.GetSelectedIndex(), 0);
}

TEST_F(Languages, EachTranslationFileAddsItsLanguageInTableOrder)
{
    addFile(QStringLiteral("ENU"));
    addFile(QStringLiteral("DEU"));
    addFile(QStringLiteral("RUS"));  // the default language listed a second time, at its own place
    addFile(QStringLiteral("XYZ"));  // no such language
    const TAvailaleLanguages list(exe, QStringLiteral("00000419"));
    EXPECT_EQ(abbreviations(list), (QStringList{"RUS", "DEU", "ENU", "RUS"}));
    EXPECT_EQ(list.Name(2), QStringLiteral("Английский (США)"));
    EXPECT_TRUE(list.ResourceFileName(QStringLiteral("ENU")).endsWith(QStringLiteral("/app.v2/bin/") +
                                                                     QFileInfo(exe).completeBaseName() +
                                                                     QStringLiteral(".ENU.qm")));
}

TEST_F(Languages, TheChoiceIsStoredPerProgram)
{
    addFile(QStringLiteral("ENU"));
    TAvailaleLanguages list(exe, QStringLiteral("00000419"));
    ASSERT_EQ(list.Count(), 2);
    // A choice never made: the default language, and reading it writes no key into the settings.
    qv::Registry().deleteKey(TAvailaleLanguages::LocalesKey());
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    EXPECT_FALSE(qv::Registry().keyExists(TAvailaleLanguages::LocalesKey()));
    EXPECT_TRUE(list.SelectLanguage(1));
    EXPECT_EQ(TAvailaleLanguages(exe, QStringLiteral("00000419")).GetSelectedIndex(), 1);
    EXPECT_EQ(TAvailaleLanguages(exe + QStringLiteral("2"), QStringLiteral("00000419")).GetSelectedIndex(), 0);
    {
        qv::Registry reg;
        ASSERT_TRUE(reg.openKeyReadOnly(TAvailaleLanguages::LocalesKey()));
        EXPECT_EQ(reg.readString(exe), QStringLiteral("ENU"));
        reg.writeString(exe, QStringLiteral("enu"));  // compared exactly: matches nothing
    }
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    EXPECT_FALSE(list.SelectLanguage(5));

    // Without a program name nothing is looked up or stored.
    TAvailaleLanguages nameless(QString(), QStringLiteral("00000409"));
    EXPECT_EQ(nameless.Abbreviation(0), QStringLiteral("ENU"));
    EXPECT_EQ(nameless.Count(), 1 + int(WindowsLocales().size()));  // every file "exists"
    EXPECT_FALSE(nameless.SelectLanguage(0));
    EXPECT_EQ(nameless.GetSelectedIndex(), 0);
}

TEST_F(Languages, AnUnusableTranslationFileIsNotInstalled)
{
    addFile(QStringLiteral("ENU"));  // empty: no translation in it
    TAvailaleLanguages list(exe, QStringLiteral("00000419"));
    EXPECT_FALSE(TAvailaleLanguages::InstallSelectedTranslation(exe));  // nothing chosen yet
    ASSERT_TRUE(list.SelectLanguage(1));
    EXPECT_FALSE(TAvailaleLanguages::InstallSelectedTranslation(exe));
}

TEST(WindowsLocaleTable, KnowsTheAbbreviationsByIdentifier)
{
    ASSERT_NE(FindWindowsLocale(0x409), nullptr);
    EXPECT_STREQ(FindWindowsLocale(0x409)->Abbreviation, "ENU");
    EXPECT_STREQ(FindWindowsLocale(0x419)->Abbreviation, "RUS");
    EXPECT_STREQ(FindWindowsLocale(0x422)->Abbreviation, "UKR");
    EXPECT_EQ(FindWindowsLocale(0x7777), nullptr);
    // No abbreviation twice: each names one file.
    QStringList seen;
    for (const TWindowsLocale &l : WindowsLocales()) {
        EXPECT_FALSE(seen.contains(QString::fromLatin1(l.Abbreviation))) << l.Abbreviation;
        seen << QString::fromLatin1(l.Abbreviation);
    }
}

} // namespace
