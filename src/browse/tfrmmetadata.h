#pragma once

#include "browse/metadataframelogic.h"
#include "cards/card/tfrminstancecard.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/ui/commandkeys.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QAction;
class QFont;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class TInstanceListOps;
class TQELADOQuery;
class TfrmInstanceCard;
class TTypeCardInfo;

namespace qv::data {
class DataSet;
class DataSource;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
class GridColumn;
} // namespace qv::grid

// The buttons a host shows on the instance list's bar.
enum class TMetadataButton {
    mbPreview, mbRefresh, mbNew, mbDelete, mbCopy, mbPaste, mbSearch, mbProperties, mbUnlock, mbPublish,
    mbSchedule, mbVersions, mbDepends, mbSaveBin, mbSearchMode, mbFilterMode, mbGroupPanel, mbFooter,
    mbAutoWidth, mbAutoHeight, mbCustomize
};
using TMetadataButtons = QSet<TMetadataButton>;
// mbPreview..mbSaveBin: what a new frame shows.
TMetadataButtons DefaultMetadataButtons();

// Declares the fields of a per-type page's query from the type's list layout and gives the grid one
// column per visible field by its kind (status and lock pictures, check boxes, pictures), named
// "Grid" + type + field; the layout's "ViewSet" sections then set the grid's look.
void ApplyListLayout(qv::data::DataSet *Query, qv::grid::DBGrid *Grid, int IdBaseType, const QString &ListLayout,
                     const QList<QAction *> &StatusActions);

// A per-type page of the list: the type, its list layout and list query, and the query and grid made at
// the first visit.
class TPageData : public QObject {
    Q_OBJECT
public:
    TPageData(QObject *Owner, int IdBaseType, const QString &BaseTypeAlias, const QString &ListControls,
              const QString &ListQuery);
    int IdBaseType;
    QString BaseTypeAlias;
    QString ListControls;
    QString ListQuery;
    TQELADOQuery *Query = nullptr;
    qv::grid::DBGrid *Grid = nullptr;
};

// A base type met among the listed rows (transient).
struct TTypeData {
    QString Name;
    int ImageIndex = -1;
};

// The embeddable list of instances: all instances of a base type (or of every type), optionally only
// those of one folder of a folder tree, an explicit list of ids, or those of an extra condition; one tab
// per listed base type that has a list layout and a list query; and the instance operations (open,
// create, delete, state changes, delayed publication, files, unlock, versions, related objects,
// properties). The instance paste places new objects through its IInstanceFrame side; a card opened
// from the list refreshes it after a save (IZRInstanceListOwner).
class TfrmMetaData : public QWidget, public IInstanceFrame, public IZRInstanceListOwner {
    Q_OBJECT
public:
    // The frame's commands that have keys (the state commands aside), with their captions.
    static QList<TCommandKey> KeyedCommands();
    explicit TfrmMetaData(QWidget *parent = nullptr);
    ~TfrmMetaData() override;

    // ---- set-up and state (the hosts)
    void Init(int IdBaseType, int BTforBrowse, const QString &LayoutKey, const QString &ExtFilter);
    virtual QString GetInstancesView() const;
    virtual void SetActive(bool Value);
    bool GetActive() const;
    void RefreshInstances(bool RebuildPages);
    void ReloadInstances() { RefreshInstances(true); }
    void SetVisibleButtons(const TMetadataButtons &Buttons);
    TMetadataButtons VisibleButtons() const { return m_visibleButtons; }
    void SetReadOnly(bool Value) { Filter.ReadOnly = Value; }
    bool ReadOnly() const { return Filter.ReadOnly; }
    void SetAllowSorting(bool Value);
    bool AllowSorting() const { return m_allowSorting; }
    void SetShowToolbar(bool Value);
    bool GetShowToolbar() const;
    void SetDisableCommonPage(bool Value);
    void SetShowDuplicates(bool Value) { Filter.ShowDuplicates = Value; }
    int IdBaseType() const { return Filter.IdBaseType; }
    int BTforBrowse() const { return Filter.BTforBrowse; }
    TDataParentInfo &CurrentParent() { return Filter.CurrentParent; }
    QStringList &InstanceIds() { return Filter.InstanceIds; }
    QToolButton *AddToolButton(const QString &Caption, int ImageIndex, const std::function<void()> &OnClick,
                               bool OnSecondBar, int Tag);
    QToolButton *AddActionButton(QAction *Action, bool OnSecondBar);

