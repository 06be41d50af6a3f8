/*
 * Card control for a style attribute, built on the style editor frame. The value is the frame's
 * style text, or a null variant when it is empty. The modified flag is raised by the frame's
 * change callback and by SetNewValue, and cleared by SetValue. RichHtmlText converts the style
 * text to CSS.
 */
#include "richtext_forms/tzrrvstylecontrol.h"

#include "cards/framework/controlclassrows.h"
#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "richtext/rvhtmlconverter.h"
#include "richtext/tqelrvstyleedit.h"

TZRRVStyleControl::TZRRVStyleControl(qv::Component *owner) : TZRAttributeControl(owner)
{
}

TZRRVStyleControl::~TZRRVStyleControl()
{
    // The frame's callback captures this control, so it is detached before the control goes.
    if (TQELRVStyleEdit *frame = StyleEdit())
        frame->OnChange = nullptr;
}

TQELRVStyleEdit *TZRRVStyleControl::StyleEdit() const
{
    return qobject_cast<TQELRVStyleEdit *>(Control());
}

TZRComponent::TControlClass TZRRVStyleControl::GetControlClass() const
{
    return &ControlClassOf<TQELRVStyleEdit>;
}

void TZRRVStyleControl::CreateControl()
{
    TZRAttributeControl::CreateControl();
    // Set after the base creates the frame, since StyleEdit is null until then.
    StyleEdit()->OnChange = [this](QObject *) {
        m_modified = true;
        Change();
    };
}

QVariant TZRRVStyleControl::GetValue() const
{
    const QString text = StyleEdit() ? StyleEdit()->GetStyleText() : QString();
    // Empty style text gives a null variant, so an empty sheet stores as no value.
    return text.isEmpty() ? qv::nullVariant() : QVariant(text);
}

QString TZRRVStyleControl::RichStorageText() const
{
    return StyleEdit() ? StyleEdit()->GetStyleText() : QString();
}

QString TZRRVStyleControl::RichHtmlText()
{
    QString css;
    // A negative converter result means failure, and the converter's last error is added to the
    // message.
    if (ConvertRvXmlToHtml(RichStorageText(), css) < 0)
        throw qv::Exception(tr("Не удалось преобразовать стиль \"%1\" в CSS:").arg(GetCaption()) + u'\n' +
                            ConverterLastError());
    return css;
}

void TZRRVStyleControl::SetValue(const QVariant &Value)
{
    TZRAttributeControl::SetValue(Value);
    if (TQELRVStyleEdit *frame = StyleEdit())
        frame->SetStyleText(qv::isNullOrEmpty(Value) ? QString() : Value.toString());
    // A loaded value counts as unchanged, even if the frame reported changes while loading.
    m_modified = false;
}

void TZRRVStyleControl::SetNewValue(const QVariant &Value)
{
    TZRAttributeControl::SetNewValue(Value);
    m_modified = true;
    Change();
}

bool TZRRVStyleControl::IsNull() const
{
    // A control without a frame counts as null.
    return !StyleEdit() || StyleEdit()->IsEmpty();
}

bool TZRRVStyleControl::GetModified() const
{
    return m_modified;
}

bool TZRRVStyleControl::GetReadOnly() const
{
    return StyleEdit() && StyleEdit()->GetReadOnly();
}

void TZRRVStyleControl::SetReadOnly(bool Value)
{
    TZRAttributeControl::SetReadOnly(Value);
    if (TQELRVStyleEdit *frame = StyleEdit())
        frame->SetReadOnly(Value || GetControlReadOnly());
}

void RegisterRVStyleControl()
{
    zrobj::RegisterControlClass<TZRRVStyleControl>();
}
