#pragma once

#include <QDialog>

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
