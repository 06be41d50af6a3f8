#include "platform/xml/safexml.h"

namespace qv::xml {

bool loadOutsideXML(XmlDocument &doc, const QString &text)
{
    doc.setRefuseDocumentType(true);
    return doc.loadXML(text);
}

bool loadOutside(XmlDocument &doc, const QByteArray &bytes)
{
    doc.setRefuseDocumentType(true);
    return doc.load(bytes);
}

bool loadOutsideFile(XmlDocument &doc, const QString &fileName)
{
    doc.setRefuseDocumentType(true);
    return doc.loadFile(fileName);
}

} // namespace qv::xml
