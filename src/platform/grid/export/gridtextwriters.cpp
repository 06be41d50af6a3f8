/*
 * Writes grid export sources as plain text, HTML and XML. Each writer builds its text in one
 * ChunkedOutput buffer, adds a header from the column captions, then appends one record at a time.
 * After each record rowDone may hand the buffer to a qv::FileReplacement and report progress;
 * commit() writes the rest and puts the file in place. An exception before commit leaves the
 * target as it was.
 */
#include "platform/grid/export/gridtextwriters.h"

#include "platform/core/filereplacement.h"
#include "platform/xml/xmlwriter.h"

#include <QDomDocument>

namespace qv::grid {

namespace {

// Collects the text of a file and hands it to the file in pieces of about a megabyte.
class ChunkedOutput {
public:
    // The spare room takes the last row that pushes the buffer past a chunk without growing it.
    explicit ChunkedOutput(const QString &fileName) : m_file(fileName) { m_text.reserve(ChunkChars + 4096); }

    QString &text() { return m_text; }
    void rowDone(const GridExportProgress &progress, int done, int total)
    {
        // The check runs after whole rows only, so a chunk never splits a record.
        if (m_text.size() >= ChunkChars)
            flush();
        // Progress is reported every thousand rows and at the last row; with no rows it is never
        // called.
        if (progress && (done % 1000 == 0 || done == total))
            progress(done, total);
    }
    void commit()
    {
        flush();
        m_file.commit();
    }

private:
    // Counted in UTF-16 code units, so about a megabyte of memory before encoding.
    static constexpr qsizetype ChunkChars = 512 * 1024;
    void flush()
    {
        m_file.write(m_text.toUtf8());
        m_text.clear();
    }

    qv::FileReplacement m_file;
    QString m_text;
};

QString nullFreeText(const GridExportSource &source, int row, int column)
{
    const QVariant value = source.value(row, column);
    // A Null cell writes as empty, whatever text the control shows for it.
    return value.isNull() ? QString() : source.text(row, column);
}

} // namespace

void GridTextWriters::writeText(const GridExportSource &source, const QString &fileName, const QString &separator,
                                const QString &begin, const QString &end, const GridExportProgress &progress)
{
    ChunkedOutput out(fileName);
    QString &text = out.text();
    const auto &columns = source.columns();
    // Each line wraps the cells in begin and end and joins them with the separator; the cells go
    // in as written, with no quoting.
    auto line = [&](const auto &cell) {
        text += begin;
        for (int c = 0; c < columns.size(); ++c) {
            if (c > 0)
                text += separator;
            text += cell(c);
        }
        text += end;
        text += u'\n';
    };
    // The header line goes through the same framing as the records.
    line([&](int c) { return columns[c].caption; });
    const int rows = source.rowCount();
    for (int r = 0; r < rows; ++r) {
        line([&](int c) { return source.text(r, c); });
        out.rowDone(progress, r + 1, rows);
    }
    out.commit();
}

void GridTextWriters::writeHtml(const GridExportSource &source, const QString &fileName,
                                const GridExportProgress &progress)
{
    ChunkedOutput out(fileName);
    QString &text = out.text();
    const auto &columns = source.columns();
    text += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n"
                           "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    for (const auto &column : columns)
        text += QStringLiteral("<th>") + column.caption.toHtmlEscaped() + QStringLiteral("</th>");
    text += QStringLiteral("</tr>\n");
    const int rows = source.rowCount();
    for (int r = 0; r < rows; ++r) {
        text += QStringLiteral("<tr>");
        for (int c = 0; c < columns.size(); ++c) {
            // Right-aligned columns keep their alignment in the table.
            text += columns[c].rightAligned ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>");
            text += source.text(r, c).toHtmlEscaped();
            text += QStringLiteral("</td>");
        }
        text += QStringLiteral("</tr>\n");
        out.rowDone(progress, r + 1, rows);
    }
    text += QStringLiteral("</table>\n</body>\n</html>\n");
    out.commit();
}

void GridTextWriters::writeXml(const GridExportSource &source, const QString &fileName,
                               const GridExportProgress &progress)
{
    // The element names are fixed, so the frame is written as text; every element with content goes
    // through the XML writer, one record at a time, so the whole document never sits in memory.
    const xml::XmlWriter writer;
    ChunkedOutput out(fileName);
    QString &text = out.text();
    const auto &columns = source.columns();
    // The document only creates elements; they are never attached to it, so each row can be freed
    // once it has been written.
    QDomDocument doc;
    text += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<grid>");
    QDomElement columnsElement = doc.createElement(QStringLiteral("columns"));
    for (const auto &column : columns) {
        QDomElement e = doc.createElement(QStringLiteral("column"));
        e.setAttribute(QStringLiteral("field"), column.field);
        e.setAttribute(QStringLiteral("caption"), column.caption);
        columnsElement.appendChild(e);
    }
    // The writer escapes the attribute values of field and caption.
    text += writer.write(columnsElement);
    text += QStringLiteral("<rows>");
    const int rows = source.rowCount();
    for (int r = 0; r < rows; ++r) {
        QDomElement row = doc.createElement(QStringLiteral("row"));
        for (int c = 0; c < columns.size(); ++c) {
            QDomElement cell = doc.createElement(QStringLiteral("cell"));
            const QString value = nullFreeText(source, r, c);
            // An empty text, whether Null or not, leaves an empty cell element.
            if (!value.isEmpty())
                cell.appendChild(doc.createTextNode(value));
            row.appendChild(cell);
        }
        text += writer.write(row);
        out.rowDone(progress, r + 1, rows);
    }
    // Closes the frame opened as text above; the file is complete only after this and commit().
    text += QStringLiteral("</rows></grid>\r\n");
    out.commit();
}

} // namespace qv::grid
