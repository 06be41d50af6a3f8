/*
 * Copies a page template row and, through recursion, the containers and slots under it. Each
 * source row is read through a read-only query, and each new row is written through a stored
 * procedure. CopyPageTemplate reads the template and opens a transaction, then copies the root
 * container with CopyContainerTemplate. That method copies or shares each slot through
 * CopySlotTemplate, copies its child containers through recursion, and links every copy with the
 * relation procedures; only then is the page inserted and the transaction committed. The ten data
 * sets are built once and reused at every depth, so each read closes its query before reopening
 * it.
 */
#include "shell/datamodule/tpagetemplatecopy.h"

#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/storedproc.h"

#include <QList>

using qv::data::FieldType;
using qv::data::ParameterDirection;

namespace {

// Builds a read-only query with one integer parameter named param, which sql must reference as
// ":param". The new object belongs to the caller; the destructor deletes all of them.
qv::data::Query *pageCopyQuery(qv::data::Connection &connection, const QString &sql, const QString &param)
{
    auto *q = new qv::data::Query;
    q->setConnection(&connection);
    q->setReadOnly(true);
    q->setSql({sql});
    q->parameters().paramByName(param)->setDataType(FieldType::Integer);
    return q;
}

// A procedure whose parameters all start as Null, @Action as 0 (insert).
qv::data::StoredProc *pageCopyProc(qv::data::Connection &connection, const QString &name,
                                   const QList<std::pair<QString, FieldType>> &params, const QString &output = {})
{
    auto *p = new qv::data::StoredProc;
    p->setConnection(&connection);
    p->setProcedureName(name);
    // The return value is added first, so it stays ahead of the listed parameters, and @Action is
    // added last.
    p->parameters().add(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParameterDirection::ReturnValue);
    for (const auto &[param, type] : params) {
        // A string parameter ending in "Desc" and @FilePrefix get 250 characters, and every other
        // string gets 100. Non-strings get 0. For example, @TemplateDesc gets 250, @SlotName gets
        // 100 and @Presentation (Memo) gets 0.
        const int size = type == FieldType::String ? (param.endsWith(u"Desc") || param == u"@FilePrefix" ? 250 : 100) : 0;
        // Only the parameter named by output is InputOutput, so the new row's id can be read back
        // after execProc. With the default empty output, such as for the relation procedures, no
        // parameter is InputOutput.
        auto *added = p->parameters().add(param, type,
                                          param == output ? ParameterDirection::InputOutput : ParameterDirection::Input,
                                          size);
        added->setValue(qv::nullVariant());
    }
    p->parameters().add(QStringLiteral("@Action"), FieldType::SmallInt)->setValue(0);
    return p;
}

// Reads the field from the current row; the field must exist in the data set.
QVariant pageCopyValue(const qv::data::DataSet &ds, QStringView field)
{
    return ds.fieldByName(field)->value();
}

QString pageCopyText(const qv::data::DataSet &ds, QStringView field)
{
    const QVariant v = pageCopyValue(ds, field);
    // Null and empty values both give an empty string, so callers can run contains on the result
    // without a null test.
    return qv::isNullOrEmpty(v) ? QString() : v.toString();
}

// The ids in column of the rows of a container's list query; the query is closed again.
QList<int> pageCopyIds(qv::data::Query *query, int IdContainer, QStringView column)
{
    QList<int> ids;
    // Closing first lets the query be reopened for another container even when an earlier call
    // left it open.
    query->close();
    query->parameters().paramByName(u"IdContainer")->setValue(IdContainer);
    query->open();
    // An empty result gives an empty list, so the loops in CopyContainerTemplate then do nothing.
    for (query->first(); !query->eof(); query->next())
        ids << pageCopyValue(*query, column).toInt();
    // Closed again so that a recursive call can reuse the same query object.
    query->close();
    return ids;
}

void pageCopySet(qv::data::StoredProc *proc, QStringView param, const QVariant &value)
{
    // The named parameter must exist on the procedure.
    proc->parameters().paramByName(param)->setValue(value);
}

} // namespace

