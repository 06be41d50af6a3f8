#pragma once

#include "browse/metadatabrowserlogic.h"
#include "shell/main/tfmmdiowner.h"

#include <QColor>

#include <functional>

class QAction;
class QDialog;
class QFont;
class QLabel;
class QPushButton;
class QToolBar;
class TfrmInstancePreview;
class TfrmMetaData;
class TZRInstanceTree;

namespace qv::grid {
class DockHost;
class DockPanel;
class TreeListNode;
} // namespace qv::grid

// "Список экземпляров": the instance list of a base type in an MDI window, with the folder tree of the
// menu entry's folder type docked at the left ("Список папок") and a preview card docked at the bottom
// ("Просмотр"). Panels close, float and tab; their arrangement and the last top-level folder are kept
// under the window's layout key.
//
// The same window, shown modally, is the instance picker (SelectInstances): a prompt above the list, OK
// and "Отмена" below it and, when several instances may be chosen, "Выбрать" that collects the selected
// rows. Chosen rows are drawn in grey.
class TfmMetaData : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmMetaData(QWidget *parent = nullptr);
    ~TfmMetaData() override;

    // The base key + "_" + the listed base type.
    QString GetLayoutKey() const override;
    // Sets the window up for the menu entry and opens the list: the extra filter's part before the first
    // "|" filters the list, the part after it the folder tree.
    void InitFromMenu(int ClassFormParam, int BTforBrowse, const QString &Caption, int ImageIndex,
                      const QString &ExtFilter) override;

    // ---- controls
    qv::grid::DockHost *DockSite;
    QWidget *Panel6;       // the picker's prompt
    QLabel *Label1;
    QLabel *PromptImage;
    QWidget *Panel2;
    QWidget *Panel1;       // the picker's buttons
    QPushButton *BitBtn1;  // "Отмена"
    QPushButton *BtnOk;
    QPushButton *bSelect;  // "Выбрать"
    TfrmMetaData *Data;
    QLabel *Panel3;        // the current folder's name
    qv::grid::DockPanel *CardPanel;
    TfrmInstancePreview *PreviewCard;
    qv::grid::DockPanel *FolderPanel;
    TZRInstanceTree *Tree;
    QToolBar *TreeBar;
    QAction *aFolders, *aMoveUp, *aRefreshTree, *aPreview, *aCollapse, *aExpand;

    // ---- the picker
    TChosenInstances Chosen;
    bool SelectionDone = false;
    bool IsPicker() const { return m_picker; }

    // ---- the folder tree and the list
    void TreeChangeNode();
    void FolderPanelClosed();
    void TreeDblClick();
    void ExpandBranch(qv::grid::TreeListNode *Node, int Depth);
    void ShowPreviewPanel(bool Show, bool Activate);
    // Enables the actions as their update handlers would.
    void UpdateActions();

    void aFoldersExecute(bool Checked);
    void aMoveUpExecute();
    void aRefreshTreeExecute();
    void aCollapseExecute();
    void aExpandExecute();

    // ---- the picker's steps
    void UpdateSelectButtons();
    void bSelectClick();
    void GetChosenFont(int IdInstance, QColor &Color, QFont &Font) const;

    // Writes the docking layout and the folder to come back to.
    void SaveBrowserLayout();

    // The modal picker: 1 when the user confirmed (List then holds the choice), -1 otherwise.
    static int SelectInstances(int BTforBrowse, const QString &Caption, const QString &Prompt, TChosenInstances &List,
                               int IdBaseType, bool AllowCreate, bool MultiSelect, int IdInstance);
    // Told the picker and its dialog once it is set up, instead of the user's work while it is shown
    // (tests).
    static std::function<void(TfmMetaData &, QDialog &)> OnPickerShown;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createControls();
    QList<TPickerRow> pickerRows(bool SelectedRows) const;
    TPickerPlace pickerPlace() const;
    bool isOpenHere(int IdInstance) const;

    bool m_picker = false;
    bool m_opened = false;
    // The folder tree is taking the focus: the node that makes current is no folder change.
    bool m_treeFocusing = false;
};

// Registers the window as "Список экземпляров" and fills the picker services. Called once at start-up.
void RegisterMetaDataWindow();
