#pragma once

#include "qel_common/codeeditor/tfinddialog.h"

// The modeless replace dialog of the code editor: find text, replacement, whole word and match case.
class TReplaceDialog : public TFindDialog {
    Q_OBJECT

public:
    explicit TReplaceDialog(QWidget *parent = nullptr);

    QString ReplaceText() const;
    void SetReplaceText(const QString &text);

    QLineEdit *edReplace = nullptr;
    QPushButton *btnReplace = nullptr;
    QPushButton *btnReplaceAll = nullptr;

signals:
    void replace();
    void replaceAll();
};