TPageTemplateCopy::TPageTemplateCopy(qv::data::Connection &connection) : m_connection(connection)
{
    const FieldType I = FieldType::Integer;
    const FieldType S = FieldType::String;
    const FieldType M = FieldType::Memo;
    // Each query and procedure here mirrors one view or stored procedure; the parameter names must
    // match those that CopyPageTemplate and the copy methods set.
    spPage = pageCopyQuery(connection, QStringLiteral("SELECT * FROM vw_APP_PG_PagesTemplates WHERE IdTemplate = :IdPage"),
                           QStringLiteral("IdPage"));
    spNewPage = pageCopyProc(connection, QStringLiteral("sp_PG_PagesTemplates"),
                             {{QStringLiteral("@IdTemplate"), I},
                              {QStringLiteral("@IdContainer"), I},
                              {QStringLiteral("@TemplateName"), S},
                              {QStringLiteral("@TemplateDesc"), S},
                              {QStringLiteral("@TemplateAlias"), S},
                              {QStringLiteral("@TemplateExtAlias"), S},
                              {QStringLiteral("@FilePrefix"), S},
                              {QStringLiteral("@FileName"), S},
                              {QStringLiteral("@Priority"), I},
                              {QStringLiteral("@Enabled"), FieldType::Boolean}},
                             QStringLiteral("@IdTemplate"));
    // Set once here and never changed, so every copy is disabled. @TemplateDesc,
    // @TemplateExtAlias, @FilePrefix and @FileName are never set, so they keep the Null that
    // pageCopyProc gave them.
    pageCopySet(spNewPage, u"@Enabled", false);
    spCont = pageCopyQuery(connection, QStringLiteral("SELECT * FROM vw_APP_PG_Containers WHERE IdContainer = :IdContainer"),
                           QStringLiteral("IdContainer"));
    spNewCont = pageCopyProc(connection, QStringLiteral("sp_PG_Containers"),
                             {{QStringLiteral("@IdContainer"), I},
                              {QStringLiteral("@ContainerName"), S},
                              {QStringLiteral("@ContainerDesc"), S},
                              {QStringLiteral("@ContainerAlias"), S},
                              {QStringLiteral("@Presentation"), M}},
                             QStringLiteral("@IdContainer"));
    // Selects only the two id columns; pageCopyIds reads IdContainerChild from them.
    spContChild = pageCopyQuery(
        connection,
        QStringLiteral("SELECT IdContainer, IdContainerChild FROM vw_APP_PG_ContainerRelations WHERE idContainer = :IdContainer"),
        QStringLiteral("IdContainer"));
    spNewContChild = pageCopyProc(connection, QStringLiteral("sp_PG_ContainerRelations"),
                                  {{QStringLiteral("@IdContainer"), I}, {QStringLiteral("@IdContainerChild"), I}});
    spSlotChild = pageCopyQuery(
        connection, QStringLiteral("SELECT IdContainer, IdSlot FROM vw_APP_PG_ContainersSlots WHERE idContainer = :IdContainer"),
        QStringLiteral("IdContainer"));
    spNewSlotChild = pageCopyProc(connection, QStringLiteral("sp_PG_ContainersSlots"),
                                  {{QStringLiteral("@IdContainer"), I}, {QStringLiteral("@IdSlot"), I}});
    spSlot = pageCopyQuery(connection, QStringLiteral("SELECT * FROM vw_APP_PG_Slots WHERE IdSlot = :IdSlot"),
                           QStringLiteral("IdSlot"));
    spNewSlot = pageCopyProc(connection, QStringLiteral("sp_PG_Slots"),
                             {{QStringLiteral("@IdSlot"), I},
                              {QStringLiteral("@IdBaseMethod"), I},
                              {QStringLiteral("@SlotName"), S},
                              {QStringLiteral("@SlotDesc"), S},
                              {QStringLiteral("@SlotAlias"), S},
                              {QStringLiteral("@Presentation"), M}},
                             QStringLiteral("@IdSlot"));
}

// Deletes the ten objects the constructor created. Copying is deleted in the class, so no two
// instances delete the same pointers.
TPageTemplateCopy::~TPageTemplateCopy()
{
    delete spPage;
    delete spNewPage;
    delete spCont;
    delete spNewCont;
    delete spContChild;
    delete spNewContChild;
    delete spSlotChild;
    delete spNewSlotChild;
    delete spSlot;
    delete spNewSlot;
}

