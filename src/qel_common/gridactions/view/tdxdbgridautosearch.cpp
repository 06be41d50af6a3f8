/*
 * A checkable action for the AutoSearch option of any tree-list control. UpdateControl always
 * enables it and ticks it from the option. ExecuteControl writes the inverse of the option and
 * calls Update.
 */
#include "qel_common/gridactions/view/tdxdbgridautosearch.h"

#include "platform/grid/treelist/treelistcontrol.h"
#include "qel_common/ui/commandicons.h"
#include <QCoreApplication>

using qv::grid::TreeListControl;
using qv::grid::TreeListOption;

TdxDBGridAutoSearch::TdxDBGridAutoSearch(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbgridautosearch", "Режим поиска"), QCoreApplication::translate("tdxdbgridautosearch", "Режим поиска|Включение/Отключение режима поиска по первым буквам"));
    setIcon(CommandIcon(QStringLiteral("edit-find"), text()));
    setCheckable(true);
}

void TdxDBGridAutoSearch::UpdateControl(TreeListControl *control)
{
    SetToggleState(true, control->testOption(TreeListOption::AutoSearch));
}

void TdxDBGridAutoSearch::ExecuteControl(TreeListControl *control)
{
    // Toggles rather than sets: a run while search is on turns it off.
    control->setOption(TreeListOption::AutoSearch, !control->testOption(TreeListOption::AutoSearch));
    Update();
}
