/*
 * Runs the login form modally and passes it the connection, registry key, try count and this
 * object. Gives access to the form while it runs, and opens the configuration editor on the same
 * key.
 */
#include "qel_common/connect/tqelconnectdialog.h"

#include "platform/data/connection/connection.h"
#include "qel_common/connect/tfmsqllogin.h"
#include "qel_common/connect/tfmsqlsetup.h"

#include <QApplication>

#include <memory>

TQELConnectDialog::TQELConnectDialog(QObject *parent) : QObject(parent) {}

TQELConnectDialog::~TQELConnectDialog() = default;

void TQELConnectDialog::setRegistryKey(const QString &key)
{
    m_registryKey = key;
    if (!m_registryKey.isEmpty() && !m_registryKey.endsWith(u'\\'))
        m_registryKey += u'\\';
}

bool TQELConnectDialog::Execute()
{
    auto form = std::make_unique<TfmSQLLogin>(QApplication::activeWindow());
    form->SetConnection(m_connection);
    form->SetRegistryKey(m_registryKey);
    form->SetTryCount(m_tryCount);
    form->SetConnectDialog(this);
    form->FillConfigList();
    // m_loginForm points at the form only during exec, so HideLoginForm does nothing outside
    // Execute. The unique_ptr deletes the form when Execute returns.
    m_loginForm = form.get();
    const int result = form->exec();
    m_loginForm = nullptr;
    return result == QDialog::Accepted;
}

void TQELConnectDialog::HideLoginForm()
{
    if (m_loginForm != nullptr) {
        m_loginForm->hide();
        QApplication::processEvents();
    }
}

void TQELConnectDialog::Setup()
{
    ShowConnectionSetup(m_registryKey);
}

void TQELConnectDialog::RecordAttempt(const QString &configName, bool useNT, const QString &userName)
{
    m_configName = configName;
    m_useNT = useNT;
    m_userName = userName;
}
