/*
 * Placeholder showing one attribute of an instance linked to the edited instance through a
 * relation. SetAttribAlias reads the relation record (name, root and derived types, multiplicity).
 * SetDisplayAlias picks the shown attribute and its value kind, and SetGroup names a group for
 * multiple relations; all three rebuild the caption through UpdateCaption. SetDerivedInstance
 * stores the linked id, fetches the value through the data module and propagates it, while
 * CopyValueTo hands the id to peer placeholders. SelectOrOpen listens for instance saves during
 * its dialog so InstanceSaved can flag a save of the linked instance.
 */
#include "richtext_forms/tzrrvderivedattribute.h"

#include "cards/framework/tzrderivedcontrol.h"
#include "qel_common/basetypemodel/tbaseattrib.h"
#include "qel_common/basetypemodel/tderivedattrib.h"
#include "qel_common/ui/tfminputdlg.h"
#include "richtext_forms/tfminsertattrib.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"

#include <algorithm>

TZRRVDerivedAttribute::TZRRVDerivedAttribute(QObject *view) : TZRRVAttribute(view)
{
    // Matches the default display alias InstanceName, so a fresh placeholder shows the linked
    // instance's name.
    DisplayName = tr("Наименование");
}

TZRRVDerivedAttribute::~TZRRVDerivedAttribute()
{
    // SelectOrOpen removes itself on every exit; this covers a placeholder destroyed while still
    // registered.
    if (dm)
        dm->RemoveSaveListener(this);
}

QString TZRRVDerivedAttribute::fetchValue(int id) const
{
    // No data module or no linked instance (id zero or below) gives an empty value.
    if (!dm || id <= 0)
        return {};
    // A picture travels as its bytes; text through the text lookup.
    if (ValueKind == 1) {
        QByteArray bytes;
        dm->GetAttributeValueBytes(id, m_displayAlias, bytes);
        // Latin-1 keeps one character per byte, so picture bytes survive inside the text value.
        return QString::fromLatin1(bytes);
    }
    QString text;
    dm->GetAttributeValueText(id, m_displayAlias, text);
    return text;
}

void TZRRVDerivedAttribute::SetAttribAlias(const QString &alias)
{
    const bool changed = alias != attribAlias();
    TZRRVAttribute::SetAttribAlias(alias);
    if (!changed || alias.isEmpty())
        return;
    const std::unique_ptr<TDerivedAttrib> attrib = dm ? dm->GetDerivedAttribByAlias(alias) : nullptr;
    if (attrib) {
        AttribName = attrib->Name;
        IdBaseTypeDerived = attrib->IdBaseTypeDerived;
        IdBaseTypeRoot = attrib->IdBaseTypeRoot;
        Multiple = attrib->RelationPower;
    } else {
        // An unknown relation keeps the earlier types and multiplicity and only shows the alias as
        // its name.
        AttribName = alias;
    }
    UpdateCaption();
}

void TZRRVDerivedAttribute::SetDisplayAlias(const QString &alias)
{
    m_displayAlias = alias;
    // InstanceName needs no attribute lookup and always shows as text.
    if (alias == QLatin1String("InstanceName")) {
        DisplayName = tr("Наименование");
        ValueKind = 0;
    } else if (const std::unique_ptr<TBaseAttrib> attrib = dm ? dm->GetBaseAttribByAlias(alias) : nullptr) {
        ValueKind = attrib->IsGraphic ? 1 : (attrib->IsRVF ? 2 : 0);
        DisplayName = attrib->Name;
    } else {
        ValueKind = 0;
        // An unknown display alias clears the name, so the caption shows "?" in its place.
        DisplayName.clear();
    }
    UpdateCaption();
}

void TZRRVDerivedAttribute::SetGroup(const QString &group)
{
    if (group == m_group)
        return;
    m_group = group;
    UpdateCaption();
}

