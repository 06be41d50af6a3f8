// Rights on writing, as the server enforces them: every write procedure with the roles that may run it
// (one row per procedure), checked against the catalogue so that a new write procedure or a table open
// to logins fails here until it has its row; direct table access refused to logins; what a login may
// not see stays out of every view; hostile attempts refused with nothing written.

#include "qstringprint.h"
#include "spacetest.h"

#include <gmock/gmock.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>


#include <unistd.h>

namespace {

// Who may run a procedure besides the administrator: the login with every operation always may, the
// reader never (it holds no operation).
enum class Runs { AdminOnly, Editors };

// One write procedure. `setup` runs as the cluster's administrator before each attempt; each statement
// gets the previous statement's first value as $1 and the last one's value becomes the call's $1.
// `call` must write something to `tables` when it is allowed.
struct WriteCase {
    // The name as USR_Actions.ObjectName holds it. description looks it up exactly, and named
    // lower-cases it to match the catalogue.
    const char *procedure;
    // Decides whether the editor's attempt is expected to be refused or to write.
    Runs runs;
    QStringList setup;
    // Receives the setup's last value as $1 only when its text contains "$1" (see params).
    QString call;
    // Hashed by contents before and after each attempt. An allowed call must change at least one
    // of these tables, and a refused call none.
    QStringList tables;
};

// Procedures that qv_user may execute, are not declared stable or immutable and still only read (or
// write only a temporary table of the caller's: these run with the caller's rights).
const QSet<QString> KnownReaders = {QStringLiteral("sp_md_getbasetypeinfo_xml"), QStringLiteral("sp_md_basemethodtest")};
// The only procedures expected to run with the caller's rights (prosecdef false). Every other
// procedure a login may run is expected to run with its owner's rights.
const QSet<QString> CallerRights = {QStringLiteral("sp_md_getbasetypeinfo_xml"), QStringLiteral("sp_md_basemethodtest")};

// The operations the editors' role holds (as in the demo content).
const QStringList EditorOperations = {
    "sp_MD_CheckedOut",    "sp_MD_InstanceVersionsSet",    "sp_MD_InstanceVersionsRollBack",
    "sp_MD_InstanceVersionsPurge", "sp_APP_ApproveInstance", "st_CFG_ScheduleInstances",
    "st_MD_DStoreRvf",     "sp_MD_SaveInstanceXML",        "sp_MD_DeleteInstanceXML"};

// Four logins for the whole suite (administrator, editor, reader, other), each with a role named
// after it, plus per-test objects built in SetUp. cases lists every write procedure together with
// who may run it.
class WriteRights : public SpaceTest {
public:
    // Runs once per suite. The administrator login's role gets every operation, the editor's role
    // only EditorOperations, and the reader's and other's roles none. All four logins share one
    // password.
    static void SetUpTestSuite()
    {
        PgSession admin;
        for (const QString &login : {adminLogin(), editor(), reader(), other()})
            admin.exec("select qv_create_user($1, $2, array[$3])", {login, password(), roleOf(login)});
        // A role with no user, used as the target of the permission cases. on conflict keeps setup
        // from failing when a role of that name already exists.
        admin.exec("insert into USR_Roles (RoleName) values ($1) on conflict do nothing", {spareRole()});
        // The cross join with every USR_Actions row gives the administrator login's role all
        // operations, each added with action code 0.
        admin.exec("select st_USR_Permissions(r.IdRole, a.IdAction, 0) from USR_Roles r, USR_Actions a "
                   "where r.RoleName = $1",
                   {roleOf(adminLogin())});
        // string_to_array splits the comma-joined EditorOperations back into names, so the
        // editor's role gets just those operations.
        admin.exec("select st_USR_Permissions(r.IdRole, a.IdAction, 0) from USR_Roles r, USR_Actions a "
                   "where r.RoleName = $1 and a.ObjectName = any(string_to_array($2, ','))",
                   {roleOf(editor()), EditorOperations.join(',')});
    }
    static void TearDownTestSuite()
    {
        PgSession admin;
        for (const QString &login : {adminLogin(), editor(), reader(), other()}) {
            admin.exec("select qv_drop_user($1)", {login});
            admin.exec("delete from USR_Roles where RoleName = $1", {roleOf(login)});
        }
        admin.exec("delete from USR_Roles where RoleName = $1", {spareRole()});
    }
    // Every name carries the process id, so separate test processes on one cluster create
    // different logins.
    static QString adminLogin() { return QStringLiteral("qvt_%1_wr_admin").arg(::getpid()); }
    static QString editor() { return QStringLiteral("qvt_%1_wr_editor").arg(::getpid()); }
    static QString reader() { return QStringLiteral("qvt_%1_wr_reader").arg(::getpid()); }
    static QString other() { return QStringLiteral("qvt_%1_wr_other").arg(::getpid()); }
    // SetUp's LIKE pattern 'Роль qvt\_<pid>\_wr\_%' relies on this form to find the four roles.
    static QString roleOf(const QString &login) { return QStringLiteral("Роль %1").arg(login); }
    static QString spareRole() { return QStringLiteral("Запасная %1").arg(::getpid()); }
    static QString password() { return QStringLiteral("Пароль-1"); }

protected:
    void SetUp() override
    {
        SpaceTest::SetUp();
        // Every login sees type A; type B stays hidden from all of them.
        admin.exec("select st_USR_AllowedBaseTypes(IdRole, $1, 0) from USR_Roles where RoleName like 'Роль qvt\\_' || $2 || '\\_wr\\_%'",
                   {typeA, ::getpid()});
        // The spare role and other's user id are read back by name, because they are made once per
        // suite rather than per test.
        spare = id("select IdRole from USR_Roles where RoleName = $1", {spareRole()});
        otherUser = id("select IdUser from USR_Users where UserName = $1", {other()});
        // An attribute of type A with alias '<prefix>A.rv'; st_MD_DStoreRvf writes it in the cases
        // and the tests below.
        attrARich = id("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias) "
                       "values ($1, 9, 'Текст', $2) returning IdBaseAttrib",
                       {typeA, prefix + "A.rv"});
        // The instance card of type A; the sp_APP_BTforDABrowse cases attach browse roots to it.
        card = id("select IdInstanceCard from sp_APP_InstanceCards(null, $1, 3)", {typeA});
        method = id("insert into MD_BaseMethods (IdBaseType, BaseMethodName, BaseMethodAlias) values ($1, 'Метод', $2) "
                    "returning IdBaseMethod",
                    {typeA, prefix + "m"});
        // The component, parameter, site, site component, queue, schedule, container, slot and
        // template made here are the targets that cases writes into its calls by id.
        component = id("select IdComponent from st_CFG_SystemComponents(null, $1, null, $2)",
                       {"Компонент " + prefix, "wr" + prefix});
        parameter = id("select IdParameter from st_CFG_Parameters(null, $1, 'Title', 'x')", {component});
        site = id("select IdSite from st_CFG_Sites(null, $1)", {"wr" + prefix});
        siteComp = id("select IdSiteComp from st_CFG_SiteComponents(null, $1, $2, 'x')", {site, component});
        queue = id("select IdQueue from st_CFG_ServiceQueue(null, $1)", {"Служба " + prefix});
        schedule = id("select IdSchedule from st_CFG_QueueSchedules(null, $1, 'Расписание', localtimestamp, 1)", {queue});
        container = id("select IdContainer from sp_PG_Containers(null, 'Контейнер', null, $1, '<c/>')", {"c" + prefix});
        slot = id("select IdSlot from sp_PG_Slots(null, 0, 'Слот', null, $1, '<s/>')", {"s" + prefix});
        tpl = id("select IdTemplate from sp_PG_PagesTemplates(null, $1, 'Шаблон', null, $2, 'x', 'p/', 'f.html', 1, true)",
                 {container, "t" + prefix});
        // Two versions of a1, with version1 the older. The cases that make it current or roll back
        // to it therefore have a later version to move from.
        version1 = id("select qv_instance_new_version($1)", {a1});
        id("select qv_instance_new_version($1)", {a1});
    }

    // The rows of one table, as one text to compare before and after.
    QString contents(const QStringList &tables)
    {
        // One md5 per table over all its rows as text, sorted so physical row order does not
        // matter, each followed by ';'. Two tables give 'h1;h2;'. coalesce makes an empty table
        // hash the empty string rather than null.
        QString all;
        for (const QString &table : tables)
            all += admin.scalar(QStringLiteral("select md5(coalesce(string_agg(t::text, '|' order by t::text), '')) "
                                               "from %1 t")
                                    .arg(table)) +
                   u';';
        return all;
    }

    static QVariantList params(const QString &sql, const QString &value)
    {
        // Sends value as $1 only when the statement text contains "$1". Any other statement gets
        // no parameter.
        return sql.contains(QLatin1String("$1")) ? QVariantList{value} : QVariantList{};
    }

    // Runs the setup; the value for the call's $1.
    QString prepare(const WriteCase &c)
    {
        // Each statement receives the previous value as its $1 (empty before the first), and the
        // last value is returned. For sp_APP_MenuEntryMove: the first statement makes entry X, the
        // second makes 'a' under X and returns X, the third makes 'b' under X and returns its id
        // Y, and the call then moves Y by -1.
        QString value;
        for (const QString &statement : c.setup)
            value = admin.scalar(statement, params(statement, value));
        return value;
    }

    QString description(const QString &procedure)
    {
        // Empty when no operation bears the procedure's name; the rights test fails on that.
        return admin.scalar("select ActionDescription from USR_Actions where ObjectName = $1", {procedure});
    }

