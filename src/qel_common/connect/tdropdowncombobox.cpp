#include "qel_common/connect/tdropdowncombobox.h"

TDropDownComboBox::TDropDownComboBox(QWidget *parent) : QComboBox(parent) {}

void TDropDownComboBox::showPopup()
{
    if (OnDropDown) {
        // Filling the list must not replace what the user typed.
        const QString text = currentText();
        OnDropDown(this);
        if (isEditable())
            setEditText(text);
    }
    QComboBox::showPopup();
}
