#pragma once

#include "platform/data/datasets/query.h"
#include "qel_common/basetypemodel/tbaseattrib.h"
#include "qel_common/basetypemodel/tderivedattrib.h"
#include "qel_common/data/basetype.h"
#include "shell/datamodule/tmodifyinfo.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace qv::data {
class Connection;
}

// The small facts the cards, lists, rich-text items and editors ask about base types, attributes and
// instances, answered from read-only data sets on the given connection, and the small XML services of
// the data module. The data module owns one and forwards to it.
//
// spBaseInfo, spDerivedInfo, spGraphicStore, spBTIcons and stat are opened at their first use and left
// open as caches of their views; whoever changes the metadata closes them so the next lookup reads them
// again. Lookups move their current row. The other queries are opened and closed within one call.
// Database errors of the lookups reach the caller, except where a method says otherwise.
class TMetadataLookups {
public:
    explicit TMetadataLookups(qv::data::Connection &connection);
    ~TMetadataLookups();
    TMetadataLookups(const TMetadataLookups &) = delete;
    TMetadataLookups &operator=(const TMetadataLookups &) = delete;

    // Closes the data sets kept open, so that the next lookups read their views again.
    void DropCaches();

    // ---- attribute objects: made from the attribute's row, or none when there is none
    // Base attributes (the alias in any case). The object carries the row's IdBaseType in
    // IdBaseAttribType, its graphic and rich-text flags, and no data type.
    std::unique_ptr<TBaseAttrib> GetBaseAttribByAlias(const QString &Alias);
    std::unique_ptr<TBaseAttrib> GetBaseAttribById(int IdBaseAttrib);
    // Related attributes (the alias in any case), with their relation power and browse root (0: none).
    std::unique_ptr<TDerivedAttrib> GetDerivedAttribById(int IdDerivedAttrib);
    std::unique_ptr<TDerivedAttrib> GetDerivedAttribByAlias(const QString &Alias);

    // ---- related attributes
    // DerivedAttribAlias of the related attribute; empty when there is none.
    QString GetDerivedAttribAlias(int IdDerivedAttrib);
    // IdBaseTypeRoot of the related attribute with that alias (any case); 0 when none or Null.
    int GetDerivedAttribRootType(const QString &Alias);

    // ---- alias mapping (attribute aliases begin with their base type's alias)
    // Alias becomes the alias of the attribute of type IdBaseType with the same remainder: unchanged when
    // the attribute belongs to that type already, empty when the type has no such attribute or the alias
    // names no attribute.
    void MapBaseAttribAlias(int IdBaseType, QString &Alias);
    void MapDerivedAttribAlias(int IdBaseType, QString &Alias);

    // ---- types and instances
    // Empty / 0 when there is no row.
    QString GetBaseTypeName(int IdBaseType);
    int GetBaseTypeIdByAlias(const QString &Alias);
    int GetInstanceBaseType(int IdInstance);
    // IdIconClosed when above 0, else IdIconOpened; -1 when the type has no row in vw_APP_BaseTypeView.
    int GetBaseTypeIcon(int IdBaseType);
    // Texts empty and numbers 0 when there is no row.
    void GetModifyInfo(int IdInstance, TModifyInfo &Info, QString &InstanceName);
    QString GetInstanceName(int IdInstance);
    // StatusName of the generator status; empty when there is none.
    QString GetStatusName(int Status);
    // False for ids <= 0 (without a query) and for instances without a signature.
    bool HasDigitalSign(int IdInstance);

    // The stored value of one base attribute of an instance as text ("InstanceName": the instance's
    // name); empty when the attribute or the value does not exist. A failure of the value query shows
    // the error box "Ошибка при получении значения атрибута <alias>:" and leaves Text empty.
    void GetAttributeValueText(int IdInstance, const QString &AttribAlias, QString &Text);
    // The same value as its bytes (pictures and other binary values; "InstanceName" as UTF-8).
    void GetAttributeValueBytes(int IdInstance, const QString &AttribAlias, QByteArray &Bytes);
    // The names of the columns the SQL text returns, learnt without running it (a stored statement with
    // side effects is not executed); Names is empty for an empty text and when the server cannot
    // describe the text.
    void GetSQLFieldNames(const QString &SQL, QStringList &Names);

    // ---- XML services
    // True when the text is a well-formed document. Otherwise Pos gets the error's column (x) and line
    // (y), a warning box captioned "Ошибка в документе [0x<code>]" shows the reason, the line's text and
    // "(строка <line>, символ <column>)", and the result is false.
    bool ValidateXMLText(const QString &Text, QPoint &Pos);
    // The XML text of a value of the kind: Null gives ''; a decimal with '.', a date in ISO form with
    // milliseconds, a boolean "1"/"0", binary data in Base64, anything else its text.
    void ValueToXMLText(TBaseType Kind, const QVariant &Value, QString &Text);

    qv::data::Query spBaseInfo;
    qv::data::Query spDerivedInfo;
    qv::data::Query spGraphicStore;
    qv::data::Query spBTIcons;
    qv::data::Query stat;
    qv::data::Query spTypeAlias;
    qv::data::Query spTypeID;
    qv::data::Query spTypeID2;
    qv::data::Query spGetName;
    qv::data::Query spSign;

private:
    // Runs the value query of one attribute and hands take its field (none after a failure).
    void readAttributeValue(int IdInstance, const QString &AttribAlias,
                            const std::function<void(const qv::data::Field *)> &take);
    std::unique_ptr<TBaseAttrib> baseAttribFromRow();
    std::unique_ptr<TDerivedAttrib> derivedAttribFromRow();
    void mapAlias(qv::data::Query &attribs, const QString &aliasField, int IdBaseType, QString &Alias);
    // The first column of the per-call query's first row, Null without one; the query is closed after.
    QVariant readOnce(qv::data::Query &query, const QString &param, const QVariant &value, QStringView field);

    qv::data::Connection &m_connection;
};

// Result := NewPrefix + the rest of Alias when Alias begins with OldPrefix (letter case ignored);
// otherwise an empty text.
void ReplaceAliasPrefix(const QString &Alias, const QString &OldPrefix, const QString &NewPrefix, QString &Result);