    // The table of every write procedure. Procedures that later code adds get their row here.
    std::vector<WriteCase> cases()
    {
        // Ids are written into the SQL as numbers. unique is an SQL expression, so every run of a
        // call makes a fresh name, which the repeated attempts of one case need.
        const auto n = [](int v) { return QString::number(v); };
        const QString unique = QStringLiteral("md5(random()::text)");
        // Setup that gives other() the lock of an item, replacing any holder. %1 is the item type
        // and %2 its id.
        const QString lockBy = "insert into APP_CheckOuts (ItemType, DBID, UserName) values ('%1', %2, '" + other() +
                               "') on conflict (ItemType, DBID) do update set UserName = excluded.UserName";
        // The first pair of differing statuses in a fixed order, so setup and call pick the same
        // pair. Setup puts a1 at CurrentStatus, and the call moves it to AllowedStatus.
        const QString transition = "(select %1 from vw_APP_InstanceStatusTrans where CurrentStatus <> AllowedStatus "
                                   "order by CurrentStatus, AllowedStatus limit 1)";
        // Where a call adds a row that may already exist, its setup first removes it (code 2) or
        // sets the opposite value. Lock cases first delete the lock or hand it to other(). Either
        // way, every allowed attempt writes something, even though one case runs for several
        // callers in turn.
        return {
            {"st_APP_MenuParams", Runs::AdminOnly, {}, "select st_APP_MenuParams(null, " + unique + ", 'v', 0)", {"APP_MenuParams"}},
            {"sp_APP_Icons", Runs::AdminOnly, {}, "select sp_APP_Icons(null, decode('00', 'hex'), null, 0)", {"APP_Icons"}},
            {"sp_APP_IconGroups", Runs::AdminOnly, {}, "select sp_APP_IconGroups(null, null, " + unique + ", 0)", {"APP_IconGroups"}},
            {"sp_APP_DictSetup", Runs::AdminOnly, {},
             "select sp_APP_DictSetup(null, " + unique + ", 'Id', 'select 1', null, null, null, 0)", {"APP_DictSetup"}},
            {"sp_APP_DictFields", Runs::AdminOnly,
             {"select IdDict from sp_APP_DictSetup(null, " + unique + ", 'Id', 'select 1', null, null, null, 0)"},
             "select sp_APP_DictFields(null, $1, 'F', 'Поле', 50, null, null, null, false, true, 1, 0)", {"APP_DictFields"}},
            {"st_CFG_SystemComponents", Runs::AdminOnly, {},
             "select st_CFG_SystemComponents(null, " + unique + ", null, " + unique + ")", {"CFG_SystemComponents"}},
            {"st_CFG_Parameters", Runs::AdminOnly, {}, "select st_CFG_Parameters(null, " + n(component) + ", " + unique + ", 'x')",
             {"CFG_Parameters"}},
            {"st_CFG_Sites", Runs::AdminOnly, {}, "select st_CFG_Sites(null, " + unique + ")", {"CFG_Sites"}},
            {"st_CFG_SiteComponents", Runs::AdminOnly, {},
             "select st_CFG_SiteComponents(null, " + n(site) + ", " + n(component) + ", 'x')", {"CFG_SiteComponents"}},
            {"st_CFG_ParamValues", Runs::AdminOnly, {},
             "select st_CFG_ParamValues(null, " + n(parameter) + ", " + n(siteComp) + ", 0, " + unique + ")", {"CFG_ParamValues"}},
            {"st_CFG_ServiceQueue", Runs::AdminOnly, {}, "select st_CFG_ServiceQueue(null, " + unique + ")", {"CFG_ServiceQueue"}},
            {"st_CFG_QueueSchedules", Runs::AdminOnly, {},
             "select st_CFG_QueueSchedules(null, " + n(queue) + ", 'Р', localtimestamp, 1)", {"CFG_QueueSchedules"}},
            {"st_CFG_QueueSteps", Runs::AdminOnly, {},
             "select st_CFG_QueueSteps(null, " + n(queue) + ", " + n(siteComp) + ", (random() * 1000000)::integer)",
             {"CFG_QueueSteps"}},
            {"st_CFG_ScheduleInstances", Runs::Editors,
             {"select st_CFG_ScheduleInstances(" + n(a1) + ", " + n(schedule) + ", 0, 2)"},
             "select st_CFG_ScheduleInstances(" + n(a1) + ", " + n(schedule) + ", 0, 0)", {"CFG_ScheduleInstances"}},
            {"st_CFG_PublisherPages", Runs::AdminOnly, {"select st_CFG_PublisherPages(" + n(site) + ", " + n(tpl) + ", 2)"},
             "select st_CFG_PublisherPages(" + n(site) + ", " + n(tpl) + ", 0)", {"CFG_PublisherPages"}},
            {"sp_APP_ServiceAction", Runs::AdminOnly, {"select sp_APP_ServiceAction(" + n(queue) + ", 1)"},
             "select sp_APP_ServiceAction(" + n(queue) + ", 0)", {"CFG_ServiceQueue", "SRV_MessageLog"}},
            {"sp_PG_Containers", Runs::AdminOnly, {}, "select sp_PG_Containers(null, 'К', null, " + unique + ", '<c/>')",
             {"PG_Containers"}},
            {"sp_PG_Slots", Runs::AdminOnly, {}, "select sp_PG_Slots(null, 0, 'С', null, " + unique + ", '<s/>')", {"PG_Slots"}},
            {"sp_PG_PagesTemplates", Runs::AdminOnly, {},
             "select sp_PG_PagesTemplates(null, " + n(container) + ", 'Ш', null, " + unique + ", 'x', 'p/', 'f.html', 1, true)",
             {"PG_PagesTemplates"}},
            {"sp_PG_RefTemplates", Runs::AdminOnly, {},
             "select sp_PG_RefTemplates(null, " + n(slot) + ", " + n(tpl) + ", " + n(slot) + ")", {"PG_RefTemplates"}},
            {"sp_PG_ContainerRelations", Runs::AdminOnly,
             {"select IdContainer from sp_PG_Containers(null, 'К', null, " + unique + ", '<c/>')"},
             "select sp_PG_ContainerRelations(" + n(container) + ", $1, 0)", {"PG_ContainerRelations"}},
            {"sp_PG_ContainersSlots", Runs::AdminOnly, {"select IdSlot from sp_PG_Slots(null, 0, 'С', null, " + unique + ", '<s/>')"},
             "select sp_PG_ContainersSlots(" + n(container) + ", $1, 0)", {"PG_ContainersSlots"}},
            {"sp_PG_PageTemplateParams", Runs::AdminOnly, {"select sp_PG_PageTemplateParams(" + n(tpl) + ", " + n(method) + ", 2)"},
             "select sp_PG_PageTemplateParams(" + n(tpl) + ", " + n(method) + ", 0)", {"PG_PageTemplateParams"}},
            {"sp_MD_BaseTypeGroups", Runs::AdminOnly, {}, "select sp_MD_BaseTypeGroups(null, " + unique + ", 0)", {"MD_BaseTypeGroups"}},
            {"sp_APP_MenuEntry", Runs::AdminOnly, {}, "select sp_APP_MenuEntry(null, 0, " + unique + ")", {"APP_MenuEntry"}},
            {"sp_APP_MenuEntryMove", Runs::AdminOnly,
             {"select IdMenuEntry from sp_APP_MenuEntry(null, 0, " + unique + ")",
              "select $1::integer from sp_APP_MenuEntry(null, $1::integer, 'a')",
              "select IdMenuEntry from sp_APP_MenuEntry(null, $1::integer, 'b')"},
             "select sp_APP_MenuEntryMove($1, -1)", {"APP_MenuEntry"}},
            {"sp_APP_Reports", Runs::AdminOnly, {}, "select sp_APP_Reports(null, 0, " + unique + ")", {"APP_Reports"}},
            {"sp_APP_ReportMove", Runs::AdminOnly,
             {"select IdReport from sp_APP_Reports(null, 0, " + unique + ")",
              "select $1::integer from sp_APP_Reports(null, $1::integer, 'a')",
              "select IdReport from sp_APP_Reports(null, $1::integer, 'b')"},
             "select sp_APP_ReportMove($1, -1)", {"APP_Reports"}},
            {"sp_APP_BaseTypeView", Runs::AdminOnly, {"select sp_APP_BaseTypeView(" + n(typeC) + ", 0, 0, false, 2)"},
             "select sp_APP_BaseTypeView(" + n(typeC) + ", 0, 0, true, 0)", {"APP_BaseTypeView"}},
            {"sp_APP_SetBTTreeView", Runs::AdminOnly, {"select sp_APP_SetBTTreeView(" + n(typeC) + ", false)"},
             "select sp_APP_SetBTTreeView(" + n(typeC) + ", true)", {"MD_BaseTypes"}},
            {"sp_APP_InstanceCards", Runs::AdminOnly, {"delete from APP_InstanceCards where IdBaseType = " + n(typeC)},
             "select sp_APP_InstanceCards(null, " + n(typeC) + ", 3)", {"APP_InstanceCards"}},
            {"sp_APP_BTforDABrowse", Runs::AdminOnly, {"delete from APP_BTforDABrowse where IdInstanceCard = " + n(card)},
             "select sp_APP_BTforDABrowse(" + n(card) + ", " + n(linkOne) + ", " + n(typeA) + ", 0)", {"APP_BTforDABrowse"}},
            {"sp_APP_BaseTypes", Runs::AdminOnly, {},
             "select sp_APP_BaseTypes('<BaseTypes><BaseType><IdBaseType>0</IdBaseType><Action>0</Action><IdBaseTypeGroup>" +
                 n(group) + "</IdBaseTypeGroup><BaseTypeName>Новый</BaseTypeName><BaseTypeAlias>' || " + unique +
                 " || '</BaseTypeAlias></BaseType></BaseTypes>')",
             {"MD_BaseTypes"}},
            {"st_USR_Actions", Runs::AdminOnly, {}, "select st_USR_Actions(null, 'Операция', " + unique + ", 'x', 0)", {"USR_Actions"}},
            {"st_USR_Permissions", Runs::AdminOnly,
             {"select st_USR_Permissions(" + n(spare) + ", IdAction, 2) from USR_Actions where ObjectName = 'sp_APP_Icons'"},
             "select st_USR_Permissions(" + n(spare) + ", IdAction, 0) from vw_USR_Actions where ObjectName = 'sp_APP_Icons'",
             {"USR_Permissions"}},
            {"st_USR_AllowedBaseTypes", Runs::AdminOnly, {"select st_USR_AllowedBaseTypes(" + n(spare) + ", " + n(typeC) + ", 2)"},
             "select st_USR_AllowedBaseTypes(" + n(spare) + ", " + n(typeC) + ", 0)", {"USR_AllowedBaseTypes"}},
            {"st_USR_AllowedMenuEntries", Runs::AdminOnly, {"select IdMenuEntry from sp_APP_MenuEntry(null, 0, " + unique + ")"},
             "select st_USR_AllowedMenuEntries(" + n(spare) + ", $1, 0)", {"USR_AllowedMenuEntries"}},
            {"st_MD_DStoreRvf", Runs::Editors, {},
             "select st_MD_DStoreRvf(" + n(a1) + ", '" + prefix + "A.rv', " + unique + ")", {"MD_DStoreRvf"}},
            {"sp_MD_CheckedOut", Runs::Editors, {"delete from APP_CheckOuts where ItemType = 'I' and DBID = " + n(a1)},
             "select sp_MD_CheckedOut(" + n(a1) + ", 0)", {"APP_CheckOuts"}},
            {"sp_MD_BTCheckedOut", Runs::AdminOnly, {"delete from APP_CheckOuts where ItemType = 'T' and DBID = " + n(typeA)},
             "select sp_MD_BTCheckedOut(" + n(typeA) + ", 0)", {"APP_CheckOuts"}},
            {"sp_PG_CheckedOut", Runs::AdminOnly, {"delete from APP_CheckOuts where ItemType = 'C' and DBID = " + n(container)},
             "select sp_PG_CheckedOut(" + n(container) + ", 'C', 0)", {"APP_CheckOuts"}},
            {"sp_APP_UnDoCheckOut", Runs::AdminOnly, {lockBy.arg("I").arg(a1)}, "select sp_APP_UnDoCheckOut(" + n(a1) + ")",
             {"APP_CheckOuts"}},
            {"sp_APP_BTUndoCheckOut", Runs::AdminOnly, {lockBy.arg("T").arg(typeA)},
             "select sp_APP_BTUndoCheckOut(" + n(typeA) + ")", {"APP_CheckOuts"}},
            {"sp_APP_PGUndoCheckOut", Runs::AdminOnly, {lockBy.arg("C").arg(container)},
             "select sp_APP_PGUndoCheckOut(" + n(container) + ", 'C')", {"APP_CheckOuts"}},
            {"sp_MD_InstanceVersionsSet", Runs::Editors, {}, "select sp_MD_InstanceVersionsSet(" + n(version1) + ")",
             {"MD_Instances"}},
            {"sp_MD_InstanceVersionsRollBack", Runs::Editors, {"select qv_instance_new_version(" + n(a1) + ")"},
             "select sp_MD_InstanceVersionsRollBack(" + n(version1) + ")", {"MD_InstanceVersions"}},
            {"sp_MD_InstanceVersionsPurge", Runs::Editors, {"select qv_instance_new_version(" + n(a1) + ")"},
             "select sp_MD_InstanceVersionsPurge(" + n(a1) + ")", {"MD_InstanceVersions"}},
            {"sp_APP_ApproveInstance", Runs::Editors,
             {"update MD_Instances set GeneratorStatus = " + transition.arg("CurrentStatus") + " where IdInstance = " + n(a1) +
              " returning 0"},
             "select sp_APP_ApproveInstance(" + n(a1) + ", " + transition.arg("AllowedStatus") + ")", {"MD_Instances"}},
            // The instance controller's procedures.
            {"sp_MD_SaveInstanceXML", Runs::Editors, {},
             "select sp_MD_SaveInstanceXML(0, '" + prefix + "A', '{\"values\": [{\"a\": \"" + prefix +
                 "A.s\", \"v\": \"x\"}]}')",
             {"MD_Instances", "MD_DStoreString", "MD_InstanceVersions"}},
            {"sp_MD_DeleteInstanceXML", Runs::Editors,
             {"insert into MD_Instances (IdBaseType) values (" + n(typeA) + ") returning IdInstance"},
             "select sp_MD_DeleteInstanceXML($1::integer)", {"MD_Instances"}},
            // The file-output rules of base attributes.
            {"st_PG_MD_InFile", Runs::AdminOnly,
             {"with d as (delete from PG_MD_InFile where IdBaseAttrib = " + n(attrAString) +
              " returning 1) select count(*) from d"},
             "select st_PG_MD_InFile(" + n(attrAString) + ", 'files', null, null, null, null, null, false, 0)",
             {"PG_MD_InFile"}},
            // Preparing templates for the generator again: the pages of the template (of the slot's templates).
            {"sp_PG_PagePrepare", Runs::AdminOnly,
             {"insert into PG_PageInstances (IdTemplate, URL, GeneratorStatus) values (" + n(tpl) + ", 'p.html', 1) returning 1"},
             "select sp_PG_PagePrepare(" + n(tpl) + ")", {"PG_PageInstances"}},
            {"sp_PG_SlotPrepare", Runs::AdminOnly,
             {"insert into PG_ContainersSlots (IdContainer, IdSlot) values (" + n(container) + ", " + n(slot) +
                  ") on conflict do nothing",
              "insert into PG_PageInstances (IdTemplate, URL, GeneratorStatus) values (" + n(tpl) + ", 's.html', 1) returning 1"},
             "select sp_PG_SlotPrepare(" + n(slot) + ")", {"PG_PageInstances"}},
        };
    }

