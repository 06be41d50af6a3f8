#pragma once

#include "platform/net/texceptionsendftp.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TExceptionManager;
class TfrmSetProxy;

// The options of the error-report manager (323 x 234): one tab per destination ("Интернет", "Почта",
// "FTP", "Файл"), each with its "Использовать" box that enables the tab's fields, and the two boxes of
// automatic sending and comments. Filled from the manager on creation; Apply copies the values back.
class TfrmExceptionOptions : public QWidget {
    Q_OBJECT
public:
    // Owner must be a TExceptionManager: any other raises "Owner должен быть TExceptionManager".
    explicit TfrmExceptionOptions(QObject *Owner, QWidget *parent = nullptr);
    ~TfrmExceptionOptions() override;

    QTabWidget *PageControl1;
    QLineEdit *WebAddress;
    QCheckBox *aWeb;
    QLineEdit *MailHost;
    QSpinBox *MailPort;
    QLineEdit *MailAddress;
    QCheckBox *aMail;
    QLineEdit *FtpHost;
    QSpinBox *FtpPort;
    QLineEdit *FtpUser;
    QLineEdit *FtpPassword;
    QPushButton *bProxy;
    QCheckBox *aFtp;
    QLineEdit *FilePath;
    QToolButton *FileBrowse;
    QCheckBox *aFile;
    QCheckBox *AutoSave;
    QCheckBox *PromptComments;

    // The frame's own copy of the FTP proxy settings, edited by "Прокси ...".
    qv::TFtpProxySettings ProxySettings;

    // Copies the values into the manager: AutoSave, PromptComments; web, mail, FTP, file.
    void Apply();
    // The enabling rules of the four tabs.
    void UpdateEnabled();
    // "Прокси ...": the proxy dialog over ProxySettings; OK copies its values back.
    void EditProxy();
    // "Выбрать...": the folder chooser "Выберите каталог" starting at the path.
    void BrowseFolder();

    // What would be shown modally; replaced by tests.
    std::function<int(TfrmSetProxy &)> ExecProxyDialog;

private:
    TExceptionManager *m_manager;
};
