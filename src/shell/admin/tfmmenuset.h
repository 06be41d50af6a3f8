#pragma once

#include "shell/main/tfmmdiowner.h"

#include <QLineEdit>
#include <QStringList>
#include <QVariant>

#include <functional>

class QAction;
class QPushButton;
class QToolBar;
class TQELADOQuery;
struct TTreeDragItem;

namespace qv::data {
class Connection;
class DataSet;
class DataSource;
class Query;
class StoredProc;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
class DBTreeList;
class GridButtonColumn;
class GridColumn;
} // namespace qv::grid

// The hot-key control of the shortcut cell: it shows the combination pressed and keeps its code (see
// shortcutcodes.h). A combination whose only modifier is Shift is refused; Backspace alone clears it;
// Accepts may refuse others.
class TMenuHotKey : public QLineEdit {
    Q_OBJECT
public:
    explicit TMenuHotKey(QWidget *parent = nullptr);
    int Code() const { return m_code; }
    void SetCode(int code);
    // Runs when the control loses the focus.
    std::function<void()> OnExit;
    // Asked for each combination pressed: false keeps the code the control had.
    std::function<bool(int code)> Accepts;

protected:
    // Every key comes to the control, also one that a window's shortcut uses: the key is what is typed.
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int m_code = 0;
};

// "Настройка меню": the tree of the database's menu entries (vw_APP_MenuEntry) with each entry's window,
// parameter, browse type, icon, shortcut, flags and extra filter, the user roles that may see the entry
// (the panel "Доступ пользователей"), the order among siblings, and new entries made by dragging base
// types out of a base-type tree. Changes take effect at the next menu build.
class TfmMenuSet : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmMenuSet(QWidget *parent = nullptr);
    ~TfmMenuSet() override;

    // The select text of the form list for lines "<class>=<description>" of the form registry: one
    // select per line, joined by UNION, with the texts quoted as SQL literals. Empty without lines.
    static QString FormsSQL(const QStringList &registry);
    static QString BaseSQL();
    // The image of an entry's node in the program's images: its icon's picture when the icon id maps to
    // one, else the closed or open folder for an entry with sub-entries and the leaf picture otherwise.
    static int NodeImageIndex(const QVariant &IdIcon, bool hasChildren, bool selected);

    TQELADOQuery *spMenu = nullptr;
    qv::data::Query *spForms = nullptr;
    qv::data::Query *spBase = nullptr;
    TQELADOQuery *UserGroups = nullptr;
    qv::data::Query *AvGroups = nullptr;
    qv::data::StoredProc *spMove = nullptr;
    qv::data::DataSource *dsMenu = nullptr;
    qv::data::DataSource *dsUserGroups = nullptr;
    qv::grid::DBTreeList *Tree = nullptr;
    qv::grid::DBGrid *RoleGrid = nullptr;
    QPushButton *btnAddRole = nullptr;
    QPushButton *btnDeleteRole = nullptr;
    TMenuHotKey *HotKey = nullptr;
    QToolBar *ToolBar = nullptr;
    QAction *aAdd = nullptr;
    QAction *aUp = nullptr;
    QAction *aDown = nullptr;
    QAction *aCustomize = nullptr;
    qv::grid::GridColumn *colName = nullptr;
    qv::grid::GridColumn *colForm = nullptr;
    qv::grid::GridColumn *colBase = nullptr;
    qv::grid::GridColumn *colBrowse = nullptr;
    qv::grid::GridColumn *colIcon = nullptr;
    qv::grid::GridColumn *colOrdinal = nullptr;
    qv::grid::GridColumn *colShortCut = nullptr;
    qv::grid::GridColumn *colHideIcon = nullptr;
    qv::grid::GridColumn *colAutoStart = nullptr;
    qv::grid::GridButtonColumn *colExtFilter = nullptr;

    // The id of the focused entry; 0 without one.
    int FocusedEntryId() const;
    // aAdd: "Новый пункт меню" under the focused entry (at the top level without one), posted, with the
    // cell editor opened on it.
    void AddEntry();
    // aUp (-1) and aDown (1): the entry one place up or down among its siblings.
    void MoveEntry(int direction);
    void UpdateActions();
    // Whether the focused entry's window takes a base type or a menu parameter.
    bool BaseTypeEditable() const;
    // An entry dropped on another: it becomes the target's last child. False for a drop on itself or
    // inside its own sub-entries.
    bool DropEntry(int IdMenuEntry, int IdTarget);
    // Whether the entry is the target or one of the target's ancestors.
    bool IsSelfOrAncestor(int IdMenuEntry, int IdTarget) const;
    // A base type ('T') or a group of base types ('G') dragged out of a base-type tree and dropped on an
    // entry: new entries after the question. True when something was created.
    bool DropTypesItem(const TTreeDragItem &Item, int IdTarget);
    // "Добавить ..." and "Удалить ..." of the role panel.
    void AddRole();
    void DeleteRole();
    // Refills the icon column from the data module's icons.
    void FillIconColumn();
    // The icon chooser on the focused entry's icon; the chosen icon is written into the entry.
    void ChooseIcon();
    // The extra filter of the focused entry in the SQL editor.
    void EditExtFilter();
    // The hot-key control over the focused entry's shortcut cell, and its end (the code is written when
    // it changed).
    void BeginShortCutEdit();
    void EndShortCutEdit();
    // The base list shows the rows of a window class (by default the focused entry's) while a column
    // over it is edited; off shows every row again.
    void FilterBaseList(bool on, const QString &formClass = QString());

    // Asks for the role in the rows of AvGroups (SelectFromQuery). Tests replace it.
    std::function<bool(qv::data::DataSet *roles)> OnChooseRole;
    // The icon chooser (SelectIcon). Tests replace it.
    std::function<bool(int &IdIcon)> OnSelectIcon;
    // The code editor for the extra filter (EditCodeDialog with the SQL editor). Tests replace it.
    std::function<bool(QStringList &lines, const QString &caption)> OnEditFilter;

    void SaveLayout(TRegistryIniFile &IniFile) override;
    void LoadLayout(TRegistryIniFile &IniFile) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createData();
    void createControls();
    void openData();
    void applyColumnRules();
    QVariant menuValueAt(int displayRow, const char *field) const;
    QString baseTypeNameOf(const QVariant &id, const QString &formClass) const;
    bool treeDropEvent(QEvent *event);
    qv::data::Connection *m_connection = nullptr;
    int m_newParent = 0;
    int m_iconOffset = 0;
    QPoint m_dragStart;
};

// Registers the menu set-up and the menu parameters in the form-class registry ("Настройка меню",
// "Параметры меню").
void RegisterMenuForms();
