/*
 * Line, date and memo editors bound to a field through a FieldDataLink. An edit starts lazily: the
 * first key that can change the text, or text that arrives some other way, calls the link's edit.
 * A refused edit swallows the key or redraws the field. Typed text reaches the field through
 * OnUpdateData, either when the data set posts its record or when focus leaves and updateRecord
 * runs. DBDateEdit changes only how text is read from and written to the field, by overriding
 * fieldText and writeText.
 */
#include "platform/grid/editors/dbedit.h"

#include "platform/core/completedatetext.h"
#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"

#include <QKeyEvent>

namespace qv::grid {

namespace {

// Keys that change no text: they never start an edit.
bool isNavigationKey(const QKeyEvent *event)
{
    // Copy and select-all leave the text unchanged, so they pass without starting an edit.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll))
        return true;
    switch (event->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Escape: case Qt::Key_Return: case Qt::Key_Enter:
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta:
        return true;
    default:
        // Any other key counts as navigation only when it types no text; Backspace and Delete are
        // excluded by name, so they always start an edit.
        return event->text().isEmpty() && event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete;
    }
}

// Starts an edit for the link, showing a refused edit as an error; true when the field can be written.
bool startFieldEdit(FieldDataLink &link, QWidget *control)
{
    try {
        // false when the link cannot modify the field; an exception from the data source is shown
        // and also counts as a refusal.
        return link.edit();
    } catch (const qv::Exception &e) {
        FieldDataLink::showError(control, e.message());
        return false;
    }
}

} // namespace

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent), m_link(this)
{
    m_link.OnDataChange = [this] { showFieldValue(); };
    m_link.OnEditingChange = [this] { updateReadOnly(); };
    // Goes through the virtual writeText, so DBDateEdit's parsing applies.
    m_link.OnUpdateData = [this] { writeText(text()); };
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
    updateReadOnly();
}

DBEdit::~DBEdit() = default;

QString DBEdit::fieldText(bool focused) const
{
    data::Field *f = m_link.field();
    if (!f)
        return {};
    return focused ? f->text() : f->displayText();
}

void DBEdit::writeText(const QString &text)
{
    if (data::Field *f = m_link.field())
        f->setText(text);
}

void DBEdit::showFieldValue()
{
    m_showing = true;
    // setModified(false) clears the line edit's own modified flag after text that did not come
    // from the user.
    setText(fieldText(hasFocus()));
    setModified(false);
    m_showing = false;
}

void DBEdit::updateReadOnly()
{
    setReadOnly(!m_link.canModify());
}

