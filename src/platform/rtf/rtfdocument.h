#pragma once

#include <QByteArrayView>
#include <QFont>
#include <QHash>
#include <QString>

#include <list>
#include <memory>

class QTextDocument;

namespace qv::rtf {

// Reads RTF into a text document: the font and colour tables, bold, italic, underline, strike-out, font
// size, text and background colours, paragraphs with their alignment, line breaks, tabs, \uN with its
// skip count and \'hh through the code page of \ansicpg (1251 when absent). Destinations that are not
// shown (style sheet, document information, pictures, headers, field instructions, anything marked \*)
// are skipped. What was read stays in the document when the reading stops early; the result is false
// then and error says why.
bool readRtf(QByteArrayView rtf, QTextDocument *document, QString *error = nullptr);
// The same for RTF held as text (a field value): characters outside \'hh are taken as they are.
bool readRtfText(const QString &rtf, QTextDocument *document, QString *error = nullptr);

// Whether a text is RTF ("{\rtf" at its start, after white space).
bool looksLikeRtf(const QString &text);

// The documents of recently painted RTF texts, so that a text is read once and not at every paint.
class DocumentCache {
public:
    explicit DocumentCache(int capacity = 512) : m_capacity(capacity) {}
    // The document of the text with the font as its default font.
    std::shared_ptr<QTextDocument> document(const QString &rtf, const QFont &font);
    int size() const { return int(m_entries.size()); }
    void clear();

private:
    struct Entry {
        QString key;
        std::shared_ptr<QTextDocument> document;
    };
    int m_capacity;
    std::list<Entry> m_entries; // most recent first
    QHash<QString, std::list<Entry>::iterator> m_index;
};

} // namespace qv::rtf
