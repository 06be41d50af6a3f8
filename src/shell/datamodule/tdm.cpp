/*
 * Builds the data module's shared data sets on the main window's connection, wires the helper
 * services that the module's methods forward to, and publishes the instance as the global dm once
 * everything is built. Each query and procedure is a Qt child of the module, so it lives and dies
 * with it. The base-type calls copy the debug switch into the exchange object before each call and
 * log COM class failures on their way out. Caches are tied to a connection identity (server kind,
 * server, database, user), and DropCaches clears the module's own caches together with every drop
 * function registered through AddCache.
 */
#include "shell/datamodule/tdm.h"

#include "platform/com/comerror.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/connectionstring.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/storedproc.h"
#include "qel_common/data/tqeladoquery.h"
#include "shell/datamodule/iinstancesavelistener.h"
#include "shell/datamodule/tbasetypeexchange.h"
#include "shell/datamodule/tcardinfocache.h"
#include "shell/datamodule/tdebuglog.h"
#include "shell/datamodule/tlockservice.h"
#include "shell/datamodule/tmetadatalookups.h"
#include "shell/datamodule/tpagetemplatecopy.h"

#include <QCoreApplication>
#include <QDateTime>

using qv::data::FieldType;
using qv::data::ParameterDirection;

// Set as the last step of the constructor and cleared by the destructor, so code that reads it
// never sees a half-built module.
Tdm *dm = nullptr;

namespace {

// The query is a Qt child of owner and is deleted with it; the object name lets it be found by
// name among the module's children, and read-only keeps these lookup sets from being edited.
qv::data::Query *newQuery(Tdm *owner, const char *name, const QStringList &sql)
{
    auto *q = new qv::data::Query(owner);
    q->setObjectName(QString::fromLatin1(name));
    q->setConnection(&owner->Connection());
    q->setSql(sql);
    q->setReadOnly(true);
    return q;
}

// @RETURN_VALUE is added first, so it comes before the input parameters that each caller adds
// afterwards.
qv::data::StoredProc *newProc(Tdm *owner, const char *name, const QString &procedure)
{
    auto *p = new qv::data::StoredProc(owner);
    p->setObjectName(QString::fromLatin1(name));
    p->setConnection(&owner->Connection());
    p->setProcedureName(procedure);
    p->parameters().add(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParameterDirection::ReturnValue);
    return p;
}

// A label is set only when one is given, so an empty label keeps the field's default caption; the
// field is returned so callers can chain a setter on the same line.
qv::data::Field *field(qv::data::DataSet *ds, const char *name, FieldType type, int size, const QString &label = {},
                       bool required = false)
{
    auto *f = new qv::data::Field(ds, QString::fromLatin1(name), type, size);
    if (!label.isEmpty())
        f->setDisplayLabel(label);
    f->setRequired(required);
    return f;
}

} // namespace

// m_locks receives the address of OpenInstances and keeps reading the live list, so check-outs
// recorded there are visible to the lock service without any copying.
Tdm::Tdm(qv::data::Connection &connection, QObject *parent)
    : QObject(parent), m_connection(connection), m_typeControl(std::make_unique<TBaseTypeExchange>(connection)),
      m_instanceControl(std::make_unique<TInstanceExchange>(connection, this)),
      m_locks(std::make_unique<TLockService>(connection, &OpenInstances)),
      m_cardInfos(std::make_unique<TCardInfoCache>(connection)), m_lookups(std::make_unique<TMetadataLookups>(connection)),
      m_pageCopy(std::make_unique<TPageTemplateCopy>(connection))
{
    // Registered first, so DropCaches clears the card-info and lookup caches before any drop
    // function that other services add later.
    AddCache([this] {
        m_cardInfos->CardInfos.clear();
        m_lookups->DropCaches();
    });
    setObjectName(QStringLiteral("dm"));
    // The default reads the process arguments; it can be replaced, and IsDebugMode calls it anew
    // each time.
    CommandLine = [] { return QCoreApplication::arguments(); };
    createDataSets();
    createFileDataSets();
    createClipboardDataSets();
    // Published only after all data sets exist, so a window reading dm->spQueue or any other set
    // never finds a null pointer.
    dm = this;
}