void DBEdit::userEdited()
{
    if (m_showing)
        return;
    // Text can also arrive without a key (pasted from the context menu): start the edit then.
    if (!m_link.editing() && !startFieldEdit(m_link, this)) {
        // After a refused edit, the field's text is put back and the pasted text is dropped.
        showFieldValue();
        return;
    }
    m_link.setModified();
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    // Escape discards typed text only while the link is modified; otherwise the key goes on to the
    // base class.
    if (event->key() == Qt::Key_Escape && m_link.modified()) {
        m_link.reset();
        event->accept();
        return;
    }
    // The edit is started before the base class handles the key, so userEdited finds the data set
    // already editing and only marks the link modified.
    if (!isNavigationKey(event) && !isReadOnly() && !m_link.editing()) {
        if (!startFieldEdit(m_link, this)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    // Text typed but not yet written is kept; otherwise the display text is swapped for the edit
    // text.
    if (!m_link.modified())
        showFieldValue();
    QLineEdit::focusInEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    try {
        m_link.updateRecord();
    } catch (const qv::Exception &e) {
        FieldDataLink::showError(this, e.message());
    }
    // After a successful write, modified is false and the unfocused display text is shown; text
    // still marked modified stays as typed.
    if (!m_link.modified())
        showFieldValue();
    QLineEdit::focusOutEvent(event);
}

DBDateEdit::DBDateEdit(Kind kind, QWidget *parent) : DBEdit(parent), m_kind(kind) {}

QString DBDateEdit::fieldText(bool focused) const
{
    data::Field *f = field();
    if (!f)
        return {};
    // With a display format set and no focus, the field's own formatting wins over the fixed
    // formats below.
    if (!f->displayFormat().isEmpty() && !focused)
        return f->displayText();
    if (f->isNull())
        return {};
    QDateTime v;
    // Over a text field the date is kept as text: a stored text that makes no date is shown as it stands.
    if (data::isStringType(f->dataType())) {
        try {
            v = f->asDateTime();
        } catch (const qv::Exception &) {
            return f->asString();
        }
    } else {
        v = f->asDateTime();
    }
    switch (m_kind) {
    case Kind::Date: return v.date().toString(QStringLiteral("dd.MM.yyyy"));
    case Kind::Time: return v.time().toString(QStringLiteral("HH:mm:ss"));
    case Kind::DateTime: return v.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    return {};
}

QVariant DBDateEdit::valueOfText(const QString &text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return nullVariant();
    if (m_kind == Kind::Time) {
        // Formats run from the most to the least complete: "9:5" reads as 09:05:00, and "14" as
        // 14:00:00.
        for (const QString &format : {QStringLiteral("H:m:s"), QStringLiteral("H:m"), QStringLiteral("H")}) {
            const QTime time = QTime::fromString(t, format);
            if (time.isValid())
                return time;
        }
        // The throw leaves OnUpdateData before FieldDataLink::updateData clears the modified flag,
        // so the typed text is kept.
        throw qv::Exception(tr("'%1' - неверное время").arg(t));
    }
    QDateTime value;
    if (!CompleteDateText(t, value))
        throw qv::Exception(tr("'%1' - неверная дата").arg(t));
    // The Date kind drops any time part that CompleteDateText produced.
    if (m_kind == Kind::Date)
        return value.date();
    return value;
}

void DBDateEdit::writeText(const QString &text)
{
    data::Field *f = field();
    if (!f)
        return;
    const QVariant value = valueOfText(text);
    // A text field gets the date as the editor shows it.
    if (data::isStringType(f->dataType()) && !isNullOrEmpty(value)) {
        switch (m_kind) {
        case Kind::Date:
            f->setValue(value.toDate().toString(QStringLiteral("dd.MM.yyyy")));
            break;
        case Kind::Time:
            f->setValue(value.toTime().toString(QStringLiteral("HH:mm:ss")));
            break;
        case Kind::DateTime:
            f->setValue(value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
            break;
        }
        return;
    }
    f->setValue(value);
}

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent), m_link(this)
{
    // m_showing keeps the textChanged caused by setPlainText from marking the link modified.
    m_link.OnDataChange = [this] {
        m_showing = true;
        data::Field *f = m_link.field();
        setPlainText(f ? f->asString() : QString());
        m_showing = false;
    };
    m_link.OnEditingChange = [this] { setReadOnly(!m_link.canModify()); };
    m_link.OnUpdateData = [this] {
        if (data::Field *f = m_link.field())
            f->setText(toPlainText());
    };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_link.setModified();
    });
    setReadOnly(true);
}

DBMemo::~DBMemo() = default;

bool DBMemo::startEdit()
{
    // If the data set is already editing, this succeeds without calling edit again.
    return m_link.editing() || startFieldEdit(m_link, this);
}

void DBMemo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_link.modified()) {
        m_link.reset();
        event->accept();
        return;
    }
    // startEdit runs on every key that can change the text, and returns at once while the data set
    // is editing.
    if (!isNavigationKey(event) && !isReadOnly() && !startEdit()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::insertFromMimeData(const QMimeData *source)
{
    // A paste or drop is discarded entirely when the edit is refused.
    if (startEdit())
        QPlainTextEdit::insertFromMimeData(source);
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    // Unlike DBEdit, the memo does not redraw after writing; its text stays as shown.
    try {
        m_link.updateRecord();
    } catch (const qv::Exception &e) {
        FieldDataLink::showError(this, e.message());
    }
    QPlainTextEdit::focusOutEvent(event);
}

} // namespace qv::grid
