#pragma once

#include "shell/main/tfmmdiowner.h"

#include <QVariant>

class QAction;
class QToolBar;
class TQELADOQuery;

namespace qv::data {
class DataSource;
class StoredProc;
} // namespace qv::data
namespace qv::grid {
class DBTreeList;
class GridColumn;
class GridPickColumn;
} // namespace qv::grid

// "Настройка отчетов": the reports of vw_APP_Reports as a tree (a report may group others), edited in
// place; each report names its engine (from the engine registry) and its file. A double click designs
// the report on the file column and runs it elsewhere.
class TfmRepset : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmRepset(QWidget *parent = nullptr);
    ~TfmRepset() override;

    // The engine list's statement, built from the registered engines.
    static QString EnginesSQL();
    static QString ReportsSQL();
    // The registry root the engines are connected with.
    static QString EngineRegistryRoot();

    TQELADOQuery *spMenu = nullptr;
    TQELADOQuery *spForms = nullptr;
    qv::data::StoredProc *spMove = nullptr;
    qv::data::DataSource *dsMenu = nullptr;
    qv::grid::DBTreeList *Tree = nullptr;
    qv::grid::GridColumn *TreeOrdinal = nullptr;
    qv::grid::GridColumn *TreeReportName = nullptr;
    qv::grid::GridColumn *TreeEngineName = nullptr;
    qv::grid::GridPickColumn *TreeReportFile = nullptr;
    QToolBar *dxBarSvc = nullptr;
    QAction *aAdd = nullptr;
    QAction *aUp = nullptr;
    QAction *aDown = nullptr;

    // "Новый отчет" under the focused report (parent 0 without one), then the name is edited.
    void AddReport();
    // Moves the focused report one place among its siblings (-1 up, 1 down).
    void MoveReport(int Direction);
    // Makes the report a child of NewParent (0: the top); refused onto itself or below itself.
    bool ReparentReport(int IdReport, int NewParent);
    // What a double click does on the focused cell.
    void TreeDblClick();
    // The image of a node: 44 with children, else 37 (45 for the focused one with children).
    static int NodeImageIndex(bool hasChildren, bool selected);
    void UpdateActions();

    // The tree's layout under the window's layout key ("...\Layout\fmRepset\Tree") and the bar's hidden
    // buttons in its section "ToolBar" (the window's own key, apart from the menu setup window's).
    void SaveLayout(TRegistryIniFile &IniFile) override;
    void LoadLayout(TRegistryIniFile &IniFile) override;

    // Shares the tree's width among its visible columns in the proportions they have, so that they fill
    // the window without a horizontal scroll bar; done again whenever the tree's size changes.
    void FitColumnWidths();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createData();
    void createActions();
    void createControls();
    QVariant currentValue(const char *field) const;
    bool focusedIsFirst() const;
    bool focusedIsLast() const;

    QVariant m_newParent;
};

// Registers the window in the form-class registry ("Настройка отчетов") and the report engines.
void RegisterReportsLibrary();
