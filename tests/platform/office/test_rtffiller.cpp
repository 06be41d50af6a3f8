/*
 * Tests RtfFiller, which copies an RTF layout and replaces [[...]] tags with field values,
 * function results and repeated bands driven by data sets. A fixture supplies two in-memory data
 * sets: "rubrics" is the master and "articles" the detail. The detail refills itself from the
 * master's current record each time first() is called. It also registers an "upper" function that
 * records its arguments. Layouts are wrapped in a fixed header that declares code page 1251 before
 * filling, and the header is stripped again before comparing. The error tests check the reason
 * text and the 1-based line and column of the offending tag.
 */
#include "platform/office/rtffiller.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace qv;

namespace {

// A data set of rows in memory; Rows can be replaced by a function of another data set's record, which
// is how a detail follows its master.
class MemoryRtfDataSet : public RtfDataSet {
public:
    // Rows are indexed by position, so each row needs one value per name in fields, in the same
    // order.
    MemoryRtfDataSet(QString name, QStringList fields, QList<QVariantList> rows)
        : m_name(std::move(name)), m_fields(std::move(fields)), m_rows(std::move(rows))
    {
    }

    // When set, first() replaces the rows with this function's result, letting a detail re-query
    // for the master's current record.
    std::function<QList<QVariantList>()> source;

    QString name() const override { return m_name; }
    void first() override
    {
        if (source)
            m_rows = source();
        m_pos = 0;
    }
    void next() override { ++m_pos; }
    bool eof() const override { return m_pos >= m_rows.size(); }
    // Unknown names give -1, since QStringList::indexOf returns -1 when nothing matches.
    int fieldIndex(const QString &name) const override { return int(m_fields.indexOf(name)); }
    RtfFieldValue field(int index) const override
    {
        const QVariant v = m_rows.at(m_pos).at(index);
        // The text, the original value and its type id all come from the same QVariant, so the
        // fill can pass typed values to functions.
        return {v.toString(), v, v.typeId()};
    }
    // Used by the articles source to read the master's key; it needs a valid current row.
    QVariant value(const QString &field) const { return m_rows.at(m_pos).at(fieldIndex(field)); }

private:
    QString m_name;
    QStringList m_fields;
    QList<QVariantList> m_rows;
    qsizetype m_pos = 0;
};

QByteArray rtfDoc(const QByteArray &body)
{
    // The header declares code page 1251, which is why the expected outputs write non-ASCII field
    // text as \' byte escapes.
    return "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}}\n" + body + "\n}";
}

// The document text between the header and the closing brace.
QByteArray rtfBody(const QByteArray &document)
{
    // Dropping the final "\n}" from an empty document leaves exactly the header, including its
    // trailing newline.
    const QByteArray head = rtfDoc(QByteArray()).chopped(2);
    if (!document.startsWith(head) || !document.endsWith("\n}"))
        return "<no document: " + document + ">";
    // Takes everything between the header and the last two bytes.
    return document.mid(head.size(), document.size() - head.size() - 2);
}

struct RtfFillerFixture {
    // Rubric 3 has no articles, so its detail band comes out empty.
    MemoryRtfDataSet rubrics{QStringLiteral("rubrics"),
                             {QStringLiteral("Id"), QStringLiteral("Name")},
                             {{1, QStringLiteral("Наука")}, {2, QStringLiteral("Спорт")}, {3, QStringLiteral("Пусто")}}};
    MemoryRtfDataSet articles{QStringLiteral("articles"), {QStringLiteral("Rubric"), QStringLiteral("Title")}, {}};
    QList<QVariantList> allArticles{{1, QStringLiteral("Атом")}, {1, QStringLiteral("Квант")}, {2, QStringLiteral("Мяч")}};
    // Argument values from each "upper" call, in call order.
    QList<QList<QVariant>> calls;

    RtfFillerFixture()
    {
        // Keeps the articles whose first column equals the current rubric Id, and returns nothing
        // once rubrics is past its end.
        articles.source = [this] {
            QList<QVariantList> rows;
            for (const QVariantList &row : allArticles) {
                if (!rubrics.eof() && row.at(0) == rubrics.value(QStringLiteral("Id")))
                    rows.append(row);
            }
            return rows;
        };
        // Loads the details for the first rubric before any fill starts.
        articles.first();
    }

