/*
 * Implements a spin box that holds a number only as its line edit's text, and a data-aware variant
 * bound to a field through FieldDataLink. SpinEdit turns value to text (textOfValue) and back
 * (valueOfText), and every read of value() parses the current text again. Typing and stepping both
 * emit valueEdited. DBSpinEdit uses that signal to put the record into edit state, shows the field
 * through the link's OnDataChange, and writes it back through OnUpdateData when the link asks or
 * the editor loses the focus.
 */
#include "platform/grid/editors/spinedit.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/displayformat.h"
#include "platform/data/datasets/field.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include <cmath>
#include <limits>

namespace qv::grid {

SpinEdit::SpinEdit(QWidget *parent) : QAbstractSpinBox(parent)
{
    setKeyboardTracking(true);
    lineEdit()->setText(textOfValue(0));
    // textEdited fires only for user input, not for setText, so values set in code never emit
    // valueEdited.
    connect(lineEdit(), &QLineEdit::textEdited, this, &SpinEdit::valueEdited);
}

void SpinEdit::setValueType(ValueType type)
{
    m_valueType = type;
    // Shows the current text again under the new type: a Float text "2,5" turns into 2 under
    // Integer.
    setValue(value());
}

void SpinEdit::setDisplayFormat(const QString &format)
{
    const double v = value();
    m_displayFormat = format;
    setValue(v);
}

double SpinEdit::clamp(double value) const
{
    // Equal limits mean no limit; both start at 0, so a new editor is unbounded.
    if (m_min == m_max)
        return value;
    return std::min(std::max(value, m_min), m_max);
}

double SpinEdit::rounded(double value) const
{
    return m_valueType == ValueType::Integer ? std::nearbyint(value) : value; // the default mode rounds halves to even
}

QString SpinEdit::textOfValue(double value) const
{
    if (!m_displayFormat.isEmpty())
        return data::DisplayFormat::formatFloat(m_displayFormat, value);
    if (m_valueType == ValueType::Integer)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15).replace(u'.', data::DisplayFormat::DecimalSeparator);
}

double SpinEdit::valueOfText(const QString &text, bool *ok) const
{
    QString t;
    t.reserve(text.size());
    // The system's number texts group thousands with a no-break space (DisplayFormat); typed text may use
    // a plain blank instead.
    for (const QChar ch : text) {
        if (ch.isSpace() || ch == QChar(0x00A0) || ch == data::DisplayFormat::ThousandSeparator)
            continue;
        // With a comma decimal separator, "1 234,5" becomes "1234.5", which reads as 1234.5.
        t += ch == data::DisplayFormat::DecimalSeparator ? u'.' : ch;
    }
    bool converted = false;
    const double v = t.toDouble(&converted);
    if (ok)
        *ok = converted && std::isfinite(v);
    // Texts such as "inf" or "nan" convert but are refused, so only finite values come back.
    return converted && std::isfinite(v) ? rounded(v) : 0;
}

double SpinEdit::value() const
{
    const QString t = lineEdit()->text();
    bool ok = false;
    // Blank text leaves ok false, so it reads as MinValue, like any text that is not a number.
    const double v = t.trimmed().isEmpty() ? 0 : valueOfText(t, &ok);
    if (!ok)
        return m_valueType == ValueType::Integer ? std::trunc(m_min) : m_min;
    return v;
}

void SpinEdit::setValue(double value)
{
    const QString text = textOfValue(rounded(clamp(value)));
    QLineEdit *edit = lineEdit();
    // Skipping an unchanged text keeps the cursor and selection where the user left them.
    if (text == edit->text())
        return;
    // setText clears the line edit's modified flag; it is put back so showing a value does not
    // hide a pending edit.
    const bool wasModified = edit->isModified();
    edit->setText(text);
    edit->setModified(wasModified);
}

void SpinEdit::stepBy(int steps)
{
    setValue(value() + steps * m_increment);
    // setText does not emit textEdited, so stepping flags the edit and emits valueEdited itself;
    // this happens even when clamping left the text unchanged.
    lineEdit()->setModified(true);
    emit valueEdited();
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    // Without limits the arrows are always enabled.
    if (m_min == m_max)
        return StepUpEnabled | StepDownEnabled;
    const double v = value();
    StepEnabled e = StepNone;
    if (v < m_max)
        e |= StepUpEnabled;
    if (v > m_min)
        e |= StepDownEnabled;
    return e;
}

