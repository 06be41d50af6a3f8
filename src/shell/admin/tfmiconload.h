#pragma once

#include "shell/ui/timagelist.h"

#include <QDialog>
#include <QList>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QFileInfo;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabBar;
class QTimer;
class QTreeView;
class QWidget;

// The picker "Выбор иконки": collects pictures from outside the icon library into two lists of equal
// length, Images (32 x 32, the large view) and Img (16 x 16, the small view). Its tabs:
// "Стандартные иконки" (the desktop's icon theme, by the icon names every freedesktop theme provides),
// "Из файла" (the icon groups of a module file named in cbFile), "Иконки приложения"
// (the pictures of AppImages) and "Каталог" (the pictures and module icons of a folder). ChooseIcons
// runs it.
class TfmIconLoad : public QDialog {
    Q_OBJECT
public:
    enum Tab { tabStandard = 0, tabFile = 1, tabApplication = 2, tabFolder = 3 };
    static constexpr int FolderSettleMs = 300;

    // AppImages, when given, must outlive the picker.
    explicit TfmIconLoad(QWidget *parent = nullptr, const TImageList *AppImages = nullptr, bool MultiSelect = false);
    ~TfmIconLoad() override;

    QTabBar *TabControl;
    QListWidget *ListView;
    QWidget *FilePanel;
    QComboBox *cbFile;
    QPushButton *btnBrowse;
    QTreeView *ShellTree;
    QFileSystemModel *ShellModel;
    QSplitter *Splitter;
    QProgressBar *Progress;
    QCheckBox *cbLarge;
    QAction *aCopy;
    QAction *aSave;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    TImageList Images{32, 32};
    TImageList Img{16, 16};

    // Refills the list for the current tab (the folder chosen in ShellTree for "Каталог").
    void Fill();
    // The folder of "Каталог"; setting it selects it in the tree and refills the list when that tab is shown.
    // A folder the user moves to in the tree is read once the choice has stayed for FolderSettleMs (moving
    // through the tree with the keys reads none of the folders passed). Only regular files of the folder
    // are read, each opened without waiting and within the picture file limit: FIFOs, sockets and devices
    // are never opened.
    QString Folder() const;
    void SetFolder(const QString &path);
    // The item captions in order.
    QStringList Captions() const;
    // The picture of an item from the list the current view shows (Img in the small view).
    QPixmap ItemPicture(int item) const;
    // The indexes of the selected items in the order in which they were selected.
    QList<int> SelectedInOrder() const;

    // aCopy: the focused item's picture on the clipboard. False without a focused item.
    bool CopyFocused();
    // Writes the focused item's picture as an icon file when the name ends in ".ico" (any case), else as
    // a Windows bitmap file. False without a focused item; raises qv::Exception, naming the reason, when
    // the file cannot be written whole.
    bool SaveFocused(const QString &fileName);

    // The standard icon names that the picker asks the theme for, in order.
    static const QStringList &StandardIconNames();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void addItem(const QString &caption, const QPixmap &large, const QPixmap &small);
    void addModuleIcons(const QString &fileName);
    void addFolderPicture(const QFileInfo &file);
    void showProgress(int item, int count);
    void updateView();
    void updateActions();
    void browse();
    void askSave();

    const TImageList *m_appImages;
    QList<int> m_selectionOrder;
    // Fills the list once the folder chosen in the tree has stayed chosen.
    QTimer *m_folderSettled = nullptr;
    bool m_filling = false;
    bool m_shown = false;
};

// Shows the picker; when it closes with OK appends to Target a copy of the picture of every selected
// item (from the 16 x 16 list when Small, else from the 32 x 32 list) in the order of selection and
// returns true. AppImages may be nullptr (the tab "Иконки приложения" stays empty).
bool ChooseIcons(TImageList &Target, const TImageList *AppImages, bool MultiSelect, bool Small);
// Runs on the picker right before ChooseIcons shows it modally (tests choose and close through it).
extern std::function<void(TfmIconLoad &)> OnIconLoadShown;
