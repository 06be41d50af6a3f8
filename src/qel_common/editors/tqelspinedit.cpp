/*
 * A spin editor whose ShowButton switch sets the spin arrows to up-down or none and repaints.
 */
#include "qel_common/editors/tqelspinedit.h"

TQELSpinEdit::TQELSpinEdit(QWidget *parent) : qv::grid::SpinEdit(parent) {}

void TQELSpinEdit::setShowButton(bool on)
{
    m_showButton = on;
    setButtonSymbols(on ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
    update();
}
