/*
 * Answers questions about base types, attributes and instances with read-only queries on one
 * connection, and offers small XML helpers. Five queries serve as whole-view caches: ensureOpen
 * opens each one on first use, locate searches it, and it stays open until DropCaches. The other
 * queries take a parameter per call and follow an open, read, close pattern; a guard closes them
 * even when reading throws. Attribute objects and alias mappings are built from the current row of
 * the cached attribute views, so each lookup moves that row. An attribute's value comes from a
 * helper query whose SQL names the store view that vw_MD_DefaultDataStoreList lists for the
 * attribute.
 */
#include "shell/datamodule/tmetadatalookups.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/data/drivers/resultdescriber.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/data/adoutils.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/xml/xmlhelpers.h"
#include <QCoreApplication>

using qv::data::LocateOption;
using qv::data::Query;

namespace {

// Every query made here is read-only and runs on the connection passed to the constructor; the SQL
// is given as a list of lines.
void prepare(Query &query, qv::data::Connection &connection, const QStringList &sql)
{
    query.setConnection(&connection);
    query.setReadOnly(true);
    query.setSql(sql);
}

// Opens the query only when it is inactive. A cached view is therefore read once, and later calls
// search the rows already loaded until DropCaches closes it.
void ensureOpen(Query &query)
{
    if (!query.active())
        query.open();
}

// The field must be one of the query's result columns; the value comes from the current row.
QVariant valueOf(const Query &query, QStringView field)
{
    return query.fieldByName(field)->value();
}

// Null and empty values both give 0. For example, Null gives 0, "" gives 0 and 42 gives 42.
int intOf(const QVariant &value)
{
    return qv::isNullOrEmpty(value) ? 0 : value.toInt();
}

// Null and empty values both give an empty QString, so callers never need to test for Null
// themselves.
QString textOf(const QVariant &value)
{
    return qv::isNullOrEmpty(value) ? QString() : value.toString();
}

} // namespace

