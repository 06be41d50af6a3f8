#pragma once

#include "cards/framework/tfieldsinfo.h"
#include "cards/framework/tzrderiveddbcontrol.h"
#include "cards/related/zrqrgridactions.h"
#include "qel_common/data/basetype.h"
#include "qel_common/gridframe/tgridactions.h"

#include <QPointer>
#include <QStringList>

#include <map>
#include <memory>

class TfrmGrid;
namespace qv::data {
class DataSet;
class Field;
class MemoryTable;
class Query;
} // namespace qv::data
struct TZRQueryParamSource;
class TZRQueryMasterLink;

// The linked instances as the rows of a query in an editable grid. The query (SQL, on DefaultConnection)
// is read into the in-memory table Data whose columns FieldsInfo describes; the user edits the rows and,
// when the card saves, every posted row becomes a created or updated linked instance through the card's
// OnSaveLinkedInstance. The control loads its rows itself; with a Tag above 0 it writes its back-links
// itself as well, so the card leaves them alone.
class TZRDerivedQueryControl : public TZRDerivedDBControl {
    Q_OBJECT
    Q_CLASSINFO("IsMultiple", "True")
    Q_PROPERTY(TFieldsInfo *FieldsInfo READ FieldsInfo)
    Q_PROPERTY(QStringList SQL READ SQL WRITE WriteSQL)
    Q_PROPERTY(QString KeyField READ KeyField WRITE SetKeyField)
    Q_PROPERTY(TQueryDateFormat DateFormat READ DateFormat WRITE SetDateFormat)
    Q_PROPERTY(TZRDerivedDBControl *MasterControl READ MasterControl WRITE SetMasterControl)
    Q_PROPERTY(ZRQueryGridActions::TGridActionFlags GridActions READ StoredGridActions WRITE SetStoredGridActions)
    Q_CLASSINFO("Default:KeyField", "'IdInstance'")
    Q_CLASSINFO("Default:DateFormat", "dtANSI")
    Q_CLASSINFO("Default:GridActions", "[gaSave, gaInsert, gaDelete, gaPost, gaCancel, gaFind, gaAutoSearch, "
                                       "gaAutoFilter, gaGroups, gaFooter, gaMultiselect, gaNewItemRow, gaAutoWidth, "
                                       "gaAutoHeight, gaShowGrid, gaCustomize]")

public:
    enum TQueryDateFormat { dtANSI, dtSystem };
    Q_ENUM(TQueryDateFormat)

    Q_INVOKABLE explicit TZRDerivedQueryControl(qv::Component *owner);
    ~TZRDerivedQueryControl() override;

    TControlClass GetControlClass() const override;
    qv::data::DataSource *GetDataSource() const override;

    TFieldsInfo *FieldsInfo() const { return m_fieldsInfo; }
    const QStringList &SQL() const { return m_sql; }
    // The text as a layout or a script gives it: never asks anything.
    void SetSQL(const QStringList &Value);
    // The designer's assignment: a different text, when connected and not empty, offers to add an item
    // for every result column that has none ("Обновить список полей?"). The same text asks nothing.
    void DesignSQL(const QStringList &Value);
    // The property's writer: on a design surface, outside the reading of a layout, it is the designer's
    // assignment (DesignSQL); everywhere else SetSQL.
    void WriteSQL(const QStringList &Value);
    const QString &KeyField() const { return m_keyField; }
    void SetKeyField(const QString &Value) { m_keyField = Value; }
    TQueryDateFormat DateFormat() const { return m_dateFormat; }
    void SetDateFormat(TQueryDateFormat Value) { m_dateFormat = Value; }
    TZRDerivedDBControl *MasterControl() const { return m_master; }
    void SetMasterControl(TZRDerivedDBControl *Value);
    TGridActions GridActions() const { return m_gridActions; }
    void SetGridActions(TGridActions Value);
    // GridActions as layouts store them.
    ZRQueryGridActions::TGridActionFlags StoredGridActions() const { return ZRQueryGridActions::toFlags(m_gridActions); }
    void SetStoredGridActions(ZRQueryGridActions::TGridActionFlags Value) { SetGridActions(ZRQueryGridActions::fromFlags(Value)); }

