#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;

// "Копирование шаблона": the name and the alias of the copy of a page template. OK is refused while
// either of them is blank.
class TfmCopyPage : public QDialog {
    Q_OBJECT
public:
    TfmCopyPage(const QString &Name, const QString &Alias, QWidget *parent = nullptr);

    QLineEdit *edName;
    QLineEdit *edAlias;
    QDialogButtonBox *Buttons;

    // Both fields hold more than blanks.
    bool CanAccept() const;
    // The fields without their leading and trailing blanks.
    QString NewName() const;
    QString NewAlias() const;

    void accept() override;

private:
    void updateOK();
};

// Asks for the name and the alias of a copy, prefilled with the given ones; false when cancelled.
bool AskCopyPageNames(QString &Name, QString &Alias, QWidget *parent = nullptr);
