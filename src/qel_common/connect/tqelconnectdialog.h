#pragma once

#include "platform/data/connection/connection.h"
#include "qel_common/connect/tfmsqllogin.h"

#include <QObject>
#include <QPointer>
#include <QString>

// Logs a connection in through the login form: the user picks a connection configuration (kept below
// RegistryKey) and the form opens the connection. The connection's own connect events run inside the
// form's OK handling. Records the configuration name, its authentication kind and the user name of the
// last attempt.
class TQELConnectDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(qv::data::Connection *Connection READ connection WRITE setConnection)
    Q_PROPERTY(QString RegistryKey READ registryKey WRITE setRegistryKey)
    Q_PROPERTY(int TryCount READ tryCount WRITE setTryCount)

public:
    explicit TQELConnectDialog(QObject *parent = nullptr);
    ~TQELConnectDialog() override;

    qv::data::Connection *connection() const { return m_connection; }
    void setConnection(qv::data::Connection *connection) { m_connection = connection; }
    const QString &registryKey() const { return m_registryKey; }
    // A non-empty key without a trailing "\" gets one.
    void setRegistryKey(const QString &key);
    int tryCount() const { return m_tryCount; }
    void setTryCount(int count) { m_tryCount = count; }

    // Shows the login form modally; true when it closed with OK (the connection is then open).
    bool Execute();
    // Hides the login form while Execute runs and lets pending events run, so that the form is gone
    // before lengthy work after the connect.
    void HideLoginForm();
    // Opens the configuration editor on RegistryKey.
    void Setup();

    QString GetConfigName() const { return m_configName; }
    bool GetUseNT() const { return m_useNT; }
    QString GetUserName() const { return m_userName; }

    // Recorded by the login form at every attempt.
    void RecordAttempt(const QString &configName, bool useNT, const QString &userName);

    // The form while Execute runs, else nullptr.
    TfmSQLLogin *LoginForm() const { return m_loginForm; }

private:
    qv::data::Connection *m_connection = nullptr;
    QString m_registryKey;
    int m_tryCount = 3;
    QPointer<TfmSQLLogin> m_loginForm;
    QString m_configName;
    bool m_useNT = false;
    QString m_userName;
};
