/*
 * Print action built on TdxControlReport. When PrepareRun yields a link, that link prints with its
 * dialog, parented to the active window.
 */
#include "qel_common/gridactions/output/tdxcontrolprint.h"

#include "platform/grid/export/tbasedxreportlink.h"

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
