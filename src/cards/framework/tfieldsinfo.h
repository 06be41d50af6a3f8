#pragma once

#include "platform/component/collection.h"
#include "platform/component/collectionitem.h"
#include "platform/data/datasets/fieldtype.h"

#include <QStringList>

#include <functional>

// The field types as stored layouts name them ("ftInteger"...), in the order of qv::data::FieldType.
namespace QueryFieldTypes {
Q_NAMESPACE
enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime,
    ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle,
    ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference, ftDataSet,
    ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar,
    ftWideMemo
};
Q_ENUM_NS(TFieldType)
} // namespace QueryFieldTypes

using TFieldType = QueryFieldTypes::TFieldType;

// One column of a query grid control: the column of the query result it shows and how. Renaming renames
// LookupKey when it was the old name and Caption when it was empty or the old name. A change of a
// property that shapes the columns (marked below) is reported to the collection, which rebuilds them.
class TFieldInfo : public qv::CollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QueryFieldTypes::TFieldType DataType READ DataType WRITE SetDataType)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(QStringList SQLLookup READ SQLLookup WRITE SetSQLLookup)
    Q_PROPERTY(QStringList SQLMru READ SQLMru WRITE SetSQLMru)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString LookupKey READ LookupKey WRITE SetLookupKey)
    Q_PROPERTY(QString LookupDisplay READ LookupDisplay WRITE SetLookupDisplay)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString InputTypeField READ InputTypeField WRITE SetInputTypeField)
    Q_PROPERTY(bool EmptyValueClearLink READ EmptyValueClearLink WRITE SetEmptyValueClearLink)
    Q_CLASSINFO("Default:DataType", "ftInteger")
    Q_CLASSINFO("Default:LookupDisplay", "'display'")
    Q_CLASSINFO("Default:ReadOnly", "False")
    Q_CLASSINFO("Default:Visible", "True")
    Q_CLASSINFO("Default:EmptyValueClearLink", "False")

public:
    Q_INVOKABLE explicit TFieldInfo(qv::Collection *collection = nullptr);
    ~TFieldInfo() override;

    const QString &Name() const { return m_name; }
    void SetName(const QString &Value);
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType Value);            // rebuilds
    qv::data::FieldType DataFieldType() const { return static_cast<qv::data::FieldType>(m_dataType); }
    int Size() const { return m_size; }
    void SetSize(int Value);                        // rebuilds
    const QStringList &SQLLookup() const { return m_sqlLookup; }
    void SetSQLLookup(const QStringList &Value);    // rebuilds
    const QStringList &SQLMru() const { return m_sqlMru; }
    void SetSQLMru(const QStringList &Value);       // rebuilds
    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &Value);          // rebuilds
    const QString &LookupKey() const { return m_lookupKey; }
    void SetLookupKey(const QString &Value) { m_lookupKey = Value; }
    const QString &LookupDisplay() const { return m_lookupDisplay; }
    void SetLookupDisplay(const QString &Value) { m_lookupDisplay = Value; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool Value);                   // rebuilds
    bool Visible() const { return m_visible; }
    void SetVisible(bool Value);                    // rebuilds
    const QString &InputTypeField() const { return m_inputTypeField; }
    void SetInputTypeField(const QString &Value) { m_inputTypeField = Value; }
    bool EmptyValueClearLink() const { return m_emptyValueClearLink; }
    void SetEmptyValueClearLink(bool Value) { m_emptyValueClearLink = Value; }

private:
    void Rebuild() { changed(); }

    QString m_name;
    TFieldType m_dataType = QueryFieldTypes::ftInteger;
    int m_size = 0;
    QStringList m_sqlLookup;
    QStringList m_sqlMru;
    QString m_caption;
    QString m_lookupKey;
    QString m_lookupDisplay = QStringLiteral("display");
    bool m_readOnly = false;
    bool m_visible = true;
    QString m_inputTypeField;
    bool m_emptyValueClearLink = false;
};

// The columns of a query grid control. OnRebuild runs after every change that shapes the columns (an
// item's marked property, an item added, removed or moved), once per BeginUpdate/EndUpdate bracket.
class TFieldsInfo : public qv::Collection {
    Q_OBJECT

public:
    explicit TFieldsInfo(QObject *owner = nullptr);
    ~TFieldsInfo() override;

    TFieldInfo *Item(int Index) const { return static_cast<TFieldInfo *>(item(Index)); }
    TFieldInfo *Add() { return static_cast<TFieldInfo *>(add()); }
    // The position of the item with exactly this name, -1 when none.
    int IndexOfName(const QString &Name) const;
    // Replaces the items with copies of another collection's (one rebuild).
    void Assign(const TFieldsInfo &Source);

    std::function<void()> OnRebuild;

protected:
    void update(qv::CollectionItem *item) override;
};
