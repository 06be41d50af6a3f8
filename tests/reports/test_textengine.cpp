// The XML template engines and the text export engine: template parameters, value texts, query typing,
// line building, the Unicode rule and code pages as tables; whole runs against the reference database
// with the output choice answered by the test.

#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/displayformat.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/reportparams/tparamrec.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/util/utils.h"
#include "reports/ttextengine.h"
#include "reports/txmlengine.h"

#include "qvtest.h"

#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Replaces the engine's template with a new document, so a second call in one test never sees the
// earlier template. The ASSERT only leaves this helper: the parser's reason is recorded as a
// failure, and the calling test body goes on.
void loadTemplateText(TXMLEngine &engine, const QString &xml)
{
    engine.Template = std::make_unique<qv::xml::XmlDocument>();
    ASSERT_TRUE(engine.Template->loadXML(xml)) << engine.Template->parseError().reason.toStdString();
}

// The caller supplies the document and keeps it in its own scope while the returned root element
// is in use. A fixture that fails to parse is reported through EXPECT, and the test still runs on.
QDomElement fieldsOf(qv::xml::XmlDocument &doc, const QString &fieldsXml)
{
    EXPECT_TRUE(doc.loadXML(fieldsXml));
    return doc.documentElement();
}

// A file that cannot be opened reads as an empty array. Tests that must tell a missing file from
// an empty one check existence separately, as the cancelled-choice and refused-name runs do.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate matters because tests rewrite t.xml with shorter templates; without it, the tail of the
// earlier template would remain after the new text.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Builds UTF-16 little-endian bytes by hand, low byte first: 'A' (0x0041) becomes 0x41 0x00. No
// byte-order mark is added unless the text itself begins with U+FEFF. Each QChar is written as it
// stands, so an unpaired surrogate passes through untouched for the Unicode-rule table.
QByteArray utf16le(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- tables without the database

TEST(TextEngineLine, FieldsWithoutQuery)
{
    // Default format settings; the cases hold only literals, ordinals and char fields, so no date
    // or number formatting is exercised here.
    const qv::data::FormatSettings settings;
    // Each row gives the fields XML, the ordinal handed to the line (-1 yields an empty ordinal
    // field), the quote text, the separator and the expected line. With a fillchar the value is
    // padded on the left ('42' at length 5 gives '00042'); without one it is padded with spaces on
    // the right ('ab' gives 'ab   '). Longer values are cut to the length, and only the first
    // character of fillchar or quote is used. A quote inside a value is doubled, and a length of 0
    // or a non-number leaves the value as it is.
    const struct {
        const char *fields;
        int ordinal;
        const char *quote;
        const char *separator;
        const char *expected;
    } cases[] = {
        {"<fields><f length='5' fillchar='0'>42</f></fields>", -1, "", "", "00042"},
        {"<fields><f length='5'>ab</f></fields>", -1, "", "", "ab   "},
        {"<fields><f length='5'>abcdefg</f></fields>", -1, "", "", "abcde"},
        {"<fields><f length='5' fillchar='*x'>7</f></fields>", -1, "", "", "****7"},
        {"<fields><f length='0'>abc</f></fields>", -1, "", "", "abc"},
        {"<fields><f length='x'>abc</f></fields>", -1, "", "", "abc"},
        {"<fields><f>a\"b</f></fields>", -1, "\"", ",", "\"a\"\"b\""},
        {"<fields><f>it's</f></fields>", -1, "'x", "", "'it''s'"},
        {"<fields><f>a</f><f>b</f><f>c</f></fields>", -1, "", ";", "a;b;c"},
        {"<fields><f>a</f><f>b</f></fields>", -1, "", " | ", "a | b"},
        {"<fields><f>a</f><f>b</f></fields>", -1, "'", ",", "'a','b'"},
        {"<fields><f fieldname='ordinal'/></fields>", 3, "", "", "3"},
        {"<fields><f fieldname='ordinal'/></fields>", -1, "", "", ""},
        {"<fields><f fieldname='ordinal' length='4' fillchar='0'/></fields>", 12, "", "", "0012"},
        {"<fields><f fieldname='ordinal'>literal wins</f></fields>", 3, "", "", "literal wins"},
        {"<fields><f fieldname='x' char='65'/></fields>", -1, "", "", "A"},
        {"<fields><f char='9'/><f char='185'/></fields>", -1, "", "", "\t\xE2\x84\x96"},
        {"<fields><f fieldname='x' char='0'/></fields>", -1, "", "", ""},
        {"<fields><f fieldname='x' char='abc'/></fields>", -1, "", "", ""},
        {"<fields><f fieldname='x'/></fields>", -1, "", "", ""},
        {"<fields><f><![CDATA[<b>]]></f></fields>", -1, "", "", "<b>"},
        {"<fields/>", -1, "", ";", ""},
    };
    // Each case parses into its own document. With the null query, a field that has only a name
    // other than 'ordinal' finds no data and yields an empty text, and literal text beats the
    // ordinal when both are given.
    for (const auto &c : cases) {
        qv::xml::XmlDocument doc;
        const QDomElement fields = fieldsOf(doc, QString::fromUtf8(c.fields));
        EXPECT_EQ(TextEngineLine(fields, nullptr, c.ordinal, QString::fromUtf8(c.quote), QString::fromUtf8(c.separator),
                                 settings),
                  QString::fromUtf8(c.expected))
            << c.fields;
    }
}

// A field's length pads every line: the greatest length is kept, a greater one refuses the template
// before any line is made.
TEST(TextEngineLine, FieldLengthBounded)
{
    const qv::data::FormatSettings settings;
    qv::xml::XmlDocument doc;
    // 65535 is the largest length accepted. The value '1' padded with '0' on the left gives 65534
    // zeros and then '1', so the line is 65535 characters long and ends in '01'.
    const QString longest = TextEngineLine(
        fieldsOf(doc, QStringLiteral("<fields><f length='65535' fillchar='0'>1</f></fields>")), nullptr, -1, QString(),
        QString(), settings);
    EXPECT_EQ(longest.size(), 65535);
    EXPECT_TRUE(longest.endsWith(QStringLiteral("01")));
    // One over the limit, and a huge length on the ordinal field placed behind an ordinary literal
    // field; both must throw, whichever field carries the length.
    for (const char *fields : {"<fields><f length='65536'>1</f></fields>",
                               "<fields><f>a</f><f fieldname='ordinal' length='50000000'/></fields>"}) {
        qv::xml::XmlDocument tooLong;
        // An exception of any other type escapes this catch and fails the test on its own.
        try {
            const QString line =
                TextEngineLine(fieldsOf(tooLong, QString::fromUtf8(fields)), nullptr, 1, QString(), QString(), settings);
            // Reached only when nothing was thrown; the size shows how much was built.
            ADD_FAILURE() << fields << " made a line of " << line.size();
        } catch (const qv::Exception &e) {
            // The message is checked by its field-length opening and by the limit written in
            // parentheses, not as a whole text.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Длина поля "))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("(65535)"))) << e.message().toStdString();
        }
    }
}

TEST(TextEngineLine, WriteLineAppends)
{
    TTextEngine engine;
    qv::xml::XmlDocument doc;
    const QDomElement fields = fieldsOf(doc, QStringLiteral("<fields><f>a</f><f fieldname='ordinal'/></fields>"));
    // Ordinal 7 with quote ' and separator ; quotes every field, the literal and the ordinal
    // alike, giving 'a';'7'.
    engine.WriteLine(fields, nullptr, 7, QStringLiteral("'"), QStringLiteral(";"));
    // With ordinal -1 the ordinal field is empty but keeps its place, so the separator still
    // follows 'a'. The empty quote text means no quoting.
    engine.WriteLine(fields, nullptr, -1, QString(), QStringLiteral(","));
    // Lines grows by one entry per WriteLine call, in call order.
    EXPECT_EQ(engine.Lines, (QStringList{QStringLiteral("'a';'7'"), QStringLiteral("a,")}));
}

TEST(XmlTemplateParams, ParameterElements)
{
    TTextEngine engine;
    // The second child is a 'q' element, not 'p', and is still counted as a parameter. Datatype
    // names match without case ('ptdatetime'), and an unknown one ('ptNoSuchType') becomes
    // ptUnknown.
    loadTemplateText(engine, QStringLiteral(
        "<r><params>"
        "<p name='@Name:int' datatype='ptInt' display='Имя' prompt='подсказка' store='1' always_prompt='1'/>"
        "<q name='fixed' datatype='ptString'><value>v</value></q>"
        "<p name='flag' datatype='ptLogical' always_prompt='true' store='yes'><default>d</default></p>"
        "<p name='odd' datatype='ptNoSuchType'/>"
        "<p name='dt' datatype='ptdatetime'/>"
        "<p name='adv' datatype='ptString'><advanced control_type='atCombo' key_field='id' display_field='nm' master='@Name:int'>"
        "<control height='120' not='1'/><command><![CDATA[select id, nm from t]]></command>"
        "<custom><item a='1'>x</item></custom></advanced></p>"
        "</params></r>"));
    // ASSERT, so the index loop below never reads past the parameters.
    ASSERT_EQ(engine.GetParamCount(), 6);

    // A parameter is input while it has no value child ('fixed' has one), and advanced when it
    // holds an advanced element.
    const struct {
        int index;
        const char *name;
        TParamType type;
        bool input;
        bool advanced;
    } cases[] = {
        {0, "@Name:int", ptInt, true, false},   {1, "fixed", ptString, false, false},
        {2, "flag", ptLogical, true, false},    {3, "odd", ptUnknown, true, false},
        {4, "dt", ptDateTime, true, false},     {5, "adv", ptString, true, true},
    };
    for (const auto &c : cases) {
        QString name;
        engine.GetParamName(c.index, name);
        EXPECT_EQ(name, QString::fromUtf8(c.name));
        EXPECT_EQ(engine.GetParamType(c.index), c.type) << c.name;
        EXPECT_EQ(engine.IsInputParam(c.index), c.input) << c.name;
        EXPECT_EQ(engine.IsAdvancedParam(c.index), c.advanced) << c.name;
    }

    // Names match after cleaning, with case.
    const struct {
        const char *name;
        int index;
    } lookups[] = {{"Name", 0}, {"@Name", 0}, {"Name:integer", 0}, {"name", -1}, {"fixed", 1}, {"none", -1}};
    // 'Name', '@Name' and 'Name:integer' all find '@Name:int': a leading '@' and whatever follows
    // a colon are dropped on both sides before comparing. 'name' fails because case is kept.
    // FindParamNode gives a null node exactly where FindParamIndex gives -1.
    for (const auto &l : lookups) {
        EXPECT_EQ(engine.FindParamIndex(QString::fromUtf8(l.name)), l.index) << l.name;
        EXPECT_EQ(engine.FindParamNode(QString::fromUtf8(l.name)).isNull(), l.index < 0) << l.name;
    }
    // ParamValue reads the value child's text as it stands. An unknown name gives a null variant
    // rather than an error.
    EXPECT_EQ(engine.ParamValue(QStringLiteral("fixed")), QVariant(QStringLiteral("v")));
    EXPECT_TRUE(qv::isNull(engine.ParamValue(QStringLiteral("none"))));

    // store='1' and always_prompt='1' set SaveValue and AlwaysPrompt. With no default child,
    // Default stays null, and no advanced element leaves Advanced empty.
    auto first = engine.CreateParamRec(0);
    EXPECT_EQ(first->Name, QStringLiteral("@Name:int"));
    EXPECT_EQ(first->DisplayName, QStringLiteral("Имя"));
    EXPECT_EQ(first->Hint, QStringLiteral("подсказка"));
    EXPECT_TRUE(first->SaveValue);
    EXPECT_TRUE(first->AlwaysPrompt);
    EXPECT_TRUE(qv::isNull(first->Default));
    EXPECT_EQ(first->Advanced, nullptr);

    // 'true' and 'yes' do not count for always_prompt and store, though '1' did for the first
    // parameter. The default child's text becomes Default as a string.
    auto flag = engine.CreateParamRec(2);
    EXPECT_FALSE(flag->SaveValue);
    EXPECT_FALSE(flag->AlwaysPrompt);
    EXPECT_EQ(flag->Default, QVariant(QStringLiteral("d")));

    // control_type feeds both the Kind enum and the ClassName text. key_field, display_field and
    // master map to SelectField, DisplayField and MasterParameter, and the CDATA command becomes
    // the select text.
    auto adv = engine.CreateParamRec(5);
    ASSERT_NE(adv->Advanced, nullptr);
    EXPECT_EQ(adv->Advanced->Kind, atCombo);
    EXPECT_EQ(adv->Advanced->ClassName, QStringLiteral("atCombo"));
    EXPECT_EQ(adv->Advanced->SelectField, QStringLiteral("id"));
    EXPECT_EQ(adv->Advanced->DisplayField, QStringLiteral("nm"));
    EXPECT_EQ(adv->Advanced->MasterParameter, QStringLiteral("@Name:int"));
    EXPECT_EQ(adv->Advanced->SelectString, QStringLiteral("select id, nm from t"));
    // One line per attribute of "control", in name order (the DOM keeps no attribute order).
    EXPECT_EQ(adv->Advanced->Options, (QStringList{QStringLiteral("height=120"), QStringLiteral("not=1")}));

    // Writing values: the value child is made, and the parameter is then fixed.
    engine.SetParamValue(0, 17);
    // Writing 17 created the value child, so index 0 is no longer input, and the value reads back
    // by the cleaned name.
    EXPECT_FALSE(engine.IsInputParam(0));
    EXPECT_EQ(engine.ParamValue(QStringLiteral("Name")), QVariant(17));
    // Writing null then makes the value read back as null through the same name.
    engine.SetParamValue(0, qv::nullVariant());
    EXPECT_TRUE(qv::isNull(engine.ParamValue(QStringLiteral("Name"))));
}

TEST(XmlTemplateParams, AdvancedWithoutCommandFails)
{
    TTextEngine engine;
    loadTemplateText(engine, QStringLiteral("<r><params><p name='a'><advanced control_type='atList'><command/></advanced></p>"
                                            "<p name='b'><advanced control_type='atList'/></p></params></r>"));
    // Both an empty command element (index 0) and a missing one (index 1) make CreateParamRec
    // throw for that parameter.
    EXPECT_THROW(engine.CreateParamRec(0), qv::Exception);
    EXPECT_THROW(engine.CreateParamRec(1), qv::Exception);
}

TEST(XmlTemplateParams, NoParamsElement)
{
    TTextEngine engine;
    loadTemplateText(engine, QStringLiteral("<r/>"));
    EXPECT_EQ(engine.GetParamCount(), 0);
    // With no params element the count is 0 and PrepareReportParams returns true, so a run goes on
    // without asking anything.
    EXPECT_TRUE(engine.PrepareReportParams(0, QStringLiteral("c"), {}, nullptr));
    // An empty params element instead makes PrepareReportParams return false; TemplateProblems
    // shows such a run writing nothing at all.
    loadTemplateText(engine, QStringLiteral("<r><params/></r>"));
    EXPECT_FALSE(engine.PrepareReportParams(0, QStringLiteral("c"), {}, nullptr));
}

TEST(XmlTemplateParams, ValueTextRoundTrip)
{
    // Each value is written to text and read back with its type. The texts are locale-free: a dot
    // for decimals, 1 and 0 for logicals, and ISO form with a time part even for a plain date,
    // which still reads back as a QDate.
    const struct {
        TParamType type;
        QVariant value;
        const char *text;
    } cases[] = {
        {ptString, QStringLiteral("Привет"), "Привет"},
        {ptMemo, QStringLiteral("a\nb"), "a\nb"},
        {ptInt, 42, "42"},
        {ptInt, -7, "-7"},
        {ptFloat, 1.5, "1.5"},
        {ptFloat, -0.125, "-0.125"},
        {ptLogical, true, "1"},
        {ptLogical, false, "0"},
        {ptDate, QDate(2024, 2, 3), "2024-02-03T00:00:00"},
        {ptDateTime, QDateTime(QDate(2024, 2, 3), QTime(10, 5, 9)), "2024-02-03T10:05:09"},
    };
    for (const auto &c : cases) {
        const QString text = XmlParamValueText(c.value);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_EQ(XmlParamTextValue(text, c.type), c.value) << c.text;
    }
    // Null writes as empty text, and empty text reads back as null.
    EXPECT_TRUE(XmlParamValueText(qv::nullVariant()).isEmpty());
    EXPECT_TRUE(qv::isNull(XmlParamTextValue(QString(), ptInt)));

    // Fixed texts that templates already hold.
    const struct {
        const char *text;
        TParamType type;
        QVariant value;
    } legacy[] = {
        {"03.02.2024", ptDate, QDate(2024, 2, 3)},
        {"2024-02-03", ptDate, QDate(2024, 2, 3)},
        {"03.02.2024 10:05", ptDateTime, QDateTime(QDate(2024, 2, 3), QTime(10, 5))},
        {"1,5", ptFloat, 1.5},
        {"true", ptLogical, true},
        {"31.02.2024", ptDate, QStringLiteral("31.02.2024")},
        {"abc", ptInt, QStringLiteral("abc")},
    };
    // Older forms are still read: day-first dotted dates with or without a time, a comma decimal,
    // and 'true' for a logical. A text that fits no form, such as 31 February or 'abc' as an int,
    // comes back as the original string instead of failing.
    for (const auto &l : legacy)
        EXPECT_EQ(XmlParamTextValue(QString::fromUtf8(l.text), l.type), l.value) << l.text;
}

TEST(XmlTemplateParams, CommandQueryTypingOrder)
{
    TTextEngine engine;
    // The template names carry '@', and 'd' also carries a ':int' suffix. The SQL names them
    // without '@', and ':k:integer' adds a kind word in the SQL itself.
    loadTemplateText(engine, QStringLiteral("<r><params>"
                                            "<p name='@k' datatype='ptString'><value>5</value></p>"
                                            "<p name='@d:int' datatype='ptDate'><value>2024-02-03T00:00:00</value></p>"
                                            "<p name='@s' datatype='ptString'><value>x</value></p>"
                                            "<p name='dt' datatype='ptDateTime'><value>2024-02-03T10:00:00</value></p>"
                                            "<p name='f' datatype='ptFloat'/>"
                                            "<p name='u' datatype='ptBogus'><value>7</value></p>"
                                            "</params></r>"));
    auto query = engine.CreateCommandQuery(
        QStringLiteral("select :k:integer, :d, :s, :dt, :f, :u, :missing"), true);
    using qv::data::FieldType;
    // Row 'k': the template says string with value '5', but the SQL kind word makes it Integer 5.
    // Row 'd': the template's own ':int' suffix leaves its Date type alone. Strings get size 254,
    // and an unknown template type falls back to String holding the value text. A parameter
    // without a value stays null but typed, and a placeholder with no template parameter is
    // Unknown and null.
    const struct {
        const char *name;
        FieldType type;
        int size;
        QVariant value;
    } cases[] = {
        // The name's kind word wins over the template's type.
        {"k:integer", FieldType::Integer, 0, 5},
        {"d", FieldType::Date, 0, QDate(2024, 2, 3)},
        {"s", FieldType::String, 254, QStringLiteral("x")},
        {"dt", FieldType::DateTime, 0, QDateTime(QDate(2024, 2, 3), QTime(10, 0))},
        {"f", FieldType::Float, 0, qv::nullVariant()},
        {"u", FieldType::String, 254, QStringLiteral("7")},
        {"missing", FieldType::Unknown, 0, qv::nullVariant()},
    };
    // Seven placeholders give exactly seven parameters, and the kind word stays part of the name
    // 'k:integer'.
    ASSERT_EQ(query->parameters().count(), int(std::size(cases)));
    for (const auto &c : cases) {
        const qv::data::Parameter *p = query->parameters().findParam(QString::fromUtf8(c.name));
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->dataType(), c.type) << c.name;
        EXPECT_EQ(p->size(), c.size) << c.name;
        if (qv::isNull(c.value))
            EXPECT_TRUE(qv::isNull(p->value())) << c.name;
        else
            EXPECT_EQ(p->value(), c.value) << c.name;
    }
}

