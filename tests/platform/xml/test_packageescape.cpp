// The text escaping of the rich-text package, both directions.

#include "platform/xml/xmlpackageescape.h"

#include <gtest/gtest.h>

TEST(PackageEscape, EscapesMarkupAndControlCharacters)
{
    EXPECT_EQ(qv::xml::packageEscape(QStringLiteral("a&b<c>d\"e'\t\r\n")),
              QStringLiteral("a&amp;b&lt;c&gt;d\"e'&#9;&#13;&#10;"));
    EXPECT_EQ(qv::xml::packageEscape(QStringLiteral("Текст")), QStringLiteral("Текст"));
}

TEST(PackageEscape, UnescapesEntitiesReferencesAndBlanks)
{
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("&lt;b&gt; &amp;amp; &quot;q&quot; &apos;"), QStringLiteral("<b> &amp; \"q\" '")},
        {QStringLiteral("&#1046;&#8209;"), QStringLiteral("Ж\u00AC")},
        {QStringLiteral("a\r\nb\tc\nd"), QStringLiteral("a b c\nd")},
        {QStringLiteral("&unknown; & &#; &#xyz; &#0;"), QStringLiteral("&unknown; & &#; &#xyz; &#0;")},
        {QStringLiteral("&#128512;"), QStringLiteral("😀")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qv::xml::packageUnescape(c.first), c.second) << c.first.toStdString();
    // Escaping then unescaping gives the text back, except CR LF and TAB (blanks by the rule).
    const QString text = QStringLiteral("x < y & z > \"w\" \u00AC");
    EXPECT_EQ(qv::xml::packageUnescape(qv::xml::packageEscape(text)), text);
}
