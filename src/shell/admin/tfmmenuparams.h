#pragma once

#include "shell/main/tfmmdiowner.h"

class QAction;
class QToolBar;
class TQELADOQuery;

namespace qv::data {
class DataSource;
}
namespace qv::grid {
class DBGrid;
}

// "Параметры меню": the named text parameters that menu entries of the web browser refer to by id
// (vw_APP_MenuParams), in one grid whose rows grow to fit their text.
class TfmMenuParams : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmMenuParams(QWidget *parent = nullptr);
    ~TfmMenuParams() override;

    TQELADOQuery *spData = nullptr;
    qv::data::DataSource *dsData = nullptr;
    qv::grid::DBGrid *Grid = nullptr;
    QToolBar *ToolBar = nullptr;
    QAction *aCustomize = nullptr;

    void SaveLayout(TRegistryIniFile &IniFile) override;
    void LoadLayout(TRegistryIniFile &IniFile) override;
};
