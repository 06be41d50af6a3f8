/*
 * Print-preview action built on TdxControlReport. PrepareRun yields the report link bound to the
 * target, and the preview is shown either through a process-wide replaceable function or, when
 * none is set, a modal TTestPrintPreviewDlg parented to the active window.
 */
#include "qel_common/gridactions/output/tdxcontrolpreview.h"

#include "platform/grid/export/tbasedxreportlink.h"
#include "qel_common/codeeditor/ttestprintpreviewdlg.h"

#include <QApplication>

namespace {

TdxControlPreview::PreviewFunction &previewFunction()
{
    // The function is shared by every preview action in the process. It starts empty, which
    // selects the built-in dialog.
    static TdxControlPreview::PreviewFunction function;
    return function;
}

} // namespace

TdxControlPreview::TdxControlPreview(QObject *parent) : TdxControlReport(parent)
{
    setText(tr("Предварительный просмотр..."));
}

TdxControlPreview::PreviewFunction TdxControlPreview::SetPreviewFunction(PreviewFunction function)
{
    // The stored function is moved out first so that the caller gets it back and can restore it
    // later.
    PreviewFunction previous = std::move(previewFunction());
    previewFunction() = std::move(function);
    return previous;
}

void TdxControlPreview::ExecuteTarget(QObject *target)
{
    qv::grid::TBasedxReportLink *link = PrepareRun(target, OnWillExecute);
    if (link == nullptr)
        return;
    QWidget *parent = QApplication::activeWindow();
    // A set function takes over entirely, and the built-in dialog is not shown.
    if (previewFunction()) {
        previewFunction()(link, parent);
        return;
    }
    TTestPrintPreviewDlg dialog(link, parent);
    dialog.exec();
}