    RtfFiller filler()
    {
        // The empty output path is never written, because these tests call fill() on bytes rather
        // than execute().
        RtfFiller f(QStringLiteral("layout.rtf"), QString());
        f.setDataSets({&rubrics, &articles});
        f.addFunction(QStringLiteral("upper"), [this](const QList<RtfFunctionArgument> &args) {
            QStringList parts;
            QVariantList seen;
            for (const RtfFunctionArgument &a : args) {
                // Field arguments are marked "F:" and upper-cased; constants are marked "C:" and
                // passed unchanged, so the output shows how each argument was classified.
                parts.append(a.isField ? QStringLiteral("F:") + a.text.toUpper() : QStringLiteral("C:") + a.text);
                seen.append(a.isField ? a.value : QVariant(a.text));
            }
            calls.append(seen);
            return parts.join(u'|');
        });
        return f;
    }
};

} // namespace

TEST(RtfFiller, FillsLayouts)
{
    struct Case {
        const char *what;
        QByteArray body;
        QByteArray expected;
    };
    // Each case gives only the document body; rtfDoc adds the header and rtfBody removes it from
    // the result.
    const Case cases[] = {
        {"a field of the current record, in the layout's code page", "\\pard Рубрика: [[rubrics.Name]]\\par",
         "\\pard Рубрика: \\'cd\\'e0\\'f3\\'ea\\'e0\\par"},
        {"text outside tags stays byte for byte, escapes included", "{\\b Hello \\{x\\} \\'e0\\u8470?}\\par",
         "{\\b Hello \\{x\\} \\'e0\\u8470?}\\par"},
        {"nested bands: master and its details, an empty detail gives nothing",
         "[[#rubrics]]<[[rubrics.Id]]:[[#articles]]([[articles.Title]])[[/articles]]>[[/rubrics]]",
         "<1:(\\'c0\\'f2\\'ee\\'ec)(\\'ca\\'e2\\'e0\\'ed\\'f2)><2:(\\'cc\\'ff\\'f7)><3:>"},
        {"a table-row band repeats its whole row",
         "\\trowd\\cellx1000\\cellx2000\\pard\\intbl No\\cell Name\\cell\\row\n"
         "\\trowd\\cellx1000\\cellx2000\\pard\\intbl [[#rubrics]][[rubrics.Id]]\\cell [[rubrics.Id]][[/rubrics]]\\cell\\row\n"
         "\\pard after\\par",
         "\\trowd\\cellx1000\\cellx2000\\pard\\intbl No\\cell Name\\cell\\row\n"
         "\\trowd\\cellx1000\\cellx2000\\pard\\intbl 1\\cell 1\\cell\\row\n"
         "\\trowd\\cellx1000\\cellx2000\\pard\\intbl 2\\cell 2\\cell\\row\n"
         "\\trowd\\cellx1000\\cellx2000\\pard\\intbl 3\\cell 3\\cell\\row\n"
         "\\pard after\\par"},
        {"a band over two rows repeats both",
         "\\trowd\\cellx1000\\pard\\intbl [[#rubrics]]A[[rubrics.Id]]\\cell\\row"
         "\\trowd\\cellx1000\\pard\\intbl B[[/rubrics]]\\cell\\row",
         "\\trowd\\cellx1000\\pard\\intbl A1\\cell\\row\\trowd\\cellx1000\\pard\\intbl B\\cell\\row\n"
         "\\trowd\\cellx1000\\pard\\intbl A2\\cell\\row\\trowd\\cellx1000\\pard\\intbl B\\cell\\row\n"
         "\\trowd\\cellx1000\\pard\\intbl A3\\cell\\row\\trowd\\cellx1000\\pard\\intbl B\\cell\\row"},
        {"a function call with a field and a constant argument",
         "[[#rubrics]][[upper(rubrics.Name, \"a \"\"b\"\"\", 7)]];[[/rubrics]]",
         "F:\\'cd\\'c0\\'d3\\'ca\\'c0|C:a \"b\"|C:7;F:\\'d1\\'cf\\'ce\\'d0\\'d2|C:a \"b\"|C:7;"
         "F:\\'cf\\'d3\\'d1\\'d2\\'ce|C:a \"b\"|C:7;"},
        {"typographic quotes around a text constant, as word processors type them",
         "[[upper(\\'93a b\\'94, \\u171?c\\u187?)]]", "C:a b|C:c"},
        {"a tag split over three runs takes the first character's formatting",
         "{\\b [[rub}{\\i rics.Na}{\\ul me]]} end\\par", "{\\b \\'cd\\'e0\\'f3\\'ea\\'e0}{\\i }{\\ul } end\\par"},
        {"a tag written with \\u characters and \\uc fallbacks",
         "{\\uc2 \\u91 xx\\u91 xx}rubrics.Id]]", "{\\uc2 1}"},
        {"spaces inside a tag", "[[ #rubrics ]][[ upper( rubrics.Id , \"c\" ) ]];[[ /rubrics ]]",
         "F:1|C:c;F:2|C:c;F:3|C:c;"},
        {"tags in the font table are not looked at", "{\\*\\generator [[x]];}ok",
         "{\\*\\generator [[x]];}ok"},
    };
    for (const Case &c : cases) {
        // A fresh fixture for each case, because the data set positions and the recorded calls
        // carry over between fills.
        RtfFillerFixture fx;
        RtfFiller filler = fx.filler();
        QByteArray result;
        try {
            result = filler.fill(rtfDoc(c.body));
        } catch (const Exception &e) {
            // An exception fails only this case, and the loop goes on with the rest.
            ADD_FAILURE() << c.what << ": " << e.what();
            continue;
        }
        EXPECT_EQ(rtfBody(result).toStdString(), c.expected.toStdString()) << c.what;
    }
}

