/*
 * Checks names against the XML 1.0 name-character ranges, and wraps DOM element and attribute
 * creation so that a bad name raises qv::Exception before any node is made. isValidName walks the
 * UTF-16 units of the name and takes a surrogate pair as one character.
 */
#include "platform/xml/xmlnodes.h"

#include "platform/core/exception.h"
#include <QCoreApplication>

namespace qv::xml {

namespace {

bool isNameStartChar(char16_t c)
{
    // These are the XML 1.0 NameStartChar ranges, limited to single UTF-16 units; isValidName
    // handles supplementary characters separately.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || (c >= 0xC0 && c <= 0xD6)
        || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
        || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
        || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD);
}

bool isNameChar(char16_t c)
{
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

void checkName(const QString &name)
{
    if (!isValidName(name))
        throw qv::Exception(qv::formatMessage(QCoreApplication::translate("xmlnodes", "Недопустимое имя XML: \"%s\""), {name}));
}

} // namespace

bool isValidName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // A high surrogate followed by a low one counts as one character. A lone surrogate falls
        // through and fails the range checks, because 0xD800-0xDFFF is in neither table.
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            // Supplementary planes #x10000-#xEFFFF are name characters.
            if (QChar::surrogateToUcs4(c, name.at(i + 1).unicode()) > 0xEFFFF)
                return false;
            ++i;
            continue;
        }
        // Only the first character is held to the stricter start set, so "1a" fails and "a1"
        // passes. A valid surrogate pair is accepted at index 0 as well.
        if (!(i == 0 ? isNameStartChar(c) : isNameChar(c)))
            return false;
    }
    return true;
}

QDomElement createElement(QDomDocument doc, const QString &name)
{
    checkName(name);
    return doc.createElement(name);
}

QDomAttr createAttribute(QDomDocument doc, const QString &name)
{
    checkName(name);
    return doc.createAttribute(name);
}

} // namespace qv::xml
