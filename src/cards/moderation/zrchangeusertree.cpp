/*
 * Turns the user tree into a queue of user-change requests. The inherited post action is
 * relabelled and rewired to Accept, a Decline action is added, and inserting is refused. Both
 * actions are enabled only when a Users row with a positive id is focused and the frame is
 * writable.
 */
#include "cards/moderation/zrchangeusertree.h"

#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/gridlevels.h"

#include <QAction>

TfrmZRChangeUserTree::TfrmZRChangeUserTree(QWidget *parent) : TfrmZRUserTree(parent, 10)
{
    aPost->setText(tr("Принять"));
    // Drops the inherited handler of aPost first, so triggering it runs only Accept.
    disconnect(aPost, &QAction::triggered, this, nullptr);
    connect(aPost, &QAction::triggered, this, [this] { Accept(); });
    aDecline = new QAction(tr("Отклонить"), this);
    connect(aDecline, &QAction::triggered, this, [this] { Decline(); });
    SetBottomActions({aPost, aDecline});
    // Level 0 is the users view; moving its focus re-evaluates both buttons.
    connect(Grid->view(0), &qv::grid::DBGrid::focusedNodeChanged, this, [this] { UpdateActions(); });
    UpdateActions();
}

bool TfrmZRChangeUserTree::CanInsert(TArrayDataSet *)
{
    return false;
}

void TfrmZRChangeUserTree::UpdateActions()
{
    TfrmZRUserTree::UpdateActions();
    if (!aDecline)
        return;
    const bool row = Users.active() && Users.recordCount() > 0 && !ReadOnly;
    const QVariant id = row ? Users.fieldByName(u"id")->value() : QVariant();
    const bool enabled = row && !id.isNull() && id.toLongLong() > 0;
    aPost->setEnabled(enabled);
    aDecline->setEnabled(enabled);
}

bool TfrmZRChangeUserTree::Accept()
{
    UpdateActions();
    if (!aPost->isEnabled())
        return false;
    // Opens edit only when the row is not already being edited or inserted, so an edit in progress
    // is posted as it is.
    if (Users.state() != qv::data::DataSetState::Edit && Users.state() != qv::data::DataSetState::Insert)
        Users.edit();
    Users.post();
    UpdateActions();
    return true;
}

bool TfrmZRChangeUserTree::Decline()
{
    UpdateActions();
    if (!aDecline->isEnabled())
        return false;
    Users.deleteRecord();
    UpdateActions();
    return true;
}