TEST(TextEngineRules, UnicodeTest)
{
    // As the rows pin the rule down, the bytes must be non-empty and of even length. Read as
    // UTF-16LE, CR and LF pass, while U+0001, an unpaired surrogate or a private-use character
    // fails; a leading BOM is allowed. Even length alone is not enough, as the even-length UTF-8
    // row shows.
    const struct {
        const char *what;
        QByteArray bytes;
        bool unicode;
    } cases[] = {
        {"ASCII", QByteArrayLiteral("Hello, world"), false},
        {"1251 Cyrillic", qv::toCp1251(QStringLiteral("Привет, мир")), false},
        {"UTF-8 Cyrillic", QStringLiteral("Привет!").toUtf8(), false},
        {"UTF-8 Cyrillic, even length", QStringLiteral("Нет").toUtf8(), false},
        {"UTF-16LE Latin", utf16le(QStringLiteral("Hello")), true},
        {"UTF-16LE Cyrillic word", utf16le(QStringLiteral("Привет")), true},
        {"UTF-16LE Cyrillic", utf16le(QStringLiteral("Привет, мир\r\n")), true},
        {"UTF-16LE with BOM", utf16le(QStringLiteral("\uFEFFТекст")), true},
        {"odd length", utf16le(QStringLiteral("Hello")) + 'x', false},
        {"empty", QByteArray(), false},
        {"control character", utf16le(QStringLiteral("a\u0001b")), false},
        {"unpaired surrogate", utf16le(QString(QChar(0xD800)) + QStringLiteral("ab")), false},
        {"private use", utf16le(QStringLiteral("a\uE000")), false},
    };
    // The description goes into each failure message to name the row.
    for (const auto &c : cases)
        EXPECT_EQ(TextEngineIsUnicodeText(c.bytes), c.unicode) << c.what;
}

