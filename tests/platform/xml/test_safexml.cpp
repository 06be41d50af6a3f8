// Documents from outside: a document type declaration is refused before anything is parsed, wherever in
// the prolog it stands and however the bytes are encoded; documents without one parse as before.

#include "platform/xml/safexml.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::xml;

TEST(SafeXml, DocumentTypeDeclarationsAreRefused)
{
    const struct {
        const char *name;
        const char *text;
    } cases[] = {
        {"external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<r>&x;</r>"},
        {"entity bomb",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>\n<r>&d;&d;&d;</r>"},
        {"external DTD", "<!DOCTYPE r SYSTEM \"http://example.invalid/r.dtd\"><r/>"},
        {"parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file:///etc/hostname\"> %p;]><r/>"},
        {"after comment and PI", "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- c --><?pi x?>\r\n<!DOCTYPE r><r/>"},
        {"plain", "<!DOCTYPE r><r/>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes(c.text);
        XmlDocument fromBytes;
        EXPECT_FALSE(loadOutside(fromBytes, bytes));
        EXPECT_EQ(fromBytes.parseError().errorCode, XmlParseError::CodeDocumentType);
        EXPECT_TRUE(fromBytes.documentElement().isNull());
        EXPECT_TRUE(fromBytes.parseError().reason.contains(QStringLiteral("DOCTYPE")));
        XmlDocument fromText;
        EXPECT_FALSE(loadOutsideXML(fromText, QString::fromUtf8(bytes)));
        EXPECT_EQ(fromText.parseError().errorCode, XmlParseError::CodeDocumentType);
    }
}

TEST(SafeXml, TheErrorPointsAtTheDeclarationInEveryEncoding)
{
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<!-- x -->\n  <!DOCTYPE r><r/>");
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : text) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    XmlDocument doc;
    EXPECT_FALSE(loadOutside(doc, utf16));
    EXPECT_EQ(doc.parseError().errorCode, XmlParseError::CodeDocumentType);
    EXPECT_EQ(doc.parseError().line, 3);
    EXPECT_EQ(doc.parseError().linePos, 3);
}

TEST(SafeXml, OrdinaryDocumentsParseAndOtherLoadsAreUnchanged)
{
    const QByteArray plain("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n<r a=\"&lt;&#1046;\">&amp;<![CDATA[<!DOCTYPE x>]]></r>");
    XmlDocument doc;
    ASSERT_TRUE(loadOutside(doc, plain)) << qPrintable(doc.parseError().reason);
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("a")), QStringLiteral("<Ж"));
    EXPECT_EQ(doc.documentElement().text(), QStringLiteral("&<!DOCTYPE x>"));
    // An undeclared entity stays an error: nothing is looked up for it.
    XmlDocument undeclared;
    EXPECT_FALSE(loadOutsideXML(undeclared, QStringLiteral("<r>&x;</r>")));
    EXPECT_NE(undeclared.parseError().errorCode, 0);
    // Documents of the system itself keep their declarations.
    XmlDocument own;
    EXPECT_TRUE(own.loadXML(QStringLiteral("<!DOCTYPE r><r/>")));
    EXPECT_FALSE(own.refusesDocumentType());
}

TEST(SafeXml, FilesAreCheckedToo)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("a.xml"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<!DOCTYPE r [<!ENTITY x SYSTEM \"a.xml\">]><r>&x;</r>");
    file.close();
    XmlDocument doc;
    EXPECT_FALSE(loadOutsideFile(doc, name));
    EXPECT_EQ(doc.parseError().errorCode, XmlParseError::CodeDocumentType);
    EXPECT_FALSE(loadOutsideFile(doc, dir.filePath(QStringLiteral("missing.xml"))));
    EXPECT_EQ(doc.parseError().errorCode, XmlParseError::CodeFile);
}

// Depth and size: a document as deep as the limit loads; one level deeper is refused before a tree is
// built, with the line of the element past the limit; a text, bytes or a file past the size limit are
// refused without being parsed (a file without being read); 200,000 levels are refused at once.
TEST(SafeXml, DocumentsPastTheDepthOrSizeLimitAreRefusedBeforeATreeIsBuilt)
{
    const auto nested = [](int levels) {
        return QStringLiteral("<?xml version=\"1.0\"?>\n") + QStringLiteral("<a>").repeated(levels) + u'x' +
               QStringLiteral("</a>").repeated(levels);
    };
    struct Case {
        const char *name;
        QString text;
        bool loads;
        int line;
        QString reason;
    };
    const Case cases[] = {
        {"at the limit", nested(MaxOutsideDepth), true, 0, QString()},
        {"one deeper", nested(MaxOutsideDepth + 1), false, 2,
         QStringLiteral("Элементы XML вложены глубже 256 уровней (строка 2)")},
        {"deeper on a later line",
         QStringLiteral("<r>\n<b/>\n") + QStringLiteral("<a>").repeated(MaxOutsideDepth) + QStringLiteral("</a>").repeated(MaxOutsideDepth) +
             QStringLiteral("</r>"),
         false, 3, QStringLiteral("Элементы XML вложены глубже 256 уровней (строка 3)")},
        {"wide, not deep", QStringLiteral("<r>") + QStringLiteral("<a><b/></a>").repeated(100000) + QStringLiteral("</r>"), true, 0,
         QString()},
        {"larger than the limit", QStringLiteral("<r>") + QString(MaxOutsideChars, u'x') + QStringLiteral("</r>"), false, 1,
         QStringLiteral("Документ XML больше 64 МБ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        EXPECT_EQ(loadOutsideXML(doc, c.text), c.loads);
        if (c.loads) {
            EXPECT_EQ(doc.parseError().errorCode, 0);
            continue;
        }
        EXPECT_EQ(doc.parseError().errorCode, XmlParseError::CodeLimit);
        EXPECT_EQ(doc.parseError().line, c.line);
        EXPECT_EQ(doc.parseError().reason, c.reason);
        EXPECT_TRUE(doc.documentElement().isNull());
    }

    // 200,000 levels (1.4 MB): refused at once, as text and as a file; a document of this system's own
    // loader (no limits) is not affected.
    const QString deep = nested(200000);
    QElapsedTimer timer;
    timer.start();
    XmlDocument fromText;
    EXPECT_FALSE(loadOutsideXML(fromText, deep));
    EXPECT_EQ(fromText.parseError().errorCode, XmlParseError::CodeLimit);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deep.xml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(deep.toUtf8());
    }
    XmlDocument fromFile;
    EXPECT_FALSE(loadOutsideFile(fromFile, path));
    EXPECT_EQ(fromFile.parseError().errorCode, XmlParseError::CodeLimit);
    EXPECT_LT(timer.elapsed(), 5000);
    XmlDocument own;
    EXPECT_TRUE(own.loadXML(nested(MaxOutsideDepth + 10)));

    // A file larger than the limit is not read.
    const QString large = dir.filePath(QStringLiteral("large.xml"));
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(MaxOutsideChars + 1));
    }
    XmlDocument fromLarge;
    EXPECT_FALSE(loadOutsideFile(fromLarge, large));
    EXPECT_EQ(fromLarge.parseError().errorCode, XmlParseError::CodeLimit);
    EXPECT_EQ(fromLarge.parseError().reason, QStringLiteral("Документ XML больше 64 МБ"));
}
