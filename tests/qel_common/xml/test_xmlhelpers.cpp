/*
 * Tests the XML helpers that read node values, write child elements and attributes, report parse
 * errors, and convert typed values to text and back. parsed() loads a document and fails the test
 * on a parse error. BoxLog answers and records message boxes for its lifetime, and CommaLocale
 * sets a locale with a decimal comma, so the tests can show the conversions do not depend on it.
 * Writing and reading are checked in pairs, so what one side produces the other must read back
 * unchanged.
 */
#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/util/econverterror.h"
#include "qel_common/xml/xmlhelpers.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

qv::xml::XmlDocument parsed(const QString &text)
{
    qv::xml::XmlDocument doc;
    // A parse failure is reported with the parser's reason, but the document is still returned.
    EXPECT_TRUE(doc.loadXML(text)) << qPrintable(doc.parseError().reason);
    return doc;
}

// Answers the message boxes shown during its lifetime and keeps their texts.
class BoxLog {
public:
    BoxLog()
    {
        m_previous = SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
            texts << text;
            return int(mrYes);
        });
    }
    ~BoxLog() { SetMessageBoxHandler(m_previous); }
    QStringList texts;

private:
    MessageBoxHandler m_previous;
};

// Makes the user's locale one with a decimal comma for its lifetime.
class CommaLocale {
public:
    // Saves the default locale when constructed and restores it when destroyed, so the change
    // holds for the enclosing scope only.
    CommaLocale() : m_previous(QLocale()) { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    ~CommaLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

} // namespace

TEST(XmlHelpers, ReadNodeValueTakesTheDeepestFirstChild)
{
    const qv::xml::XmlDocument doc = parsed(QStringLiteral(
        "<r a=\"attr\"><x><y>1</y><z>2</z></x><empty/><c><![CDATA[ trailing blank \n]]></c><t>text</t>"
        "<deep><a><b><![CDATA[]]></b></a></deep></r>"));
    const QDomElement r = doc.documentElement();
    // A null node gives the null variant from ReadNodeValue but an empty text from ReadNodeText.
    EXPECT_TRUE(qv::isNull(ReadNodeValue(QDomNode())));
    EXPECT_EQ(ReadNodeText(QDomNode()), QString());
    // Reading follows first children downward, so <x> gives "1" from <y> and <z> is never reached.
    EXPECT_EQ(ReadNodeValue(r.firstChildElement(QStringLiteral("x"))), QVariant(QStringLiteral("1")));
    // An element with no children gives null.
    EXPECT_TRUE(qv::isNull(ReadNodeValue(r.firstChildElement(QStringLiteral("empty")))));
    EXPECT_EQ(ReadNodeText(r.firstChildElement(QStringLiteral("empty"))), QString());
    // CDATA text comes back with its blanks and line break.
    EXPECT_EQ(ReadNodeText(r.firstChildElement(QStringLiteral("c"))), QStringLiteral(" trailing blank \n"));
    EXPECT_EQ(ReadNodeText(r.firstChildElement(QStringLiteral("t"))), QStringLiteral("text"));
    // The deepest first child here is an empty CDATA section, which gives an empty string rather
    // than null.
    const QVariant deep = ReadNodeValue(r.firstChildElement(QStringLiteral("deep")));
    EXPECT_FALSE(qv::isNullOrEmpty(deep));
    EXPECT_EQ(deep.toString(), QString());
    // An attribute node gives its value, and the document node itself follows first children down
    // to "1".
    EXPECT_EQ(ReadNodeText(QDomElement(r).attributeNode(QStringLiteral("a"))), QStringLiteral("attr"));
    EXPECT_EQ(ReadNodeText(doc.dom()), QStringLiteral("1"));
}

TEST(XmlHelpers, SetChildElementValueWritesTextOrCData)
{
    qv::xml::XmlDocument doc;
    // With false, an element is created only as the document element, while the document has none.
    // Asking again for the same name returns it, and any other name throws.
    const QDomElement root = FindOrCreateElement(doc.dom(), QStringLiteral("Root"), false);
    ASSERT_EQ(doc.documentElement(), root);
    EXPECT_EQ(FindOrCreateElement(doc.dom(), QStringLiteral("Root"), false), root);
    EXPECT_THROW(FindOrCreateElement(doc.dom(), QStringLiteral("Other"), false), qv::Exception);

    // With the fourth argument true the value is written as text and the element is returned.
    // False writes a CDATA section and returns that section, and a null value writes an empty
    // element and returns a null node.
    const QDomNode text = SetChildElementValue(root, QStringLiteral("Id"), 5, true, false);
    EXPECT_TRUE(text.isElement());
    const QDomNode cdata = SetChildElementValue(root, QStringLiteral("Name"), QStringLiteral("Имя "), false, false);
    EXPECT_TRUE(cdata.isCDATASection());
    const QDomNode none = SetChildElementValue(root, QStringLiteral("Descr"), qv::nullVariant(), false, false);
    EXPECT_TRUE(none.isNull());
    // With the last argument false, an existing child of that name is replaced. True adds another
    // one.
    SetChildElementValue(root, QStringLiteral("Id"), 6, true, false);              // replaces
    SetChildElementValue(root, QStringLiteral("Empty"), qv::nullVariant(), true, false);
    SetChildElementValue(root, QStringLiteral("Item"), QStringLiteral("a"), false, true);
    SetChildElementValue(root, QStringLiteral("Item"), QStringLiteral("b"), false, true);  // a second one
    SetChildElementValue(root, QStringLiteral("Flag"), true, true, false);
    // Booleans are written as "True" and doubles with '.'. The document text ends with CRLF.
    SetChildElementValue(root, QStringLiteral("Num"), 1.5, true, false);
    EXPECT_EQ(doc.xml(), QStringLiteral("<Root><Id>6</Id><Name><![CDATA[Имя ]]></Name><Descr/><Empty/>"
                                        "<Item><![CDATA[a]]></Item><Item><![CDATA[b]]></Item><Flag>True</Flag>"
                                        "<Num>1.5</Num></Root>\r\n"));
    // A name with a blank is no valid element name, so it throws.
    EXPECT_THROW(SetChildElementValue(root, QStringLiteral("bad name"), 1, true, false), qv::Exception);
}

TEST(XmlHelpers, CDataWithTheEndMarkerReadsBackUnchanged)
{
    // Each value holds the CDATA end marker "]]>", or is empty. The written form must still read
    // back as the whole value, and the re-parsed document must write the same XML.
    const QString values[] = {QStringLiteral("]]>"), QStringLiteral("x]]>y]]>"), QStringLiteral("]]]]>>"),
                              QStringLiteral(" <![CDATA[ ]]> "), QString()};
    for (const QString &value : values) {
        qv::xml::XmlDocument doc;
        QDomElement root = FindOrCreateElement(doc.dom(), QStringLiteral("r"), false);
        SetChildElementValue(root, QStringLiteral("v"), value, false, false);
        qv::xml::XmlDocument back = parsed(doc.xml());
        EXPECT_EQ(ReadNodeText(back.documentElement().firstChildElement(QStringLiteral("v"))), value)
            << qPrintable(doc.xml());
        EXPECT_EQ(back.xml(), doc.xml());
    }
}

TEST(XmlHelpers, SetAttributeValueKeepsTheOldValueForNull)
{
    qv::xml::XmlDocument doc = parsed(QStringLiteral("<r old=\"1\"/>"));
    QDomElement r = doc.documentElement();
    // A null value leaves an existing attribute as it was and creates a missing one as empty. An
    // unassigned QVariant also gives an empty value.
    EXPECT_EQ(SetAttributeValue(r, QStringLiteral("old"), qv::nullVariant()).value(), QStringLiteral("1"));
    EXPECT_EQ(SetAttributeValue(r, QStringLiteral("new"), qv::nullVariant()).value(), QString());
    EXPECT_TRUE(r.hasAttribute(QStringLiteral("new")));
    EXPECT_EQ(SetAttributeValue(r, QStringLiteral("old"), QStringLiteral("\"2\"")).value(), QStringLiteral("\"2\""));
    EXPECT_EQ(SetAttributeValue(r, QStringLiteral("empty"), QVariant()).value(), QString());
    // The document node is no element, so setting an attribute on it throws.
    EXPECT_THROW(SetAttributeValue(doc.dom(), QStringLiteral("a"), 1), qv::Exception);
}

TEST(XmlHelpers, ParseErrors)
{
    TXMLErrorInfo info;
    GetXMLErrorInfo(QStringLiteral("<a><b/></a>"), info);
    EXPECT_EQ(info.ErrorCode, 0);

    GetXMLErrorInfo(QStringLiteral("<a>\n<b>\n  <c></b></a>"), info);
    EXPECT_NE(info.ErrorCode, 0);
    EXPECT_EQ(info.Line, 3);
    EXPECT_EQ(info.SrcText, QStringLiteral("  <c></b></a>"));

    qv::xml::XmlDocument doc;
    // A document that was never loaded counts as having no error.
    EXPECT_NO_THROW(CheckXMLParseError(doc));
    doc.loadXML(QStringLiteral("<a>\n<b>\n  <c></b></a>"));
    try {
        CheckXMLParseError(doc);
        FAIL() << "no exception";
    } catch (const qv::Exception &e) {
        // The message joins the reason, the source line, and the line and column, with CRLF line
        // ends.
        EXPECT_EQ(e.message(), QStringLiteral("Ошибка при загруке XML документа.\r\n%1  <c></b></a>\r\n(строка 3, символ %2)")
                                   .arg(info.Reason)
                                   .arg(info.LinePos));
    }
}

TEST(XmlHelpers, TextToTypedValueByKind)
{
    CommaLocale comma;
    struct Case {
        const char *text;
        TBaseType kind;
        QVariant expected;
    };
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 7));
    // Empty text gives null for every kind tried. Floats read with '.' and surrounding blanks
    // whatever the locale, and only "1" is true. Blobs are base64, where "AA==", a single zero
    // byte, reads as an empty blob. btInt, btText and btString keep the text as a string.
    const Case cases[] = {
        {"", btFloat, qv::nullVariant()},
        {"", btBool, qv::nullVariant()},
        {"", btString, qv::nullVariant()},
        {" 2.50 ", btFloat, 2.5},
        {"-1e3", btFloat, -1000.0},
        {"2024-02-29T23:59:58.007", btDate, when},
        {"1", btBool, true},
        {"true", btBool, false},
        {"0", btBool, false},
        {"-1", btBool, false},
        {"AAEC/w==", btBlob, QByteArray("\x00\x01\x02\xFF", 4)},
        {"AA==", btBlob, QByteArray()},
        {"42", btInt, QStringLiteral("42")},
        {" текст \n", btText, QStringLiteral(" текст \n")},
        {"строка", btString, QStringLiteral("строка")},
    };
    for (const Case &c : cases) {
        const QVariant v = TextToTypedValue(QString::fromUtf8(c.text), c.kind);
        // Comparing meta types first makes a double and a string count as different even where
        // QVariant equality would convert one to the other.
        EXPECT_EQ(v.metaType(), c.expected.metaType()) << c.text;
        EXPECT_EQ(v, c.expected) << c.text;
    }
    // A text holding a single NUL character reads as an empty string for btText.
    EXPECT_EQ(TextToTypedValue(QString(QChar(0)), btText), QVariant(QString()));
    // A comma decimal, blanks only, letters, trailing letters and "inf" all throw EConvertError,
    // even under the comma locale.
    for (const char *bad : {"2,5", "   ", "abc", "1.5x", "inf"})
        EXPECT_THROW(TextToTypedValue(QString::fromLatin1(bad), btFloat), EConvertError) << bad;
}