TMetadataLookups::TMetadataLookups(qv::data::Connection &connection) : m_connection(connection)
{
    // IsGraphic is 1 only when a 'graphic' property with the value 'True' exists. IsRVF is 1 when
    // the attribute has any RVF_STYLE_ALIAS property, whatever its value.
    prepare(spBaseInfo, connection,
            {QStringLiteral("SELECT a.*, bt.BaseTypeAlias,"),
             QStringLiteral("(CASE WHEN g.IdBaseAttrib IS NOT NULL THEN 1 ELSE 0 END) AS IsGraphic,"),
             QStringLiteral("(CASE WHEN r.IdBaseAttrib IS NOT NULL THEN 1 ELSE 0 END) AS IsRVF"),
             QStringLiteral("FROM vw_MD_BaseAttribs a"),
             QStringLiteral("JOIN vw_MD_BaseTypes bt ON bt.IdBaseType = a.IdBaseType"),
             QStringLiteral("LEFT JOIN vw_MD_BaseAttribsProps g ON g.IdBaseAttrib = a.IdBaseAttrib and "
                            "g.PropertyAlias = 'graphic' and g.PropertyValue = 'True'"),
             QStringLiteral("LEFT JOIN vw_MD_BaseAttribsProps r ON r.IdBaseAttrib = a.IdBaseAttrib and "
                            "r.PropertyAlias = 'RVF_STYLE_ALIAS'")});
    // The LEFT JOIN leaves IdBaseTypeRoot Null for attributes missing from vw_APP_BTforDABrowse;
    // intOf turns that Null into the 0 that means no browse root.
    prepare(spDerivedInfo, connection,
            {QStringLiteral("SELECT d.IdDerivedAttrib, d.IdBaseTypeDerived, d.IdRelationType, d.IdBaseMethod, "
                            "d.DerivedAttribName, d.DerivedAttribDescript, d.DerivedAttribAlias,"),
             QStringLiteral("t.BaseTypeAlias AS BaseTypeDerivedAlias, b.IdBaseTypeRoot, bt.BaseTypeAlias, d.IdBaseType, "
                            "RelationPower"),
             QStringLiteral("FROM vw_MD_DerivedAttribs d"),
             QStringLiteral("JOIN vw_MD_BaseTypes bt ON bt.IdBaseType = d.IdBaseType"),
             QStringLiteral("JOIN vw_MD_BaseTypes t ON t.IdBaseType = d.IdBaseTypeDerived"),
             QStringLiteral("LEFT JOIN vw_APP_BTforDABrowse b ON b.IdDerivedAttrib = d.IdDerivedAttrib")});
    prepare(spGraphicStore, connection,
            {QStringLiteral("SELECT IdBaseAttrib, BaseAttribAlias, DataViewName "),
             QStringLiteral("FROM vw_MD_DefaultDataStoreList ")});
    prepare(spBTIcons, connection, {QStringLiteral("SELECT * FROM vw_APP_BaseTypeView")});
    prepare(stat, connection, {QStringLiteral("SELECT * FROM vw_APP_InstanceStatus ORDER BY InstanceStatus")});
    prepare(spTypeAlias, connection,
            {QStringLiteral("SELECT BaseTypeAlias, BaseTypeName FROM vw_MD_BaseTypes WHERE idBaseType = :idBaseType")});
    // The parameter types of the per-call queries are set once here, so readOnce and GetModifyInfo
    // only need to assign values.
    spTypeAlias.parameters().paramByName(u"idBaseType")->setDataType(qv::data::FieldType::Integer);
    prepare(spTypeID, connection, {QStringLiteral("SELECT IdBaseType FROM vw_MD_BaseTypes WHERE BaseTypeAlias = :Alias")});
    spTypeID.parameters().paramByName(u"Alias")->setDataType(qv::data::FieldType::String);
    spTypeID.parameters().paramByName(u"Alias")->setSize(100);
    prepare(spTypeID2, connection,
            {QStringLiteral("SELECT IdBaseType FROM vw_MD_Instances WHERE IdInstance = :IdInstance")});
    spTypeID2.parameters().paramByName(u"IdInstance")->setDataType(qv::data::FieldType::Integer);
    prepare(spGetName, connection,
            {QStringLiteral("SELECT InstanceName, LastUser, LastModified, Created, VersionNumber, GeneratorStatusName"),
             QStringLiteral("FROM vw_APP_InterfaceInstances WHERE idInstance = :idInstance")});
    spGetName.parameters().paramByName(u"idInstance")->setDataType(qv::data::FieldType::Integer);
    prepare(spSign, connection,
            {QStringLiteral("select  DigitalSign from vw_MD_DigitalSign  where IdInstance = :IdInstance")});
    spSign.parameters().paramByName(u"IdInstance")->setDataType(qv::data::FieldType::Integer);
}

TMetadataLookups::~TMetadataLookups() = default;

// The query is closed before the value is assigned so that open runs again with the new parameter,
// even if an earlier call left it active. No row gives Null.
QVariant TMetadataLookups::readOnce(Query &query, const QString &param, const QVariant &value, QStringView field)
{
    query.close();
    query.parameters().paramByName(param)->setValue(value);
    query.open();
    // The guard closes the query when the function leaves, even if valueOf throws. The returned
    // QVariant is built before the destructor runs, so it does not depend on the open data set.
    struct Close {
        Query &query;
        ~Close() { query.close(); }
    } close{query};
    return query.isEmpty() ? qv::nullVariant() : valueOf(query, field);
}

void TMetadataLookups::DropCaches()
{
    // Only the five cached views are closed here; the per-call queries are already closed after
    // each use.
    for (Query *query : {&spBaseInfo, &spDerivedInfo, &spGraphicStore, &spBTIcons, &stat})
        query->close();
}

// ---- attribute objects

