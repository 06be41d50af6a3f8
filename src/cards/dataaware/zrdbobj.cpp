/*
 * Binds a card control to one field of a data set through a link subclass that keeps two flags of
 * its own and reports every assignment of the modified one. The first flag records whether the
 * data set is editing with the field modifiable; the second records whether the editor holds a
 * change not yet written. Initialize creates the link and routes its callbacks: a data change
 * shows the field through the descendant's DataChange, a write runs ValidateValue and then
 * UpdateData, and a change of the modified flag recolours the value. Keys reach the control
 * through an event filter on the inner widget, which runs ControlKeyDown, then ControlKeyPress,
 * and swallows any key that either of them drops. CheckValue writes the edit into the record, and
 * takes the focus back when the write is refused.
 */
#include "cards/dataaware/zrdbobj.h"

#include "platform/core/exception.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/fieldtype.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>

// --- TZRFieldDataLink ---

TZRFieldDataLink::TZRFieldDataLink(QWidget *control) : qv::grid::FieldDataLink(control) {}

TZRFieldDataLink::~TZRFieldDataLink() = default;

void TZRFieldDataLink::SetModifiedState(bool Value)
{
    // Every assignment fires OnModifiedChange, even when the value does not change, so the
    // control's value colour is refreshed after each reset.
    m_modifiedState = Value;
    if (OnModifiedChange)
        OnModifiedChange();
}

void TZRFieldDataLink::Modify()
{
    // The platform link is marked first, so that updateData, which tests modified(), treats the
    // edit as one to write.
    setModified();
    SetModifiedState(true);
}

void TZRFieldDataLink::Reset()
{
    reset();
    SetModifiedState(false);
}

void TZRFieldDataLink::editingChanged()
{
    // Editing counts only when the data set edits and the field may be changed. A switch either
    // way clears the local modified flag.
    const bool now = editing() && canModify();
    if (now != m_editingState) {
        m_editingState = now;
        SetModifiedState(false);
    }
    qv::grid::FieldDataLink::editingChanged();
}

void TZRFieldDataLink::layoutChanged()
{
    qv::grid::FieldDataLink::layoutChanged();
    if (OnLayoutChanged)
        OnLayoutChanged();
}

void TZRFieldDataLink::recordChanged(qv::data::Field *field)
{
    // A null field means the whole record changed. This is worked out before the base call, which
    // may reset the link's state.
    const bool concernsField = !field || field == this->field();
    qv::grid::FieldDataLink::recordChanged(field);
    // The edit the editor itself starts keeps what was typed (the platform's link keeps its text too).
    if (concernsField && modified() == false)
        SetModifiedState(false);
}

void TZRFieldDataLink::dataSetChanged()
{
    qv::grid::FieldDataLink::dataSetChanged();
    // A new or reopened data set makes any typed value stale, so the flag clears after the base
    // has shown the field again.
    SetModifiedState(false);
}

void TZRFieldDataLink::updateData()
{
    // This is captured before the base call, which may change modified(). A link without a field
    // keeps its Modified flag.
    const bool wrote = modified() && field();
    qv::grid::FieldDataLink::updateData();
    if (wrote)
        SetModifiedState(false);
}

// --- TZRDBControl ---

TZRDBControl::TZRDBControl(qv::Component *owner) : TZRBaseControl(owner) {}

TZRDBControl::~TZRDBControl()
{
    // The callbacks capture this. They are cleared because the unique_ptr member, and with it the
    // link, is destroyed only after this body has run.
    if (m_dataLink) {
        m_dataLink->OnDataChange = nullptr;
        m_dataLink->OnEditingChange = nullptr;
        m_dataLink->OnUpdateData = nullptr;
        m_dataLink->OnActiveChange = nullptr;
        m_dataLink->OnLayoutChanged = nullptr;
        m_dataLink->OnModifiedChange = nullptr;
    }
}

void TZRDBControl::Initialize()
{
    TZRBaseControl::Initialize();
    // The link does not exist yet, so Field() is null, m_editable becomes false and the control
    // starts grey (clBtnFace).
    EditingChange(true);
    SetControlReadOnly(true);
    m_dataLink = std::make_unique<TZRFieldDataLink>(widget());
    m_dataLink->OnDataChange = [this] { LinkDataChange(); };
    m_dataLink->OnEditingChange = [this] {
        // The link's editing flag decides the inner editor's read-only state, and EditingChange
        // then recolours the control.
        SetControlReadOnly(!m_dataLink->Editing());
        EditingChange(true);
    };
    m_dataLink->OnUpdateData = [this] { LinkUpdateData(); };
    m_dataLink->OnActiveChange = [] {};
    m_dataLink->OnLayoutChanged = [this] { FieldChanged(); };
    m_dataLink->OnModifiedChange = [this] { UpdateValueColor(); };
    // The alias stored by the base before the link existed becomes the field name. From here on,
    // GetAttribAlias reads it back from the link.
    m_dataLink->setFieldName(GetAttribAlias());
}

