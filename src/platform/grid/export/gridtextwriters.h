#pragma once

#include "platform/grid/export/gridexportsource.h"

namespace qv::grid {

// The text exports of a grid: each writes the columns and records of a source into a file, through a
// temporary file beside it (see qv::FileReplacement). Failures raise qv::Exception with the file's name.
class GridTextWriters {
public:
    // A header line of captions, then one line per record: begin, the cells joined by the separator,
    // end; UTF-8, lines ending in "\n".
    static void writeText(const GridExportSource &source, const QString &fileName, const QString &separator,
                          const QString &begin, const QString &end, const GridExportProgress &progress = {});
    // One table with a header row of captions and a row per record, texts escaped, UTF-8.
    static void writeHtml(const GridExportSource &source, const QString &fileName,
                          const GridExportProgress &progress = {});
    // The document <grid><columns><column field caption/>...</columns><rows><row><cell>text</cell>...</row>
    // ...</rows></grid> in UTF-8; an empty cell element for Null.
    static void writeXml(const GridExportSource &source, const QString &fileName,
                         const GridExportProgress &progress = {});
};

} // namespace qv::grid
