/*
 * The icon library window: spGroups reads the categories and spIcons the icons, and each saves its
 * rows through an EXEC of a stored procedure; a category tree, an icon grid and a preview panel
 * show them. Moving to another category reopens spIcons filtered by that category (groupScrolled,
 * then RefreshIcons); with the tree hidden, all icons are read. Icons are added one at a time,
 * with AfterInsert asking for a file, or in bulk through the picker ChooseIcons, whose pictures
 * are stored as 16 x 16 bitmaps. Dragging an icon or a category onto a tree node moves it under
 * that node. SelectIcon hosts the same window in a modal chooser and returns the id of the icon
 * chosen.
 */
#include "shell/admin/tfmiconset.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/graphics/picturefile.h"
#include "platform/grid/treelist/picturecolumn.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/modaldialog.h"
#include "shell/ui/builtinimages.h"
#include "shell/main/formregistry.h"
#include "shell/datamodule/tdm.h"
#include "shell/admin/tfmiconload.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include <QCoreApplication>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// Called with the library right before SelectIcon runs the chooser's dialog.exec; empty unless a
// caller sets it.
std::function<void(TfmIconSet &)> OnIconChooserShown;

namespace {

// MIME formats for a drag. The payload of each is a decimal id: an icon's IdIcon or a category's
// IdGroup. eventFilter writes them when a drag starts and reads them back on a drop onto the tree.
const char *const IconSetIconMime = "application/x-quorvane-icon";
const char *const IconSetGroupMime = "application/x-quorvane-icon-category";
// The filter of the file dialogs that load icons.
QString IconSetLoadFilter()
{
    return QCoreApplication::translate("tfmiconset", "Изображения Windows Bitmaps (*.bmp)");
}

} // namespace

QString TfmIconSet::GroupsSQL()
{
    return QStringLiteral("SELECT * FROM vw_APP_IconGroups");
}

QString TfmIconSet::IconsSQL()
{
    // With :IdGroup null, COALESCE compares each row's IdGroup with itself, so every icon whose
    // IdGroup is set is returned; a category id returns only that category's icons. RefreshIcons
    // passes null while the tree is hidden.
    return QStringLiteral("SELECT * FROM vw_APP_Icons WHERE IdGroup = COALESCE(:IdGroup, IdGroup)");
}

int TfmIconSet::GroupImageIndex(bool focused)
{
    // Used by the tree's OnCustomDrawCell: the focused node gets the open folder picture and every
    // other node the closed one.
    return focused ? BuiltInImage::FolderOpen : BuiltInImage::FolderClosed;
}

// The canvas is RGB32 with no alpha and is filled with magenta first, so any transparent part of
// the source shows magenta in the stored bytes. The source is scaled into the full 16 x 16 rect: a
// 32 x 32 picture is smoothed down to half size, and a 16 x 16 one is drawn 1:1.
QByteArray TfmIconSet::StoredBitmap(const QPixmap &picture)
{
    QImage bitmap(16, 16, QImage::Format_RGB32);
    bitmap.fill(QColor(255, 0, 255));
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(bitmap.rect(), picture);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bitmap.save(&buffer, "BMP");
    return bytes;
}

