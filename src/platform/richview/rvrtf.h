#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

class RvDocument;
struct RvItem;

// Reads RTF (the subset that word processors write) into a rich-text document. The text is mapped
// onto the document's style sheet (no style is added); links come from HYPERLINK fields, checkpoints
// from bookmarks. The input is read whole before anything is inserted, so a reading that stops on
// hostile input (nesting deeper than 500 groups, a picture over 20 MB, more than 64 MB in all)
// leaves the document as it was.
class RvRtfReader {
public:
    bool allowPictures = true;
    // Inserts the content at a position; returns the position after it, or -1 (see error()).
    int read(RvDocument &doc, int position, QByteArrayView rtf);
    const QString &error() const { return m_error; }
    // Warnings of the last reading (pictures of unknown kinds that were skipped).
    const QStringList &warnings() const { return m_warnings; }

private:
    QString m_error;
    QStringList m_warnings;
};

// Writes a rich-text document, or the items between two positions, as RTF.
class RvRtfWriter {
public:
    // Each character outside ASCII as \uN followed by its windows-1251 byte (or '?'), so that readers
    // without Unicode still show Cyrillic; off: \uN with '?'.
    bool duplicateUnicode = true;
    // JPEG pictures stay JPEG; off: every picture is written as PNG.
    bool jpegAsJpeg = true;
    // The text a control item is written as; without a hook controls are left out.
    std::function<QString(const RvDocument &doc, const RvItem &item)> controlText;

    QByteArray write(const RvDocument &doc, int from = -1, int to = -1) const;
};
