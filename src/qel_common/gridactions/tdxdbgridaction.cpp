/*
 * Narrows the base action to data grids: a binding accepts only a DBGrid, and a target qualifies
 * only as a grid with both a data source and a data set.
 */
#include "qel_common/gridactions/tdxdbgridaction.h"

#include "platform/core/exception.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include <QCoreApplication>

using qv::grid::DBGrid;

TdxDBGridAction::TdxDBGridAction(QObject *parent) : TdxDBControlAction(parent) {}

void TdxDBGridAction::SetControl(QWidget *control)
{
    // Throwing here leaves the previous binding in place, since the base setter is never reached.
    if (control != nullptr && qobject_cast<DBGrid *>(control) == nullptr)
        throw qv::Exception(QCoreApplication::translate("tdxdbgridaction", "Для этого свойства необходимо указать компонент TdxDBGrid"));
    TdxDBControlAction::SetControl(control);
}

DBGrid *TdxDBGridAction::GetGrid(QObject *target) const
{
    return qobject_cast<DBGrid *>(target);
}

bool TdxDBGridAction::HandlesControl(QObject *target) const
{
    DBGrid *grid = GetGrid(target);
    if (grid == nullptr || grid->dataSource() == nullptr || grid->dataSet() == nullptr)
        return false;
    // This replaces the base test rather than extending it, so the bound-control rule is applied
    // here again.
    return Control() == nullptr || Control() == target;
}