// The hooks are set before createData because the data set callbacks call them. The steps must run
// in this order: createData, then createActions, then createControls, because the controls bind to
// the data sources and the actions. The queries open only when dm exists.
TfmIconSet::TfmIconSet(QWidget *parent) : TfmMDIOwner(parent)
{
    setObjectName(QStringLiteral("fmIconSet"));
    setWindowTitle(tr("Управление иконками"));
    // Returns an empty string when the user cancels or selects nothing; AfterInsert then leaves
    // the new row in insert.
    OnAskIconFile = [] {
        ModalDialog<QFileDialog> dialog(ModalParent(), tr("Добавление иконки"));
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(IconSetLoadFilter());
        dialog->setDefaultSuffix(QStringLiteral("bmp"));
        if (dialog.exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return QString();
        return dialog->selectedFiles().constFirst();
    };
    // Multi-select and small pictures, so the picker fills 16 x 16 pictures, which StoredBitmap
    // then writes unscaled.
    OnChooseIcons = [](TImageList &target) { return ChooseIcons(target, &ProgramImages(), true, true); };
    createData();
    createActions();
    createControls();
    AskBeforeClosing(spGroups);
    AskBeforeClosing(spIcons);
    // Cleared so that a single insert asks for its file; only AddStandardIcons sets it while it
    // runs.
    m_bulk = false;
    if (dm) {
        spGroups->open();
        // Recorded before RefreshIcons so that groupScrolled sees no change for the category that
        // was current when the query opened.
        m_lastGroup = CurrentGroupId();
        RefreshIcons();
    }
    updatePreview();
    updateActions();
}

// Clearing the callbacks means no notification raised while the children are destroyed can run
// updatePreview, updateActions or groupScrolled against members that are already gone.
TfmIconSet::~TfmIconSet()
{
    // The controls go before the data sets they show.
    dsIcons->OnDataChange = nullptr;
    dsGroups->OnDataChange = nullptr;
    dsIcons->OnStateChange = nullptr;
    dsGroups->OnStateChange = nullptr;
}

void TfmIconSet::createData()
{
    spGroups = new TQELADOQuery(this);
    spGroups->setObjectName(QStringLiteral("spGroups"));
    spIcons = new TQELADOQuery(this);
    spIcons->setObjectName(QStringLiteral("spIcons"));
    if (dm) {
        spGroups->setConnection(&dm->Connection());
        spIcons->setConnection(&dm->Connection());
    }
    spGroups->setSqlText(GroupsSQL());
    spGroups->setKeyField(QStringLiteral("IdGroup"));
    // Each table has one procedure, and an action code in the last argument picks the operation:
    // insert passes 0, update passes 1, and delete names @Action = 2. On insert, IdGroup OUTPUT
    // carries back the new key.
    spGroups->setSQLInsert({QStringLiteral("EXEC sp_APP_IconGroups :IdGroup OUTPUT, :IdParent, :GroupName, 0")});
    spGroups->setSQLUpdate({QStringLiteral("EXEC sp_APP_IconGroups :IdGroup, :IdParent, :GroupName, 1")});
    spGroups->setSQLDelete({QStringLiteral("EXEC sp_APP_IconGroups :IdGroup, @Action = 2")});
    spIcons->setSqlText(IconsSQL());
    spIcons->setKeyField(QStringLiteral("IdIcon"));
    spIcons->setSQLInsert({QStringLiteral("EXEC sp_APP_Icons :IdIcon OUTPUT , :IconValue, :IdGroup, 0")});
    spIcons->setSQLUpdate({QStringLiteral("EXEC sp_APP_Icons :IdIcon, :IconValue, :IdGroup, 1")});
    spIcons->setSQLDelete({QStringLiteral("EXEC sp_APP_Icons :IdIcon, @Action = 2")});
    // The parameter is typed as integer here in case it is null; RefreshIcons sets the type again
    // before every open.
    if (qv::data::Parameter *p = spIcons->parameters().findParam(u"IdGroup"))
        p->setDataType(qv::data::FieldType::Integer);
    spGroups->setCaption(tr("Категории"));
    spIcons->setCaption(tr("Иконки"));

    spGroups->AfterOpen = [](qv::data::DataSet *ds) {
        if (qv::data::Field *f = ds->findField(u"IdGroup")) {
            f->setDisplayLabel(tr("Код"));
            f->setReadOnly(true);
        }
        // The server refuses a nameless category; the data set says so first, in the user's words.
        if (qv::data::Field *f = ds->findField(u"GroupName")) {
            f->setDisplayLabel(tr("Категория"));
            f->setRequired(true);
        }
    };
    // However the insert is started (the toolbar, Ins, the main window's F6 or "Добавить запись"), the new
    // category is a sibling of the current one.
    spGroups->BeforeInsert = [this](qv::data::DataSet *ds) {
        // Taken before the insert because by OnNewRecord the current row is already the blank one.
        // In an empty list the new category becomes a root with a null parent; otherwise it gets
        // the current row's IdParent.
        m_newGroupParent = ds->isEmpty() ? QVariant::fromValue(nullptr) : ds->fieldByName(u"IdParent")->value();
    };
    spGroups->OnNewRecord = [this](qv::data::DataSet *ds) {
        if (qv::data::Field *f = ds->findField(u"IdParent"))
            f->setValue(m_newGroupParent);
    };
    spIcons->AfterOpen = [](qv::data::DataSet *ds) {
        if (qv::data::Field *f = ds->findField(u"IdIcon")) {
            f->setDisplayLabel(tr("Код"));
            f->setReadOnly(true);
        }
        if (qv::data::Field *f = ds->findField(u"IconValue")) {
            f->setDisplayLabel(tr("Иконка"));
            f->setRequired(true);
        }
        if (qv::data::Field *f = ds->findField(u"IdGroup")) {
            f->setDisplayLabel(tr("Категория"));
            f->setRequired(true);
        }
    };
    // Throwing here stops the append. An icon can be inserted only while the category tree is on
    // and has a real current category, because OnNewRecord files the icon under it.
    spIcons->BeforeInsert = [this](qv::data::DataSet *) {
        if (!aTree->isChecked() || qv::isNull(CurrentGroupId()) || !CurrentGroupId().isValid())
            throw qv::Exception(tr("Сначала нужно выбрать категорию"));
    };
    spIcons->OnNewRecord = [this](qv::data::DataSet *ds) { ds->fieldByName(u"IdGroup")->setValue(CurrentGroupId()); };
    // During AddStandardIcons m_bulk suppresses the prompt, since that loop sets IconValue itself.
    // Without the OnAskIconFile hook, or when it returns an empty name, the blank row stays in
    // insert for the user to fill or cancel.
    spIcons->AfterInsert = [this](qv::data::DataSet *ds) {
        if (m_bulk || !OnAskIconFile)
            return;
        const QString fileName = OnAskIconFile();
        if (fileName.isEmpty())
            return;
        // A file that is no picture leaves the row in insert, as one not chosen does.
        ds->fieldByName(u"IconValue")->setValue(qv::graphics::readPictureFile(fileName));
        ds->post();
    };

    dsGroups = new qv::data::DataSource(this, spGroups);
    dsIcons = new qv::data::DataSource(this, spIcons);
    // Only a notification that names no field reaches groupScrolled, so editing a cell never
    // refreshes the icons; groupScrolled in turn acts only on a changed category in browse state.
    dsGroups->OnDataChange = [this](qv::data::DataSource *, qv::data::Field *field) {
        if (!field)
            groupScrolled();
    };
    dsIcons->OnDataChange = [this](qv::data::DataSource *, qv::data::Field *) { updatePreview(); };
    dsIcons->OnStateChange = [this](qv::data::DataSource *) { updateActions(); };
    dsGroups->OnStateChange = [this](qv::data::DataSource *) { updateActions(); };
}

void TfmIconSet::createActions()
{
    const TImageList &images = ProgramImages();
    // With WidgetWithChildrenShortcut, F5, Ins and Ctrl+Del fire only while the focus is inside
    // this window. A negative image index leaves the action without an icon.
    auto make = [&](const char *name, const QString &caption, const QString &hint, int image) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty())
            action->setToolTip(hint);
        if (image >= 0)
            action->setIcon(images.Icon(image));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return action;
    };
    // Checked, the icons are filtered by the current category. Unchecked, the tree is hidden and
    // all icons are listed.
    aTree = make("aTree", tr("Категории"), tr("Разобрать по категориям"), BuiltInImage::FolderGroup);
    aTree->setCheckable(true);
    aTree->setChecked(true);
    aRefresh = make("aRefresh", tr("Обновить"), tr("Обновить"), BuiltInImage::Refresh);
    aRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    aLoad = make("aLoad", tr("Добавить стандартные"), tr("Добавить стандартные"), BuiltInImage::NewObject);
    aInsert = make("aInsert", tr("Добавить"), tr("Добавить запись"), BuiltInImage::InsertRecord);
    aInsert->setShortcut(QKeySequence(Qt::Key_Insert));
    aDelete = make("aDelete", tr("Удалить"), tr("Удалить запись"), BuiltInImage::DeleteRecord);
    aDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    aPost = make("aPost", tr("Сохранить"), tr("Сохранить изменения"), BuiltInImage::SaveRecord);
    aCancel = make("aCancel", tr("Отменить"), tr("Отменить изменения"), BuiltInImage::CancelRecord);
    // The actions are added to the form here, and createControls adds them to ClientArea too, so
    // their shortcuts reach both.
    addActions({aRefresh, aInsert, aDelete, aPost, aCancel});

    connect(aTree, &QAction::triggered, this, [this](bool on) { GuardedCall([this, on] { SetTreeVisible(on); }); });
    connect(aRefresh, &QAction::triggered, this, [this] {
        GuardedCall([this] {
            // Both lists are read again: their rows in edit are saved or dropped first, or nothing is read.
            if (!SettleEdit(spGroups) || !SettleEdit(spIcons))
                return;
            RefreshQuery(spGroups, false);
            RefreshIcons();
        });
    });
    connect(aLoad, &QAction::triggered, this, [this] { GuardedCall([this] { AddStandardIcons(); }); });
    connect(aInsert, &QAction::triggered, this, [this] {
        GuardedCall([this] {
            // Insert, delete, post and cancel act on whichever list focusedDataSet picks.
            if (focusedDataSet() == spGroups)
                InsertGroup();
            else
                InsertIcon();
        });
    });
    connect(aDelete, &QAction::triggered, this, [this] {
        GuardedCall([this] {
            qv::data::DataSet *ds = focusedDataSet();
            // Asks only when there is a row to delete. A closed or empty list, or a "No", leaves
            // the data unchanged.
            if (ds->active() && !ds->isEmpty() && AskYesNo(tr("Удалить запись?")))
                ds->deleteRecord();
        });
    });
    connect(aPost, &QAction::triggered, this, [this] { GuardedCall([this] { focusedDataSet()->post(); }); });
    connect(aCancel, &QAction::triggered, this, [this] { GuardedCall([this] { focusedDataSet()->cancel(); }); });
}