QString TPageTemplateCopy::fill(const QString &text) const
{
    QString result = text;
    // The name marker is replaced first and then the alias marker, each at every occurrence. With
    // name "Orders" and alias "ord", the text "<INPUT_NAME> (<INPUT_ALIAS>)" becomes "Orders
    // (ord)".
    result.replace(QLatin1String(NameMarker), m_newName, Qt::CaseSensitive);
    result.replace(QLatin1String(AliasMarker), m_newAlias, Qt::CaseSensitive);
    return result;
}

QString TPageTemplateCopy::fillName(const QString &name) const
{
    // Copies first, because QString::replace works in place and the argument is const.
    return QString(name).replace(QLatin1String(NameMarker), m_newName, Qt::CaseSensitive);
}

QString TPageTemplateCopy::fillAlias(const QString &alias) const
{
    return QString(alias).replace(QLatin1String(AliasMarker), m_newAlias, Qt::CaseSensitive);
}

QVariant TPageTemplateCopy::fillPresentation(const QVariant &presentation) const
{
    // An empty presentation also becomes Null rather than an empty string.
    return qv::isNullOrEmpty(presentation) ? qv::nullVariant() : QVariant(fill(presentation.toString()));
}

void TPageTemplateCopy::closeAll()
{
    // Only the queries are closed; the procedures are run with execProc and are never opened.
    spPage->close();
    spCont->close();
    spSlot->close();
    spContChild->close();
    spSlotChild->close();
}

int TPageTemplateCopy::CopyPageTemplate(int IdTemplate, const QString &NewName, const QString &NewAlias)
{
    // Stored before anything else, because the fill helpers read these members throughout the
    // recursion.
    m_newName = NewName;
    m_newAlias = NewAlias;
    int result = 0;
    try {
        spPage->parameters().paramByName(u"IdPage")->setValue(IdTemplate);
        // The template is opened before beginTrans, so a failed read happens outside any
        // transaction; the catch block tests inTransaction for this case.
        spPage->open();
        m_connection.beginTrans();
        // @IdTemplate is InputOutput and still holds the id returned by the previous copy;
        // resetting it to Null keeps that id from being sent in again.
        pageCopySet(spNewPage, u"@IdTemplate", qv::nullVariant());
        const QString name = pageCopyText(*spPage, u"TemplateName");
        // A name holding the marker is filled; otherwise the whole new name replaces it. With
        // NewName "Orders", "Card <INPUT_NAME>" becomes "Card Orders", while "Card" becomes
        // "Orders".
        pageCopySet(spNewPage, u"@TemplateName",
                    name.contains(QLatin1String(NameMarker), Qt::CaseSensitive) ? fillName(name) : NewName);
        const QString alias = pageCopyText(*spPage, u"TemplateAlias");
        pageCopySet(spNewPage, u"@TemplateAlias",
                    alias.contains(QLatin1String(AliasMarker), Qt::CaseSensitive) ? fillAlias(alias) : NewAlias);
        const QVariant priority = pageCopyValue(*spPage, u"Priority");
        // An empty priority is sent as Null.
        pageCopySet(spNewPage, u"@Priority", qv::isNullOrEmpty(priority) ? qv::nullVariant() : priority);
        const QVariant root = pageCopyValue(*spPage, u"IdContainer");
        // A Null root id becomes 0, and CopyContainerTemplate answers 0 with Null, so the page
        // then has no container. The page parameters set above keep their values during this
        // recursion, because it uses only the container and slot data sets. spPage also stays open
        // during the recursion.
        pageCopySet(spNewPage, u"@IdContainer", CopyContainerTemplate(qv::isNullOrEmpty(root) ? 0 : root.toInt()));
        spNewPage->execProc();
        // Read from the InputOutput parameter that the procedure filled.
        result = spNewPage->parameters().paramByName(u"@IdTemplate")->value().toInt();
        m_connection.commitTrans();
    } catch (...) {
        try {
            // The transaction may not have started yet, for example when opening spPage failed.
            if (m_connection.inTransaction())
                m_connection.rollbackTrans();
        } catch (...) {
            // The original failure matters to the caller, not that the rollback found nothing to undo.
        }
        // The copy methods can throw with their queries still open, so this path also closes
        // everything.
        closeAll();
        // A bare throw passes on the original exception object unchanged.
        throw;
    }
    closeAll();
    return result;
}