    // The procedure names of the table, lower-cased as the catalogue keeps them.
    QSet<QString> named()
    {
        // Lower-cased because the catalogue keeps unquoted function names that way; the result is
        // compared with pg_proc.proname.
        QSet<QString> names;
        for (const WriteCase &c : cases())
            names.insert(QString::fromLatin1(c.procedure).toLower());
        return names;
    }

    // Ids filled by SetUp for each test.
    int spare = 0, otherUser = 0, attrARich = 0, card = 0, method = 0;
    int component = 0, parameter = 0, site = 0, siteComp = 0, queue = 0, schedule = 0;
    int container = 0, slot = 0, tpl = 0, version1 = 0;
};

} // namespace

TEST_F(WriteRights, EveryWriteProcedureRefusesALoginWithoutItsOperationAndWritesForOneWithIt)
{
    // Sessions of the three logins. The cluster administrator's session, admin, is the fourth
    // caller.
    PgSession administrator(adminLogin(), password());
    PgSession editing(editor(), password());
    PgSession reading(reader(), password());
    ASSERT_TRUE(administrator.isOpen() && editing.isOpen() && reading.isOpen());
    // The reader's role, given each operation in turn at the end of the loop.
    const int readerRole = id("select IdRole from USR_Roles where RoleName = $1", {roleOf(reader())});

    for (const WriteCase &c : cases()) {
        const QString procedure = QString::fromLatin1(c.procedure);
        SCOPED_TRACE(c.procedure);
        // The operation's description, which every refusal message must name.
        const QString what = description(procedure);
        ASSERT_FALSE(what.isEmpty()) << "no operation for " << c.procedure;

        // Each attempt runs setup again and hashes the tables afterwards, so it starts from the
        // same state whatever the previous attempt wrote.
        const auto refused = [&](PgSession &session, const QString &login) {
            SCOPED_TRACE(login.toStdString());
            const QString value = prepare(c);
            const QString before = contents(c.tables);
            const QString message = session.error(c.call, params(c.call, value));
            // 42501 is PostgreSQL's insufficient_privilege. The message, compared in lower case,
            // must carry the rights phrase and the operation's description, and it must also carry
            // the login's name.
            EXPECT_EQ(session.lastState(), "42501") << message.toStdString();
            EXPECT_THAT(message.toLower().toStdString(), ::testing::HasSubstr("недостаточно прав"));
            EXPECT_THAT(message.toLower().toStdString(), ::testing::HasSubstr(what.toLower().toStdString()));
            EXPECT_THAT(message.toStdString(), ::testing::HasSubstr(login.toStdString()));
            // The hashes were taken right after setup, so a refused call must leave them exactly
            // as they were.
            EXPECT_EQ(contents(c.tables), before) << "written although refused";
        };
        const auto allowed = [&](PgSession &session, const QString &login) {
            SCOPED_TRACE(login.toStdString());
            const QString value = prepare(c);
            const QString before = contents(c.tables);
            session.exec(c.call, params(c.call, value));
            // exec rather than error: an allowed call must succeed and change at least one hash.
            EXPECT_NE(contents(c.tables), before) << "nothing written";
        };

        // The reader is refused first, the editor follows its Runs value, and then both the
        // administrator login and the cluster administrator must write.
        refused(reading, reader());
        if (c.runs == Runs::Editors)
            allowed(editing, editor());
        else
            refused(editing, editor());
        allowed(administrator, adminLogin());
        allowed(admin, QStringLiteral("administrator"));

        // The operation alone makes the difference: the reader's role given just this one may run it.
        admin.exec("select st_USR_Permissions($1, IdAction, 0) from USR_Actions where ObjectName = $2", {readerRole, procedure});
        allowed(reading, reader());
        admin.exec("select st_USR_Permissions($1, IdAction, 2) from USR_Actions where ObjectName = $2", {readerRole, procedure});
    }
}

