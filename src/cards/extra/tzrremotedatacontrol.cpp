/*
 * Implements a text control whose value is the XML of a rowset that its own query produces.
 * CreateControl builds a read-only button edit whose clicks run through ButtonClick under
 * GuardedCall into ViewData, ClearData or LoadData. Each of the three changes the value through
 * SetNewValue, then refreshes the edit with UpdateView and announces the change with Change, in
 * that order. SetValue keeps the text in m_valueText, which GetValue and UpdateView read.
 * ValueBytes and ValueFromBytes convert that text to and from bytes according to Unicode.
 */
#include "cards/extra/tzrremotedatacontrol.h"

#include "cards/framework/zrbuttonicon.h"
#include "platform/core/codepage.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/query.h"
#include "platform/data/drivers/providerfactory.h"
#include "platform/data/xmlrowset/xmlrowsetwriter.h"
#include "qel_common/editors/tqelbuttonedit.h"
#include "qel_common/sqleditor/tfmparams.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/xmldata/tfmxmldata.h"

#include <QToolButton>

TZRRemoteDataControl::TZRRemoteDataControl(qv::Component *owner) : TZRAttributeControl(owner)
{
    setWidth(200);
}

TZRRemoteDataControl::~TZRRemoteDataControl() = default;

TZRComponent::TControlClass TZRRemoteDataControl::GetControlClass() const
{
    return &ControlClassOf<TQELButtonEdit>;
}

TQELButtonEdit *TZRRemoteDataControl::Edit() const
{
    return qobject_cast<TQELButtonEdit *>(Control());
}

void TZRRemoteDataControl::CreateControl()
{
    TZRAttributeControl::CreateControl();
    TQELButtonEdit *edit = Edit();
    // The text only describes the value: no typing, no text cursor.
    edit->setReadOnly(true);
    edit->setCursor(Qt::ArrowCursor);
    edit->setFocusPolicy(Qt::TabFocus);
    // The buttons are added in the order of TZRRemoteDataButton (0 view, 1 delete, 2 load);
    // UpdateView and ButtonClick address them by these indexes.
    edit->addButton(QString(), ZRButtonIcon(edit, "document-preview", QStyle::SP_FileDialogContentsView));
    edit->addButton(QString(), ZRButtonIcon(edit, "edit-delete", QStyle::SP_TrashIcon));
    edit->addButton(QString(), ZRButtonIcon(edit, "document-open", QStyle::SP_DialogOpenButton));
    for (int i = 0; i < edit->buttonCount(); ++i)
        edit->button(i)->setAutoRaise(true);
    edit->setButtonHints({tr("Просмотр"), tr("Удалить"), tr("Загрузить...")});
    // A click that fails (a query that cannot run) shows its error and leaves the value as it was.
    connect(edit, &qv::grid::ButtonEdit::buttonClicked, this,
            [this](int index) { GuardedCall([this, index] { ButtonClick(index); }); });
    // A value set before the widget existed is shown now, because UpdateView returns early while
    // there is no edit.
    UpdateView();
}

bool TZRRemoteDataControl::CanStretch() const
{
    return false;
}

QVariant TZRRemoteDataControl::GetValue() const
{
    // An empty text reads as null, so an empty string and null are one state.
    return m_valueText.isEmpty() ? qv::nullVariant() : QVariant(m_valueText);
}

void TZRRemoteDataControl::SetValue(const QVariant &Value)
{
    TZRAttributeControl::SetValue(Value);
    m_valueText = qv::isNull(Value) ? QString() : Value.toString();
    UpdateView();
}

void TZRRemoteDataControl::SetNewValue(const QVariant &Value)
{
    TZRAttributeControl::SetNewValue(Value);
    // Only SetNewValue sets this flag; SetValue leaves it as it is.
    m_modified = true;
}

bool TZRRemoteDataControl::GetModified() const
{
    return m_modified;
}

bool TZRRemoteDataControl::GetReadOnly() const
{
    return m_readOnly;
}