Tdm::~Tdm()
{
    // Cleared only if the global still points to this instance; if a newer Tdm has replaced it,
    // its pointer is kept.
    if (dm == this)
        dm = nullptr;
}

void Tdm::createDataSets()
{
    stat = newQuery(this, "stat", {QStringLiteral("SELECT * FROM vw_APP_InstanceStatus ORDER BY InstanceStatus")});
    // The status code is kept as a key but hidden from grids; only the translated name is shown.
    field(stat, "InstanceStatus", FieldType::Integer, 0)->setVisible(false);
    field(stat, "StatusName", FieldType::String, 50, QCoreApplication::translate("tdm", "Статус"));
    field(stat, "IdIcon", FieldType::Integer, 0);
    field(stat, "ToolBar", FieldType::Integer, 0);

    // For each current status, the statuses it may move to, each with the target's toolbar and
    // name from the join.
    spStatusCor = newQuery(this, "spStatusCor",
                           {QStringLiteral("SELECT t.*, s.ToolBar, s.StatusName"),
                            QStringLiteral("FROM vw_APP_InstanceStatusTrans t"),
                            QStringLiteral("JOIN vw_APP_InstanceStatus s ON s.InstanceStatus = t.AllowedStatus"),
                            QStringLiteral("ORDER BY t.CurrentStatus, t.AllowedStatus")});

    // Derived attributes whose target type is :IdBaseType, each aliased as
    // "<BaseTypeAlias>.<DerivedAttribAlias>", for example "Doc.Author".
    spLinks = newQuery(
        this, "spLinks",
        {QStringLiteral("select t.BaseTypeName, CONCAT(BaseTypeAlias, '.', DerivedAttribAlias) AS alias, d.IdBaseType, "),
         QStringLiteral("DerivedAttribName, DerivedAttribDescript, d.AllowNull, d.IdDerivedAttrib, DerivedAttribAlias, "
                        "d.RelationPower"),
         QStringLiteral("from vw_md_derivedattribs d"), QStringLiteral("join vw_md_basetypes t on t.IdBaseType = d.IdBaseType"),
         QStringLiteral("where d.IdBaseTypeDerived = :IdBaseType"), QStringLiteral("order by DerivedAttribName")});
    // The parameter named in the SQL gets its integer type here; the same pattern follows each
    // query that has a parameter.
    spLinks->parameters().paramByName(u"IdBaseType")->setDataType(FieldType::Integer);

    // Unlike the sets made by newQuery, this one is editable: its insert, update and delete call
    // the same procedure with action 0, 1 or 2, and only the insert gets IdQueue back as OUTPUT.
    spQueue = new TQELADOQuery(this);
    spQueue->setObjectName(QStringLiteral("spQueue"));
    spQueue->setConnection(&m_connection);
    spQueue->setSql({QStringLiteral("SELECT * FROM vw_CFG_ServiceQueue ORDER BY QueueName")});
    spQueue->setSQLInsert({QStringLiteral("EXEC st_CFG_ServiceQueue :IdQueue OUTPUT , :QueueName, :QueueDesc, 0")});
    spQueue->setSQLUpdate({QStringLiteral("EXEC st_CFG_ServiceQueue :IdQueue, :QueueName, :QueueDesc, 1")});
    spQueue->setSQLDelete({QStringLiteral("EXEC st_CFG_ServiceQueue :IdQueue, :QueueName, :QueueDesc, 2")});
    spQueue->setKeyField(QStringLiteral("IdQueue"));
    field(spQueue, "IdQueue", FieldType::Integer, 0, QCoreApplication::translate("tdm", "Код"));
    field(spQueue, "QueueName", FieldType::String, 100, QCoreApplication::translate("tdm", "Наименование службы"), true);
    field(spQueue, "QueueDesc", FieldType::String, 250, QCoreApplication::translate("tdm", "Описание службы"));
    // The data source of the current queue row; spSched uses it as its master.
    dsQueue = new qv::data::DataSource(this, spQueue);
    dsQueue->setObjectName(QStringLiteral("dsQueue"));

    // Schedules of the queue selected in dsQueue; the master link feeds :IdQueue from that row.
    spSched = new TQELADOQuery(this);
    spSched->setObjectName(QStringLiteral("spSched"));
    spSched->setConnection(&m_connection);
    spSched->setSql({QStringLiteral("SELECT * FROM vw_CFG_QueueSchedules WHERE IdQueue = :IdQueue"),
                     QStringLiteral("ORDER BY Schedule")});
    spSched->parameters().paramByName(u"IdQueue")->setDataType(FieldType::Integer);
    spSched->setSQLInsert({QStringLiteral(
        "EXEC st_CFG_QueueSchedules :IdSchedule OUTPUT, :IdQueue, :ScheduleName, :Schedule, :enabled, 0")});
    spSched->setSQLUpdate(
        {QStringLiteral("EXEC st_CFG_QueueSchedules :IdSchedule, :IdQueue, :ScheduleName, :Schedule, :enabled, 1")});
    spSched->setSQLDelete(
        {QStringLiteral("EXEC st_CFG_QueueSchedules :IdSchedule, :IdQueue, :ScheduleName, :Schedule, :enabled, 2")});
    spSched->setKeyField(QStringLiteral("IdSchedule"));
    spSched->setMasterSource(dsQueue);
    field(spSched, "IdSchedule", FieldType::Integer, 0, QCoreApplication::translate("tdm", "Код"));
    field(spSched, "IdQueue", FieldType::Integer, 0, QCoreApplication::translate("tdm", "Код службы"), true);
    field(spSched, "ScheduleName", FieldType::String, 100, QCoreApplication::translate("tdm", "Наименование"));
    field(spSched, "Schedule", FieldType::DateTime, 0, QCoreApplication::translate("tdm", "Запуск"), true)
        ->setDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    field(spSched, "Enabled", FieldType::Integer, 0, QCoreApplication::translate("tdm", "Включен"), true);
    // New schedule rows get their defaults from scheduleNewRecord; before each insert,
    // scheduleBeforeInsert posts a pending queue row.
    spSched->OnNewRecord = [this](qv::data::DataSet *) { scheduleNewRecord(); };
    spSched->BeforeInsert = [this](qv::data::DataSet *) { scheduleBeforeInsert(); };

    // DISTINCT leaves each schedule that contains the instance once.
    InstInSched = newQuery(
        this, "InstInSched",
        {QStringLiteral("SELECT DISTINCT IdSchedule FROM vw_CFG_ScheduleInstances WHERE IdInstance = :IdInstance")});
    InstInSched->parameters().paramByName(u"IdInstance")->setDataType(FieldType::Integer);

    spInstSched = newProc(this, "spInstSched", QStringLiteral("st_CFG_ScheduleInstances"));
    spInstSched->parameters().add(QStringLiteral("@IdInstance"), FieldType::Integer);
    spInstSched->parameters().add(QStringLiteral("@IdSchedule"), FieldType::Integer);
    spInstSched->parameters().add(QStringLiteral("@GeneratorStatus"), FieldType::Integer);
    spInstSched->parameters().add(QStringLiteral("@Action"), FieldType::SmallInt, ParameterDirection::Input, 0, 0);

    // Base attributes of the type, without those whose RVF_INSERT_DISABLE property is 'True';
    // COALESCE lets an attribute with no such property row through, and IdType 0 marks base rows.
    spRVFBase = newQuery(
        this, "spRVFBase",
        {QStringLiteral("SELECT a.IdBaseAttrib AS IdAttrib, BaseAttribAlias AS Alias, BaseAttribName AS AttribName, "
                        "0 AS IdType"),
         QStringLiteral("FROM vw_MD_BaseAttribs a"),
         QStringLiteral("LEFT JOIN vw_MD_BaseAttribsProps p on p.IdBaseAttrib = a.IdBaseAttrib and p.PropertyAlias = "
                        "'RVF_INSERT_DISABLE'"),
         QStringLiteral("WHERE a.IdBaseType = :IdBaseType and COALESCE(p.PropertyValue, '') <> 'True'"),
         QStringLiteral("ORDER BY BaseAttribName")});
    spRVFBase->parameters().paramByName(u"IdBaseType")->setDataType(FieldType::Integer);

    // The same list for derived attributes; IdType here is the type the link points to.
    spRVFDer = newQuery(
        this, "spRVFDer",
        {QStringLiteral("SELECT a.IdDerivedAttrib AS IdAttrib, DerivedAttribAlias AS Alias, DerivedAttribName AS "
                        "AttribName, IdBaseTypeDerived AS IdType, RelationPower"),
         QStringLiteral("FROM vw_MD_DerivedAttribs a"),
         QStringLiteral("LEFT JOIN vw_MD_DerivedAttribProps p on p. IdDerivedAttrib = a. IdDerivedAttrib and "
                        "p.PropertyAlias = 'RVF_INSERT_DISABLE'"),
         QStringLiteral("WHERE IdBaseType = :IdBaseType and COALESCE(p.PropertyValue, '') <> 'True'"),
         QStringLiteral("ORDER BY DerivedAttribName")});
    spRVFDer->parameters().paramByName(u"IdBaseType")->setDataType(FieldType::Integer);

    // Adds a fixed first row, -1 "InstanceName", with Ordinal 0, so it sorts ahead of the type's
    // attributes, which all have Ordinal 1.
    spRVFDisplay = newQuery(
        this, "spRVFDisplay",
        {QStringLiteral("SELECT a.IdBaseAttrib AS IdAttrib, a.BaseAttribAlias AS Alias, a.BaseAttribName AS "
                        "AttribName, 1 AS Ordinal"),
         QStringLiteral("FROM vw_MD_BaseAttribs a"),
         QStringLiteral("LEFT JOIN vw_MD_BaseAttribsProps p on p.IdBaseAttrib = a.IdBaseAttrib and p.PropertyAlias = "
                        "'RVF_INSERT_DISABLE'"),
         QStringLiteral("WHERE a.IdBaseType = :IdType and COALESCE(p.PropertyValue, '') <> 'True'"),
         QStringLiteral("UNION ALL"),
         QStringLiteral("SELECT -1 AS IdAttrib, 'InstanceName' AS Alias, 'Наименование' AS AttribName, 0 AS Ordinal"),
         QStringLiteral("ORDER BY Ordinal, AttribName")});
    spRVFDisplay->parameters().paramByName(u"IdType")->setDataType(FieldType::Integer);

    // Reads one named parameter of the "Publisher" component; GetPublisherSetting uses it.
    spSetting = newQuery(this, "spSetting",
                         {QStringLiteral("SELECT ParamValue FROM vw_CFG_Parameters WHERE ComponentAlias = 'Publisher'"),
                          QStringLiteral("AND ParamName = :ParamName")});
    spSetting->parameters().paramByName(u"ParamName")->setDataType(FieldType::String);

    // Reads all parameters of "RVFConverter" sorted by name; these feed the cached
    // ConverterSettings.
    spConverter = newQuery(
        this, "spConverter",
        {QStringLiteral("SELECT ParamName, ParamValue FROM vw_CFG_Parameters WHERE ComponentAlias = 'RVFConverter'"),
         QStringLiteral("ORDER BY ParamName")});

    spMenuParam = newQuery(this, "spMenuParam",
                           {QStringLiteral("SELECT ParamValue FROM vw_APP_MenuParams WHERE IdMenuParam = :IdMenuParam")});
    spMenuParam->parameters().paramByName(u"IdMenuParam")->setDataType(FieldType::Integer);

    spTag = newQuery(this, "spTag", {QStringLiteral("SELECT * FROM vw_App_SyntaxTags WHERE ClassName = :ClassName")});
    spTag->parameters().paramByName(u"ClassName")->setDataType(FieldType::String);

    spIcons = newQuery(this, "spIcons", {QStringLiteral("SELECT * FROM vw_APP_Icons")});

    spBaseGroup = newProc(this, "spBaseGroup", QStringLiteral("sp_MD_BaseTypeGroups"));
    // The group id is InputOutput, so on insert the procedure can hand back the new id through the
    // same parameter.
    spBaseGroup->parameters().add(QStringLiteral("@IdBaseTypeGroup"), FieldType::Integer,
                                  ParameterDirection::InputOutput);
    spBaseGroup->parameters().add(QStringLiteral("@BaseTypeGroupName"), FieldType::String, ParameterDirection::Input,
                                  100);
    spBaseGroup->parameters().add(QStringLiteral("@Action"), FieldType::SmallInt);

    spSaveRVText = newProc(this, "spSaveRVText", QStringLiteral("st_MD_DStoreRvf"));
    spSaveRVText->parameters().add(QStringLiteral("@IdInstance"), FieldType::Integer);
    spSaveRVText->parameters().add(QStringLiteral("@BaseAttribAlias"), FieldType::String, ParameterDirection::Input,
                                   100);
    // The rich text goes in as a Memo parameter, which has no fixed length, unlike the alias.
    spSaveRVText->parameters().add(QStringLiteral("@RvfText"), FieldType::Memo);
}

