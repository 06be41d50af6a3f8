/*
 * Implements a single-link control as a line edit that shows the name of its one linked instance.
 * Typing replaces that name and zeroes its id, which leaves the link unresolved until
 * OnSelectInstances picks an instance; this happens on a right click, in ValidateValue and before
 * saving. m_showing keeps text set by ShowLinkName from counting as typing. BeforeSave aborts
 * silently while the link is still unresolved, or when the control is required and empty.
 */
#include "cards/related/tzrstandardderivedcontrol.h"

#include "cards/card/tfrminstancecard.h"
#include "platform/data/connection/dataerror.h"

#include <QLineEdit>
#include <QMouseEvent>

TZRStandardDerivedControl::TZRStandardDerivedControl(qv::Component *owner) : TZRDerivedControl(owner)
{
}

TZRStandardDerivedControl::~TZRStandardDerivedControl() = default;

TZRComponent::TControlClass TZRStandardDerivedControl::GetControlClass() const
{
    return &ControlClassOf<QLineEdit>;
}

QLineEdit *TZRStandardDerivedControl::Edit() const
{
    return qobject_cast<QLineEdit *>(Control());
}

void TZRStandardDerivedControl::CreateControl()
{
    TZRDerivedControl::CreateControl();
    // The right button selects an instance, not the edit's menu.
    Edit()->setContextMenuPolicy(Qt::NoContextMenu);
    // textChanged also fires for setText, hence the m_showing check.
    connect(Edit(), &QLineEdit::textChanged, this, [this](const QString &Text) {
        if (!m_showing)
            TextEdited(Text);
    });
}

bool TZRStandardDerivedControl::CanStretch() const
{
    return false;
}

void TZRStandardDerivedControl::TextEdited(const QString &Text)
{
    if (GetCount() == 0) {
        // A name typed into an empty control is a link still to be chosen.
        if (!m_modified && !Text.trimmed().isEmpty()) {
            SetModified(true);
            Change();
        }
        return;
    }
    // Each of the two changes marks the control and reports when it alters something.
    SetDerivedName(0, Text);
    // The name stays but the id becomes 0, which makes IsUnresolved true until an instance is
    // selected.
    SetDerivedValue(0, 0);
}

void TZRStandardDerivedControl::ShowLinkName()
{
    m_showing = true;
    Edit()->setText(DerivedName(0));
    m_showing = false;
}

void TZRStandardDerivedControl::AddValue(int Id, const QString &Name)
{
    // Ids of zero or below are ignored, and an existing link is removed first, so the control
    // never holds more than one.
    if (Id <= 0)
        return;
    if (GetCount() > 0)
        TZRDerivedControl::Delete(0);
    TZRDerivedControl::AddValue(Id, Name);
    ShowLinkName();
}

void TZRStandardDerivedControl::Delete(int Index)
{
    TZRDerivedControl::Delete(Index);
    ShowLinkName();
}

void TZRStandardDerivedControl::SetModified(bool Value)
{
    TZRDerivedControl::SetModified(Value);
    m_modified = Value;
}

bool TZRStandardDerivedControl::GetModified() const
{
    return m_modified;
}

bool TZRStandardDerivedControl::GetReadOnly() const
{
    return Edit() && Edit()->isReadOnly();
}

void TZRStandardDerivedControl::SetReadOnly(bool Value)
{
    TZRDerivedControl::SetReadOnly(Value);
    Edit()->setReadOnly(Value);
}

bool TZRStandardDerivedControl::IsUnresolved() const
{
    // For example, a link with id 0 is unresolved; so is no link with the text "abc", while no
    // link with blank text is not.
    return GetCount() > 0 ? DerivedValue(0) == 0 : !Edit()->text().trimmed().isEmpty();
}

void TZRStandardDerivedControl::SelectInstance()
{
    if (!OnSelectInstances)
        return;
    SetFocus();
    // The selector receives the current link, or id 0 with the typed text, or id -1 with an empty
    // name when there is neither.
    QStringList list{GetCount() > 0   ? CardInstanceList::Entry(DerivedValue(0), DerivedName(0))
                     : IsUnresolved() ? CardInstanceList::Entry(0, Edit()->text())
                                      : CardInstanceList::Entry(-1, QString())};
    OnSelectInstances(this, list, false);
    if (!list.isEmpty()) {
        const int id = CardInstanceList::Id(list.first());
        if (id > 0 && GetCount() > 0 && DerivedValue(0) == id) {
            // The same instance again: only its name shows once more.
            ShowLinkName();
            return;
        }
        AddNewDerived(id, CardInstanceList::Name(list.first()));
    } else if (GetCount() > 0 || !Edit()->text().isEmpty()) {
        Clear();
        ShowLinkName();
        SetModified(true);
        Change();
    }
}

void TZRStandardDerivedControl::ControlMouseDown(QMouseEvent *Event)
{
    TZRDerivedControl::ControlMouseDown(Event);
    // The base handling runs first; a right click then opens selection only when the control is
    // editable and has a selector.
    if (Event->button() == Qt::RightButton && !GetReadOnly() && OnSelectInstances)
        SelectInstance();
}

bool TZRStandardDerivedControl::CheckValue()
{
    // Clearing the text is how the user removes a link.
    if (Edit()->text().isEmpty() && GetCount() > 0) {
        Clear();
        SetModified(true);
        Change();
    }
    return TZRDerivedControl::CheckValue();
}

bool TZRStandardDerivedControl::ValidateValue()
{
    // Never refuses a value; it only tries to resolve typed text.
    if (!Edit()->text().isEmpty() && IsUnresolved())
        SelectInstance();
    return true;
}

void TZRStandardDerivedControl::BeforeSave()
{
    TZRDerivedControl::BeforeSave();
    if (!IsUnresolved())
        return;
    SelectInstance();
    // Focus goes back to the control so the user can correct it; the silent abort stops the save.
    if (IsUnresolved() || (GetRequired() && GetCount() == 0)) {
        SetFocus();
        throw qv::data::SilentAbort();
    }
}