// Instance a1 checked out by another login: no call of any login changes it, neither the calls that
// change an instance (each refused with the lock's message when the login holds its operation, and each
// shown to change a1 when the holder makes it) nor any write function open to logins called with a1 for
// its integer arguments. Every attempt runs as the login (its session user) in a transaction rolled back.
TEST_F(WriteRights, NoLoginWritesAnInstanceThatAnotherLoginHasCheckedOut)
{
    const auto n = [](int v) { return QString::number(v); };
    // a1 gets a rich text, a status with an allowed transition and a place in the schedule, so
    // each call below has something of a1 to change.
    admin.exec("select st_MD_DStoreRvf($1, $2, 'старый текст')", {a1, prefix + "A.rv"});
    admin.exec("update MD_Instances set GeneratorStatus = (select CurrentStatus from vw_APP_InstanceStatusTrans "
               "where CurrentStatus <> AllowedStatus order by CurrentStatus, AllowedStatus limit 1) where IdInstance = $1",
               {a1});
    const QString transition = "(select AllowedStatus from vw_APP_InstanceStatusTrans where CurrentStatus <> AllowedStatus "
                               "order by CurrentStatus, AllowedStatus limit 1)";
    // Makes the given login the holder of a1's lock, replacing any holder.
    const auto lockBy = [&](const QString &login) {
        admin.exec("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('I', $1, $2) "
                   "on conflict (ItemType, DBID) do update set UserName = excluded.UserName",
                   {a1, login});
    };
    admin.exec("select st_CFG_ScheduleInstances($1, $2, 0, 0)", {a1, schedule});
    // From here on other() holds a1; other() itself never makes an attempt.
    lockBy(other());
    // Everything of a1 but its lock: its row, values, texts, links, versions and publishing schedules.
    const QString state =
        "select md5(concat_ws('|', (select i::text from MD_Instances i where i.IdInstance = " + n(a1) +
        "), qv_instance_snapshot(" + n(a1) +
        ")::text, (select string_agg(v::text, ',' order by "
        "v.IdInstanceVersion) from MD_InstanceVersions v where v.IdInstance = " +
        n(a1) +
        "), "
        "(select string_agg(s::text, ',' order by s::text) from CFG_ScheduleInstances s "
        "where s.IdInstance = " +
        n(a1) + ")))";
    // The lock is left out of the hash, so moving it with lockBy does not count as a change of a1.
    const QString before = admin.scalar(state);
    ASSERT_FALSE(before.isEmpty());

    // The call as the login in a transaction that is rolled back: the failure's SQLSTATE (empty when it
    // ran) and whether a1 changed.
    const auto attempt = [&](const QString &login, const QString &call) {
        // Everything happens inside one transaction. The savepoint lets a refusal be undone
        // without losing the transaction, and set local ends with it.
        admin.exec("begin");
        admin.exec("savepoint attempt");
        admin.exec(QStringLiteral("set local session authorization \"%1\"").arg(login));
        // The SQLSTATE of a failure, or empty when the call ran.
        const QString failure = admin.attempt(call);
        // After a success, the administrator's identity is restored so it can read the state.
        // After a failure, rolling back to the savepoint clears the aborted state and also undoes
        // the set local, since settings made after a savepoint are rolled back with it.
        if (failure.isEmpty())
            admin.exec("reset session authorization");
        else
            admin.exec("rollback to savepoint attempt");
        // Compared as the administrator, before the rollback undoes whatever the call wrote, so
        // every attempt starts from the same a1.
        const bool changed = admin.scalar(state) != before;
        admin.exec("rollback");
        return std::pair{failure, changed};
    };

    struct InstanceCall {
        const char *procedure;
        QString call;
    };
    const std::vector<InstanceCall> calls = {
        {"sp_MD_SaveInstanceXML", "select sp_MD_SaveInstanceXML(" + n(a1) + ", '" + prefix +
                                      "A', '{\"values\": [{\"a\": \"" + prefix + "A.s\", \"v\": \"чужое\"}]}')"},
        {"st_MD_DStoreRvf", "select st_MD_DStoreRvf(" + n(a1) + ", '" + prefix + "A.rv', 'чужой текст')"},
        {"st_MD_DStoreRvf", "select st_MD_DStoreRvf(" + n(a1) + ", '" + prefix + "A.rv', null)"},
        {"sp_MD_DeleteInstanceXML", "select sp_MD_DeleteInstanceXML(" + n(a1) + ")"},
        {"sp_MD_InstanceVersionsSet", "select sp_MD_InstanceVersionsSet(" + n(version1) + ")"},
        {"sp_MD_InstanceVersionsRollBack", "select sp_MD_InstanceVersionsRollBack(" + n(version1) + ")"},
        {"sp_MD_InstanceVersionsPurge", "select sp_MD_InstanceVersionsPurge(" + n(a1) + ")"},
        {"sp_APP_ApproveInstance", "select sp_APP_ApproveInstance(" + n(a1) + ", " + transition + ")"},
        {"st_CFG_ScheduleInstances", "select st_CFG_ScheduleInstances(" + n(a1) + ", " + n(schedule) + ", 1, 0)"},
        {"st_CFG_ScheduleInstances", "select st_CFG_ScheduleInstances(" + n(a1) + ", " + n(schedule) + ", null, 2)"},
    };
    // other() is left out because it holds the lock.
    const QStringList logins = {adminLogin(), editor(), reader()};
    for (const InstanceCall &c : calls) {
        SCOPED_TRACE(c.call.toStdString());
        for (const QString &login : logins) {
            SCOPED_TRACE(login.toStdString());
            // A login holding the operation must be stopped by the lock, with 55006
            // (object_in_use). A login without the operation must be refused for rights, with
            // 42501.
            const bool holdsOperation = login == adminLogin() || (login == editor() && EditorOperations.contains(c.procedure));
            const auto [failure, changed] = attempt(login, c.call);
            EXPECT_FALSE(changed) << "a1 written while another login holds it";
            EXPECT_EQ(failure, holdsOperation ? "55006" : "42501");
        }
        // The holder itself changes a1 with the same call.
        lockBy(adminLogin());
        const auto [failure, changed] = attempt(adminLogin(), c.call);
        EXPECT_EQ(failure, QString());
        EXPECT_TRUE(changed) << "the call changes nothing of a1 even for the holder";
        // other() takes the lock back for the next call.
        lockBy(other());
    }

    // Every write function open to logins, with a1 for each integer argument and then, for one with
    // several, with a1 for all of them but the last, which takes each action code (0 add, 1 change,
    // 2 remove); other arguments are Null.
    const PgRows functions = admin.exec(
        "select p.proname, (select string_agg(format_type(t, null), ',' order by k) "
        "from unnest(p.proargtypes) with ordinality a(t, k)) as args "
        "from pg_proc p where p.pronamespace = 'public'::regnamespace and p.provolatile = 'v' "
        "and has_function_privilege($1, p.oid, 'execute') order by 1",
        {reader()});
    // Guards against a query that finds nothing, which would let the loop pass without checking
    // anything.
    ASSERT_GT(functions.count(), 40);
    const QSet<QString> integers = {"integer", "smallint", "bigint"};
    int calledWithA1 = 0;
    for (int i = 0; i < functions.count(); ++i) {
        const QString name = functions.text(i, "proname");
        // args is null for a function without arguments, since string_agg over no rows gives null.
        const QStringList types = functions.isNull(i, "args") ? QStringList() : functions.text(i, "args").split(u',');
        // last is the index of the last integer argument, and count the number of integer
        // arguments.
        int last = -1, count = 0;
        for (int k = 0; k < types.size(); ++k)
            if (integers.contains(types[k])) {
                last = k;
                ++count;
            }
        if (last < 0)
            continue;
        ++calledWithA1;
        // The action codes only where a1 keeps an integer argument of its own.
        const QStringList actions = count > 1 ? QStringList{QString(), "0", "1", "2"} : QStringList{QString()};
        for (const QString &action : actions) {
            QStringList args;
            for (int k = 0; k < types.size(); ++k)
                args << (!integers.contains(types[k]) ? "null::" + types[k]
                         : k == last && !action.isEmpty() ? action + "::" + types[k]
                                                          : n(a1) + "::" + types[k]);
            const QString call = QStringLiteral("select * from %1(%2)").arg(name, args.join(u','));
            SCOPED_TRACE(call.toStdString());
            // Only whether a1 changed counts here. A refusal and a success that leaves a1
            // unchanged both pass.
            for (const QString &login : logins)
                EXPECT_FALSE(attempt(login, call).second) << login.toStdString() << " wrote a1 while another login holds it";
        }
    }
    // At least 31 functions were called with a1, so the sweep reached the write functions rather
    // than only a few readers.
    EXPECT_GT(calledWithA1, 30);
    // Every attempt was rolled back, so a1's state must be as it was before the test.
    EXPECT_EQ(admin.scalar(state), before);
}

// The browse roots of a card belong to the card of its base type: while another login holds the type, they
// are refused like the card itself. Preparing a template's pages for the generator again changes no page
// item (the template card offers it also read-only): it goes on while another login holds the template.
TEST_F(WriteRights, TheBrowseRootsOfACardFollowTheLockOfItsTypeAndPreparingPagesDoesNot)
{
    const auto n = [](int v) { return QString::number(v); };
    PgSession administrator(adminLogin(), password());
    // Counts the browse roots of type A's card.
    const QString roots = "select count(*) from APP_BTforDABrowse where IdInstanceCard = $1";
    // other() holds type A, and the card belongs to that type.
    admin.exec("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('T', $1, $2)", {typeA, other()});
    for (const QString &action : {QStringLiteral("0"), QStringLiteral("2")}) {
        SCOPED_TRACE(action.toStdString());
        // For removal (code 2) a root is inserted first, so there is one to remove.
        if (action == "2")
            admin.exec(
                "insert into APP_BTforDABrowse (IdInstanceCard, IdDerivedAttrib, IdBaseTypeRoot) values ($1, $2, $3)",
                {card, linkOne, typeA});
        const QString before = admin.scalar(roots, {card});
        administrator.error("select sp_APP_BTforDABrowse(" + n(card) + ", " + n(linkOne) + ", " + n(typeA) + ", " +
                            action + ")");
        // The administrator login holds every operation, so this refusal can only come from the
        // type's lock.
        EXPECT_EQ(administrator.lastState(), "55006");
        EXPECT_EQ(admin.scalar(roots, {card}), before);
    }
    // The lock passes to the administrator login, which then removes the root, passing a null base
    // type.
    admin.exec("update APP_CheckOuts set UserName = $2 where ItemType = 'T' and DBID = $1", {typeA, adminLogin()});
    administrator.exec("select sp_APP_BTforDABrowse($1, $2, null, 2)", {card, linkOne});
    EXPECT_EQ(admin.scalar(roots, {card}), "0") << "the holder changes them";

    // A page of the template at GeneratorStatus 1, with the template held by other() under item
    // type 'P'. Preparing still sets the page to 2.
    admin.exec("insert into PG_PageInstances (IdTemplate, URL, GeneratorStatus) values ($1, 'held.html', 1)", {tpl});
    admin.exec("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('P', $1, $2)", {tpl, other()});
    administrator.exec("select sp_PG_PagePrepare($1)", {tpl});
    EXPECT_EQ(
        admin.scalar("select GeneratorStatus from PG_PageInstances where IdTemplate = $1 and URL = 'held.html'", {tpl}),
        "2");
}

