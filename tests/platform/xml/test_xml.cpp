/*
 * Tests the XML layer end to end. Documents are built through the DOM and the helper creators,
 * turned into bytes or text by save and xml, and read back with load, loadXML or loadFile. The
 * byte tests cover declared encodings, character references for characters an encoding lacks, and
 * parse errors with line and column. The write tests cover CDATA, empty elements, attribute order
 * and indentation. The path tests fix the small set of expressions that selectSingleNode and
 * selectNodes accept, and the exceptions thrown for every other form.
 */
#include "platform/core/exception.h"
#include "platform/xml/xmldocument.h"
#include "platform/xml/xmlnodes.h"
#include "platform/xml/xmlpath.h"
#include "platform/xml/xmlwriter.h"

#include <QDomCDATASection>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::xml;

namespace {

// Parses text the test expects to be well formed. On failure the parser's reason is reported, but
// the document is still returned, so the caller's own checks fail after it.
XmlDocument parsed(const QString &text)
{
    XmlDocument doc;
    EXPECT_TRUE(doc.loadXML(text)) << qPrintable(doc.parseError().reason);
    return doc;
}

// A document with the declaration of the given encoding and one element holding a CDATA section,
// a text node and an attribute, all with the same value.
XmlDocument documentWith(const QString &encoding, const QString &value)
{
    XmlDocument doc;
    QDomDocument &dom = doc.dom();
    // The declaration is added as an ordinary processing instruction named xml; its encoding
    // attribute is what decides the bytes that save produces.
    dom.appendChild(dom.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"%1\"").arg(encoding)));
    QDomElement root = createElement(dom, QStringLiteral("Root"));
    dom.appendChild(root);
    QDomElement c = createElement(dom, QStringLiteral("C"));
    c.appendChild(dom.createCDATASection(value));
    root.appendChild(c);
    QDomElement t = createElement(dom, QStringLiteral("T"));
    t.appendChild(dom.createTextNode(value));
    root.appendChild(t);
    // The attribute sends the same value through attribute escaping, beside the element content of
    // C and T.
    root.setAttribute(QStringLiteral("a"), value);
    return doc;
}

// A missing element gives a null node and so an empty string, which makes the comparison fail
// instead of crashing.
QString textOf(const QDomElement &root, const char *name)
{
    return root.firstChildElement(QString::fromLatin1(name)).firstChild().nodeValue();
}

} // namespace

TEST(XmlBytes, ValuesSurviveEveryEncodingAndRewriteIdentically)
{
    // Cyrillic, CJK, a character outside the Basic Multilingual Plane, quotes, markup characters,
    // a CDATA terminator, a tab and CR LF must all survive escaping, references and line-end
    // handling.
    const QString value = QStringLiteral("Привет, \"мир\" <&> 日本 😀 ]]> \tконец\r\n");
    for (const char *encoding : {"Windows-1251", "UTF-8", "utf-16", "ISO-8859-1"}) {
        SCOPED_TRACE(encoding);
        const XmlDocument doc = documentWith(QString::fromLatin1(encoding), value);
        const QByteArray first = doc.save();
        XmlDocument back;
        ASSERT_TRUE(back.load(first)) << qPrintable(back.parseError().reason);
        const QDomElement root = back.documentElement();
        EXPECT_EQ(textOf(root, "C"), value);
        EXPECT_EQ(textOf(root, "T"), value);
        EXPECT_EQ(root.attribute(QStringLiteral("a")), value);
        // Saving the reloaded document must give the bytes of the first save, so loading loses
        // nothing the writer emits.
        EXPECT_EQ(back.save(), first);
    }
}

TEST(XmlBytes, Windows1251UsesItsOwnBytesAndReferencesTheRest)
{
    const QByteArray bytes = documentWith(QStringLiteral("Windows-1251"), QStringLiteral("Ёж 日")).save();
    // The declaration keeps the spelling it was given and is followed by CR LF before the root.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n<Root "));
    EXPECT_TRUE(bytes.contains("<T>\xA8\xE6 &#26085;</T>"));
    // A CDATA section cannot hold a reference, so it is written as character data.
    EXPECT_TRUE(bytes.contains("<C>\xA8\xE6 &#26085;</C>"));
    EXPECT_TRUE(bytes.contains("a=\"\xA8\xE6 &#26085;\""));
    // No question mark may follow the declaration, so no character was written as a question mark
    // in place of one the encoding lacks.
    EXPECT_FALSE(bytes.mid(bytes.indexOf("?>") + 2).contains('?'));
}

TEST(XmlBytes, ReadsTheDeclaredEncoding)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.load(QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\r\n<a>\xCF\xF0\xE8\xE2\xE5\xF2</a>")));
    EXPECT_EQ(doc.documentElement().text(), QStringLiteral("Привет"));
    EXPECT_EQ(doc.encoding().kind(), XmlEncoding::Windows1251);
    // A byte-order mark with no declaration selects UTF-8.
    ASSERT_TRUE(doc.load(QByteArray("\xEF\xBB\xBF<a>\xD0\x9F</a>")));
    EXPECT_EQ(doc.documentElement().text(), QStringLiteral("П"));
    EXPECT_EQ(doc.encoding().kind(), XmlEncoding::Utf8);
}

