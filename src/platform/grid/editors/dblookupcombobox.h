#pragma once

#include "platform/grid/editors/fielddatalink.h"

#include <QComboBox>
#include <QPointer>

#include <memory>

namespace qv::grid {

// A lookup combo box: its list shows ListField of the records of a list data set (ListSource), and
// choosing one takes that record's KeyField value. Bound to a data field (DataSource, DataField) it writes
// the key into the field (putting the record into edit); bound to a lookup field it takes the list, key
// and result from the field's lookup definition and writes the field's key fields. Without a binding the
// chosen key is only kept (KeyValue).
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(qv::data::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(qv::data::DataSource *ListSource READ listSource WRITE setListSource)
    Q_PROPERTY(QString KeyField READ keyField WRITE setKeyField)
    Q_PROPERTY(QString ListField READ listField WRITE setListField)

public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);
    ~DBLookupComboBox() override;

    data::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(data::DataSource *source) { m_link.setDataSource(source); }
    const QString &dataField() const { return m_link.fieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    data::Field *field() const { return m_link.field(); }
    FieldDataLink &link() { return m_link; }

    data::DataSource *listSource() const;
    void setListSource(data::DataSource *source);
    const QString &keyField() const { return m_keyField; }
    void setKeyField(const QString &name);
    const QString &listField() const { return m_listField; }
    void setListField(const QString &name);
    // The list data set in use: ListSource's, or the lookup field's lookup data set.
    data::DataSet *listDataSet() const;

    // The key of the shown value (Null for none).
    QVariant keyValue() const { return m_keyValue; }
    void setKeyValue(const QVariant &key);
    // Takes a key as if the user had chosen it: writes it into the bound field (editing the record) or
    // keeps it; false when the bound record cannot be edited.
    bool selectKey(const QVariant &key);

    // Whether the list is open.
    bool listVisible() const { return m_listVisible; }
    void showPopup() override;
    void hidePopup() override;

    // Reads the list data set's records into the list again.
    void rebuildList();
    // Fills the list with fixed items (a control without a list data set, such as an in-place editor).
    void setItems(const QStringList &texts, const QVariantList &keys);
    // The key of the item at a position of the list (Null out of range).
    QVariant keyOfItem(int index) const;

signals:
    // A key was taken (chosen from the list, or set by selectKey).
    void keyChosen();
    // The binding or the state of the bound data set changed (the read-only state may have changed).
    void bindingChanged();

protected:
    // Called when the list data set's data change (its rows or its current record) and after the list was
    // rebuilt.
    virtual void listDataChanged() {}
    // The list data set's current record, when it should follow the shown key; the default moves it to
    // the key.
    virtual void locateKey(const QVariant &key);

private:
    class ListLink;
    friend class ListLink;
    void showKey();
    QString effectiveKeyField() const;
    QString effectiveListField() const;

    FieldDataLink m_link;
    std::unique_ptr<ListLink> m_listLink;
    QString m_keyField;
    QString m_listField;
    QVariantList m_keys;
    QVariant m_keyValue;
    bool m_listVisible = false;
    bool m_showing = false;
};

} // namespace qv::grid