std::unique_ptr<TBaseAttrib> TMetadataLookups::baseAttribFromRow()
{
    // The row's IdBaseType is passed as the second argument, and a Null variant is passed where
    // the data type would go. AllowNull uses QVariant::toBool, so a Null value gives false.
    auto attrib = std::make_unique<TBaseAttrib>(
        intOf(valueOf(spBaseInfo, u"IdBaseAttrib")), intOf(valueOf(spBaseInfo, u"IdBaseType")),
        textOf(valueOf(spBaseInfo, u"BaseAttribName")), textOf(valueOf(spBaseInfo, u"BaseAttribDescript")),
        valueOf(spBaseInfo, u"AllowNull").toBool(), textOf(valueOf(spBaseInfo, u"BaseAttribAlias")), qv::nullVariant());
    attrib->IsGraphic = intOf(valueOf(spBaseInfo, u"IsGraphic")) != 0;
    attrib->IsRVF = intOf(valueOf(spBaseInfo, u"IsRVF")) != 0;
    return attrib;
}

std::unique_ptr<TBaseAttrib> TMetadataLookups::GetBaseAttribByAlias(const QString &Alias)
{
    ensureOpen(spBaseInfo);
    // locate lands on the first matching row, and that row stays current for baseAttribFromRow.
    if (!spBaseInfo.locate(QStringLiteral("BaseAttribAlias"), Alias, LocateOption::CaseInsensitive))
        return nullptr;
    return baseAttribFromRow();
}

std::unique_ptr<TBaseAttrib> TMetadataLookups::GetBaseAttribById(int IdBaseAttrib)
{
    ensureOpen(spBaseInfo);
    if (!spBaseInfo.locate(QStringLiteral("IdBaseAttrib"), IdBaseAttrib))
        return nullptr;
    return baseAttribFromRow();
}

std::unique_ptr<TDerivedAttrib> TMetadataLookups::derivedAttribFromRow()
{
    auto attrib = std::make_unique<TDerivedAttrib>(
        intOf(valueOf(spDerivedInfo, u"IdDerivedAttrib")), intOf(valueOf(spDerivedInfo, u"IdRelationType")),
        intOf(valueOf(spDerivedInfo, u"IdBaseTypeDerived")), intOf(valueOf(spDerivedInfo, u"IdBaseMethod")),
        textOf(valueOf(spDerivedInfo, u"DerivedAttribName")), textOf(valueOf(spDerivedInfo, u"DerivedAttribDescript")),
        textOf(valueOf(spDerivedInfo, u"DerivedAttribAlias")), textOf(valueOf(spDerivedInfo, u"BaseTypeDerivedAlias")),
        intOf(valueOf(spDerivedInfo, u"IdBaseTypeRoot")));
    // RelationPower is converted with toBool, so any nonzero number gives true and Null gives
    // false.
    attrib->RelationPower = valueOf(spDerivedInfo, u"RelationPower").toBool();
    return attrib;
}

std::unique_ptr<TDerivedAttrib> TMetadataLookups::GetDerivedAttribById(int IdDerivedAttrib)
{
    ensureOpen(spDerivedInfo);
    if (!spDerivedInfo.locate(QStringLiteral("IdDerivedAttrib"), IdDerivedAttrib))
        return nullptr;
    return derivedAttribFromRow();
}

std::unique_ptr<TDerivedAttrib> TMetadataLookups::GetDerivedAttribByAlias(const QString &Alias)
{
    ensureOpen(spDerivedInfo);
    if (!spDerivedInfo.locate(QStringLiteral("DerivedAttribAlias"), Alias, LocateOption::CaseInsensitive))
        return nullptr;
    return derivedAttribFromRow();
}

// ---- related attributes

QString TMetadataLookups::GetDerivedAttribAlias(int IdDerivedAttrib)
{
    ensureOpen(spDerivedInfo);
    if (!spDerivedInfo.locate(QStringLiteral("IdDerivedAttrib"), IdDerivedAttrib))
        return {};
    return textOf(valueOf(spDerivedInfo, u"DerivedAttribAlias"));
}

int TMetadataLookups::GetDerivedAttribRootType(const QString &Alias)
{
    ensureOpen(spDerivedInfo);
    if (!spDerivedInfo.locate(QStringLiteral("DerivedAttribAlias"), Alias, LocateOption::CaseInsensitive))
        return 0;
    return intOf(valueOf(spDerivedInfo, u"IdBaseTypeRoot"));
}

// ---- alias mapping

