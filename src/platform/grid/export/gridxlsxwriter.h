#pragma once

#include "platform/grid/export/gridexportsource.h"

namespace qv::grid {

// The workbook export of a grid (.xlsx, one sheet): a bold, frozen header row of captions, then one row
// per record with typed cells (numbers as numbers, dates and date-times as dates with a date format,
// Booleans, Null left empty, everything else as the displayed text) and the columns as wide as the
// grid's. Written in constant memory, through a temporary file beside the target; failures raise
// qv::Exception.
class GridXlsxWriter {
public:
    static void write(const GridExportSource &source, const QString &fileName, const GridExportProgress &progress = {});
};

} // namespace qv::grid