    qv::data::MemoryTable *Data() const { return m_data.get(); }
    qv::data::Query *RowsQuery() const { return m_query.get(); }
    TfrmGrid *Frame() const;
    // The RecID values (as text) of the rows posted since the last load.
    const QStringList &PostedRows() const { return m_postedRows; }
    // True while Change runs because a row was posted.
    bool IsPost() const { return m_isPost; }

    // Rebuilds Data's fields and the grid's columns from FieldsInfo.
    void BuildFields();
    // Reads the rows again: lookup queries refreshed, the query read into Data, the first row current.
    void Reload();
    // The master's row changed: reloads when a parameter changed or Data is closed.
    void MasterChanged();
    // Whether the current row is no link: with the key test a key of 0; otherwise the last field
    // flagged EmptyValueClearLink decides.
    bool IsEmptyRow(bool KeyTest) const;
    static bool IsEmptyValue(const qv::data::Field *F);
    // The value and value kind of a column of the current row; false without such a column.
    bool GetRowValue(const QString &Name, QVariant &Value, TBaseType &Kind) const;
    // Fills the pick list of a column from its SQLMru query; refills only when a parameter changed or
    // the list is empty. Returns whether the list was refilled.
    bool FillPickList(int ItemIndex, QStringList &Items);
    // Typed cells (items with an InputTypeField): lays an editor for the current row's type over the
    // focused cell when that type differs from the column's own; true when one was shown.
    bool ShowTypedEditor();
    // Writes the typed editor's text into the cell (the row goes into edit only when the text differs)
    // and frees the editor once control is back in the event loop.
    void CommitTypedEditor();
    QWidget *TypedEditor() const { return m_typedEditor; }
    // The text a typed cell shows (dates per DateFormat in the short date format, flags as Да/Нет).
    void DisplayTypedValue(int ItemIndex, const qv::data::Field *F, QString &Text) const;
    // The lookup query of a field of Data (nullptr without one).
    qv::data::Query *LookupQuery(const QString &FieldName) const;

    int GetCount() const override;
    int DerivedValue(int Index) const override;
    int IndexOfValue(int Id) const override;
    void AddValue(int Id, const QString &Name) override;
    void Clear() override;
    bool HandlesOwnSave() const override;
    bool HandlesOwnLoad() const override;
    void BeforeSave() override;
    bool GetModified() const override;
    void SetModified(bool Value) override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    void UpdateFinished() override;
    void SetIdBaseType(int Id) override;
    bool IsNull() const override;

    void ImportCompileTimeClass(qv::ps::ScriptHost &Host) override;

protected:
    void CreateControl() override;
    QStringList ChangePropsLines() const override;

private:
    TZRQueryParamSource ParamSource() const;
    bool TypedKindOfRow(int ItemIndex, TBaseType &Kind) const;
    void PrepareQueries();
    void OpenLinkedRow();
    void RowsPosted();
    void OnBeforeInsert();
    void OnBeforeDelete();
    void OnAfterDelete();
    void FieldChanged();

    TFieldsInfo *m_fieldsInfo;
    QStringList m_sql;
    QString m_keyField = QStringLiteral("IdInstance");
    TQueryDateFormat m_dateFormat = dtANSI;
    QPointer<TZRDerivedDBControl> m_master;
    TGridActions m_gridActions;
    std::unique_ptr<qv::data::MemoryTable> m_data;
    std::unique_ptr<qv::data::Query> m_query;
    std::map<QString, std::unique_ptr<qv::data::Query>> m_lookups;
    std::map<int, std::unique_ptr<qv::data::Query>> m_pickQueries;
    std::map<int, QStringList> m_pickLists;
    std::unique_ptr<TZRQueryMasterLink> m_masterLink;
    QStringList m_postedRows;
    bool m_modified = false;
    bool m_saving = false;
    bool m_posting = false;
    bool m_isPost = false;
    bool m_loading = false;
    bool m_postingNewRow = false; // the row being posted was inserted
    int m_nextRecId = 0;
    int m_deletedKey = 0;
    QString m_deletedName;
    // Rows with a key deleted since the last load (name, key), for a control writing its back-links.
    QList<TDerivedValue> m_deletedRows;
    // The typed editor while shown: the field it writes to, the row (RecID) and the kind it edits.
    QPointer<QWidget> m_typedEditor;
    QString m_typedField;
    QString m_typedShown; // the cell's display text when the editor opened
    QString m_typedStart; // the editor's text when it opened
    int m_typedRecId = 0;
    TBaseType m_typedKind = btString;
};
