#pragma once

// Complete types: the users of the list hand these actions on as plain actions.
#include "qel_common/gridactions/navigation/tdxdbcontrolcollapse.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolexpand.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolstatus.h"
#include "qel_common/gridactions/view/tdxdbgridautofilter.h"
#include "qel_common/gridactions/view/tdxdbgridautoheight.h"
#include "qel_common/gridactions/view/tdxdbgridautosearch.h"
#include "qel_common/gridactions/view/tdxdbgridautowidth.h"
#include "qel_common/gridactions/view/tdxdbgridcustomize.h"
#include "qel_common/gridactions/view/tdxdbgridfooter.h"
#include "qel_common/gridactions/view/tdxdbgridgroups.h"
#include "qel_common/gridactions/search/tdxdbgridsearchdlg.h"
#include "qel_common/gridactions/output/tdxcontrolpreview.h"
#include "qel_common/gridactions/output/tdxcontrolprint.h"
#include "qel_common/gridactions/output/tdxdbgridsave.h"
#include "qel_common/gridactions/search/tdxsearchfind.h"
#include "shell/ui/ttextsearchaction.h"

#include <QList>
#include <QObject>

class QAction;
class TADODeleteDataset;
class TADOInsertDataset;
class TCancelDataSet;
class TEditAction;
class TImageList;
class TdxInsertChar;
class TPostDataSet;
class TRefreshDataSet;
namespace qv::grid {
class TBasedxReportLink;
}

// The action list of the main window: every action with its caption, shortcut and picture, in the
// order of the list. The main window connects the handlers of its own actions; the dataset actions work
// on the focused data-aware control by themselves, the grid, list and search actions on the focused grid
// or tree list, the edit, symbol, replace and find-next actions on the focused text control; printing,
// preview and saving on the focused grid or tree list through the list's report links. The error reports
// are disabled while the program has no error-report manager.
class TMainActions : public QObject {
    Q_OBJECT
public:
    TMainActions(const TImageList &images, QObject *parent = nullptr);

    QAction *FileExit1;
    QAction *aChangeUser;
    QAction *WindowClose1;
    QAction *WindowCascade1;
    QAction *WindowTileHorizontal1;
    QAction *WindowTileVertical1;
    QAction *WindowMinimizeAll1;
    QAction *WindowArrange1;
    QAction *FilePrintSetup1;
    TdxSearchFind *SearchFind1;
    TTextSearchAction *SearchReplace1;
    TTextSearchAction *SearchFindNext1;
    TEditAction *dxEditCut1;
    TEditAction *dxEditCopy1;
    TEditAction *dxEditPaste1;
    TEditAction *dxEditSelectAll1;
    TEditAction *dxEditUndo1;
    TEditAction *dxEditRedo1;
    TEditAction *dxEditClear1;
    TRefreshDataSet *RefreshDataSet1;
    TPostDataSet *PostDataSet1;
    TCancelDataSet *CancelDataSet1;
    TADOInsertDataset *ADOInsertDataset1;
    TADODeleteDataset *ADODeleteDataset1;
    TdxControlPrint *dxDBGridPrint1;
    TdxControlPreview *dxDBGridPreview1;
    TdxDBGridCustomize *dxDBGridCustomize1;
    TdxDBGridAutoWidth *dxDBGridAutoWidth1;
    TdxDBGridAutoSearch *dxDBGridAutoSearch1;
    TdxDBGridAutoFilter *dxDBGridAutoFilter1;
    TdxDBGridGroups *dxDBGridGroups1;
    TdxDBGridSave *dxDBGridSave1;
    TdxDBGridFooter *dxDBGridFooter1;
    TdxDBGridSearchDlg *dxDBGridSearchDlg1;
    TdxDBGridAutoHeight *dxDBGridAutoHeight1;
    TdxDBControlStatus *dxDBControlStatus1;
    TdxDBControlExpand *aExpand;
    TdxDBControlCollapse *aCollapse;
    QAction *aConnSet;
    QAction *aAbout;
    QAction *aWindow;
    // "Отчеты об ошибках...": the options of the error-report manager.
    QAction *aErrorReports;
    // The symbol actions in the order of the list; aLt, aGt and aAmp are three of them.
    QList<TdxInsertChar *> SymbolActions;
    TdxInsertChar *aLt;
    TdxInsertChar *aGt;
    TdxInsertChar *aAmp;
    // The report links of the print and preview actions: data grids, data tree lists, plain tree lists.
    qv::grid::TBasedxReportLink *DBGridLink;
    qv::grid::TBasedxReportLink *DBTreeListLink;
    qv::grid::TBasedxReportLink *TreeListLink;

    // Every action in the order of the list.
    const QList<QAction *> &All() const { return m_all; }
    // The action of that object name; nullptr for none.
    QAction *Find(const QString &name) const;

    // The shortcut code a symbol action gets for its character code (0: by its identity as aLt, aGt or
    // aAmp); 0 for none.
    int SymbolShortCut(const TdxInsertChar *action) const;
    // Gives every symbol action its shortcut by its character code.
    void AssignSymbolShortCuts();
    // Re-evaluates the edit and symbol actions for the focused control.
    void UpdateTextActions();
    // The report link for a print target: DBGridLink, DBTreeListLink or TreeListLink by its kind;
    // nullptr for any other control.
    qv::grid::TBasedxReportLink *PrintLink(QObject *target) const;

private:
    template <class A> A *add(A *action, const char *name, const QString &caption, int image = -1, int shortCut = 0);
    QAction *add(const char *name, const QString &caption, int image = -1, int shortCut = 0);
    void addSymbols();

    const TImageList &m_images;
    TTextSearchAction::State *m_textSearch;
    QList<QAction *> m_all;
};
