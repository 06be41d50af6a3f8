// The in-memory ini text: reading keeps sections and lines in order, names compare without case,
// section names may hold backslashes, writing gives CR LF lines that read back the same.

#include "qel_common/util/tinitext.h"

#include <gtest/gtest.h>

namespace {

TEST(IniText, ReadsSectionsInOrderWithBackslashesAndComments)
{
    // Line ends may be LF or CR LF, even mixed. The key before the first section belongs to no
    // section, and no unnamed section is formed.
    const TIniText ini(QStringLiteral("stray=1\n[FIELDS]\r\nTitle = 1\r\n; a comment\r\n\r\nIdInstance=3\r\n"
                                      "[\\ViewSet\\Columns\\Grid12Title]\nWidth=120\nFooterFormat=a=b\n"));
    ASSERT_EQ(ini.sections().size(), 2);
    EXPECT_EQ(ini.sections()[1].name, QStringLiteral("\\ViewSet\\Columns\\Grid12Title"));
    const TIniText::Values fields = ini.sectionValues(QStringLiteral("fields"));
    // The comment and the blank line are skipped, and spaces around '=' are trimmed from both key
    // and value.
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0], qMakePair(QStringLiteral("Title"), QStringLiteral("1")));
    EXPECT_EQ(fields[1], qMakePair(QStringLiteral("IdInstance"), QStringLiteral("3")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("\\VIEWSET\\columns\\grid12title"), QStringLiteral("width"), 0), 120);
    // Only the first '=' splits the key from the value.
    EXPECT_EQ(ini.readString(QStringLiteral("\\ViewSet\\Columns\\Grid12Title"), QStringLiteral("FooterFormat")),
              QStringLiteral("a=b"));
    EXPECT_EQ(ini.readString(QStringLiteral("FIELDS"), QStringLiteral("stray"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("FIELDS"), QStringLiteral("Missing"), -7), -7);
}

TEST(IniText, WritesCrLfTextThatReadsBack)
{
    TIniText ini;
    EXPECT_EQ(ini.text(), QString());
    ini.writeString(QStringLiteral("FIELDS"), QStringLiteral("Created"), QStringLiteral("11"));
    ini.writeString(QStringLiteral("CAPTIONS"), QStringLiteral("Created"), QStringLiteral("Создано"));
    // Sections and keys are matched without case; the spelling and position first written are
    // kept, and new keys are added at the end of their section.
    ini.writeString(QStringLiteral("fields"), QStringLiteral("Title"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("FIELDS"), QStringLiteral("created"), QStringLiteral("12"));
    const QString text = ini.text();
    EXPECT_EQ(text, QStringLiteral("[FIELDS]\r\nCreated=12\r\nTitle=1\r\n[CAPTIONS]\r\nCreated=Создано\r\n"));
    // Parsing the written text and writing it again gives identical text.
    EXPECT_EQ(TIniText(text).text(), text);
    // Erasing also matches the section name without case.
    ini.eraseSection(QStringLiteral("Fields"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("FIELDS")));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("captions")));
}

} // namespace
