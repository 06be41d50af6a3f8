/*
 * Wraps a QCheckBox and keeps its check state and the stored State in step both ways. setState
 * pushes the value into the widget with m_syncing raised. A user change arrives through
 * stateChanged, updates m_state and emits clicked().
 */
#include "platform/controls/checkbox.h"

#include "platform/controls/colors.h"

#include <QCheckBox>

namespace qv {

CheckBox::CheckBox(Component *owner) : WinControl(owner, new QCheckBox)
{
    setAlignment(ControlTypes::taRightJustify);
    setTabStop(true);
    setBounds(0, 0, 97, 17);
    checkBox()->setAutoFillBackground(true);
    connect(checkBox(), &QCheckBox::stateChanged, this, [this](int) {
        // The guard keeps programmatic changes made by setState from being reported as clicks.
        if (!m_syncing)
            syncFromWidget();
    });
}

QCheckBox *CheckBox::checkBox() const
{
    return static_cast<QCheckBox *>(widget());
}

void CheckBox::setAllowGrayed(bool value)
{
    m_allowGrayed = value;
    // setTristate lets the widget show and cycle through the greyed state.
    if (checkBox())
        checkBox()->setTristate(value);
}

void CheckBox::setChecked(bool value)
{
    setState(value ? ControlTypes::cbChecked : ControlTypes::cbUnchecked);
}

void CheckBox::setState(ControlTypes::TCheckBoxState value)
{
    m_state = value;
    if (QCheckBox *box = checkBox()) {
        m_syncing = true;
        box->setCheckState(value == ControlTypes::cbChecked  ? Qt::Checked
                           : value == ControlTypes::cbGrayed ? Qt::PartiallyChecked
                                                             : Qt::Unchecked);
        m_syncing = false;
    }
}

void CheckBox::syncFromWidget()
{
    const Qt::CheckState s = checkBox()->checkState();
    m_state = s == Qt::Checked ? ControlTypes::cbChecked
              : s == Qt::PartiallyChecked ? ControlTypes::cbGrayed
                                          : ControlTypes::cbUnchecked;
    emit clicked();
}

void CheckBox::appearanceChanged()
{
    WinControl::appearanceChanged();
    QCheckBox *box = checkBox();
    if (!box)
        return;
    box->setText(caption());
    // The box on the right of the caption: the caption is left-justified.
    const bool boxRight = alignment() == ControlTypes::taLeftJustify;
    // Box placement and reading direction combine by exclusive or: left-justified with
    // left-to-right text gives RightToLeft, which puts the box after the caption.
    box->setLayoutDirection(boxRight != (biDiMode() != ControlTypes::bdLeftToRight) ? Qt::RightToLeft : Qt::LeftToRight);
}

} // namespace qv
