/*
 * A combo box whose items come from the rows of a list data set. m_keys holds, at each item's
 * position, the key of that row, and showKey selects the item whose key equals m_keyValue.
 * FieldDataLink serves the bound field: it supplies m_keyValue and takes it back through
 * OnUpdateData. ListLink serves ListSource and rebuilds the list. rebuildList and setItems refill
 * items and keys together and then reselect. m_showing is set while the box changes its own items
 * or selection.
 */
#include "platform/grid/editors/dblookupcombobox.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"

namespace qv::grid {

// The link to the list data set: refills the list when its rows change and reports its data changes.
class DBLookupComboBox::ListLink : public data::DataLink {
public:
    explicit ListLink(DBLookupComboBox *owner) : m_owner(owner) {}

protected:
    // Changes to activation, the data set, or its layout rebuild the whole list.
    void activeChanged() override { m_owner->rebuildList(); }
    void dataSetChanged() override { m_owner->rebuildList(); }
    void layoutChanged() override { m_owner->rebuildList(); }
    // A changed row or a moved current record does not rebuild the items; only the listDataChanged
    // hook runs.
    void recordChanged(data::Field *) override { m_owner->listDataChanged(); }
    void dataSetScrolled(int) override { m_owner->listDataChanged(); }

private:
    DBLookupComboBox *m_owner;
};

DBLookupComboBox::DBLookupComboBox(QWidget *parent)
    : QComboBox(parent), m_link(this), m_listLink(std::make_unique<ListLink>(this)), m_keyValue(nullVariant())
{
    m_link.OnActiveChange = [this] { rebuildList(); };
    m_link.OnDataChange = [this] {
        data::Field *f = m_link.field();
        if (!f) {
            m_keyValue = nullVariant();
        } else if (f->fieldKind() == data::FieldKind::Lookup) {
            // For a lookup field, the key comes from the data set's key fields. With several key
            // fields it holds a list, which OnUpdateData unpacks.
            m_keyValue = f->dataSet()->fieldValues(f->keyFields());
        } else {
            m_keyValue = f->value();
        }
        showKey();
    };
    m_link.OnEditingChange = [this] {
        data::Field *f = m_link.field();
        // For a lookup field, every one of its key fields must be modifiable; otherwise the field
        // itself must be.
        bool can = f && !m_link.readOnly();
        if (can && f->fieldKind() == data::FieldKind::Lookup) {
            for (data::Field *k : f->dataSet()->fieldList(f->keyFields()))
                can = can && k->canModify();
        } else if (can) {
            can = f->canModify();
        }
        // Without a DataSource the box stays enabled, since an unbound box only keeps the chosen
        // key.
        setEnabled(!m_link.dataSource() || can);
        emit bindingChanged();
    };
    m_link.OnUpdateData = [this] {
        data::Field *f = m_link.field();
        if (!f)
            return;
        if (f->fieldKind() == data::FieldKind::Lookup) {
            const QList<data::Field *> keys = f->dataSet()->fieldList(f->keyFields());
            // With one key field, m_keyValue is that field's value. With two, it is a list of two,
            // and a missing entry is written as Null.
            const QVariantList values = keys.size() == 1 ? QVariantList{m_keyValue} : m_keyValue.toList();
            for (int i = 0; i < keys.size(); ++i)
                keys[i]->setValue(values.value(i, nullVariant()));
        } else {
            f->setValue(m_keyValue);
        }
    };
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_showing && index >= 0 && index < m_keys.size())
            selectKey(m_keys.at(index));
    });
}

DBLookupComboBox::~DBLookupComboBox()
{
    // Detaching first stops the list data set from reaching this box through ListLink, whose
    // callbacks call the box's members.
    m_listLink->setDataSource(nullptr);
}

data::DataSource *DBLookupComboBox::listSource() const
{
    return m_listLink->dataSource();
}

void DBLookupComboBox::setListSource(data::DataSource *source)
{
    m_listLink->setDataSource(source);
    rebuildList();
}

void DBLookupComboBox::setKeyField(const QString &name)
{
    m_keyField = name;
    rebuildList();
}

