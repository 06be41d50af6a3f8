/*
 * Implements a date or date-time attribute on a QLineEdit with a trailing calendar button. Text
 * becomes a date only through TextToDate, which completes it with CompleteDateText and cuts the
 * time to whole minutes or to midnight according to KeepsTime. GetValue, ValidateValue, SetValue
 * for string values and the calendar all go through it, and DisplayFormat writes dates back into
 * the editor. ValidateValue rewrites accepted text into the display form and refuses a bad text.
 * The calendar popup is made on the first DropDown and reused afterwards.
 */
#include "cards/standard/tzrdatecontrol.h"
#include "cards/framework/zrbuttonicon.h"

#include "platform/core/completedatetext.h"
#include "platform/core/variant.h"
#include "qel_common/ui/messageboxes.h"

#include <QAction>
#include <QCalendarWidget>
#include <QIcon>
#include <QLineEdit>
#include <QStyle>

TZRDateControl::TZRDateControl(qv::Component *owner) : TZRAttributeControl(owner)
{
}

TZRDateControl::~TZRDateControl() = default;

TZRComponent::TControlClass TZRDateControl::GetControlClass() const
{
    return &ControlClassOf<QLineEdit>;
}

QLineEdit *TZRDateControl::Edit() const
{
    return qobject_cast<QLineEdit *>(Control());
}

bool TZRDateControl::KeepsTime() const
{
    return false;
}

QString TZRDateControl::DisplayFormat() const
{
    // Two digits each for day and month and four for the year; hours and minutes only when
    // KeepsTime is true.
    return KeepsTime() ? QStringLiteral("dd.MM.yyyy hh:mm") : QStringLiteral("dd.MM.yyyy");
}

void TZRDateControl::CreateControl()
{
    TZRAttributeControl::CreateControl();
    QLineEdit *edit = Edit();
    const QIcon icon = ZRButtonIcon(edit, "x-office-calendar", QStyle::SP_ArrowDown);
    QAction *drop = edit->addAction(icon, QLineEdit::TrailingPosition);
    drop->setToolTip(tr("Календарь"));
    connect(drop, &QAction::triggered, this, [this] { DropDown(); });
    // Every text change, typed or set by code, reports Change.
    connect(edit, &QLineEdit::textChanged, this, [this] { Change(); });
}

bool TZRDateControl::IsEmptyDateText(const QString &Text)
{
    QString text = Text;
    // Dots are removed first, so a cleared text that still holds its dots and blanks counts as no
    // date.
    text.remove(u'.');
    return text.trimmed().isEmpty();
}

bool TZRDateControl::TextToDate(const QString &Text, QDateTime &Value) const
{
    QDateTime value;
    if (!qv::CompleteDateText(Text.trimmed(), value) || !value.isValid())
        return false;
    // The text shows hours and minutes; seconds that the completion took from the clock are dropped.
    Value = QDateTime(value.date(), KeepsTime() ? QTime(value.time().hour(), value.time().minute()) : QTime(0, 0));
    return true;
}

QVariant TZRDateControl::GetValue() const
{
    const QString text = Edit()->text();
    QDateTime value;
    // An unparseable text is Null here just as an empty one is; only ValidateValue tells the two
    // apart.
    if (IsEmptyDateText(text) || !TextToDate(text, value))
        return qv::nullVariant();
    return value;
}

void TZRDateControl::SetValue(const QVariant &Value)
{
    TZRAttributeControl::SetValue(Value);
    QString text;
    if (!qv::isNullOrEmpty(Value)) {
        QDateTime value = Value.toDateTime();
        // A value that is not a date-time but converts to a string goes through the same
        // completion as typed text; if it still makes no date, the editor shows empty.
        if (!value.isValid() && Value.canConvert<QString>())
            TextToDate(Value.toString(), value);
        if (value.isValid())
            text = value.toString(DisplayFormat());
    }
    // Loading works on a read-only editor too; its state is left as it was.
    Edit()->setText(text);
    Edit()->setModified(false);
}

void TZRDateControl::SetNewValue(const QVariant &Value)
{
    TZRAttributeControl::SetNewValue(Value);
    // The flag is set after the base call, which loads the value, so that the load's clearing does
    // not undo it.
    Edit()->setModified(true);
}

bool TZRDateControl::GetModified() const
{
    return Edit()->isModified();
}

bool TZRDateControl::GetReadOnly() const
{
    return Edit()->isReadOnly();
}

void TZRDateControl::SetReadOnly(bool Value)
{
    TZRAttributeControl::SetReadOnly(Value);
    const bool readOnly = Value || GetControlReadOnly();
    // The editor is read-only when asked to be or when GetControlReadOnly says so; the colour
    // follows that combined state.
    Edit()->setReadOnly(readOnly);
    SetControlColor(readOnly ? qv::ControlTypes::clBtnFace : qv::ControlTypes::clWindow);
}

bool TZRDateControl::CanStretch() const
{
    return false;
}

bool TZRDateControl::ValidateValue()
{
    const QString text = Edit()->text();
    QDateTime value;
    if (IsEmptyDateText(text))
        return true;
    if (!TextToDate(text, value)) {
        // The text stays as typed and selected, so that the user corrects it; the card saves nothing
        // while it stands. The message box itself takes the focus from the editor: that exit says nothing.
        if (!m_reporting) {
            m_reporting = true;
            ShowError(tr("'%1' - неправильная дата").arg(text.trimmed()));
            m_reporting = false;
        }
        Edit()->selectAll();
        return false;
    }
    // The completed text is what the control holds from now on.
    const QString shown = value.toString(DisplayFormat());
    // Typing "5" is replaced by the full date in display form and counts as a modification; a text
    // already in display form is left alone, so the flag is not raised.
    if (shown != text) {
        Edit()->setText(shown);
        Edit()->setModified(true);
    }
    return true;
}

bool TZRDateControl::ChecksAgainOnSave() const
{
    return true;
}

QCalendarWidget *TZRDateControl::Calendar() const
{
    return m_calendar && m_calendar->isVisible() ? m_calendar : nullptr;
}

void TZRDateControl::DropDown()
{
    if (GetReadOnly())
        return;
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(Edit());
        // As a Qt::Popup the calendar closes when the user clicks outside it.
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setGridVisible(true);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate date) {
            QDateTime current;
            // A picked day keeps the typed time when the time is kept and the text parses;
            // otherwise the time is midnight.
            const QTime time = KeepsTime() && TextToDate(Edit()->text(), current) ? current.time() : QTime(0, 0);
            m_calendar->hide();
            Edit()->setText(QDateTime(date, time).toString(DisplayFormat()));
            Edit()->setModified(true);
        });
    }
    QDateTime current;
    // The calendar opens on the editor's date, or on today when the text makes none.
    m_calendar->setSelectedDate(TextToDate(Edit()->text(), current) ? current.date() : QDate::currentDate());
    m_calendar->adjustSize();
    // The popup is placed just under the editor's lower left corner, in screen coordinates.
    m_calendar->move(Edit()->mapToGlobal(QPoint(0, Edit()->height())));
    m_calendar->show();
}
