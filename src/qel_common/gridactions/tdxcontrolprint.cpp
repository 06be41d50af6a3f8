/*
 * Prints through the print dialog: ExecuteTarget asks PrepareRun, passing OnWillExecute, for the
 * target's report link, and prints only when a link comes back.
 */
#include "qel_common/gridactions/tdxcontrolprint.h"

#include "platform/grid/tbasedxreportlink.h"

#include <QApplication>

TdxControlPrint::TdxControlPrint(QObject *parent) : TdxControlReport(parent)
{
    setText(tr("Печать"));
}

void TdxControlPrint::ExecuteTarget(QObject *target)
{
    if (qv::grid::TBasedxReportLink *link = PrepareRun(target, OnWillExecute))
        link->PrintWithDialog(QApplication::activeWindow());
}
