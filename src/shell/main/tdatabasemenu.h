#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;
class TMainForm;
class TMenuButton;

namespace qv::data {
class Query;
}

// The database part of the main window's menu: after a connect it reads the menu tree from
// vw_APP_MenuEntry (level by level, each level in Ordinal order, sub-levels after their whole parent
// level), turns rows into submenus and buttons, gives the buttons of registered window classes their
// menu entries, copies those buttons onto the toolbar "Объекты", collects the auto-start entries and
// loads the icon library's pictures into the main window's image list; after a disconnect it removes
// all of it again. Buttons of window classes that are not registered are shown and do nothing.
class TDatabaseMenu : public QObject {
    Q_OBJECT
public:
    explicit TDatabaseMenu(TMainForm &form);
    ~TDatabaseMenu() override;

    // The menu query (parameter idParent) and the icon query, on the main window's connection.
    qv::data::Query *spMenu;
    qv::data::Query *spIcon;

    // Builds menu, toolbar and pictures; buttons marked to start automatically are appended to
    // autoStartList when it is given. A failure is shown in the error box; what was built stays.
    void BuildMenus(QList<QAction *> *autoStartList);
    // Removes menu and toolbar (freeing every menu entry and so the windows they hold) and the pictures.
    void FreeMenus();
    // Loads the icon library's pictures (a picture that cannot be read costs only that picture).
    void LoadMenuIcons();
    // Removes the loaded pictures from the last to the first, so the built-in pictures keep their
    // indexes.
    void ClearMenuIcons();

    // One level: the rows below idParent appended to links (the main-menu bar or a submenu), then their
    // sub-levels.
    void BuildMenuLevel(QWidget *links, int idParent, QList<QAction *> *autoStartList);
    // Copies the buttons with menu entries of links (and of its submenus) onto the toolbar.
    void FillObjectsBar(QWidget *links);
    // What a click on a button with a menu entry does.
    void MenuItemClick(TMenuButton *button);
    // Gives the built entry (a button, its stand-in on the menu bar and its toolbar copy, or a submenu)
    // its stored name, without building the menu again (which would close the windows of the entries).
    void RenameEntry(int IdMenuEntry, const QString &Caption);

    // The button behind a link of the main-menu bar or a submenu (links of top-level buttons are stand-ins
    // without a picture, since the bar would show a picture instead of the caption); nullptr for none.
    static TMenuButton *ButtonOf(QAction *link);
    // The tag of a generated submenu's link: its IdMenuEntry; 0 for other links.
    static int SubmenuTag(const QAction *link);

    // Set while the toolbar is filled: the next button copied starts a new group.
    bool GroupPending = false;

private:
    void resetMainMenu();
    QAction *addButtonLink(QWidget *links, TMenuButton *button);

    TMainForm &m_form;
    // Everything generated for the menu, freed by FreeMenus.
    QList<QPointer<QObject>> m_items;
};
