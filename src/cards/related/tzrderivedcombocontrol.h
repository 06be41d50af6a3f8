#pragma once

#include "cards/framework/tzrderivedcontrol.h"

#include <memory>

class TdxQELLookupEdit;
namespace qv::data {
class DataSource;
class Query;
} // namespace qv::data

// The single-link control: a drop-down list of the instances of the linked base type (read on
// DefaultConnection when the type is set) with a button that opens the card's instance selection
// (Ctrl+Enter too); a double click opens the linked instance's card. Picking another instance in the
// list makes it the link; Delete clears the link unless the attribute is required.
class TZRDerivedComboControl : public TZRDerivedControl {
    Q_OBJECT
    Q_CLASSINFO("IsMultiple", "False")

public:
    Q_INVOKABLE explicit TZRDerivedComboControl(qv::Component *owner);
    ~TZRDerivedComboControl() override;

    TControlClass GetControlClass() const override;
    void SetIdBaseType(int Id) override;
    void AddValue(int Id, const QString &Name) override;
    void Delete(int Index) override;
    void SetRequired(bool Value) override;
    void SetModified(bool Value) override;
    bool GetModified() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool CanStretch() const override;

    // The instance selection of the button (and Ctrl+Enter).
    void SelectInstance();
    // The card of the linked instance (double click), a new one when there is no link.
    void OpenLinkedInstance();
    // The lookup's chosen key: Null clears the link, another instance replaces it.
    void KeyChosen();

    TdxQELLookupEdit *LookupEdit() const;
    // The list of instances; nullptr before the type is set.
    qv::data::Query *ListQuery() const { return m_list.get(); }
    // Whether Delete clears the link (not for a required attribute).
    bool CanDeleteText() const { return m_canDeleteText; }

protected:
    void CreateControl() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ReopenList();
    // The single link becomes (Name, Id), without a change mark.
    void ReplaceLink(int Id, const QString &Name);
    // The lookup shows the current link.
    void ShowLink();

    std::unique_ptr<qv::data::Query> m_list;
    std::unique_ptr<qv::data::DataSource> m_listSource;
    bool m_modified = false;
    bool m_canDeleteText = true;
};
