/*
 * Builds the SQL text, the query parameters and the create-menu entries of the instance-list
 * frame. TMetaDataFilter's state (an id list, the current parent, an extra filter, base types, a
 * read-only flag) drives BuildFilter, which InstanceSql and TypePageSql wrap into whole
 * statements. ApplyQueryParams then fills the :IdBaseType or :IdInstance parameter those
 * statements name. As the branches test it, a parent IdInstance of 0 is the root of the folder
 * tree, one above 0 is a folder, and one below 0 means no folder. The other functions read a list
 * layout in INI form into field definitions, name grid columns, step through rows, hide doubled
 * separators and word schedule texts.
 */
#include "browse/metadataframelogic.h"

#include "platform/data/datasets/displayformat.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "qel_common/util/econverterror.h"
#include "qel_common/util/tinitext.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Matches instances of alias i that have no tree row under their own base type. It is used at the
// root when duplicates are hidden.
const QString metaFrameTreeNotFiled =
    QStringLiteral("NOT EXISTS(SELECT 1 FROM vw_APP_TreeInstances t WHERE i.IdInstance = t.IdInstance AND "
                   "t.IdBaseTypeDerived = i.idBaseType)");
// Matches instances filed under the folder named by :IdInstance, the parameter that
// ApplyQueryParams sets for a folder.
const QString metaFrameTreeInFolder =
    QStringLiteral("EXISTS(SELECT 1 FROM vw_APP_TreeInstances t WHERE t.IdInstance = i.IdInstance AND "
                   "t.IdDerivedInstance = :IdInstance)");

// A whole number of the id list, as the IN list writes it; raises for anything else.
QString metaFrameIdText(const QString &entry)
{
    bool ok = false;
    // The entry is trimmed and read as a 64-bit number before the int range is checked. So " 12 "
    // gives "12" and "007" gives "7", while "12abc" or "3000000000" throws instead of reaching the
    // SQL.
    const qlonglong id = entry.trimmed().toLongLong(&ok);
    if (!ok || id < INT_MIN || id > INT_MAX)
        throw EConvertError(QCoreApplication::translate("TfrmMetaData", "Недопустимый код экземпляра \"%1\"")
                                .arg(entry));
    return QString::number(id);
}

bool metaFrameSetParam(qv::data::Parameter *param, int value)
{
    const QVariant &old = param->value();
    bool same = false;
    // An unset or null old value, or one that does not convert to int, counts as different, so the
    // first set always reports a change.
    if (old.isValid() && !old.isNull()) {
        bool ok = false;
        const int oldValue = old.toInt(&ok);
        same = ok && oldValue == value;
    }
    // The return value tells the caller whether the parameter's value was changed.
    if (same)
        return false;
    param->setValue(value);
    return true;
}

} // namespace

QString TMetaDataFilter::BuildFilter() const
{
    QString filter;
    // An id list takes precedence over any folder. Every entry is checked and rewritten, so one
    // bad entry throws EConvertError before any SQL is built. For example, {"5", " 7"} gives
    // "IdInstance IN (5,7)".
    if (!InstanceIds.isEmpty()) {
        QStringList ids;
        ids.reserve(InstanceIds.size());
        for (const QString &entry : InstanceIds)
            ids.append(metaFrameIdText(entry));
        filter = QStringLiteral("IdInstance IN (") + ids.join(u',') + u')';
    } else if (CurrentParent.IdInstance == 0 && !ShowDuplicates) {
        filter = metaFrameTreeNotFiled;
    } else if (CurrentParent.IdInstance > 0) {
        filter = metaFrameTreeInFolder;
    }
    // The extra filter is joined verbatim with " and ", or stands alone when there is no other
    // condition.
    if (!ExtFilter.isEmpty())
        filter = filter.isEmpty() ? ExtFilter : filter + QStringLiteral(" and ") + ExtFilter;
    return filter;
}

QString TMetaDataFilter::OrdExpression() const
{
    // Without an id list every row gets an ord of -1.
    if (InstanceIds.isEmpty())
        return QStringLiteral("-1");
    QString expr = QStringLiteral("CASE i.IdInstance");
    for (int n = 0; n < InstanceIds.size(); ++n)
        expr += QStringLiteral(" WHEN ") + metaFrameIdText(InstanceIds[n]) + QStringLiteral(" THEN ") + QString::number(n);
    return expr + QStringLiteral(" ELSE -1 END");
}

