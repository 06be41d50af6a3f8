/*
 * Implements the moderation-queue frame over two data sets, Lookups and Topics, with Accept and
 * Decline actions. A descendant declares the fields and then calls FinishSetup, which adds a
 * single grid level over Topics, the record page and the two buttons, and only then calls Init.
 * LoadTopLevel fetches both lists unfiltered. UpdateActions derives the button states from the
 * current Topics row, and each action calls it before and after acting, so the enabled check
 * always matches the current row.
 */
#include "cards/moderation/zrbasemoderatetree.h"

#include "cards/moderation/zrxmlrpcframeparts.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/gridlevels.h"

#include <QAction>

TfrmBaseModerateTree::TfrmBaseModerateTree(QWidget *parent) : TfrmZRXMLBaseTree(parent)
{
}

TfrmBaseModerateTree::~TfrmBaseModerateTree() = default;

void TfrmBaseModerateTree::FinishSetup(const std::function<void(QWidget *page)> &buildPage)
{
    // Only Topics gets a grid level; Lookups is loaded but not shown as a level.
    qv::grid::DBGrid *view = AddLevel(&Topics);
    Grid->setLevelCaption(0, tr("Список тем"));
    connect(view, &qv::grid::DBGrid::focusedNodeChanged, this, [this] { UpdateActions(); });
    auto *page = new QWidget;
    buildPage(page);
    // The page is registered under the data-set tag of Topics.
    AddPage(XmlRpcDataSetTag(&Topics), page, tr("Запись"));
    aAccept = new QAction(tr("Принять"), this);
    aDecline = new QAction(tr("Отклонить"), this);
    connect(aAccept, &QAction::triggered, this, [this] { Accept(); });
    connect(aDecline, &QAction::triggered, this, [this] { Decline(); });
    SetBottomActions({aAccept, aDecline});
    // Init runs last, once the level, page and actions exist.
    Init();
}

TArrayDataSet *TfrmBaseModerateTree::GetDataSet(int index) const
{
    // Index 0 is Lookups and index 1 is Topics; any other index gives nullptr.
    return const_cast<TArrayDataSet *>(index == 0 ? &Lookups : index == 1 ? &Topics : nullptr);
}

bool TfrmBaseModerateTree::CanInsert(TArrayDataSet *)
{
    return false;
}

void TfrmBaseModerateTree::RowLoaded(TArrayDataSet *dataSet, TVariantArray &row)
{
    // Full names are filled only when Lookups was set up with tag 4, the users list; other lookup
    // lists are left as loaded.
    if (dataSet == &Lookups && XmlRpcDataSetTag(&Lookups) == 4)
        XmlRpcSetFullName(Lookups, row);
}

QString TfrmBaseModerateTree::GetMemberName(const qv::data::Field &field)
{
    if (!ReferenceField.isEmpty() && field.fieldName() == ReferenceField)
        return ReferenceField.left(ReferenceField.size() - 3);
    return TfrmZRXMLBaseTree::GetMemberName(field);
}

void TfrmBaseModerateTree::LoadTopLevel()
{
    TfrmZRXMLBaseTree::LoadTopLevel();
    LoadRows(&Lookups, QString(), 0);
    LoadRows(&Topics, QString(), 0);
    Grid->view(0)->fullExpand();
}

void TfrmBaseModerateTree::UpdateActions()
{
    TfrmZRXMLBaseTree::UpdateActions();
    if (!aAccept)
        return;
    // Both actions need an active, non-empty Topics and a writable frame.
    const bool row = Topics.active() && Topics.recordCount() > 0 && !ReadOnly;
    const QVariant id = row ? Topics.fieldByName(u"id")->value() : QVariant();
    // Accept is off for a row that is already published; Decline needs a positive id, so a row
    // whose id is null or 0 cannot be declined.
    aAccept->setEnabled(row && !Topics.fieldByName(u"published")->value().toBool());
    aDecline->setEnabled(row && !id.isNull() && id.toLongLong() > 0);
}

bool TfrmBaseModerateTree::Accept()
{
    UpdateActions();
    if (!aAccept->isEnabled())
        return false;
    const qv::data::DataSetState state = Topics.state();
    // Enters edit only from other states, so an edit already in progress is posted together with
    // published.
    if (state != qv::data::DataSetState::Edit && state != qv::data::DataSetState::Insert)
        Topics.edit();
    Topics.fieldByName(u"published")->setValue(true);
    Topics.post();
    UpdateActions();
    return true;
}

bool TfrmBaseModerateTree::Decline()
{
    UpdateActions();
    if (!aDecline->isEnabled())
        return false;
    Topics.deleteRecord();
    UpdateActions();
    return true;
}
