#pragma once

#include <QString>

namespace qv::xml {

// The text escaping of the rich-text package, used for text values that travel inside XML attribute
// values of stored rich text (placeholder properties) and XML-RPC string values. It is applied before
// XML's own escaping and undone after parsing.
//
// Escaping: "&", "<" and ">" become "&amp;", "&lt;", "&gt;"; characters below 32 become "&#N;".
QString packageEscape(const QString &text);
// Unescaping: CR LF and TAB become single blanks; "&lt;", "&gt;", "&apos;", "&#N;" (8209 gives "¬"),
// "&amp;" and "&quot;" are decoded; anything else is kept as it stands.
QString packageUnescape(const QString &text);

} // namespace qv::xml
