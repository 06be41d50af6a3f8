/*
 * Stores the related-attribute links as an ordered list of (name, id) pairs with index- and
 * id-based access. Out-of-range indexes give -1, an empty name or no change. The editing calls
 * AddNewDerived, SetDerivedValue and SetDerivedName mark the control modified and call Change;
 * AddValue and Delete change no flag. The static class-info readers decide from Q_CLASSINFO
 * whether a class holds one link or several.
 */
#include "cards/framework/tzrderivedcontrol.h"

#include "platform/core/exception.h"

#include <QMetaClassInfo>

TZRDerivedControl::TZRDerivedControl(qv::Component *owner) : TZRBaseControl(owner)
{
}

TZRDerivedControl::~TZRDerivedControl()
{
    // Not through the virtual Clear: the descendants are gone by now.
    m_values.clear();
}

int TZRDerivedControl::GetItemIndex() const
{
    return 0;
}

void TZRDerivedControl::SetItemIndex(int)
{
}

int TZRDerivedControl::GetCount() const
{
    return int(m_values.size());
}

int TZRDerivedControl::IndexOfValue(int Id) const
{
    for (int i = 0; i < m_values.size(); ++i) {
        // A linear search returning the first match; AddValue keeps ids unique, so there is at
        // most one.
        if (m_values.at(i).second == Id)
            return i;
    }
    return -1;
}

void TZRDerivedControl::SetModified(bool Value)
{
    SetControlFontColor(Value ? ChangedColor() : DefaultFontColor());
}

void TZRDerivedControl::SetIdBaseType(int Id)
{
    m_idBaseType = Id;
}

bool TZRDerivedControl::DeclaresMultiple(const QMetaObject &Class)
{
    return Class.indexOfClassInfo("IsMultiple") >= 0;
}

bool TZRDerivedControl::IsMultipleClass(const QMetaObject &Class)
{
    const int index = Class.indexOfClassInfo("IsMultiple");
    // Only a value equal to True, ignoring case, counts; "False" or any other value gives false.
    return index >= 0 && qstricmp(Class.classInfo(index).value(), "True") == 0;
}

bool TZRDerivedControl::IsMultiple() const
{
    return IsMultipleClass(*metaObject());
}

bool TZRDerivedControl::HandlesOwnSave() const
{
    return false;
}

bool TZRDerivedControl::HandlesOwnLoad() const
{
    return false;
}

void TZRDerivedControl::Clear()
{
    while (!m_values.isEmpty()) {
        const int before = int(m_values.size());
        // Always removes index 0 through the virtual Delete, so overrides see every removal. If
        // the size did not shrink, the loop stops and the remaining entries stay.
        Delete(0);
        if (m_values.size() >= before)
            break; // a descendant that keeps its entries must not hang the loop
    }
}

void TZRDerivedControl::BeforeSave()
{
}

void TZRDerivedControl::Delete(int Index)
{
    if (Index >= 0 && Index < m_values.size())
        m_values.removeAt(Index);
}

void TZRDerivedControl::DeleteValue(int Id)
{
    // An absent id gives index -1, which Delete ignores.
    Delete(IndexOfValue(Id));
}

int TZRDerivedControl::DerivedValue(int Index) const
{
    return Index >= 0 && Index < m_values.size() ? m_values.at(Index).second : -1;
}

QString TZRDerivedControl::DerivedName(int Index) const
{
    return Index >= 0 && Index < m_values.size() ? m_values.at(Index).first : QString();
}

void TZRDerivedControl::AddValue(int Id, const QString &Name)
{
    // Non-positive ids are dropped silently before the duplicate check, so they never raise.
    if (Id <= 0)
        return;
    const int present = IndexOfValue(Id);
    if (present >= 0)
        throw qv::Exception(tr("Значение \"%1\" уже существует").arg(m_values.at(present).first));
    m_values.append(TDerivedValue(Name, Id));
}

void TZRDerivedControl::AddNewDerived(int Id, const QString &Name)
{
    if (Id <= 0)
        return;
    AddValue(Id, Name);
    SetModified(true);
    Change();
}

void TZRDerivedControl::SetDerivedValue(int Index, int Id)
{
    // An out-of-range index or an unchanged id returns early, so no modified colour or Change
    // follows.
    if (Index < 0 || Index >= m_values.size() || m_values.at(Index).second == Id)
        return;
    m_values[Index].second = Id;
    SetModified(true);
    Change();
}

void TZRDerivedControl::SetDerivedName(int Index, const QString &Name)
{
    if (Index < 0 || Index >= m_values.size() || m_values.at(Index).first == Name)
        return;
    m_values[Index].first = Name;
    SetModified(true);
    Change();
}

bool TZRDerivedControl::IsNull() const
{
    // Null means no links at all, whatever the names.
    return GetCount() == 0;
}

bool TZRDerivedControl::ValidateValue()
{
    return true;
}
