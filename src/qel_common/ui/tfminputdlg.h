#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The small prompt of a list choice or a password: a word-wrapped prompt, an editable drop-down list or
// a password edit (only the one in use is shown), OK and Cancel. The caller sets the caption, the
// prompt and the control it uses; the form sizes itself to them when it is shown.
class TfmInputDlg : public QDialog {
    Q_OBJECT

public:
    explicit TfmInputDlg(QWidget *parent = nullptr);

    QLabel *Label1;
    QComboBox *cbList;
    QLineEdit *EditPass;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // Lays the form out for the control in use (the list when it is shown, else the password edit).
    void ArrangeControls();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void itemChosen(int index);
};

// Shows the list and returns the chosen or typed text; an empty text when the form is not closed with
// OK. The list is editable (a text that is not among the items is allowed) and sorted when sorted is
// true. The item that stood at position selectIndex of items is preselected (when selectIndex is 0 or
// more and there is such an item), otherwise the first item of the list as shown.
QString InputListValue(const QString &caption, const QString &prompt, const QStringList &items, int selectIndex,
                       bool sorted);

// Asks for a password of at most maxLength characters; an empty text when not closed with OK.
QString InputPassword(const QString &caption, const QString &prompt, int maxLength);
