#pragma once

#include "shell/main/tfmmdiowner.h"

#include <QString>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TInstanceImport;

// "Импорт данных": the user picks an export folder, lists its base types, checks them against the
// database's types and imports the instances of the chosen, matching types (TInstanceImport). The tree
// shows per type a check box, the name, the number of instances and whether it matches, with the
// check's error as the node's preview line; the log of the last run stays viewable.
class TfmImport : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmImport(QWidget *parent = nullptr);
    ~TfmImport() override;

    // Tree columns.
    enum { TreeSel = 0, TreeName = 1, TreeCount = 2, TreeImage = 3 };

    QLineEdit *edDir;
    QToolButton *edDirButton;
    QTreeWidget *Tree;
    QLabel *lbType;
    QLabel *lbInst;
    QProgressBar *pb;
    QProgressBar *pbBin;
    QCheckBox *cbDlg;
    QAction *aScan;
    QAction *aCheck;
    QAction *aStart;
    QAction *aStop;
    QAction *aLog;

    // The folder dialog; replaced in tests.
    std::function<QString(const QString &Caption, const QString &Start)> ChooseFolder;
    // The import behind the window (tests put in their answers); none without a data module.
    TInstanceImport *Import() const { return m_import.get(); }

    void edDirButtonClick();
    void aScanExecute();
    void aCheckExecute();
    void aStartExecute();
    void aStopExecute();
    void aLogExecute();
    // Enables the actions as the state allows.
    void UpdateActions();
    // The tree node of a listed type (by its index in the import's list).
    QTreeWidgetItem *NodeOf(int Index) const;
    // The path with a folder separator appended when it ends in none.

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void fillTree();
    void showStatus();
    void readChecks();

    std::unique_ptr<TInstanceImport> m_import;
};
