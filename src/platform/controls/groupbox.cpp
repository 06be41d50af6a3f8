/*
 * Places a group box's children in the area below its caption line and inside its frame, and
 * redoes that when the font changes. It paints the frame, two lines with Ctl3D and one otherwise,
 * and a caption whose background covers the frame's top edge.
 */
#include "platform/controls/groupbox.h"

#include "platform/controls/colors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace qv {

GroupBox::GroupBox(Component *owner) : WinControl(owner)
{
    setBounds(0, 0, 185, 105);
}

QRect GroupBox::alignRect() const
{
    // Below the caption line and inside the two-line frame.
    QRect rect = clientRect();
    // The caption line is one font height tall, so a larger font pushes the children down.
    rect.setTop(rect.top() + QFontMetrics(widget()->font()).height());
    const int frame = ctl3D() ? 2 : 1;
    return rect.adjusted(frame, frame, -frame, -frame);
}

void GroupBox::fontChanged()
{
    WinControl::fontChanged();
    realign();
}

void GroupBox::paint(QPainter &painter)
{
    const QRect rect = widget()->rect();
    painter.fillRect(rect, toQColor(color()));
    const QFontMetrics metrics(widget()->font());
    // The frame's top runs through the middle of the caption line; e.g. a font height of 16 starts
    // it at y = 8.
    const int half = metrics.height() / 2;
    const QRect frame = rect.adjusted(0, half, -1, -1);
    if (ctl3D()) {
        painter.setPen(toQColor(ControlTypes::clBtnShadow));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.setPen(toQColor(ControlTypes::clBtnHighlight));
        painter.drawRect(frame.adjusted(1, 1, 0, 0));
    } else {
        painter.setPen(toQColor(ControlTypes::clWindowFrame));
        painter.drawRect(frame);
    }
    if (caption().isEmpty())
        return;
    const QString text = caption();
    // Ampersands are removed before measuring because the mnemonic mark is not drawn. The text box
    // is 2 pixels wider than the text and starts 8 pixels from the left, or ends 8 from the right
    // for right alignment or right-to-left text. Filling it erases the frame line behind the
    // caption.
    const int textWidth = metrics.horizontalAdvance(QString(text).remove(u'&'));
    QRect textRect(8, 0, textWidth + 2, metrics.height());
    if (alignment() == ControlTypes::taRightJustify || biDiMode() != ControlTypes::bdLeftToRight)
        textRect.moveRight(rect.right() - 8);
    painter.fillRect(textRect, toQColor(color()));
    painter.setFont(widget()->font());
    painter.setPen(isEnabled() ? widget()->palette().color(QPalette::WindowText) : toQColor(ControlTypes::clGrayText));
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, text);
}

} // namespace qv