void TZRRVDerivedAttribute::UpdateCaption()
{
    // No caption is built until the relation name is known. Example: relation Author, display name
    // empty, group Second gives "Second (Author.?)".
    if (AttribName.isEmpty())
        return;
    QString caption = AttribName + QLatin1Char('.') + (DisplayName.isEmpty() ? QStringLiteral("?") : DisplayName);
    if (!m_group.isEmpty())
        caption = m_group + QStringLiteral(" (") + caption + QLatin1Char(')');
    SetDisplayText(caption);
}

void TZRRVDerivedAttribute::SetDerivedInstance(int id)
{
    // Multiple relations keep the stored id while loading, since GetBoundAlias returns false for
    // them and no card control supplies one.
    if (Loading && !Multiple)
        return;
    // A repeated id neither refetches nor propagates.
    if (id == m_derivedInstance)
        return;
    m_derivedInstance = id;
    SetValueText(id <= 0 ? QString() : fetchValue(id));
    PropagateValue(false);
}

void TZRRVDerivedAttribute::CopyValueTo(TQELRVAttribute *peer, bool force)
{
    auto *other = qobject_cast<TZRRVDerivedAttribute *>(peer);
    if (!other) {
        TZRRVAttribute::CopyValueTo(peer, force);
        return;
    }
    // The peer takes this placeholder's lock state for the copy, and its own state is restored on
    // both normal and exceptional exit.
    const bool locked = other->UpdateLocked;
    other->UpdateLocked = IsUpdateLocked();
    try {
        // A different instance switches the peer; the same instance is only refetched and
        // propagated when forced.
        if (other->m_derivedInstance != m_derivedInstance)
            other->SetDerivedInstance(m_derivedInstance);
        else if (force)
            other->RefreshValue(false);
    } catch (...) {
        other->UpdateLocked = locked;
        throw;
    }
    other->UpdateLocked = locked;
}

bool TZRRVDerivedAttribute::IsSameAttribute(const TQELRVAttribute *other) const
{
    const auto *derived = qobject_cast<const TZRRVDerivedAttribute *>(other);
    // Placeholders of the same relation in different groups, for example First and Second, count
    // as different attributes.
    return TZRRVAttribute::IsSameAttribute(other) && derived && derived->m_group == m_group;
}

QString TZRRVDerivedAttribute::GetKindCaption() const
{
    return tr("Значение связанного атрибута");
}

bool TZRRVDerivedAttribute::CheckAttribute()
{
    QString alias = attribAlias();
    if (dm)
        dm->MapDerivedAttribAlias(IdBaseType, alias);
    if (alias.isEmpty()) {
        delete this;
        return false;
    }
    SetAttribAlias(alias);
    return true;
}

void TZRRVDerivedAttribute::ClearValue()
{
    // Clearing an already empty link does not mark the placeholder changed.
    if (m_derivedInstance == 0)
        return;
    SetDerivedInstance(0);
    Changed = true;
}

bool TZRRVDerivedAttribute::EditValue()
{
    // With nothing linked, editing means choosing an instance; otherwise it opens the linked
    // instance's card.
    return SelectOrOpen(m_derivedInstance <= 0);
}

bool TZRRVDerivedAttribute::ChangeValue()
{
    return SelectOrOpen(true);
}

QString TZRRVDerivedAttribute::GetChangeCaption() const
{
    return m_derivedInstance <= 0 ? QString() : tr("Выбрать другой экземпляр");
}

bool TZRRVDerivedAttribute::SelectOrOpen(bool select)
{
    if (dm)
        dm->AddSaveListener(this);
    // Reset so that only saves made during this dialog count.
    Saved = false;
    bool result = false;
    int id = m_derivedInstance;
    try {
        if (select) {
            const QString caption = dm ? dm->GetBaseTypeName(IdBaseTypeDerived) : QString();
            const QString prompt =
                tr("Выберите значение атрибута ") + QLatin1Char('"') + DisplayText + QLatin1Char('"');
            // The chosen id comes back through id, and the result is true only when a choice was
            // made.
            result = SelectOneInstance(IdBaseTypeRoot, caption, prompt, IdBaseTypeDerived, id);
        } else {
            ShowInstanceCardModal(m_derivedInstance, IdBaseTypeDerived, nullptr, false);
        }
    } catch (...) {
        if (dm)
            dm->RemoveSaveListener(this);
        throw;
    }
    if (dm)
        dm->RemoveSaveListener(this);
    // A newly chosen instance replaces the link. Reselecting the same one, or only opening the
    // card, refreshes and propagates the value if the linked instance was saved meanwhile.
    if (result && id != m_derivedInstance) {
        SetDerivedInstance(id);
        Changed = true;
        MoveCaretAfter();
    } else if (Saved) {
        RefreshValue(true);
        MoveCaretAfter();
    }
    return result;
}

