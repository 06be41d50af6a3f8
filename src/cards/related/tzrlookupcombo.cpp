/*
 * Holds a single link as the key value of a lookup combo box whose rows come from the data set
 * placed in m_listSource. No separate value list is kept: count, value and name are all derived
 * from the combo's key, and the name is found by locating that key in the list data set and
 * reading its list field. Keys chosen in the list and by the select button go through EditChanged,
 * which marks the control modified and runs Change unless a list refresh is under way. An event
 * filter on the combo and on its drop-down view adds Delete handling, double click, focus-out and
 * the OnDropDown/OnCloseUp notifications.
 */
#include "cards/related/tzrlookupcombo.h"

#include "cards/card/tfrminstancecard.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/editors/tdxinplaceqellookupedit.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QToolButton>

TZRLookupCombo::TZRLookupCombo(qv::Component *owner)
    : TZRDerivedControl(owner), m_listSource(new qv::data::DataSource(this))
{
}

TZRLookupCombo::~TZRLookupCombo()
{
    // The list source is a child of this object and is deleted with it; the lookup is detached
    // from it first so that it keeps no pointer to the source.
    if (TdxQELLookupEdit *edit = LookupEdit())
        edit->lookup()->setListSource(nullptr);
}

TZRComponent::TControlClass TZRLookupCombo::GetControlClass() const
{
    return &ControlClassOf<TdxQELLookupEdit>;
}

TdxQELLookupEdit *TZRLookupCombo::LookupEdit() const
{
    return qobject_cast<TdxQELLookupEdit *>(Control());
}

void TZRLookupCombo::CreateControl()
{
    TZRDerivedControl::CreateControl();
    TdxQELLookupEdit *edit = LookupEdit();
    qv::grid::DBLookupComboBox *lookup = edit->lookup();
    lookup->setListSource(m_listSource);
    edit->setClickKey(QKeySequence(Qt::CTRL | Qt::Key_Return));
    lookup->setFrame(false);
    edit->secondButton()->setAutoRaise(true);
    edit->OnButtonClick = [this](QObject *) { ButtonClick(); };
    // The list's view, made here once: asking the combo for it inside the event filter would make it
    // while the combo dispatches events.
    m_listView = lookup->view();
    // Both the view and the combo report to the same eventFilter, which tells them apart by the
    // watched object.
    m_listView->installEventFilter(this);
    lookup->installEventFilter(this);
    connect(lookup, &qv::grid::DBLookupComboBox::keyChosen, this, [this] { EditChanged(); });
}

bool TZRLookupCombo::CanStretch() const
{
    return false;
}

QVariant TZRLookupCombo::KeyValue() const
{
    const QVariant key = LookupEdit() ? LookupEdit()->lookup()->keyValue() : qv::nullVariant();
    // An empty key counts as no key, so both an empty key and a null key give a count of 0.
    return qv::isNullOrEmpty(key) ? qv::nullVariant() : key;
}

void TZRLookupCombo::SetKey(const QVariant &Key)
{
    LookupEdit()->lookup()->setKeyValue(Key);
}

bool TZRLookupCombo::GetReadOnly() const
{
    // Read-only holds by either rule: the base flag or a disabled lookup.
    return GetControlReadOnly() || (LookupEdit() && !LookupEdit()->lookup()->isEnabled());
}

void TZRLookupCombo::SetReadOnly(bool Value)
{
    TZRDerivedControl::SetReadOnly(Value);
    TdxQELLookupEdit *edit = LookupEdit();
    edit->lookup()->setEnabled(!Value);
    // GetReadOnly is asked again instead of using Value, so the button and the background colour
    // follow both rules.
    const bool readOnly = GetReadOnly();
    edit->secondButton()->setVisible(!readOnly);
    SetControlColor(readOnly ? qv::ControlTypes::clBtnFace : qv::ControlTypes::clWindow);
}

bool TZRLookupCombo::IsNull() const
{
    return qv::isNull(KeyValue());
}

bool TZRLookupCombo::GetModified() const
{
    return m_modified;
}

void TZRLookupCombo::SetModified(bool Value)
{
    TZRDerivedControl::SetModified(Value);
    m_modified = Value;
}

void TZRLookupCombo::SetRequired(bool Value)
{
    TZRDerivedControl::SetRequired(Value);
    // A required attribute cannot be cleared with the Delete key.
    m_canDeleteText = !Value;
}