TEST(TextEngineRules, OemOnlyForExactName)
{
    const QString text = QStringLiteral("Статья №1");
    // Only the exact lowercase 'oem' selects the OEM page; 'OEM' and an empty name both give 1251.
    EXPECT_EQ(TextEngineEncode(text, QStringLiteral("oem")), TextToOem(text));
    EXPECT_EQ(TextEngineEncode(text, QStringLiteral("OEM")), qv::toCp1251(text));
    EXPECT_EQ(TextEngineEncode(text, QString()), qv::toCp1251(text));
    // The two encodings must really differ for this text; otherwise the expectations above would
    // pass whichever page was chosen.
    EXPECT_NE(TextToOem(text), qv::toCp1251(text));
}

TEST(TextEngineRules, FileNamesStayInTheFolder)
{
    QTemporaryDir dir;
    // Results are compared with the cleaned folder path, since the returned path is cleaned.
    const QString base = QDir::cleanPath(dir.path());
    EXPECT_EQ(TextEngineFilePath(dir.path(), QStringLiteral("a.txt")), base + QStringLiteral("/a.txt"));
    // Backslashes are taken as folder separators, so 'sub\b.txt' lands in sub.
    EXPECT_EQ(TextEngineFilePath(dir.path(), QStringLiteral("sub\\b.txt")), base + QStringLiteral("/sub/b.txt"));
    // Refused: parent steps with either slash, absolute or drive paths, empty or blank names, a
    // name ending in a slash, and '..' alone.
    for (const char *bad : {"../x", "..\\x", "sub/../../x", "/etc/x", "\\x", "C:\\x", "c:x", "", "  ", "sub/", ".."})
        EXPECT_THROW(TextEngineFilePath(dir.path(), QString::fromUtf8(bad)), qv::Exception) << bad;

    // Links inside the folder are followed only where they stay inside it.
    QTemporaryDir outside;
    // out.txt links to a file outside, away to the outer folder, here to a folder inside, and
    // same.txt to a name inside; neither file target is created.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("victim.txt")), dir.filePath(QStringLiteral("out.txt"))));
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath(QStringLiteral("away"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("in")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("in")), dir.filePath(QStringLiteral("here"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("same.txt"))));
    // A link leading out is refused whether it is the last part of the name or a folder on the
    // way, even below a part that does not exist.
    for (const char *bad : {"out.txt", "away/x.txt", "away/deeper/x.txt"})
        EXPECT_THROW(TextEngineFilePath(dir.path(), QString::fromUtf8(bad)), qv::Exception) << bad;
    // A link that stays inside is accepted, and the result keeps the link's own name, here/c.txt,
    // not in/c.txt.
    EXPECT_EQ(TextEngineFilePath(dir.path(), QStringLiteral("here/c.txt")), base + QStringLiteral("/here/c.txt"));
    EXPECT_EQ(TextEngineFilePath(dir.path(), QStringLiteral("same.txt")), base + QStringLiteral("/same.txt"));
}