void TfmIconSet::createControls()
{
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QToolBar(tr("Сервис"), ClientArea);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar->addAction(aTree);
    // Only the category toggle shows its caption beside its icon; every other button is icon only.
    if (auto *button = ToolBar->widgetForAction(aTree))
        if (auto *tool = qobject_cast<QToolButton *>(button))
            tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar->addAction(aRefresh);
    // The main window's grid save, preview and print actions are added only when that window and
    // its actions exist.
    if (MainForm && MainForm->Actions) {
        ToolBar->addSeparator();
        ToolBar->addAction(MainForm->Actions->dxDBGridSave1);
        ToolBar->addAction(MainForm->Actions->dxDBGridPreview1);
        ToolBar->addAction(MainForm->Actions->dxDBGridPrint1);
    }
    ToolBar->addSeparator();
    ToolBar->addAction(aLoad);
    ToolBar->addSeparator();
    ToolBar->addAction(aInsert);
    ToolBar->addAction(aDelete);
    ToolBar->addAction(aPost);
    ToolBar->addAction(aCancel);
    layout->addWidget(ToolBar);

    Splitter = new QSplitter(Qt::Horizontal, ClientArea);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Tree = new qv::grid::DBTreeList(Splitter);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setKeyField(QStringLiteral("IdGroup"));
    Tree->setParentField(QStringLiteral("IdParent"));
    Tree->setOption(qv::grid::TreeListOption::Editing, true);
    Tree->setShowHeader(false);
    Tree->setDataSource(dsGroups);
    Tree->createColumn(QStringLiteral("GroupName"))->setWidth(180);
    Tree->setImages(ProgramImages().Icons());
    Tree->OnCustomDrawCell = [this](qv::grid::TreeListControl *, const QModelIndex &node, qv::grid::GridColumn *,
                                    QStyleOptionViewItem &option) {
        // A node counts as focused when its row and its parent both match the tree's focused node,
        // so equal rows under different parents do not match. An image index past the tree's list
        // keeps the default decoration.
        const bool focused = Tree->focusedNode().isValid() && node.row() == Tree->focusedNode().row() &&
                             node.parent() == Tree->focusedNode().parent();
        const int image = GroupImageIndex(focused);
        if (image < Tree->images().size()) {
            option.icon = Tree->images().at(image);
            option.features |= QStyleOptionViewItem::HasDecoration;
            option.decorationSize = QSize(16, 16);
        }
    };
    // Both viewports are filtered for drag and drop, but only the tree's accepts drops.
    Tree->view()->viewport()->installEventFilter(this);
    Tree->view()->viewport()->setAcceptDrops(true);
    Tree->setMinimumWidth(120);

    Grid = new qv::grid::DBGrid(Splitter);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setOption(qv::grid::TreeListOption::Editing, true);
    Grid->setOption(qv::grid::TreeListOption::RowAutoHeight, true);
    Grid->setOption(qv::grid::TreeListOption::Indicator, true);
    Grid->setDataSource(dsIcons);
    auto *idColumn = Grid->createColumn(QStringLiteral("IdIcon"));
    idColumn->setReadOnly(true);
    idColumn->setWidth(60);
    GridIconValue = new qv::grid::PictureColumn(Grid);
    Grid->addColumn(GridIconValue, QStringLiteral("IconValue"), QStringLiteral("GridIconValue"));
    GridIconValue->setWidth(120);
    GridIconValue->setMinRowHeight(34);
    GridIconValue->setLoadFilter(IconSetLoadFilter());
    // The column's own button runs the command directly: the Part's version first put the current row
    // into edit, so that the first chosen picture replaced an icon in use.
    GridIconValue->addCustomButton(tr("Добавить стандартные"), [this] { GuardedCall([this] { AddStandardIcons(); }); });
    // The column's load and save name a file they refuse in the program's own error box.
    Grid->OnError = [](qv::grid::TreeListControl *, const QString &message) { ShowError(message); };
    Grid->view()->viewport()->installEventFilter(this);
    // The preview follows the grid's focused node as well as every data change of dsIcons.
    connect(Grid, &qv::grid::TreeListControl::focusedNodeChanged, this, [this] { updatePreview(); });

    auto *previewPanel = new QWidget(Splitter);
    previewPanel->setObjectName(QStringLiteral("PreviewPanel"));
    auto *preview = new QVBoxLayout(previewPanel);
    preview->addWidget(new QLabel(tr("Просмотр:"), previewPanel));
    PreviewStretched = new QLabel(previewPanel);
    PreviewStretched->setObjectName(QStringLiteral("PreviewStretched"));
    // The stretched preview scales every picture into 96 x 96. PreviewReal shows the same pixmap
    // at its own size.
    PreviewStretched->setFixedSize(96, 96);
    PreviewStretched->setFrameShape(QFrame::StyledPanel);
    PreviewStretched->setScaledContents(true);
    preview->addWidget(PreviewStretched);
    preview->addSpacing(8);
    preview->addWidget(new QLabel(tr("Реальный размер:"), previewPanel));
    PreviewReal = new QLabel(previewPanel);
    PreviewReal->setObjectName(QStringLiteral("PreviewReal"));
    PreviewReal->setMinimumSize(40, 40);
    PreviewReal->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    preview->addWidget(PreviewReal);
    preview->addStretch();

    Splitter->addWidget(Tree);
    Splitter->addWidget(Grid);
    Splitter->addWidget(previewPanel);
    // Only the grid (index 1) takes the extra width on resize.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({180, 300, 120});
    layout->addWidget(Splitter, 1);

    BottomPanel = new QWidget(ClientArea);
    auto *bottom = new QHBoxLayout(BottomPanel);
    bottom->addStretch();
    btnOK = new QPushButton(tr("OK"), BottomPanel);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("Отмена"), BottomPanel);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    // The panel is hidden in the library window; SelectIcon shows it. The buttons do nothing until
    // SelectIcon sets CloseChooser.
    BottomPanel->setVisible(false);
    layout->addWidget(BottomPanel);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (CloseChooser)
            CloseChooser(true);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (CloseChooser)
            CloseChooser(false);
    });
    ClientArea->addActions({aRefresh, aInsert, aDelete, aPost, aCancel});
}

