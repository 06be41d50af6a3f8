/*
 * A checkable action for the Preview option of a tree-list control. UpdateControl enables it only
 * when CanPreview finds a source of preview text, and ticks it from the option. ExecuteControl
 * flips the option and refreshes the action.
 */
#include "qel_common/gridactions/view/tdxdbcontrolshowpreview.h"

#include "platform/grid/dbgrid/dbtreelistcontrol.h"
#include "platform/grid/treelist/treelist.h"
#include "qel_common/ui/commandicons.h"

#include <typeinfo>
#include <QCoreApplication>

using qv::grid::DBTreeListControl;
using qv::grid::TreeList;
using qv::grid::TreeListControl;
using qv::grid::TreeListOption;

TdxDBControlShowPreview::TdxDBControlShowPreview(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbcontrolshowpreview", "Показывать описание"), QCoreApplication::translate("tdxdbcontrolshowpreview", "Показывать описание"));
    setIcon(CommandIcon(QStringLiteral("view-preview"), text()));
    setCheckable(true);
}

// Data-aware controls are tested first and need a non-null preview field. An unbound TreeList
// needs an OnGetPreviewText handler, or a dynamic type other than TreeList itself, which holds for
// any subclass. Any other control gives false.
bool TdxDBControlShowPreview::CanPreview(TreeListControl *control)
{
    if (auto *data = qobject_cast<DBTreeListControl *>(control))
        return data->previewField() != nullptr;
    if (auto *list = qobject_cast<TreeList *>(control))
        return static_cast<bool>(list->OnGetPreviewText) || typeid(*list) != typeid(TreeList);
    return false;
}

void TdxDBControlShowPreview::UpdateControl(TreeListControl *control)
{
    SetToggleState(CanPreview(control), control->testOption(TreeListOption::Preview));
}

void TdxDBControlShowPreview::ExecuteControl(TreeListControl *control)
{
    control->setOption(TreeListOption::Preview, !control->testOption(TreeListOption::Preview));
    Update();
}
