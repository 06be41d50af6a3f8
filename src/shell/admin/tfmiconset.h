#pragma once

#include "shell/main/tfmmdiowner.h"

#include <QVariant>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QSplitter;
class QToolBar;
class TImageList;
class TQELADOQuery;

namespace qv::data {
class DataSet;
class DataSource;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
class DBTreeList;
class PictureColumn;
} // namespace qv::grid

// "Управление иконками": the database's icon library. At the left the tree of categories
// (vw_APP_IconGroups, edited in place; a category dragged onto another moves under it), in the middle
// the icons of the current category (vw_APP_Icons; the picture column with its pop-up bar), at the right
// the previews "Просмотр:" (stretched) and "Реальный размер:". As an MDI window it maintains the
// library; SelectIcon shows it as a modal chooser with OK and Cancel.
class TfmIconSet : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmIconSet(QWidget *parent = nullptr);
    ~TfmIconSet() override;

    // The statements of the two data sets, as they are sent.
    static QString GroupsSQL();
    static QString IconsSQL();

    TQELADOQuery *spGroups;
    TQELADOQuery *spIcons;
    qv::data::DataSource *dsGroups;
    qv::data::DataSource *dsIcons;
    qv::grid::DBTreeList *Tree = nullptr;
    qv::grid::DBGrid *Grid = nullptr;
    qv::grid::PictureColumn *GridIconValue;
    QSplitter *Splitter;
    QLabel *PreviewStretched;
    QLabel *PreviewReal;
    QToolBar *ToolBar;
    QWidget *BottomPanel;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QAction *aTree;
    QAction *aRefresh;
    QAction *aLoad;
    QAction *aInsert;
    QAction *aDelete;
    QAction *aPost;
    QAction *aCancel;

    // The id of the current category (Null without one) and of the current icon (0 without one).
    QVariant CurrentGroupId() const;
    int CurrentIconId() const;
    // Shows or hides the category tree (aTree) and reads the icons again.
    void SetTreeVisible(bool on);
    // Reads the icons of the current category (all icons while the tree is hidden).
    void RefreshIcons();
    // Makes the icon current; false when it is not among the icons listed.
    bool LocateIcon(int IdIcon);

    // A new icon in the current category ("Сначала нужно выбрать категорию" without one); unless bulk
    // mode is on, the picture is asked for at once and the row posted when one is chosen.
    void InsertIcon();
    // A new category beside the current one.
    void InsertGroup();
    // "Добавить стандартные": pictures chosen in the picker become icons of the current category. A row
    // being inserted takes the first picture; a pending edit is ended first (posted when changed,
    // cancelled otherwise), so no existing icon is replaced.
    void AddStandardIcons();
    // An icon dropped on a category: moved there after the question. True when it moved.
    bool DropIcon(int IdIcon, int IdGroup);
    // A category dropped on another: moved under it. True when it moved.
    bool DropGroup(int IdGroup, int IdParent);

    // The image-list index of a category's node picture: 45 for the focused node, 44 otherwise.
    static int GroupImageIndex(bool focused);

    // Asks for the picture file of a new icon; empty when cancelled. Replaceable, so tests can answer.
    std::function<QString()> OnAskIconFile;
    // Runs the picker for "Добавить стандартные" (ChooseIcons by default). Replaceable for tests.
    std::function<bool(TImageList &Target)> OnChooseIcons;
    // Closes the chooser with OK or Cancel (set by SelectIcon).
    std::function<void(bool ok)> CloseChooser;

    // The picture file that the library stores for a picture added from the picker: drawn into a
    // 16 x 16 bitmap whose ground (and so its lower-left colour, which loaders make transparent) is
    // the colour of no picture, saved as a Windows bitmap file.
    static QByteArray StoredBitmap(const QPixmap &picture);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createData();
    void createActions();
    void createControls();
    void updatePreview();
    void updateActions();
    void groupScrolled();
    qv::data::DataSet *focusedDataSet() const;
    QVariant groupValueAt(int displayRow, const char *field) const;

    bool m_bulk = false;
    bool m_refreshing = false;
    QVariant m_lastGroup;
    QVariant m_newGroupParent;
    QPoint m_dragStart;
};

// Shows the icon library as a modal chooser positioned on IdIcon (the first icon of the first category
// for 0 or an id not found there: then the tree hides and all icons are searched). On OK IdIcon gets the
// chosen icon's id and the result is true; on Cancel IdIcon stays as it was. Needs the data module's
// connection (dm).
bool SelectIcon(int &IdIcon);
// Runs on the chooser right before it is shown modally (tests choose and close through it).
extern std::function<void(TfmIconSet &)> OnIconChooserShown;

// Registers the icon library window in the form-class registry ("Управление иконками").
void RegisterIconLibrary();
