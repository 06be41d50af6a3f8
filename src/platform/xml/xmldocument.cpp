#include "platform/xml/xmldocument.h"

#include "platform/core/exception.h"
#include "platform/core/filereplacement.h"
#include "platform/core/regularfile.h"
#include "platform/xml/xmlwriter.h"

#include <QCoreApplication>
#include <QDomDocumentType>
#include <QDomProcessingInstruction>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <iterator>
#include <limits>

namespace qv::xml {

namespace {

// Line (1-based) and position within it (1-based) of a character offset.
void locate(const QString &text, qsizetype offset, int &line, int &column)
{
    offset = qBound<qsizetype>(0, offset, text.size());
    const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), offset - 1) + 1;
    line = int(QStringView(text).left(offset).count(QLatin1Char('\n'))) + 1;
    column = int(offset - lineStart) + 1;
}

QString lineText(const QString &text, int line)
{
    if (line < 1)
        return {};
    qsizetype start = 0;
    for (int i = 1; i < line; ++i) {
        start = text.indexOf(QLatin1Char('\n'), start);
        if (start < 0)
            return {};
        ++start;
    }
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0)
        end = text.size();
    QString result = text.mid(start, end - start);
    if (result.endsWith(QLatin1Char('\r')))
        result.chop(1);
    return result;
}

// The parser's messages (as it words them before translation), each a kind of error with a code of its
// own: CodeBase + 1 + its place here. Texts with "%1" are matched by the part before it.
const char *const ParserMessages[] = {
    "Extra content at end of document.",
    "Invalid entity value.",
    "Invalid XML character.",
    "Sequence ']]>' not allowed in content.",
    "Encountered incorrectly encoded content.",
    "Namespace prefix '%1' not declared",
    "Illegal namespace declaration.",
    "Attribute '%1' redefined.",
    "Unexpected character '%1' in public id literal.",
    "Invalid XML version string.",
    "Unsupported XML version.",
    "The standalone pseudo attribute must appear after the encoding.",
    "%1 is an invalid encoding name.",
    "Encoding %1 is unsupported",
    "Standalone accepts only yes or no.",
    "Invalid attribute in XML declaration.",
    "Premature end of document.",
    "Invalid document.",
    "Expected %1, but got '%2'.",
    "Unexpected '%1'.",
    "Expected character data.",
    "Opening and ending tag mismatch.",
    "Start tag expected.",
    "XML declaration not at start of document.",
    "Invalid processing instruction name.",
    "%1 is an invalid processing instruction name.",
    "Self-referencing entity detected.",
    "Entity '%1' not declared.",
    "Reference to unparsed entity '%1'.",
    "Reference to external entity '%1' in attribute value.",
    "Invalid character reference.",
    "Entity expands to more characters than the entity expansion limit.",
    "%1 is an invalid PUBLIC identifier.",
    "Invalid XML name.",
    "NDATA in parameter entity declaration.",
};

int parseErrorCode(QXmlStreamReader::Error error, const QString &message)
{
    int best = -1;
    qsizetype bestLength = 0;
    for (int i = 0; i < int(std::size(ParserMessages)); ++i) {
        for (const QString &form : {QCoreApplication::translate("QXmlStream", ParserMessages[i]),
                                    QString::fromLatin1(ParserMessages[i])}) {
            const qsizetype cut = form.indexOf(QLatin1String("%1"));
            const QString head = cut >= 0 ? form.left(cut) : form;
            // The longest matching head wins ("Expected character data." over "Expected %1, ...").
            const bool matches = cut == 0 ? message.endsWith(form.mid(2)) : message.startsWith(head);
            const qsizetype length = cut == 0 ? form.size() - 2 : head.size();
            if (length > 0 && matches && length > bestLength) {
                best = i;
                bestLength = length;
            }
        }
    }
    return best >= 0 ? XmlParseError::CodeBase + 1 + best : XmlParseError::CodeBase + 0x80 + int(error);
}

// Where a document type declaration begins in the text; -1 when there is none.
qsizetype xmlDocumentTypeOffset(const QString &text)
{
    // Only the prolog may hold the declaration: byte-order mark, blanks, the XML declaration, processing
    // instructions and comments come before it. Whatever else comes first ends the search; a prolog that
    // is not well formed is the parser's to report.
    const QStringView t(text);
    qsizetype i = 0;
    while (i < t.size()) {
        const QChar c = t[i];
        if (c == QChar(0xFEFF) || c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            ++i;
        } else if (t.mid(i).startsWith(u"<?")) {
            const qsizetype end = t.indexOf(u"?>", i + 2);
            if (end < 0)
                return -1;
            i = end + 2;
        } else if (t.mid(i).startsWith(u"<!--")) {
            const qsizetype end = t.indexOf(u"-->", i + 4);
            if (end < 0)
                return -1;
            i = end + 3;
        } else {
            return t.mid(i).startsWith(u"<!DOCTYPE", Qt::CaseInsensitive) ? i : -1;
        }
    }
    return -1;
}

} // namespace

namespace {

// An empty document that is not a null node: nodes created through a copy of it belong to it.
QDomDocument emptyDocument()
{
    return QDomDocument(QDomDocumentType());
}

} // namespace

XmlDocument::XmlDocument() : m_dom(emptyDocument()) {}

void XmlDocument::fail(const QString &text, const QString &reason, int line, int column, int code)
{
    m_dom = emptyDocument();
    m_error.errorCode = code;
    m_error.reason = reason;
    m_error.srcText = lineText(text, line);
    m_error.line = line;
    m_error.linePos = column;
}

void XmlDocument::failTooLarge()
{
    fail(QString(),
         qv::formatMessage(QCoreApplication::translate("xmldocument", "Документ XML больше %d МБ"),
                           {QString::number(m_maxChars / (1024 * 1024))}),
         1, 1, XmlParseError::CodeLimit);
}

