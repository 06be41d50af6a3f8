/*
 * A checkable action that switches a tree-list control's multiple selection. UpdateControl mirrors
 * the MultiSelect option into the check state. For data tree lists it also enables the action only
 * while the data source is browsing. ExecuteControl flips the option set on the control and then
 * calls Update, so the check state follows at once.
 */
#include "qel_common/gridactions/navigation/tdxdbcontrolmultiselect.h"

#include "platform/data/datasets/dataset.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/dbtreelistcontrol.h"
#include <QCoreApplication>

using qv::data::DataSetState;
using qv::grid::DBGrid;
using qv::grid::DBTreeListControl;
using qv::grid::TreeListControl;
using qv::grid::TreeListOption;
using qv::grid::TreeListOptions;

TdxDBControlMultiselect::TdxDBControlMultiselect(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbcontrolmultiselect", "Множественный выбор записей"), QCoreApplication::translate("tdxdbcontrolmultiselect", "Режим множественного выбора записей"));
    setCheckable(true);
}

void TdxDBControlMultiselect::UpdateControl(TreeListControl *control)
{
    const bool on = control->testOption(TreeListOption::MultiSelect);
    if (auto *data = qobject_cast<DBTreeListControl *>(control)) {
        // A data tree list with no data source leaves the action disabled.
        const bool browsing = data->dataSource() != nullptr && data->dataSource()->state() == DataSetState::Browse;
        SetToggleState(browsing, on);
        return;
    }
    // Controls that are not data tree lists are always enabled.
    SetToggleState(true, on);
}

void TdxDBControlMultiselect::ExecuteControl(TreeListControl *control)
{
    TreeListOptions options = control->options();
    if (options.testFlag(TreeListOption::MultiSelect)) {
        // Turning the mode off clears MultiSelect and Indicator together and leaves every other
        // flag as it is.
        options &= ~(TreeListOptions(TreeListOption::MultiSelect) | TreeListOption::Indicator);
    } else {
        options |= TreeListOption::MultiSelect | TreeListOption::Indicator;
        // The data tree list gets no extended selection; grids and unbound lists do.
        if (qobject_cast<DBGrid *>(control) != nullptr || qobject_cast<DBTreeListControl *>(control) == nullptr)
            options |= TreeListOption::ExtMultiSelect;
        // A grid that does not hold all its records also gets PartialLoad when the mode is turned
        // on.
        if (qobject_cast<DBGrid *>(control) != nullptr && !control->holdsAllRecords())
            options |= TreeListOption::PartialLoad;
    }
    control->setOptions(options);
    // Update refreshes the enabled and checked state right after the options change.
    Update();
}
