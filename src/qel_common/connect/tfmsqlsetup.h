#pragma once

#include "qel_common/connect/tconnectconfiglist.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TDropDownComboBox;

// The connection editor "Настройка подключения": the list of configurations on the left, the shown
// configuration's settings on the right. The editor belongs to one configuration at a time (the one
// last shown) and is either unmodified or modified; "Применить" and OK write the whole list into the
// settings below the root key.
class TfmSQLSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfmSQLSetup(const QString &rootKey, QWidget *parent = nullptr);
    ~TfmSQLSetup() override;

    QListWidget *lbConfigs;
    QPushButton *btnAdd;        // "Добавить"
    QPushButton *btnDelete;     // "Удалить"
    QToolButton *btnUp;         // "Переместить выше"
    QToolButton *btnDown;       // "Переместить ниже"
    QLineEdit *edName;
    QComboBox *cbServerKind;    // SQL Server or PostgreSQL
    TDropDownComboBox *cbServer;
    QPushButton *btnRefresh;    // "Обновить"
    QSpinBox *seConnectTimeout;
    QSpinBox *seCommandTimeout;
    QRadioButton *rbNT;         // "учетные сведения Windows NT"
    QRadioButton *rbUser;       // "следующие имя и пароль пользователя:"
    QLineEdit *edUser;
    QLineEdit *edPassword;
    QCheckBox *chSavePassword;
    QCheckBox *chDatabase;
    TDropDownComboBox *cbDatabase;
    QCheckBox *chRemote;
    QLineEdit *edHttpServer;
    QPushButton *btnTest;       // "Проверить подключение"
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnApply;      // "Применить"

    bool IsModified() const { return m_modified; }
    const TConnectConfigList &Configs() const { return m_list; }

    // Stores the shown configuration and writes the whole list ("Применить").
    void SaveAll();
    // Fills the server list for the chosen kind (what "Обновить" does).
    void FillServers();
    // Fills the database list from the server (what opening the drop-down does).
    void FillDatabases();
    // "Проверить подключение".
    void TestConnection();

private:
    void buildControls();
    void connectSignals();
    void selectionChanged();
    // Asks about pending changes; false when the user cancelled.
    bool confirmPendingChanges();
    void showConfig();
    void clearEditor();
    void storeEditor(TConnectInfo *info);
    void updateEnabled();
    void markModified();
    void setModified(bool on);
    void addConfig();
    void deleteConfig();
    void moveConfig(int delta);
    void selectRow(int row);
    TConnectInfo *selectedInfo() const;

    QButtonGroup *m_authGroup = nullptr;
    QLabel *lbServerKind = nullptr;
    QLabel *lbConnectTimeout = nullptr;
    QLabel *lbCommandTimeout = nullptr;
    QLabel *lbUser = nullptr;
    QLabel *lbPassword = nullptr;

    QString m_rootKey;
    TConnectConfigList m_list;
    TConnectInfo *m_shown = nullptr;     // the configuration the editor belongs to
    TConnectInfo *m_lastUsed = nullptr;  // the one "LastConfig" named when the list was read
    bool m_modified = false;
    int m_updating = 0;                  // the editor is being filled: changes mark nothing
};

// Shows the editor modally on the configurations below rootKey.
void ShowConnectionSetup(const QString &rootKey);
