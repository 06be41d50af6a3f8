/*
 * Caches per-type card and list layouts read from vw_APP_InstanceCards, keyed by base type id or
 * alias. FindCardInfo scans the cache and, on a miss, runs the prepared spCard query and appends
 * the row through AddCardInfo. GetCardLayout and DropCardInfo build on FindCardInfo.
 * PreloadCardInfos filters a list of type ids down to those with a list, reading all uncached
 * types with one IN query. An index from FindCardInfo shifts when DropCardInfo erases an earlier
 * entry, so indices must not be kept across a drop.
 */
#include "shell/datamodule/tcardinfocache.h"

#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "qel_common/data/adoutils.h"
#include "qel_common/util/econverterror.h"
#include <QCoreApplication>

namespace {

// Shared by the single-type query and the preload query, so AddCardInfo finds the same field names
// in both.
const QString CardColumns = QStringLiteral(
    "SELECT IdBaseType, BaseTypeAlias, FormStyle, FormWidth, FormHeight, CardControls, PreviewCardControls, "
    "ListControls, ListQuery FROM vw_APP_InstanceCards");

// Gives empty text when the column is absent, the data set has no row, or the value is NULL;
// AddCardInfo relies on this to build an entry when the view has no row.
QString textOf(const qv::data::DataSet &query, QStringView name)
{
    const qv::data::Field *field = query.findField(name);
    return field && !query.isEmpty() && !field->isNull() ? field->asString() : QString();
}

// Same rules as textOf, giving 0 instead.
int integerOf(const qv::data::DataSet &query, QStringView name)
{
    const qv::data::Field *field = query.findField(name);
    return field && !query.isEmpty() && !field->isNull() ? field->asInteger() : 0;
}

// Surrounding spaces are allowed: " 42 " gives 42, while "4x" throws EConvertError quoting the
// text as given.
int idOf(const QString &text)
{
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(qv::formatMessage(QCoreApplication::translate("tcardinfocache", "'%s' не является целым числом"), {text}));
    return id;
}

} // namespace

TCardInfoCache::TCardInfoCache(qv::data::Connection &connection) : m_connection(connection)
{
    spCard.setConnection(&connection);
    spCard.setReadOnly(true);
    // A row matches by either alias or id; both key values are bound exactly as given.
    spCard.setSqlText(CardColumns + QStringLiteral(" WHERE BaseTypeAlias = :BaseTypeAlias or IdBaseType = :IdBaseType"));
    spCard.parameters().paramByName(u"BaseTypeAlias")->setDataType(qv::data::FieldType::String);
    spCard.parameters().paramByName(u"BaseTypeAlias")->setSize(100);
    spCard.parameters().paramByName(u"IdBaseType")->setDataType(qv::data::FieldType::Integer);
}

TCardInfoCache::~TCardInfoCache() = default;

int TCardInfoCache::FindCardInfo(const TIDRec &Key, bool Load)
{
    // A linear scan in insertion order; the first entry matching either rule wins.
    for (std::size_t i = 0; i < CardInfos.size(); ++i) {
        const TTypeCardInfo &info = *CardInfos[i];
        if ((!Key.BaseTypeAlias.isEmpty() && Key.BaseTypeAlias == info.BaseTypeAlias) ||
            (Key.IdBaseType > 0 && Key.IdBaseType == info.IdBaseType))
            return static_cast<int>(i);
    }
    if (!Load)
        return -1;
    spCard.parameters().paramByName(u"BaseTypeAlias")->setValue(Key.BaseTypeAlias);
    spCard.parameters().paramByName(u"IdBaseType")->setValue(Key.IdBaseType);
    // After open(), the Close guard closes the query on every exit, including when AddCardInfo
    // throws.
    spCard.open();
    struct Close {
        qv::data::Query &query;
        ~Close() { query.close(); }
    } close{spCard};
    // Read before AddCardInfo; an empty result still adds an entry, with id 0 and empty texts.
    const bool missing = spCard.isEmpty();
    const int index = AddCardInfo(spCard);
    // The placeholder takes the lookup key, so the next lookup with that key hits the cache; e.g.
    // key id 42 with no row stores IdBaseType 42 and empty layouts.
    if (missing) {
        CardInfos[static_cast<std::size_t>(index)]->IdBaseType = Key.IdBaseType;
        CardInfos[static_cast<std::size_t>(index)]->BaseTypeAlias = Key.BaseTypeAlias;
    }
    return index;
}

