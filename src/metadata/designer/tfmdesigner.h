#pragma once

#include <QDialog>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QVariant>

#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {
class Component;
class Control;
class DesignSurface;
class Panel;
class PropertyGrid;
class WinControl;
} // namespace qv

// Control classes offered to the card designer, as meta-objects of registered component classes.
using TClassList = QList<const QMetaObject *>;

// One data item the caller offers for placement on the card: an attribute, a related attribute, a link
// or a free element of a value kind. The item owns its class list; the items belong to the caller.
class TDesignDataItem {
public:
    TDesignDataItem(const QString &FieldCaption, const QVariant &FieldName, bool IsAttribute,
                    const QString &FieldTypeName);

    QVariant FieldName;   // the key text (an attribute's alias)
    QString FieldCaption; // shown in the field tree
    TClassList Classes;   // the control classes that may be placed for the item
    // The root's control bound to the item, nullptr when none; recomputed by the designer, never owned.
    qv::Component *Component = nullptr;
    int IsAttribute = 0;
    QString FieldTypeName; // shown in the type column
};

// Called after a control was placed for a data item.
using TDesignInsertedEvent = std::function<void(qv::Component *Control, TDesignDataItem *Item)>;
// Whether a control of the card shows the data item (asked only for controls of a class in its Classes).
using TDesignIsBoundEvent = std::function<bool(qv::Component *Control, TDesignDataItem *Item)>;

// One row of the designer's field table: the items in the caller's order, Level counted from 1, each
// under the earlier item it looks up ("<parent>_lookup_<word>"), -1 at top level.
struct TDesignFieldRow {
    int Level = 0;
    int ParentLevel = -1;
    QString FieldCaption;  // 50 characters
    QString FieldTypeName; // 50 characters
    QString FieldName;     // 1000 characters
    TDesignDataItem *Item = nullptr;
    bool IsPlaces = false;
};
using TDesignFieldsTable = QList<TDesignFieldRow>;

// The Level of the row the item named FieldName hangs under, -1 when it has none in the table.
int FindParentLevel(const TDesignFieldsTable &FieldsTable, const QString &FieldName);

class TfmDesigner;

// The property inspector of the designer window that is open (the innermost one), nullptr when none.
extern qv::PropertyGrid *ActiveDesignerInspector;

// The card designer on the layout text: opens modal and maximised; on OK (result true) LayoutText gets
// the text of the designed root (empty when the root holds no component) and Width and Height the
// root's size. Width and Height greater than 0 are applied after the text was read. A nil class list
// hides its list in the tool bar.
bool DesignCard(QString &LayoutText, int &Width, int &Height, const QList<TDesignDataItem *> &Fields,
                TDesignInsertedEvent OnInserted, TDesignIsBoundEvent OnIsBound, const TClassList *ButtonClasses,
                const TClassList *ExtraClasses);

// The nested designer on one frame of a card; the frame is edited in place, so its changes stay
// whichever button closes it.
bool DesignFrame(qv::WinControl *Frame, const QString &Caption, bool AllowDelete, bool AllowInsert);

// Replaces showing a designer window modally (tests drive the window and give its result: QDialog's
// Accepted or Rejected); returns the previous handler. An empty handler shows the window.
using TDesignerExecHandler = std::function<int(TfmDesigner &Designer)>;
TDesignerExecHandler SetDesignerExecHandler(TDesignerExecHandler Handler);

// The card designer window ("Дизайнер карточки"): the design surface on the root panel, the property
// inspector with the component picker, the tool bar of standard controls and the two class lists, and
// the tree of data items with their bound marks.
class TfmDesigner : public QDialog {
    Q_OBJECT

public:
    explicit TfmDesigner(QWidget *parent = nullptr);
    ~TfmDesigner() override;

    // ---- the parts
    qv::Panel *pRoot = nullptr;
    qv::Component *RootComponent = nullptr;
    qv::DesignSurface *Surface = nullptr;
    qv::PropertyGrid *Inspector = nullptr;
    QComboBox *cbComponents = nullptr;
    QToolBar *tbComponents = nullptr;
    QToolBar *tbLists = nullptr; // the lists "Кнопка" and "Дополнительные компоненты"
    QActionGroup *agComponents = nullptr;
    QList<QAction *> ComponentActions; // the pointer first, then the eleven classes
    QAction *aButtons = nullptr;       // the tool-bar entry of the list "Кнопка"
    QAction *aExtra = nullptr;         // the tool-bar entry of the list "Дополнительные компоненты"
    QComboBox *cbButtons = nullptr;
    QComboBox *cbExtra = nullptr;
    QTreeWidget *tvFields = nullptr;
    QPushButton *btCollapse = nullptr;
    QPushButton *btExpand = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btCancel = nullptr;
    QMenu *pmDesigner = nullptr; // the surface's context menu
    QMenu *pmItem = nullptr;     // the field tree's item menu