void DBLookupComboBox::setListField(const QString &name)
{
    m_listField = name;
    rebuildList();
}

data::DataSet *DBLookupComboBox::listDataSet() const
{
    if (data::Field *f = m_link.field(); f && f->fieldKind() == data::FieldKind::Lookup)
        return f->lookupDataSet();
    return m_listLink->dataSet();
}

QString DBLookupComboBox::effectiveKeyField() const
{
    if (data::Field *f = m_link.field(); f && f->fieldKind() == data::FieldKind::Lookup)
        return f->lookupKeyFields();
    return m_keyField;
}

QString DBLookupComboBox::effectiveListField() const
{
    if (data::Field *f = m_link.field(); f && f->fieldKind() == data::FieldKind::Lookup)
        return f->lookupResultField();
    // Only the first name of a semicolon list is shown: ListField "Name;Code" shows Name. Without
    // ListField, the key field is shown.
    return m_listField.isEmpty() ? m_keyField : m_listField.section(u';', 0, 0);
}

void DBLookupComboBox::rebuildList()
{
    m_showing = true;
    clear();
    m_keys.clear();
    data::DataSet *list = listDataSet();
    const QString keyName = effectiveKeyField();
    const QString listName = effectiveListField();
    if (list && list->active() && !keyName.isEmpty()) {
        data::Field *text = list->findField(listName);
        const int rows = list->displayRowCount();
        for (int row = 0; row < rows; ++row) {
            list->withDisplayRow(row, [&] {
                m_keys.append(list->fieldValues(keyName));
                // A missing list field still adds an empty item, so item positions stay aligned
                // with m_keys.
                addItem(text ? text->displayText() : QString());
            });
        }
    }
    m_showing = false;
    showKey();
    // The hook runs only when the first key field exists in the list data set.
    if (list && list->active() && list->findField(keyName.section(u';', 0, 0)))
        listDataChanged();
}

void DBLookupComboBox::showKey()
{
    m_showing = true;
    int index = -1;
    if (!isNull(m_keyValue)) {
        for (int i = 0; i < m_keys.size() && index < 0; ++i) {
            if (m_keys.at(i) == m_keyValue)
                index = i;
        }
    }
    setCurrentIndex(index);
    m_showing = false;
}

void DBLookupComboBox::setKeyValue(const QVariant &key)
{
    // An invalid QVariant becomes Null, so isNull and showKey see a single empty value.
    m_keyValue = key.isValid() ? key : nullVariant();
    if (!isNull(m_keyValue))
        locateKey(m_keyValue);
    showKey();
}

void DBLookupComboBox::locateKey(const QVariant &key)
{
    data::DataSet *list = listDataSet();
    if (list && list->active() && !m_showing)
        list->locate(effectiveKeyField(), key);
}

bool DBLookupComboBox::selectKey(const QVariant &key)
{
    if (m_link.dataSource()) {
        try {
            // A missing field counts as a refusal; showKey puts the box back on the previous key.
            if (!m_link.field() || !m_link.edit()) {
                showKey();
                return false;
            }
        } catch (const qv::Exception &e) {
            FieldDataLink::showError(this, e.message());
            showKey();
            return false;
        }
        m_keyValue = key;
        m_link.setModified();
        // updateRecord is outside the try, so its exceptions pass to selectKey's caller.
        m_link.updateRecord();
    } else {
        m_keyValue = key;
    }
    showKey();
    emit keyChosen();
    return true;
}

void DBLookupComboBox::showPopup()
{
    m_listVisible = true;
    QComboBox::showPopup();
}

void DBLookupComboBox::hidePopup()
{
    QComboBox::hidePopup();
    m_listVisible = false;
}

void DBLookupComboBox::setItems(const QStringList &texts, const QVariantList &keys)
{
    m_showing = true;
    clear();
    // Texts and keys pair up by position; keyOfItem returns Null for an item beyond the keys.
    m_keys = keys;
    addItems(texts);
    m_showing = false;
    showKey();
}

QVariant DBLookupComboBox::keyOfItem(int index) const
{
    return index >= 0 && index < m_keys.size() ? m_keys.at(index) : nullVariant();
}

} // namespace qv::grid