QVariant TfmIconSet::CurrentGroupId() const
{
    // Returns a null variant for a closed or empty list; callers such as BeforeInsert and
    // RefreshIcons test for that.
    if (!spGroups->active() || spGroups->isEmpty())
        return QVariant::fromValue(nullptr);
    return spGroups->fieldByName(u"IdGroup")->value();
}

int TfmIconSet::CurrentIconId() const
{
    // Returns 0 when there is no row, and also for a row being inserted, which has no id yet;
    // callers treat any value <= 0 as no icon.
    if (!spIcons->active() || spIcons->isEmpty() || spIcons->state() == qv::data::DataSetState::Insert)
        return 0;
    return spIcons->fieldByName(u"IdIcon")->asInteger();
}

void TfmIconSet::groupScrolled()
{
    // Skipped while RefreshIcons reopens spIcons and while a category is being edited or inserted,
    // so a half-typed category never refilters the grid.
    if (m_refreshing || spGroups->state() != qv::data::DataSetState::Browse)
        return;
    const QVariant group = CurrentGroupId();
    // Moving within the same category does nothing; only a changed IdGroup reopens the icons.
    if (SameValue(group, m_lastGroup))
        return;
    m_lastGroup = group;
    GuardedCall([this] { RefreshIcons(); });
    // The repaint moves the open folder picture to the newly focused node.
    Tree->view()->viewport()->update();
}