void ReplaceAliasPrefix(const QString &Alias, const QString &OldPrefix, const QString &NewPrefix, QString &Result)
{
    // For example, Alias "DocTitle" with OldPrefix "doc" and NewPrefix "Card" gives "CardTitle".
    // "Do" with "doc" gives an empty text because the alias is shorter than the prefix. An empty
    // OldPrefix always matches and just puts NewPrefix in front.
    if (Alias.size() >= OldPrefix.size() &&
        QStringView(Alias).left(OldPrefix.size()).compare(OldPrefix, Qt::CaseInsensitive) == 0)
        Result = NewPrefix + Alias.mid(OldPrefix.size());
    else
        Result.clear();
}

// Both callers pass a cached view that shares its current row with the other lookups; every locate
// below moves it.
void TMetadataLookups::mapAlias(Query &attribs, const QString &aliasField, int IdBaseType, QString &Alias)
{
    ensureOpen(attribs);
    if (!attribs.locate(aliasField, Alias, LocateOption::CaseInsensitive)) {
        Alias.clear();
        return;
    }
    // The attribute already belongs to the requested type, so Alias stays as it is.
    if (intOf(valueOf(attribs, u"IdBaseType")) == IdBaseType)
        return;
    // The attribute's own type alias has to be read before the next locate replaces the current
    // row.
    const QString oldPrefix = textOf(valueOf(attribs, u"BaseTypeAlias"));
    // Any row of the target type is enough to read that type's alias. A type with no attributes in
    // the view therefore clears Alias.
    if (!attribs.locate(QStringLiteral("IdBaseType"), IdBaseType)) {
        Alias.clear();
        return;
    }
    const QString newPrefix = textOf(valueOf(attribs, u"BaseTypeAlias"));
    QString mapped;
    ReplaceAliasPrefix(Alias, oldPrefix, newPrefix, mapped);
    // The new alias is kept only if an attribute with it exists. A prefix that did not match has
    // already produced an empty text, which also clears Alias.
    if (!mapped.isEmpty() && !attribs.locate(aliasField, mapped, LocateOption::CaseInsensitive))
        mapped.clear();
    Alias = mapped;
}

void TMetadataLookups::MapBaseAttribAlias(int IdBaseType, QString &Alias)
{
    mapAlias(spBaseInfo, QStringLiteral("BaseAttribAlias"), IdBaseType, Alias);
}

void TMetadataLookups::MapDerivedAttribAlias(int IdBaseType, QString &Alias)
{
    mapAlias(spDerivedInfo, QStringLiteral("DerivedAttribAlias"), IdBaseType, Alias);
}

// ---- types and instances

QString TMetadataLookups::GetBaseTypeName(int IdBaseType)
{
    return textOf(readOnce(spTypeAlias, QStringLiteral("idBaseType"), IdBaseType, u"BaseTypeName"));
}

int TMetadataLookups::GetBaseTypeIdByAlias(const QString &Alias)
{
    return intOf(readOnce(spTypeID, QStringLiteral("Alias"), Alias, u"IdBaseType"));
}

int TMetadataLookups::GetInstanceBaseType(int IdInstance)
{
    return intOf(readOnce(spTypeID2, QStringLiteral("IdInstance"), IdInstance, u"IdBaseType"));
}

// For example, IdIconClosed 5 gives 5. Closed Null or 0 with Opened 7 gives 7. Both Null give 0,
// while a type with no row gives -1.
int TMetadataLookups::GetBaseTypeIcon(int IdBaseType)
{
    ensureOpen(spBTIcons);
    if (!spBTIcons.locate(QStringLiteral("IdBaseType"), IdBaseType))
        return -1;
    const int closed = intOf(valueOf(spBTIcons, u"IdIconClosed"));
    return closed > 0 ? closed : intOf(valueOf(spBTIcons, u"IdIconOpened"));
}

