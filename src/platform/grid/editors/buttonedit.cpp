/*
 * A line edit with tool buttons inside its right end: buttons get a fixed index when added, are
 * laid out right to left on each resize or visibility change, and a text margin keeps typed text
 * clear of them.
 */
#include "platform/grid/editors/buttonedit.h"

#include <QResizeEvent>
#include <QToolButton>

namespace qv::grid {

ButtonEdit::ButtonEdit(QWidget *parent) : QLineEdit(parent) {}

int ButtonEdit::addButton(const QString &caption, const QIcon &icon)
{
    auto *b = new QToolButton(this);
    b->setText(caption);
    if (!icon.isNull())
        b->setIcon(icon);
    b->setCursor(Qt::ArrowCursor);
    b->setFocusPolicy(Qt::NoFocus);
    const int index = static_cast<int>(m_buttons.size());
    m_buttons.append(b);
    // The index is the button's position in m_buttons, which holds because buttons are only
    // appended.
    connect(b, &QToolButton::clicked, this, [this, index] { emit buttonClicked(index); });
    layoutButtons();
    return index;
}

void ButtonEdit::setButtonVisible(int index, bool visible)
{
    if (QToolButton *b = m_buttons.value(index)) {
        b->setHidden(!visible);
        layoutButtons();
    }
}

bool ButtonEdit::isButtonVisible(int index) const
{
    const QToolButton *b = m_buttons.value(index);
    return b && !b->isHidden();
}

int ButtonEdit::buttonAt(const QPoint &pos) const
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons.at(i)->isVisible() && m_buttons.at(i)->geometry().contains(pos))
            return i;
    }
    return -1;
}

void ButtonEdit::layoutButtons()
{
    const int h = qMax(0, height() - 4);
    int right = width() - 2;
    for (int i = static_cast<int>(m_buttons.size()) - 1; i >= 0; --i) {
        QToolButton *b = m_buttons.at(i);
        if (b->isHidden())
            continue;
        // Buttons are at least as wide as tall and sit 2 pixels inside the edit. Example: 200 by
        // 24 with two 16-pixel hints gives 20-pixel buttons at x 158 and 178 and a right text
        // margin of 40.
        const int w = qMax(h, b->sizeHint().width());
        b->setGeometry(right - w, 2, w, h);
        right -= w;
    }
    setTextMargins(0, 0, width() - 2 - right, 0);
}

void ButtonEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    layoutButtons();
}

} // namespace qv::grid