void TfmIconSet::RefreshIcons()
{
    // Without a data module or a connection of its own, spIcons cannot open, so nothing is done.
    if (!dm && !spIcons->connection())
        return;
    m_refreshing = true;
    // The guard clears m_refreshing even when open throws, so groupScrolled is not blocked for
    // good.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_refreshing};
    const bool tree = aTree->isChecked();
    const QVariant group = tree ? CurrentGroupId() : QVariant::fromValue(nullptr);
    qv::data::Parameter *p = spIcons->parameters().paramByName(u"IdGroup");
    p->setDataType(qv::data::FieldType::Integer);
    // An invalid group (for example no current row) becomes null as well, and through COALESCE
    // that lists all icons.
    p->setValue(group.isValid() ? group : QVariant::fromValue(nullptr));
    if (spIcons->active()) {
        // A pending edit is ended before closing so the reopen does not drop it silently.
        spIcons->checkBrowseMode();
        spIcons->close();
    }
    spIcons->open();
    updatePreview();
    updateActions();
}

void TfmIconSet::SetTreeVisible(bool on)
{
    // Checks the action too, because SelectIcon calls this directly as well as through the action.
    aTree->setChecked(on);
    Tree->setVisible(on);
    RefreshIcons();
}

bool TfmIconSet::LocateIcon(int IdIcon)
{
    return spIcons->active() && LocateFieldValue(spIcons, QStringLiteral("IdIcon"), IdIcon);
}

