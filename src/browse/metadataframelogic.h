#pragma once

// The instance list's decisions that need no window: the SQL texts of its queries and of the folder
// tree, the query parameters, what may be created at the list's place and where the new object goes,
// the fields and columns of a per-type page read from the type's list layout, and the stepping from
// one listed row to the next one that may be opened.

#include "platform/data/datasets/fieldtype.h"
#include "shell/datamodule/neighbourservices.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QDateTime;

namespace qv::data {
class Parameters;
}

// The folder filter of the list: IdInstance -1 none, 0 the root of the folder tree, above 0 a folder
// instance; IdBaseType the folder's (or the root's) base type; Caption the root's caption.
class TDataParentInfo {
public:
    int IdInstance = -1;
    int IdBaseType = 0;
    QString Caption;
};

// A row of vw_APP_CreateObjectMenu as the list reads it.
struct TCreateObjectRow {
    QString CBaseTypeName;
    int CIdBaseType = 0;
    int IdDerivedAttrib = 0;
    bool ExploreDirection = false;
    int ImageIndex = -1;
    // The name of the related attribute that links the new object (empty when the server gives none).
    QString RelationName;
};

// An entry of the create-object menu: caption, what it creates, the picture of the type's icon.
struct TCreateMenuItem {
    QString Caption;
    TInsertedItem Item;
    int ImageIndex = -1;
};
using TCreateMenuItems = QList<TCreateMenuItem>;

// What the list shows: the listed base type, the folder type, an explicit id list, the folder filter,
// the administrator's extra condition.
class TMetaDataFilter {
public:
    int IdBaseType = 0;
    int BTforBrowse = 0;
    QStringList InstanceIds;
    bool ShowDuplicates = false;
    QString ExtFilter;
    TDataParentInfo CurrentParent;
    bool ReadOnly = false;

    // The WHERE condition of the list (empty for none). The id list becomes an IN list only of whole
    // numbers: any other entry raises EConvertError ("Недопустимый код экземпляра ...").
    QString BuildFilter() const;
    // The place of each row's id in the id list (-1 when absent or without a list) as a column expression:
    // the hidden "ord" column that keeps the list's stored order and that the grid can sort by.
    QString OrdExpression() const;
    // The text of the common query over the view (alias i), with the column "ord".
    QString InstanceSql(const QString &ViewName) const;
    // Parameter checking of the common query: only without an id list.
    bool InstanceParamCheck() const { return InstanceIds.isEmpty(); }
    // The text of a per-type page over the type's list query.
    QString TypePageSql(const QString &ListQuery) const;
    // Sets IdInstance or IdBaseType of a query's parameters for the folder filter; true when a value changed.
    bool ApplyQueryParams(qv::data::Parameters &Params) const;

    // The IdBaseType parameter of the create-object menu query: the listed type without a folder, 0 when
    // the folder instance is open in this client (no rows), else the folder's type.
    int CreateMenuBaseType(bool FolderOpen) const;
    // Whether the create-object menu rows are read for the current place.
    bool UsesCreateMenuRows() const;
    // Caption and item of every kind of object that may be created here; BaseTypeName and BaseTypeImage
    // name and picture the listed type, Rows are the menu rows of the place (read only when
    // UsesCreateMenuRows). Empty when read-only.
    TCreateMenuItems CreateObjectItems(const QString &BaseTypeName, int BaseTypeImage,
                                     const QList<TCreateObjectRow> &Rows) const;
    // The type of the new object and the instance that will hold its link (0 for none). Without a folder
    // an item created through its parent takes the current row (type and id) as that parent.
    void NewObjectPlace(const TInsertedItem &Item, int CurrentRowBaseType, int CurrentRowId, int &NewIdBaseType,
                        int &IdParentInstance) const;
};

// ---- the folder tree's queries (F: the tree's extra condition, may be empty)
namespace InstanceTreeSql {
QString ExtraCondition(const QString &AdditionalDataFilter);
QString ChildSql(const QString &AdditionalDataFilter);
QString TopSql(const QString &AdditionalDataFilter, bool ShowDuplicates);
} // namespace InstanceTreeSql

// ---- per-type pages
// A field of a per-type page's query as the type's list layout declares it.
struct TListFieldDef {
    QString Name;
    qv::data::FieldType Type = qv::data::FieldType::String;
    int Size = 0;
    QString Label;
    bool Visible = true;
    QString DisplayFormat;
    bool Graphic = false;
};
// The fields of a list layout (ini text): "IdInstance" first, the hidden "CheckedOut" when FIELDS names
// IsCheckedOut, then every FIELDS entry but those two, typed by its field-type number (a string when the
// number is no field type), strings 8000 long, captioned from CAPTIONS; FORMAT entries give display
// formats of numbers and dates and make binary fields graphic ("graphic").
QList<TListFieldDef> ReadListLayoutFields(const QString &ListLayout);

// Where the value of a field that a list layout may name is kept: an attribute of the type (its value
// store view and id) or, with no store view, the instance's name.
struct TListFieldStore {
    QString FieldName;
    QString ViewName;
    int IdBaseAttrib = 0;
};
// The names of the FIELDS section of a list layout, in their order, IdInstance left out.
QStringList ListLayoutFieldNames(const QString &ListLayout);
// The list query extended by one column for each name of Missing that Stores knows, read from its store
// by the instance's IdInstance; the query itself when there is none to add.
QString ListQueryWithFields(const QString &ListQuery, const QStringList &Missing, const QList<TListFieldStore> &Stores);

enum class TListColumnKind { Default, Status, CheckedOut, Check, Graphic };
TListColumnKind ListColumnKind(const TListFieldDef &Field);
// "Grid" + type + field, with blanks and points as "_".
QString ListColumnName(int IdBaseType, const QString &FieldName);

// ---- stepping through the listed rows
// From row From (display order) the previous or next row that is selected (any row when not
// SelectedOnly); -1 at either end.
int FindNextListNode(int From, bool Backward, bool SelectedOnly, int Count, const std::function<bool(int)> &IsSelected);
// The row a card's previous/next step goes to: from Focused, the next (or previous) row whose instance is
// not open in this client, among the selected rows when more than one is selected; -1 when none.
int NavigateTarget(int Focused, bool Backward, int Count, int SelectedCount, const std::function<bool(int)> &IsSelected,
                   const std::function<bool(int)> &IsOpen);

// ---- tool bar and menus
// Hides every visible separator that directly follows another visible separator.
void HideDoubledSeparators(const QList<QAction *> &Actions);
// A delayed-publication menu item: the schedule's moment "dd mmm. yyyy hh:nn", then " - " and its name.
QString ScheduleCaption(const QDateTime &Schedule, const QString &ScheduleName);
// The question before an instance leaves a schedule.
QString ScheduleRemoveQuestion(const QString &InstanceCaption, int IdInstance, const QString &ItemCaption);
