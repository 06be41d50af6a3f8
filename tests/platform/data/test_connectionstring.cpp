/*
 * Checks that ConnectionString reads settings from semicolon-separated Key=Value text, quotes the
 * values it writes so that parsing its own output gives back exactly the settings that were set,
 * and throws DataError on a quote that never closes.
 */
#include "platform/data/connection/connectionstring.h"
#include "platform/data/connection/dataerror.h"

#include <gtest/gtest.h>

using qv::data::ConnectionString;

TEST(ConnectionString, ReadsTheSettingsOfTheOleDbForm)
{
    // The cases show how lookup works. Keys match without regard to case and with surrounding
    // spaces trimmed. Double or single quotes keep semicolons, equals signs and padding inside a
    // value, and a doubled quote stands for one. A doubled '=' in a key stands for one '='. Empty
    // segments are skipped. A repeated key keeps its last value. A missing key reads as an empty
    // string.
    struct Case {
        const char *text;
        const char *key;
        const char *value;
    } cases[] = {
        {"Provider=PostgreSQL;Data Source=db1,5432;Initial Catalog=main", "data source", "db1,5432"},
        {"Provider=PostgreSQL; User ID = ivan ;Password=p", "User ID", "ivan"},
        {"Password=\"a;b=c\";User ID=x", "password", "a;b=c"},
        {"Password='it''s';User ID=x", "password", "it's"},
        {"Password=\"say \"\"hi\"\"\"", "password", "say \"hi\""},
        {"Password=\" padded \"", "password", " padded "},
        {"Key==Name=v", "Key=Name", "v"},
        {";;Provider=X;;", "provider", "X"},
        {"Provider=A;Provider=B", "provider", "B"},
        {"Provider=A", "missing", ""},
    };
    for (const Case &c : cases) {
        const ConnectionString cs = ConnectionString::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(cs.value(QString::fromUtf8(c.key)), QString::fromUtf8(c.value)) << c.text;
    }
}

TEST(ConnectionString, QuotesHostileValuesSoTheyCannotAddSettings)
{
    const QString hostile[] = {QStringLiteral("a;Provider=Evil"), QStringLiteral("x\"y;z"), QStringLiteral("x'y\"z;"),
                               QStringLiteral(" lead"), QStringLiteral("k=v"), QStringLiteral("пароль;1")};
    for (const QString &v : hostile) {
        ConnectionString cs;
        cs.setValue(QStringLiteral("Provider"), QStringLiteral("PostgreSQL"));
        cs.setValue(QStringLiteral("Password"), v);
        // Each value is written with toString and parsed again. A third item in the result would
        // mean the value escaped its quoting and added a setting of its own.
        const ConnectionString back = ConnectionString::parse(cs.toString());
        EXPECT_EQ(back.value(u"Password"), v) << qPrintable(cs.toString());
        EXPECT_EQ(back.value(u"Provider"), QStringLiteral("PostgreSQL"));
        EXPECT_EQ(back.items().size(), 2);
    }
}

TEST(ConnectionString, RefusesAnUnterminatedQuote)
{
    // The quote opened after Password= is never closed, so parse throws instead of taking the rest
    // of the text as the value.
    EXPECT_THROW(ConnectionString::parse(QStringLiteral("Password=\"abc;User ID=x")), qv::data::DataError);
}
