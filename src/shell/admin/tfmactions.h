#pragma once

#include "shell/main/tfmmdiowner.h"

#include <QStringList>

#include <functional>

class QAction;
class QPushButton;
class QToolBar;
class TQELADOQuery;

namespace qv::data {
class Connection;
class DataSet;
class DataSource;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
class GridPickColumn;
} // namespace qv::grid

// The names a procedure list offers: a name that ends with the version suffix ";1" loses it.
QStringList ProcedureNamesWithoutVersion(const QStringList &Names);

// "Управление операциями": the operations (named actions on database objects) and, at the right, the
// user roles permitted to perform the current one.
class TfmActions : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmActions(QWidget *parent = nullptr);
    ~TfmActions() override;

    TQELADOQuery *spActions;
    TQELADOQuery *UserGroups;
    TQELADOQuery *AvGroups;
    qv::data::DataSource *dsActions;
    qv::data::DataSource *dsUserGroups;
    qv::grid::DBGrid *ActionsGrid;
    qv::grid::GridPickColumn *colObjectName;
    qv::grid::DBGrid *GroupsGrid;
    QPushButton *btAddGroup;
    QPushButton *btDelGroup;
    QToolBar *ToolBar;
    QAction *aCustomize;

    // The pick list of ObjectName: filled the first time it is needed, from the procedures of the
    // connection's database.
    QStringList ObjectNames;
    void FillObjectNames();

    // "Добавить ...": grants the current operation to a role chosen among those that do not hold it yet.
    void AddGroup();
    // "Удалить ...": takes the operation away from the current role.
    void DeleteGroup();

    // The procedure names as the server's catalogue lists them; tests replace it.
    std::function<QStringList()> ListProcedures;
    // Chooses a row of the available roles; tests replace it. Defaults to SelectFromQuery.
    std::function<bool(qv::data::DataSet *Roles, const QString &Caption)> SelectRole;

    static QString ToolBarKey();
    void SaveLayout(TRegistryIniFile &IniFile) override;
    void LoadLayout(TRegistryIniFile &IniFile) override;

private:
    void createData();
    void createControls();
    void updateGroupButtons();
    qv::data::Connection *m_connection = nullptr;
};
