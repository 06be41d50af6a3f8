/*
 * Declares the plain card push button, whose control is a QPushButton.
 */
#pragma once

#include "cards/framework/tzrcustombutton.h"

// A card push button.
class TZRSimpleButton : public TZRCustomButton {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TZRSimpleButton(qv::Component *owner);
    ~TZRSimpleButton() override;

    TControlClass GetControlClass() const override;
};
