/*
 * Lists the instances that are in one generator state. State reads the states into the combo box,
 * and choosing one reads spRight again with that state as its Status parameter. The grid shows
 * spRight's rows grouped by base type, and the row operations come from Ops and the
 * InstanceListGrid helpers, which share Actions with this window. UpdateLevel counts reads in
 * progress: while it is above zero spRightAfterScroll leaves the status bar alone, and AfterOpen
 * lowers it and fills the bar once. The queries open only when the data module's connection is
 * already connected at construction.
 */
#include "browse/tfmstatelist.h"

#include "browse/tinstancelistops.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/displayformat.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/basetypemodel/iconindexmap.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/editors/tqeldbcombosource.h"
#include "qel_common/ui/guardedcall.h"
#include "shell/ui/builtinimages.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/main/shelltexts.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"
#include "shell/ui/ttoolbarbuttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// "dd mmm. yyyy hh:nn" with the Russian month abbreviations.
QString stateListDate(const QVariant &value)
{
    // A null or invalid value gives an empty text, so a row without a date shows the label alone.
    if (value.isNull() || !value.isValid())
        return {};
    return qv::data::DisplayFormat::formatDateTime(QStringLiteral("dd mmm. yyyy hh:nn"), value.toDateTime());
}

} // namespace

QString TfmStateList::ToolBarKey()
{
    // The key is fixed for the program, unlike the grid's layout, which SaveLayout stores under
    // the window's own layout key.
    return ShellText::RegistryRoot() + QStringLiteral("Application\\Depends\\ToolBar\\");
}

TfmStateList::TfmStateList(QWidget *parent) : TfmMDIOwner(parent)
{
    setObjectName(QStringLiteral("fmStateList"));
    setWindowTitle(tr("Состояния объектов"));

    spRight = InstanceListGrid::CreateQuery(this, QStringLiteral("spRight"));
    // Status is typed Integer before it has a value, because BeforeOpen may give it a null
    // QVariant when no state has been read.
    spRight->setSqlText(InstanceListGrid::BaseSql() + QStringLiteral("\nWHERE GeneratorStatus = :Status"));
    spRight->parameters().paramByName(u"Status")->setDataType(qv::data::FieldType::Integer);
    dsRight = new qv::data::DataSource(this, spRight);
    State = new TQELADOQuery(this);
    State->setObjectName(QStringLiteral("State"));
    if (dm)
        State->setConnection(&dm->Connection());
    State->setSqlText(QStringLiteral("SELECT * FROM vw_APP_InstanceStatus"));
    // InstanceStatus is the key the combo box keeps, and its value on State's current row becomes
    // spRight's Status.
    State->setKeyField(QStringLiteral("InstanceStatus"));
    State->setReadOnly(true);
    new qv::data::Field(State, QStringLiteral("InstanceStatus"), qv::data::FieldType::Integer);
    new qv::data::Field(State, QStringLiteral("StatusName"), qv::data::FieldType::String, 50);
    dsState = new qv::data::DataSource(this, State);

    Ops = new TInstanceListOps(this);
    // ActiveGrid returns dxDBGrid1 when it is called, so it works even though createControls only
    // builds the grid below.
    Ops->ActiveGrid = [this] { return dxDBGrid1; };
    Ops->AskBeforeStateChange = true;
    Ops->DeleteNeedsSelection = true;
    Ops->IconOnlyWhenSet = true;
    // Ops raises and lowers the same counter as the queries, and AfterRun fills the status bar
    // again after an operation.
    Ops->ChangeUpdateLevel = [this](bool increase) { ChangeUpdateLevel(increase); };
    Ops->AfterRun = [this] { spRightAfterScroll(); };
    // createControls needs Ops (for the row actions and the grid setup) and dsState (for the combo
    // box), so it runs after both are made.
    createControls();

    // The state comes from State's current row, or is null while State is closed or empty. The
    // level is raised so that scrolls during the read leave the bar alone. For example, it goes
    // from 0 to 1 here and back to 0 in AfterOpen, and then spRightAfterScroll runs in full.
    spRight->BeforeOpen = [this](qv::data::DataSet *) {
        spRight->parameters().paramByName(u"Status")->setValue(
            State->active() && !State->isEmpty() ? State->fieldByName(u"InstanceStatus")->value() : QVariant());
        ChangeUpdateLevel(true);
    };
    spRight->AfterOpen = [this](qv::data::DataSet *) {
        ChangeUpdateLevel(false);
        spRightAfterScroll();
    };
    // Both a move to another row and the end of a refresh fill the bar again.
    spRight->AfterScroll = [this](qv::data::DataSet *) { spRightAfterScroll(); };
    spRight->AfterRefreshing = [this](qv::data::DataSet *) { spRightAfterScroll(); };

    // Without a connected data module the window stays empty: no rows, no status actions and no
    // status column contents.
    if (dm && dm->Connection().connected()) {
        State->open();
        spRight->open();
        Ops->CreateStatusActions(ToolBar);
        // The status column is filled from the actions that were just created on the toolbar,
        // together with the number of program images.
        TInstanceListOps::FillStatusColumn(StatusColumn, Ops->StatusActions, ProgramImages().Count());
        UpdateActions();
    }
}

