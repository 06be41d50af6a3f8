#pragma once

#include "shell/main/tfmmdiowner.h"

#include <QChar>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QPushButton;
class QToolBar;
class QWidget;
class TfrmTypesTree;
class TTypeNodeInfo;

namespace qv::data {
class Command;
}

// Opens the card of a page item: Id 0 an empty card for a new item; Modal shows it modally. The result
// is the id of the item the card shows when the call returns (after a modal card: the item created or
// edited).
using TPageItemCardOpener = std::function<int(int Id, bool Modal)>;
// The cards of containers, page templates and slots; RegisterMetadataLibrary sets them to the page-item
// cards. An empty one (a host without those cards) disables the browser's "Свойства" and "Создать".
extern TPageItemCardOpener ShowContainerCard;
extern TPageItemCardOpener ShowPageTemplateCard;
extern TPageItemCardOpener ShowSlotCard;

// The presentation elements ("Элементы презентации"): every page template ('P'), container ('C') and
// slot ('S') of the page generator in one TfrmTypesTree, each also below the items that hold it. As an MDI
// window (registered under its caption) it opens, creates, deletes, unlocks and copies them; as a modal
// chooser (ChoosePresentationItem) the user picks an item of one kind.
class TfmSlots : public TfmMDIOwner {
    Q_OBJECT
public:
    // The chooser flag is set before anything is built; the tree loads at once in both ways.
    explicit TfmSlots(QWidget *parent = nullptr, bool IsChooser = false);
    ~TfmSlots() override;

    // The query of the tree, line by line.
    static QStringList SlotsSQL();
    // The node image of a kind: container 79, page template 47, slot 64, anything else 37.
    static int ImageOfKind(QChar ItemType);

    TfrmTypesTree *Tree;
    QComboBox *cbShowEnabled;
    QToolBar *ToolBar;
    QWidget *BottomPanel;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QAction *aRefresh;
    QAction *aProp;
    QAction *aNewTemplate;
    QAction *aNewContainer;
    QAction *aNewSlot;
    QAction *aDelete;
    QAction *aUnlock;
    QAction *aCopy;
    QAction *aShowPreview;
    QAction *aOK;

    // Whether the window is the chooser, and the kind the chooser asks for (#0 in the browser).
    const bool IsChooser;
    QChar ChooseItemType;
    // Closes the chooser with OK (set by ChoosePresentationItem).
    std::function<void()> CloseChooser;

    // Opens the card of the focused item (Kind #0) or an empty card of the kind; modal in the chooser,
    // which then reloads the tree and focuses the item the card returned.
    void OpenItemCard(QChar Kind);
    // "Удалить": asks, then deletes a container, template or slot through its procedure and removes the
    // node; a failure leaves the node.
    void DeleteItem();
    // The delete call of an item: the procedure of the kind with the parameters the server declares, the
    // id in the first one after the return value and 2 in "@Action"; nullptr for another kind.
    std::unique_ptr<qv::data::Command> CreateDeleteCommand(QChar Kind, int Id) const;
    // "Разблокировать": asks, removes the lock and reloads the tree.
    void UnlockItem();
    // "Копирповать": asks for the new name and alias (TfmCopyPage), copies the focused template and
    // focuses the copy.
    void CopyTemplate();
    void Refresh();
    // Sets the tree's filter by the entry of "Показать" and keeps it in the settings.
    void SetShowEnabled(int Index);
    // Enables the actions for the focused node.
    void UpdateActions();

    // The key of the tree's layout and of its "Params" (the toolbar's is the subkey "Bar" of the
    // window's layout key).
    QString TreeLayoutKey() const;

    void SaveLayout(TRegistryIniFile &IniFile) override;
    void LoadLayout(TRegistryIniFile &IniFile) override;

private:
    TTypeNodeInfo *focusedInfo() const;
    void createActions();
    void createControls();
};

// The opener of the cards of a kind ('C', 'P', 'S'); nullptr for another kind.
TPageItemCardOpener *PageItemCardOpener(QChar Kind);

// The chooser of a page item of a kind ('C' container, 'P' page template, 'S' slot), focused on the item
// Id when Id > 0; the chosen item's id, or 0 when nothing of that kind was chosen.
int ChoosePresentationItem(QChar Kind, int Id);
// Runs on the chooser right before it is shown modally (tests pick and close through it).
extern std::function<void(TfmSlots &)> OnPresentationChooserShown;