void TMetadataLookups::GetModifyInfo(int IdInstance, TModifyInfo &Info, QString &InstanceName)
{
    // This is the same open, read, close pattern as readOnce, but it reads six fields from one
    // row.
    spGetName.close();
    spGetName.parameters().paramByName(u"idInstance")->setValue(IdInstance);
    spGetName.open();
    struct Close {
        Query &query;
        ~Close() { query.close(); }
    } close{spGetName};
    const bool found = !spGetName.isEmpty();
    // When there is no row, every field reads as Null, so the outputs fall back to empty texts,
    // invalid QDateTime values and 0.
    auto value = [&](QStringView field) { return found ? valueOf(spGetName, field) : qv::nullVariant(); };
    InstanceName = textOf(value(u"InstanceName"));
    Info.LastUser = textOf(value(u"LastUser"));
    Info.Created = qv::isNullOrEmpty(value(u"Created")) ? QDateTime() : value(u"Created").toDateTime();
    Info.LastModified = qv::isNullOrEmpty(value(u"LastModified")) ? QDateTime() : value(u"LastModified").toDateTime();
    Info.VersionNumber = intOf(value(u"VersionNumber"));
    Info.GeneratorStatusName = textOf(value(u"GeneratorStatusName"));
}

// Runs the whole modify-info query and keeps only the name.
QString TMetadataLookups::GetInstanceName(int IdInstance)
{
    TModifyInfo info;
    QString name;
    GetModifyInfo(IdInstance, info, name);
    return name;
}

QString TMetadataLookups::GetStatusName(int Status)
{
    ensureOpen(stat);
    if (!stat.locate(QStringLiteral("InstanceStatus"), Status))
        return {};
    return textOf(valueOf(stat, u"StatusName"));
}

bool TMetadataLookups::HasDigitalSign(int IdInstance)
{
    // Ids of 0 or below return before the query runs.
    if (IdInstance <= 0)
        return false;
    // An empty signature counts as no signature because isNullOrEmpty treats it like Null.
    return !qv::isNullOrEmpty(readOnce(spSign, QStringLiteral("IdInstance"), IdInstance, u"DigitalSign"));
}

void TMetadataLookups::GetAttributeValueText(int IdInstance, const QString &AttribAlias, QString &Text)
{
    // The comparison is case-sensitive, so "instancename" is looked up as an ordinary attribute
    // through the store list.
    if (AttribAlias == QLatin1String("InstanceName")) {
        Text = GetInstanceName(IdInstance);
        return;
    }
    // The text is cleared first because readAttributeValue calls take only when a value row exists
    // or the query fails; an unknown alias leaves the cleared text in place.
    Text.clear();
    readAttributeValue(IdInstance, AttribAlias, [&Text](const qv::data::Field *field) { Text = field ? field->asString() : QString(); });
}

void TMetadataLookups::GetAttributeValueBytes(int IdInstance, const QString &AttribAlias, QByteArray &Bytes)
{
    if (AttribAlias == QLatin1String("InstanceName")) {
        Bytes = GetInstanceName(IdInstance).toUtf8();
        return;
    }
    Bytes.clear();
    readAttributeValue(IdInstance, AttribAlias, [&Bytes](const qv::data::Field *field) { Bytes = field ? field->asBytes() : QByteArray(); });
}