qv::data::DataSource *TZRDBControl::DataSource() const
{
    return m_dataLink ? m_dataLink->dataSource() : nullptr;
}

void TZRDBControl::SetDataSource(qv::data::DataSource *Value)
{
    // A stored layout names its data source only where the hosting form gives one; once given, it is
    // not replaced by the layout being read.
    if (!m_dataLink || (isLoading() && m_dataLink->dataSource()))
        return;
    m_dataLink->setDataSource(Value);
    // The caption and colour follow the field found in the new source, and then the value is
    // shown.
    FieldChanged();
    LinkDataChange();
}

qv::data::Field *TZRDBControl::Field() const
{
    return m_dataLink ? m_dataLink->field() : nullptr;
}

void TZRDBControl::LinkDataChange()
{
    FieldChanged();
    // The flag is saved and restored rather than cleared, so a nested data change leaves it set
    // until the outermost one ends. The catch restores it before rethrowing.
    const bool wasIn = m_inDataChange;
    m_inDataChange = true;
    try {
        // DisplayMode is false only for a focused control whose link can modify the field. Without
        // a field it is always true.
        if (Field())
            DataChange(!Focused() || !m_dataLink->canModify());
        else
            DataChange(true);
    } catch (...) {
        m_inDataChange = wasIn;
        throw;
    }
    m_inDataChange = wasIn;
}

void TZRDBControl::LinkUpdateData()
{
    // A rejected value aborts the write with SilentAbort, which CheckValue turns into a false
    // result without showing a message.
    if (!ValidateValue())
        throw qv::data::SilentAbort();
    UpdateData();
}

void TZRDBControl::FieldChanged()
{
    qv::data::Field *field = Field();
    SetCaption(field ? field->displayLabel() : QString());
    // The tab stop follows GetReadOnly, so a control without a link, or with a read-only link or
    // field, is skipped by Tab.
    SetTabStop(!GetReadOnly());
    EditingChange(true);
}

qv::ControlTypes::TColor TZRDBControl::GetEditColor() const
{
    return qv::ControlTypes::clWindow;
}

void TZRDBControl::EditingChange(bool Value)
{
    qv::data::Field *field = Field();
    // The control is editable only when asked and when the field exists, is writable and the
    // control is not read-only. For example, EditingChange(true) without a data source gives false
    // and clBtnFace.
    m_editable = Value && field && !field->readOnly() && !GetReadOnly();
    const qv::ControlTypes::TColor color = m_editable ? GetEditColor() : qv::ControlTypes::clBtnFace;
    if (GetControlColor() != color)
        SetControlColor(color);
}

void TZRDBControl::SetAttribAlias(const QString &Value)
{
    TZRBaseControl::SetAttribAlias(Value);
    if (m_dataLink)
        m_dataLink->setFieldName(Value);
    FieldChanged();
}

QString TZRDBControl::GetAttribAlias() const
{
    // Without a link the base holds the alias. Once the link exists, the link is the only store.
    return m_dataLink ? m_dataLink->fieldName() : TZRBaseControl::GetAttribAlias();
}

void TZRDBControl::loaded()
{
    TZRBaseControl::loaded();
    FieldChanged();
}

bool TZRDBControl::GetReadOnly() const
{
    // A missing link counts as read-only. With a link, a read-only link or field makes the control
    // read-only, but a missing field alone does not.
    if (!m_dataLink || m_dataLink->readOnly())
        return true;
    qv::data::Field *field = Field();
    return field && field->readOnly();
}

void TZRDBControl::SetReadOnly(bool Value)
{
    TZRBaseControl::SetReadOnly(Value);
    if (m_dataLink)
        m_dataLink->setReadOnly(Value);
    EditingChange(true);
}

void TZRDBControl::SetControlReadOnly(bool Value)
{
    // The read-only state of the inner editor only: the control's own ReadOnly is the link's.
    Q_UNUSED(Value);
}

bool TZRDBControl::IsNull() const
{
    qv::data::Field *field = Field();
    // A control without a field reports its value as null.
    return !field || field->isNull();
}

bool TZRDBControl::GetModified() const
{
    return m_dataLink && m_dataLink->Modified();
}

bool TZRDBControl::IsChanged() const
{
    if (TZRBaseControl::IsChanged())
        return true;
    // After the base's own test, an optional handler may report a change. The const_cast lets the
    // handler receive a non-const sender from this const query.
    return OnGetModified && OnGetModified(const_cast<TZRDBControl *>(this));
}

void TZRDBControl::Change()
{
    // Changes raised while the control is itself showing the field's value (m_inDataChange) are
    // not edits, so the link stays unmodified.
    if (!m_inDataChange && m_dataLink)
        m_dataLink->Modify();
    TZRBaseControl::Change();
}