TEST(XmlHelpers, ABadDateShowsTheErrorBoxAndGivesNull)
{
    BoxLog boxes;
    // An unreadable date shows one error box quoting the text and gives null instead of throwing.
    EXPECT_TRUE(qv::isNull(TextToTypedValue(QStringLiteral("31.12.2020"), btDate)));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("\"31.12.2020\"")));
}

TEST(XmlHelpers, TypedValuesTravelAsTextAndBack)
{
    CommaLocale comma;
    struct Case {
        TBaseType kind;
        QVariant value;
        const char *text;
    };
    // The texts are fixed: floats in short form with '.', dates with milliseconds, booleans as 1
    // and 0, blobs in base64, and strings as they are. Each text must read back equal to the
    // value.
    const Case cases[] = {
        {btFloat, 1.5, "1.5"},
        {btFloat, -0.1, "-0.1"},
        {btFloat, 1234567.125, "1234567.125"},
        {btDate, QDateTime(QDate(2001, 2, 3), QTime(0, 0)), "2001-02-03T00:00:00.000"},
        {btDate, QDateTime(QDate(1999, 12, 31), QTime(4, 5, 6, 789)), "1999-12-31T04:05:06.789"},
        {btBool, true, "1"},
        {btBool, false, "0"},
        {btBlob, QByteArray("\x00\xFFxyz", 5), "AP94eXo="},
        {btInt, QStringLiteral("-17"), "-17"},
        {btText, QStringLiteral("много\nстрок"), "много\nстрок"},
        {btString, QStringLiteral("]]>"), "]]>"},
    };
    for (const Case &c : cases) {
        const QString text = TypedValueToText(c.value, c.kind);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_EQ(TextToTypedValue(text, c.kind), c.value) << c.text;
    }
    // A null or unassigned value gives an empty text, and an integer given for btInt is written as
    // its digits.
    EXPECT_EQ(TypedValueToText(qv::nullVariant(), btFloat), QString());
    EXPECT_EQ(TypedValueToText(QVariant(), btDate), QString());
    EXPECT_EQ(TypedValueToText(42, btInt), QStringLiteral("42"));
}

TEST(XmlHelpers, Base64AndStoredTexts)
{
    const QByteArray big(200, '\x7F');
    // The encoding has no line breaks, even for 200 bytes, which make 268 characters.
    EXPECT_FALSE(EncodeBase64Text(big).contains(QLatin1Char('\n')));
    EXPECT_EQ(DecodeBase64Text(EncodeBase64Text(big)), big);
    EXPECT_EQ(EncodeBase64Text(QByteArray()), QString());
    EXPECT_EQ(DecodeBase64Text(QString()), QByteArray());
    // A single zero byte decodes to an empty byte array and an empty text to an empty string. With
    // false, the text is kept as it is.
    EXPECT_EQ(DecodeStoredText(EncodeBase64Text(QByteArray(1, '\0')), true), QVariant(QByteArray()));
    EXPECT_EQ(DecodeStoredText(QString(), true), QVariant(QString()));
    EXPECT_EQ(DecodeStoredText(QStringLiteral("AAEC"), false), QVariant(QStringLiteral("AAEC")));
}
