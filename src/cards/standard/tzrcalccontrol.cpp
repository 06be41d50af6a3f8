/*
 * Edits a number as text in a line edit that has a drop-down calculator. DropDown builds a new
 * calculator popup each time and seeds it from the edit's text. Its buttons and the keys typed
 * into it all go to PressCalculatorKey, which works on the shared CalcState: the typed entry, the
 * running result, the pending operator and an error flag. On = the result is written into the
 * edit, which is marked modified, and the popup closes. Closing deletes the popup, which empties
 * the state's pointer so the next DropDown can build a new one.
 */
#include "cards/standard/tzrcalccontrol.h"
#include "cards/framework/zrbuttonicon.h"

#include "platform/core/variant.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>

#include <cmath>

struct TZRCalcControl::CalcState {
    // Becomes null when the popup is deleted on close.
    QPointer<QFrame> popup;
    QLabel *display = nullptr;
    QString entry;
    double accumulator = 0;
    QChar pending;
    // Set by a division by zero and kept until C clears it.
    bool error = false;
};

namespace {

QString calcControlNumberText(double Value)
{
    // Infinite and NaN results give empty text. Other results get 15 significant digits with a
    // comma as the decimal point: 2.5 gives "2,5" and 1e20 gives "1e+20".
    if (!std::isfinite(Value))
        return QString();
    QString text = QString::number(Value, 'g', 15);
    text.replace(u'.', u',');
    return text;
}

double calcControlTextNumber(const QString &Text)
{
    QString text = Text.trimmed();
    text.replace(u',', u'.');
    // A text that does not read as a number, including an empty one, gives 0.
    return text.toDouble();
}

// Keys typed while the calculator shows go to its buttons.
class CalcControlKeys : public QObject {
public:
    CalcControlKeys(QObject *parent, std::function<void(const QString &)> press)
        : QObject(parent), m_press(std::move(press))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        QString text = key->text();
        // Enter takes the result, Delete and Backspace clear, and a point types the comma. Any key
        // that is not on the calculator is passed on unhandled.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            text = QStringLiteral("=");
        else if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)
            text = QStringLiteral("C");
        else if (text == QLatin1String("."))
            text = QStringLiteral(",");
        if (text.size() != 1 || !QStringLiteral("0123456789,+-*/=C").contains(text))
            return false;
        m_press(text);
        return true;
    }

private:
    std::function<void(const QString &)> m_press;
};

} // namespace

TZRCalcControl::TZRCalcControl(qv::Component *owner) : TZRAttributeControl(owner), m_calc(new CalcState)
{
}

TZRCalcControl::~TZRCalcControl()
{
    delete m_calc;
}

TZRComponent::TControlClass TZRCalcControl::GetControlClass() const
{
    return &ControlClassOf<QLineEdit>;
}

QLineEdit *TZRCalcControl::Edit() const
{
    return qobject_cast<QLineEdit *>(Control());
}

void TZRCalcControl::CreateControl()
{
    TZRAttributeControl::CreateControl();
    QLineEdit *edit = Edit();
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*[-+]?\\d*([.,]\\d*)?([eE][-+]?\\d*)?\\s*")), edit));
    const QIcon icon = ZRButtonIcon(edit, "accessories-calculator", QStyle::SP_ArrowDown);
    QAction *drop = edit->addAction(icon, QLineEdit::TrailingPosition);
    drop->setToolTip(tr("Калькулятор"));
    connect(drop, &QAction::triggered, this, [this] { DropDown(); });
    connect(edit, &QLineEdit::textChanged, this, [this] { Change(); });
}

QVariant TZRCalcControl::GetValue() const
{
    const QString text = Edit()->text();
    // The value stays the typed text, not a number.
    return text.trimmed().isEmpty() ? qv::nullVariant() : QVariant(text);
}

void TZRCalcControl::SetValue(const QVariant &Value)
{
    TZRAttributeControl::SetValue(Value);
    Edit()->setText(qv::isNullOrEmpty(Value) ? QString() : Value.toString());
    Edit()->setModified(false);
}

void TZRCalcControl::SetNewValue(const QVariant &Value)
{
    TZRAttributeControl::SetNewValue(Value);
    Edit()->setModified(true);
}

bool TZRCalcControl::GetModified() const
{
    return Edit()->isModified();
}

bool TZRCalcControl::GetReadOnly() const
{
    return Edit()->isReadOnly();
}

void TZRCalcControl::SetReadOnly(bool Value)
{
    TZRAttributeControl::SetReadOnly(Value);
    const bool readOnly = Value || GetControlReadOnly();
    Edit()->setReadOnly(readOnly);
    SetControlColor(readOnly ? qv::ControlTypes::clBtnFace : qv::ControlTypes::clWindow);
}

bool TZRCalcControl::CanStretch() const
{
    return false;
}

