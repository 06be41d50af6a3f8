#pragma once

#include "platform/net/texceptionsendftp.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

// "Параметры прокси": the FTP proxy of the FTP destination (type, address, port, user, password).
// The fields are enabled exactly when a proxy type other than "Нет" is chosen.
class TfrmSetProxy : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetProxy(QWidget *parent = nullptr);
    ~TfrmSetProxy() override;

    QComboBox *ProxyType;
    QLineEdit *FtpHost;
    QSpinBox *FtpPort;
    QLineEdit *FtpUser;
    QLineEdit *FtpPassword;

    void Load(const qv::TFtpProxySettings &settings);
    void Store(qv::TFtpProxySettings &settings) const;
    // Enables the fields for the chosen type.
    void UpdateEnabled();
};
