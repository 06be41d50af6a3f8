/*
 * Each loader makes the document refuse a document type declaration and apply the outside limits,
 * then hands the text, bytes or file to the matching XmlDocument loader.
 */
#include "platform/xml/safexml.h"

namespace qv::xml {

bool loadOutsideXML(XmlDocument &doc, const QString &text)
{
    doc.setRefuseDocumentType(true);
    doc.setLimits(MaxOutsideDepth, MaxOutsideChars);
    return doc.loadXML(text);
}

bool loadOutside(XmlDocument &doc, const QByteArray &bytes)
{
    doc.setRefuseDocumentType(true);
    doc.setLimits(MaxOutsideDepth, MaxOutsideChars);
    return doc.load(bytes);
}

bool loadOutsideFile(XmlDocument &doc, const QString &fileName)
{
    doc.setRefuseDocumentType(true);
    doc.setLimits(MaxOutsideDepth, MaxOutsideChars);
    return doc.loadFile(fileName);
}

} // namespace qv::xml
