/*
 * Implements the number control on a TQELSpinEdit, forwarding every numeric property to it and
 * reading emptiness and the modified flag from the spin editor's inner QLineEdit. Most methods use
 * SpinEdit() or Edit() without a null check, so CreateControl must have built the editor first.
 * The read-only state has three inputs: the attribute's flag and the control's own flag go to the
 * spin editor, and applyEditorState adds EditorEnabled for the line edit alone.
 */
#include "cards/standard/tzrnumcontrol.h"

#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "qel_common/editors/tqelspinedit.h"

#include <QLineEdit>

#include <cmath>

TZRNumControl::TZRNumControl(qv::Component *owner) : TZRAttributeControl(owner)
{
}

TZRNumControl::~TZRNumControl() = default;

TZRComponent::TControlClass TZRNumControl::GetControlClass() const
{
    return &ControlClassOf<TQELSpinEdit>;
}

TQELSpinEdit *TZRNumControl::SpinEdit() const
{
    return qobject_cast<TQELSpinEdit *>(Control());
}

QLineEdit *TZRNumControl::Edit() const
{
    return Control() ? Control()->findChild<QLineEdit *>() : nullptr;
}

void TZRNumControl::CreateControl()
{
    TZRAttributeControl::CreateControl();
    // The spin value keeps its fraction; a whole-number attribute truncates it when read.
    SpinEdit()->setValueType(qv::grid::SpinEdit::ValueType::Float);
    // The line edit's signals are blocked while its starting text is cleared, so the empty (Null)
    // start is not reported as an edit; the blocker lasts to the end of the function but does not
    // affect the connect.
    const QSignalBlocker blocker(Edit());
    Edit()->clear();
    // Every text change, typed or set by code, calls Change().
    connect(Edit(), &QLineEdit::textChanged, this, [this] { Change(); });
}

QVariant TZRNumControl::GetValue() const
{
    // Emptiness is judged on the text, because an empty editor still has a numeric value; a text
    // of spaces alone also counts as empty.
    if (Edit()->text().trimmed().isEmpty())
        return qv::nullVariant();
    const double value = SpinEdit()->value();
    // Whole-number attributes get a qlonglong, and every other type gets the double as it stands.
    if (DataType == btInt)
        return static_cast<qlonglong>(std::trunc(value));
    return value;
}

void TZRNumControl::SetValue(const QVariant &Value)
{
    TZRAttributeControl::SetValue(Value);
    if (qv::isNullOrEmpty(Value)) {
        Edit()->clear();
    } else {
        bool ok = false;
        double number = Value.toDouble(&ok);
        // A value that QVariant cannot turn into a number, such as a formatted string, is parsed
        // by the spin editor's valueOfText.
        if (!ok)
            number = SpinEdit()->valueOfText(Value.toString(), &ok);
        SpinEdit()->setValue(number);
    }
    // Loading a value leaves the editor unmodified, so GetModified reports only edits made after
    // it.
    Edit()->setModified(false);
}

void TZRNumControl::SetNewValue(const QVariant &Value)
{
    TZRAttributeControl::SetNewValue(Value);
    // The flag is set after the base call, so it stays set even if the base loads the value
    // through SetValue, which clears it.
    Edit()->setModified(true);
}

bool TZRNumControl::GetModified() const
{
    return Edit()->isModified();
}

bool TZRNumControl::GetReadOnly() const
{
    return SpinEdit()->isReadOnly();
}

void TZRNumControl::SetReadOnly(bool Value)
{
    TZRAttributeControl::SetReadOnly(Value);
    // The spin editor is read-only when the attribute asks for it or when the control is
    // read-only; the colour follows the same combined state.
    const bool readOnly = Value || GetControlReadOnly();
    SpinEdit()->setReadOnly(readOnly);
    // This must come after setReadOnly, because applyEditorState reads the spin editor's read-only
    // state that was just set.
    applyEditorState();
    SetControlColor(readOnly ? qv::ControlTypes::clBtnFace : qv::ControlTypes::clWindow);
}

bool TZRNumControl::CanStretch() const
{
    return false;
}

void TZRNumControl::applyEditorState()
{
    // Turning EditorEnabled off makes only the line edit read-only and leaves the spin editor's
    // own state alone.
    Edit()->setReadOnly(SpinEdit()->isReadOnly() || !m_editorEnabled);
}

double TZRNumControl::MinValue() const
{
    return SpinEdit()->minValue();
}

void TZRNumControl::SetMinValue(double Value)
{
    SpinEdit()->setMinValue(Value);
}

double TZRNumControl::MaxValue() const
{
    return SpinEdit()->maxValue();
}

void TZRNumControl::SetMaxValue(double Value)
{
    SpinEdit()->setMaxValue(Value);
}

double TZRNumControl::Increment() const
{
    return SpinEdit()->increment();
}

void TZRNumControl::SetIncrement(double Value)
{
    SpinEdit()->setIncrement(Value);
}

bool TZRNumControl::ShowButton() const
{
    return SpinEdit()->ShowButton();
}

void TZRNumControl::SetShowButton(bool Value)
{
    SpinEdit()->setShowButton(Value);
}

bool TZRNumControl::UseCtrlIncrement() const
{
    return SpinEdit()->useCtrlIncrement();
}

void TZRNumControl::SetUseCtrlIncrement(bool Value)
{
    SpinEdit()->setUseCtrlIncrement(Value);
}

QString TZRNumControl::DisplayFormat() const
{
    return SpinEdit()->displayFormat();
}

void TZRNumControl::SetDisplayFormat(const QString &Value)
{
    // An empty editor stays empty (Null) under a new format.
    const bool empty = Edit()->text().trimmed().isEmpty();
    // The new format rewrites the text, so the modified flag is saved here and restored
    // afterwards.
    const bool modified = Edit()->isModified();
    SpinEdit()->setDisplayFormat(Value);
    // The text the new format gives an empty editor is cleared again, so that GetValue still
    // returns Null.
    if (empty)
        Edit()->clear();
    Edit()->setModified(modified);
}

void TZRNumControl::SetEditorEnabled(bool Value)
{
    // The field is stored first, because applyEditorState reads it.
    m_editorEnabled = Value;
    applyEditorState();
}