void TZRRemoteDataControl::SetReadOnly(bool Value)
{
    TZRAttributeControl::SetReadOnly(Value);
    m_readOnly = Value;
    SetControlColor(Value ? qv::ControlTypes::clBtnFace : qv::ControlTypes::clWindow);
    UpdateView();
}

void TZRRemoteDataControl::UpdateView()
{
    TQELButtonEdit *edit = Edit();
    if (!edit)
        return;
    // Visibility follows value and access: with no value only load shows (when editable); for
    // example, a held value on a read-only control shows only view.
    const bool null = m_valueText.isEmpty();
    edit->setButtonVisible(rbView, !null);
    edit->setButtonVisible(rbClear, !null && !m_readOnly);
    edit->setButtonVisible(rbLoad, !m_readOnly);
    edit->setText(null ? tr("(Нет)") : QStringLiteral("(") + GetCaption() + QStringLiteral(")"));
}

void TZRRemoteDataControl::ButtonClick(int Index)
{
    // Read-only stops all three actions, view included.
    if (m_readOnly)
        return;
    switch (Index) {
    case rbView:
        ViewData();
        break;
    case rbClear:
        ClearData();
        break;
    case rbLoad:
        LoadData();
        break;
    default:
        break;
    }
}

QByteArray TZRRemoteDataControl::ValueBytes() const
{
    // The held bytes (one character per byte) or the decoded text as UTF-8: nothing is narrowed.
    return m_unicode ? qv::toCp1251(m_valueText) : m_valueText.toUtf8();
}

QString TZRRemoteDataControl::ValueFromBytes(const QByteArray &Bytes) const
{
    return m_unicode ? qv::fromCp1251(Bytes) : QString::fromUtf8(Bytes);
}

void TZRRemoteDataControl::ViewData()
{
    QByteArray bytes = ValueBytes();
    // The window works on bytes, so the text goes out through ValueBytes and comes back through
    // ValueFromBytes with the same Unicode setting.
    if (!EditXmlData(bytes, GetCaption(), m_readOnly, true))
        return;
    const QString text = ValueFromBytes(bytes);
    // An unchanged result counts as no change: no SetNewValue and no Change.
    if (text == m_valueText)
        return;
    // An emptied document is stored as null, matching GetValue.
    SetNewValue(text.isEmpty() ? qv::nullVariant() : QVariant(text));
    UpdateView();
    Change();
}

void TZRRemoteDataControl::ClearData()
{
    if (!AskYesNo(tr("Вы действительно хотите очистить данные?")))
        return;
    SetNewValue(qv::nullVariant());
    UpdateView();
    Change();
}

void TZRRemoteDataControl::LoadData()
{
    // Only an existing value needs confirmation; an empty control loads straight away.
    if (!m_valueText.isEmpty()
        && !AskYesNo(tr("Вы действительно хотите обновить данные? Текущее значение будет потеряно.")))
        return;
    QByteArray xml;
    try {
        qv::data::Query query;
        query.setReadOnly(true);
        // The control's own connection and SQL are used, not the card's.
        query.setConnectionString(m_connectionString);
        query.setSql(m_sql);
        // Cancelling the parameter dialog leaves the value untouched.
        if (!EditQueryParams(query, GetCaption()))
            return;
        // The busy cursor stays while the query opens and its rows are written, until the try
        // block ends.
        THourglass hourglass;
        query.open();
        // The rows are written in memory: a failed load leaves nothing behind.
        xml = qv::data::WriteXmlRowset(query);
        query.close();
    } catch (const qv::data::DriverRefused &e) {
        // The layout chose the driver: the message names the control whose settings hold it.
        throw qv::data::DriverRefused(GetCaption() + QStringLiteral(": ") + e.message());
    }
    // The value changes only after the whole rowset has been written; an exception anywhere above
    // leaves it as it was.
    SetNewValue(ValueFromBytes(xml));
    UpdateView();
    Change();
}