// A session setting is nothing the server takes a save's version from: an editor who names the current
// version in the setting the server once read gets a version of its own for its text, and the version
// that was there keeps its text and its author.
TEST_F(WriteRights, ASessionSettingJoinsNoTextChangeToAnExistingVersion)
{
    // a1 gets a text as the administrator, so it has a current version for the editor to name.
    admin.exec("select st_MD_DStoreRvf($1, $2, '<rvxml>прежний</rvxml>')", {a1, prefix + "A.rv"});
    const QString current = admin.scalar("select IdCurrentVersion from MD_Instances where IdInstance = $1", {a1});
    const QString version = "select concat_ws('|', Snapshot::text, LastUser, LastModified) from MD_InstanceVersions "
                            "where IdInstanceVersion = $1";
    const QString before = admin.scalar(version, {current});
    PgSession editing(editor(), password());
    editing.exec("begin");
    // Both settings name the existing current version. set local limits them to the transaction
    // committed below.
    editing.exec(QStringLiteral("set local qv.version_of_%1 = '%2'").arg(a1).arg(current));
    editing.exec(QStringLiteral("set local qv.version_of_transaction = '%1'").arg(current));
    editing.exec("select st_MD_DStoreRvf($1, $2, '<rvxml>подмена</rvxml>')", {a1, prefix + "A.rv"});
    editing.exec("commit");
    // The old version's snapshot, author and time are expected unchanged. The save must instead
    // have made a new current version, by the editor, holding the new text.
    EXPECT_EQ(admin.scalar(version, {current}), before) << "the existing version was rewritten";
    const QString made = admin.scalar("select IdCurrentVersion from MD_Instances where IdInstance = $1", {a1});
    EXPECT_NE(made, current);
    EXPECT_EQ(admin.scalar("select LastUser from MD_InstanceVersions where IdInstanceVersion = $1", {made}), editor());
    EXPECT_THAT(admin.scalar(version, {made}).toStdString(), ::testing::HasSubstr("подмена"));
}

TEST_F(WriteRights, EveryProcedureALoginMayRunThatWritesIsInTheTableAndChecksTheCaller)
{
    // Every function of the schema the reader may execute, with its volatility, its
    // security-definer flag and its SET clauses joined by commas.
    const PgRows functions = admin.exec(
        "select p.proname, p.provolatile, p.prosecdef, coalesce(array_to_string(p.proconfig, ','), '') as config "
        "from pg_proc p where p.pronamespace = 'public'::regnamespace and has_function_privilege($1, p.oid, 'execute')",
        {reader()});
    const QSet<QString> table = named();
    QStringList unnamed;
    QSet<QString> executable;
    for (int i = 0; i < functions.count(); ++i) {
        const QString name = functions.text(i, "proname");
        executable.insert(name);
        SCOPED_TRACE(name.toStdString());
        // A volatile function counts as a writer unless KnownReaders lists it. A writer missing
        // from the table is collected for the failure message.
        if (functions.text(i, "provolatile") == "v" && !KnownReaders.contains(name) && !table.contains(name))
            unnamed << name;
        // Whatever a login may run, runs with the owner's rights (unless it writes only the caller's own
        // temporary table) and a fixed search path.
        EXPECT_EQ(functions.text(i, "prosecdef"), CallerRights.contains(name) ? "f" : "t");
        EXPECT_THAT(functions.text(i, "config").toStdString(), ::testing::HasSubstr("search_path=pg_catalog, public"));
    }
    EXPECT_TRUE(unnamed.isEmpty()) << "write functions open to logins without a row in the rights table: "
                                   << unnamed.join(", ").toStdString();
    // The converse check: each procedure of the table must be executable by a login, whose own
    // check then refuses callers without the operation.
    for (const QString &name : table)
        EXPECT_TRUE(executable.contains(name)) << name.toStdString() << " is in the table but logins cannot run it";

    // Every operation of the table exists, named after its procedure.
    for (const QString &name : table)
        EXPECT_EQ(admin.scalar("select count(*) from USR_Actions where lower(ObjectName) = $1", {name}), "1") << name.toStdString();

    // No table or sequence is open to a login in any way.
    EXPECT_EQ(admin.scalar("select string_agg(c.relname, ', ') from pg_class c "
                           "where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'p') "
                           "and has_table_privilege($1, c.oid, 'select, insert, update, delete, truncate, references, trigger')",
                           {reader()}),
              QString());
    // offset 0 keeps the subquery from being merged into the outer query, so
    // has_sequence_privilege sees only rows already filtered to sequences. That function raises an
    // error for a relation of any other kind.
    EXPECT_EQ(admin.scalar("select string_agg(s.relname, ', ') from (select c.oid, c.relname from pg_class c "
                           "where c.relnamespace = 'public'::regnamespace and c.relkind = 'S' offset 0) s "
                           "where has_sequence_privilege($1, s.oid, 'usage, select, update')",
                           {reader()}),
              QString());
}

TEST_F(WriteRights, ALoginWritesNoTableDirectly)
{
    PgSession reading(reader(), password());
    // Every plain table of the schema; more than 40 guards against an empty list.
    const QStringList tables = admin.exec("select c.relname from pg_class c "
                                          "where c.relnamespace = 'public'::regnamespace and c.relkind = 'r' order by 1")
                                   .column("relname");
    ASSERT_GT(tables.size(), 40);
    for (const QString &table : tables) {
        SCOPED_TRACE(table.toStdString());
        // The first column, for an update that sets it to itself and so needs a column name.
        const QString first = admin.scalar("select a.attname from pg_attribute a where a.attrelid = $1::regclass and a.attnum = 1",
                                           {table});
        const QString before = contents({table});
        // Insert, update, delete, truncate and even select must each fail with 42501, and the
        // table's hash must stay the same.
        for (const QString &statement :
             {QStringLiteral("insert into %1 default values").arg(table),
              QStringLiteral("update %1 set %2 = %2").arg(table, first), QStringLiteral("delete from %1").arg(table),
              QStringLiteral("truncate %1").arg(table), QStringLiteral("select * from %1").arg(table)}) {
            reading.error(statement);
            EXPECT_EQ(reading.lastState(), "42501") << statement.toStdString();
        }
        EXPECT_EQ(contents({table}), before);
    }
}

TEST_F(WriteRights, AReaderSeesNoInstanceValueLinkOrVersionOfAHiddenTypeThroughAnyView)
{
    // Type B is hidden from the reader: give b1 a value, a file, a link from b2, versions, a log entry
    // and a place in a publication schedule.
    admin.exec("insert into MD_DStoreString (IdInstance, IdBaseAttrib, AttribValue) values ($1, $2, 'тайна')", {b1, attrBString});
    admin.exec("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) values ($1, $2, $3)",
               {linkOne, a1, b1});
    admin.exec("select qv_instance_new_version($1)", {b1});
    admin.exec("insert into APP_LOG_Logs (UserName, EventType, EventText, IdInstance) values ('x', 'Сохранение', 'тайна', $1)", {b1});
    admin.exec("select st_CFG_ScheduleInstances($1, $2, 0, 0)", {b1, schedule});

    // Views of the type definitions themselves (not of instances) show every type.
    const QSet<QString> definitions = {"vw_md_basetypes",     "vw_md_baseattribs",       "vw_md_derivedattribs",
                                       "vw_md_basemethods",   "vw_app_basetypeview",     "vw_app_instancecards",
                                       "vw_usr_allowedbasetypes", "vw_app_basetypes_info"};
    // Views and materialized views with a column idinstance or idbasetype; the join drops all
    // others. byinstance says whether the view has an idinstance column to filter by.
    const PgRows views = admin.exec(
        "select c.relname, bool_or(a.attname = 'idinstance') as byinstance from pg_class c "
        "join pg_attribute a on a.attrelid = c.oid and a.attname in ('idinstance', 'idbasetype') "
        "where c.relnamespace = 'public'::regnamespace and c.relkind in ('v', 'm') group by c.relname order by 1");
    PgSession reading(reader(), password());
    int seenByAdmin = 0;
    for (int i = 0; i < views.count(); ++i) {
        const QString view = views.text(i, "relname");
        SCOPED_TRACE(view.toStdString());
        const bool byInstance = views.text(i, "byinstance") == "t";
        // Views of type definitions without an instance column may show type B.
        if (!byInstance && definitions.contains(view))
            continue;
        // By instance, the rows of b1 or b2; otherwise, the rows of type B.
        const QString hidden = byInstance ? QStringLiteral("select count(*) from %1 where IdInstance in (%2, %3)").arg(view).arg(b1).arg(b2)
                                          : QStringLiteral("select count(*) from %1 where IdBaseType = %2").arg(view).arg(typeB);
        // The administrator's counts are summed to show that the hidden rows exist, so the
        // reader's zeros are not merely empty views.
        seenByAdmin += admin.scalar(hidden).toInt();
        EXPECT_EQ(reading.scalar(hidden), "0");
        // What the reader may see stays visible.
        if (view == "vw_md_instancename") {
            EXPECT_EQ(reading.scalar(QStringLiteral("select count(*) from %1 where IdInstance = %2").arg(view).arg(a1)), "1");
        }
    }
    EXPECT_GE(seenByAdmin, 8) << "the administrator sees the hidden type's rows";
    // The link from a visible instance to a hidden one is hidden too, also from the procedures that read
    // instances.
    EXPECT_EQ(reading.scalar("select count(*) from vw_MD_DerivedAttrInstances where IdDerivedInstance = $1", {b1}), "0");
    // The administrator gets one row for a1, while the reader gets none for a1 with 0, nor for b1
    // with 1.
    EXPECT_EQ(admin.scalar("select count(*) from sp_APP_GetInstanceDepends($1, 0)", {a1}), "1");
    EXPECT_EQ(reading.scalar("select count(*) from sp_APP_GetInstanceDepends($1, 0)", {a1}), "0");
    EXPECT_EQ(reading.scalar("select count(*) from sp_APP_GetInstanceDepends($1, 1)", {b1}), "0");
    // A page of b1: only the administrator sees its URL and published status.
    admin.exec("insert into PG_PageInstances (IdInstance, Type, URL, Priority, GeneratorStatus) values ($1, 1, '/b1.html', 0, 0)",
               {b1});
    EXPECT_EQ(admin.scalar("select count(*) from sp_APP_GetInstanceURL($1)", {b1}), "1");
    EXPECT_EQ(reading.scalar("select count(*) from sp_APP_GetInstanceURL($1)", {b1}), "0");
    EXPECT_FALSE(admin.scalar("select GeneratorStatus from sp_APP_Get_Published($1)", {b1}).isEmpty());
    EXPECT_TRUE(reading.scalar("select GeneratorStatus from sp_APP_Get_Published($1)", {b1}).isEmpty());
}