bool XmlDocument::failsLimits(const QString &text)
{
    if (m_maxChars > 0 && text.size() > m_maxChars) {
        failTooLarge();
        return true;
    }
    if (m_maxDepth <= 0)
        return false;
    // The stream reader keeps its open elements on a list of its own: its time is linear in the text.
    // A text that is not well formed stops the count; the DOM below reports its error.
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > m_maxDepth) {
                fail(text,
                     qv::formatMessage(QCoreApplication::translate("xmldocument", "Элементы XML вложены глубже %d уровней (строка %d)"),
                                       {QString::number(m_maxDepth), QString::number(reader.lineNumber())}),
                     int(reader.lineNumber()), int(reader.columnNumber()), XmlParseError::CodeLimit);
                return true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return false;
}

bool XmlDocument::loadXML(const QString &text)
{
    m_error = XmlParseError();
    if (failsLimits(text))
        return false;
    if (m_refuseDocumentType) {
        const qsizetype at = xmlDocumentTypeOffset(text);
        if (at >= 0) {
            int line = 0;
            int column = 0;
            locate(text, at, line, column);
            fail(text, QCoreApplication::translate("xmldocument", "Документ содержит объявление типа документа (DOCTYPE), такие документы не принимаются"),
                 line, column, XmlParseError::CodeDocumentType);
            return false;
        }
    }
    // A fresh document: a failed parse leaves partial content behind in the one it was given.
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(text, false, &message, &line, &column)) {
        // The DOM gives the message but not its kind: the stream reader under it, run over the same
        // text, tells which error it is.
        int code = XmlParseError::CodeBase + 0x80;
        QXmlStreamReader reader(text);
        reader.setNamespaceProcessing(false);
        while (!reader.atEnd())
            reader.readNext();
        if (reader.hasError()) {
            code = parseErrorCode(reader.error(), reader.errorString());
            if (reader.lineNumber() == line && reader.columnNumber() == column)
                message = reader.errorString();
        }
        fail(text, message, line, column, code);
        return false;
    }
    if (m_refuseDocumentType && !doc.doctype().name().isEmpty()) {
        // The prolog scan above should have found it; the parser's own view is the last word.
        fail(text, QCoreApplication::translate("xmldocument", "Документ содержит объявление типа документа (DOCTYPE), такие документы не принимаются"),
             1, 1, XmlParseError::CodeDocumentType);
        return false;
    }
    m_dom = doc;
    return true;
}

bool XmlDocument::load(const QByteArray &bytes)
{
    m_error = XmlParseError();
    if (m_maxChars > 0 && bytes.size() > m_maxChars) {
        failTooLarge();
        return false;
    }
    QString name;
    const XmlEncoding encoding = XmlEncoding::detect(bytes, &name);
    if (!encoding.isValid()) {
        fail(QString::fromLatin1(bytes.left(bytes.indexOf('\n'))),
             qv::formatMessage(QCoreApplication::translate("xmldocument", "Неподдерживаемая кодировка документа \"%s\""), {name}), 1, 1,
             XmlParseError::CodeEncoding);
        return false;
    }
    QString text;
    qsizetype bad = -1;
    if (!encoding.decode(bytes, text, &bad)) {
        int line = 0;
        int column = 0;
        locate(text, bad, line, column);
        fail(text, QCoreApplication::translate("xmldocument", "Байты документа не соответствуют его кодировке"), line, column,
             XmlParseError::CodeEncoding);
        return false;
    }
    return loadXML(text);
}

bool XmlDocument::loadFile(const QString &fileName)
{
    // Only a regular file is read (a FIFO would wait for good, a device would never end), and only as much
    // of it as its size said when it was opened.
    QFile file;
    QString reason;
    if (!qv::openRegularFile(file, fileName, std::numeric_limits<qint64>::max(), &reason)) {
        m_error = XmlParseError();
        fail(QString(), qv::formatMessage(QCoreApplication::translate("xmldocument", "Не удалось открыть файл \"%s\": %s"), {fileName, reason}),
             0, 0, XmlParseError::CodeFile);
        return false;
    }
    if (m_maxChars > 0 && file.size() > m_maxChars) {
        // Not even read.
        m_error = XmlParseError();
        failTooLarge();
        return false;
    }
    return load(file.read(file.size()));
}

void XmlDocument::clear()
{
    m_dom = emptyDocument();
    m_error = XmlParseError();
}

QString XmlDocument::xml() const
{
    return XmlWriter().write(m_dom);
}

XmlEncoding XmlDocument::encoding() const
{
    const QDomNode first = m_dom.firstChild();
    if (!first.isProcessingInstruction() || first.toProcessingInstruction().target() != QLatin1String("xml"))
        return XmlEncoding(XmlEncoding::Utf8);
    static const QRegularExpression encodingAttr(QStringLiteral(R"((?:^|\s)encoding\s*=\s*(["'])([^"']*)\1)"));
    const QRegularExpressionMatch m = encodingAttr.match(first.toProcessingInstruction().data());
    return m.hasMatch() ? XmlEncoding::fromName(m.captured(2)) : XmlEncoding(XmlEncoding::Utf8);
}

QByteArray XmlDocument::save() const
{
    const XmlEncoding target = encoding();
    if (!target.isValid())
        throw qv::Exception(QCoreApplication::translate("xmldocument", "Неподдерживаемая кодировка документа"));
    return target.encode(XmlWriter(target).write(m_dom));
}

void XmlDocument::saveFile(const QString &fileName) const
{
    const QByteArray bytes = save();
    qv::writeFileWhole(fileName, bytes);
}

} // namespace qv::xml