// Defaults of a new schedule: the current queue's id, enabled, and a start one day from now (at
// 10:15 today it starts 10:15 tomorrow).
void Tdm::scheduleNewRecord()
{
    spSched->fieldByName(u"IdQueue")->setValue(spQueue->fieldByName(u"IdQueue")->value());
    spSched->fieldByName(u"Enabled")->setValue(1);
    spSched->fieldByName(u"Schedule")->setValue(QDateTime::currentDateTime().addDays(1));
}

// Called before a schedule row is inserted; when the queue is in Browse state nothing is posted.
void Tdm::scheduleBeforeInsert()
{
    // A new service gets its id before schedules are added to it.
    if (spQueue->state() == qv::data::DataSetState::Edit || spQueue->state() == qv::data::DataSetState::Insert)
        spQueue->post();
}

// ---- save listeners ----

void Tdm::AddSaveListener(IInstanceSaveListener *Listener)
{
    // Nothing checks for duplicates: a listener added twice is told twice, and each
    // RemoveSaveListener call removes only one of its entries.
    SaveListeners.append(Listener);
}

void Tdm::RemoveSaveListener(IInstanceSaveListener *Listener)
{
    SaveListeners.removeOne(Listener);
}

void Tdm::NotifyInstanceSaved(int IdInstance)
{
    // A listener may remove itself while it is told; the others are told all the same.
    const QList<IInstanceSaveListener *> listeners = SaveListeners;
    // The contains check also skips a listener that an earlier listener removed during this same
    // notification.
    for (IInstanceSaveListener *l : listeners)
        if (SaveListeners.contains(l))
            l->InstanceSaved(IdInstance);
}

