#pragma once

#include <QString>

namespace qv::xml {

// Why a text did not parse, in the terms of a DOM parse-error object.
struct XmlParseError {
    int errorCode = 0;  // 0 when the text is well formed
    QString reason;     // the parser's description of the error
    QString srcText;    // the text of the line that holds the error
    int line = 0;       // 1-based line of the error
    int linePos = 0;    // 1-based character position within that line
};

} // namespace qv::xml
