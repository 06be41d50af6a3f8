#pragma once

#include <QString>

namespace qv::xml {

// Why a text did not parse, in the terms of a DOM parse-error object.
struct XmlParseError {
    // 0 when the text is well formed; otherwise the kind of error (XmlParseError::codeOf): one code per
    // message of the parser, CodeBase + 0x80 + its error class for a message not in its table,
    // CodeEncoding for bytes that do not decode, CodeFile for a file that cannot be read,
    // CodeDocumentType for a refused document type declaration, CodeLimit for a document past its limits.
    int errorCode = 0;
    QString reason;     // the parser's description of the error
    QString srcText;    // the text of the line that holds the error
    int line = 0;       // 1-based line of the error
    int linePos = 0;    // 1-based character position within that line

    static constexpr int CodeBase = int(0xC00CE500);
    static constexpr int CodeEncoding = CodeBase + 0xF0;
    static constexpr int CodeFile = CodeBase + 0xF1;
    // A document type declaration in a document that must not have one (XmlDocument::setRefuseDocumentType).
    static constexpr int CodeDocumentType = CodeBase + 0xF2;
    // A document nested deeper or larger than the limits of the document allow (XmlDocument::setLimits).
    static constexpr int CodeLimit = CodeBase + 0xF3;
};

} // namespace qv::xml