    // ---- events (assigned by the hosts)
    std::function<void(TfrmMetaData *)> OnInstanceChange;
    // The chosen rows as (name, id), rows open in this client left out. A handler that leaves Handled
    // False lets the frame delete the instances still in the list, with its own question for each.
    using TChosenInstances = QList<QPair<QString, int>>;
    std::function<void(TfrmMetaData *, TChosenInstances &Instances, bool &Handled)> OnDeleteInstances;
    std::function<void(TfrmMetaData *, int IdInstance)> OnInstanceAdded;
    std::function<void(TfrmMetaData *, int &Key, Qt::KeyboardModifiers Shift)> OnGridKeyDown;
    std::function<void(TfrmMetaData *, int IdInstance, QColor &Color, QFont &Font)> OnGetInstanceFont;
    std::function<void(TfrmMetaData *, QString &AttribAlias, int &IdInstance)> OnGetBackLink;
    void SetOnInstanceChange(std::function<void(TfrmMetaData *)> Handler) { OnInstanceChange = std::move(Handler); }

    // ---- the current row
    qv::data::DataSet *GetCurrentDataSet() const;
    int GetCurrentInstanceId() const;
    int GetCurrentBaseTypeId() const;
    qv::grid::DBGrid *GetCurrentGrid() const;
    QString GetCurrentCaption() const;

    // ---- operations
    void OpenCurrentInstance();
    bool NavigateInstance(bool Backward, bool Move);
    void ShowPreview();
    void CreateObject(const TInsertedItem &Item);
    TInsertedItems GetCreateObjectItems() override;
    void GetNewObjectPlace(const TInsertedItem &Item, int &IdBaseType, int &IdParentInstance) override;
    // The create-object items with their pictures (the menus).
    TCreateMenuItems GetCreateMenuItems();
    void RefreshOwnedInstanceList() override;

    // ---- per-type pages
    void RebuildTypePages();
    void ShowCommonPage(bool Show);
    void PagesChange();
    // Asked when the user closes a tab; false keeps it.
    bool PagesCanClose(int Index);
    TPageData *PageData(int Index) const;

    // ---- menus
    void FillCreateMenu(QMenu *Menu);
    void FillScheduleMenu(QMenu *Menu);
    void ScheduleItemClick(QAction *Item);

    // Offers the data module's statuses and positions it on the chosen one (the record picker; tests put
    // in another).
    std::function<bool(qv::data::DataSet *Query, const QString &Caption)> ChooseStatus;

    // What the frame describes itself with.
    TMetaDataFilter Filter;
    QPointer<TfrmInstanceCard> EditCard;
    QPointer<TfrmInstanceCard> PreviewCard;
    int UpdateLevel = 0;
    bool IsUpdating() const { return UpdateLevel > 0; }
    bool DisableCommonPage = false;

    // Controls.
    QWidget *Panel1;
    QToolBar *ToolBar1;
    QToolBar *ToolBar2;
    QTabWidget *Pages;
    QWidget *dxTabSheet1;
    qv::grid::DBGrid *dxDBGrid1;
    qv::grid::GridColumn *StatusColumn;
    qv::grid::GridColumn *dxDBGrid1CheckedOut;
    TQELADOQuery *spRight;
    qv::data::DataSource *dsRight;
    TQELADOQuery *Inserted;
    TInstanceListOps *Ops;
    QMenu *pmNew;
    QMenu *pmSched;
    QMenu *pmData;
    QMenu *NNew;
    QMenu *N12;
    QToolButton *bInsert;
    QToolButton *bSchedule;
    QAction *ToolButton1;
    QAction *ToolButton2;
    QAction *aProp, *aInsert, *aDelete, *aVers, *aUnlock, *aDepend, *aSched, *aCopy, *aPaste, *aSaveBinary, *aStandard;
    QString LayoutKey;

