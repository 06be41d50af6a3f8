#pragma once

#include "platform/xml/xmldocument.h"

#include <QByteArray>
#include <QString>

namespace qv::xml {

// Parsing of documents that come from outside the system: exported folders, the clipboard, files a user
// picks. A document type declaration is refused as a parse error (XmlParseError::CodeDocumentType), so
// no DTD is processed, no external entity or DTD is read and no entity of the document's own is
// expanded; only the five predefined entities and character references remain, so an entity cannot
// grow the text. A document nested deeper than MaxOutsideDepth or larger than MaxOutsideChars is refused
// before a DOM is built (XmlParseError::CodeLimit, with the line). The document is left refusing
// declarations and keeping the limits for later loads too.
constexpr int MaxOutsideDepth = 256;
constexpr qsizetype MaxOutsideChars = qsizetype(64) * 1024 * 1024;
bool loadOutsideXML(XmlDocument &doc, const QString &text);
bool loadOutside(XmlDocument &doc, const QByteArray &bytes);
bool loadOutsideFile(XmlDocument &doc, const QString &fileName);

} // namespace qv::xml