QValidator::State SpinEdit::validate(QString &input, int &pos) const
{
    Q_UNUSED(input);
    Q_UNUSED(pos);
    return QValidator::Acceptable; // any text; what does not read as a number reads as MinValue
}

void SpinEdit::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && (event->modifiers() & Qt::ControlModifier)) {
        // The key is accepted even when read-only, so the base class never steps on Ctrl+arrow.
        if (!isReadOnly())
            stepBy((event->key() == Qt::Key_Up ? 1 : -1) * (m_useCtrlIncrement ? 10 : 1));
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void SpinEdit::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // An unfocused editor passes the wheel on, so scrolling a form does not change values under
    // the pointer.
    if (delta == 0 || isReadOnly() || !hasFocus()) {
        event->ignore();
        return;
    }
    const int factor = m_useCtrlIncrement && (event->modifiers() & Qt::ControlModifier) ? 10 : 1;
    // Only the sign of the delta counts: one step (or ten) per wheel event.
    stepBy((delta > 0 ? 1 : -1) * factor);
    event->accept();
}

DBSpinEdit::DBSpinEdit(QWidget *parent) : SpinEdit(parent), m_link(this)
{
    setValueType(ValueType::Float);
    m_link.OnDataChange = [this] { showFieldValue(); };
    // The editor stays read-only until the link reports a state in which the field may be changed.
    m_link.OnEditingChange = [this] { setReadOnly(!m_link.canModify()); };
    m_link.OnUpdateData = [this] {
        data::Field *f = m_link.field();
        if (!f)
            return;
        if (lineEdit()->text().trimmed().isEmpty())
            f->setValue(nullVariant());
        else
            f->setValue(value());
    };
    connect(this, &SpinEdit::valueEdited, this, [this] {
        // Guards against edits caused while the field's value is being shown.
        if (m_showing)
            return;
        if (!startEdit()) {
            // The record could not go into edit state, so the typed text is replaced by the
            // field's value.
            showFieldValue();
            return;
        }
        m_link.setModified();
    });
    setReadOnly(true);
}

DBSpinEdit::~DBSpinEdit() = default;

void DBSpinEdit::showFieldValue()
{
    m_showing = true;
    data::Field *f = m_link.field();
    // Only switches to whole numbers, for a data field of an integer type; otherwise the value
    // type is left as it is.
    if (f && f->fieldKind() == data::FieldKind::Data && data::isIntegerType(f->dataType()))
        setValueType(ValueType::Integer);
    if (!f || f->isNull())
        lineEdit()->clear();
    else
        setValue(f->asFloat());
    // The text now matches the field, so nothing is pending.
    lineEdit()->setModified(false);
    m_showing = false;
}

bool DBSpinEdit::startEdit()
{
    // Already editing: edit() is not called again.
    if (m_link.editing())
        return true;
    try {
        return m_link.edit();
    } catch (const qv::Exception &e) {
        FieldDataLink::showError(this, e.message());
        return false;
    }
}

void DBSpinEdit::stepBy(int steps)
{
    // Covers arrow keys, the wheel and the buttons, all of which go through this virtual.
    if (startEdit())
        SpinEdit::stepBy(steps);
}

void DBSpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_link.modified()) {
        m_link.reset();
        event->accept();
        return;
    }
    // A printable key on a writable editor is swallowed when the record cannot go into edit state;
    // control keys still reach the base class.
    if (!event->text().isEmpty() && event->text().at(0).isPrint() && !isReadOnly() && !startEdit()) {
        event->accept();
        return;
    }
    SpinEdit::keyPressEvent(event);
}

void DBSpinEdit::focusOutEvent(QFocusEvent *event)
{
    try {
        // A refused value is shown but does not keep the focus, since the base handler runs
        // anyway.
        m_link.updateRecord();
    } catch (const qv::Exception &e) {
        FieldDataLink::showError(this, e.message());
    }
    SpinEdit::focusOutEvent(event);
}

} // namespace qv::grid