TEST(TextEngineRules, RunFormatsStayInTheRun)
{
    // Settings for one run: dot decimals, a year-first short date and a time without seconds.
    qv::data::FormatSettings run;
    run.decimalSeparator = u'.';
    run.shortDateFormat = QStringLiteral("yyyy/mm/dd");
    run.longTimeFormat = QStringLiteral("hh-nn");
    using qv::data::DisplayFormat;
    using qv::data::FieldType;
    const QDateTime moment(QDate(2024, 2, 3), QTime(9, 5));
    EXPECT_EQ(DisplayFormat::formatFloat(QStringLiteral("0.00"), 3.5, run), QStringLiteral("3.50"));
    EXPECT_EQ(DisplayFormat::defaultText(2.25, FieldType::Float, run), QStringLiteral("2.25"));
    // The '/' in the format prints as '.', and hh-nn gives '09-05'; the date-time text joins the
    // short date and the long time.
    EXPECT_EQ(DisplayFormat::defaultText(moment, FieldType::DateTime, run), QStringLiteral("2024.02.03 09-05"));
    EXPECT_EQ(DisplayFormat::defaultText(QDate(2024, 2, 3), FieldType::Date, run), QStringLiteral("2024.02.03"));
    // 'ddddd' stands for the short date format of the given settings.
    EXPECT_EQ(DisplayFormat::formatDateTime(QStringLiteral("ddddd"), moment, run), QStringLiteral("2024.02.03"));
    // The standard texts are unchanged.
    EXPECT_EQ(DisplayFormat::formatFloat(QStringLiteral("0.00"), 3.5), QStringLiteral("3,50"));
    // The overloads without settings use the standard ones, comma decimals and day-first dates, so
    // the run settings above did not leak into them.
    EXPECT_EQ(DisplayFormat::defaultText(moment, FieldType::DateTime), QStringLiteral("03.02.2024 9:05:00"));
    // A format naming itself does not loop.
    run.shortDateFormat = QStringLiteral("c");
    // The result is the standard day-first date, 03.02.2024, not the run's year-first form.
    EXPECT_EQ(DisplayFormat::defaultText(QDate(2024, 2, 3), FieldType::Date, run), QStringLiteral("03.02.2024"));
}