void TfmIconSet::InsertIcon()
{
    // A pending edit is ended first; InsertGroup does the same for categories.
    spIcons->checkBrowseMode();
    spIcons->append();
}

void TfmIconSet::InsertGroup()
{
    spGroups->checkBrowseMode();
    spGroups->append();
}

// Example: the picker returns 3 pictures. The first pass appends a row (or reuses a row already in
// insert), OnNewRecord files it under the current category, and the pass sets IconValue and posts;
// each later pass appends and posts one more, so 3 new rows follow. A throwing post stops the loop
// and keeps the rows already posted.
void TfmIconSet::AddStandardIcons()
{
    if (!spIcons->active() || !spIcons->canModify())
        return;
    // The picker's loop may close this window (a lost connection closes every window): after it, the
    // window is touched only while it lives.
    const QPointer<TfmIconSet> self(this);
    m_bulk = true;
    const auto endBulk = qScopeGuard([self] {
        if (self)
            self->m_bulk = false;
    });
    TImageList pictures(16, 16);
    // A cancelled picker, no hook, or a window closed during the picker adds nothing.
    if (!OnChooseIcons || !OnChooseIcons(pictures) || self.isNull())
        return;
    // A pending edit of an existing icon is ended first, so that no chosen picture replaces it.
    if (spIcons->state() == qv::data::DataSetState::Edit) {
        if (spIcons->modified())
            spIcons->post();
        else
            spIcons->cancel();
    }
    for (int i = 0; i < pictures.Count(); ++i) {
        // After each post the list is back in browse, so every later picture gets a row of its
        // own.
        if (spIcons->state() != qv::data::DataSetState::Insert)
            spIcons->append();
        spIcons->fieldByName(u"IconValue")->setValue(StoredBitmap(pictures.Pixmap(i)));
        spIcons->post();
    }
}

QVariant TfmIconSet::groupValueAt(int displayRow, const char *field) const
{
    // A negative display row, as for a drop onto no node, gives an invalid QVariant, which
    // converts to 0, and the drop handlers reject 0.
    if (displayRow < 0 || !spGroups->active())
        return QVariant();
    return spGroups->withDisplayRow(displayRow, [&] { return spGroups->fieldByName(QString::fromLatin1(field))->value(); });
}

bool TfmIconSet::DropIcon(int IdIcon, int IdGroup)
{
    // Ids must be positive. A target of 0 means the drop landed on no category.
    if (IdIcon <= 0 || IdGroup <= 0)
        return false;
    const QVariant name = spGroups->lookup(QStringLiteral("IdGroup"), IdGroup, QStringLiteral("GroupName"));
    if (!AskYesNo(tr("Переместить выбранную иконку в категорию ") + u'"' + name.toString() + QStringLiteral("\"?")))
        return false;
    spIcons->checkBrowseMode();
    // The icon must be in the list as currently read; if it cannot be located, nothing moves.
    if (!LocateIcon(IdIcon))
        return false;
    spIcons->edit();
    spIcons->fieldByName(u"IdGroup")->setValue(IdGroup);
    spIcons->post();
    // The icon left the category shown.
    if (aTree->isChecked())
        RefreshIcons();
    return true;
}

