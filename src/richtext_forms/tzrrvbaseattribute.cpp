/*
 * Placeholder for the value of a base attribute of the edited instance. Setting the alias looks up
 * the attribute in the data module to choose the value kind (0 text, 1 picture, 2 rich text) and
 * the caption. BindControl attaches the card's attribute control and copies its value text.
 * EditValue lends that control to a modal editor and takes back the result. ClearValue nulls the
 * control's value.
 */
#include "richtext_forms/tzrrvbaseattribute.h"

#include "cards/framework/tzrattributecontrol.h"
#include "qel_common/basetypemodel/tbaseattrib.h"
#include "richtext_forms/tfmbaseeditor.h"
#include "richtext_forms/tfminsertattrib.h"
#include "shell/datamodule/tdm.h"

TZRRVBaseAttribute::TZRRVBaseAttribute(QObject *view) : TZRRVAttribute(view) {}

QString TZRRVBaseAttribute::ControlValueText(const TZRAttributeControl *control) const
{
    // A picture keeps its bytes (a text conversion would damage them).
    const QVariant value = control->GetValue();
    // Latin-1 maps each byte to one character, so picture bytes pass through the QString value
    // text unchanged.
    if (ValueKind == 1 && value.metaType().id() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray());
    return control->GetStringValue();
}

void TZRRVBaseAttribute::SetAttribAlias(const QString &alias)
{
    // Compared before the base call, since that call stores the new alias and a later comparison
    // would always find them equal.
    const bool changed = alias != attribAlias();
    TZRRVAttribute::SetAttribAlias(alias);
    if (!changed || alias.isEmpty())
        return;
    // Without a data module or a known attribute, the kind falls back to text and the caption to
    // the alias itself.
    const std::unique_ptr<TBaseAttrib> attrib = dm ? dm->GetBaseAttribByAlias(alias) : nullptr;
    if (attrib) {
        ValueKind = attrib->IsGraphic ? 1 : (attrib->IsRVF ? 2 : 0);
        SetDisplayText(attrib->Name);
    } else {
        ValueKind = 0;
        SetDisplayText(alias);
    }
}

QString TZRRVBaseAttribute::GetKindCaption() const
{
    return tr("Значение базового атрибута");
}

bool TZRRVBaseAttribute::CheckAttribute()
{
    QString alias = attribAlias();
    if (dm)
        dm->MapBaseAttribAlias(IdBaseType, alias);
    if (alias.isEmpty()) {
        // An alias that maps to nothing destroys the placeholder, so the caller must not touch it
        // after false.
        delete this;
        return false;
    }
    SetAttribAlias(alias);
    return true;
}

void TZRRVBaseAttribute::ClearValue()
{
    // Only the bound control is nulled; the shown text is cleared even without a control.
    if (BoundControl)
        BoundControl->SetNewValue(QVariant::fromValue(nullptr));
    SetValueText(QString());
}

bool TZRRVBaseAttribute::EditValue()
{
    if (!BoundControl)
        return false;
    TZRAttributeControl *control = BoundControl;
    // The editor gives the control back to its place when it is destroyed, whatever happened.
    TfmBaseEditor editor(control, DisplayText);
    if (editor.exec() != QDialog::Accepted)
        return false;
    editor.ReturnControl();
    const QString text = ControlValueText(control);
    // An accepted editor with an unchanged value returns true but leaves Changed as it was.
    if (text != ValueText) {
        SetValueText(text);
        Changed = true;
    }
    MoveCaretAfter();
    return true;
}

void TZRRVBaseAttribute::FillAttributeList(int idBaseType, int /*group*/, QList<QPair<QString, int>> &items) const
{
    items.append(RVAttributeListRows(false, false, idBaseType));
}

bool TZRRVBaseAttribute::GetBoundAlias(QString &alias) const
{
    alias = attribAlias();
    // A base placeholder is always bound by its alias, so this always reports true.
    return true;
}

bool TZRRVBaseAttribute::ChooseAttribute()
{
    QString alias, group, display;
    bool locked = false;
    // Cancelling leaves the placeholder untouched; otherwise alias and protection are set before
    // the item is inserted.
    if (!ShowInsertAttribDialog(IdBaseType, false, alias, locked, {}, group, display))
        return false;
    SetAttribAlias(alias);
    setProtect(locked);
    InsertItem();
    return true;
}

void TZRRVBaseAttribute::BindControl(QObject *control)
{
    // Any object that is not an attribute control binds as null and empties the shown text.
    auto *attributeControl = qobject_cast<TZRAttributeControl *>(control);
    BoundControl = attributeControl;
    SetValueText(attributeControl ? ControlValueText(attributeControl) : QString());
}

void TZRRVBaseAttribute::AssignAttribute(int /*group*/, int id)
{
    if (!dm)
        return;
    // An unknown id leaves the alias unchanged; the group argument is ignored.
    if (const std::unique_ptr<TBaseAttrib> attrib = dm->GetBaseAttribById(id))
        SetAttribAlias(attrib->Alias);
}
