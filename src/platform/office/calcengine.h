#pragma once

#include "platform/office/sheetstate.h"
#include "platform/office/spreadsheet.h"

#include <QList>
#include <QString>

#include <memory>

namespace qv {

// The operations of CalcSpreadsheet that talk to the office over UNO. They live in the module
// libqvoffice.so (calc/), which links the office's UNO libraries: CalcSpreadsheet loads it on the first
// of these operations, so that a program that never uses the office never loads those libraries. The
// module makes the engine with its entry function qvCreateCalcEngine(ProfileDir).
class CalcEngine {
public:
    virtual ~CalcEngine();

    virtual std::unique_ptr<Workbook> newWorkbook(const QString &layoutPath) = 0;
    virtual void start() = 0;
    virtual void shutdown() = 0;
    virtual qint64 processId() const = 0;
    virtual WorkbookState readFile(const QString &path, int rows, int columns) = 0;
    virtual QList<int> readRowHeights(const QString &path, int sheet, int rows) = 0;
    virtual void printTextDocument(const QString &path, const QString &printerName, const QString &file) = 0;
};

// The module's entry: a new engine whose office runs with the profile in ProfileDir.
using CreateCalcEngineFunction = CalcEngine *(*)(const QString &profileDir);

} // namespace qv