// ---- base-type exchange ----

void Tdm::withClassFailuresLogged(const std::function<void()> &call)
{
    // Only ComError is caught here; any other exception passes through untouched.
    try {
        call();
    } catch (const qv::com::ComError &e) {
        // The log line is "message | detail", or just the message when there is no detail.
        WriteDebugLog(QStringLiteral("COM"), e.detail().isEmpty() ? e.message() : e.message() + QStringLiteral(" | ") + e.detail());
        if (e.detail().isEmpty())
            throw;
        // The windows that show the failure show its message: the file and the reason go into it.
        throw qv::com::ComError(e.errorCode(), e.message() + QStringLiteral("\n\n") + e.detail());
    }
}

void Tdm::GetBaseTypeXML(int IdBaseType, QString &XML)
{
    // The switch is copied into the exchange before every call, because IsDebugMode reads the
    // command line each time it is called.
    m_typeControl->DebugMode = IsDebugMode();
    WriteDebugLog(QStringLiteral("Serialize"), QString::number(IdBaseType));
    withClassFailuresLogged([&] { m_typeControl->GetBaseTypeXML(IdBaseType, XML); });
    // The resulting XML is logged only when the call returned without throwing.
    WriteDebugLog(QStringLiteral("Serialize"), XML);
}

int Tdm::ApplyBaseTypeXML(const QString &XML)
{
    m_typeControl->DebugMode = IsDebugMode();
    WriteDebugLog(QStringLiteral("Process"), XML);
    int id = 0;
    // id stays 0 unless the controller returns; a failure propagates, so this function does not
    // return in that case.
    withClassFailuresLogged([&] { id = m_typeControl->ApplyBaseTypeXML(XML); });
    WriteDebugLog(QStringLiteral("Process"), QString::number(id));
    return id;
}