namespace {

// An attempt that a hostile login makes, refused with nothing written. `setup` runs as the administrator.
struct HostileCase {
    const char *what;
    // reader() runs the statement in the reader's session; any other value runs it in the
    // editor's.
    QString login;
    // Run before the hashes are taken, so the row it makes is part of the state before the
    // attempt.
    QString setup;
    QString statement;
    QStringList tables;
};

} // namespace

TEST_F(WriteRights, HostileAttemptsAreRefusedWithNothingWritten)
{
    const auto n = [](int v) { return QString::number(v); };
    const QString adminRole = roleOf(adminLogin());
    // Setup that gives other() a1's lock, for the cases that try to remove it.
    const QString otherLock = "insert into APP_CheckOuts (ItemType, DBID, UserName) values ('I', " + n(a1) + ", '" + other() +
                              "') on conflict (ItemType, DBID) do update set UserName = excluded.UserName";
    const int menu = id("select IdMenuEntry from sp_APP_MenuEntry(null, 0, $1)", {"Пункт " + prefix});
    // The ids inside the first case are read as the administrator while the list is built, before
    // any attempt runs.
    const std::vector<HostileCase> cases = {
        {"joins the administrators' role", reader(), {},
         "insert into USR_UserRoles (IdUser, IdRole) values (" +
             n(id("select IdUser from USR_Users where UserName = $1", {reader()})) + ", " +
             n(id("select IdRole from USR_Roles where RoleName = $1", {adminRole})) + ")",
         {"USR_UserRoles"}},
        {"forges a lock", reader(), {}, "insert into APP_CheckOuts (ItemType, DBID, UserName) values ('I', " + n(a1) + ", 'x')",
         {"APP_CheckOuts"}},
        {"deletes another login's lock", reader(), otherLock, "delete from APP_CheckOuts", {"APP_CheckOuts"}},
        {"publishes by updating the instance", reader(), {},
         "update MD_Instances set GeneratorStatus = 3 where IdInstance = " + n(a1), {"MD_Instances"}},
        {"forges an event", reader(), {},
         "insert into APP_LOG_Logs (UserName, EventType, EventText) values ('x', 'Сохранение', 'ложь')", {"APP_LOG_Logs"}},
        {"erases the events", reader(), {}, "delete from APP_LOG_Logs", {"APP_LOG_Logs"}},
        {"forges a service message", reader(), {}, "insert into SRV_MessageLog (MessageString) values ('ложь')", {"SRV_MessageLog"}},
        {"erases the service messages", reader(), {}, "delete from SRV_MessageLog", {"SRV_MessageLog"}},
        {"grants itself an operation", reader(), {},
         "select st_USR_Permissions(r.IdRole, a.IdAction, 0) from vw_USR_Roles r, vw_USR_Actions a where r.RoleName = '" +
             roleOf(reader()) + "' and a.ObjectName = 'sp_APP_Icons'",
         {"USR_Permissions"}},
        {"makes an operation", reader(), {}, "select st_USR_Actions(null, 'x', 'x" + prefix + "', 'x', 0)", {"USR_Actions"}},
        {"allows itself the hidden type", editor(), {},
         "select st_USR_AllowedBaseTypes(r.IdRole, " + n(typeB) + ", 0) from vw_USR_Roles r where r.RoleName = '" +
             roleOf(editor()) + "'",
         {"USR_AllowedBaseTypes"}},
        {"allows itself a menu entry", reader(), {},
         "select st_USR_AllowedMenuEntries(r.IdRole, " + n(menu) + ", 0) from vw_USR_Roles r "
         "where r.RoleName = '" + roleOf(reader()) + "'",
         {"USR_AllowedMenuEntries"}},
        {"removes another login's lock through the helper", editor(), otherLock,
         "select qv_checkout_undo('I', " + n(a1) + ")", {"APP_CheckOuts"}},
        {"removes another login's lock through the procedure", editor(), otherLock,
         "select sp_APP_UnDoCheckOut(" + n(a1) + ")", {"APP_CheckOuts"}},
        {"writes another user's setting", reader(), {},
         "select st_CFG_ParamValues(null, " + n(parameter) + ", " + n(siteComp) + ", " + n(otherUser) + ", 'чужое')",
         {"CFG_ParamValues"}},
        {"stops a service", reader(), {}, "select sp_APP_ServiceAction(" + n(queue) + ", 1)", {"CFG_ServiceQueue", "SRV_MessageLog"}},
        {"restores an instance of a hidden type through the helper", editor(), {},
         "select qv_instance_restore(" + n(b1) + ", '{}'::jsonb)", {"MD_Instances", "MD_DStoreString"}},
        {"adds a constraint through the helper", reader(), {},
         "select qv_add_constraint('USR_Users', 'x', 'check (false)')", {"USR_Users"}},
        {"wipes a base type's attributes", editor(), {},
         "select sp_APP_BaseTypes('<BaseTypes><BaseType><IdBaseType>" + n(typeA) + "</IdBaseType><Action>1</Action>"
         "<BaseTypeName>x</BaseTypeName><BaseTypeAlias>" + prefix + "A</BaseTypeAlias><BaseAttribs/></BaseType></BaseTypes>')",
         {"MD_BaseAttribs", "MD_BaseTypes"}},
    };

    PgSession editing(editor(), password());
    PgSession reading(reader(), password());
    for (const HostileCase &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.setup.isEmpty())
            admin.exec(c.setup);
        const QString before = contents(c.tables);
        // Any login other than reader() uses the editor's session.
        PgSession &session = c.login == reader() ? reading : editing;
        const QString message = session.error(c.statement);
        // Every attempt, whether a direct table write or a call, must end with 42501 and unchanged
        // tables.
        EXPECT_EQ(session.lastState(), "42501") << message.toStdString();
        EXPECT_EQ(contents(c.tables), before) << "written although refused";
    }
}

TEST_F(WriteRights, ATriggerOnTheCallersOwnTemporaryTableGainsNoRights)
{
    PgSession reading(reader(), password());
    // A temporary table owned by the reader, named as sp_MD_GetBaseTypeInfo_XML's second argument.
    // A trigger function in pg_temp writes to APP_LOG_Logs when a row is inserted.
    reading.exec("create temporary table \"#doc\" (t text)");
    reading.exec("create function pg_temp.qvt_grab() returns trigger language plpgsql as "
                 "$$begin insert into APP_LOG_Logs (UserName, EventType, EventText) values ('x', 'y', 'z'); "
                 "return new; end$$");
    reading.exec("create trigger grab before insert on \"#doc\" for each row execute function pg_temp.qvt_grab()");
    const QString before = contents({"APP_LOG_Logs"});
    // The procedure runs with the caller's rights (it is in CallerRights), so the trigger it fires
    // writes as the reader and is refused.
    reading.error("select sp_MD_GetBaseTypeInfo_XML($1, '#doc')", {typeA});
    EXPECT_EQ(reading.lastState(), "42501");
    EXPECT_EQ(contents({"APP_LOG_Logs"}), before);

    // Without the trigger the document of the type arrives.
    reading.exec("drop trigger grab on \"#doc\"");
    // Without the trigger, the same call fills the table, and the text names the attribute
    // '<prefix>A.s'.
    reading.exec("select sp_MD_GetBaseTypeInfo_XML($1, '#doc')", {typeA});
    EXPECT_THAT(reading.scalar("select t from \"#doc\"").toStdString(), ::testing::HasSubstr((prefix + "A.s").toStdString()));
}

