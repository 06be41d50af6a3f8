/*
 * Implements the date control on top of the standard text control. Dates are shown as dd, MM and
 * yyyy joined by the separator, parsed back by TextToDate, completed by NormalizeDateText when the
 * control is validated, and picked from a calendar with the right mouse button. Refusing keys
 * takes two steps: eventFilter runs the base filter with m_dropKey cleared, then swallows the key
 * press if ControlKeyPress set the flag during that call. The separator starts as the user's date
 * separator, and changing it rewrites a date already shown.
 */
#include "cards/standard/tzrstandarddatecontrol.h"

#include "cards/framework/ecarderror.h"
#include "platform/core/variant.h"
#include "qel_common/ui/normalizetext.h"
#include "qel_common/ui/tfmdlgdat.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStringList>

TZRStandardDateControl::TZRStandardDateControl(qv::Component *owner)
    : TZRStandardTextControl(owner), m_dateSeparator(UserDateSeparator())
{
}

TZRStandardDateControl::~TZRStandardDateControl() = default;

void TZRStandardDateControl::Initialize()
{
    TZRStandardTextControl::Initialize();
    // Ten characters hold exactly dd, a separator, MM, a separator and yyyy.
    SetMaxLength(10);
    // The right button opens the calendar, not the edit's menu.
    Edit()->setContextMenuPolicy(Qt::NoContextMenu);
}

void TZRStandardDateControl::SetDateSeparator(QChar Value)
{
    if (Value == m_dateSeparator)
        return;
    // The shown text is parsed with the old separator before it changes; a text that is no date is
    // left as typed.
    const QDate shown = TextToDate(GetText());
    m_dateSeparator = Value;
    if (shown.isValid()) {
        // Rewriting the line edit's text changes its modified flag, so the earlier flag is put
        // back.
        const bool modified = GetModified();
        SetText(DateToText(shown));
        SetModified(modified);
    }
}

QString TZRStandardDateControl::DateToText(const QDate &Date) const
{
    // For example, 5 March 2031 with '.' gives "05.03.2031".
    return Date.toString(QStringLiteral("dd") + m_dateSeparator + QStringLiteral("MM") + m_dateSeparator +
                         QStringLiteral("yyyy"));
}

QDate TZRStandardDateControl::TextToDate(const QString &Text) const
{
    // The text must have exactly three parts, so "5" or "5.3" is no date here; completing such a
    // text is left to NormalizeDateText.
    const QStringList parts = Text.trimmed().split(m_dateSeparator);
    if (parts.size() != 3)
        return {};
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QString part = parts.at(i).trimmed();
        // Day and month take one or two characters and the year up to four; an empty part, a
        // longer part or one that toInt rejects makes the whole text no date.
        bool ok = !part.isEmpty() && part.size() <= (i == 2 ? 4 : 2);
        numbers[i] = ok ? part.toInt(&ok) : 0;
        if (!ok)
            return {};
    }
    int year = numbers[2];
    // A two-digit year counts within the century window around this year.
    if (parts.at(2).trimmed().size() <= 2) {
        const int current = QDate::currentDate().year();
        // With the current year 2025, "7" gives 2000 + 7 = 2007, and "80" gives 2080, which is
        // above 2075, so it becomes 1980.
        year += current - current % 100;
        if (year > current + 50)
            year -= 100;
    }
    // QDate rejects an impossible day or month such as 31.02, so such a text also yields an
    // invalid date.
    return QDate(year, numbers[1], numbers[0]);
}

QVariant TZRStandardDateControl::GetValue() const
{
    const QString text = GetText();
    // A text of only separators and spaces counts as Null, like an empty one.
    if (QString(text).remove(m_dateSeparator).trimmed().isEmpty())
        return qv::nullVariant();
    const QDate date = TextToDate(text);
    if (!date.isValid())
        throw ECardError(tr("'%1' не является допустимой датой").arg(text.trimmed()));
    return QDateTime(date, QTime(0, 0));
}

void TZRStandardDateControl::SetValue(const QVariant &Value)
{
    TZRStandardTextControl::SetValue(Value);
    if (qv::isNullOrEmpty(Value)) {
        SetText(QString());
    } else {
        // QDate and QDateTime values are both accepted; a value that gives no valid date is shown
        // as its string.
        const QDate date = Value.metaType().id() == QMetaType::QDate ? Value.toDate() : Value.toDateTime().date();
        SetText(date.isValid() ? DateToText(date) : Value.toString());
    }
    SetModified(false);
}

void TZRStandardDateControl::SetNewValue(const QVariant &Value)
{
    // Shown as a loaded date is, then marked changed.
    TZRAttributeControl::SetNewValue(Value);
    SetModified(true);
}

bool TZRStandardDateControl::ValidateValue()
{
    QString text = GetText();
    // NormalizeDateText may rewrite the text in place; it is written back only when it changed.
    if (NormalizeDateText(text, m_dateSeparator)) {
        if (text != GetText())
            SetText(text);
        return true;
    }
    // On failure the focus stays here with the whole text selected, ready to be retyped.
    SetFocus();
    Edit()->selectAll();
    return false;
}

void TZRStandardDateControl::ControlKeyPress(QKeyEvent *Event)
{
    // The base handles the key first; the drop flag set below is read by eventFilter after this
    // returns.
    TZRStandardTextControl::ControlKeyPress(Event);
    const QString text = Event->text();
    // Keys that produce no text, such as arrows, and shortcuts with Ctrl or Meta pass through
    // untouched.
    if (text.isEmpty() || (Event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return;
    const QChar ch = text.front();
    // Control characters (Backspace among them) edit; any other character but a digit or the separator
    // is refused.
    if (ch.unicode() >= u' ' && !(ch >= u'0' && ch <= u'9') && ch != m_dateSeparator) {
        m_dropKey = true;
        QApplication::beep();
    }
}

std::function<bool(QWidget *Parent, QDate &Date)> &TZRStandardDateControl::ChooseDate()
{
    // One static chooser serves every date control, so replacing it affects all of them. The
    // default shows TfmDlgDat with the starting date selected and writes the selected date back
    // only when OK is pressed.
    static std::function<bool(QWidget *, QDate &)> choose = [](QWidget *Parent, QDate &Date) {
        TfmDlgDat dialog(Parent);
        dialog.Calendar->setSelectedDate(Date);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        Date = dialog.Calendar->selectedDate();
        return true;
    };
    return choose;
}

void TZRStandardDateControl::ControlMouseDown(QMouseEvent *Event)
{
    TZRStandardTextControl::ControlMouseDown(Event);
    if (Event->button() != Qt::RightButton || GetReadOnly())
        return;
    SetFocus();
    // An empty control starts on today.
    QDate date = TextToDate(GetText());
    // Any text that is no date also starts on today.
    if (!date.isValid())
        date = QDate::currentDate();
    // The chosen date goes through SetNewValue, so it is shown and marked as changed.
    if (ChooseDate()(widget(), date))
        SetNewValue(QDateTime(date, QTime(0, 0)));
}

bool TZRStandardDateControl::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the line edit are filtered. The flag is cleared before and after the
    // base call, so a flag left from some other path never swallows a later key.
    if (watched == Control() && event->type() == QEvent::KeyPress) {
        m_dropKey = false;
        TZRStandardTextControl::eventFilter(watched, event);
        const bool drop = m_dropKey;
        m_dropKey = false;
        // True stops the key from reaching the line edit; for key presses the base filter's own
        // result is ignored.
        return drop;
    }
    return TZRStandardTextControl::eventFilter(watched, event);
}