TEST(RtfFiller, FunctionArgumentsCarryFieldValuesAndConstantTexts)
{
    RtfFillerFixture fx;
    RtfFiller filler = fx.filler();
    filler.fill(rtfDoc("[[#rubrics]][[upper(rubrics.Id, \"x\", -2.5)]][[/rubrics]][[upper()]]"));
    // Four calls: one per rubric inside the band, plus the argument-less call after it.
    ASSERT_EQ(fx.calls.size(), 4);
    // A numeric constant stays text ("-2.5"), while the field argument passes the record's own
    // value.
    EXPECT_EQ(fx.calls[0], (QVariantList{1, QStringLiteral("x"), QStringLiteral("-2.5")}));
    EXPECT_EQ(fx.calls[0][0].typeId(), QMetaType::Int) << "a field keeps its value and type";
    // The third call sees the third rubric's Id.
    EXPECT_EQ(fx.calls[2][0], QVariant(3));
    // A call with no arguments gets an empty list.
    EXPECT_TRUE(fx.calls[3].isEmpty());
}

TEST(RtfFiller, WritesCharactersInTheLayoutsCodePage)
{
    struct Case {
        const char *text;
        int codePage;
        int uc;
        const char *rtf;
    };
    const Case cases[] = {
        {"Мир", 1251, 1, "\\'cc\\'e8\\'f0"},
        {"a\\b{c}", 1251, 1, "a\\\\b\\{c\\}"},
        {"\xe2\x84\x96 \xe2\x82\xac \xe2\x98\x83", 1251, 1, "\\'b9 \\'88 \\u9731?"},
        {"\xe2\x98\x83", 1251, 0, "{\\uc1\\u9731?}"},
        {"\xef\xbf\xbd", 1251, 1, "\\u-3?"},
        {"line1\r\nline2\ttab", 1251, 1, "line1\\line line2\\tab tab"},
        {"caf\xc3\xa9 \xd0\x96", 1252, 1, "caf\\'e9 \\u1046?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rtfEncodeText(QString::fromUtf8(c.text), c.codePage, c.uc), QByteArray(c.rtf)) << c.text;
}

TEST(RtfFiller, ReportsLayoutFaultsWithTheirPosition)
{
    struct Case {
        const char *what;
        QByteArray body;
        int line;
        int column;
        const char *reason;
    };
    // The body starts on line 2 of the document.
    const Case cases[] = {
        {"unknown tag", "ab [[if x > 1]]", 2, 4, "неизвестный тег \"[[if x > 1]]\""},
        {"foreign syntax", "\\par\n  [[=Sum(x)]]", 3, 3, "неизвестный тег \"[[=Sum(x)]]\""},
        {"unknown data set", "[[authors.Name]]", 2, 1, "нет набора данных \"authors\""},
        {"data set names keep their case", "[[Rubrics.Name]]", 2, 1, "нет набора данных \"Rubrics\""},
        {"unknown field", "x [[rubrics.Title]]", 2, 3, "в наборе данных \"rubrics\" нет поля \"Title\""},
        {"unknown field in a band that never runs", "[[#articles]][[articles.Nope]][[/articles]]", 2, 14,
         "в наборе данных \"articles\" нет поля \"Nope\""},
        {"unknown function", "[[sum(rubrics.Id)]]", 2, 1, "нет функции \"sum\""},
        {"unknown field argument", "[[upper(rubrics.Nope)]]", 2, 1, "в наборе данных \"rubrics\" нет поля \"Nope\""},
        {"unclosed tag", "x [[rubrics.Name\\par ]]", 2, 3,
         "тег \"[[rubrics.Name\" не закрыт до конца абзаца (нет \"]]\")"},
        {"band end without start", "[[/rubrics]]", 2, 1, "тег \"[[/rubrics]]\" закрывает полосу, которая не начата"},
        {"band not ended", "[[#rubrics]] x", 2, 1, "полоса \"rubrics\" не закончена (нет тега \"[[/rubrics]]\")"},
        {"crossed bands", "[[#rubrics]][[#articles]][[/rubrics]][[/articles]]", 2, 26,
         "тег \"[[/rubrics]]\" закрывает полосу, которая не начата; открыта полоса \"articles\""},
        {"band in its own band", "[[#rubrics]][[#rubrics]][[/rubrics]][[/rubrics]]", 2, 13,
         "полоса \"rubrics\" вложена в полосу того же набора данных"},
        {"row band ending outside the table",
         "\\trowd\\cellx100\\pard\\intbl [[#rubrics]]\\cell\\row\\pard [[/rubrics]]", 2, 55,
         "полоса \"rubrics\" начинается в строке таблицы, а её тег \"[[/rubrics]]\" стоит вне строки таблицы"},
        {"band over unbalanced groups", "{\\b [[#rubrics]]} x [[/rubrics]]", 2, 21,
         "полоса \"rubrics\" начинается и кончается в разных группах RTF; поставьте её теги в один уровень оформления"},
        // A tag of 5 MB is quoted by its first 80 characters.
        {"huge unknown tag", "[[" + QByteArray(5000000, 'a') + "]]", 2, 1,
         "неизвестный тег \"[[aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa…\""},
        {"huge data set name", "[[" + QByteArray(1000, 'b') + ".Name]]", 2, 1,
         "нет набора данных \"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb…\""},
    };
    // Each case catches RtfFillError specifically; any other exception escapes and fails the test.
    for (const Case &c : cases) {
        RtfFillerFixture fx;
        RtfFiller filler = fx.filler();
        try {
            filler.fill(rtfDoc(c.body));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const RtfFillError &e) {
            EXPECT_EQ(e.reason(), QString::fromUtf8(c.reason)) << c.what;
            EXPECT_EQ(e.line(), c.line) << c.what;
            EXPECT_EQ(e.column(), c.column) << c.what;
            // The full message starts with the layout name, line and column, followed by the
            // reason.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Шаблон RTF \"layout.rtf\", строка %1, столбец %2: ")
                                                   .arg(c.line)
                                                   .arg(c.column)))
                << e.what();
        }
    }
}

