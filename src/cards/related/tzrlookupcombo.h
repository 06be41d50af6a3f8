#pragma once

#include "cards/framework/tzrderivedcontrol.h"

#include <QPointer>

class QAbstractItemView;

class TdxQELLookupEdit;
namespace qv::data {
class DataSource;
}

// A single-link control whose value is the key of one row of a list data set that the hosting code
// gives it (ListSource()->setDataSet); without one the list is empty. The button and Ctrl+Enter run the
// card's instance selection, a double click opens the linked instance and then reads the list again,
// Delete clears the value unless it is required. Opening and closing the list fire OnDropDown (with
// the key) and OnCloseUp.
class TZRLookupCombo : public TZRDerivedControl {
    Q_OBJECT
    Q_CLASSINFO("IsMultiple", "False")

public:
    Q_INVOKABLE explicit TZRLookupCombo(qv::Component *owner);
    ~TZRLookupCombo() override;

    TControlClass GetControlClass() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool IsNull() const override;
    bool GetModified() const override;
    void SetModified(bool Value) override;
    void SetRequired(bool Value) override;
    int GetCount() const override;
    int IndexOfValue(int Id) const override;
    int DerivedValue(int Index) const override;
    QString DerivedName(int Index) const override;
    void AddValue(int Id, const QString &Name) override;
    void Delete(int Index) override;
    bool CanStretch() const override;

    TdxQELLookupEdit *LookupEdit() const;
    // The lookup's list source, owned by the control.
    qv::data::DataSource *ListSource() const { return m_listSource; }
    // The key shown (Null for none).
    QVariant KeyValue() const;
    // Whether Delete clears the value (not for a required attribute).
    bool CanDeleteText() const { return m_canDeleteText; }
    bool Refreshing() const { return m_refreshing; }

    // The edit's change: marks the control modified and runs Change (not while refreshing).
    void EditChanged();
    // The button: the card's instance selection over the current value.
    void ButtonClick();
    // The double click: the linked instance, then the list read again.
    void DblClick();

protected:
    void CreateControl() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetKey(const QVariant &Key);

    qv::data::DataSource *m_listSource;
    QPointer<QAbstractItemView> m_listView;
    bool m_modified = false;
    bool m_refreshing = false;
    bool m_canDeleteText = true;
};
