#pragma once

#include <QComboBox>

#include <functional>

// A combo box that lets its owner fill the list each time it is about to drop down.
class TDropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDropDownComboBox(QWidget *parent = nullptr);

    // Called before the list is shown.
    std::function<void(TDropDownComboBox *)> OnDropDown;

    void showPopup() override;
};
