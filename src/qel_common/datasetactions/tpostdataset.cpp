/*
 * Implements the post action, enabled for an open, modifiable data set in edit or insert state.
 * Executing it lets OnExecuteTarget veto, then either posts at once or, with ShowQuestion set,
 * asks yes, no or cancel first.
 */
#include "qel_common/datasetactions/tpostdataset.h"

#include "platform/data/datasets/dataset.h"
#include "qel_common/ui/messageboxes.h"
#include <QCoreApplication>

TPostDataSet::TPostDataSet(QObject *parent) : TDataSetAction(parent)
{
    setToolTip(QCoreApplication::translate("tpostdataset", "Сохранить изменения"));
}

void TPostDataSet::UpdateTarget(QObject *target)
{
    const qv::data::DataSet *ds = GetDataSet(target);
    applyUpdate(target, ds != nullptr && ds->active() && ds->canModify() && IsEditing(ds), OnUpdateTarget);
}

void TPostDataSet::ExecuteTarget(QObject *target)
{
    bool accept = true;
    if (OnExecuteTarget)
        OnExecuteTarget(this, target, accept);
    // A veto also skips the question.
    if (!accept)
        return;
    qv::data::DataSet *ds = GetDataSet(target);
    if (!m_showQuestion) {
        ds->post();
        return;
    }
    switch (AskYesNoCancel(QCoreApplication::translate("tpostdataset", "Были сделаны изменения. Хотите их сохранить?"))) {
    case mrYes:
        ds->post();
        break;
    case mrNo:
        ds->cancel();
        break;
    // Any other answer, Cancel included, leaves the record in its editing state.
    default:
        break;
    }
}
