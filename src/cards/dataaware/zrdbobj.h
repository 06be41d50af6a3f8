#pragma once

#include "cards/framework/tzrbasecontrol.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/editors/fielddatalink.h"

#include <functional>
#include <memory>

Q_MOC_INCLUDE("platform/data/datasets/datasource.h")

namespace qv::data {
class DataSource;
class Field;
} // namespace qv::data

// The field link of the data-aware card controls: besides the platform's link it remembers whether the
// data set was last reported editing with the field modifiable (Editing) and whether the editor holds a
// value that differs from the field's (Modified), and tells of layout changes and of every assignment
// of Modified.
class TZRFieldDataLink : public qv::grid::FieldDataLink {
public:
    explicit TZRFieldDataLink(QWidget *control);
    ~TZRFieldDataLink() override;

    bool Editing() const { return m_editingState; }
    bool Modified() const { return m_modifiedState; }
    // The editor changed its value: the field is marked modified and Modified becomes true.
    void Modify();
    // Shows the field's value again; Modified becomes false.
    void Reset();

    std::function<void()> OnLayoutChanged;
    std::function<void()> OnModifiedChange;

protected:
    void editingChanged() override;
    void layoutChanged() override;
    void recordChanged(qv::data::Field *field) override;
    void dataSetChanged() override;
    void updateData() override;

private:
    void SetModifiedState(bool Value);

    bool m_editingState = false;
    bool m_modifiedState = false;
};

// A card control that edits one field of a data set: the field named by AttribAlias in the data set of
// DataSource. It looks like the other card controls (caption, label position, changed colour, required
// state) and is grey (clBtnFace) while it cannot be edited. Typing puts the data set into edit state
// through the link, Esc drops what was typed, and leaving the inner editor hands the value to the field
// (the data set posts it through its own writing). A descendant shows the field (DataChange) and writes
// it back (UpdateData).
class TZRDBControl : public TZRBaseControl {
    Q_OBJECT
    Q_PROPERTY(qv::data::DataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)
    Q_CLASSINFO("Default:ReadOnly", "False")

public:
    explicit TZRDBControl(qv::Component *owner);
    ~TZRDBControl() override;

    // Asked by IsChanged when the link holds no modification.
    std::function<bool(TZRDBControl *Sender)> OnGetModified;

    qv::data::DataSource *DataSource() const;
    void SetDataSource(qv::data::DataSource *Value);
    TZRFieldDataLink *DataLink() const { return m_dataLink.get(); }
    // The bound field; nullptr without a data source, data set or field of that name.
    qv::data::Field *Field() const;
    // The state last applied by EditingChange.
    bool Editable() const { return m_editable; }
    // True while the control shows a value of the field.
    bool InDataChange() const { return m_inDataChange; }

    // New operations, in the order of the class's table.
    virtual void FieldChanged();
    virtual qv::ControlTypes::TColor GetEditColor() const;
    virtual void UpdateData() = 0;
    virtual void DataChange(bool DisplayMode) = 0;
    virtual void EditingChange(bool Editable);

    void SetAttribAlias(const QString &Value) override;
    QString GetAttribAlias() const override;
    bool GetReadOnly() const override;
    bool IsNull() const override;
    bool GetModified() const override;
    void Change() override;
    bool CheckValue() override;
    void ControlEnter() override;
    void ControlKeyPress(QKeyEvent *Event) override;
    void ControlKeyDown(QKeyEvent *Event) override;
    void SetReadOnly(bool Value) override;
    void SetControlReadOnly(bool Value) override;
    bool IsChanged() const override;

protected:
    void Initialize() override;
    void loaded() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Drops the key being handled (it never reaches the inner editor), with a beep when asked.
    void DropKey(bool Beep);
    // Puts the data set into edit state through the link; a refusal of the data set is shown.
    bool StartEdit();
    // Whether the field accepts the character as typed text.
    virtual bool IsValidChar(QChar Ch) const;

private:
    void LinkDataChange();
    void LinkUpdateData();

    std::unique_ptr<TZRFieldDataLink> m_dataLink;
    bool m_editable = false;
    bool m_inDataChange = false;
    bool m_dropKey = false;
    bool m_takingFocusBack = false;
};