// ---------------------------------------------------------------- runs against the reference database

namespace {

// Each test runs against the reference database, with the output choice, the parameter dialog and
// message boxes all answered by this fixture. SetUp installs the three hooks, and TearDown puts
// the earlier ones back.
class TextEngineRun : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        conn.setConnectionString(qvtest::database().connectionString());
        conn.open();
        // The temporary table lasts as long as the connection's session, so it is created only if
        // absent and then emptied. The serial 'at' column gives the insertion order that log()
        // sorts by.
        conn.execute(QStringLiteral("create temp table if not exists tt_text_log (step varchar(20), at serial)"));
        conn.execute(QStringLiteral("delete from tt_text_log"));
        // Both connections point at the same session, so template commands see the temporary table
        // and report settings are read there too.
        engine.Connection = &conn;
        engine.ParamConnection = &conn;
        // ChooseOutput is a static hook shared by every engine; the earlier value is kept for
        // TearDown.
        previousChoice = TTextEngine::ChooseOutput;
        TTextEngine::ChooseOutput = [this](bool folder, const QString &title, QString &path) {
            // The call is recorded as mode|title|offered path before the path is overwritten, so
            // the entry shows what the engine offered.
            choices << (folder ? QStringLiteral("folder|") : QStringLiteral("file|")) + title + u'|' + path;
            if (cancel)
                return false;
            // A folder choice answers dir/out and creates it, since the engine writes its files
            // there; a file choice answers dir/out.txt.
            path = folder ? dir.path() + QStringLiteral("/out") : dir.path() + QStringLiteral("/out.txt");
            if (folder)
                QDir().mkpath(path);
            return true;
        };
        // Counts its calls and sets each listed record whose full name, '@' and suffix included,
        // is in answers; it returns true on its only path.
        previousDialog = SetShowReportParamsHandler([this](const QList<TParamRec *> &list, qv::data::Connection *,
                                                           const QString &, const QString &, const TParamCallback &,
                                                           void *) {
            ++dialogCalls;
            for (TParamRec *rec : list) {
                if (answers.contains(rec->Name))
                    rec->SetValue(answers.value(rec->Name));
            }
            return true;
        });
        // Message boxes are collected by text, with the title dropped, and answered with 0.
        previousBoxes = SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
            boxes << text;
            return 0;
        });
    }
    void TearDown() override
    {
        // All three hooks outlive the fixture, so each is restored; otherwise a later test would
        // call into lambdas capturing a destroyed fixture.
        TTextEngine::ChooseOutput = previousChoice;
        SetShowReportParamsHandler(previousDialog);
        SetMessageBoxHandler(previousBoxes);
    }

    // Writes the template as UTF-8 into the test folder, named t.xml by default and overwriting
    // any earlier one.
    QString templateFile(const QString &xml, const QString &name = QStringLiteral("t.xml"))
    {
        const QString path = dir.path() + u'/' + name;
        writeBytes(path, xml.toUtf8());
        return path;
    }
    // result starts at 1, so the expectation proves Execute set it to null. Exceptions from
    // Execute pass out of run, which the error tests rely on. idReport 0 is a run without a stored
    // report.
    void run(const QString &file, int idReport = 0)
    {
        QVariant result = 1;
        engine.Execute(file, QStringLiteral("Отчёт"), true, {}, nullptr, idReport, result);
        EXPECT_TRUE(qv::isNull(result));
    }
    // Reads a written file as 1251, the page the engine uses when the template names no encoding.
    QString output(const QString &name = QStringLiteral("out.txt"))
    {
        return qv::fromCp1251(readBytes(dir.path() + u'/' + name));
    }
    // Returns the logged steps in insertion order.
    QStringList log()
    {
        qv::data::Query q;
        q.setConnection(&conn);
        q.setSqlText(QStringLiteral("select step from tt_text_log order by at"));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.fieldByName(u"step")->asString();
        return out;
    }

    // dir is declared first, so it is destroyed last, after the engine and connection.
    QTemporaryDir dir;
    qv::data::Connection conn;
    TTextEngine engine;
    // choices holds one entry per ChooseOutput call.
    QStringList choices;
    // When set, the next output choice declines.
    bool cancel = false;
    int dialogCalls = 0;
    // Keyed by the parameter's full template name.
    QMap<QString, QVariant> answers;
    QStringList boxes;
    TTextEngine::TOutputChoice previousChoice;
    TShowReportParamsHandler previousDialog;
    MessageBoxHandler previousBoxes;
};

// prepare's children run in order, whether plain text or CDATA. The rows command then reads the
// log, so the output shows the prepare steps but not finally, which runs after the rows.
const char *const textEngineLogTemplate =
    "<r><prepare><a>insert into tt_text_log (step) values ('prepare')</a>"
    "<b><![CDATA[insert into tt_text_log (step) values ('prepare2')]]></b></prepare>"
    "<finally><a>insert into tt_text_log (step) values ('finally')</a></finally>"
    "<rows><command>select step from tt_text_log order by at</command><fields><f fieldname='step'/></fields></rows>"
    "</r>";

} // namespace

TEST_F(TextEngineRun, PrepareAndFinallyCommands)
{
    run(templateFile(QString::fromUtf8(textEngineLogTemplate)));
    EXPECT_EQ(log(), (QStringList{QStringLiteral("prepare"), QStringLiteral("prepare2"), QStringLiteral("finally")}));
    // Only the two prepare steps appear, because finally had not run when the rows were read.
    EXPECT_EQ(output(), QStringLiteral("prepare\r\nprepare2\r\n"));
    // A template without filename asks once for a single file, with nothing offered the first
    // time.
    EXPECT_EQ(choices, QStringList{QStringLiteral("file|Сохранение файла|")});
    EXPECT_EQ(engine.FileName, dir.path() + QStringLiteral("/out.txt"));
    // The engine drops its template when the run ends.
    EXPECT_EQ(engine.Template, nullptr);
    EXPECT_EQ(dialogCalls, 0); // no params element: nothing asked

    // The chosen name is offered next time.
    choices.clear();
    // This time ChooseOutput receives the FileName stored by the first run, dir/out.txt.
    run(templateFile(QString::fromUtf8(textEngineLogTemplate)));
    EXPECT_EQ(choices, QStringList{QStringLiteral("file|Сохранение файла|") + dir.path() + QStringLiteral("/out.txt")});
}

