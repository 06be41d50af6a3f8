#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The connection-string dialog of card components ("Свойства подключения"): server kind and
// provider, server, database, user and password, and a connection test. Settings it does not show
// stay as they were. The password goes into the string only when "Разрешить сохранение пароля" is
// ticked, since the layout that holds the string is readable by every user.
class TfmConnectionEdit : public QDialog {
    Q_OBJECT

public:
    explicit TfmConnectionEdit(QWidget *parent = nullptr);

    QComboBox *cbProvider = nullptr;
    QLineEdit *edServer = nullptr;
    QLineEdit *edDatabase = nullptr;
    QLineEdit *edUser = nullptr;
    QLineEdit *edPassword = nullptr;
    QCheckBox *cbSavePassword = nullptr;
    QLabel *lbSavePasswordNote = nullptr;
    QPushButton *btTest = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btCancel = nullptr;

    // Shows the settings of a connection string.
    void SetConnectionString(const QString &Value);
    // The string from the shown settings and the settings the dialog does not show.
    QString ConnectionString() const;
    // Opens a connection with the shown settings (password included) and reports the result.
    void TestConnection();

private:
    QString m_original;
};

// The dialog over Value; true on OK with Value replaced, false (Value unchanged) on Cancel.
bool EditConnectionString(QString &Value, QWidget *Parent = nullptr);
