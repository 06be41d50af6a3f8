/*
 * Draws a label's text over an optional fill in its colour. Painting and measuring share one set
 * of Qt text flags, built from ShowAccelChar, WordWrap, Alignment and Layout. Because autoSizeHint
 * measures the shown text with those same flags, the size AutoSize gives matches what paint draws.
 * Setters that change the measurement call adjustAutoSize after asking for a repaint.
 */
#include "platform/controls/label.h"

#include "platform/controls/colors.h"
#include "platform/controls/wincontrol.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace qv {

Label::Label(Component *owner) : Control(owner)
{
    setBounds(0, 0, 65, 13);
    setAutoSize(true);
}

WinControl *Label::focusControl() const
{
    // The QPointer reads as null once the focus control has been destroyed.
    return m_focusControl.data();
}

void Label::setFocusControl(WinControl *value)
{
    m_focusControl = value;
}

void Label::setLayout(ControlTypes::TTextLayout value)
{
    m_layout = value;
    appearanceChanged();
}

void Label::setShowAccelChar(bool value)
{
    m_showAccelChar = value;
    appearanceChanged();
    adjustAutoSize();
}

void Label::setTransparent(bool value)
{
    m_transparent = value;
    appearanceChanged();
}

void Label::setWordWrap(bool value)
{
    m_wordWrap = value;
    appearanceChanged();
    adjustAutoSize();
}

int Label::textFlags() const
{
    int flags = m_showAccelChar ? Qt::TextShowMnemonic : 0;
    flags |= m_wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    switch (alignment()) {
    case ControlTypes::taRightJustify:
        flags |= Qt::AlignRight;
        break;
    case ControlTypes::taCenter:
        flags |= Qt::AlignHCenter;
        break;
    default:
        flags |= Qt::AlignLeft;
        break;
    }
    switch (m_layout) {
    case ControlTypes::tlCenter:
        flags |= Qt::AlignVCenter;
        break;
    case ControlTypes::tlBottom:
        flags |= Qt::AlignBottom;
        break;
    default:
        flags |= Qt::AlignTop;
        break;
    }
    return flags;
}

QString Label::shownText() const
{
    // A design surface shows an empty label by its name, so that it can be found.
    if (caption().isEmpty() && isDesigning())
        return name();
    return caption();
}

QSize Label::autoSizeHint() const
{
    const QFontMetrics metrics(widget()->font());
    // An empty text is measured as a single space, so an empty label keeps one line's height
    // instead of collapsing.
    const QString text = shownText().isEmpty() ? QStringLiteral(" ") : shownText();
    if (m_wordWrap) {
        // With word wrap, the width stays fixed (at least 1 pixel for measuring) and only the
        // height follows the wrapped text; 100000 serves as a height large enough for any text.
        const QRect r = metrics.boundingRect(QRect(0, 0, qMax(1, width()), 100000), textFlags(), text);
        return QSize(width(), r.height());
    }
    const QRect r = metrics.boundingRect(QRect(0, 0, 100000, 100000), textFlags(), text);
    // The height is at least one font line, even when the text's bounding box is smaller.
    return QSize(r.width(), qMax(r.height(), metrics.height()));
}

void Label::paint(QPainter &painter)
{
    const QRect rect = widget()->rect();
    if (!m_transparent)
        painter.fillRect(rect, toQColor(color()));
    painter.setFont(widget()->font());
    painter.setPen(isEnabled() ? widget()->palette().color(QPalette::WindowText) : toQColor(ControlTypes::clGrayText));
    painter.drawText(rect, textFlags(), shownText());
}

} // namespace qv