bool TZRDBControl::CheckValue()
{
    if (!TZRBaseControl::CheckValue())
        return false;
    if (!m_dataLink)
        return true;
    try {
        // Any qv::Exception raised while the record is updated, such as the SilentAbort from
        // LinkUpdateData, becomes a false result.
        m_dataLink->updateRecord();
    } catch (const qv::Exception &e) {
        // Qt carries no exception through its event loop: the refusal is shown here, and the control
        // takes the focus back so that the value can be corrected.
        m_takingFocusBack = true;
        SetFocus();
        m_takingFocusBack = false;
        if (!dynamic_cast<const qv::data::SilentAbort *>(&e))
            qv::grid::FieldDataLink::showError(widget(), e.message());
        return false;
    }
    // After a successful write the editor shows the field's value again and Modified becomes
    // false.
    m_dataLink->Reset();
    return true;
}

void TZRDBControl::ControlEnter()
{
    // Entering the control drops any unwritten text and shows the field again, except during the
    // focus return from CheckValue.
    if (m_takingFocusBack || !m_dataLink)
        return;
    m_dataLink->Reset();
    if (m_dataLink->Editing() && m_dataLink->canModify())
        SetControlReadOnly(false);
}

bool TZRDBControl::StartEdit()
{
    if (!m_dataLink)
        return false;
    try {
        return m_dataLink->edit();
    } catch (const qv::Exception &e) {
        qv::grid::FieldDataLink::showError(widget(), e.message());
        return false;
    }
}

void TZRDBControl::DropKey(bool Beep)
{
    // eventFilter reads this flag after the key handlers have run and swallows the key.
    m_dropKey = true;
    if (Beep)
        QApplication::beep();
}

bool TZRDBControl::IsValidChar(QChar Ch) const
{
    qv::data::Field *field = Field();
    if (!field)
        return true;
    using qv::data::FieldType;
    switch (field->dataType()) {
    case FieldType::SmallInt: case FieldType::Integer: case FieldType::Word: case FieldType::AutoInc:
    case FieldType::LargeInt:
        // Integer types accept only digits and signs. For example, '7' or '-' passes in an Integer
        // field and 'x' is rejected.
        return Ch.isDigit() || Ch == QLatin1Char('+') || Ch == QLatin1Char('-');
    case FieldType::Float: case FieldType::Currency: case FieldType::BCD:
        // Floating types also accept exponent letters, both '.' and ',', and the current locale's
        // decimal point.
        return Ch.isDigit() || Ch == QLatin1Char('+') || Ch == QLatin1Char('-') || Ch == QLatin1Char('e')
            || Ch == QLatin1Char('E') || Ch == QLatin1Char('.') || Ch == QLatin1Char(',')
            || Ch == QLocale().decimalPoint().front();
    default:
        return true;
    }
}

void TZRDBControl::ControlKeyPress(QKeyEvent *Event)
{
    TZRBaseControl::ControlKeyPress(Event);
    if (!m_dataLink)
        return;
    // Esc throws away the typed value and is swallowed.
    if (Event->key() == Qt::Key_Escape) {
        m_dataLink->Reset();
        DropKey(false);
        return;
    }
    const QString text = Event->text();
    const bool control = Event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const QChar ch = text.isEmpty() ? QChar() : text.front();
    // Control or Meta chords and control characters (below 32, and 127) skip the character test.
    // For example, Ctrl+V passes on to the Paste check below.
    const bool printable = !control && ch.unicode() > 31 && ch.unicode() != 127;
    if (printable && !IsValidChar(ch)) {
        DropKey(true);
        return;
    }
    // Typing, Backspace, paste and cut put the data set into edit state. The key itself still goes
    // on to the editor.
    if (printable || Event->key() == Qt::Key_Backspace || Event->matches(QKeySequence::Paste)
        || Event->matches(QKeySequence::Cut))
        StartEdit();
}

void TZRDBControl::ControlKeyDown(QKeyEvent *Event)
{
    TZRBaseControl::ControlKeyDown(Event);
    // Delete and Shift+Insert start an edit. Enter with a modified value that fails ValidateValue
    // is swallowed.
    if (Event->key() == Qt::Key_Delete
        || (Event->key() == Qt::Key_Insert && (Event->modifiers() & Qt::ShiftModifier))) {
        StartEdit();
    } else if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && GetModified()
               && !ValidateValue()) {
        DropKey(false);
    }
}

bool TZRDBControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Control() && event->type() == QEvent::KeyPress) {
        // The drop flag is cleared for each key. ControlKeyPress runs only for keys that were not
        // dropped and that carry text or are Esc, and a dropped key returns true so that the inner
        // editor never sees it.
        m_dropKey = false;
        auto *key = static_cast<QKeyEvent *>(event);
        ControlKeyDown(key);
        if (!m_dropKey && (!key->text().isEmpty() || key->key() == Qt::Key_Escape))
            ControlKeyPress(key);
        if (m_dropKey) {
            m_dropKey = false;
            return true;
        }
        return TZRCustomControl::eventFilter(watched, event);
    }
    return TZRBaseControl::eventFilter(watched, event);
}
