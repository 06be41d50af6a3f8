// Comma text: reading splits only at commas outside quotes, writing quotes what needs it, and the
// two are inverse; malformed text is read as far as it goes.

#include "platform/core/commatext.h"

#include <gtest/gtest.h>

// Each case gives a text and the entries ReadCommaText must return. The cases show that unquoted
// blanks are kept and that characters after a closing quote join the same entry. An unclosed quote
// takes the rest of the text, commas included, and a quote not at an entry's start is kept as
// text.
TEST(CommaText, ReadsEntriesAsStored)
{
    struct Case { const char *name; const char *text; QStringList expected; };
    const Case cases[] = {
        {"empty text", "", {}},
        {"one entry", "a=1", {"a=1"}},
        {"several entries", "url_type=0,address=a.htm,target=3", {"url_type=0", "address=a.htm", "target=3"}},
        {"unquoted blanks stay", "title=a b, c", {"title=a b", " c"}},
        {"quoted entry", "\"title=a b\",x=1", {"title=a b", "x=1"}},
        {"comma inside quotes", "\"a=1,2\",b", {"a=1,2", "b"}},
        {"doubled quote", "\"t=say \"\"hi\"\"\"", {"t=say \"hi\""}},
        {"empty entries", ",a,,", {"", "a", "", ""}},
        {"quoted empty", "\"\"", {""}},
        {"text after the closing quote kept", "\"a b\"c,d", {"a bc", "d"}},
        {"unclosed quote runs to the end", "x,\"a=1,b=2", {"x", "a=1,b=2"}},
        {"stray quote inside an entry", "a\"b,c", {"a\"b", "c"}},
        {"lone quote", "\"", {""}},
        {"line break inside an entry", "a\nb", {"a\nb"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qv::ReadCommaText(QString::fromUtf8(c.text)), c.expected) << c.name;
}

TEST(CommaText, WritesQuotesOnlyWhereNeededAndReadsBack)
{
    // Each case gives entries and the exact text WriteCommaText must produce. An entry is quoted
    // when it is empty, holds a blank, tab, line break, comma or quote, or starts with a blank,
    // and quotes inside it are doubled. =, ?, & and non-Latin letters are left bare.
    struct Case { const char *name; QStringList entries; const char *expected; };
    const Case cases[] = {
        {"nothing", {}, ""},
        {"plain", {"url_type=0", "address=a.htm?x=1&y=2"}, "url_type=0,address=a.htm?x=1&y=2"},
        {"blank", {"title=a b"}, "\"title=a b\""},
        {"comma", {"alt=1,2"}, "\"alt=1,2\""},
        {"quote", {"t=\"q\""}, "\"t=\"\"q\"\"\""},
        {"single empty entry", {""}, "\"\""},
        {"empty among others", {"a", "", "b"}, "a,\"\",b"},
        {"leading blank", {" a"}, "\" a\""},
        {"tab and line break", {"a\tb", "c\nd"}, "\"a\tb\",\"c\nd\""},
        {"non-latin text", {"title=Привет"}, "title=Привет"},
    };
    for (const Case &c : cases) {
        const QString text = qv::WriteCommaText(c.entries);
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.name;
        // Reading the written text must give the entries back, so writing and reading are checked
        // as inverses on every case.
        EXPECT_EQ(qv::ReadCommaText(text), c.entries) << c.name;
    }
}

TEST(CommaText, NamesAndValues)
{
    // Names match without letter case and only as a whole name. The value is everything after the
    // first equals sign, so Address=x=y has the value x=y. An entry with no equals sign has no
    // name and is never matched.
    const QStringList entries = {"noname", "Address=x=y", "title=", "address=second", "=v"};
    EXPECT_EQ(qv::IndexOfName(entries, "address"), 1) << "first match, letter case ignored";
    EXPECT_EQ(qv::ValueOfName(entries, "ADDRESS"), QStringLiteral("x=y"));
    EXPECT_EQ(qv::IndexOfName(entries, "title"), 2);
    EXPECT_EQ(qv::ValueOfName(entries, "title"), QString());
    EXPECT_EQ(qv::IndexOfName(entries, "noname"), -1) << "an entry without equals sign has no name";
    EXPECT_EQ(qv::IndexOfName(entries, "addr"), -1) << "no prefix match";
    EXPECT_EQ(qv::IndexOfName(entries, ""), -1);
    EXPECT_EQ(qv::ValueOfName(entries, "missing"), QString());
    EXPECT_EQ(qv::NameOfEntry("a=b=c"), QStringLiteral("a"));
    EXPECT_EQ(qv::ValueOfEntry("a=b=c"), QStringLiteral("b=c"));
    EXPECT_EQ(qv::NameOfEntry("abc"), QString());
}