QString TMetaDataFilter::InstanceSql(const QString &ViewName) const
{
    QString sql = QStringLiteral("SELECT i.*, ") + OrdExpression() + QStringLiteral(" AS ord FROM ") + ViewName +
                  QStringLiteral(" i");
    const QString filter = BuildFilter();
    // The base type is restricted only when there is neither an id list nor a folder. In a folder
    // the tree condition and its :IdInstance parameter select the rows instead.
    if (InstanceIds.isEmpty() && CurrentParent.IdInstance <= 0) {
        sql += QStringLiteral(" WHERE IdBaseType = :IdBaseType");
        if (!filter.isEmpty())
            sql += QStringLiteral(" AND ") + filter;
    } else if (!filter.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + filter;
    }
    return sql;
}

QString TMetaDataFilter::TypePageSql(const QString &ListQuery) const
{
    // The list query is wrapped as the derived table i, so the filter's i. names and bare column
    // names refer to its columns.
    QString sql = QStringLiteral("SELECT * FROM (") + ListQuery + QStringLiteral(") i");
    const QString filter = BuildFilter();
    if (!filter.isEmpty())
        sql += QStringLiteral(" WHERE ") + filter;
    return sql;
}

QStringList ListLayoutFieldNames(const QString &ListLayout)
{
    QStringList names;
    // Returns the keys of the FIELDS section in their order, leaving out IdInstance in any letter
    // case.
    for (const auto &value : TIniText(ListLayout).sectionValues(QStringLiteral("FIELDS"))) {
        if (value.first.compare(u"IdInstance", Qt::CaseInsensitive) != 0)
            names.append(value.first);
    }
    return names;
}

