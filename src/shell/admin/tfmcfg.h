#pragma once

#include "platform/grid/treelist/gridcolumn.h"
#include "shell/main/tfmmdiowner.h"

#include <QHash>

#include <functional>

class QAction;
class QSplitter;
class QTabWidget;
class QToolBar;
class TQELADOQuery;

namespace qv::data {
class Connection;
class DataSource;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
}

// A drop-down column over a lookup field whose list may be narrowed while its editor is open
// (OnEditStart runs before the list is read, OnEditEnd when the editor goes) and, with ClearOnDelete,
// Del empties the value.
class TCfgLookupColumn : public qv::grid::GridColumn {
    Q_OBJECT
public:
    explicit TCfgLookupColumn(qv::grid::TreeListControl *control) : qv::grid::GridColumn(control) {}

    bool ClearOnDelete = false;
    std::function<void()> OnEditStart;
    std::function<void()> OnEditEnd;

    QWidget *createInplaceEditor(QWidget *parent) const override;
    void setInplaceEditorData(QWidget *editor, const QModelIndex &cell) const override;
    void setInplaceModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &cell) const override;
};

// "Управление конфигурацией": the system's components with their parameters (tab "Компоненты
// системы"), and the sites with the components installed in each and the values of their parameters,
// for every user or for one (tab "Комплексы системы").
class TfmCfg : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmCfg(QWidget *parent = nullptr);
    ~TfmCfg() override;

    TQELADOQuery *Comp;
    TQELADOQuery *Params;
    TQELADOQuery *Sites;
    TQELADOQuery *SiteComp;
    TQELADOQuery *ParamValues;
    TQELADOQuery *lkParams;
    TQELADOQuery *Users;
    qv::data::DataSource *dsComp;
    qv::data::DataSource *dsParams;
    qv::data::DataSource *dsSites;
    qv::data::DataSource *dsSiteComp;
    qv::data::DataSource *dsParamValues;

    QTabWidget *PageControl;
    QSplitter *CompSplitter;
    QSplitter *SiteSplitter;
    QSplitter *SiteCompSplitter;
    qv::grid::DBGrid *CompGrid;
    qv::grid::DBGrid *ParamsGrid;
    qv::grid::DBGrid *SiteGrid;
    qv::grid::DBGrid *SiteCompGrid;
    qv::grid::DBGrid *ParamValuesGrid;
    QWidget *ParamValuesPanel;
    TCfgLookupColumn *colParamName;
    TCfgLookupColumn *colUserName;
    QToolBar *ToolBar;
    QAction *aCustomize;

    // Narrows the parameters offered to those of the current site component's component, and widens
    // them again.
    void FilterParamsOfSiteComponent();
    void UnfilterParams();

    static QString ToolBarKey();
    void SaveLayout(TRegistryIniFile &IniFile) override;
    void LoadLayout(TRegistryIniFile &IniFile) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createData();
    void createControls();
    void reopenParamList();
    void applyStoredSize(QSplitter *splitter);
    // The sizes read from the layout, by splitter (negative: the size of the second part), until each
    // splitter has shown.
    QHash<QSplitter *, int> m_storedSizes;
    qv::data::Connection *m_connection = nullptr;
};