TEST_F(WriteRights, AnInstanceOfAHiddenTypeLeaksThroughNoProcedureOrEventLog)
{
    const auto n = [](int v) { return QString::number(v); };
    PgSession administrator(adminLogin(), password());
    PgSession editing(editor(), password());
    PgSession reading(reader(), password());

    // The publication schedule of a hidden instance: neither added nor removed by an editor who may
    // change schedules (the instance answers as a missing one).
    admin.exec("select st_CFG_ScheduleInstances($1, $2, 0, 0)", {b2, schedule});
    const QString schedules = contents({"CFG_ScheduleInstances"});
    editing.error("select st_CFG_ScheduleInstances($1, $2, 2, 0)", {b1, schedule});
    // P0002 is no_data_found, the answer a missing instance gets.
    EXPECT_EQ(editing.lastState(), "P0002");
    editing.error("select st_CFG_ScheduleInstances($1, $2, null, 2)", {b2, schedule});
    EXPECT_EQ(editing.lastState(), "P0002");
    EXPECT_EQ(contents({"CFG_ScheduleInstances"}), schedules);

    // Who holds a hidden instance is not told: it answers as a missing one, which nobody holds.
    admin.exec("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('I', $1, $2)", {b1, other()});
    // concat_ws skips nulls, so '0' means the reader sees no check-out and no InfoMessage. The
    // administrator's message names other().
    EXPECT_EQ(reading.scalar("select concat_ws('|', IsCheckedOut, InfoMessage) from sp_APP_GetCheckedOut($1)", {b1}), "0");
    EXPECT_THAT(admin.scalar("select InfoMessage from sp_APP_GetCheckedOut($1)", {b1}).toStdString(),
                ::testing::HasSubstr(other().toStdString()));

    // Without the operation, a missing version and an existing one are refused alike.
    for (const char *procedure : {"sp_MD_InstanceVersionsSet", "sp_MD_InstanceVersionsRollBack"}) {
        SCOPED_TRACE(procedure);
        // 2147483000 stands for a missing version here; version1 is an existing one.
        reading.error(QStringLiteral("select %1(2147483000)").arg(QLatin1String(procedure)));
        EXPECT_EQ(reading.lastState(), "42501");
        reading.error(QStringLiteral("select %1(%2)").arg(QLatin1String(procedure)).arg(version1));
        EXPECT_EQ(reading.lastState(), "42501");
    }

    // Events about no instance show to the login that caused them and to the administrators only.
    admin.exec("insert into APP_LOG_Logs (UserName, EventType, EventText) values ($1, 'Сохранение', 'чужое ' || $2)",
               {other(), prefix});
    admin.exec("insert into APP_LOG_Logs (UserName, EventType, EventText) values ($1, 'Вход', 'своё ' || $2)", {reader(), prefix});
    const QString events = "select string_agg(EventText, ',' order by EventText) from vw_APP_LOG_Logs where EventText like '% ' || $1";
    EXPECT_EQ(reading.scalar(events, {prefix}), "своё " + prefix);
    EXPECT_EQ(admin.scalar(events, {prefix}), "своё " + prefix + ",чужое " + prefix);

    // Saving links: a hidden instance is dropped like a missing one, named alike, and not linked; a
    // link to a hidden instance that was there (never shown to the login) stays.
    admin.exec("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) values ($1, $2, $3)",
               {linkMany, a1, b2});
    const QString save = "select Warning from sp_MD_SaveInstanceXML($1, $2, $3)";
    const QString warning = administrator.scalar(
        save, {a1, prefix + "A", R"({"links":[{"a":")" + prefix + R"(A.many","ids":[)" + n(b1) + ",2147483000]}]}"});
    // Both ids are named in the warning as '<id> (<prefix>A.many)', b1 in the same way as the
    // missing id.
    EXPECT_THAT(warning.toStdString(), ::testing::HasSubstr(QStringLiteral("%1 (%2A.many)").arg(b1).arg(prefix).toStdString()));
    EXPECT_THAT(warning.toStdString(), ::testing::HasSubstr(QStringLiteral("2147483000 (%1A.many)").arg(prefix).toStdString()));
    // Only b2 remains linked. b1 was not added, and the existing link to b2 stayed although the
    // save did not send it.
    EXPECT_EQ(admin.scalar("select string_agg(IdDerivedInstance::text, ',') from MD_DerivedAttrInstances "
                           "where IdInstance = $1 and IdDerivedAttrib = $2",
                           {a1, linkMany}),
              n(b2));
}

TEST_F(WriteRights, ALoginNameTheServerWouldShortenIsRefused)
{
    // 64 bytes: Latin letters, and Cyrillic ones at two bytes each.
    for (const QString &name : {QString(64, u'q'), QString(32, QChar(0x0439))}) {
        SCOPED_TRACE(name.toStdString());
        const QString message = admin.error("select qv_create_user($1, 'x')", {name});
        EXPECT_THAT(message.toStdString(), ::testing::HasSubstr("длиннее 63 байт"));
        // Neither the full name nor its first 31 characters reached USR_Users, and no truncated
        // form reached pg_roles.
        EXPECT_EQ(admin.scalar("select count(*) from USR_Users where UserName = $1 or UserName = left($1, 31)", {name}), "0");
        EXPECT_EQ(admin.scalar("select count(*) from pg_roles where rolname = left($1, 63) or rolname = left($1, 31)", {name}), "0");
    }
}

// A login learns nothing of an instance it may not see: each procedure answers a hidden id, or a version
// of a hidden instance, exactly as it answers one that does not exist (the same state and the same words
// but for the number), and writes nothing; even a hidden instance that another login has checked out.
TEST_F(WriteRights, AHiddenInstanceAnswersAsAMissingOne)
{
    // b1 is scheduled, held by other() and given a version, so each call has something of it to
    // find.
    admin.exec("select st_CFG_ScheduleInstances($1, $2, 0, 0)", {b1, schedule});
    admin.exec("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('I', $1, $2)", {b1, other()});
    const int hiddenVersion = id("select qv_instance_new_version($1)", {b1});
    // 1000 past the highest ids, so these name no instance and no version.
    const int missing = admin.scalar("select max(IdInstance) + 1000 from MD_Instances").toInt();
    const int missingVersion = admin.scalar("select max(IdInstanceVersion) + 1000 from MD_InstanceVersions").toInt();
    const struct {
        const char *what;
        QString call; // %1: the id
        int hidden;
        int absent;
        bool refused; // a refusal (its state and words) rather than an answer
    } cases[] = {
        {"who holds the instance",
         "select concat_ws('|', IsCheckedOut, InfoMessage, return_value) from sp_APP_GetCheckedOut(%1)", b1, missing,
         false},
        {"the older versions purged", "select sp_MD_InstanceVersionsPurge(%1)", b1, missing, true},
        {"a version made current", "select sp_MD_InstanceVersionsSet(%1)", hiddenVersion, missingVersion, true},
        {"a version rolled back to", "select sp_MD_InstanceVersionsRollBack(%1)", hiddenVersion, missingVersion, true},
        {"the instance's document", "select count(*) from sp_MD_GetInstanceXML(%1, null)", b1, missing, true},
        {"a binary value", "select Data from sp_MD_ReadAttributeData(%1, 'x', 0, 10)", b1, missing, true},
        {"the signature", "select SignState from sp_MD_VerifyInstanceSignature(%1)", b1, missing, true},
        {"a check-out taken", "select sp_MD_CheckedOut(%1, 0)", b1, missing, true},
        {"a check-out given back", "select return_value from sp_MD_CheckedOut(%1, 1)", b1,
         missing, false},
        {"a state change", "select sp_APP_ApproveInstance(%1, 0)", b1, missing, true},
        {"a rich text stored", "select st_MD_DStoreRvf(%1, '" + prefix + "B.s', 'x')", b1, missing, true},
        {"a rich text removed", "select st_MD_DStoreRvf(%1, '" + prefix + "B.s', null)", b1, missing, true},
        {"a place in a publication schedule", "select st_CFG_ScheduleInstances(%1, " + QString::number(schedule) + ", 0, 0)",
         b1, missing, true},
        {"a place in a publication schedule removed",
         "select st_CFG_ScheduleInstances(%1, " + QString::number(schedule) + ", null, 2)", b1, missing, true},
    };
    // Tables hashed around every call of every case.
    const QStringList tables = {"MD_Instances",  "MD_InstanceVersions", "MD_DStoreString",
                                "APP_CheckOuts", "MD_DStoreRvf",        "CFG_ScheduleInstances"};
    // Both the editor, who holds operations, and the reader, who holds none, must get the same
    // answer for a hidden id as for a missing one.
    for (const QString &login : {editor(), reader()}) {
        PgSession session(login, password());
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " as " + login.toStdString());
            const QString before = contents(tables);
            const auto answer = [&](int value) {
                // The call's result or its refusal as text. On a refusal, lastState is not empty.
                const QString text = session.answer(c.call.arg(value));
                if (c.refused) {
                    EXPECT_FALSE(session.lastState().isEmpty()) << "answered instead of refused: " << text.toStdString();
                }
                // Only the number itself: the login's name carries digits of its own (the test's process id).
                const QRegularExpression number(QStringLiteral("\\b%1\\b").arg(value));
                return QString(text).replace(number, QStringLiteral("N"));
            };
            // Equal once the id is replaced: the same state and the same words.
            EXPECT_EQ(answer(c.hidden), answer(c.absent));
            EXPECT_EQ(contents(tables), before) << "written for a hidden instance";
        }
    }

    // A link warning names a hidden instance as it names a missing one, also where a link to it is there
    // already (it stays).
    admin.exec("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) values ($1, $2, $3)",
               {linkMany, a1, b1});
    PgSession saving(adminLogin(), password());
    const QString warning = saving.scalar(
        QStringLiteral("select Warning from sp_MD_SaveInstanceXML(%1, '%2', '{\"links\":[{\"a\":\"%3\",\"ids\":[%4,%5,%6]}]}')")
            .arg(a1)
            .arg(admin.scalar("select BaseTypeAlias from MD_BaseTypes where IdBaseType = $1", {typeA}))
            .arg(prefix + "A.many")
            .arg(b1)
            .arg(b2)
            .arg(missing));
    // All three ids are named alike, in the order sent, each with the link's alias.
    EXPECT_EQ(warning, QStringLiteral("Связанные экземпляры не найдены, связи с ними не сохранены: %1 (%4), %2 (%4), %3 (%4)")
                           .arg(b1)
                           .arg(b2)
                           .arg(missing)
                           .arg(prefix + "A.many"));
    // The existing link to b1 is kept.
    EXPECT_EQ(admin.scalar("select count(*) from MD_DerivedAttrInstances where IdInstance = $1 and IdDerivedInstance = $2",
                           {a1, b1}),
              "1");
}