namespace {

// A column name as the query writes it: a plain name as it stands, any other in double quotes.
QString listColumnIdentifier(const QString &Name)
{
    // For example, "Name_1" stays as it is, while "a b" becomes "a b" in double quotes. An
    // embedded double quote is doubled, so a"b becomes "a""b".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(Name).hasMatch())
        return Name;
    return u'"' + QString(Name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

QString ListQueryWithFields(const QString &ListQuery, const QStringList &Missing, const QList<TListFieldStore> &Stores)
{
    QStringList columns;
    // A name with no store of the same name, compared case-insensitively, gets no column;
    // otherwise the first such store is used.
    for (const QString &name : Missing) {
        const auto store = std::find_if(Stores.begin(), Stores.end(), [&](const TListFieldStore &s) {
            return s.FieldName.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (store == Stores.end())
            continue;
        // The view name may contain dots, as in schema.view. A store whose view name fails this
        // pattern adds no column, so such a name never enters the SQL.
        static const QRegularExpression viewName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
        // With no view, the column is the instance name from vw_APP_InterfaceInstances for the
        // same row.
        if (store->ViewName.isEmpty()) {
            columns << QStringLiteral("(SELECT n.InstanceName FROM vw_APP_InterfaceInstances n WHERE n.IdInstance = "
                                      "i.IdInstance) AS %1")
                           .arg(listColumnIdentifier(name));
        } else if (viewName.match(store->ViewName).hasMatch()) {
            columns << QStringLiteral("(SELECT s.AttribValue FROM %1 s WHERE s.IdInstance = i.IdInstance AND "
                                      "s.IdBaseAttrib = %2) AS %3")
                           .arg(store->ViewName)
                           .arg(store->IdBaseAttrib)
                           .arg(listColumnIdentifier(name));
        }
    }
    // When no column was added, the list query is returned as it is and is not wrapped.
    if (columns.isEmpty())
        return ListQuery;
    // For example, Missing {"Author"} with a store on view vw_X and attribute 7 gives "SELECT i.*,
    // (SELECT s.AttribValue FROM vw_X s WHERE s.IdInstance = i.IdInstance AND s.IdBaseAttrib = 7)
    // AS Author FROM (<ListQuery>) i".
    return QStringLiteral("SELECT i.*, ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + ListQuery +
           QStringLiteral(") i");
}

bool TMetaDataFilter::ApplyQueryParams(qv::data::Parameters &Params) const
{
    qv::data::Parameter *baseType = Params.findParam(u"IdBaseType");
    // In a folder only :IdInstance is set, and the result is false when the query has no such
    // parameter. Without an :IdBaseType parameter nothing is set.
    if (CurrentParent.IdInstance > 0 || !baseType) {
        if (CurrentParent.IdInstance > 0) {
            if (qv::data::Parameter *id = Params.findParam(u"IdInstance"))
                return metaFrameSetParam(id, CurrentParent.IdInstance);
        }
        return false;
    }
    // At the root a BTforBrowse above 0 wins over IdBaseType. For example, with parent 0,
    // BTforBrowse 12 and IdBaseType 3 the value is 12; with parent -1 it is 3.
    const int value = CurrentParent.IdInstance == 0 && BTforBrowse > 0 ? BTforBrowse : IdBaseType;
    return metaFrameSetParam(baseType, value);
}

int TMetaDataFilter::CreateMenuBaseType(bool FolderOpen) const
{
    // At the root or with no folder the listed base type is used. Inside a folder it is 0 when the
    // folder is open, otherwise the folder's own type.
    if (CurrentParent.IdInstance <= 0)
        return IdBaseType;
    return FolderOpen ? 0 : CurrentParent.IdBaseType;
}

bool TMetaDataFilter::UsesCreateMenuRows() const
{
    // Create-menu rows are used only when the frame is editable, has no id list, and is in a
    // folder or has no folder, that is, not at the root.
    return !ReadOnly && CurrentParent.IdInstance != 0 && InstanceIds.isEmpty();
}

TCreateMenuItems TMetaDataFilter::CreateObjectItems(const QString &BaseTypeName, int BaseTypeImage,
                                                    const QList<TCreateObjectRow> &Rows) const
{
    TCreateMenuItems items;
    // A read-only frame gets an empty menu.
    if (ReadOnly)
        return items;
    if (CurrentParent.IdInstance == 0) {
        // The root of the folder tree: a folder of the root's type.
        items.append({CurrentParent.Caption, TInsertedItem{CurrentParent.IdBaseType, 0, false}, BaseTypeImage});
        return items;
    }
    // With no folder the listed base type is offered first, before the entries from the rows.
    if (CurrentParent.IdInstance < 0)
        items.append({BaseTypeName, TInsertedItem{IdBaseType, 0, false}, BaseTypeImage});
    if (InstanceIds.isEmpty()) {
        // Without a folder an object that links itself to the parent has no parent to link to: such
        // rows of one type all create the same unlinked object, and the menu offers it once.
        const bool noParent = CurrentParent.IdInstance < 0;
        QList<TCreateObjectRow> kept;
        for (const TCreateObjectRow &r : Rows) {
            // For example, with no folder two rows of one type, both with a false ExploreDirection
            // but different derived attributes, count as the same entry and only the first is
            // kept. In a folder both are kept.
            const auto same = [&](const TCreateObjectRow &k) {
                return k.CIdBaseType == r.CIdBaseType && k.ExploreDirection == r.ExploreDirection &&
                       (k.IdDerivedAttrib == r.IdDerivedAttrib || (noParent && !r.ExploreDirection));
            };
            if (std::any_of(kept.begin(), kept.end(), same))
                continue;
            kept.append(r);
        }
        // Entries that link the same type through different attributes are told apart by the attribute.
        for (const TCreateObjectRow &r : kept) {
            QString caption = r.CBaseTypeName;
            // The count runs over the kept rows and includes r itself, so only a caption shared by
            // two or more rows counts as a twin.
            const auto twins = std::count_if(kept.begin(), kept.end(), [&](const TCreateObjectRow &k) {
                return k.CBaseTypeName == r.CBaseTypeName;
            });
            // A twin with an empty RelationName keeps the bare type name.
            if (twins > 1 && !r.RelationName.isEmpty())
                caption += QStringLiteral(" (") + r.RelationName + u')';
            items.append({caption, TInsertedItem{r.CIdBaseType, r.IdDerivedAttrib, r.ExploreDirection}, r.ImageIndex});
        }
    }
    return items;
}

void TMetaDataFilter::NewObjectPlace(const TInsertedItem &Item, int CurrentRowBaseType, int CurrentRowId,
                                     int &NewIdBaseType, int &IdParentInstance) const
{
    // When not exploring, the new object takes the item's type and is placed under the folder, or
    // under no parent (0) at the root or with no folder. When exploring with no folder, the
    // current row's type and id are used. When exploring in a folder, the folder's type and id are
    // used.
    if (!Item.ExploreDirection) {
        NewIdBaseType = Item.IdBaseType;
        IdParentInstance = CurrentParent.IdInstance > 0 ? CurrentParent.IdInstance : 0;
    } else if (CurrentParent.IdInstance < 0) {
        NewIdBaseType = CurrentRowBaseType;
        IdParentInstance = CurrentRowId;
    } else {
        NewIdBaseType = CurrentParent.IdBaseType;
        IdParentInstance = CurrentParent.IdInstance;
    }
}

namespace InstanceTreeSql {

QString ExtraCondition(const QString &AdditionalDataFilter)
{
    if (AdditionalDataFilter.isEmpty())
        return QString();
    // The parentheses keep an OR inside the filter from widening the AND, and a CR LF is appended.
    // For example, "x=1" becomes " AND (x=1)" followed by CR LF.
    return QStringLiteral(" AND (") + AdditionalDataFilter + QStringLiteral(")\r\n");
}

QString ChildSql(const QString &AdditionalDataFilter)
{
    // :IdInstance is the parent whose children are listed, sorted by type name and then instance
    // name.
    return QStringLiteral("SELECT * FROM vw_APP_InterfaceInstances i WHERE EXISTS(SELECT 1 FROM vw_APP_TreeInstances t "
                          "WHERE t.IdInstance = i.IdInstance AND t.IdDerivedInstance = :IdInstance)%1 ORDER BY "
                          "i.BaseTypeName, i.InstanceName")
        .arg(ExtraCondition(AdditionalDataFilter));
}

QString TopSql(const QString &AdditionalDataFilter, bool ShowDuplicates)
{
    // With duplicates shown, every instance of the type is listed. Otherwise only instances not
    // filed under their own type are listed, as in metaFrameTreeNotFiled. Both forms name the
    // parameter :idBaseType in lower case.
    if (ShowDuplicates)
        return QStringLiteral("SELECT * FROM vw_APP_InterfaceInstances WHERE idBaseType = :idBaseType %1 ORDER BY "
                              "BaseTypeName, InstanceName")
            .arg(ExtraCondition(AdditionalDataFilter));
    return QStringLiteral("SELECT * FROM vw_APP_InterfaceInstances i WHERE i.idBaseType = :idBaseType AND NOT "
                          "EXISTS(SELECT 1 FROM vw_APP_TreeInstances t WHERE i.IdInstance = t.IdInstance AND "
                          "t.IdBaseTypeDerived = i.idBaseType) %1 ORDER BY BaseTypeName, InstanceName")
        .arg(ExtraCondition(AdditionalDataFilter));
}

} // namespace InstanceTreeSql

QList<TListFieldDef> ReadListLayoutFields(const QString &ListLayout)
{
    using qv::data::FieldType;
    const TIniText ini(ListLayout);
    const TIniText::Values fields = ini.sectionValues(QStringLiteral("FIELDS"));
    QList<TListFieldDef> defs;
    // IdInstance always comes first, labelled "Код".
    TListFieldDef id;
    id.Name = QStringLiteral("IdInstance");
    id.Type = FieldType::Integer;
    id.Label = QCoreApplication::translate("TfrmMetaData", "Код");
    defs.append(id);
    bool checkedOut = false;
    // Any IsCheckedOut key, in any case, adds a hidden 8000-character CheckedOut string field
    // right after IdInstance.
    for (const auto &[name, value] : fields)
        checkedOut = checkedOut || name.compare(QLatin1String("IsCheckedOut"), Qt::CaseInsensitive) == 0;
    if (checkedOut) {
        TListFieldDef d;
        d.Name = QStringLiteral("CheckedOut");
        d.Type = FieldType::String;
        d.Size = 8000;
        d.Label = QCoreApplication::translate("TfrmMetaData", "Кем заблокирован");
        d.Visible = false;
        defs.append(d);
    }
    // The check against the definitions made so far is case-insensitive, so a key repeated in
    // another letter case gives only one definition.
    auto known = [&defs](const QString &name) {
        for (const TListFieldDef &d : defs)
            if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (const auto &[name, value] : fields) {
        // IdInstance and CheckedOut are skipped in any case because they are added above. A
        // CheckedOut key is skipped even when no IsCheckedOut key added that field.
        if (name.isEmpty() || name.compare(QLatin1String("idinstance"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("checkedout"), Qt::CaseInsensitive) == 0 || known(name))
            continue;
        TListFieldDef d;
        d.Name = name;
        bool ok = false;
        // For example, a value of "3" becomes the field type with ordinal 3 unless that type is
        // one of those excluded below, while "abc", "0" or any number above WideMemo gives String.
        const int number = value.toInt(&ok);
        // Stored numbers are field-type ordinals; anything else (or a type no column can hold) is a string.
        d.Type = ok && number > 0 && number <= static_cast<int>(FieldType::WideMemo) &&
                         number != static_cast<int>(FieldType::Cursor) && number != static_cast<int>(FieldType::ADT) &&
                         number != static_cast<int>(FieldType::Array) && number != static_cast<int>(FieldType::Reference) &&
                         number != static_cast<int>(FieldType::DataSet) &&
                         number != static_cast<int>(FieldType::Interface) &&
                         number != static_cast<int>(FieldType::IDispatch)
                     ? static_cast<FieldType>(number)
                     : FieldType::String;
        // Every string-typed field, whether read from the layout or made String by default, gets a
        // size of 8000.
        if (qv::data::isStringType(d.Type))
            d.Size = 8000;
        // The label is read from the CAPTIONS section under the same key and falls back to the
        // field name.
        d.Label = ini.readString(QStringLiteral("CAPTIONS"), name, name);
        defs.append(d);
    }
    // A FORMAT value goes to every definition of that name, compared case-insensitively,
    // IdInstance included. Numeric and date fields take it as their display format, binary fields
    // with the value "graphic" in any case are shown as images, and all other values are ignored.
    for (const auto &[name, value] : ini.sectionValues(QStringLiteral("FORMAT"))) {
        for (TListFieldDef &d : defs) {
            if (d.Name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (qv::data::isNumericType(d.Type) || qv::data::isDateTimeType(d.Type))
                d.DisplayFormat = value;
            else if (qv::data::isBinaryType(d.Type) && value.compare(QLatin1String("graphic"), Qt::CaseInsensitive) == 0)
                d.Graphic = true;
        }
    }
    return defs;
}

TListColumnKind ListColumnKind(const TListFieldDef &Field)
{
    // The names are tested before the type, so a Boolean GeneratorStatus field is still a status
    // column; Graphic is tested last.
    if (Field.Name.compare(QLatin1String("GeneratorStatus"), Qt::CaseInsensitive) == 0)
        return TListColumnKind::Status;
    if (Field.Name.compare(QLatin1String("IsCheckedOut"), Qt::CaseInsensitive) == 0)
        return TListColumnKind::CheckedOut;
    if (Field.Type == qv::data::FieldType::Boolean)
        return TListColumnKind::Check;
    if (Field.Graphic)
        return TListColumnKind::Graphic;
    return TListColumnKind::Default;
}

QString ListColumnName(int IdBaseType, const QString &FieldName)
{
    // For example, 12 and "Last Name.x" give "Grid12Last_Name_x".
    QString name = QStringLiteral("Grid") + QString::number(IdBaseType) + FieldName;
    name.replace(u' ', u'_');
    name.replace(u'.', u'_');
    return name;
}

int FindNextListNode(int From, bool Backward, bool SelectedOnly, int Count, const std::function<bool(int)> &IsSelected)
{
    // The search starts next to From, not at From, and returns -1 once it leaves either end. A
    // From of -1 searching forward starts at row 0.
    for (int row = Backward ? From - 1 : From + 1; row >= 0 && row < Count; row += Backward ? -1 : 1) {
        if (!SelectedOnly || IsSelected(row))
            return row;
    }
    return -1;
}

int NavigateTarget(int Focused, bool Backward, int Count, int SelectedCount, const std::function<bool(int)> &IsSelected,
                   const std::function<bool(int)> &IsOpen)
{
    // With more than one row selected, the step goes through selected rows only; otherwise it goes
    // through every row.
    const bool selectedOnly = SelectedCount > 1;
    int row = Focused;
    for (;;) {
        row = FindNextListNode(row, Backward, selectedOnly, Count, IsSelected);
        // Rows that are open are stepped over. The loop ends because each pass moves the row one
        // way until it finds a row or leaves the range.
        if (row < 0 || !IsOpen(row))
            return row;
    }
}

void HideDoubledSeparators(const QList<QAction *> &Actions)
{
    // Hidden actions are passed over, so a separator is hidden when the last visible action before
    // it is also a separator. Leading and trailing separators are left visible.
    bool lastWasSeparator = false;
    for (QAction *a : Actions) {
        if (!a->isVisible())
            continue;
        if (a->isSeparator()) {
            if (lastWasSeparator) {
                a->setVisible(false);
                continue;
            }
            lastWasSeparator = true;
        } else {
            lastWasSeparator = false;
        }
    }
}

QString ScheduleCaption(const QDateTime &Schedule, const QString &ScheduleName)
{
    // The schedule name, when given, is appended after " - ".
    QString text = qv::data::DisplayFormat::formatDateTime(QStringLiteral("dd mmm. yyyy hh:nn"), Schedule);
    if (!ScheduleName.isEmpty())
        text += QStringLiteral(" - ") + ScheduleName;
    return text;
}

// InstanceCaption fills %1, the id %2 and ItemCaption %3, all in one pass of the multi-argument
// arg, so a "%" inside a caption is not substituted again.
QString ScheduleRemoveQuestion(const QString &InstanceCaption, int IdInstance, const QString &ItemCaption)
{
    // The instance's name stands in closed double quotes.
    return QCoreApplication::translate("TfrmMetaData", "Удалить объект \"%1\" [%2] из списка отложенной публикации %3?")
        .arg(InstanceCaption, QString::number(IdInstance), ItemCaption);
}
