#pragma once

#include <QDialog>
#include <QIcon>

class QLabel;
class QPushButton;

// The About form "О программе": the program's picture with its name and, under the label "Версия
// файла:", the program file's version. At start-up it serves as the splash window: borderless, above
// the other windows, without its OK button.
class TfmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *lbVersion;
    QPushButton *btnOK;

    // Turns the form into the splash window.
    void MakeSplash();
};

// The program's icon: the three squares of the About picture on its blue, for the windows that have no
// picture of their own (the main window, cards of a type without an icon).
QIcon ProgramIcon();