QFrame *TZRCalcControl::Calculator() const
{
    return m_calc->popup.data();
}

void TZRCalcControl::DropDown()
{
    // Only one calculator shows at a time, and none while the control is read-only.
    if (GetReadOnly() || m_calc->popup)
        return;
    auto *popup = new QFrame(Edit(), Qt::Popup);
    // Deleted on close; the QPointer in the state then reads null.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    auto *grid = new QGridLayout(popup);
    grid->setSpacing(2);
    grid->setContentsMargins(3, 3, 3, 3);
    m_calc->display = new QLabel(popup);
    m_calc->display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_calc->display->setFrameShape(QFrame::Panel);
    m_calc->display->setFrameShadow(QFrame::Sunken);
    grid->addWidget(m_calc->display, 0, 0, 1, 4);
    static const char *const keys[4][4] = {
        {"7", "8", "9", "/"}, {"4", "5", "6", "*"}, {"1", "2", "3", "-"}, {"0", ",", "=", "+"}};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QString key = QString::fromLatin1(keys[row][column]);
            auto *button = new QToolButton(popup);
            button->setText(key);
            button->setAutoRaise(false);
            // The buttons take no focus, so keystrokes keep going to the popup, where the key
            // filter reads them.
            button->setFocusPolicy(Qt::NoFocus);
            button->setMinimumSize(28, 24);
            connect(button, &QToolButton::clicked, this, [this, key] { PressCalculatorKey(key); });
            grid->addWidget(button, row + 1, column);
        }
    }
    auto *clear = new QToolButton(popup);
    clear->setText(QStringLiteral("C"));
    clear->setFocusPolicy(Qt::NoFocus);
    connect(clear, &QToolButton::clicked, this, [this] { PressCalculatorKey(QStringLiteral("C")); });
    grid->addWidget(clear, 5, 0, 1, 4);
    popup->installEventFilter(new CalcControlKeys(popup, [this](const QString &key) { PressCalculatorKey(key); }));

    // The calculator starts with the edit's number as its entry; an empty edit shows 0.
    m_calc->entry = Edit()->text().trimmed();
    m_calc->accumulator = 0;
    m_calc->pending = QChar();
    m_calc->error = false;
    m_calc->display->setText(m_calc->entry.isEmpty() ? QStringLiteral("0") : m_calc->entry);
    m_calc->popup = popup;
    popup->adjustSize();
    // Placed under the edit's lower left corner.
    popup->move(Edit()->mapToGlobal(QPoint(0, Edit()->height())));
    popup->show();
}

void TZRCalcControl::PressCalculatorKey(const QString &Key)
{
    CalcState &c = *m_calc;
    // Keys pressed while no calculator shows are ignored.
    if (!c.popup)
        return;
    const QChar key = Key.isEmpty() ? QChar() : Key.at(0);
    // Combines the entry with the running result using the pending operator; with no operator
    // pending, the entry becomes the result. An empty entry counts as 0, so "5 * =" gives 0.
    // Dividing by zero sets the error flag and leaves the result unchanged.
    auto apply = [&c]() {
        const double operand = calcControlTextNumber(c.entry);
        switch (c.pending.unicode()) {
        case u'+':
            c.accumulator += operand;
            break;
        case u'-':
            c.accumulator -= operand;
            break;
        case u'*':
            c.accumulator *= operand;
            break;
        case u'/':
            if (operand == 0)
                c.error = true;
            else
                c.accumulator /= operand;
            break;
        default:
            c.accumulator = operand;
            break;
        }
    };
    if (key.isDigit() || key == u',') {
        // A second comma in the same entry is ignored.
        if (key == u',' && c.entry.contains(u','))
            return;
        c.entry += key;
        c.display->setText(c.entry);
    } else if (key == u'C') {
        c.entry.clear();
        c.accumulator = 0;
        c.pending = QChar();
        c.error = false;
        c.display->setText(QStringLiteral("0"));
    } else if (key == u'=') {
        apply();
        // After an error the edit keeps its text. Otherwise it gets the result, which is empty for
        // a non-finite one.
        const QString result = c.error ? QString() : calcControlNumberText(c.accumulator);
        // Held locally so that close is called only if the popup still exists after the text
        // change has been announced.
        QPointer<QFrame> popup = c.popup;
        if (!result.isEmpty() || !c.error) {
            Edit()->setText(result);
            Edit()->setModified(true);
        }
        if (popup)
            popup->close();
    } else if (QStringLiteral("+-*/").contains(key)) {
        // An operator pressed right after another one only replaces it. Otherwise the waiting
        // operation is done first: "2 + 3 *" shows 5 with * pending.
        if (!c.entry.isEmpty() || c.pending.isNull())
            apply();
        c.pending = key;
        c.entry.clear();
        c.display->setText(c.error ? tr("Ошибка") : calcControlNumberText(c.accumulator));
    }
}
