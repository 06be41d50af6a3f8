#pragma once

// What the parts of RvDocument's implementation share; not for other users.

#include "platform/richview/rvdocument.h"

#include <QChar>
#include <QTextBlock>
#include <QTextCharFormat>

namespace rvinternal {

inline const QChar kEmptyItemChar(0x200B); // the one character of an empty text item
inline const QChar kLineBreakChar(QChar::LineSeparator);
inline const QChar kObjectChar(QChar::ObjectReplacementCharacter);

// Ids are stored as int: Qt hashes formats by their property values, and it hashes int values but
// not 64-bit ones, so formats differing only by a 64-bit id would all share one hash.
inline int storedItemId(qint64 id)
{
    return int(id);
}

// True when the paragraph starts with a list marker (given back through marker).
bool blockHasMarker(const QTextBlock &block, RvItem *marker = nullptr);
// The format of the character at a position.
QTextCharFormat formatAtPosition(QTextDocument *doc, int position);

} // namespace rvinternal

using rvinternal::blockHasMarker;
using rvinternal::formatAtPosition;
using rvinternal::kEmptyItemChar;
using rvinternal::kLineBreakChar;
using rvinternal::kObjectChar;
using rvinternal::storedItemId;

// Marks edits of the model's own, which need no checking afterwards.
class RvDocument::InternalEdit {
public:
    explicit InternalEdit(RvDocument *document) : m_document(document)
    {
        ++m_document->m_internal;
        m_document->noteEdit();
    }
    ~InternalEdit() { --m_document->m_internal; }
    InternalEdit(const InternalEdit &) = delete;
    InternalEdit &operator=(const InternalEdit &) = delete;

private:
    RvDocument *m_document;
};
