/*
 * Base of the card buttons: a 25×25 control whose clicks, when it is a QAbstractButton, run the
 * change handler, and whose caption is the button's text.
 */
#include "cards/tzrcustombutton.h"

#include <QAbstractButton>
#include <QWidget>

TZRCustomButton::TZRCustomButton(qv::Component *owner) : TZRCustomControl(owner)
{
}

TZRCustomButton::~TZRCustomButton() = default;

void TZRCustomButton::CreateControl()
{
    setWidth(25);
    setHeight(25);
    TZRCustomControl::CreateControl();
    if (auto *button = qobject_cast<QAbstractButton *>(Control()))
        connect(button, &QAbstractButton::clicked, this, [this] { RunChangeHandler(this, false); });
    setShowHint(true);
}

QString TZRCustomButton::GetCaption() const
{
    if (auto *button = qobject_cast<QAbstractButton *>(Control()))
        return button->text();
    // A widget that is not a button answers through its "text" property; with no control the
    // caption is empty.
    return Control() ? Control()->property("text").toString() : QString();
}

void TZRCustomButton::SetCaption(const QString &Value)
{
    if (auto *button = qobject_cast<QAbstractButton *>(Control()))
        button->setText(Value);
    else if (Control())
        Control()->setProperty("text", Value);
}