void Tdm::ExecBaseTypeAction(int IdBaseType, int Action, int IdBaseTypeGroup)
{
    m_typeControl->DebugMode = IsDebugMode();
    withClassFailuresLogged([&] { m_typeControl->ExecBaseTypeAction(IdBaseType, Action, IdBaseTypeGroup); });
}

void Tdm::CheckTypeControlError(qv::com::HRESULT Code)
{
    m_typeControl->CheckTypeControlError(Code);
}

// ---- caches ----

QString Tdm::connectionIdentity() const
{
    // Not connected gives an empty identity.
    if (!m_connection.connected())
        return {};
    const auto cs = qv::data::ConnectionString::parse(m_connection.connectionString());
    // The server is read from whichever of these connection-string keys is present.
    const QString server = cs.value({u"Data Source", u"Server", u"Address", u"Addr", u"Network Address", u"Host"});
    // The identity is "kind|server|database|user"; the server is trimmed and lower-cased, so "SRV1
    // " and "srv1" count as the same server, while the database and user names are compared
    // exactly.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(int(m_connection.serverKind()))
        .arg(server.trimmed().toLower(), m_connection.defaultDatabase(), m_connection.userName());
}

void Tdm::ConnectionOpened()
{
    const QString identity = connectionIdentity();
    // The first connect only records the identity; caches are dropped only when an earlier
    // identity exists and differs from the new one.
    if (!m_identity.isEmpty() && identity != m_identity)
        DropCaches();
    m_identity = identity;
}

void Tdm::DropCaches()
{
    // Only open sets in Browse state are closed, so a set with an edit or insert in progress keeps
    // its pending changes; only the module's direct children are visited.
    for (qv::data::DataSet *ds : findChildren<qv::data::DataSet *>(Qt::FindDirectChildrenOnly))
        if (ds->active() && ds->state() == qv::data::DataSetState::Browse)
            ds->close();
    // Resetting the pointer makes the next GetConverterSettings read the settings again.
    ConverterSettings.reset();
    LImages.Clear();
    IconIds.clear();
    // Registered drop functions run in the order they were registered.
    for (const auto &drop : m_caches)
        drop();
}

void Tdm::AddCache(std::function<void()> Drop)
{
    // There is no way to remove a registered function; each one stays for the module's lifetime.
    m_caches.push_back(std::move(Drop));
}