TEST_F(TextEngineRun, FinallyAlsoAfterCancelledChoice)
{
    cancel = true;
    // With the choice declined, prepare and finally still run, and no file is made.
    run(templateFile(QString::fromUtf8(textEngineLogTemplate)));
    EXPECT_EQ(log(), (QStringList{QStringLiteral("prepare"), QStringLiteral("prepare2"), QStringLiteral("finally")}));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/out.txt")));

    // A filename element turns the choice into a folder choice with its own title, and finally
    // still runs when that is declined.
    run(templateFile(QStringLiteral("<r><filename>select 'a.txt'</filename>"
                                    "<finally><a>insert into tt_text_log (step) values ('f2')</a></finally></r>")));
    EXPECT_EQ(log().last(), QStringLiteral("f2"));
    EXPECT_TRUE(choices.last().startsWith(QStringLiteral("folder|Выберите каталог для сохранения файла|")));
}

TEST_F(TextEngineRun, NestedMasterDetailWithOrdinal)
{
    // Root attributes give separator ';', dot decimals and a year-first date to every level below.
    // The first rows has no command and writes 'head' once. The second yields two rows, and for
    // each one the nested rows runs its command with :name and :id from the current outer row, so
    // id 1 gives one line and id 2 gives two. The nested level's own quote and comma are not
    // inherited by its commandless child, which writes with ';' and no quotes.
    run(templateFile(QStringLiteral(
        "<r separator=';' DecimalSeparator='.' DateFormat='yyyy-mm-dd'>"
        "<rows><fields><f>head</f></fields></rows>"
        "<rows><command>select * from (values (1, 'one', 2.5, date '2024-02-03'), (2, 'two', 10, date '2024-12-31'))"
        " v(id, name, amount, day) order by id</command>"
        "<fields><f fieldname='ordinal' length='3' fillchar='0'/><f fieldname='name' length='5'/>"
        "<f fieldname='amount' format='0.00'/><f fieldname='day'/><f fieldname='day' format='dd/mm/yy'/></fields>"
        "<rows quote='\"' separator=','><command>select x, :name || '\"' || x as label from generate_series(1, :id) x</command>"
        "<fields><f fieldname='ordinal'/><f fieldname='label'/></fields>"
        "<rows><fields><f>inner</f><f fieldname='ordinal'/></fields></rows>"
        "</rows></rows></r>")));
    // Tracing row 1: ordinal 1 padded to '001', 'one' padded to five, 2.5 as '2.50', the date in
    // the root format, then dd/mm/yy printed with dots. The label one"1 is quoted with the quote
    // doubled. The inner ordinal restarts at 1 under each outer row, and the commandless child
    // repeats the ordinal of the row it sits under: inner;1, then inner;2 for id 2.
    EXPECT_EQ(output(), QStringLiteral("head\r\n"
                                       "001;one  ;2.50;2024-02-03;03.02.24\r\n"
                                       "\"1\",\"one\"\"1\"\r\n"
                                       "inner;1\r\n"
                                       "002;two  ;10.00;2024-12-31;31.12.24\r\n"
                                       "\"1\",\"two\"\"1\"\r\n"
                                       "inner;1\r\n"
                                       "\"2\",\"two\"\"2\"\r\n"
                                       "inner;2\r\n"));
}

TEST_F(TextEngineRun, GroupsAndCodePages)
{
    // The subfolder is made beforehand for the sub\b.txt name.
    QDir().mkpath(dir.path() + QStringLiteral("/out/sub"));
    // The filename query yields one file per row together with a group. Rows elements with
    // Group='A' or 'B' go only into the file of that group, rows without Group go into every file,
    // and the empty group gets every rows element.
    const QString xml = QStringLiteral(
        "<r encoding='%1'><filename>select * from (values ('a.txt', 'A'), ('sub\\b.txt', 'B'), ('c.txt', '')) v(f, g)"
        "</filename>"
        "<rows><fields><f>все</f></fields></rows>"
        "<rows Group='A'><fields><f>только A</f></fields></rows>"
        "<rows Group='B'><fields><f>только B</f></fields></rows>"
        "</r>");
    // 'oem' writes every file in the OEM page.
    run(templateFile(xml.arg(QStringLiteral("oem"))));
    const QString out = dir.path() + QStringLiteral("/out/");
    EXPECT_EQ(readBytes(out + QStringLiteral("a.txt")), TextToOem(QStringLiteral("все\r\nтолько A\r\n")));
    EXPECT_EQ(readBytes(out + QStringLiteral("sub/b.txt")), TextToOem(QStringLiteral("все\r\nтолько B\r\n")));
    EXPECT_EQ(readBytes(out + QStringLiteral("c.txt")), TextToOem(QStringLiteral("все\r\nтолько A\r\nтолько B\r\n")));

    // 'OEM' in capitals gives 1251, checked on a.txt alone.
    run(templateFile(xml.arg(QStringLiteral("OEM"))));
    EXPECT_EQ(readBytes(out + QStringLiteral("a.txt")), qv::toCp1251(QStringLiteral("все\r\nтолько A\r\n")));
}

// Lines are encoded one by one as they are made: the file must hold exactly the bytes of the whole text
// encoded at once, in both code pages, characters neither holds included.
TEST_F(TextEngineRun, ManyLinesInBothCodePages)
{
    const QString xml = QStringLiteral(
        "<r encoding='%1' separator='|'>"
        "<rows><fields><f>Заголовок №1 €</f></fields></rows>"
        "<rows><command>select n, 'Ёлка ' || n || ' \U0001F600 ' || repeat('ж', n % 7) as t from generate_series(1, 3000) n"
        " order by n</command><fields><f fieldname='n' length='5' fillchar='0'/><f fieldname='t'/><f fieldname='ordinal'/>"
        "</fields></rows></r>");
    // The expected text repeats the template's work: n zero-padded to five, 'ж' repeated n mod 7
    // times, and an ordinal equal to n because rows come ordered by n; n = 8 gives 00008, one 'ж'
    // and ordinal 8.
    QString text = QStringLiteral("Заголовок №1 €\r\n");
    for (int n = 1; n <= 3000; ++n)
        text += QStringLiteral("%1|Ёлка %2 \U0001F600 %3|%4\r\n")
                    .arg(n, 5, 10, QLatin1Char('0'))
                    .arg(n)
                    .arg(QString(n % 7, u'ж'))
                    .arg(n);
    const QString file = dir.path() + QStringLiteral("/out.txt");
    run(templateFile(xml.arg(QStringLiteral("oem"))));
    EXPECT_EQ(readBytes(file), TextToOem(text));
    // An empty encoding gives 1251.
    run(templateFile(xml.arg(QString())));
    EXPECT_EQ(readBytes(file), qv::toCp1251(text));
    // Lines stays empty after a run, unlike after direct WriteLine calls.
    EXPECT_TRUE(engine.Lines.isEmpty());
}