TfmStateList::~TfmStateList() = default;

void TfmStateList::createControls()
{
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Actions is made first because both the toolbar and the grid's popup take it.
    Actions = InstanceListGrid::CreateRowActions(this, Ops);
    ToolBar = InstanceListGrid::CreateToolBar(ClientArea, Actions);
    layout->addWidget(ToolBar);

    Panel1 = new QWidget(ClientArea);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(8, 4, 8, 4);
    auto *label = new QLabel(tr("Состояние:"), Panel1);
    cbState = new TQELDBComboSource(Panel1);
    cbState->setObjectName(QStringLiteral("cbState"));
    cbState->setListSource(dsState);
    cbState->setKeyField(QStringLiteral("InstanceStatus"));
    cbState->setListField(QStringLiteral("StatusName"));
    label->setBuddy(cbState);
    row->addWidget(label);
    row->addWidget(cbState, 1);
    layout->addWidget(Panel1);
    connect(cbState, &qv::grid::DBLookupComboBox::keyChosen, this, [this] { GuardedCall([this] { cbStateCloseUp(); }); });

    dxDBGrid1 = new qv::grid::DBGrid(ClientArea);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    StatusColumn = InstanceListGrid::SetupGrid(dxDBGrid1, dsRight, Ops);
    StatusColumn->setObjectName(QStringLiteral("StatusColumn"));
    qv::grid::GridColumn *type = dxDBGrid1->columnByFieldName(QStringLiteral("BaseTypeName"));
    // Hiding the type column and grouping by it are done in one update of the grid.
    dxDBGrid1->beginUpdate();
    type->setVisible(false);
    // Grouping sorts the groups in ascending order of the type's name.
    type->setGroupIndex(0);
    dxDBGrid1->endUpdate();
    InstanceListGrid::SetupGridPopup(dxDBGrid1, Actions);
    // The actions are worked out again on focus changes and on selection changes, since either one
    // can change which row operations apply.
    connect(dxDBGrid1, &qv::grid::TreeListControl::focusedNodeChanged, this, [this] { UpdateActions(); });
    connect(dxDBGrid1->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    layout->addWidget(dxDBGrid1, 1);

    StatusBar = new QStatusBar(ClientArea);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    // The window may be narrower than the bar's items.
    StatusBar->setMinimumWidth(1);
    auto item = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, StatusBar);
        l->setObjectName(QString::fromLatin1(name));
        l->setContentsMargins(4, 0, 4, 0);
        // An item keeps its whole text; a narrow window cuts the bar at its right end instead.
        l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        StatusBar->addWidget(l);
        return l;
    };
    auto picture = [this](const char *name, int image) {
        auto *l = new QLabel(StatusBar);
        l->setObjectName(QString::fromLatin1(name));
        // The picture's number is stored even when it is -1; a pixmap is set only for a real
        // image.
        l->setProperty("qvImageIndex", image);
        if (image >= 0)
            l->setPixmap(ProgramImages().Pixmap(image));
        StatusBar->addWidget(l);
        return l;
    };
    iCountImage = picture("iCountImage", BuiltInImage::VerifiedList);
    iCount = item("iCount", QString());
    // The type picture starts without an image; spRightAfterScroll sets it from the current row.
    iTypeImage = picture("iTypeImage", -1);
    iType = item("iType", tr("Тип:"));
    iVersion = item("iVersion", tr("Версия: "));
    iStatus = item("iStatus", tr("Состояние: "));
    // iStatus1 is not in spRightAfterScroll's list of details, so it stays visible when there is
    // no row.
    iStatus1 = item("iStatus1", tr("Статус:"));
    iCreated = item("iCreated", tr("Создан"));
    iModified = item("iModified", tr("Изменен: "));
    layout->addWidget(StatusBar);
}