void TZRRVDerivedAttribute::InstanceSaved(int IdInstance)
{
    // Saves of other instances are ignored.
    if (IdInstance == m_derivedInstance)
        Saved = true;
}

void TZRRVDerivedAttribute::RefreshValue(bool force)
{
    SetValueText(fetchValue(m_derivedInstance));
    if (force)
        PropagateValue(true);
}

bool TZRRVDerivedAttribute::GetBoundAlias(QString &alias) const
{
    alias = attribAlias();
    // Multiple relations are not bound to a card control, so false tells the host to skip
    // BindControl.
    return !Multiple;
}

void TZRRVDerivedAttribute::BindControl(QObject *control)
{
    auto *derivedControl = qobject_cast<TZRDerivedControl *>(control);
    BoundControl = derivedControl;
    // Follows the control's first linked value, or unlinks (0) when the control is missing or
    // empty.
    SetDerivedInstance(derivedControl && derivedControl->GetCount() > 0 ? derivedControl->DerivedValue(0) : 0);
}

void TZRRVDerivedAttribute::FillGroups(int idBaseType, QList<QPair<QString, int>> &items) const
{
    items.append(RVAttributeListRows(true, false, idBaseType));
}

void TZRRVDerivedAttribute::FillAttributeList(int /*idBaseType*/, int idDerivedAttrib,
                                              QList<QPair<QString, int>> &items) const
{
    const std::unique_ptr<TDerivedAttrib> attrib = dm ? dm->GetDerivedAttribById(idDerivedAttrib) : nullptr;
    // Lists the attributes of the relation's derived type; an unknown relation adds no rows.
    if (attrib)
        items.append(RVAttributeListRows(true, true, attrib->IdBaseTypeDerived));
}

QStringList TZRRVDerivedAttribute::DocumentGroups() const
{
    QStringList groups;
    // Collects distinct non-empty groups from peers plus its own. Example: peers B, A, B and an
    // empty own group give A, B.
    for (TQELRVAttribute *peer : Peers())
        if (auto *derived = qobject_cast<TZRRVDerivedAttribute *>(peer))
            if (!derived->m_group.isEmpty() && !groups.contains(derived->m_group))
                groups.append(derived->m_group);
    if (!m_group.isEmpty() && !groups.contains(m_group))
        groups.append(m_group);
    std::sort(groups.begin(), groups.end());
    return groups;
}

void TZRRVDerivedAttribute::AssignAttribute(int idDerivedAttrib, int id)
{
    if (!dm)
        return;
    if (const std::unique_ptr<TDerivedAttrib> attrib = dm->GetDerivedAttribById(idDerivedAttrib))
        SetAttribAlias(attrib->Alias);
    if (const std::unique_ptr<TBaseAttrib> shown = dm->GetBaseAttribById(id))
        SetDisplayAlias(shown->Alias);
    // Only multiple relations ask for a group, offering the groups already in the document.
    if (Multiple)
        SetGroup(InputListValue(tr("Вставка связанного экземпляра"), tr("Введите наименование атрибута"),
                                DocumentGroups(), -1, true));
}

bool TZRRVDerivedAttribute::ChooseAttribute()
{
    QString alias, group, display;
    bool locked = false;
    if (!ShowInsertAttribDialog(IdBaseType, true, alias, locked, DocumentGroups(), group, display))
        return false;
    SetAttribAlias(alias);
    // Each setter rebuilds the caption; after the last one it reads relation, display name and
    // group together.
    SetDisplayAlias(display);
    SetGroup(group);
    setProtect(locked);
    InsertItem();
    return true;
}
