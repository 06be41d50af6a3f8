/*
 * Implements the lookup editor with a second button. A combo and a tool button share a row with no
 * margins. An event filter on the combo turns ClickKey into a button click, and it can swallow
 * wheel events while the list is closed. Both the click and the key reach the virtual
 * DoButtonClick, so subclasses can gate OnButtonClick.
 */
#include "qel_common/editors/tdxinplaceqellookupedit.h"

#include "platform/grid/editors/dblookupcombobox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Whether a key press is the shortcut (Enter on the keypad counts as Enter).
bool matchesClickKey(const QKeyEvent *event, const QKeySequence &key)
{
    if (key.isEmpty())
        return false;
    // Keypad and Meta modifiers are masked off, so Ctrl with keypad Enter still matches
    // Ctrl+Return. Only the sequence's first key is compared.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    int code = event->key();
    if (code == Qt::Key_Enter)
        code = Qt::Key_Return;
    return QKeyCombination(mods, static_cast<Qt::Key>(code)) == key[0];
}

} // namespace

TdxInplaceQELLookupEdit::TdxInplaceQELLookupEdit(QWidget *parent)
    : QWidget(parent), m_lookup(new qv::grid::DBLookupComboBox(this)), m_button(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_lookup, 1);
    layout->addWidget(m_button);
    m_button->setText(QStringLiteral("…"));
    // The button takes no focus, so clicking it keeps the focus on the combo.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_lookup->installEventFilter(this);
    // Focus given to the editor goes to the combo, which is where the event filter watches the
    // keys.
    setFocusProxy(m_lookup);
    connect(m_button, &QToolButton::clicked, this, [this] { DoButtonClick(); });
}

TdxInplaceQELLookupEdit::~TdxInplaceQELLookupEdit() = default;

void TdxInplaceQELLookupEdit::setHideButtons(bool on)
{
    if (m_hideButtons == on)
        return;
    m_hideButtons = on;
    m_button->setVisible(!on);
    // Without buttons the drop-down arrow goes too.
    m_lookup->setStyleSheet(on ? QStringLiteral("QComboBox::drop-down { width: 0px; border: none; }"
                                                "QComboBox::down-arrow { image: none; }")
                               : QString());
}

void TdxInplaceQELLookupEdit::DoButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
}

bool TdxInplaceQELLookupEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lookup) {
        if (event->type() == QEvent::KeyPress && matchesClickKey(static_cast<QKeyEvent *>(event), m_clickKey)) {
            // The key is consumed whether or not the button can act, so the lookup never sees it.
            if (!m_hideButtons)
                m_button->click();
            return true;
        }
        // Wheel events are dropped only while the list is closed and MouseWheelScroll is off, so
        // an open list still scrolls.
        if (event->type() == QEvent::Wheel && !m_lookup->listVisible() && !m_mouseWheelScroll)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
