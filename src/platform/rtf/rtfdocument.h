#pragma once

#include <QByteArrayView>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextFormat>

#include <list>
#include <memory>

class QTextDocument;

namespace qv::rtf {

// Reads RTF into a text document: the font and colour tables, bold, italic, underline, strike-out, font
// size, text and background colours, paragraphs with their alignment, line breaks, tabs, \uN with its
// skip count and \'hh through the code page of the font's \fcharset, else of \ansicpg (1251 when
// absent); in a symbol font (\fcharset2) \'hh keeps its 8-bit code. Destinations that are not
// shown (style sheet, document information, pictures, headers, field instructions, anything marked \*)
// are skipped, and so is whatever follows the document's closing brace. What was read stays in the document when the reading stops early; the result is false
// then and error says why.
bool readRtf(QByteArrayView rtf, QTextDocument *document, QString *error = nullptr);
// The same for RTF held as text (a field value): characters outside \'hh are taken as they are.
bool readRtfText(const QString &rtf, QTextDocument *document, QString *error = nullptr);

// What a rich reading adds to the plain one.
struct RtfReadOptions {
    // HYPERLINK fields as anchors (the field's target as href; other fields keep only their result
    // text and are never evaluated), bookmarks, page breaks (\page, \pagebb) and tables (\trowd ...
    // \row; a nested table is read as paragraphs of its cell).
    bool rich = false;
    // Pictures in PNG, JPEG or DIB as images whose data is a resource of the document (see
    // RtfPictureScheme); other kinds are skipped with a warning. Off: every picture is skipped.
    bool pictures = false;
    // Warnings met on the way (unknown picture kinds); may be null.
    QStringList *warnings = nullptr;
};
// The largest picture data a rich reading takes; a larger picture stops the reading.
constexpr qsizetype RtfMaxPicture = 20 * 1024 * 1024;
// Image names of read pictures start with this; the bytes are QTextDocument::resource(UserResource, name).
inline constexpr char RtfPictureScheme[] = "rtfpicture:";
// The character property that holds the name of a bookmark starting at that character.
constexpr int RtfBookmarkProperty = QTextFormat::UserProperty + 0x5201;
// Block properties of a list paragraph (one with a \listtext or \pntext marker): its level (\ilvl,
// 0 when absent), its list (\ls, 0 when absent) and whether its marker is a number rather than a bullet.
constexpr int RtfListLevelProperty = QTextFormat::UserProperty + 0x5202;
constexpr int RtfListNumberProperty = QTextFormat::UserProperty + 0x5203;
constexpr int RtfListNumberedProperty = QTextFormat::UserProperty + 0x5204;
// The marker text of a list paragraph as the writer showed it ("10."), trimmed.
constexpr int RtfListTextProperty = QTextFormat::UserProperty + 0x5209;
// Table cell properties of a rich reading: the vertical alignment (1 top, 2 middle, 3 bottom), the
// sides with a border (bits left 1, top 2, right 4, bottom 8), their width, and the preferred width (pixels;
// negative: percent). Absent when the cell definition does not say. The background colour is the
// cell format's own background.
constexpr int RtfCellVAlignProperty = QTextFormat::UserProperty + 0x5205;
constexpr int RtfCellSidesProperty = QTextFormat::UserProperty + 0x5206;
constexpr int RtfCellWidthProperty = QTextFormat::UserProperty + 0x5207;
// The width of the cell's visible borders, in pixels.
constexpr int RtfCellBorderWidthProperty = QTextFormat::UserProperty + 0x5208;
bool readRtf(QByteArrayView rtf, QTextDocument *document, const RtfReadOptions &options, QString *error = nullptr);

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