TEST(RtfFiller, FunctionErrorsNameTheTag)
{
    RtfFillerFixture fx;
    RtfFiller filler = fx.filler();
    // Any Exception thrown by a registered function is turned into an RtfFillError at the tag's
    // position.
    filler.addFunction(QStringLiteral("bad"), [](const QList<RtfFunctionArgument> &) -> QString {
        throw Exception(QStringLiteral("номер 100 вне диапазона"));
    });
    try {
        filler.fill(rtfDoc("ok [[bad(100)]]"));
        ADD_FAILURE() << "no error";
    } catch (const RtfFillError &e) {
        // The reason gets the function name as a prefix, and the column points at the tag after
        // "ok ".
        EXPECT_EQ(e.reason(), QStringLiteral("функция \"bad\": номер 100 вне диапазона"));
        EXPECT_EQ(e.column(), 4);
    }
}

TEST(RtfFiller, ExecuteReadsTheLayoutFileAndWritesTheOutput)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString layout = dir.filePath(QStringLiteral("layout.rtf"));
    const QString output = dir.filePath(QStringLiteral("out.rtf"));
    RtfFillerFixture fx;

    {
        RtfFiller missing(layout, output);
        try {
            missing.execute();
            ADD_FAILURE() << "no error for a missing layout";
        } catch (const RtfFillError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Шаблон RTF \"%1\": файл не найден").arg(layout));
            // A missing file has no position, so line is 0 and the message has no line or column
            // part.
            EXPECT_EQ(e.line(), 0);
        }
        // Nothing is written when the layout cannot be read.
        EXPECT_FALSE(QFile::exists(output));
    }

    QFile file(layout);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rtfDoc("[[#rubrics]][[rubrics.Id]][[/rubrics]]"));
    file.close();
    RtfFiller filler(layout, output);
    // Only rubrics is registered, which is enough because the layout uses no other data set.
    filler.setDataSets({&fx.rubrics});
    filler.execute();
    QFile result(output);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // The band writes the three Ids with nothing between them.
    EXPECT_EQ(rtfBody(result.readAll()).toStdString(), "123");

    // A layout that is not RTF.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text [[rubrics.Id]]");
    file.close();
    // The same filler reads the layout file again on each execute(), so the rewritten non-RTF file
    // is rejected.
    EXPECT_THROW(filler.execute(), RtfFillError);
}
