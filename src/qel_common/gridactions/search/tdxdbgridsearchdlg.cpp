/*
 * Search action. ExecuteControl shows the search dialog for the control with the kept style,
 * registry path and options, and on confirmation runs the search with the options as the dialog
 * stored them. Because m_options is a member, the dialog's choices carry over to the next use.
 */
#include "qel_common/gridactions/search/tdxdbgridsearchdlg.h"

#include "qel_common/gridactions/search/tdxsearchdlg.h"
#include "qel_common/gridactions/search/tdxtreelistsearch.h"
#include <QCoreApplication>

using qv::grid::TreeListControl;

TdxDBGridSearchDlg::TdxDBGridSearchDlg(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbgridsearchdlg", "Поиск..."), QCoreApplication::translate("tdxdbgridsearchdlg", "Поиск...|Диалог поиска"));
}

bool TdxDBGridSearchDlg::ShowSearchDialog(TreeListControl *control)
{
    // The global ShowSearchDialog receives m_options by reference and fills it only when the
    // dialog is accepted.
    return ::ShowSearchDialog(control, m_style, m_registryPath, m_options);
}

void TdxDBGridSearchDlg::Search(TreeListControl *control)
{
    TdxTreeListSearch::Search(control, m_options);
}

void TdxDBGridSearchDlg::ExecuteControl(TreeListControl *control)
{
    // The search runs only after the dialog is accepted, so a cancel leaves the control untouched.
    if (control != nullptr && ShowSearchDialog(control))
        Search(control);
}
