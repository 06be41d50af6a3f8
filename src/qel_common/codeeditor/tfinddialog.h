#pragma once

#include "qel_common/codeeditor/tcodeeditcontrol.h"

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The modeless find dialog of the code editor: the text, whole word, match case and the direction.
class TFindDialog : public QDialog {
    Q_OBJECT

public:
    explicit TFindDialog(QWidget *parent = nullptr);

    QString FindText() const;
    void SetFindText(const QString &text);
    // Match case, whole word and, unless searching downwards, backwards.
    TCodeEditControl::TSynSearchOptions Options() const;

    QLineEdit *edFind = nullptr;
    QCheckBox *cbWholeWord = nullptr;
    QCheckBox *cbMatchCase = nullptr;
    QRadioButton *rbUp = nullptr;
    QRadioButton *rbDown = nullptr;
    QPushButton *btnFindNext = nullptr;
    QPushButton *btnCancel = nullptr;

signals:
    void find();

protected:
    // The replace dialog: no direction, and room for its own fields and buttons.
    TFindDialog(QWidget *parent, bool replaceMode);

    QGridLayout *m_grid = nullptr;
    QWidget *m_buttons = nullptr;
};