QVariant TPageTemplateCopy::CopyContainerTemplate(int IdContainer)
{
    // Zero is what CopyPageTemplate passes for a template without a root container.
    if (IdContainer < 1)
        return qv::nullVariant();
    spCont->close();
    spCont->parameters().paramByName(u"IdContainer")->setValue(IdContainer);
    spCont->open();
    const QString alias = pageCopyText(*spCont, u"ContainerAlias");
    // The test uses the marker without its closing ">", while fillAlias replaces only the full
    // marker. An alias "x<INPUT_ALIAS" is therefore copied but keeps its text.
    if (!alias.contains(QLatin1String("<INPUT_ALIAS"), Qt::CaseSensitive)) {
        // Shared: reused with its tree as it stands.
        spCont->close();
        return IdContainer;
    }
    // Reset because this InputOutput parameter still holds the id returned by the previous
    // container copy.
    pageCopySet(spNewCont, u"@IdContainer", qv::nullVariant());
    pageCopySet(spNewCont, u"@ContainerName", fillName(pageCopyText(*spCont, u"ContainerName")));
    pageCopySet(spNewCont, u"@ContainerAlias", fillAlias(alias));
    pageCopySet(spNewCont, u"@Presentation", fillPresentation(pageCopyValue(*spCont, u"Presentation")));
    // Closed before the procedure runs and before the recursion below reopens spCont.
    spCont->close();
    spNewCont->execProc();
    const int result = spNewCont->parameters().paramByName(u"@IdContainer")->value().toInt();

    // Both lists are read whole before any recursion, which reuses the queries.
    const QList<int> slotIds = pageCopyIds(spSlotChild, IdContainer, u"IdSlot");
    for (int slot : slotIds) {
        const int copied = CopySlotTemplate(slot);
        // The link parameters are set after CopySlotTemplate returns. A shared slot is linked
        // under its own id.
        pageCopySet(spNewSlotChild, u"@IdContainer", result);
        pageCopySet(spNewSlotChild, u"@IdSlot", copied);
        spNewSlotChild->execProc();
    }

    const QList<int> childIds = pageCopyIds(spContChild, IdContainer, u"IdContainerChild");
    for (int child : childIds) {
        const QVariant copied = CopyContainerTemplate(child);
        // These parameters must be set after the recursive call returns, because that call runs
        // spNewContChild for its own children and overwrites them.
        pageCopySet(spNewContChild, u"@IdContainerChild", copied);
        pageCopySet(spNewContChild, u"@IdContainer", result);
        spNewContChild->execProc();
    }
    return result;
}

int TPageTemplateCopy::CopySlotTemplate(int IdSlot)
{
    spSlot->close();
    spSlot->parameters().paramByName(u"IdSlot")->setValue(IdSlot);
    spSlot->open();
    // Defaults to the source id, so a shared slot is linked as it stands.
    int result = IdSlot;
    const QString alias = pageCopyText(*spSlot, u"SlotAlias");
    if (alias.contains(QLatin1String("<INPUT_ALIAS"), Qt::CaseSensitive)) {
        pageCopySet(spNewSlot, u"@IdSlot", qv::nullVariant());
        const QVariant method = pageCopyValue(*spSlot, u"IdBaseMethod");
        // A Null base method is sent as 0 rather than Null.
        pageCopySet(spNewSlot, u"@IdBaseMethod", qv::isNullOrEmpty(method) ? 0 : method.toInt());
        pageCopySet(spNewSlot, u"@SlotName", fillName(pageCopyText(*spSlot, u"SlotName")));
        pageCopySet(spNewSlot, u"@SlotAlias", fillAlias(alias));
        pageCopySet(spNewSlot, u"@Presentation", fillPresentation(pageCopyValue(*spSlot, u"Presentation")));
        spSlot->close();
        spNewSlot->execProc();
        result = spNewSlot->parameters().paramByName(u"@IdSlot")->value().toInt();
    }
    spSlot->close();
    return result;
}