bool TfmIconSet::DropGroup(int IdGroup, int IdParent)
{
    // Rejects dropping a category onto itself. Unlike a moved icon, a moved category is reparented
    // without asking.
    if (IdGroup <= 0 || IdParent <= 0 || IdGroup == IdParent)
        return false;
    spGroups->checkBrowseMode();
    if (!LocateFieldValue(spGroups, QStringLiteral("IdGroup"), IdGroup))
        return false;
    spGroups->edit();
    spGroups->fieldByName(u"IdParent")->setValue(IdParent);
    spGroups->post();
    return true;
}

qv::data::DataSet *TfmIconSet::focusedDataSet() const
{
    const QWidget *focus = QApplication::focusWidget();
    if (focus && Tree->isAncestorOf(focus))
        return spGroups;
    if (focus && Grid->isAncestorOf(focus))
        return spIcons;
    // The focus is elsewhere (it went with an error box): the commands act on the row being edited.
    const auto editing = [](const qv::data::DataSet *ds) {
        return ds->state() == qv::data::DataSetState::Edit || ds->state() == qv::data::DataSetState::Insert;
    };
    // When only the categories are being edited, the commands go to spGroups; in every other case,
    // including both lists or neither in edit, they go to spIcons.
    return editing(spGroups) && !editing(spIcons) ? spGroups : spIcons;
}

void TfmIconSet::updatePreview()
{
    QImage picture;
    // A row in insert in an empty list is previewed too, so a picture loaded into the new row
    // shows at once. With nothing to show, the empty image clears both labels.
    if (spIcons->active() && (!spIcons->isEmpty() || spIcons->state() == qv::data::DataSetState::Insert))
        picture = qv::grid::PictureColumn::pictureOf(spIcons->fieldByName(u"IconValue")->value());
    const QPixmap pixmap = QPixmap::fromImage(picture);
    PreviewStretched->setPixmap(pixmap);
    PreviewReal->setPixmap(pixmap);
}

void TfmIconSet::updateActions()
{
    const bool icons = spIcons->active();
    // Insert and delete are enabled by the icon list alone, even though focusedDataSet may send
    // them to the categories.
    aLoad->setEnabled(icons && spIcons->canModify());
    const bool editing = (spIcons->active() && spIcons->state() != qv::data::DataSetState::Browse) ||
                         (spGroups->active() && spGroups->state() != qv::data::DataSetState::Browse);
    aPost->setEnabled(editing);
    aCancel->setEnabled(editing);
    aInsert->setEnabled(icons);
    aDelete->setEnabled(icons);
}

bool TfmIconSet::eventFilter(QObject *watched, QEvent *event)
{
    // The MDI window filters its client area's events too, also while the controls are being made.
    const bool inTree = Tree && watched == Tree->view()->viewport();
    const bool inGrid = Grid && watched == Grid->view()->viewport();
    if (!inTree && !inGrid)
        return TfmMDIOwner::eventFilter(watched, event);
    switch (event->type()) {
    // The press point is remembered so that a later move can measure the drag distance from it.
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton)
            m_dragStart = me->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // A drag starts only with the left button held and after moving at least the platform's
        // start-drag distance.
        if (!(me->buttons() & Qt::LeftButton) ||
            (me->position().toPoint() - m_dragStart).manhattanLength() < QApplication::startDragDistance())
            break;
        QByteArray payload;
        const char *mime = nullptr;
        // Only a posted row with a positive id can be dragged, never a row in edit or insert.
        // Example: icon 42 gives the payload "42".
        if (inGrid && CurrentIconId() > 0 && spIcons->state() == qv::data::DataSetState::Browse) {
            payload = QByteArray::number(CurrentIconId());
            mime = IconSetIconMime;
        } else if (inTree && spGroups->state() == qv::data::DataSetState::Browse && CurrentGroupId().toInt() > 0) {
            payload = QByteArray::number(CurrentGroupId().toInt());
            mime = IconSetGroupMime;
        }
        if (!mime)
            break;
        auto *data = new QMimeData;
        data->setData(QString::fromLatin1(mime), payload);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        // exec blocks until the drop ends. Returning true keeps the view from starting its own
        // drag or selection for this move.
        drag->exec(Qt::MoveAction);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        if (!inTree)
            break;
        auto *de = static_cast<QDropEvent *>(event);
        const QModelIndex node = Tree->view()->indexAt(de->position().toPoint());
        const bool ok = node.isValid() && (de->mimeData()->hasFormat(QString::fromLatin1(IconSetIconMime)) ||
                                           de->mimeData()->hasFormat(QString::fromLatin1(IconSetGroupMime)));
        // DragEnter is always accepted so that the DragMove events keep coming. DragMove is
        // accepted only over a node and with one of the two formats; elsewhere it is ignored,
        // which shows the drop as refused.
        if (ok || event->type() == QEvent::DragEnter) {
            de->setDropAction(Qt::MoveAction);
            de->accept();
        }
        if (!ok && event->type() == QEvent::DragMove)
            de->ignore();
        return true;
    }
    case QEvent::Drop: {
        if (!inTree)
            break;
        auto *de = static_cast<QDropEvent *>(event);
        const QModelIndex node = Tree->view()->indexAt(de->position().toPoint());
        // Example: icon 42 dropped on category 7 gives target 7, and then DropIcon(42, 7) runs.
        const int target = groupValueAt(Tree->displayRowOf(node), "IdGroup").toInt();
        const QMimeData *data = de->mimeData();
        // The drop is accepted before the move is made, so the drag ends even when the move is
        // refused or throws; GuardedCall catches the throw.
        de->acceptProposedAction();
        GuardedCall([&] {
            if (data->hasFormat(QString::fromLatin1(IconSetIconMime)))
                DropIcon(data->data(QString::fromLatin1(IconSetIconMime)).toInt(), target);
            else if (data->hasFormat(QString::fromLatin1(IconSetGroupMime)))
                DropGroup(data->data(QString::fromLatin1(IconSetGroupMime)).toInt(), target);
        });
        return true;
    }
    default:
        break;
    }
    return TfmMDIOwner::eventFilter(watched, event);
}

