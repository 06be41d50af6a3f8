#pragma once

#include "qel_common/gridactions/output/tdxcontrolreport.h"

// Prints the target through its report link, with the print dialog first.
class TdxControlPrint : public TdxControlReport {
    Q_OBJECT

public:
    explicit TdxControlPrint(QObject *parent = nullptr);

    void ExecuteTarget(QObject *target) override;

    TdxPrintEvent OnWillExecute;
};