int TZRLookupCombo::GetCount() const
{
    return IsNull() ? 0 : 1;
}

int TZRLookupCombo::IndexOfValue(int Id) const
{
    // With key 42, Id 42 gives 0; any other Id, or no key, gives -1.
    return !IsNull() && KeyValue().toInt() == Id ? 0 : -1;
}

int TZRLookupCombo::DerivedValue(int) const
{
    // The index is ignored because there is only ever one value.
    return IsNull() ? 0 : KeyValue().toInt();
}

QString TZRLookupCombo::DerivedName(int) const
{
    try {
        qv::grid::DBLookupComboBox *lookup = LookupEdit()->lookup();
        qv::data::DataSet *list = m_listSource->dataSet();
        if (!list || !list->active() || IsNull())
            return QString();
        // A key that is not among the list's rows gives an empty name, as does any exception
        // below.
        if (!LocateFieldValue(list, lookup->keyField(), KeyValue().toInt()))
            return QString();
        return list->fieldByName(lookup->listField())->asString();
    } catch (...) {
        return QString();
    }
}

void TZRLookupCombo::AddValue(int Id, const QString &)
{
    // The name is not stored, because it always comes from the list; an Id of 0 or below clears
    // the key.
    SetKey(Id > 0 ? QVariant(Id) : qv::nullVariant());
}

void TZRLookupCombo::Delete(int)
{
    SetKey(qv::nullVariant());
}

void TZRLookupCombo::EditChanged()
{
    // Key changes seen while DblClick reads the list again neither mark the control modified nor
    // run Change.
    if (m_refreshing)
        return;
    SetModified(true);
    Change();
}

void TZRLookupCombo::ButtonClick()
{
    if (!OnSelectInstances || GetReadOnly())
        return;
    QStringList list;
    const bool wasNull = IsNull();
    if (!wasNull)
        list.append(CardInstanceList::Entry(DerivedValue(0), LookupEdit()->lookup()->currentText()));
    // With key 5, choosing 5 does nothing, choosing 7 sets 7 and runs Change, and an empty list
    // clears the key and runs Change; with no key, any chosen id is set.
    OnSelectInstances(this, list, true);
    if (!list.isEmpty()) {
        const int id = CardInstanceList::Id(list.first());
        if (wasNull || id != DerivedValue(0)) {
            SetKey(id);
            EditChanged();
        }
    } else if (!wasNull) {
        SetKey(qv::nullVariant());
        EditChanged();
    }
}

void TZRLookupCombo::DblClick()
{
    if (!IsNull() && OnOpenLinkedInstance) {
        int id = DerivedValue(0);
        QString name = LookupEdit()->lookup()->currentText();
        OnOpenLinkedInstance(this, id, name);
    }
    // The list is read again whether or not an instance was opened.
    qv::data::DataSet *list = m_listSource->dataSet();
    if (!list)
        return;
    m_refreshing = true;
    try {
        RefreshDataSet(list, false);
        LookupEdit()->lookup()->rebuildList();
    } catch (...) {
        // The flag is reset before rethrowing so that later edits are not muted.
        m_refreshing = false;
        throw;
    }
    m_refreshing = false;
}

bool TZRLookupCombo::eventFilter(QObject *watched, QEvent *event)
{
    TdxQELLookupEdit *edit = LookupEdit();
    if (edit && m_listView && watched == m_listView) {
        // With no key the notification gets 0, since DerivedValue returns 0 for null.
        if (event->type() == QEvent::Show && OnDropDown)
            OnDropDown(this, DerivedValue(0));
        else if (event->type() == QEvent::Hide && OnCloseUp)
            OnCloseUp(this);
    } else if (edit && watched == edit->lookup()) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
                if (m_canDeleteText && !GetReadOnly() && !IsNull()) {
                    edit->lookup()->selectKey(qv::nullVariant());
                }
                // A plain Delete is always consumed, even when it clears nothing, so the combo
                // never handles it itself; Delete with modifiers passes on.
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            DblClick();
            return true;
        case QEvent::FocusOut:
            // After ControlExit the event still goes on to the base filter.
            ControlExit();
            break;
        default:
            break;
        }
    }
    return TZRDerivedControl::eventFilter(watched, event);
}