TEST(XmlBytes, BadBytesAndUnknownEncodingsAreParseErrors)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        int line;
        int column;
    };
    const Case cases[] = {
        {"invalid UTF-8", QByteArray("<a>\n  x\xFF</a>"), 2, 4},
        {"unknown encoding", QByteArray("<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a/>"), 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        // A document is loaded first so the failed load can be seen to clear it, which the null
        // document element checks.
        doc.loadXML(QStringLiteral("<old/>"));
        EXPECT_FALSE(doc.load(c.bytes));
        EXPECT_NE(doc.parseError().errorCode, 0);
        EXPECT_EQ(doc.parseError().line, c.line);
        EXPECT_EQ(doc.parseError().linePos, c.column);
        EXPECT_TRUE(doc.documentElement().isNull());
    }
}

TEST(XmlBytes, FilesRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    const XmlDocument doc = documentWith(QStringLiteral("Windows-1251"), QStringLiteral("Файл"));
    // saveFile reports failure by throwing, as the last check shows, while loadFile returns false
    // and fills parseError.
    doc.saveFile(path);
    XmlDocument back;
    ASSERT_TRUE(back.loadFile(path));
    EXPECT_EQ(back.xml(), doc.xml());
    EXPECT_FALSE(back.loadFile(dir.filePath(QStringLiteral("missing.xml"))));
    EXPECT_NE(back.parseError().errorCode, 0);
    EXPECT_THROW(doc.saveFile(dir.filePath(QStringLiteral("no/such/folder/doc.xml"))), qv::Exception);
}

TEST(XmlParse, MalformedTextGivesLineColumnAndLineText)
{
    XmlDocument doc = parsed(QStringLiteral("<ok/>"));
    EXPECT_FALSE(doc.loadXML(QStringLiteral("<a>\r\n  <b>x</c>\r\n</a>")));
    const XmlParseError &e = doc.parseError();
    EXPECT_NE(e.errorCode, 0);
    EXPECT_FALSE(e.reason.isEmpty());
    EXPECT_EQ(e.line, 2);
    EXPECT_EQ(e.linePos, 10);
    EXPECT_EQ(e.srcText, QStringLiteral("  <b>x</c>"));
    EXPECT_TRUE(doc.documentElement().isNull());
    // A failed parse leaves the DOM with no nodes at all, not only without a root.
    EXPECT_TRUE(doc.dom().firstChild().isNull());

    EXPECT_TRUE(doc.loadXML(QStringLiteral("<a/>")));
    EXPECT_EQ(doc.parseError().errorCode, 0);
}

TEST(XmlWrite, CDataEdgeCasesReadBackUnchanged)
{
    // Each value is a CDATA edge case: empty, whitespace only, one or more ]]> terminators, a bare
    // ]], a nested CDATA start, line ends, and text that looks like an entity.
    const QString values[] = {QString(), QStringLiteral(" "), QStringLiteral("  trailing "), QStringLiteral("]]>"),
                              QStringLiteral("a]]>b]]>c"), QStringLiteral("]]"), QStringLiteral("<![CDATA[x]]>"),
                              QStringLiteral("line\nbreak"), QStringLiteral("cr\r\nlf"), QStringLiteral("&amp;")};
    for (const QString &value : values) {
        SCOPED_TRACE(qPrintable(value));
        XmlDocument doc;
        QDomElement root = createElement(doc.dom(), QStringLiteral("r"));
        doc.dom().appendChild(root);
        root.appendChild(doc.dom().createCDATASection(value));
        const QString text = doc.xml();
        XmlDocument back = parsed(text);
        const QDomNode child = back.documentElement().firstChild();
        ASSERT_FALSE(child.isNull());
        // The value may come back as a text node instead of CDATA. The test demands exactly one
        // child holding the whole value.
        EXPECT_TRUE(child.isText() || child.isCDATASection());
        EXPECT_TRUE(child.nextSibling().isNull());
        EXPECT_EQ(child.nodeValue(), value);
        EXPECT_EQ(back.xml(), text);
    }
}

TEST(XmlWrite, ShapesOfElementsAndAttributes)
{
    XmlDocument doc = parsed(QStringLiteral("<r z=\"1\" a=\"x&#10;y&#9;&quot;\"><e></e><t>a&gt;b</t><c><![CDATA[]]></c><!--n--><?p d?></r>"));
    // Attributes come out in name order (a before z), an element with no content becomes <e/>, an
    // empty CDATA section is kept, and newline, tab and quote in attributes are written as
    // references. The document ends with CR LF.
    EXPECT_EQ(doc.xml(),
              QStringLiteral("<r a=\"x&#10;y&#9;&quot;\" z=\"1\"><e/><t>a&gt;b</t><c><![CDATA[]]></c><!--n--><?p d?></r>\r\n"));
    QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("e"));
    // An empty text node does not count as content, so the element is still written as <e/>.
    e.appendChild(doc.dom().createTextNode(QString()));
    EXPECT_EQ(XmlWriter().write(e), QStringLiteral("<e/>"));
    EXPECT_EQ(XmlWriter().write(doc.documentElement().attributeNode(QStringLiteral("z"))), QStringLiteral("z=\"1\""));
}

