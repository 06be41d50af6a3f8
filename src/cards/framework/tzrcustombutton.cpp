/*
 * Gives card buttons a 25 x 25 size, ties the inner button's click to the change handler script,
 * and routes the caption to the inner control's text.
 */
#include "cards/framework/tzrcustombutton.h"

#include "platform/controls/picturedata.h"

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QPixmap>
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
    // Control() is only read after the base CreateControl. A non-button inner control gets no
    // click connection.
    if (auto *button = qobject_cast<QAbstractButton *>(Control()))
        connect(button, &QAbstractButton::clicked, this, [this] { RunChangeHandler(this, false); });
    setShowHint(true);
}

QString TZRCustomButton::GetCaption() const
{
    if (auto *button = qobject_cast<QAbstractButton *>(Control()))
        return button->text();
    // A non-button inner control is read through its dynamic text property; with no inner control
    // the caption is empty.
    return Control() ? Control()->property("text").toString() : QString();
}

void TZRCustomButton::SetCaption(const QString &Value)
{
    if (auto *button = qobject_cast<QAbstractButton *>(Control()))
        button->setText(Value);
    else if (Control())
        Control()->setProperty("text", Value);
}

void TZRCustomButton::ShowGlyph(QAbstractButton *Button, const QByteArray &GlyphData)
{
    if (!Button)
        return;
    const QImage image = qv::PictureData::glyphImage(GlyphData);
    // A null image clears any icon left from earlier data. Otherwise the icon size follows the
    // bitmap's pixel size.
    Button->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    if (!image.isNull())
        Button->setIconSize(image.size());
}
