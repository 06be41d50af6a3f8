/*
 * Binds fields of the current dataset to Qt editors on a card: one-line text, date, time,
 * vocabulary text, memo, check box, indexed combo and vocabulary combo. Each control reads its
 * field in DataChange, as display text or as edit text, and writes it back in UpdateData.
 * ValidateValue normalises or checks typed text before that write. User actions call StartEdit
 * before they change anything. The date and time controls keep the part of a date-time value they
 * do not edit, and the vocabulary controls also write an id into a second field that ZRVocIdField
 * finds.
 */
#include "cards/dataaware/zrdbctrl.h"

#include "cards/framework/controlclassrows.h"
#include "cards/dataaware/qeledit.h"
#include "platform/controls/font.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/fieldtype.h"
#include "qel_common/ui/normalizetext.h"
#include "qel_common/ui/tfmdlgdat.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>

using qv::data::FieldType;

namespace {

// True only for Date and DateTime. A null field gives false, so callers may pass Field() without
// checking it first.
bool ZRDBIsDateTimeField(const qv::data::Field *field)
{
    return field && (field->dataType() == FieldType::Date || field->dataType() == FieldType::DateTime);
}

// Accepts Date, DateTime or Time. The null case is handled by the date helper and the guard on the
// right.
bool ZRDBIsTimeField(const qv::data::Field *field)
{
    return ZRDBIsDateTimeField(field) || (field && field->dataType() == FieldType::Time);
}

// Dereferences the field with no null check, so the caller must pass a non-null field. The types
// listed here are right-aligned and are accepted as key-field ids.
bool ZRDBIsNumericField(const qv::data::Field *field)
{
    switch (field->dataType()) {
    case FieldType::SmallInt: case FieldType::Integer: case FieldType::Word: case FieldType::AutoInc:
    case FieldType::LargeInt: case FieldType::Float: case FieldType::Currency: case FieldType::BCD:
        return true;
    default:
        return false;
    }
}

// The user's date separator: the first character of the short date format that is no letter.
QChar ZRDBLocaleDateSeparator()
{
    // Spaces are skipped along with letters. For "dd.MM.yyyy" the result is '.', and for "M/d/yy"
    // it is '/'.
    for (QChar ch : QLocale().dateFormat(QLocale::ShortFormat)) {
        if (!ch.isLetter() && !ch.isSpace())
            return ch;
    }
    // Used when the short format holds only letters and spaces.
    return QLatin1Char('.');
}

// The invalid-cast error of the data layer's field conversions.
class EZRDBInvalidCast : public qv::data::DataError {
public:
    using qv::data::DataError::DataError;
    // Reports the invalid-cast class name, so code that checks ClassName can tell this error from
    // a plain DataError.
    QString ClassName() const override { return QStringLiteral("EInvalidCast"); }
};

} // namespace

// --- TZRDBTextControl ---

TZRDBTextControl::TZRDBTextControl(qv::Component *owner) : TZRDBControl(owner) {}

TZRDBTextControl::~TZRDBTextControl() = default;

TZRComponent::TControlClass TZRDBTextControl::GetControlClass() const
{
    // The framework builds a TQELEdit as the inner control, and Edit() casts back to it.
    return &ControlClassOf<TQELEdit>;
}

TQELEdit *TZRDBTextControl::Edit() const
{
    // Gives nullptr before CreateControl and for subclasses whose inner control is not a TQELEdit,
    // such as the memo. Every caller checks for that.
    return qobject_cast<TQELEdit *>(Control());
}

void TZRDBTextControl::CreateControl()
{
    // The base creates the inner control, so Edit() is only valid after this call.
    TZRDBControl::CreateControl();
    if (TQELEdit *edit = Edit()) {
        // Every text change reaches Change and OnChange, including those made by SetText from
        // DataChange.
        connect(edit, &QLineEdit::textChanged, this, [this] { ControlTextChanged(); });
        // The edit calls this before the user alters the text, so editing of the record is
        // requested first.
        edit->OnBeforeEdit = [this] { StartEdit(); };
    }
}

void TZRDBTextControl::ControlTextChanged()
{
    Change();
    if (OnChange)
        OnChange(this);
}

QString TZRDBTextControl::GetText() const
{
    return Edit() ? Edit()->text() : QString();
}

void TZRDBTextControl::SetText(const QString &Value)
{
    if (TQELEdit *edit = Edit())
        edit->setText(Value);
}

Qt::Alignment TZRDBTextControl::FieldAlignment(const qv::data::Field *Field)
{
    return ZRDBIsNumericField(Field) ? Qt::AlignRight : Qt::AlignLeft;
}

void TZRDBTextControl::SetTextAlignment(Qt::Alignment Value)
{
    // AlignVCenter is added to keep one-line text centred vertically. TextAlignment masks it off
    // again.
    if (TQELEdit *edit = Edit())
        edit->setAlignment(Value | Qt::AlignVCenter);
}