// The lines reach the file in pieces while the rows are read; still a run that fails on the way (here
// the server, after more than a piece was written) leaves the file that was there as it was, and no
// piece of the new one beside it. A run that succeeds replaces the file, keeps its permissions and, where
// the name is a link, writes the file the link names.
TEST_F(TextEngineRun, AFailedRunLeavesTheFileThatWasThere)
{
    const QString file = dir.path() + QStringLiteral("/out.txt");
    // Earlier content and non-default permissions, so both the replacement and the kept
    // permissions can be seen.
    writeBytes(file, "old\r\n");
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    // 20000 rows of digits, forty x and CRLF come to 928,894 bytes when complete.
    const QString lines = QStringLiteral(
        "<rows><command>select n, repeat('x', 40) as t from generate_series(1, 20000) n order by n</command>"
        "<fields><f fieldname='n'/><f fieldname='t'/></fields></rows>");
    // The second rows divides by zero on the server after the first has produced its lines, so the
    // run fails with a database error.
    EXPECT_THROW(run(templateFile(QStringLiteral("<r>") + lines +
                                  QStringLiteral("<rows><command>select 1 / (n - n) as x from generate_series(1, 1) n</command>"
                                                 "<fields><f fieldname='x'/></fields></rows></r>"))),
                 std::exception);
    EXPECT_EQ(readBytes(file), QByteArray("old\r\n"));
    // Hidden files are listed too, so a leftover temporary file beside out.txt would show here.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, (QStringList{QStringLiteral("out.txt"), QStringLiteral("t.xml")}));

    run(templateFile(QStringLiteral("<r>") + lines + QStringLiteral("</r>")));
    const QByteArray written = readBytes(file);
    // One line end per row, and the first and last rows in order.
    EXPECT_EQ(written.count('\n'), 20000);
    EXPECT_TRUE(written.startsWith("1" + QByteArray(40, 'x') + "\r\n2")) << written.left(60).toStdString();
    EXPECT_TRUE(written.endsWith("20000" + QByteArray(40, 'x') + "\r\n")) << written.right(60).toStdString();
    // User bits reflect the current user's access rather than the file's mode, so they are masked
    // before comparing owner, group and other bits.
    const QFileDevice::Permissions userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    EXPECT_EQ(QFile::permissions(file) & ~userBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);

    const QString real = dir.path() + QStringLiteral("/real.txt");
    ASSERT_TRUE(QFile::rename(file, real));
    // out.txt becomes a link to real.txt; the run must write through it and leave the link in
    // place.
    ASSERT_TRUE(QFile::link(real, file));
    run(templateFile(QStringLiteral("<r><rows><fields><f>через ссылку</f></fields></rows></r>")));
    EXPECT_TRUE(QFileInfo(file).isSymLink());
    EXPECT_EQ(qv::fromCp1251(readBytes(real)), QStringLiteral("через ссылку\r\n"));
}

TEST_F(TextEngineRun, NameLeavingTheFolderIsRefusedBeforeWriting)
{
    // The second name steps outside the folder while the first is fine, so the names are checked
    // before a.txt is written.
    const QString file = templateFile(QStringLiteral(
        "<r><filename>select * from (values ('a.txt'), ('../x.txt')) v(f)</filename>"
        "<rows><fields><f>x</f></fields></rows>"
        "<finally><a>insert into tt_text_log (step) values ('finally')</a></finally></r>"));
    try {
        run(file);
        ADD_FAILURE() << "no error";
    } catch (const qv::Exception &e) {
        // The error names the refused text.
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("../x.txt")));
    }
    // Neither the valid a.txt nor the escaped x.txt exists.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/out/a.txt")));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/x.txt")));
    EXPECT_EQ(engine.Template, nullptr);
}