    QLabel *pStatus = nullptr;
    // The frame's tool bar button of one of the main window's actions (nullptr when it has none).
    QAction *BarAction(QAction *Main) const;

    // Enables every action for the current row and selection.
    void UpdateActions();
    // pStatus: the position of the current record of the shown list.
    void UpdateRecordStatus();
    void aDeleteExecute();
    void aSaveBinaryExecute();
    void aStandardExecute();
    void aUnlockExecute();

protected:
    // The can-select rule: rows without an id, and rows open in this client other than the one in
    // EditCard, are taken out of the selection.
    bool CanNodeSelected(qv::grid::DBGrid *Grid, int DisplayRow) const;

private:
    void createActions();
    void createControls();
    void setupInstanceQuery(TQELADOQuery *Query, bool Common);
    void setupGridHandlers(qv::grid::DBGrid *Grid);
    void spRightBeforeOpen(qv::data::DataSet *DataSet);
    void spRightAfterOpen(qv::data::DataSet *DataSet);
    void spRightBeforeScroll(qv::data::DataSet *DataSet);
    void spRightAfterScroll(qv::data::DataSet *DataSet);
    void CreateTypePage(const TTypeCardInfo &Info, const QString &Caption, int ImageIndex);
    void createTypePageGrid(TPageData *Data, QWidget *Sheet);
    // Opens the current per-type page's query, or reads it again when its text or parameters changed.
    void showCurrentPage();
    // The type's list query, extended by the columns of its list layout that the query does not return.
    QString listQueryReadingLayout(const TPageData &Page) const;
    void afterObjectAdded(int IdInstance, bool RebuildPages);
    void readCreateMenuRows(QList<TCreateObjectRow> &Rows);
    bool isOpen(int IdInstance) const;
    void updateTabsVisible();
    void gridKeyDown(qv::grid::DBGrid *Grid, QKeyEvent *Event);
    bool dataSetBrowsing() const;
    QAction *barAction(QAction *Main);
    // Stores the grid layout of a per-type page under the common grid's registry path (nothing before
    // the page's first visit).
    void saveTypePageLayout(TPageData *Page);
    // Raises the update level while a query opens; its AfterOpen or, after a failed open, the next turn of
    // the event loop lowers it again.
    void raiseForOpen(qv::data::DataSet *DataSet);
    // Reads the rows again and stands on the row the list stood on, selected.
    void ReadRowsAgainKeepingRow();
    // The rows of the page now shown read again, standing on the row it stood on, when a card's save
    // happened while another page was shown.
    void readShownListAgainIfStale();
    // Brings the list's own card to the front and activates it.
    void BringEditCardForward();

    TMetadataButtons m_visibleButtons;
    bool m_allowSorting = true;
    bool m_destroying = false;
    // The open card gives its instance back before the list moves to another row; the rows are read again
    // once the move is done (read at once, they could be ordered anew under the row being chosen).
    bool m_leavingRow = false;
    bool m_readRowsAfterMove = false;
    // The page whose row the open card and the preview follow: the page the list returns to when the open
    // card refuses to leave its instance for the row of another page.
    QPointer<QWidget> m_shownPage;
    // The lists of the pages not shown when a card saved: read again when their page is shown.
    QList<QPointer<TQELADOQuery>> m_staleLists;
    QList<QAction *> m_buttonActions;
    QHash<QAction *, QAction *> m_barActions;
    QSet<qv::data::DataSet *> m_opening;
};