Qt::Alignment TZRDBTextControl::TextAlignment() const
{
    // Only the horizontal bits are returned, so the vertical flag added by SetTextAlignment does
    // not make the comparison in DataChange fail. With no edit the result is left.
    return Edit() ? Edit()->alignment() & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
}

qv::ControlTypes::TBorderStyle TZRDBTextControl::GetControlBorderStyle() const
{
    return m_borderStyle;
}

void TZRDBTextControl::SetControlBorderStyle(qv::ControlTypes::TBorderStyle Value)
{
    // The style is stored even when there is no edit yet, so the getter still reports it. Only
    // bsNone removes the frame.
    m_borderStyle = Value;
    if (TQELEdit *edit = Edit())
        edit->setFrame(Value != qv::ControlTypes::bsNone);
}

void TZRDBTextControl::SetPasswordChar(QChar Value)
{
    m_passwordChar = Value;
    // Only whether the character is null reaches the edit: any non-null value selects Password
    // echo mode.
    if (TQELEdit *edit = Edit())
        edit->setEchoMode(Value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void TZRDBTextControl::ShowFieldText(bool DisplayMode)
{
    // Requires a non-null field. DataChange calls this only after its own null check.
    qv::data::Field *field = Field();
    // Display text while the value is only shown, edit text while the record is being edited.
    SetText(DisplayMode ? field->displayText() : field->text());
}

void TZRDBTextControl::DataChange(bool DisplayMode)
{
    qv::data::Field *field = Field();
    // With no bound field the edit is emptied. At design time it shows the attribute alias as a
    // label.
    if (!field) {
        SetTextAlignment(Qt::AlignLeft);
        SetText(isDesigning() ? GetAttribAlias() : QString());
        return;
    }
    const Qt::Alignment alignment = FieldAlignment(field);
    // The text is emptied before the alignment switches. When the alignment already matches,
    // nothing is cleared.
    if (TextAlignment() != alignment) {
        SetText(QString());
        SetTextAlignment(alignment);
    }
    TQELEdit *edit = Edit();
    // The field size becomes the input limit only for String or WideString fields with a positive
    // size, outside design time, and while the edit still has the default maximum of a fresh
    // QLineEdit. A limit set elsewhere is kept. For example, a String field of size 40 on a new
    // edit gives maxLength 40.
    if (edit && !isDesigning() && (field->dataType() == FieldType::String || field->dataType() == FieldType::WideString)
        && field->size() > 0 && edit->maxLength() == QLineEdit().maxLength())
        edit->setMaxLength(field->size());
    ShowFieldText(DisplayMode);
    // QLineEdit::setText clears the modified flag, so the flag is restored when display text is
    // shown during an edit that is already modified.
    if (edit && DisplayMode && DataLink()->Editing() && DataLink()->Modified())
        edit->setModified(true);
}

void TZRDBTextControl::FieldChanged()
{
    TZRDBControl::FieldChanged();
    // After the base rebinds the field, design time shows the alias instead of the data.
    if (isDesigning())
        SetText(GetAttribAlias());
}

void TZRDBTextControl::UpdateData()
{
    // Writes the raw text. The field's setText does any conversion to its type.
    if (qv::data::Field *field = Field())
        field->setText(GetText());
}

bool TZRDBTextControl::IsNull() const
{
    // Text made only of whitespace counts as no value.
    return GetText().trimmed().isEmpty();
}

bool TZRDBTextControl::CheckValue()
{
    const bool result = TZRDBControl::CheckValue();
    // The caret moves to the start after the base check. The base result is returned unchanged.
    if (TQELEdit *edit = Edit())
        edit->setCursorPosition(0);
    return result;
}

bool TZRDBTextControl::CanStretch() const
{
    return false;
}

bool TZRDBTextControl::GetControlReadOnly() const
{
    // A control whose edit does not exist yet reports itself read-only.
    return Edit() ? Edit()->isReadOnly() : true;
}

void TZRDBTextControl::SetControlReadOnly(bool Value)
{
    if (TQELEdit *edit = Edit())
        edit->setReadOnly(Value);
}

void TZRDBTextControl::PassDigitsAnd(QKeyEvent *Event, QChar Separator)
{
    const QString text = Event->text();
    // Keys with no text, such as the arrow keys, pass untouched, and so do Ctrl and Meta
    // shortcuts.
    if (text.isEmpty() || (Event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return;
    const QChar ch = text.front();
    // Codes up to space pass, which covers backspace, tab and space. With separator '.', the keys
    // '5' and '.' pass, while 'a' and '/' are dropped.
    if (ch.unicode() > ' ' && !(ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) && ch != Separator)
        DropKey(true);
}

bool TZRDBTextControl::TakeNormalizedText(bool Ok, const QString &Text)
{
    // SetText is skipped when the text is already normalised, so no extra change notification
    // fires.
    if (Ok) {
        if (Text != GetText())
            SetText(Text);
        return true;
    }
    // On failure the focus returns and all text is selected for retyping. The false result stops
    // the caller's validation.
    SetFocus();
    if (TQELEdit *edit = Edit())
        edit->selectAll();
    return false;
}

// --- TZRDBDateControl ---

TZRDBDateControl::TZRDBDateControl(qv::Component *owner)
    : TZRDBTextControl(owner), m_dateSeparator(ZRDBLocaleDateSeparator())
{
}

QString TZRDBDateControl::DateFormat() const
{
    // Built from the separator on every call, so SetDateSeparator applies to the next show or
    // parse. With '/' the result is "dd/MM/yyyy".
    return QStringLiteral("dd") + m_dateSeparator + QStringLiteral("MM") + m_dateSeparator + QStringLiteral("yyyy");
}

void TZRDBDateControl::ControlMouseDown(QMouseEvent *Event)
{
    TZRDBTextControl::ControlMouseDown(Event);
    // Only the right button opens the calendar.
    if (Event->button() != Qt::RightButton)
        return;
    SetFocus();
    // A record that cannot enter editing gets no calendar.
    if (!StartEdit())
        return;
    QString text = GetText();
    QDate start = QDate::currentDate();
    // Text made only of separators and spaces counts as empty. The calendar then starts on today,
    // and it also starts on today when the typed date does not parse.
    if (!QString(text).remove(m_dateSeparator).trimmed().isEmpty()) {
        const QDate typed = QDate::fromString(text.trimmed(), DateFormat());
        if (typed.isValid())
            start = typed;
    }
    TfmDlgDat dialog(widget());
    dialog.Calendar->setSelectedDate(start);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QDate chosen = dialog.Calendar->selectedDate();
    // The text is rewritten when it was empty or when another day was picked. Accepting the start
    // day over a typed date leaves the typed text as it was.
    if (text.trimmed().isEmpty() || chosen != start)
        SetText(chosen.toString(DateFormat()));
}

void TZRDBDateControl::ControlKeyPress(QKeyEvent *Event)
{
    TZRDBTextControl::ControlKeyPress(Event);
    // Only control characters, digits and the date separator get through.
    PassDigitsAnd(Event, m_dateSeparator);
}

bool TZRDBDateControl::ValidateValue()
{
    QString text = GetText();
    // NormalizeDateText rewrites the text in place. TakeNormalizedText then shows it or returns
    // the focus.
    const bool ok = NormalizeDateText(text, m_dateSeparator);
    return TakeNormalizedText(ok, text);
}

void TZRDBDateControl::ShowFieldText(bool DisplayMode)
{
    qv::data::Field *field = Field();
    // A non-null Date or DateTime field is shown in DateFormat without its time. Other field types
    // and null values use the base text.
    if (ZRDBIsDateTimeField(field) && !field->isNull())
        SetText(field->asDateTime().date().toString(DateFormat()));
    else
        TZRDBTextControl::ShowFieldText(DisplayMode);
}

void TZRDBDateControl::UpdateData()
{
    qv::data::Field *field = Field();
    // Fields that are not dates take the raw text.
    if (!ZRDBIsDateTimeField(field)) {
        TZRDBTextControl::UpdateData();
        return;
    }
    // Empty text clears the field.
    if (IsNull()) {
        field->clear();
        return;
    }
    const QDate date = QDate::fromString(GetText().trimmed(), DateFormat());
    // Text that does not match DateFormat raises a DataError that names the text, and nothing is
    // written.
    if (!date.isValid())
        throw qv::data::DataError(tr("'%1' - неверная дата").arg(GetText()));
    // A DateTime keeps its stored time of day, so 14:30 stays 14:30 when only the day is retyped.
    // A null DateTime gets midnight, and a Date field takes the date alone.
    if (field->dataType() == FieldType::DateTime && !field->isNull())
        field->setValue(QDateTime(date, field->asDateTime().time()));
    else if (field->dataType() == FieldType::DateTime)
        field->setValue(QDateTime(date, QTime(0, 0)));
    else
        field->setValue(date);
}

// --- TZRDBTimeControl ---

TZRDBTimeControl::TZRDBTimeControl(qv::Component *owner) : TZRDBTextControl(owner) {}

void TZRDBTimeControl::ControlKeyPress(QKeyEvent *Event)
{
    TZRDBTextControl::ControlKeyPress(Event);
    // Only control characters, digits and ':' get through.
    PassDigitsAnd(Event, QLatin1Char(':'));
}

bool TZRDBTimeControl::ValidateValue()
{
    QString text = GetText();
    const bool ok = NormalizeTimeText(text);
    return TakeNormalizedText(ok, text);
}

// "00:00" counts as empty, so UpdateData leaves a null field null. Over a non-null field it still
// writes midnight.
bool TZRDBTimeControl::IsNull() const
{
    const QString text = GetText().trimmed();
    return text.isEmpty() || text == QLatin1String("00:00");
}

void TZRDBTimeControl::ShowFieldText(bool DisplayMode)
{
    qv::data::Field *field = Field();
    if (ZRDBIsTimeField(field) && !field->isNull()) {
        const QVariant value = field->value();
        // A QTime value is used as it is. Otherwise the time part of asDateTime is taken.
        const QTime time = value.typeId() == QMetaType::QTime ? value.toTime() : field->asDateTime().time();
        // Hours always have two digits, so 9:05 shows as "09:05".
        SetText(time.toString(QStringLiteral("HH:mm")));
    } else {
        TZRDBTextControl::ShowFieldText(DisplayMode);
    }
}

void TZRDBTimeControl::UpdateData()
{
    qv::data::Field *field = Field();
    if (!ZRDBIsTimeField(field)) {
        TZRDBTextControl::UpdateData();
        return;
    }
    // Empty text over a field that is already null writes nothing.
    if (IsNull() && field->isNull())
        return;
    // Empty text or "00:00" over a non-null field writes midnight, not a clear.
    QTime time(0, 0);
    if (!IsNull()) {
        // "H:m" accepts one or two digits per part, so "9:5" gives 09:05. "25:00" is invalid and
        // raises.
        time = QTime::fromString(GetText().trimmed(), QStringLiteral("H:m"));
        if (!time.isValid())
            throw qv::data::DataError(tr("'%1' - неверное время").arg(GetText()));
    }
    if (field->dataType() == FieldType::Time) {
        field->setValue(time);
        return;
    }
    // A null field takes today as its date. A Date field gets only its date written back, and a
    // DateTime gets the typed time on that date.
    const QDate date = field->isNull() ? QDate::currentDate() : field->asDateTime().date();
    if (field->dataType() == FieldType::Date)
        field->setValue(date);
    else
        field->setValue(QDateTime(date, time));
}

// --- the vocabulary controls ---

qv::data::Field *ZRVocIdField(qv::data::Field *Field, bool KeyFieldsFirst)
{
    // With no field or no dataset there is nothing to look up.
    if (!Field || !Field->dataSet())
        return nullptr;
    qv::data::DataSet *dataSet = Field->dataSet();
    // Name rule: "CityValue" looks up "Cityid", because the last five characters are replaced. A
    // match that is not LargeInt raises EZRDBInvalidCast instead of returning nothing.
    auto byName = [&]() -> qv::data::Field * {
        const QString name = Field->fieldName();
        if (!name.endsWith(QLatin1String("value"), Qt::CaseInsensitive))
            return nullptr;
        qv::data::Field *id = dataSet->findField(name.left(name.size() - 5) + QStringLiteral("id"));
        if (id && id->dataType() != FieldType::LargeInt)
            throw EZRDBInvalidCast(QCoreApplication::translate("zrdbctrl", "Недопустимое приведение типа: поле '%1' не является полем 64-битных целых")
                                       .arg(id->fieldName()));
        return id;
    };
    // Key-field rule: KeyFields names the id field. A non-numeric match is ignored and nothing is
    // raised.
    auto byKeyFields = [&]() -> qv::data::Field * {
        if (Field->keyFields().isEmpty())
            return nullptr;
        qv::data::Field *id = dataSet->findField(Field->keyFields());
        return id && ZRDBIsNumericField(id) ? id : nullptr;
    };
    // The order decides which rule wins when both match. The text control tries the name rule
    // first, and the vocabulary combo tries the key fields first.
    if (KeyFieldsFirst) {
        if (qv::data::Field *id = byKeyFields())
            return id;
        return byName();
    }
    if (qv::data::Field *id = byName())
        return id;
    return byKeyFields();
}

TZRDBVocControl::TZRDBVocControl(qv::Component *owner) : TZRDBTextControl(owner) {}

qv::data::Field *TZRDBVocControl::IdField() const
{
    return ZRVocIdField(Field(), false);
}

qint64 TZRDBVocControl::CurrentId() const
{
    qv::data::Field *id = IdField();
    // With no id field the id is 0.
    return id ? id->asLargeInt() : 0;
}

void TZRDBVocControl::WriteId(qint64 Id)
{
    qv::data::Field *id = IdField();
    // Writes nothing without an id field or when editing cannot start. Modify then marks the data
    // link as changed.
    if (!id || !StartEdit())
        return;
    id->setValue(Id);
    DataLink()->Modify();
}

void TZRDBVocControl::ControlMouseDown(QMouseEvent *Event)
{
    TZRDBTextControl::ControlMouseDown(Event);
    if (Event->button() != Qt::RightButton)
        return;
    SetFocus();
    // With no vocabulary handler, or when editing cannot start, a right click only sets the focus.
    if (!OnVocabulary || !StartEdit())
        return;
    qint64 id = CurrentId();
    QString text = GetText();
    // The handler receives the current id and text and may replace both. A false result leaves the
    // text and the id as they were.
    if (!OnVocabulary(this, id, text, false))
        return;
    // SetText fires Change, which clears m_chosen, so the flag is set only after the text and id
    // are written.
    SetText(text);
    WriteId(id);
    m_chosen = true;
}

bool TZRDBVocControl::ValidateValue()
{
    // A value just chosen from the vocabulary is accepted without asking the handler again.
    if (m_chosen)
        return true;
    if (!OnVocabulary)
        return TZRDBTextControl::ValidateValue();
    qint64 id = CurrentId();
    QString text = GetText();
    // The handler checks or completes the typed text. The text and id are written back whatever it
    // answers, and only acceptance marks the value as chosen.
    const bool accepted = OnVocabulary(this, id, text, true);
    SetText(text);
    WriteId(id);
    m_chosen = accepted;
    return accepted;
}

void TZRDBVocControl::Change()
{
    // Any edit of the text drops an earlier choice, so the next ValidateValue asks the handler
    // again.
    m_chosen = false;
    TZRDBTextControl::Change();
}

// --- TZRDBMemoControl ---

TZRDBMemoControl::TZRDBMemoControl(qv::Component *owner) : TZRDBTextControl(owner) {}

TZRComponent::TControlClass TZRDBMemoControl::GetControlClass() const
{
    return &ControlClassOf<TQELMemo>;
}

void TZRDBMemoControl::CreateControl()
{
    TZRDBTextControl::CreateControl();
    // Relies on GetControlClass having created a TQELMemo. For this control the base Edit() is
    // nullptr, so the base connections are skipped and made here instead.
    auto *memo = static_cast<TQELMemo *>(Control());
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { ControlTextChanged(); });
    memo->OnBeforeEdit = [this] { StartEdit(); };
    // The scroll bars are set to vertical-only as the memo is created.
    SetScrollBars(ssVertical);
}

QString TZRDBMemoControl::GetText() const
{
    auto *memo = static_cast<TQELMemo *>(Control());
    return memo ? memo->toPlainText() : QString();
}

void TZRDBMemoControl::SetText(const QString &Value)
{
    auto *memo = static_cast<TQELMemo *>(Control());
    // setPlainText is skipped for equal text, because it emits textChanged and resets the undo
    // history.
    if (memo && memo->toPlainText() != Value)
        memo->setPlainText(Value);
}

void TZRDBMemoControl::SetTextAlignment(Qt::Alignment Value)
{
    // Alignment is not applied to the memo, and TextAlignment always reports left.
    Q_UNUSED(Value);
}

Qt::Alignment TZRDBMemoControl::TextAlignment() const
{
    return Qt::AlignLeft;
}

bool TZRDBMemoControl::GetControlReadOnly() const
{
    auto *memo = static_cast<TQELMemo *>(Control());
    // A memo that does not exist yet counts as read-only.
    return !memo || memo->isReadOnly();
}

void TZRDBMemoControl::SetControlReadOnly(bool Value)
{
    if (auto *memo = static_cast<TQELMemo *>(Control()))
        memo->setReadOnly(Value);
}

bool TZRDBMemoControl::CanStretch() const
{
    return true;
}

void TZRDBMemoControl::SetControlBorderStyle(qv::ControlTypes::TBorderStyle Value)
{
    TZRDBTextControl::SetControlBorderStyle(Value);
    if (auto *memo = static_cast<TQELMemo *>(Control()))
        memo->setFrameShape(Value == qv::ControlTypes::bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TZRDBMemoControl::ControlKeyPress(QKeyEvent *Event)
{
    TZRDBTextControl::ControlKeyPress(Event);
    const QString text = Event->text();
    // Codes 8, 9, 10 and 13 (backspace, tab, line feed and carriage return) start editing, while
    // 11 and 12 do not. Return and Enter also start it by key code.
    if (!text.isEmpty() && text.front().unicode() >= 8 && text.front().unicode() <= 13
        && text.front().unicode() != 11 && text.front().unicode() != 12)
        StartEdit();
    else if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
        StartEdit();
}

void TZRDBMemoControl::SetScrollBars(TScrollStyle Value)
{
    m_scrollBars = Value;
    auto *memo = static_cast<TQELMemo *>(Control());
    if (!memo)
        return;
    // Each bar is either always shown or always hidden. ssBoth turns both on and ssNone turns both
    // off.
    memo->setVerticalScrollBarPolicy(Value == ssVertical || Value == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Value == ssHorizontal || Value == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TZRDBMemoControl::SetWordWrap(bool Value)
{
    m_wordWrap = Value;
    if (auto *memo = static_cast<TQELMemo *>(Control()))
        memo->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TZRDBMemoControl::SetWantTabs(bool Value)
{
    m_wantTabs = Value;
    // With WantTabs false, Tab moves the focus out of the memo instead of inserting a tab.
    if (auto *memo = static_cast<TQELMemo *>(Control()))
        memo->setTabChangesFocus(!Value);
}

// --- TZRDBCheckBox ---

TZRDBCheckBox::TZRDBCheckBox(qv::Component *owner)
    : TZRDBControl(owner), m_valueChecked(QStringLiteral("1")), m_valueUnchecked(QStringLiteral("0"))
{
}

TZRComponent::TControlClass TZRDBCheckBox::GetControlClass() const
{
    return &ControlClassOf<TQELCheckBox>;
}

TQELCheckBox *TZRDBCheckBox::CheckBox() const
{
    return qobject_cast<TQELCheckBox *>(Control());
}

void TZRDBCheckBox::CreateControl()
{
    TZRDBControl::CreateControl();
    // The box carries the caption itself.
    if (QLabel *label = CaptionLabel())
        label->hide();
    TQELCheckBox *box = CheckBox();
    connect(box, &QCheckBox::toggled, this, [this] {
        // Toggles made by DataChange, or made during the framework's data change, are not written
        // back. A user toggle writes the field at once.
        if (m_clicksDisabled || InDataChange())
            return;
        Change();
        UpdateData();
    });
    // The box asks before it toggles. The answer is yes only when there is a data link and the
    // record can enter editing.
    box->OnCanClick = [this](QObject *, bool &Allow) { Allow = DataLink() && StartEdit(); };
    // The control's height follows the box's preferred height.
    setHeight(box->sizeHint().height());
}

QString TZRDBCheckBox::GetCaption() const
{
    return CheckBox() ? CheckBox()->text() : QString();
}

void TZRDBCheckBox::SetCaption(const QString &Value)
{
    if (TQELCheckBox *box = CheckBox())
        box->setText(Value);
}

void TZRDBCheckBox::ArrangeControls()
{
    if (QWidget *inner = Control())
        inner->setGeometry(0, 0, width(), height());
}

bool TZRDBCheckBox::CanStretch() const
{
    return true;
}

void TZRDBCheckBox::UpdateData()
{
    qv::data::Field *field = Field();
    TQELCheckBox *box = CheckBox();
    if (!field || !box)
        return;
    // A partly checked box clears the field, and a Boolean field takes true or false. Any other
    // field gets ValueChecked or ValueUnchecked as text, which are "1" and "0" by default.
    if (box->checkState() == Qt::PartiallyChecked)
        field->clear();
    else if (field->dataType() == FieldType::Boolean)
        field->setValue(box->isChecked());
    else
        field->setText(box->isChecked() ? m_valueChecked : m_valueUnchecked);
}

void TZRDBCheckBox::DataChange(bool DisplayMode)
{
    Q_UNUSED(DisplayMode);
    qv::data::Field *field = Field();
    TQELCheckBox *box = CheckBox();
    if (!field || !box)
        return;
    m_clicksDisabled = true;
    // A null field shows unchecked. A text field shows checked only when it matches ValueChecked
    // exactly, so "Y" shows unchecked with the defaults.
    if (field->isNull())
        box->setChecked(false);
    else if (field->dataType() == FieldType::Boolean)
        box->setChecked(field->asBoolean());
    else
        box->setChecked(field->text() == m_valueChecked);
    m_clicksDisabled = false;
}

void TZRDBCheckBox::SetControlReadOnly(bool Value)
{
    // Read-only is not passed to the box. Clicks are gated by OnCanClick instead.
    Q_UNUSED(Value);
}

qv::ControlTypes::TColor TZRDBCheckBox::GetEditColor() const
{
    return GetControlColor();
}

void TZRDBCheckBox::ControlKeyPress(QKeyEvent *Event)
{
    TZRDBControl::ControlKeyPress(Event);
    // Space and Backspace start editing before the box handles them.
    if (Event->key() == Qt::Key_Backspace || Event->key() == Qt::Key_Space)
        StartEdit();
}

// --- TZRDBComboControl ---

TZRDBComboControl::TZRDBComboControl(qv::Component *owner) : TZRDBControl(owner) {}

TZRDBComboControl::~TZRDBComboControl() = default;

TZRComponent::TControlClass TZRDBComboControl::GetControlClass() const
{
    return &ControlClassOf<TQELcxComboBox>;
}

TQELcxComboBox *TZRDBComboControl::Combo() const
{
    return qobject_cast<TQELcxComboBox *>(Control());
}

void TZRDBComboControl::CreateControl()
{
    m_readOnlyEdit = new QLineEdit(widget());
    m_readOnlyEdit->setReadOnly(true);
    m_readOnlyEdit->hide();
    TZRDBControl::CreateControl();
    TQELcxComboBox *combo = Combo();
    // Not editable, so the user can only pick listed items.
    combo->setEditable(false);
    combo->setMaxVisibleItems(15);
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { ComboChanged(); });
    // Before the list opens, the list is filled and editing of the record is requested.
    combo->OnPopup = [this] {
        PopupInit();
        StartEdit();
    };
    m_readOnlyEdit->setFont(combo->font());
    ArrangeControls();
}

bool TZRDBComboControl::IsValidChar(QChar Ch) const
{
    Q_UNUSED(Ch);
    return true;
}

void TZRDBComboControl::PopupInit()
{
}

QStringList TZRDBComboControl::Items() const
{
    QStringList items;
    if (TQELcxComboBox *combo = Combo()) {
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
    }
    return items;
}

void TZRDBComboControl::SetItems(const QStringList &Value)
{
    if (TQELcxComboBox *combo = Combo()) {
        // Signals are blocked so that replacing the items does not fire ComboChanged. No item is
        // left selected.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(Value);
        combo->setCurrentIndex(-1);
    }
}

void TZRDBComboControl::SetControlBorderStyle(qv::ControlTypes::TBorderStyle Value)
{
    m_borderStyle = Value;
    if (TQELcxComboBox *combo = Combo())
        combo->setFrame(Value != qv::ControlTypes::bsNone);
    if (m_readOnlyEdit)
        m_readOnlyEdit->setFrame(Value != qv::ControlTypes::bsNone);
}

QString TZRDBComboControl::GetValueText() const
{
    TQELcxComboBox *combo = Combo();
    if (!Field() || !combo)
        return QString();
    const int index = combo->currentIndex();
    // With an empty first item, index 0 gives "0" and index 2 gives "2". Without one, index 0
    // gives "1". No selection (-1) gives "0" in both cases.
    if (combo->count() > 0 && combo->itemText(0).isEmpty() && index >= 0)
        return QString::number(index);
    return QString::number(index + 1);
}

void TZRDBComboControl::SetValueText(const QString &Text)
{
    TQELcxComboBox *combo = Combo();
    if (!combo)
        return;
    bool ok = false;
    // Non-numeric text counts as 0.
    int n = Text.trimmed().toInt(&ok);
    if (!ok)
        n = 0;
    const bool emptyFirst = combo->count() > 0 && combo->itemText(0).isEmpty();
    // This is the inverse of GetValueText. "3" selects index 3 when there is an empty first item
    // and index 2 when there is not. Out-of-range values select nothing.
    const int index = emptyFirst ? n : n - 1;
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    if (m_readOnlyEdit)
        m_readOnlyEdit->setText(combo->currentText());
}

void TZRDBComboControl::UpdateData()
{
    if (qv::data::Field *field = Field())
        field->setText(GetValueText());
}

void TZRDBComboControl::DataChange(bool DisplayMode)
{
    qv::data::Field *field = Field();
    // With no field, the empty text becomes value 0.
    SetValueText(field ? (DisplayMode ? field->displayText() : field->text()) : QString());
}

void TZRDBComboControl::ComboChanged()
{
    // Change runs on every index change. OnChange runs only for user choices: not during a data
    // change and not during arrow navigation.
    Change();
    TQELcxComboBox *combo = Combo();
    if (m_readOnlyEdit && combo)
        m_readOnlyEdit->setText(combo->currentText());
    if (!InDataChange() && combo && !combo->ArrowNavigation() && OnChange)
        OnChange(this);
}

void TZRDBComboControl::EditingChange(bool Value)
{
    TZRDBControl::EditingChange(Value);
    TQELcxComboBox *combo = Combo();
    if (!combo || !m_readOnlyEdit)
        return;
    // Editable shows the combo, otherwise the read-only edit. The shown widget takes the point or
    // pixel size of the one it replaces, and gets the focus if that one had it.
    QWidget *shown = Editable() ? static_cast<QWidget *>(combo) : m_readOnlyEdit;
    QWidget *hidden = Editable() ? static_cast<QWidget *>(m_readOnlyEdit) : combo;
    QFont font = shown->font();
    if (hidden->font().pointSizeF() > 0)
        font.setPointSizeF(hidden->font().pointSizeF());
    else if (hidden->font().pixelSize() > 0)
        font.setPixelSize(hidden->font().pixelSize());
    shown->setFont(font);
    const bool hadFocus = hidden->hasFocus();
    hidden->setVisible(false);
    shown->setVisible(true);
    if (hadFocus)
        shown->setFocus();
    if (isDesigning())
        m_readOnlyEdit->setText(GetAttribAlias());
}

void TZRDBComboControl::SetControlReadOnly(bool Value)
{
    Q_UNUSED(Value);
}

void TZRDBComboControl::ArrangeControls()
{
    TZRDBControl::ArrangeControls();
    if (m_readOnlyEdit && Combo())
        m_readOnlyEdit->setGeometry(Combo()->geometry());
}

void TZRDBComboControl::SetControlColor(qv::ControlTypes::TColor Value)
{
    TZRDBControl::SetControlColor(Value);
    if (m_readOnlyEdit && Combo())
        m_readOnlyEdit->setPalette(Combo()->palette());
}

void TZRDBComboControl::SetControlFont(const qv::Font &Value)
{
    TZRDBControl::SetControlFont(Value);
    if (m_readOnlyEdit && Combo())
        m_readOnlyEdit->setFont(Combo()->font());
}

bool TZRDBComboControl::CanStretch() const
{
    return false;
}

void TZRDBComboControl::ControlKeyPress(QKeyEvent *Event)
{
    TZRDBControl::ControlKeyPress(Event);
}

void TZRDBComboControl::ControlKeyDown(QKeyEvent *Event)
{
    TZRDBControl::ControlKeyDown(Event);
    // Left and Right with no Shift, Alt or Ctrl start editing.
    if ((Event->key() == Qt::Key_Left || Event->key() == Qt::Key_Right)
        && !(Event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)))
        StartEdit();
}

void TZRDBComboControl::SetAttribAlias(const QString &Value)
{
    TZRDBControl::SetAttribAlias(Value);
    if (isDesigning() && m_readOnlyEdit)
        m_readOnlyEdit->setText(Value);
}

// --- TZRDBVocComboControl ---

TZRDBVocComboControl::TZRDBVocComboControl(qv::Component *owner) : TZRDBComboControl(owner) {}

qv::data::Field *TZRDBVocComboControl::IdField() const
{
    // Key fields are tried before the name rule, which is the reverse of the text vocabulary
    // control.
    return ZRVocIdField(Field(), true);
}

qint64 TZRDBVocComboControl::CurrentId() const
{
    qv::data::Field *id = IdField();
    return id ? id->asLargeInt() : 0;
}

void TZRDBVocComboControl::FillItems()
{
    TQELcxComboBox *combo = Combo();
    // A list that is not empty is kept, so the items are loaded only once.
    if (!combo || combo->count() > 0)
        return;
    const QSignalBlocker block(combo);
    if (OnFillItems)
        OnFillItems(this, combo);
    // The empty item with id 0 is put in front of the handler's items. Its presence is what makes
    // SetValueText look up ids.
    combo->insertItem(0, QString(), QVariant::fromValue<qint64>(0));
    // findData gives -1 when no item carries the current id, and then nothing is selected.
    combo->setCurrentIndex(combo->findData(QVariant::fromValue<qint64>(CurrentId())));
}

void TZRDBVocComboControl::PopupInit()
{
    FillItems();
}

QString TZRDBVocComboControl::GetValueText() const
{
    // UpdateData writes the item text. The id goes to the id field in ValidateValue.
    return Field() && Combo() ? Combo()->currentText() : QString();
}

void TZRDBVocComboControl::SetValueText(const QString &Text)
{
    TQELcxComboBox *combo = Combo();
    if (!combo)
        return;
    if (combo->count() > 0 && combo->itemText(0).isEmpty()) {
        bool ok = false;
        qint64 id = Text.trimmed().toLongLong(&ok);
        if (!ok)
            id = 0;
        int index = -1;
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemData(i).toLongLong() == id) {
                index = i;
                break;
            }
        }
        combo->setCurrentIndex(index);
        if (ReadOnlyEdit())
            ReadOnlyEdit()->setText(combo->currentText());
    } else {
        const QString shown = Field() ? Field()->displayText() : QString();
        if (ReadOnlyEdit())
            ReadOnlyEdit()->setText(shown);
        combo->setPlaceholderText(shown);
    }
}

void TZRDBVocComboControl::DataChange(bool DisplayMode)
{
    // The list is filled only on edit-mode refreshes. A display refresh of an unfilled list shows
    // the field's display text instead.
    if (!DisplayMode)
        FillItems();
    // The item is chosen by the id, not by the field's text.
    SetValueText(QString::number(CurrentId()));
}

bool TZRDBVocComboControl::ValidateValue()
{
    TQELcxComboBox *combo = Combo();
    qv::data::Field *id = IdField();
    // Without a chosen item there is no id to write.
    if (!combo || !id || combo->currentIndex() < 0 || !StartEdit())
        return true;
    // Writes the chosen item's id and marks the link modified. Validation never fails here.
    id->setValue(combo->currentData().toLongLong());
    DataLink()->Modify();
    return true;
}

// --- registration ---

void RegisterDBControls()
{
    zrobj::RegisterControlClass<TZRDBTextControl>();
    zrobj::RegisterControlClass<TZRDBDateControl>();
    zrobj::RegisterControlClass<TZRDBTimeControl>();
    zrobj::RegisterControlClass<TZRDBVocControl>();
    zrobj::RegisterControlClass<TZRDBMemoControl>();
    zrobj::RegisterControlClass<TZRDBCheckBox>();
    zrobj::RegisterControlClass<TZRDBComboControl>();
    zrobj::RegisterControlClass<TZRDBVocComboControl>();
}
