#pragma once

#include "shell/main/tfmmdiowner.h"

#include <QChar>

#include <functional>

class QAction;
class QDialog;
class QPushButton;
class QToolBar;
class QWidget;
class TfrmTypesTree;
class TTypeNodeInfo;

namespace qv::grid {
class TreeListNode;
}

// The list of base types ("Базовые типы"): groups of base types with their types, attributes and
// methods in a TfrmTypesTree. As an MDI window (registered as "Управление базовыми типами") it creates,
// opens, deletes, unlocks and regroups base types and groups; as a modal chooser (SelectBaseTypeItem) it
// lets the user pick one node of a kind and press "ОК".
class TfmBaseTypes : public TfmMDIOwner {
    Q_OBJECT
public:
    // A chooser loads nothing while it is made: SelectBaseTypeItem loads it once it is set up.
    explicit TfmBaseTypes(QWidget *parent = nullptr, bool IsChooser = false);
    ~TfmBaseTypes() override;

    // The query of the tree, line by line.
    static QStringList BaseTypesSQL();

    TfrmTypesTree *Tree;
    QWidget *BottomPanel;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QToolBar *ToolBar;
    QAction *aProp;
    QAction *aDelete;
    QAction *aNewType;
    QAction *aNewGroup;
    QAction *aUnlock;
    QAction *aRefresh;
    QAction *aOK;
    QAction *aShowPreview;

    // The kind the chooser accepts (#0 in the MDI window) and whether the window is the chooser.
    QChar ChooseItemType;
    bool IsChooser = false;

    // Opens the card of a base type (id, group of a new type, read-only): the base-type card, set by the
    // constructor; a host may put another in (an empty one disables "Свойства" and "Базовый тип").
    std::function<void(int IdBaseType, int IdBaseTypeGroup, bool ReadOnly)> ShowTypeCard;
    // Asks for a text (caption, prompt, the text in and out); false when cancelled.
    std::function<bool(const QString &Caption, const QString &Prompt, QString &Value)> InputQuery;
    // Closes the chooser with OK (set by SelectBaseTypeItem).
    std::function<void()> CloseChooser;

    // The DBId of the first node of the kind on the way from the focused node to the top; 0 when none.
    int FindPathId(QChar Kind) const;
    // Opens the card of a new type in the focused group, or of the type that holds the focused node;
    // reloads the tree afterwards.
    void OpenTypeCard(bool New);
    // New (0), rename (1) or delete (2) of a base-type group, with its question.
    void EditGroup(int Operation);
    // "Удалить", "Разблокировать", "Свойства" and "Обновить" as the actions run them.
    void DeleteItem();
    void UnlockItem();
    void ShowProperties();
    void Refresh();
    // Whether a node may be dropped on another: a base type onto a group that is not its own.
    bool AcceptsMove(const qv::grid::TreeListNode *Source, const qv::grid::TreeListNode *Target) const;
    // Moves the dragged base type into the target group after the question.
    void MoveType(qv::grid::TreeListNode *Source, qv::grid::TreeListNode *Target);
    // Enables the actions for the focused node.
    void UpdateActions();

    void SaveLayout(TRegistryIniFile &IniFile) override;
    void LoadLayout(TRegistryIniFile &IniFile) override;

private:
    TTypeNodeInfo *focusedInfo() const;
    void createActions();
    void createControls();
};

// The chooser: the user picks a node of the kind (a base type 'T', a method 'M') and presses "ОК"; the
// node's DBId, or 0 on cancel.
int SelectBaseTypeItem(QChar ItemType);
// Runs on the chooser right before it is shown modally (tests pick and close through it).
extern std::function<void(TfmBaseTypes &)> OnBaseTypeChooserShown;
