/*
 * Administration window for operations and the roles allowed to run them. The left grid edits the
 * operation rows of vw_USR_Actions through st_USR_Actions. A detail query tied to the current
 * operation lists the roles that hold a permission for it. A role is granted by picking it from a
 * second query of roles not yet permitted, and taken away by deleting its row. The object-name
 * column offers the server's procedure and function names, read when first needed. The button
 * states follow the permission data set, and the grid and toolbar layouts are kept in the
 * registry.
 */
#include "shell/admin/tfmactions.h"

#include "platform/core/exception.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/editcolumns.h"
#include "qel_common/data/servercatalog.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/gridframe/gridpickers.h"
#include "qel_common/ui/guardedcall.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/main/shelltexts.h"
#include "shell/ui/shellformparts.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/ttoolbarbuttons.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

using qv::data::DataSetState;
using qv::data::Field;
using qv::data::FieldType;

namespace {

// Every field list of this window goes through here with the tfmactions context, the one its
// captions are marked under.
void addActionsFields(TQELADOQuery *query, std::initializer_list<ShellFormParts::FieldDef> defs)
{
    ShellFormParts::AddFields(query, "tfmactions", defs);
}

} // namespace

// Strips a trailing ";1" from each name and leaves every other name unchanged. For example,
// "st_Foo;1" gives "st_Foo" while "st_Foo;2" stays as it is. Order and count are kept, duplicates
// included.
QStringList ProcedureNamesWithoutVersion(const QStringList &Names)
{
    QStringList out;
    out.reserve(Names.size());
    for (const QString &name : Names)
        out << (name.endsWith(QLatin1String(";1")) ? name.chopped(2) : name);
    return out;
}

// The registry key of the toolbar's button layout, under the shell's registry root; SaveLayout and
// LoadLayout both use it.
QString TfmActions::ToolBarKey()
{
    return ShellText::RegistryRoot() + QStringLiteral("Application\\Layout\\fmActions\\ToolBar");
}

TfmActions::TfmActions(QWidget *parent) : TfmMDIOwner(parent)
{
    setWindowTitle(tr("Управление операциями"));
    // Without the data module the connection stays null: the queries get no connection, nothing is
    // opened, and the object-name list stays empty.
    if (dm)
        m_connection = &dm->Connection();
    // ListProcedures and SelectRole are replaceable hooks. This default reads the server catalog's
    // routines and keeps only procedures and functions.
    ListProcedures = [this]() {
        QStringList names;
        if (!m_connection)
            return names;
        const std::unique_ptr<ServerCatalog> catalog = ServerCatalog::create(*m_connection);
        for (const ServerCatalog::Object &o : catalog->routines()) {
            if (o.kind == ServerCatalog::ObjectKind::Procedure || o.kind == ServerCatalog::ObjectKind::Function)
                names << o.name;
        }
        return names;
    };
    SelectRole = [](qv::data::DataSet *roles, const QString &caption) { return SelectFromQuery(roles, caption); };
    // The data sets must exist before the controls that bind to their data sources. createData
    // already hooks updateGroupButtons to dsUserGroups, but nothing is opened until the buttons
    // exist.
    createData();
    createControls();
    // A permission row is only ever inserted by its command, which ends its insert itself.
    AskBeforeClosing(spActions);
    // Creation opens the operations and the permissions.
    if (m_connection && m_connection->connected()) {
        // spActions opens first, so UserGroups, its detail, opens with the current IdAction.
        spActions->open();
        UserGroups->open();
    }
    // Runs even when nothing was opened, so on a closed connection both buttons start disabled.
    updateGroupButtons();
}

TfmActions::~TfmActions()
{
    // The data sets outlive the buttons while the window is taken apart.
    dsUserGroups->OnDataChange = nullptr;
    dsUserGroups->OnStateChange = nullptr;
}