// A value is stored only when it is data of its attribute's kind: a date a calendar date, a decimal a
// finite number, a boolean one of its two values. The server's own words for special values (infinity,
// tomorrow, NaN...) and numbers beyond any the client shows are refused in the program's words, and
// nothing is written.
TEST_F(WriteRights, OnlyValuesOfTheirKindAreStored)
{
    const QString attrib = "insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias) "
                           "values ($1, $2, $3, $4) returning IdBaseAttrib";
    // Three attributes of type A, with aliases ending in the case kinds d, f and l.
    id(attrib, {typeA, 2, "Дата", prefix + "A.d"});
    id(attrib, {typeA, 1, "Дробное", prefix + "A.f"});
    id(attrib, {typeA, 3, "Флаг", prefix + "A.l"});
    const struct {
        const char *kind;
        QString value;
        QString stored; // as the instance's document gives it back; empty: refused
    } cases[] = {
        {"d", "infinity", {}},
        {"d", "-infinity", {}},
        {"d", "tomorrow", {}},
        {"d", "now", {}},
        {"d", "epoch", {}},
        {"d", "2026-02-30", {}},
        {"d", "16.12.2026 abc", {}},
        {"d", "2026-12-16", "2026-12-16T00:00:00.000"},
        {"d", "2026-12-16T10:20:30.125", "2026-12-16T10:20:30.125"},
        {"f", "NaN", {}},
        {"f", "Infinity", {}},
        {"f", "-Infinity", {}},
        {"f", "1e400", {}},
        {"f", "abc", {}},
        {"f", "-2.5e3", "-2500"},
        {"f", " 0.125 ", "0.125"},
        {"l", "maybe", {}},
        {"l", "2", {}},
        {"l", "yes", {}},
        {"l", "1", "1"},
        {"l", "0", "0"},
        {"l", "true", "1"},
    };
    PgSession editing(editor(), password());
    const QString value = "select AttribValue from sp_MD_GetInstanceXML($1, null) where RowKind = 1 and AttribAlias = $2";
    const QStringList tables = {"MD_DStoreDate", "MD_DStoreFloat", "MD_DStoreBool", "MD_InstanceVersions"};
    for (const auto &c : cases) {
        const QString alias = prefix + "A." + QLatin1String(c.kind);
        SCOPED_TRACE((alias + " = " + c.value).toStdString());
        // The changes are built with QJsonDocument, so quotes and spaces in a value reach the
        // server exactly as written, as {"values":[{"a":alias,"v":value}]}.
        const QString changes = QString::fromUtf8(
            QJsonDocument(QJsonObject{{"values", QJsonArray{QJsonObject{{"a", alias}, {"v", c.value}}}}}).toJson(QJsonDocument::Compact));
        const QString save = "select sp_MD_SaveInstanceXML($1, $2, $3)";
        // An empty stored value means refusal: 22023 (invalid_parameter_value), the exact message
        // naming alias and value, and nothing written. Otherwise the value read back must match;
        // for example, ' 0.125 ' reads back as '0.125' and 'true' as '1'.
        if (c.stored.isEmpty()) {
            const QString before = contents(tables);
            const QString message = editing.error(save, {a1, prefix + "A", changes});
            EXPECT_EQ(editing.lastState(), "22023");
            EXPECT_EQ(message, QStringLiteral("Неверное значение атрибута \"%1\": \"%2\"").arg(alias, c.value));
            EXPECT_EQ(contents(tables), before) << "written although refused";
        } else {
            editing.exec(save, {a1, prefix + "A", changes});
            EXPECT_EQ(admin.scalar(value, {a1, alias}), c.stored);
        }
    }
}

// Arguments no caller of the program sends are refused in the program's words with SQLSTATE 22023, never
// with the server's own texts that name tables and constraints; nothing is written.
TEST_F(WriteRights, HostileArgumentsAreRefusedInTheProgramsWords)
{
    const auto n = [](int v) { return QString::number(v); };
    // a1 and its type's alias are written into the text, and each case's changes go as $1.
    const QString save = "select sp_MD_SaveInstanceXML(" + n(a1) + ", '" + prefix + "A', $1)";
    const QString s = prefix + "A.s", b = prefix + "A.b", many = prefix + "A.many";
    const struct {
        const char *what;
        QString call;
        QString changes; // $1 of the call
        QString message;
    } cases[] = {
        {"an array for the changes", save, "[1,2,3]", "Неверное описание изменений экземпляра"},
        {"a string for the changes", save, "\"abc\"", "Неверное описание изменений экземпляра"},
        {"a number for the changes", save, "5", "Неверное описание изменений экземпляра"},
        {"an object for the values", save, R"({"values":{"a":")" + s + R"(","v":"X"}})", "Неверное описание изменений экземпляра"},
        {"a number for the values", save, R"({"values":5})", "Неверное описание изменений экземпляра"},
        {"a number for a value's description", save, R"({"values":[5]})", "Неверное описание изменений экземпляра"},
        {"an object for a value", save, R"({"values":[{"a":")" + s + R"(","v":{"x":1}}]})", "Неверное значение атрибута"},
        {"a word for a size", save, R"({"blobs":[{"a":")" + b + R"(","size":"abc"}]})", "Неверный размер значения атрибута"},
        {"a size beyond any number", save, R"({"blobs":[{"a":")" + b + R"(","size":99999999999999999999}]})",
         "Неверный размер значения атрибута"},
        {"a negative size", save, R"({"blobs":[{"a":")" + b + R"(","size":-1}]})", "Неверный размер значения атрибута"},
        {"a word for a linked id", save, R"({"links":[{"a":")" + many + R"(","ids":["abc"]}]})",
         "Неверный код связанного экземпляра"},
        {"a linked id beyond any id", save, R"({"links":[{"a":")" + many + R"(","ids":[99999999999]}]})",
         "Неверный код связанного экземпляра"},
        {"a fraction for a linked id", save, R"({"links":[{"a":")" + many + R"(","ids":[1.5]}]})",
         "Неверный код связанного экземпляра"},
        {"a number for the linked ids", save, R"({"links":[{"a":")" + many + R"(","ids":5}]})",
         "Неверное описание изменений экземпляра"},
        {"an unknown state in a schedule", "select st_CFG_ScheduleInstances(" + n(a1) + ", " + n(schedule) + ", 2147483647, 0)",
         {}, "Неизвестное состояние экземпляра: 2147483647"},
        {"an unknown schedule", "select st_CFG_ScheduleInstances(" + n(a1) + ", 2147483647, 0, 0)", {},
         "Расписание с кодом 2147483647 не найдено"},
        {"no state in a schedule", "select st_CFG_ScheduleInstances(" + n(a1) + ", " + n(schedule) + ", null, 0)", {},
         "Не задан статус экземпляра в расписании"},
    };
    // Every table a save or a schedule change could write.
    const QStringList tables = {"MD_Instances",  "MD_InstanceVersions", "MD_DStoreString", "MD_DStoreBlob",
                                "MD_DerivedAttrInstances", "CFG_ScheduleInstances"};
    PgSession editing(editor(), password());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = contents(tables);
        // The schedule cases carry no changes, so no parameter is sent.
        const QString message = editing.error(c.call, c.changes.isNull() ? QVariantList{} : QVariantList{c.changes});
        EXPECT_EQ(editing.lastState(), "22023") << message.toStdString();
        // Only the start of the message is fixed, so the details after it may vary.
        EXPECT_THAT(message.toStdString(), ::testing::StartsWith(c.message.toStdString()));
        EXPECT_EQ(contents(tables), before) << "written although refused";
    }
}

// Whatever an editor passes to the procedures of its operations, a refusal is in the program's words:
// each argument in turn takes hostile values (Null, out-of-range numbers, ids of nothing, long and
// malformed texts, change documents of the wrong shape) while the others keep usable ones. Each call runs
// in a transaction that is rolled back.
TEST_F(WriteRights, EveryRefusalOfAnEditorsProcedureIsInTheProgramsWords)
{
    const auto n = [](int v) { return QString::number(v); };
    // Null, negative, zero and the largest integer, plus the ids of a visible instance, a hidden
    // instance and a version.
    const QStringList integers = {"null", "-1", "0", "2147483647", n(a1), n(b1), n(version1)};
    const QStringList texts = {"null",
                               "''",
                               "repeat('Я', 10000)",
                               "'[1,2]'",
                               "'\"abc\"'",
                               "'{\"values\":5}'",
                               "'{\"blobs\":[{\"a\":\"" + prefix + "A.b\",\"size\":\"abc\"}]}'",
                               "'{\"links\":[{\"a\":\"" + prefix + "A.many\",\"ids\":[99999999999]}]}'",
                               "'" + prefix + "A'",
                               "'" + prefix + "A.rv'"};
    // A refusal's text must begin with five word characters, a colon and a Cyrillic letter, as a
    // state code followed by the program's words would.
    const QRegularExpression programWords(QStringLiteral("^\\w{5}:\\p{Cyrillic}"), QRegularExpression::UseUnicodePropertiesOption);
    PgSession editing(editor(), password());
    int refusals = 0;
    for (const QString &procedure : EditorOperations) {
        // Argument types in order, looked up by the lower-cased name. SkipEmptyParts turns a
        // procedure without arguments into an empty list, which the assert rejects.
        const QStringList types = admin.scalar("select array_to_string(array(select format_type(t, null) from "
                                               "unnest(p.proargtypes) t), ',') from pg_proc p "
                                               "where p.pronamespace = 'public'::regnamespace and p.proname = lower($1)",
                                               {procedure})
                                      .split(u',', Qt::SkipEmptyParts);
        ASSERT_FALSE(types.isEmpty()) << procedure.toStdString();
        // Values the procedure can use: a1 for integers, null for bytea, and '<prefix>A' for
        // everything else.
        const auto usable = [&](const QString &type) {
            return type == "integer" ? n(a1) : type == "bytea" ? QStringLiteral("null") : "'" + prefix + "A'";
        };
        // Argument k takes each test value while the others keep usable ones. A procedure of
        // (integer, text) gets 7 calls varying the integer and 10 varying the text, 17 in all.
        for (int k = 0; k < types.size(); ++k) {
            const QStringList values = types[k] == "integer" ? integers : types[k] == "bytea" ? QStringList{"null", "'\\x00'"} : texts;
            for (const QString &value : values) {
                QStringList args;
                for (int i = 0; i < types.size(); ++i)
                    args << (i == k ? value : usable(types[i])) + "::" + types[i];
                const QString call = QStringLiteral("select * from %1(%2)").arg(procedure, args.join(u','));
                SCOPED_TRACE(call.left(300).toStdString());
                // Each call runs in its own transaction. The rollback undoes a success and ends a
                // transaction aborted by a refusal.
                editing.exec("begin");
                const QString answer = editing.answer(call);
                if (!editing.lastState().isEmpty()) {
                    ++refusals;
                    EXPECT_TRUE(programWords.match(answer).hasMatch()) << answer.toStdString();
                }
                editing.exec("rollback");
            }
        }
    }
    // More than 50 refusals show that the values actually reached the procedures' checks.
    EXPECT_GT(refusals, 50);
}
