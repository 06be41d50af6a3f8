/*
 * Inserts a fixed character or text into whichever text editor has the focus, apart from the grid
 * action base. Target turns the focused widget into a line edit, plain-text edit or rich-text
 * edit, unwrapping editable combo boxes and spin boxes. Update enables the action only for a
 * visible, writable editor, and Execute inserts Text() there. Update re-runs on every focus
 * change, and triggering runs Execute through GuardedCall.
 */
#include "qel_common/gridactions/tdxinsertchar.h"

#include "qel_common/ui/guardedcall.h"
#include "qel_common/util/codepage.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

TdxInsertChar::TdxInsertChar(QObject *parent) : QAction(parent)
{
    connect(this, &QAction::triggered, this, [this] { GuardedCall([this] { Execute(); }); });
    // Only focus changes update the state, so a read-only or visibility change of the same editor
    // shows only after the focus moves.
    connect(qApp, &QApplication::focusChanged, this, [this] { Update(); });
}

void TdxInsertChar::setCharCode(int code)
{
    // Only the low byte is kept: 0x1E9 becomes 0xE9, and 256 becomes 0, which leaves CharString as
    // it was.
    m_charCode = code & 0xff;
    if (m_charCode != 0)
        m_charString.clear();
}

void TdxInsertChar::setCharString(const QString &text)
{
    m_charString = text;
    if (!text.isEmpty())
        m_charCode = 0;
}

QString TdxInsertChar::Text() const
{
    // One byte decoded as code page 1251; a zero code means CharString is used instead.
    if (m_charCode != 0)
        return fromCp1251(QByteArray(1, static_cast<char>(m_charCode)));
    return m_charString;
}

QWidget *TdxInsertChar::Target()
{
    QWidget *w = QApplication::focusWidget();
    // The edit of an editable combo box or a spin box takes the text.
    if (auto *combo = qobject_cast<QComboBox *>(w); combo != nullptr && combo->isEditable())
        w = combo->lineEdit();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        w = spin->findChild<QLineEdit *>();
    // A non-editable combo box, or any other widget, gives no target.
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
        return w;
    return nullptr;
}

bool TdxInsertChar::HandlesTarget(QObject *target) const
{
    // Repeats the type test of Target, so Update and Execute reject anything else.
    return qobject_cast<QLineEdit *>(target) || qobject_cast<QPlainTextEdit *>(target) || qobject_cast<QTextEdit *>(target);
}

void TdxInsertChar::UpdateTarget(QObject *target)
{
    bool enabled = false;
    // Hidden or read-only editors disable the action; each type is tested on its own because the
    // three classes have separate isReadOnly members.
    if (auto *line = qobject_cast<QLineEdit *>(target))
        enabled = line->isVisible() && !line->isReadOnly();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(target))
        enabled = plain->isVisible() && !plain->isReadOnly();
    else if (auto *rich = qobject_cast<QTextEdit *>(target))
        enabled = rich->isVisible() && !rich->isReadOnly();
    setEnabled(enabled);
}

void TdxInsertChar::ExecuteTarget(QObject *target)
{
    // Visibility and read-only state are not checked again here; only Update gates them, through
    // Enabled.
    const QString text = Text();
    if (auto *line = qobject_cast<QLineEdit *>(target))
        line->insert(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(target))
        plain->insertPlainText(text);
    else if (auto *rich = qobject_cast<QTextEdit *>(target))
        rich->insertPlainText(text);
}

bool TdxInsertChar::Update()
{
    QWidget *target = Target();
    // Without an editor the action is disabled and Update reports false.
    if (target == nullptr || !HandlesTarget(target)) {
        setEnabled(false);
        return false;
    }
    UpdateTarget(target);
    return true;
}

bool TdxInsertChar::Execute()
{
    QWidget *target = Target();
    if (target == nullptr || !HandlesTarget(target))
        return false;
    ExecuteTarget(target);
    return true;
}