void TfmActions::createData()
{
    spActions = new TQELADOQuery(this);
    spActions->setObjectName(QStringLiteral("spActions"));
    spActions->setConnection(m_connection);
    spActions->setSqlText(QStringLiteral("SELECT * FROM vw_USR_Actions"));
    spActions->setKeyField(QStringLiteral("IdAction"));
    // Every change of an operation goes through st_USR_Actions. The last argument selects insert
    // (0), update (1) or delete (2), and on insert the new IdAction comes back as an OUTPUT
    // parameter.
    spActions->setSQLInsert(
        {QStringLiteral("EXEC st_USR_Actions :IdAction OUTPUT , :ActionDescription, :ActionAlias, :ObjectName, 0")});
    spActions->setSQLUpdate(
        {QStringLiteral("EXEC st_USR_Actions :IdAction, :ActionDescription, :ActionAlias, :ObjectName, 1")});
    spActions->setSQLDelete(
        {QStringLiteral("EXEC st_USR_Actions :IdAction, :ActionDescription, :ActionAlias, :ObjectName, 2")});
    addActionsFields(spActions, {
                                    {"IdAction", FieldType::AutoInc, 0, QT_TRANSLATE_NOOP("tfmactions", "Код"), false},
                                    {"ActionDescription", FieldType::String, 250, QT_TRANSLATE_NOOP("tfmactions", "Описание операции"), true},
                                    {"ActionAlias", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmactions", "Псевдоним"), true},
                                    {"ObjectName", FieldType::String, 250, QT_TRANSLATE_NOOP("tfmactions", "Наименование объекта"), true},
                                });
    dsActions = new qv::data::DataSource(this, spActions);

    UserGroups = new TQELADOQuery(this);
    UserGroups->setObjectName(QStringLiteral("UserGroups"));
    UserGroups->setConnection(m_connection);
    // As the detail of dsActions, this query takes :IdAction from the current operation, so it
    // lists only that operation's permitted roles.
    UserGroups->setSqlText(QStringLiteral("SELECT IdRole, RoleName, IdAction FROM vw_USR_Permissions WHERE IdAction = :IdAction"));
    UserGroups->setMasterSource(dsActions);
    UserGroups->setKeyField(QStringLiteral("IdRole"));
    // Permissions have only insert (0) and delete (2) statements; no update exists, which matches
    // the BeforeEdit abort below.
    UserGroups->setSQLInsert({QStringLiteral("EXEC st_USR_Permissions :IdRole, :IdAction, 0")});
    UserGroups->setSQLDelete({QStringLiteral("EXEC st_USR_Permissions :IdRole, :IdAction, 2")});
    addActionsFields(UserGroups, {
                                     {"IdRole", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmactions", "Группа пользователей"), false},
                                     {"RoleName", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmactions", "Название группы"), false},
                                     {"IdAction", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmactions", "IdAction"), false},
                                 });
    // RoleName comes from the view and is only shown; the insert statement passes only IdRole and
    // IdAction.
    UserGroups->fieldByName(u"RoleName")->setReadOnly(true);
    // A new permission row takes the current operation's IdAction; AddGroup fills in IdRole
    // afterwards.
    UserGroups->OnNewRecord = [this](qv::data::DataSet *ds) {
        ds->fieldByName(u"IdAction")->setValue(spActions->fieldByName(u"IdAction")->value());
    };
    // A permission is granted or taken away, never changed.
    UserGroups->BeforeEdit = [](qv::data::DataSet *) { qv::data::DataSet::abort(); };
    dsUserGroups = new qv::data::DataSource(this, UserGroups);
    // Any data or state change of the permissions re-evaluates both buttons, for example when an
    // insert ends with a post or a cancel.
    dsUserGroups->OnDataChange = [this](qv::data::DataSource *, Field *) { updateGroupButtons(); };
    dsUserGroups->OnStateChange = [this](qv::data::DataSource *) { updateGroupButtons(); };

    AvGroups = new TQELADOQuery(this);
    AvGroups->setObjectName(QStringLiteral("AvGroups"));
    AvGroups->setConnection(m_connection);
    // Lists the roles not yet permitted for the operation in :IdAction, by name. Having no master
    // source, it gets that parameter from AddGroup before each open.
    AvGroups->setSql({QStringLiteral("SELECT idRole, RoleName FROM vw_USR_Roles"), QStringLiteral("WHERE idRole NOT IN ("),
                      QStringLiteral("SELECT idRole FROM vw_USR_Permissions WHERE IdAction = :IdAction)"),
                      QStringLiteral("ORDER BY RoleName")});
    AvGroups->setReadOnly(true);
    addActionsFields(
        AvGroups, {
                      {"IdRole", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmactions", "Группа пользователей"), false},
                      {"RoleName", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmactions", "Название группы"), false},
                  });
    // Hides the id, so the selection shows role names only.
    AvGroups->fieldByName(u"IdRole")->setVisible(false);
}

void TfmActions::createControls()
{
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The toolbar's customize action is kept in aCustomize, which LoadLayout passes back to
    // ToolBarButtons::Load.
    ToolBar = ShellFormParts::EditToolBar(ClientArea, &aCustomize, ToolBarKey());
    layout->addWidget(ToolBar);

    auto *splitter = new QSplitter(Qt::Horizontal, ClientArea);
    splitter->setObjectName(QStringLiteral("Splitter"));
    layout->addWidget(splitter, 1);

    ActionsGrid = new qv::grid::DBGrid(splitter);
    ActionsGrid->setObjectName(QStringLiteral("ActionsGrid"));
    ActionsGrid->setDataSource(dsActions);
    ActionsGrid->setKeyField(QStringLiteral("IdAction"));
    ActionsGrid->beginUpdate();
    qv::grid::GridColumn *idColumn = ActionsGrid->createColumn(QStringLiteral("IdAction"));
    // IdAction comes from the server, so its cell opens no editor.
    idColumn->setDisableEditor(true);
    idColumn->setWidth(50);
    ActionsGrid->createColumn(QStringLiteral("ActionDescription"))->setWidth(320);
    ActionsGrid->createColumn(QStringLiteral("ActionAlias"))->setWidth(180);
    colObjectName = new qv::grid::GridPickColumn(ActionsGrid);
    ActionsGrid->addColumn(colObjectName, QStringLiteral("ObjectName"));
    colObjectName->setWidth(200);
    colObjectName->OnGetPickList = [this](qv::grid::GridPickColumn *, QStringList &items) {
        // The catalog is read only while the list is empty, so a server with no routines is asked
        // again at each drop-down.
        if (ObjectNames.isEmpty())
            GuardedCall([this] { FillObjectNames(); });
        items = ObjectNames;
    };
    ActionsGrid->endUpdate();

    auto *panel = new QGroupBox(tr("Доступ пользователей"), splitter);
    panel->setObjectName(QStringLiteral("pnGroups"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    auto *buttons = new QHBoxLayout;
    btAddGroup = new QPushButton(tr("Добавить ..."), panel);
    btAddGroup->setObjectName(QStringLiteral("btAddGroup"));
    btDelGroup = new QPushButton(tr("Удалить ..."), panel);
    btDelGroup->setObjectName(QStringLiteral("btDelGroup"));
    // Stays disabled until updateGroupButtons finds a current permission.
    btDelGroup->setEnabled(false);
    connect(btAddGroup, &QPushButton::clicked, this, [this] { GuardedCall([this] { AddGroup(); }); });
    connect(btDelGroup, &QPushButton::clicked, this, [this] { GuardedCall([this] { DeleteGroup(); }); });
    buttons->addWidget(btAddGroup);
    buttons->addWidget(btDelGroup);
    buttons->addStretch(1);
    panelLayout->addLayout(buttons);

    GroupsGrid = new qv::grid::DBGrid(panel);
    GroupsGrid->setObjectName(QStringLiteral("GroupsGrid"));
    GroupsGrid->setShowHeader(false);
    // The permissions grid only shows rows: permissions are added and deleted only through the two
    // buttons.
    GroupsGrid->setOption(qv::grid::TreeListOption::Editing, false);
    GroupsGrid->setOption(qv::grid::TreeListOption::CanInsert, false);
    GroupsGrid->setOption(qv::grid::TreeListOption::CanDelete, false);
    GroupsGrid->setOption(qv::grid::TreeListOption::RowSelect, true);
    GroupsGrid->setDataSource(dsUserGroups);
    GroupsGrid->setKeyField(QStringLiteral("IdRole"));
    GroupsGrid->beginUpdate();
    qv::grid::GridColumn *roleName = GroupsGrid->createColumn(QStringLiteral("RoleName"));
    roleName->setWidth(200);
    roleName->setSorted(qv::grid::SortOrder::Ascending);
    GroupsGrid->endUpdate();
    panelLayout->addWidget(GroupsGrid, 1);

    // The operations get three parts of the width and the permissions one part.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
}

void TfmActions::updateGroupButtons()
{
    // A closed set or a missing IdRole field leaves role null, which turns Delete off.
    const Field *role = UserGroups->active() ? UserGroups->findField(u"IdRole") : nullptr;
    const bool current = role && !UserGroups->isEmpty() && UserGroups->state() == DataSetState::Browse;
    // Delete needs a browsed, non-empty set whose current IdRole is positive; while AddGroup holds
    // a row in Insert, Delete stays off. Add needs a current operation.
    btDelGroup->setEnabled(current && !role->isNull() && role->asInteger() > 0);
    btAddGroup->setEnabled(spActions->active() && !spActions->isEmpty());
}

void TfmActions::FillObjectNames()
{
    HourglassCursor hourglass;
    // The hourglass shows while the catalog is read. Without a ListProcedures hook the list
    // becomes empty.
    ObjectNames = ProcedureNamesWithoutVersion(ListProcedures ? ListProcedures() : QStringList());
}

void TfmActions::AddGroup()
{
    // Without a current operation there is nothing to grant.
    if (!spActions->active() || spActions->isEmpty())
        return;
    // An operation still being edited or inserted is posted first, so a new one gets its IdAction
    // before the permission and the role list use it.
    if (spActions->state() == DataSetState::Edit || spActions->state() == DataSetState::Insert)
        spActions->post();
    // Whatever happens, the list of available roles closes and a row still being inserted goes.
    struct Finish {
        TfmActions *form;
        ~Finish()
        {
            form->AvGroups->close();
            if (form->UserGroups->state() == DataSetState::Insert)
                form->UserGroups->cancel();
        }
    } finish{this};
    // Inserting first makes OnNewRecord copy the operation's IdAction into the new row.
    UserGroups->insert();
    // Closing before setting the parameter makes the reopen run with the current operation's
    // IdAction.
    AvGroups->close();
    AvGroups->parameters().paramByName(u"IdAction")->setValue(spActions->fieldByName(u"IdAction")->value());
    AvGroups->open();
    // A missing hook or a cancelled selection returns here, and Finish then cancels the inserted
    // row.
    if (!SelectRole || !SelectRole(AvGroups, tr("Выберите группу пользователей")))
        return;
    const Field *chosen = AvGroups->findField(u"idRole");
    // Only a positive role id is granted; any other value drops the row the same way.
    if (!chosen || chosen->isNull() || chosen->asInteger() <= 0)
        return;
    UserGroups->fieldByName(u"IdRole")->setValue(chosen->value());
    // After the post UserGroups is in Browse, so Finish only closes AvGroups.
    UserGroups->post();
}

void TfmActions::DeleteGroup()
{
    // Deletes the current permission through its delete statement, but only when its IdRole is
    // positive; an empty or closed set does nothing.
    const Field *role = UserGroups->active() ? UserGroups->findField(u"IdRole") : nullptr;
    if (!role || UserGroups->isEmpty() || role->isNull() || role->asInteger() <= 0)
        return;
    UserGroups->deleteRecord();
}

void TfmActions::SaveLayout(TRegistryIniFile &IniFile)
{
    // Saves the base window's layout first, then the operations grid under the window's layout key
    // and the toolbar buttons under ToolBarKey.
    TfmMDIOwner::SaveLayout(IniFile);
    ActionsGrid->saveToRegistry(GetLayoutKey() + QStringLiteral("\\ActionsGrid"));
    ToolBarButtons::Save(ToolBar, ToolBarKey());
}

void TfmActions::LoadLayout(TRegistryIniFile &IniFile)
{
    // Restores what SaveLayout wrote, in the same order and from the same keys.
    TfmMDIOwner::LoadLayout(IniFile);
    ActionsGrid->restoreFromRegistry(GetLayoutKey() + QStringLiteral("\\ActionsGrid"));
    ToolBarButtons::Load(ToolBar, ToolBarKey(), aCustomize);
}