    QAction *aCopy = nullptr, *aCut = nullptr, *aPaste = nullptr, *aDelete = nullptr, *aSelectAll = nullptr,
            *aAlignToGrid = nullptr, *aBringToFront = nullptr, *aSendToBack = nullptr, *aTabOrder = nullptr,
            *aLock = nullptr, *aUnlock = nullptr, *aUnlockAll = nullptr;
    QList<QAction *> AlignActions;
    // The page entries of the context menu while they are in it.
    QAction *aNewPage = nullptr, *aNextPage = nullptr, *aPrevPage = nullptr, *aDeletePage = nullptr;

    // ---- the state
    const QMetaObject *PendingClass = nullptr;
    TDesignDataItem *PendingItem = nullptr;
    TDesignInsertedEvent OnInserted;
    TDesignIsBoundEvent OnIsBound;
    TDesignFieldsTable FieldsTable;
    int FieldsRecNo = -1; // the current row of the field table, -1 when empty
    // Set when the stored text could not be read: OK then asks before it replaces it.
    bool ReadFailed = false;

    // Reads the layout text into the root; a failure shows the reader's error and leaves the root as
    // it was (ReadFailed set).
    void LoadLayout(const QString &LayoutText, int Width, int Height);
    // The text of the root: empty when it owns no component.
    QString LayoutText() const;
    // Fills the field table and its tree from the items in list order.
    void SetFields(const QList<TDesignDataItem *> &Fields);
    // Fills the two lists; nullptr hides the list's tool-bar entry.
    void SetClassLists(const TClassList *ButtonClasses, const TClassList *ExtraClasses);
    // Makes the root the design control and switches the surface on.
    void StartDesign();

    // ---- choosing what the next click inserts
    void ChooseToolClass(int Tag);
    // A name of the "Кнопка" or "Дополнительные компоненты" list (raises EClassNotFound when unregistered).
    void ChooseListClass(const QString &ClassName);
    // Rebuilds the item menu for the current row of the field tree.
    void BuildItemMenu();
    // The class the surface inserts on its next click: PendingClass while pasting is allowed.
    QString InsertClassName() const;
    static const QMetaObject *ToolClass(int Tag);

    // ---- keeping the views in step
    void RefreshComponentList();
    void RecalcFields();
    void SyncSelection();
    // Moves the current row (and the tree's current item).
    void SetFieldsRecNo(int RecNo);
    // Prepares the context menu for the selection (the page entries first when it is on pages).
    void PreparePopupMenu();
    // Whether a command is offered: visible and enabled.
    void UpdateCommands();

    // ---- the page entries
    void NewPage();
    void NextPage(bool Forward);
    void DeletePage();

    // Opens the nested designer on the first selected control when it is a frame.
    void EditFrame();
    // Makes a designer without deletion or insertion (the nested frame designer).
    void SetAllowDeleteInsert(bool AllowDelete, bool AllowInsert);
    void SetRootComponent(qv::WinControl *Root);

    // The buttons: ask, then accept or reject.
    void OkClicked();
    void CancelClicked();

    // Takes the design as it stands as the unchanged one (done when the window opens).
    void MarkUnchanged();
    // Whether the designed root differs from the one MarkUnchanged saw (controls, properties, size).
    bool Changed() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Esc asks like the Cancel button when something changed, so that it never throws work away unasked.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createLayout();
    void fillTree();
    void inserted(qv::Control *Control);
    void onSelectionChanged();
    void pickerActivated(int Index);
    void itemMenuAt(const QPoint &GlobalPos);
    void chooseItemClass(const QMetaObject *Class);
    void selectBoundComponent();
    bool isBound(qv::Component *Control, TDesignDataItem *Item) const;
    bool inspectorFilter(QObject *Object, const QString &Property) const;
    qv::WinControl *designRoot() const;
    void syncHostSize();
    void updateToolActions();

    QScrollArea *m_scroll = nullptr;
    QWidget *m_host = nullptr;
    bool m_fillingPicker = false;
    QList<QTreeWidgetItem *> m_treeItems; // by row of the field table
    QMenu *m_inheritedInspectorMenu = nullptr;
    QString m_unchangedText; // the root's text when the window opened
};