void TMetadataLookups::readAttributeValue(int IdInstance, const QString &AttribAlias,
                                          const std::function<void(const qv::data::Field *)> &take)
{
    // This lookup and its locate run outside the try block, so their database errors reach the
    // caller and show no error box.
    ensureOpen(spGraphicStore);
    if (!spGraphicStore.locate(QStringLiteral("BaseAttribAlias"), AttribAlias, LocateOption::CaseInsensitive))
        return;
    const QString view = textOf(valueOf(spGraphicStore, u"DataViewName"));
    // The alias as stored: the server compares it in its own way (PostgreSQL with letter case).
    const QString storedAlias = textOf(valueOf(spGraphicStore, u"BaseAttribAlias"));
    try {
        // The alias and the id go as parameters, never into the text; only the store view's name, read
        // from the metadata, is part of the statement.
        const std::unique_ptr<Query> query = CreateHelperQuery(&m_connection, true);
        // A text attribute whose value the rich-text converter made (HTML, CSS) keeps the text the client
        // edits beside it: that one is the value here, as the card itself loads it.
        const bool text = view.compare(QLatin1String("vw_MD_DStoreText"), Qt::CaseInsensitive) == 0;
        query->setSqlText(
            (text ? QStringLiteral("SELECT coalesce(r.RvfText, i.AttribValue) AS AttribValue FROM vw_MD_BaseAttribs a "
                                   "JOIN vw_MD_DStoreText i ON a.IdBaseAttrib = i.IdBaseAttrib "
                                   "LEFT JOIN vw_MD_DStoreRvf r ON r.IdInstance = i.IdInstance AND "
                                   "r.IdBaseAttrib = i.IdBaseAttrib ")
                  : QStringLiteral("SELECT i.AttribValue FROM vw_MD_BaseAttribs a JOIN ") + view +
                        QStringLiteral(" i ON a.IdBaseAttrib = i.IdBaseAttrib ")) +
            QStringLiteral("WHERE a.BaseAttribAlias = :BaseAttribAlias AND i.IdInstance = :IdInstance"));
        query->parameters().paramByName(u"BaseAttribAlias")->setDataType(qv::data::FieldType::String);
        query->parameters().paramByName(u"BaseAttribAlias")->setValue(storedAlias);
        query->parameters().paramByName(u"IdInstance")->setDataType(qv::data::FieldType::Integer);
        query->parameters().paramByName(u"IdInstance")->setValue(IdInstance);
        query->open();
        // An empty result does not call take, so the caller's cleared value remains as the answer.
        if (!query->isEmpty())
            take(query->fieldByName(u"AttribValue"));
        query->close();
    } catch (const std::exception &e) {
        // take gets null first so the output is left empty before the error box appears.
        take(nullptr);
        // Messages of the platform's own exception type are shown as they are; any other exception
        // shows its what() text decoded as UTF-8.
        const auto *own = dynamic_cast<const qv::Exception *>(&e);
        ShowError(QCoreApplication::translate("tmetadatalookups", "Ошибка при получении значения атрибута ") + AttribAlias + QStringLiteral(":\r") +
                  (own ? own->message() : QString::fromUtf8(e.what())));
    }
}

void TMetadataLookups::GetSQLFieldNames(const QString &SQL, QStringList &Names)
{
    Names.clear();
    // A text of only whitespace gives no names without contacting the server.
    if (SQL.trimmed().isEmpty())
        return;
    try {
        // Any std::exception from describing the text is caught below, so this method never passes
        // that error to its caller.
        Names = qv::data::ResultDescriber::columnNames(m_connection, SQL);
    } catch (const std::exception &) {
        // A text the server cannot describe has no field names.
        Names.clear();
    }
}

// ---- XML services

bool TMetadataLookups::ValidateXMLText(const QString &Text, QPoint &Pos)
{
    qv::xml::XmlDocument XMLDoc;
    // A failed load whose parse error code is 0 still counts as well-formed.
    if (XMLDoc.loadXML(Text) || XMLDoc.parseError().errorCode == 0)
        return true;
    const qv::xml::XmlParseError &error = XMLDoc.parseError();
    // QPoint takes the column as x and the line as y.
    Pos = QPoint(error.linePos, error.line);
    // The code is printed as eight upper-case hex digits, so 255 appears as [0x000000FF]; the
    // reason and source text come before the line and column note.
    ShowWarning(error.reason + error.srcText + QCoreApplication::translate("tmetadatalookups", "\r\n(строка ") + QString::number(error.line) +
                    QCoreApplication::translate("tmetadatalookups", ", символ ") + QString::number(error.linePos) + u')',
                QCoreApplication::translate("tmetadatalookups", "Ошибка в документе [0x") +
                    QStringLiteral("%1").arg(static_cast<quint32>(error.errorCode), 8, 16, QLatin1Char('0')).toUpper() +
                    u']');
    return false;
}

void TMetadataLookups::ValueToXMLText(TBaseType Kind, const QVariant &Value, QString &Text)
{
    // The conversion rules are in TypedValueToText, which takes the value first and the kind
    // second.
    Text = TypedValueToText(Value, Kind);
}
