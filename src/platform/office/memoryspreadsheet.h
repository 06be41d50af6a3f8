#pragma once

#include "platform/office/sheetstate.h"
#include "platform/office/spreadsheet.h"

#include <QMap>
#include <QStringList>

#include <memory>

namespace qv {

struct MemoryWorkbookData;

// The in-memory spreadsheet: every operation of the interface over plain cell data (WorkbookState).
// Layouts are registered by path beforehand; macros, saves and prints are recorded, not carried out.
class MemorySpreadsheet : public SpreadsheetApplication {
public:
    MemorySpreadsheet();
    ~MemorySpreadsheet() override;

    std::unique_ptr<Workbook> newWorkbook(const QString &layoutPath) override;

    // The contents a workbook made from LayoutPath starts with.
    void addLayout(const QString &layoutPath, const WorkbookState &state);
    // The state of the workbook made last (kept after it was closed).
    const WorkbookState &lastState() const;
    // "run:<name>", "save:<path>:<format>", "print:<printer>:<file>", "close", in order.
    const QStringList &calls() const { return m_calls; }

private:
    friend class MemoryWorkbook;
    QMap<QString, WorkbookState> m_layouts;
    std::shared_ptr<MemoryWorkbookData> m_last;
    QStringList m_calls;
};

} // namespace qv