TEST_F(TextEngineRun, ReportNeedsConfirm)
{
    // Rows 9101 to 9103 hold Confirm null, true and false; they are cleared first in case an
    // earlier run left them.
    conn.execute(QStringLiteral("delete from APP_Reports where IdReport in (9101, 9102, 9103)"));
    conn.execute(QStringLiteral("insert into APP_Reports (IdReport, ReportName, Ordinal, Confirm) values "
                                "(9101, 'n', 1, null), (9102, 't', 2, true), (9103, 'f', 3, false)"));
    // A run without a stored report (id 0, as the report tree runs) has no setting and is confirmed.
    EXPECT_TRUE(engine.ReportNeedsConfirm(0));
    // A null Confirm counts as yes, like true.
    EXPECT_TRUE(engine.ReportNeedsConfirm(9101));
    EXPECT_TRUE(engine.ReportNeedsConfirm(9102));
    EXPECT_FALSE(engine.ReportNeedsConfirm(9103));

    // A confirmed run says so at its end; one whose report says no ends without a box.
    const QString done = QStringLiteral("Отчёт\r\nДействие завершено");
    // The box text is the report title passed by run(), a CRLF, and the completion text.
    run(templateFile(QStringLiteral("<r><rows><fields><f>x</f></fields></rows></r>")), 9102);
    EXPECT_EQ(boxes, QStringList{done});
    run(templateFile(QStringLiteral("<r><rows><fields><f>x</f></fields></rows></r>")), 9103);
    EXPECT_EQ(boxes.size(), 1);
    run(templateFile(QStringLiteral("<r><rows><fields><f>x</f></fields></rows></r>")), 0);
    EXPECT_EQ(boxes, (QStringList{done, done}));
    // A cancelled choice of the file writes nothing and says nothing.
    cancel = true;
    run(templateFile(QStringLiteral("<r><rows><fields><f>x</f></fields></rows></r>")), 0);
    EXPECT_EQ(boxes.size(), 2);
    cancel = false;
    // Removes the rows again so the shared database holds none of them after the test.
    conn.execute(QStringLiteral("delete from APP_Reports where IdReport in (9101, 9102, 9103)"));

    qv::data::Connection broken;
    broken.setConnectionString(QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1,1;Initial Catalog=none"));
    // Only ParamConnection is changed, and the lookup result changes, so the settings are read
    // through it; a connection that cannot reach a database gives no confirmation.
    engine.ParamConnection = &broken;
    EXPECT_FALSE(engine.ReportNeedsConfirm(9101));
}

TEST_F(TextEngineRun, ParameterValuesReachSqlTyped)
{
    // Answers are keyed by the full name '@d:date'; 29 February exists because 2024 is a leap
    // year.
    answers.insert(QStringLiteral("@d:date"), QDate(2024, 2, 29));
    answers.insert(QStringLiteral("n"), 1.5);
    // The fields have no separator, so the line is their texts run together.
    run(templateFile(QStringLiteral(
        "<r><params><p name='@d:date' datatype='ptDate' display='Дата'/><p name='n' datatype='ptFloat'/>"
        "<p name='fixed' datatype='ptDate'><value>01.03.2024</value></p>"
        "<p name='moment' datatype='ptDateTime'><value>2024-03-01T12:30:00</value></p></params>"
        "<rows><command>select cast(pg_typeof(:d) as text) as t1, :d + 1 as next, :n * 2 as twice,"
        " cast(pg_typeof(:fixed) as text) as t2, :fixed as fixed, cast(pg_typeof(:moment) as text) as t3,"
        " cast(extract(minute from :moment) as integer) as m</command>"
        "<fields><f fieldname='t1'/><f fieldname='next' format='yyyy-mm-dd'/><f fieldname='twice'/><f fieldname='t2'/>"
        "<f fieldname='fixed' format='yyyy-mm-dd'/><f fieldname='t3'/><f fieldname='m'/></fields></rows></r>")));
    // Asked once for the whole run, though two parameters needed answers.
    EXPECT_EQ(dialogCalls, 1);
    // Traced: :d is typed date, and adding 1 gives 2024-03-01. 1.5 times 2 is 3. The legacy text
    // 01.03.2024 reaches SQL as a date, and the ISO date-time value as a timestamp whose minute is
    // 30.
    EXPECT_EQ(output(), QStringLiteral("date2024-03-013date2024-03-01timestamp without time zone30\r\n"));
}

TEST_F(TextEngineRun, TemplateProblems)
{
    // A missing file names the resolved path.
    const QString missing = dir.path() + QStringLiteral("/nope.xml");
    try {
        run(missing);
        ADD_FAILURE() << "no error";
    } catch (const qv::Exception &e) {
        // The resolved path appears verbatim in the message.
        EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("Не найден файл \"%1\"!").arg(missing));
    }
    // Nothing was asked before the file was found missing.
    EXPECT_TRUE(choices.isEmpty());

    // An empty params element writes nothing at all and asks nothing.
    run(templateFile(QString::fromUtf8(textEngineLogTemplate).replace(QStringLiteral("<r>"), QStringLiteral("<r><params/>"))));
    // No output choice, no prepare command and no dialog: the run stops at the empty params
    // element.
    EXPECT_TRUE(choices.isEmpty());
    EXPECT_TRUE(log().isEmpty());
    EXPECT_EQ(dialogCalls, 0);

    // A text that is not well-formed fails in loading and leaves no template behind.
    EXPECT_THROW(run(templateFile(QStringLiteral("<r><rows></r>"))), qv::Exception);
    // The template is dropped after the load failure.
    EXPECT_EQ(engine.Template, nullptr);

    // An SQL error propagates; the template goes.
    EXPECT_THROW(run(templateFile(QStringLiteral("<r><rows><command>select nonsense from nowhere</command></rows></r>"))),
                 std::exception);
    // The template is dropped after the SQL failure too.
    EXPECT_EQ(engine.Template, nullptr);
}

TEST_F(TextEngineRun, BlobUnicodeField)
{
    // The blob comes from a hex parameter decoded in SQL; the params element may follow rows in
    // the template.
    const QString xml = QStringLiteral(
        "<r><rows><command>select decode(:hex, 'hex') as b</command><fields><f fieldname='b' check_unicode='%1'/></fields>"
        "</rows><params><p name='hex' datatype='ptString'><value>%2</value></p></params></r>");
    const QString wide = QString::fromLatin1(utf16le(QStringLiteral("\uFEFFДа")).toHex());
    // With check_unicode='1', UTF-16LE bytes with a leading BOM come out as the text without the
    // mark.
    run(templateFile(xml.arg(QStringLiteral("1"), wide)));
    EXPECT_EQ(output(), QStringLiteral("Да\r\n"));
    const QString utf8 = QString::fromLatin1(QStringLiteral("Нет").toUtf8().toHex());
    // UTF-8 bytes fail the Unicode rule (see UnicodeTest) and still come out as the same word.
    run(templateFile(xml.arg(QStringLiteral("1"), utf8)));
    EXPECT_EQ(output(), QStringLiteral("Нет\r\n"));
}

TEST_F(TextEngineRun, EditorKeepsTheEncoding)
{
    const QString path = dir.path() + QStringLiteral("/w.xml");
    // A 1251 file with an encoding declaration and CRLF line ends.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n<r a=\"Привет\"/>\r\n");
    writeBytes(path, qv::toCp1251(text));
    QStringList seen;
    // The hook gets the lines without their line ends and replaces the second with text holding a
    // character 1251 lacks.
    const TXmlTemplateEditor previous = SetXmlTemplateEditor([&seen](QStringList &lines, const QString &) {
        seen = lines;
        lines[1] = QStringLiteral("<r a=\"Пока ☺\"/>");
        return true;
    });
    EditXmlTemplate(&engine, path);
    // Restored at once, so later tests see the earlier editor.
    SetXmlTemplateEditor(previous);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>"),
                                 QStringLiteral("<r a=\"Привет\"/>")}));
    // The file is written back in 1251 with CRLF after each line. The character 1251 lacks becomes
    // a numeric character reference, which parses back to it below.
    EXPECT_EQ(readBytes(path), qv::toCp1251(QStringLiteral(
                                   "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n<r a=\"Пока &#9786;\"/>\r\n")));
    qv::xml::XmlDocument doc;
    ASSERT_TRUE(doc.loadFile(path));
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("a")), QStringLiteral("Пока ☺"));

    // A template that is not there is named in the refusal; no editor opens.
    seen.clear();
    // A missing template is refused with its name in the message, and the hook is never called.
    try {
        EditXmlTemplate(&engine, dir.path() + QStringLiteral("/absent.xml"));
        ADD_FAILURE() << "a missing template passed without a word";
    } catch (const qv::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("absent.xml"))) << e.message().toStdString();
    }
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(TextEngineRun, RegisteredWithTheEditor)
{
    // Starts from an empty registry so registration is seen from scratch, and empties it again at
    // the end.
    UnregisterReportEngines();
    RegisterReportEngines();
    // Lookup by the lowercase class name finds the text engine.
    TCMPrintEngine *found = FindReportEngine(QStringLiteral("ttextengine"));
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->InheritsFrom(QStringLiteral("TXMLEngine")));
    EXPECT_EQ(found->EngineName(), QStringLiteral("Экспорт в текстовый файл"));
    // The engine exports only and cannot print, yet it has a design handler.
    EXPECT_FALSE(found->CanPrint());
    EXPECT_TRUE(static_cast<bool>(found->DesignHandler));
    UnregisterReportEngines();
}
