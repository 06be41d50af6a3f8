#pragma once

#include "qel_common/connect/tconnectconfiglist.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TQELConnectDialog;

namespace qv::data {
class Connection;
}

// The login form "Подключение к БД": the user picks a connection configuration and, for a login with
// user name and password, types them; OK builds the connection string, opens the connection and counts
// the use of the configuration. The most used configurations (at most five) head the list a second
// time, on sky blue. After TryCount failed attempts the form closes with Cancel.
class TfmSQLLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfmSQLLogin(QWidget *parent = nullptr);
    ~TfmSQLLogin() override;

    QLabel *lbTitle;            // "Введите параметры подключения"
    QComboBox *cbConfig;
    QPushButton *btnSetup;      // "настройка ..."
    QWidget *pnUser;
    QLineEdit *edUser;
    QLineEdit *edPassword;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void SetConnection(qv::data::Connection *connection) { m_connection = connection; }
    void SetRegistryKey(const QString &key) { m_registryKey = key; }
    void SetTryCount(int count) { m_tryCount = count; }
    void SetConnectDialog(TQELConnectDialog *dialog) { m_connectDialog = dialog; }

    // Failed attempts so far.
    int TryNumber = 0;
    // How many most-used configurations head the list (lines 0 to TopCount - 1).
    int TopCount = 0;

    // Reads the configurations again and fills the list.
    void FillConfigList();
    // The configuration of a line of the list; nullptr for none.
    TConnectInfo *ConfigAt(int line) const;
    // What OK does.
    void Login();

    // The sky blue of the most-used lines.
    static QColor TopGroupColor();

protected:
    // With a user name filled in, the caret starts in the password field.
    void showEvent(QShowEvent *event) override;

private:
    void selectionChanged();
    void openSetup();

    qv::data::Connection *m_connection = nullptr;
    QString m_registryKey;
    int m_tryCount = 3;
    TQELConnectDialog *m_connectDialog = nullptr;
    TConnectConfigList m_configs;
};
