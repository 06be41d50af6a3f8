#pragma once

#include "cards/framework/tzrcustomcontrol.h"

class QAbstractButton;

// A card button: its inner control is a push button whose click runs the change handler script.
class TZRCustomButton : public TZRCustomControl {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ GetHint WRITE SetHint)
    Q_PROPERTY(QString Caption READ GetCaption WRITE SetCaption)
    Q_CLASSINFO("Unpublished:Hint", "False")

public:
    explicit TZRCustomButton(qv::Component *owner);
    ~TZRCustomButton() override;

    // 25 x 25, the click runs the change handler, hints shown.
    void CreateControl() override;
    // The inner button's text.
    QString GetCaption() const override;
    void SetCaption(const QString &Value) override;

    // Shows a layout's Glyph.Data on a button (its lower-left pixel colour transparent); no icon when
    // the data hold no bitmap.
    static void ShowGlyph(QAbstractButton *Button, const QByteArray &GlyphData);
};