int TCardInfoCache::AddCardInfo(const qv::data::DataSet &Query)
{
    auto info = std::make_unique<TTypeCardInfo>();
    info->IdBaseType = integerOf(Query, u"IdBaseType");
    info->BaseTypeAlias = textOf(Query, u"BaseTypeAlias");
    info->CardControls = textOf(Query, u"CardControls");
    info->PreviewCardControls = textOf(Query, u"PreviewCardControls");
    info->ListControls = textOf(Query, u"ListControls");
    info->ListQuery = textOf(Query, u"ListQuery");
    info->FormWidth = integerOf(Query, u"FormWidth");
    info->FormHeight = integerOf(Query, u"FormHeight");
    info->FormStyle = integerOf(Query, u"FormStyle");
    CardInfos.push_back(std::move(info));
    // The new entry is always last, so its index is the size minus one.
    return static_cast<int>(CardInfos.size()) - 1;
}

void TCardInfoCache::GetCardLayout(const TIDRec &Key, int &FormWidth, int &FormHeight, int &FormStyle, bool Preview,
                                   QString &Layout)
{
    // With Load set, FindCardInfo always finds or adds an entry, so the index is never -1 here.
    const TTypeCardInfo &info = *CardInfos[static_cast<std::size_t>(FindCardInfo(Key, true))];
    Layout = Preview ? info.PreviewCardControls : info.CardControls;
    FormWidth = info.FormWidth;
    FormHeight = info.FormHeight;
    FormStyle = info.FormStyle;
}

void TCardInfoCache::DropCardInfo(const TIDRec &Key)
{
    const int index = FindCardInfo(Key, false);
    // Erasing moves every later entry down by one index.
    if (index >= 0)
        CardInfos.erase(CardInfos.begin() + index);
}

void TCardInfoCache::PreloadCardInfos(TCardInfoList &List)
{
    // Looks up by id only, and a miss does not query the view.
    auto cached = [this](int id) -> TTypeCardInfo * {
        const int index = FindCardInfo(TIDRec{id, QString()}, false);
        return index >= 0 ? CardInfos[static_cast<std::size_t>(index)].get() : nullptr;
    };

    QStringList missing;
    // Walked backwards so that removeAt(i) does not shift lines still to be visited; prepend keeps
    // missing in list order.
    for (qsizetype i = List.size() - 1; i >= 0; --i) {
        const int id = idOf(List[i].Text);
        TTypeCardInfo *info = cached(id);
        if (!info)
            missing.prepend(QString::number(id));
        else if (info->HasList())
            List[i].Object = info;
        else
            List.removeAt(i);
    }
    if (missing.isEmpty())
        return;

    // One query for every type not cached yet, whatever their number. The ids are numbers written here.
    const std::unique_ptr<qv::data::Query> query = CreateHelperQuery(&m_connection, true);
    // Example: missing ids 3 and 8 give "... WHERE IdBaseType IN (3,8)".
    query->setSqlText(CardColumns + QStringLiteral(" WHERE IdBaseType IN (") + missing.join(u',') + u')');
    query->open();
    for (; !query->eof(); query->next()) {
        TTypeCardInfo *info = CardInfos[static_cast<std::size_t>(AddCardInfo(*query))].get();
        // Matches the returned row to the first line carrying its id, then stops.
        for (qsizetype i = 0; i < List.size(); ++i) {
            if (idOf(List[i].Text) != info->IdBaseType)
                continue;
            if (info->HasList())
                List[i].Object = info;
            else
                List.removeAt(i);
            break;
        }
    }
    query->close();

    // Types that the view had no row for.
    for (qsizetype i = List.size() - 1; i >= 0; --i) {
        const TTypeCardInfo *info = cached(idOf(List[i].Text));
        if (!info || !info->HasList())
            List.removeAt(i);
    }
}
