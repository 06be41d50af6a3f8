#pragma once

// The engine this module hands to CalcSpreadsheet (calcengine.h): the office process and its workbooks
// over UNO. Included by this folder's files only: it pulls in the generated UNO headers.

#include "platform/office/calc/calcoffice.h"
#include "platform/office/calcengine.h"
#include "platform/office/calcspreadsheet.h"

namespace qv {

class CalcOfficeEngine : public CalcEngine {
public:
    explicit CalcOfficeEngine(const QString &profileDir) : m_office(profileDir) {}

    std::unique_ptr<Workbook> newWorkbook(const QString &layoutPath) override;
    void start() override { m_office.desktop(); }
    void shutdown() override { m_office.shutdown(); }
    qint64 processId() const override { return m_office.processId(); }
    WorkbookState readFile(const QString &path, int rows, int columns) override;
    QList<int> readRowHeights(const QString &path, int sheet, int rows) override;
    void printTextDocument(const QString &path, const QString &printerName, const QString &file) override;

private:
    CalcOffice m_office;
};

} // namespace qv

// The module's entry: a new engine whose office runs with the profile in ProfileDir.
extern "C" Q_DECL_EXPORT qv::CalcEngine *qvCreateCalcEngine(const QString &profileDir);