void TfmStateList::ChangeUpdateLevel(bool Increase)
{
    UpdateLevel += Increase ? 1 : -1;
    // The counter stops at zero, so a decrease without a matching increase cannot push it below
    // zero. For example, 0 stays at 0 instead of becoming -1, and the next increase still gives 1,
    // which counts as updating.
    if (UpdateLevel < 0)
        UpdateLevel = 0;
}

void TfmStateList::cbStateCloseUp()
{
    // Without a list of states there is nothing to choose.
    if (!State->active() || State->isEmpty())
        return;
    const QVariant chosen = State->fieldByName(u"InstanceStatus")->value();
    // Choosing the state whose rows are already shown reads nothing.
    if (spRight->active() && SameValue(spRight->parameters().paramByName(u"Status")->value(), chosen))
        return;
    HourglassCursor hourglass;
    // A failed open leaves no update level behind: the status bar follows the rows again afterwards.
    const int level = UpdateLevel;
    try {
        // An open query is read again with RefreshQuery, and a closed one is opened.
        if (spRight->active())
            RefreshQuery(spRight, false);
        else
            spRight->open();
    } catch (...) {
        UpdateLevel = level;
        throw;
    }
    // The bar is filled here, whichever way the rows were read.
    spRightAfterScroll();
}

void TfmStateList::spRightAfterScroll()
{
    // During a read or a refresh the bar is left as it is; AfterOpen and AfterRefreshing call this
    // again when the read ends.
    if (IsUpdating() || spRight->Refreshing())
        return;
    const bool open = spRight->active();
    // The icon is -1 when the query is closed or has no rows; any negative result clears the
    // picture.
    const int icon = open && !spRight->isEmpty() ? GetIconImageIndex(spRight->fieldByName(u"IconIndexClosed")->value().toInt()) : -1;
    iTypeImage->setProperty("qvImageIndex", icon < 0 ? -1 : icon);
    iTypeImage->setPixmap(icon < 0 ? QPixmap() : ProgramImages().Pixmap(icon));
    const int count = open ? spRight->recordCount() : 0;
    iCount->setText(tr("Объектов: ") + QString::number(count));
    // The id is 0 when there is no row, so the branch below hides the details.
    const int id = open && !spRight->isEmpty() ? spRight->fieldByName(u"IdInstance")->value().toInt() : 0;
    const QList<QLabel *> details{iType, iVersion, iStatus, iCreated, iModified};
    // With no current row, only the count stays, for example "Объектов: 0", and the row details
    // and the type picture are hidden.
    if (id < 1) {
        for (QLabel *l : details)
            l->setVisible(false);
        iTypeImage->setVisible(false);
    } else {
        iType->setText(tr("Тип: ") + spRight->fieldByName(u"BaseTypeName")->value().toString());
        iVersion->setText(tr("Версия: ") + spRight->fieldByName(u"VersionNumber")->value().toString());
        iStatus->setText(tr("Состояние: ") +
                         (dm ? dm->GetStatusName(spRight->fieldByName(u"GeneratorStatus")->value().toInt()) : QString()));
        iStatus1->setText(tr("Статус: ") + spRight->fieldByName(u"CheckedOut")->value().toString());
        iCreated->setText(tr("Создан: ") + stateListDate(spRight->fieldByName(u"Created")->value()));
        iModified->setText(tr("Изменен: ") + stateListDate(spRight->fieldByName(u"LastModified")->value()));
        for (QLabel *l : details)
            l->setVisible(true);
        iTypeImage->setVisible(true);
    }
    // The current row changed, so the row actions are worked out again.
    UpdateActions();
}

void TfmStateList::UpdateActions()
{
    InstanceListGrid::UpdateRowActions(Actions, Ops);
}

void TfmStateList::SaveLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::SaveLayout(IniFile);
    // The grid is stored under this window's layout key, and the toolbar under ToolBarKey.
    dxDBGrid1->saveToRegistry(GetLayoutKey() + QStringLiteral("\\dxDBGrid1"));
    ToolBarButtons::Save(ToolBar, ToolBarKey());
}

void TfmStateList::LoadLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::LoadLayout(IniFile);
    // The settings are restored in the same order and under the same keys as SaveLayout writes
    // them.
    dxDBGrid1->restoreFromRegistry(GetLayoutKey() + QStringLiteral("\\dxDBGrid1"));
    ToolBarButtons::Load(ToolBar, ToolBarKey());
}
