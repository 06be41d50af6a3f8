#pragma once

#include <QList>
#include <QObject>

class QAction;
class TADODeleteDataset;
class TADOInsertDataset;
class TCancelDataSet;
class TEditAction;
class TImageList;
class TInsertCharAction;
class TPostDataSet;
class TRefreshDataSet;

// The action list of the main window: every action with its caption, shortcut and picture, in the
// order of the list. The main window connects the handlers of its own actions; the dataset actions work
// on the focused data-aware control by themselves, the edit and symbol actions on the focused text
// control. The grid, print and search actions stay disabled until the grid layer provides them.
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
    QAction *SearchFind1;
    QAction *SearchReplace1;
    QAction *SearchFindNext1;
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
    QAction *dxDBGridPrint1;
    QAction *dxDBGridPreview1;
    QAction *dxDBGridCustomize1;
    QAction *dxDBGridAutoWidth1;
    QAction *dxDBGridAutoSearch1;
    QAction *dxDBGridAutoFilter1;
    QAction *dxDBGridGroups1;
    QAction *dxDBGridSave1;
    QAction *dxDBGridFooter1;
    QAction *dxDBGridSearchDlg1;
    QAction *dxDBGridAutoHeight1;
    QAction *dxDBControlStatus1;
    QAction *aExpand;
    QAction *aCollapse;
    QAction *aConnSet;
    QAction *aAbout;
    QAction *aWindow;
    // "Отчеты об ошибках...": the options of the error-report manager.
    QAction *aErrorReports;
    // The symbol actions in the order of the list; aLt, aGt and aAmp are three of them.
    QList<TInsertCharAction *> SymbolActions;
    TInsertCharAction *aLt;
    TInsertCharAction *aGt;
    TInsertCharAction *aAmp;

    // Every action in the order of the list.
    const QList<QAction *> &All() const { return m_all; }
    // The action of that object name; nullptr for none.
    QAction *Find(const QString &name) const;

    // The shortcut code a symbol action gets for its character code (0: by its identity as aLt, aGt or
    // aAmp); 0 for none.
    int SymbolShortCut(const TInsertCharAction *action) const;
    // Gives every symbol action its shortcut by its character code.
    void AssignSymbolShortCuts();
    // Re-evaluates the edit and symbol actions for the focused control.
    void UpdateTextActions();

private:
    template <class A> A *add(A *action, const char *name, const QString &caption, int image = -1, int shortCut = 0);
    QAction *add(const char *name, const QString &caption, int image = -1, int shortCut = 0);
    void addSymbols();

    const TImageList &m_images;
    QList<QAction *> m_all;
};