TEST(XmlWrite, IndentationBreaksOnlyElementOnlyContent)
{
    // Element-only content gets one line per child; text, mixed content and CDATA stay as they are.
    XmlDocument doc = parsed(QStringLiteral("<?xml version=\"1.0\"?><r><a><b>x\ny</b><e/></a><m>t<i/>u</m><c><![CDATA[z]]></c></r>"));
    XmlWriter writer;
    writer.setIndent(QStringLiteral("  "));
    // Each element-only level adds one indent. The line break inside b and the mixed content of m
    // are kept as they were.
    EXPECT_EQ(writer.write(doc.dom()), QStringLiteral("<?xml version=\"1.0\"?>\r\n<r>\r\n  <a>\r\n    <b>x\ny</b>\r\n    <e/>\r\n  </a>\r\n"
                                                      "  <m>t<i/>u</m>\r\n  <c><![CDATA[z]]></c>\r\n</r>\r\n"));
    // Indentation adds whitespace only between elements, so b still reads back as x, newline, y.
    XmlDocument back = parsed(writer.write(doc.dom()));
    EXPECT_EQ(back.documentElement().firstChildElement(QStringLiteral("a")).firstChildElement(QStringLiteral("b")).text(),
              QStringLiteral("x\ny"));
}

TEST(XmlWrite, WhatXmlCannotCarryIsRefused)
{
    XmlDocument doc;
    // Names must be XML names. A leading digit, a space and an empty attribute name all throw.
    // Non-Latin letters, digits, underscore and dot are accepted after a first letter.
    EXPECT_THROW(createElement(doc.dom(), QStringLiteral("1bad")), qv::Exception);
    EXPECT_THROW(createElement(doc.dom(), QStringLiteral("a b")), qv::Exception);
    EXPECT_THROW(createAttribute(doc.dom(), QString()), qv::Exception);
    EXPECT_NO_THROW(createElement(doc.dom(), QStringLiteral("Атрибут_1.x")));

    QDomElement root = createElement(doc.dom(), QStringLiteral("r"));
    doc.dom().appendChild(root);
    // A control character such as BEL cannot appear in XML 1.0, not even as a reference, so
    // writing the text throws.
    root.appendChild(doc.dom().createTextNode(QStringLiteral("bell\a")));
    EXPECT_THROW(doc.xml(), qv::Exception);

    const XmlDocument named = documentWith(QStringLiteral("Windows-1251"), QString());
    // An element name cannot hold a character reference, so a name the declared encoding cannot
    // represent makes save throw. xml, which produces a string and no bytes, still succeeds.
    named.documentElement().appendChild(createElement(const_cast<QDomDocument &>(named.dom()), QStringLiteral("日")));
    EXPECT_THROW(named.save(), qv::Exception);
    EXPECT_NO_THROW(named.xml());
}

TEST(XmlPath, TheFormsInUse)
{
    const XmlDocument doc = parsed(QStringLiteral(
        "<Root><BaseType><IdBaseType>7</IdBaseType><BaseAttribs><BaseAttrib><IdBaseType>8</IdBaseType></BaseAttrib>"
        "</BaseAttribs></BaseType><BaseType><IdBaseType>9</IdBaseType></BaseType></Root>"));
    const QDomElement root = doc.documentElement();
    // A bare name selects among the context node's children. selectSingleNode gives the first
    // match or a null node, also for a null context.
    const QDomNode type = selectSingleNode(root, QStringLiteral("BaseType"));
    EXPECT_EQ(selectSingleNode(type, QStringLiteral("IdBaseType")).toElement().text(), QStringLiteral("7"));
    EXPECT_TRUE(selectSingleNode(type, QStringLiteral("Missing")).isNull());
    EXPECT_TRUE(selectSingleNode(QDomNode(), QStringLiteral("Missing")).isNull());
    EXPECT_EQ(selectNodes(root, QStringLiteral("BaseType")).size(), 2);
    EXPECT_EQ(selectSingleNode(doc.dom(), QStringLiteral("Root")), root);

    QStringList ids;
    // A leading // searches the whole document, not just below type, so the 9 in the second
    // BaseType is found too, in document order.
    for (const QDomNode &n : selectNodes(type, QStringLiteral("//IdBaseType")))
        ids << n.toElement().text();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")}));

    // Every other form throws qv::Exception: attributes, predicates, functions, wildcards,
    // multi-step paths and empty expressions.
    for (const char *expression : {"", "@a", "a[1]", "text()", "//a/b", "a/b", "a//b", "*", "//"})
        EXPECT_THROW(selectNodes(root, QString::fromLatin1(expression)), qv::Exception) << expression;
}