namespace {

// The chooser closed with Esc or its window's close button settles the library's edits as "OK" and
// "Отмена" do; while they stay unsettled the chooser stays open.
class IconChooserCloseGuard : public QObject {
public:
    explicit IconChooserCloseGuard(TfmIconSet &form) : m_form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a plain Esc counts; Esc with a modifier and every other key pass through untouched.
        const bool closing = event->type() == QEvent::Close ||
                             (event->type() == QEvent::KeyPress &&
                              static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
                              static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier);
        if (closing && !m_form.SettleEdits()) {
            // The close is ignored and the event consumed, so neither the dialog nor its default
            // Esc handling closes the chooser.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TfmIconSet &m_form;
};

} // namespace

bool SelectIcon(int &IdIcon)
{
    // The form is created without a parent and owned here; TChooserDialog hosts it at 640 x 420.
    auto form = std::make_unique<TfmIconSet>();
    TChooserDialog chooser(*form, QSize(640, 420));
    QDialog &dialog = chooser.dialog();
    dialog.setObjectName(QStringLiteral("IconChooser"));
    form->BottomPanel->setVisible(true);
    // However the chooser closes, the library's unsaved edits (a renamed category, a picture loaded into a
    // cell) are settled first, as when the library's window closes: "Сохранить изменения?"; "Отмена" keeps
    // the chooser open with them.
    TfmIconSet *library = form.get();
    // Captures the dialog by reference: this is valid only while SelectIcon runs, and the buttons
    // can fire only inside dialog.exec.
    form->CloseChooser = [&dialog, library](bool ok) {
        if (!library->SettleEdits())
            return;
        ok ? dialog.accept() : dialog.reject();
    };
    IconChooserCloseGuard closeGuard(*form);
    dialog.installEventFilter(&closeGuard);
    // If the icon is not in the first category's list, the tree is hidden so that all icons are
    // read, and the icon is looked for again.
    if (IdIcon > 0 && !form->LocateIcon(IdIcon)) {
        form->SetTreeVisible(false);
        form->LocateIcon(IdIcon);
    }
    if (OnIconChooserShown)
        OnIconChooserShown(*form);
    const int result = dialog.exec();
    dialog.removeEventFilter(&closeGuard);
    if (result != QDialog::Accepted)
        return false;
    // The result is the grid's current icon: an empty list or a row still in insert yields 0, and
    // then IdIcon is left unchanged and false is returned.
    const int chosen = form->CurrentIconId();
    if (chosen <= 0)
        return false;
    IdIcon = chosen;
    return true;
}

void RegisterIconLibrary()
{
    // Registers the form only once; later calls find the class and do nothing.
    if (!GetFormClass(QStringLiteral("TfmIconSet")))
        RegisterForm<TfmIconSet>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Управление иконками")));
}
