#pragma once

#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace qv::grid {

// The link of a data-aware editor to one field of a data source's data set. It tells the editor when
// to show the field's value again (OnDataChange), when its read-only state may have changed
// (OnEditingChange) and when to hand over a typed value (OnUpdateData, on the data set's UpdateRecord
// and when the editor loses the focus). The editor calls edit() when the user starts typing: the data set
// goes into edit state when the source allows it, and the editor refuses the key otherwise.
class FieldDataLink : public data::DataLink {
public:
    explicit FieldDataLink(QWidget *control);
    ~FieldDataLink() override;

    QWidget *control() const { return m_control; }
    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    // The bound field while the data set is open; nullptr otherwise.
    data::Field *field() const { return m_field.data(); }

    // The editor's own read-only switch.
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    // Whether the editor may change the field: a field that can be modified, in a data set that can be
    // modified, and the editor not read-only.
    bool canModify() const;
    // Whether the data set is being edited or inserted into.
    bool editing() const;
    // Puts the data set into edit state when the field can be changed and the source allows it; true when
    // the record is then being edited.
    bool edit();
    // The editor holds a value not yet handed to the field.
    bool modified() const { return m_modified; }
    void setModified() { m_modified = true; }
    // Shows the field's value again, dropping what was typed.
    void reset();
    // Hands a typed value to the field now (through the data set's UpdateRecord when it is editing).
    void updateRecord();

    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnActiveChange;

    // Shows a refused value (a failed hand-over when the editor loses the focus): by default a warning box.
    static void setErrorHandler(std::function<void(QWidget *, const QString &)> handler);
    static void showError(QWidget *control, const QString &message);

protected:
    void activeChanged() override;
    void dataSetChanged() override;
    void recordChanged(data::Field *field) override;
    void dataSetScrolled(int distance) override;
    void layoutChanged() override;
    void editingChanged() override;
    void updateData() override;
    void focusControl(data::Field *field, bool &handled) override;

private:
    void bindField();

    QPointer<QWidget> m_control;
    QString m_fieldName;
    QPointer<data::Field> m_field;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_editing = false; // inside edit(), so the data set's own record change does not reset
};

} // namespace qv::grid
