/*
 * Lists instances in a frame with one tab control. The first tab holds a common list: spRight
 * shown in dxDBGrid1. After that comes one tab for each base type found in the common list's rows;
 * its query and grid are built on first show from the type's list layout. Commands act on the
 * current page's dataset or on its grid selection: opening a card, creating, deleting, copying and
 * pasting through the program's instance clipboard, unlocking, versions, related objects, delayed
 * publication, saving files and status changes through TInstanceListOps. UpdateLevel counts nested
 * bulk work, and while it is raised the row handlers stay idle. A frame-owned edit card follows
 * the current row, and when it refuses to leave a row a page change is undone.
 */
#include "browse/tfrmmetadata.h"

#include "browse/instancelistgrid.h"
#include "browse/tinstancelistops.h"
#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/rowstore.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/gridfilter.h"
#include "platform/grid/treelist/columnproperties.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/picturecolumn.h"
#include "qel_common/basetypemodel/iconindexmap.h"
#include "qel_common/basetypemodel/tdefaultvalue.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/gridactions/output/tdxcontrolprint.h"
#include "qel_common/gridactions/output/tdxcontrolpreview.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolstatus.h"
#include "qel_common/gridactions/view/tdxdbgridautofilter.h"
#include "qel_common/gridactions/view/tdxdbgridautoheight.h"
#include "qel_common/gridactions/view/tdxdbgridautosearch.h"
#include "qel_common/gridactions/view/tdxdbgridautowidth.h"
#include "qel_common/gridactions/view/tdxdbgridcustomize.h"
#include "qel_common/gridactions/view/tdxdbgridfooter.h"
#include "qel_common/gridactions/view/tdxdbgridgroups.h"
#include "qel_common/gridactions/output/tdxdbgridsave.h"
#include "qel_common/gridactions/search/tdxdbgridsearchdlg.h"
#include "qel_common/gridframe/gridpickers.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/keepwindow.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/tfmfingers.h"
#include "qel_common/util/tinitext.h"
#include "shell/ui/builtinimages.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"
#include "shell/datamodule/tmodifyinfo.h"
#include "shell/datamodule/ttypecardinfo.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using qv::data::DataSet;
using qv::data::FieldType;
using qv::grid::DBGrid;
using qv::grid::GridColumn;

namespace {

// The frame's commands that have keys: name, caption, hint, picture and key.
struct FrameKeyedAction {
    const char *name;
    const char *caption;
    const char *hint;
    int image;
    QKeyCombination key;
};
// createActions reads this table to make the actions, and KeyedCommands reads it to list the keys.
// An empty hint, as for aStandard, becomes an empty QString without a translation lookup.
const FrameKeyedAction FrameKeyedActions[] = {
    {"aProp", QT_TRANSLATE_NOOP("TfrmMetaData", "Редактировать"), QT_TRANSLATE_NOOP("TfrmMetaData", "Редактировать объект"),
     BuiltInImage::Properties, Qt::Key_F12},
    {"aInsert", QT_TRANSLATE_NOOP("TfrmMetaData", "Создать объект"), QT_TRANSLATE_NOOP("TfrmMetaData", "Создать объект"),
     BuiltInImage::NewObject, Qt::CTRL | Qt::Key_Insert},
    {"aDelete", QT_TRANSLATE_NOOP("TfrmMetaData", "Удалить объект"), QT_TRANSLATE_NOOP("TfrmMetaData", "Удалить объект"),
     BuiltInImage::DeleteRecord, Qt::CTRL | Qt::Key_Delete},
    {"aVers", QT_TRANSLATE_NOOP("TfrmMetaData", "Версии объекта"), QT_TRANSLATE_NOOP("TfrmMetaData", "Версии объекта"),
     BuiltInImage::Versions, Qt::CTRL | Qt::ALT | Qt::Key_V},
    {"aUnlock", QT_TRANSLATE_NOOP("TfrmMetaData", "Разблокировать"), QT_TRANSLATE_NOOP("TfrmMetaData", "Разблокировать"),
     BuiltInImage::Unlock, Qt::CTRL | Qt::ALT | Qt::Key_U},
    {"aDepend", QT_TRANSLATE_NOOP("TfrmMetaData", "Связанные объекты"), QT_TRANSLATE_NOOP("TfrmMetaData", "Связанные объекты"),
     BuiltInImage::Related, Qt::CTRL | Qt::ALT | Qt::Key_D},
    {"aSched", QT_TRANSLATE_NOOP("TfrmMetaData", "Отложенная публикация"),
     QT_TRANSLATE_NOOP("TfrmMetaData", "Отложенная публикация"), BuiltInImage::Schedule, Qt::CTRL | Qt::ALT | Qt::Key_S},
    {"aStandard", QT_TRANSLATE_NOOP("TfrmMetaData", "Свойства"), "", BuiltInImage::ObjectInfo, Qt::CTRL | Qt::Key_I},
};

QString frameText(const char *text)
{
    // Only non-empty texts are translated. They are looked up in the "TfrmMetaData" context that
    // QT_TRANSLATE_NOOP marked them with.
    return *text ? QCoreApplication::translate("TfrmMetaData", text) : QString();
}

// Raises UpdateLevel for a run of several rows and lowers it again, also after a failure.
class MetaFrameUpdateGuard {
public:
    // The level goes up on construction and down on destruction, so it is restored even when the
    // guarded block throws. Copying is deleted because two copies would lower the level twice.
    explicit MetaFrameUpdateGuard(int &level) : m_level(level) { ++m_level; }
    ~MetaFrameUpdateGuard() { --m_level; }
    MetaFrameUpdateGuard(const MetaFrameUpdateGuard &) = delete;
    MetaFrameUpdateGuard &operator=(const MetaFrameUpdateGuard &) = delete;

private:
    int &m_level;
};

// The grids' keys: Ctrl+A, Ctrl+C, Ctrl+V and the host's handler for every key with Ctrl.
class MetaFrameKeyFilter : public QObject {
public:
    MetaFrameKeyFilter(QObject *parent, std::function<void(QKeyEvent *)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->modifiers() & Qt::ControlModifier) {
                m_handler(key);
                // Every Ctrl key press goes to the handler. Only Ctrl+C and Ctrl+V are consumed,
                // and only while the event is still accepted after the handler. Ctrl+A and every
                // other Ctrl key go on to the view.
                return key->isAccepted() && (key->key() == Qt::Key_C || key->key() == Qt::Key_V);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QKeyEvent *)> m_handler;
};

// These are dynamic property names. The first holds the tag of a tool button or schedule item; the
// second holds the TInsertedItem stored on each create-menu action.
const char *const metaFrameTagProperty = "qvTag";
const char *const metaFrameItemProperty = "qvInsertedItem";

} // namespace

// Registering the type lets FillCreateMenu store a TInsertedItem in a QVariant property.
Q_DECLARE_METATYPE(TInsertedItem)

TMetadataButtons DefaultMetadataButtons()
{
    TMetadataButtons set;
    // The enum is walked by its integer values. Every enumerator whose value lies from mbPreview
    // to mbSaveBin inclusive goes into the set, so the result depends on the enum's declaration
    // order.
    for (int b = static_cast<int>(TMetadataButton::mbPreview); b <= static_cast<int>(TMetadataButton::mbSaveBin); ++b)
        set.insert(static_cast<TMetadataButton>(b));
    return set;
}

// Page data is parented to its tab sheet. PageData finds it there as a direct child, and it is
// destroyed together with the sheet.
TPageData::TPageData(QObject *Owner, int IdBaseType, const QString &BaseTypeAlias, const QString &ListControls,
                     const QString &ListQuery)
    : QObject(Owner), IdBaseType(IdBaseType), BaseTypeAlias(BaseTypeAlias), ListControls(ListControls),
      ListQuery(ListQuery)
{
}

TfrmMetaData::TfrmMetaData(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMetaData"));
    // spRight comes from InstanceListGrid with its standard fields. The extra integer field "ord"
    // holds the stored order used when sorting is not allowed.
    spRight = InstanceListGrid::CreateQuery(this, QStringLiteral("spRight"));
    spRight->fieldByName(u"InstanceName")->setDisplayLabel(tr("Название"));
    new qv::data::Field(spRight, QStringLiteral("ord"), FieldType::Integer);
    // With Common set, spRight's BeforeOpen also rebuilds its SQL and parameters from Filter.
    setupInstanceQuery(spRight, true);
    dsRight = new qv::data::DataSource(this, spRight);
    Inserted = new TQELADOQuery(this);
    Inserted->setObjectName(QStringLiteral("Inserted"));
    if (dm)
        Inserted->setConnection(&dm->Connection());
    Inserted->setReadOnly(true);
    // Inserted feeds the create-object menu with the types that can be created under a base type.
    // Each row gets an icon (the closed icon first, the opened one as fallback), and the rows are
    // sorted by type name.
    Inserted->setSqlText(QStringLiteral("SELECT b.*, COALESCE(i.IdIconClosed, i.IdIconOpened) AS IdIcon\n"
                                        "FROM vw_APP_CreateObjectMenu b\n"
                                        "LEFT OUTER JOIN vw_APP_BaseTypeView i ON i.IdBaseType = b.CIdBaseType\n"
                                        "WHERE b.idBaseType = :IdBaseType\n"
                                        "ORDER BY CBaseTypeName"));
    // The default picks a row of a query under a caption. A false result cancels
    // ScheduleItemClick.
    ChooseStatus = [](DataSet *query, const QString &caption) { return SelectFromQuery(query, caption); };
    Ops = new TInstanceListOps(this);
    // Ops works on whichever grid the current page shows. On the common page that grid is null
    // while dxDBGrid1 is hidden.
    Ops->ActiveGrid = [this] { return GetCurrentGrid(); };
    Ops->AskBeforeStateChange = false;
    Ops->NameFromCodeWhenMissing = true;
    Ops->RefreshOnlyWhenChanged = true;
    // Without a grid the current row is the one acted on.
    Ops->ActiveQuery = [this] { return qobject_cast<TQELADOQuery *>(GetCurrentDataSet()); };
    // Ops brackets its own bulk work through this callback, so the row handlers stay idle while it
    // changes rows.
    Ops->ChangeUpdateLevel = [this](bool up) { UpdateLevel += up ? 1 : -1; };
    // The order matters. The actions must exist before createControls puts them on the tool bar
    // and menus, and SetVisibleButtons needs the tool bar, N12, ToolButton2 and StatusColumn that
    // createControls makes.
    createActions();
    createControls();
    SetVisibleButtons(DefaultMetadataButtons());
    SetAllowSorting(true);
    UpdateActions();
}

TfrmMetaData::~TfrmMetaData()
{
    // Set first, so that RefreshInstances and ReadRowsAgainKeepingRow return at once while the
    // frame is being destroyed.
    m_destroying = true;
    // The window is hidden by now: the common grid counts as shown while it is on the page control and
    // not hidden on purpose (the calendar hides it).
    if (!LayoutKey.isEmpty() && Pages->indexOf(dxTabSheet1) >= 0 && !dxDBGrid1->isHidden())
        dxDBGrid1->saveToRegistry(LayoutKey + QStringLiteral("\\dxDBGrid1"));
    // Each type page's grid is saved under its own object name below LayoutKey. Pages that were
    // never shown have no grid, and saveTypePageLayout skips them.
    for (int i = 0; i < Pages->count(); ++i)
        saveTypePageLayout(PageData(i));
}

void TfrmMetaData::saveTypePageLayout(TPageData *Page)
{
    // Nothing is stored while LayoutKey is empty, that is, until Init has set it.
    if (Page && Page->Grid && !LayoutKey.isEmpty())
        Page->Grid->saveToRegistry(LayoutKey + QStringLiteral("\\") + Page->Grid->objectName());
}

QList<TCommandKey> TfrmMetaData::KeyedCommands()
{
    // The key list comes from the same table as the actions, plus Ctrl+A, which no action carries.
    QList<TCommandKey> keys;
    for (const FrameKeyedAction &k : FrameKeyedActions)
        keys.append({QKeySequence(k.key), frameText(k.caption)});
    // The grids select every row on Ctrl+A.
    keys.append({QKeySequence(Qt::CTRL | Qt::Key_A), tr("Выделить все")});
    return keys;
}

void TfrmMetaData::createActions()
{
    // The WidgetWithChildrenShortcut context makes a key fire only while focus is inside this
    // frame.
    auto make = [this](const char *name, const QString &caption, const QString &hint, int image,
                       const QKeySequence &key = {}) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        if (image >= 0)
            a->setIcon(ProgramImages().Icon(image));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    // The name is looked up in the table. A name missing from it gives an action with no caption,
    // hint or key, and image -1 means no icon.
    auto keyed = [&make](const char *name) {
        for (const FrameKeyedAction &k : FrameKeyedActions)
            if (qstrcmp(k.name, name) == 0)
                return make(name, frameText(k.caption), frameText(k.hint), k.image, QKeySequence(k.key));
        return make(name, QString(), QString(), -1);
    };
    aProp = keyed("aProp");
    aInsert = keyed("aInsert");
    aDelete = keyed("aDelete");
    aVers = keyed("aVers");
    aUnlock = keyed("aUnlock");
    aDepend = keyed("aDepend");
    aSched = keyed("aSched");
    // Copy, paste and save-to-disk are not in the table and have no shortcut. Ctrl+C and Ctrl+V
    // reach copy and paste through the grid key filter instead.
    aCopy = make("aCopy", tr("Копировать"), tr("Копировать (Ctrl+C)"), BuiltInImage::Copy);
    aPaste = make("aPaste", tr("Вставить"), tr("Вставить (Ctrl+V)"), BuiltInImage::Paste);
    aSaveBinary = make("aSaveBinary", tr("Сохранить на диск..."), tr("Сохранить на диск..."), BuiltInImage::DiskFiles);
    aStandard = keyed("aStandard");

    // Each action's work runs inside GuardedCall; the work object is moved into the connected
    // lambda.
    auto run = [this](QAction *a, std::function<void()> work) {
        connect(a, &QAction::triggered, this, [work = std::move(work)] { GuardedCall(work); });
    };
    run(aProp, [this] { OpenCurrentInstance(); });
    run(aInsert, [this] {
        // The create menu drops down below the tool button while that button shows. Otherwise, as
        // when the key is used, it opens at the mouse cursor.
        if (bInsert && bInsert->isVisible())
            pmNew->popup(bInsert->mapToGlobal(QPoint(0, bInsert->height())));
        else
            pmNew->popup(QCursor::pos());
    });
    run(aDelete, [this] { aDeleteExecute(); });
    run(aVers, [this] {
        const int id = GetCurrentInstanceId();
        // Nothing happens when there is no row or when the instance is open elsewhere. After the
        // dialog the shown list is read again, because its row may have changed.
        if (id <= 0 || isOpen(id))
            return;
        ShowInstanceVersions(id);
        if (auto *q = qobject_cast<TQELADOQuery *>(GetCurrentDataSet()); q && q->active())
            RefreshQuery(q, false);
    });
    run(aDepend, [this] {
        const int id = GetCurrentInstanceId();
        if (id <= 0 || isOpen(id))
            return;
        ShowInstanceDepends(id, GetCurrentCaption());
        if (auto *q = qobject_cast<TQELADOQuery *>(GetCurrentDataSet()); q && q->active())
            RefreshQuery(q, false);
    });
    run(aUnlock, [this] { aUnlockExecute(); });
    run(aSched, [this] {
        // A read-only frame never opens the schedule menu, not even through the key.
        if (Filter.ReadOnly)
            return;
        if (bSchedule && bSchedule->isVisible())
            pmSched->popup(bSchedule->mapToGlobal(QPoint(0, bSchedule->height())));
        else
            pmSched->popup(QCursor::pos());
    });
    run(aSaveBinary, [this] { aSaveBinaryExecute(); });
    run(aStandard, [this] { aStandardExecute(); });
    // Copy and paste go through the program's instance clipboard.
    run(aCopy, [this] {
        // The type passed is the page's type on a type page, or the row's IdBaseType on the common
        // page.
        if (dm && GetCurrentInstanceId() > 0)
            dm->CopyInstanceToClipboard(GetCurrentBaseTypeId(), GetCurrentInstanceId());
    });
    run(aPaste, [this] {
        if (!dm || Filter.ReadOnly)
            return;
        // A positive result is the id of the pasted instance; anything else means nothing was
        // added.
        const int newId = dm->PasteInstanceFromClipboard(*this);
        // The pages of the types stay as they are: the pasted row shows on the list it was pasted into.
        if (newId > 0)
            afterObjectAdded(newId, false);
    });
}

void TfrmMetaData::createControls()
{
    // The frame is stacked top to bottom: a panel with two tool bars, the tab control, then the
    // record status label. ToolBar2 stays hidden until a button is added to it.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bars = new QHBoxLayout(Panel1);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    ToolBar2 = new QToolBar(Panel1);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar2->setIconSize(QSize(16, 16));
    ToolBar2->hide();
    ToolBar1 = new QToolBar(Panel1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    bars->addWidget(ToolBar2);
    bars->addWidget(ToolBar1, 1);
    layout->addWidget(Panel1);

    pmNew = new QMenu(this);
    pmNew->setObjectName(QStringLiteral("pmNew"));
    connect(pmNew, &QMenu::aboutToShow, this, [this] { GuardedCall([this] { FillCreateMenu(pmNew); }); });
    pmSched = new QMenu(this);
    pmSched->setObjectName(QStringLiteral("pmSched"));
    connect(pmSched, &QMenu::aboutToShow, this, [this] { GuardedCall([this] { FillScheduleMenu(pmSched); }); });

    TMainActions *main = MainForm ? MainForm->Actions : nullptr;
    // The main window's actions go on the bar as frame-owned proxies made by barAction.
    // m_buttonActions records each proxy, or null when the main action is missing.
    auto addMain = [this](QAction *a) {
        QAction *button = a ? barAction(a) : nullptr;
        if (button)
            ToolBar1->addAction(button);
        m_buttonActions.append(button);
        return button;
    };
    addMain(main ? main->RefreshDataSet1 : nullptr);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aInsert);
    // The aInsert button gets pmNew as a split-button menu. The arrow opens the menu directly, and
    // the button itself triggers aInsert, which pops up the same menu.
    bInsert = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(aInsert));
    if (bInsert) {
        bInsert->setMenu(pmNew);
        bInsert->setPopupMode(QToolButton::MenuButtonPopup);
    }
    ToolBar1->addActions({aDelete, aCopy, aPaste});
    ToolBar1->addSeparator();
    addMain(main ? main->dxDBGridSearchDlg1 : nullptr);
    ToolBar1->addSeparator();
    ToolBar1->addActions({aProp, aSaveBinary, aUnlock});
    // These two separator actions mark the status-action slot. SetVisibleButtons inserts the
    // status actions before ToolButton2, and hides ToolButton2 when publishing is off.
    ToolButton1 = ToolBar1->addSeparator();
    ToolButton2 = ToolBar1->addSeparator();
    ToolBar1->addAction(aSched);
    bSchedule = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(aSched));
    if (bSchedule) {
        bSchedule->setMenu(pmSched);
        bSchedule->setPopupMode(QToolButton::MenuButtonPopup);
    }
    ToolBar1->addSeparator();
    ToolBar1->addActions({aVers, aDepend});
    ToolBar1->addSeparator();
    if (main) {
        for (QAction *a : std::initializer_list<QAction *>{main->dxDBGridAutoSearch1, main->dxDBGridAutoFilter1, main->dxDBGridGroups1,
                           main->dxDBGridFooter1, main->dxDBGridAutoWidth1, main->dxDBGridAutoHeight1,
                           main->dxDBGridCustomize1})
            addMain(a);
    }

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    // Closing a tab goes through PagesCanClose, which decides whether the page is removed or
    // deleted.
    Pages->setTabsClosable(true);
    Pages->setDocumentMode(true);
    layout->addWidget(Pages, 1);
    dxTabSheet1 = new QWidget();
    dxTabSheet1->setObjectName(QStringLiteral("dxTabSheet1"));
    auto *sheetLayout = new QVBoxLayout(dxTabSheet1);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    dxDBGrid1 = new DBGrid(dxTabSheet1);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    sheetLayout->addWidget(dxDBGrid1);
    Pages->addTab(dxTabSheet1, ProgramImages().Icon(BuiltInImage::VerifiedList), tr("Все экземпляры"));
    // The tab bar stays hidden while only the common page exists. updateTabsVisible shows it once
    // there are at least two pages.
    Pages->tabBar()->hide();
    // PagesChange may throw SilentAbort when the edit card refuses to leave its row. The throw
    // ends inside GuardedCall here.
    connect(Pages, &QTabWidget::currentChanged, this, [this] { GuardedCall([this] { PagesChange(); }); });
    connect(Pages, &QTabWidget::tabCloseRequested, this, [this](int index) { GuardedCall([this, index] { PagesCanClose(index); }); });

    // The position of the current record in the list, told as the main window's status
    // action tells it for a focused grid; it follows that action and the list's own row changes.
    pStatus = new QLabel(this);
    pStatus->setObjectName(QStringLiteral("pStatus"));
    pStatus->setFrameShape(QFrame::StyledPanel);
    pStatus->setContentsMargins(4, 1, 4, 1);
    layout->addWidget(pStatus);
    if (main && main->dxDBControlStatus1)
        connect(main->dxDBControlStatus1, &QAction::changed, pStatus, [this] { UpdateRecordStatus(); });

    // SetupGrid returns the status column. SetVisibleButtons gives it its pictures once the status
    // actions exist.
    StatusColumn = InstanceListGrid::SetupGrid(dxDBGrid1, dsRight, Ops);
    dxDBGrid1->beginUpdate();
    // The code column is headed by a picture alone; the status pictures stand at the cell's right.
    if (GridColumn *code = dxDBGrid1->columnByFieldName(QStringLiteral("IdInstance")))
        code->setProperty(qv::grid::HeaderGlyphProperty, ProgramImages().Icon(BuiltInImage::ObjectInfo));
    StatusColumn->setAlignment(Qt::AlignRight);
    StatusColumn->setProperty(qv::grid::AlignPicturesProperty, true);
    for (const char *name : {"VersionNumber", "Created", "LastModified", "LastUser", "CheckedOut", "IsSigned"})
        if (GridColumn *c = dxDBGrid1->columnByFieldName(QString::fromLatin1(name)))
            c->setVisible(false);
    dxDBGrid1CheckedOut = dxDBGrid1->createColumn(QStringLiteral("IsCheckedOut"), QStringLiteral("dxDBGrid1CheckedOut"));
    dxDBGrid1CheckedOut->setKind(GridColumn::Kind::Image);
    dxDBGrid1CheckedOut->setImageItems({1}, {BuiltInImage::Unlock}, {tr("Объект заблокирован")});
    dxDBGrid1CheckedOut->setReadOnly(true);
    dxDBGrid1CheckedOut->setCaption(tr("Статус"));
    // Wide enough for its caption: a header cut to "Ста" names nothing.
    dxDBGrid1CheckedOut->setWidth(std::max(24, dxDBGrid1->fontMetrics().horizontalAdvance(tr("Статус")) + 24));
    // The hidden "ord" and "IdBaseType" columns let the grid sort by ord and carry the row's type
    // without showing either.
    GridColumn *ord = dxDBGrid1->createColumn(QStringLiteral("ord"), QStringLiteral("dxDBGrid1ord"));
    ord->setVisible(false);
    GridColumn *type = dxDBGrid1->createColumn(QStringLiteral("IdBaseType"), QStringLiteral("dxDBGrid1IdBaseType"));
    type->setVisible(false);
    // The list starts sorted by name, ascending. SetAllowSorting(false) later replaces that with
    // the ord order.
    if (GridColumn *name = dxDBGrid1->columnByFieldName(QStringLiteral("InstanceName")))
        dxDBGrid1->sortByColumn(name, qv::grid::SortOrder::Ascending, false);
    dxDBGrid1->endUpdate();
    setupGridHandlers(dxDBGrid1);

    pmData = new QMenu(this);
    pmData->setObjectName(QStringLiteral("pmData"));
    pmData->addAction(aProp);
    pmData->addSeparator();
    // NNew is filled from GetCreateMenuItems each time pmData is about to show.
    NNew = pmData->addMenu(ProgramImages().Icon(BuiltInImage::NewObject), tr("Создать объект"));
    NNew->setObjectName(QStringLiteral("NNew"));
    connect(pmData, &QMenu::aboutToShow, this, [this] { GuardedCall([this] { FillCreateMenu(NNew); }); });
    pmData->addAction(aDelete);
    pmData->addSeparator();
    // SetVisibleButtons fills N12 with the status actions.
    N12 = pmData->addMenu(tr("Изменить состояние"));
    N12->setObjectName(QStringLiteral("N12"));
    pmData->addSeparator();
    pmData->addAction(aStandard);
    if (main) {
        pmData->addSeparator();
        QMenu *dataMenu = pmData->addMenu(tr("Данные"));
        dataMenu->addActions({main->RefreshDataSet1, main->dxDBGridSave1});
        dataMenu->addSeparator();
        dataMenu->addActions({main->dxDBGridPreview1, main->dxDBGridPrint1});
        dataMenu->addSeparator();
        dataMenu->addActions({main->dxDBGridSearchDlg1, main->dxDBGridAutoSearch1, main->dxDBGridAutoFilter1,
                              main->dxDBGridGroups1, main->dxDBGridFooter1});
        dataMenu->addSeparator();
        dataMenu->addActions({main->dxDBGridAutoWidth1, main->dxDBGridAutoHeight1, main->dxDBGridCustomize1});
    }
    // Ops signals after changing rows, and the enabled state is worked out again.
    connect(Ops, &TInstanceListOps::rowsChanged, this, [this] { UpdateActions(); });
}

QAction *TfrmMetaData::barAction(QAction *Main)
{
    // Each main action gets one proxy, cached in m_barActions. Later calls return the same proxy.
    if (QAction *known = m_barActions.value(Main))
        return known;
    // The main window's actions are shared by every window, and a tool bar shows a button again whenever
    // its action changes: the bar gets an action of its own that follows the shared one and triggers it,
    // so that the frame alone decides whether the button shows.
    auto *button = new QAction(this);
    button->setObjectName(Main->objectName() + QStringLiteral("Button"));
    // follow copies the text, icon, tooltip, checkability, check state and enabled state. It runs
    // once now, on every change of the main action, and after each trigger, so a toggle shows its
    // new state at once.
    auto follow = [button, Main] {
        button->setText(Main->text());
        button->setIcon(Main->icon());
        button->setToolTip(Main->toolTip());
        button->setCheckable(Main->isCheckable());
        button->setChecked(Main->isChecked());
        button->setEnabled(Main->isEnabled());
    };
    follow();
    connect(Main, &QAction::changed, button, follow);
    connect(button, &QAction::triggered, Main, [Main, follow] {
        Main->trigger();
        follow();
    });
    m_barActions.insert(Main, button);
    return button;
}

QAction *TfrmMetaData::BarAction(QAction *Main) const
{
    // Returns null for a main action that never got a proxy in this frame.
    return m_barActions.value(Main);
}

void TfrmMetaData::UpdateRecordStatus()
{
    // The label does not exist before createControls, but UpdateActions may run earlier.
    if (!pStatus)
        return;
    QString text;
    // With a grid, the text comes from the status action's formatter. Without one it is built from
    // the dataset: record 3 of 10 gives "Запись 3 из 10". A closed or empty dataset gives empty
    // text.
    if (DBGrid *grid = GetCurrentGrid())
        text = TdxDBControlStatus::StatusText(grid);
    else if (DataSet *ds = GetCurrentDataSet(); ds && ds->active() && !ds->isEmpty())
        text = QCoreApplication::translate("tdxdbcontrolstatus", "Запись %1 из %2").arg(ds->recNo()).arg(ds->recordCount());
    // The label is set only when its text changes, not on every scroll.
    if (pStatus->text() != text)
        pStatus->setText(text);
}

void TfrmMetaData::setupInstanceQuery(TQELADOQuery *Query, bool Common)
{
    // Every instance query raises UpdateLevel in BeforeOpen. Only spRight also rebuilds its SQL
    // from the filter; type pages set their SQL in showCurrentPage.
    Query->BeforeOpen = [this, Common](DataSet *ds) {
        if (Common)
            spRightBeforeOpen(ds);
        raiseForOpen(ds);
    };
    Query->AfterOpen = [this](DataSet *ds) { spRightAfterOpen(ds); };
    Query->BeforeScroll = [this](DataSet *ds) { spRightBeforeScroll(ds); };
    Query->AfterScroll = [this](DataSet *ds) { spRightAfterScroll(ds); };
    // After a refresh, the row handlers run as they do after a scroll.
    Query->AfterRefreshing = [this](DataSet *ds) { spRightAfterScroll(ds); };
}

void TfrmMetaData::setupGridHandlers(DBGrid *Grid)
{
    // Ops attaches its handlers first. Some of them, the drawing and the double click, are
    // replaced below.
    Ops->AttachGrid(Grid);
    // Names are drawn with their icons in the common list only; a type's own list draws plain cells.
    if (Grid != dxDBGrid1)
        Grid->OnDrawCell = nullptr;
    connect(Grid, &qv::grid::TreeListControl::focusedNodeChanged, this, [this] { UpdateRecordStatus(); });
    // A filter chosen in the header changes the rows shown while the focused row may stay.
    connect(Grid->filter(), &qv::grid::GridFilter::changed, this, [this] { UpdateRecordStatus(); });
    // Ops's double-click handler is removed. The frame opens the card itself, or brings forward
    // the edit card that already shows the row.
    disconnect(Grid, &qv::grid::TreeListControl::nodeDoubleClicked, Ops, nullptr);
    connect(Grid, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this] {
        GuardedCall([this] {
            UpdateActions();
            if (aProp->isEnabled())
                OpenCurrentInstance();
            // The row the list's own card shows already (the card follows the row behind the list): the
            // double click brings that card forward.
            else if (const int id = GetCurrentInstanceId(); id > 0 && EditCard && EditCard->IdInstance == id)
                BringEditCardForward();
        });
    });
    Grid->OnColumnSorting = [this](qv::grid::TreeListControl *, GridColumn *column, bool &allow) {
        // With sorting allowed any column sorts. Otherwise only "ord" does (the case is ignored),
        // so an ordered id list keeps its order.
        allow = m_allowSorting || column->fieldName().compare(QLatin1String("ord"), Qt::CaseInsensitive) == 0;
    };
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this, Grid](const QPoint &pos) { pmData->popup(Grid->mapToGlobal(pos)); });
    // The filter is parented to the grid and is destroyed with it.
    Grid->view()->installEventFilter(new MetaFrameKeyFilter(Grid, [this, Grid](QKeyEvent *e) { gridKeyDown(Grid, e); }));
    // After each selection change, rows that CanNodeSelected refuses are deselected again: rows
    // without an id, and rows open elsewhere except in this frame's own card.
    const auto veto = [this, Grid] {
        QItemSelectionModel *model = Grid->view()->selectionModel();
        if (!model)
            return;
        QModelIndex parent;
        // With bottom at -1 the range is empty. It is walked only when selectionBlock reports a
        // block.
        int top = 0, bottom = -1;
        if (Grid->selectionBlock(parent, top, bottom)) {
            // One block (selecting all, a Shift range): walked by row, refused rows deselected at once.
            QItemSelection refused;
            for (int row = top; row <= bottom; ++row) {
                const QModelIndex node = model->model()->index(row, 0, parent);
                if (!CanNodeSelected(Grid, Grid->displayRowOf(node)))
                    refused.select(node, node);
            }
            if (!refused.isEmpty())
                model->select(refused, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        } else {
            const QModelIndexList rows = model->selectedRows();
            for (const QModelIndex &row : rows) {
                if (!CanNodeSelected(Grid, Grid->displayRowOf(row)))
                    model->select(row, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
            }
        }
        UpdateActions();
    };
    connect(Grid->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this, veto);
    // Chosen rows are told apart by the font and colour the owner gives; set on the cell's style, so
    // that both the grid's own drawing and the common list's name cells with their icons use them.
    Grid->OnCustomDrawCell = [this](qv::grid::TreeListControl *g, const QModelIndex &node, GridColumn *c,
                                    QStyleOptionViewItem &option) {
        // Only InstanceName cells are styled, and only when the owner has set OnGetInstanceFont.
        if (!OnGetInstanceFont || !c || c->fieldName().compare(QLatin1String("InstanceName"), Qt::CaseInsensitive) != 0)
            return;
        auto *grid = static_cast<DBGrid *>(g);
        GridColumn *idColumn = grid->columnByFieldName(QStringLiteral("IdInstance"));
        // The id is read from the node's row through its column-0 sibling; idColumn selects the
        // field.
        const int id = idColumn ? grid->cellValue(node.sibling(node.row(), 0), idColumn).toInt() : 0;
        if (id <= 0)
            return;
        // The callback may change the colour and the font in place. The colour is written back
        // into the palette's text role.
        QColor color = option.palette.color(QPalette::Text);
        OnGetInstanceFont(this, id, color, option.font);
        option.palette.setColor(QPalette::Text, color);
    };
}

bool TfrmMetaData::CanNodeSelected(DBGrid *Grid, int DisplayRow) const
{
    // The display row is mapped back to a node. A row without a valid node, or with an empty
    // IdInstance, is refused.
    const QModelIndex node = Grid->nodeOfDisplayRow(DisplayRow);
    GridColumn *idColumn = Grid->columnByFieldName(QStringLiteral("IdInstance"));
    if (!idColumn || !node.isValid())
        return false;
    const QVariant id = Grid->cellValue(node, idColumn);
    if (!id.isValid() || id.isNull() || id.toString().isEmpty())
        return false;
    // An instance open elsewhere may be selected only when it is the one this frame's edit card
    // shows.
    if (isOpen(id.toInt()))
        return EditCard && EditCard->IdInstance == id.toInt();
    return true;
}

void TfrmMetaData::gridKeyDown(DBGrid *Grid, QKeyEvent *Event)
{
    Q_UNUSED(Grid);
    // For Ctrl+C and Ctrl+V the enabled state is worked out first, so the check uses the current
    // row and clipboard. The action is triggered only if it is enabled.
    if (Event->key() == Qt::Key_C) {
        UpdateActions();
        if (aCopy->isEnabled())
            aCopy->trigger();
    } else if (Event->key() == Qt::Key_V) {
        UpdateActions();
        if (aPaste->isEnabled())
            aPaste->trigger();
    }
    // OnGridKeyDown hears about every Ctrl key press, C and V included, after they have been
    // handled.
    if (OnGridKeyDown) {
        int key = Event->key();
        OnGridKeyDown(this, key, Event->modifiers());
    }
}

bool TfrmMetaData::isOpen(int IdInstance) const
{
    // A zero or negative id counts as not open, and so does any id while there is no data module.
    return dm && IdInstance > 0 && dm->IsInstanceOpen(IdInstance);
}

// ---- set-up

void TfrmMetaData::Init(int IdBaseType, int BTforBrowse, const QString &Key, const QString &ExtFilter)
{
    Filter.IdBaseType = IdBaseType;
    Filter.BTforBrowse = BTforBrowse;
    Filter.ExtFilter = ExtFilter;
    // The grid layout is read only while the common sheet is on the tab control. Otherwise
    // LayoutKey stays empty, and no grid layout is read or saved.
    if (dxTabSheet1->isVisibleTo(this) || Pages->indexOf(dxTabSheet1) >= 0) {
        LayoutKey = Key + QStringLiteral("123");
        dxDBGrid1->restoreFromRegistry(LayoutKey + QStringLiteral("\\dxDBGrid1"));
    }
}

QString TfrmMetaData::GetInstancesView() const
{
    // Filter.InstanceSql builds spRight's SQL from this view name.
    return QStringLiteral("vw_APP_InterfaceInstances");
}

void TfrmMetaData::SetActive(bool Value)
{
    // Turning the frame off only closes spRight; type pages keep their queries. Turning it on
    // opens spRight and rebuilds the type pages from its rows.
    if (!Value) {
        spRight->close();
        return;
    }
    spRight->open();
    RebuildTypePages();
}

bool TfrmMetaData::GetActive() const
{
    return spRight->active();
}

void TfrmMetaData::RefreshInstances(bool RebuildPages)
{
    if (m_destroying)
        return;
    // With RebuildPages, spRight is refreshed if open (or opened otherwise) and the tabs are
    // rebuilt. Without it, only the shown page's query is refreshed, and only if it is open.
    if (RebuildPages) {
        if (spRight->active())
            RefreshQuery(spRight, false);
        else
            spRight->open();
        RebuildTypePages();
    } else if (auto *q = qobject_cast<TQELADOQuery *>(GetCurrentDataSet()); q && q->active()) {
        RefreshQuery(q, false);
    }
}

void TfrmMetaData::SetVisibleButtons(const TMetadataButtons &Buttons)
{
    m_visibleButtons = Buttons;
    // The frame's own actions are shown or hidden directly. The shared main actions are only
    // touched through their proxies.
    auto show = [this](QAction *a, TMetadataButton b) {
        if (a)
            a->setVisible(m_visibleButtons.contains(b));
    };
    TMainActions *main = MainForm ? MainForm->Actions : nullptr;
    // The main window's actions are shared by every window: only their buttons here are shown or hidden.
    auto showButton = [this](QAction *a, TMetadataButton b) {
        if (QAction *button = a ? m_barActions.value(a) : nullptr)
            button->setVisible(m_visibleButtons.contains(b));
    };
    if (main) {
        showButton(main->RefreshDataSet1, TMetadataButton::mbRefresh);
        showButton(main->dxDBGridSearchDlg1, TMetadataButton::mbSearch);
        showButton(main->dxDBGridAutoSearch1, TMetadataButton::mbSearchMode);
        showButton(main->dxDBGridAutoFilter1, TMetadataButton::mbFilterMode);
        showButton(main->dxDBGridGroups1, TMetadataButton::mbGroupPanel);
        showButton(main->dxDBGridFooter1, TMetadataButton::mbFooter);
        showButton(main->dxDBGridAutoWidth1, TMetadataButton::mbAutoWidth);
        showButton(main->dxDBGridAutoHeight1, TMetadataButton::mbAutoHeight);
        showButton(main->dxDBGridCustomize1, TMetadataButton::mbCustomize);
    }
    show(aInsert, TMetadataButton::mbNew);
    show(aDelete, TMetadataButton::mbDelete);
    show(aCopy, TMetadataButton::mbCopy);
    show(aPaste, TMetadataButton::mbPaste);
    show(aProp, TMetadataButton::mbProperties);
    show(aUnlock, TMetadataButton::mbUnlock);
    show(aSched, TMetadataButton::mbSchedule);
    show(aVers, TMetadataButton::mbVersions);
    show(aDepend, TMetadataButton::mbDepends);
    show(aSaveBinary, TMetadataButton::mbSaveBin);
    // Separators are shown again before the walk decides which of them to hide.
    for (QAction *a : ToolBar1->actions())
        if (a->isSeparator())
            a->setVisible(true);
    // The status actions also give the status column its pictures, so they are made in any case.
    if (Ops->StatusActions.isEmpty() && dm) {
        // The status buttons go right after ToolButton1.
        QToolBar scratch;
        Ops->CreateStatusActions(&scratch);
        const QList<QAction *> made = scratch.actions();
        QAction *before = ToolButton2;
        for (QAction *a : made)
            ToolBar1->insertAction(before, a);
        // The grid menu offers the same states as the bar: those shown on the tool bar.
        for (QAction *a : made)
            if (!a->isSeparator())
                N12->addAction(a);
        TInstanceListOps::FillStatusColumn(StatusColumn, Ops->StatusActions, ProgramImages().Count());
    }
    // mbPublish shows every status action. Without it, they and ToolButton2 are hidden.
    if (m_visibleButtons.contains(TMetadataButton::mbPublish)) {
        for (QAction *a : Ops->StatusActions)
            a->setVisible(true);
    } else {
        ToolButton2->setVisible(false);
        for (QAction *a : Ops->StatusActions)
            a->setVisible(false);
    }
    // Only buttons that really show (visible, with a shown widget) and separators are passed on.
    // Separators are thus judged against the buttons that remain.
    QList<QAction *> bar;
    for (QAction *a : ToolBar1->actions()) {
        QWidget *w = ToolBar1->widgetForAction(a);
        if (a->isVisible() && (!w || !w->isHidden() || a->isSeparator()))
            bar.append(a);
    }
    HideDoubledSeparators(bar);
}

void TfrmMetaData::SetAllowSorting(bool Value)
{
    m_allowSorting = Value;
    // Turning sorting on changes nothing else. Turning it off clears every sort and sorts the
    // common grid by ord, ascending.
    if (Value)
        return;
    dxDBGrid1->beginUpdate();
    dxDBGrid1->clearSorting();
    if (GridColumn *ord = dxDBGrid1->columnByFieldName(QStringLiteral("ord")))
        dxDBGrid1->sortByColumn(ord, qv::grid::SortOrder::Ascending, false);
    dxDBGrid1->endUpdate();
}

void TfrmMetaData::SetShowToolbar(bool Value)
{
    Panel1->setVisible(Value);
}

bool TfrmMetaData::GetShowToolbar() const
{
    // isVisibleTo checks the panel's own visibility, so this is true even before the frame itself
    // is shown.
    return Panel1->isVisibleTo(const_cast<TfrmMetaData *>(this));
}

void TfrmMetaData::SetDisableCommonPage(bool Value)
{
    // Disabling hides the common page only while a type page remains. Enabling always shows it
    // again.
    DisableCommonPage = Value;
    if (!Value)
        ShowCommonPage(true);
    else if (Pages->count() > 1)
        ShowCommonPage(false);
    updateTabsVisible();
}

QToolButton *TfrmMetaData::AddToolButton(const QString &Caption, int ImageIndex, const std::function<void()> &OnClick,
                                         bool OnSecondBar, int Tag)
{
    // A button on the second bar shows text beside its icon and makes that bar visible. A button
    // on the first bar shows only its icon.
    QToolBar *bar = OnSecondBar ? ToolBar2 : ToolBar1;
    auto *button = new QToolButton(bar);
    button->setText(Caption);
    if (ImageIndex >= 0)
        button->setIcon(ProgramImages().Icon(ImageIndex));
    button->setToolButtonStyle(OnSecondBar ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    button->setProperty(metaFrameTagProperty, Tag);
    // A click runs its handler inside GuardedCall.
    if (OnClick)
        connect(button, &QToolButton::clicked, this, [OnClick] { GuardedCall(OnClick); });
    bar->addWidget(button);
    if (OnSecondBar)
        ToolBar2->show();
    return button;
}

QToolButton *TfrmMetaData::AddActionButton(QAction *Action, bool OnSecondBar)
{
    QToolBar *bar = OnSecondBar ? ToolBar2 : ToolBar1;
    auto *button = new QToolButton(bar);
    if (Action)
        button->setDefaultAction(Action);
    button->setToolButtonStyle(OnSecondBar ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    bar->addWidget(button);
    if (OnSecondBar)
        ToolBar2->show();
    return button;
}

// ---- the current row

qv::data::DataSet *TfrmMetaData::GetCurrentDataSet() const
{
    // A type page gives its own query, which stays null until the page is first shown. The common
    // page, or no page at all, gives spRight.
    if (TPageData *page = PageData(Pages->currentIndex()))
        return page->Query;
    return spRight;
}

int TfrmMetaData::GetCurrentInstanceId() const
{
    DataSet *ds = GetCurrentDataSet();
    // The result is 0 when the dataset is closed or empty (eof and bof together), or when
    // IdInstance is null.
    if (!ds || !ds->active() || (ds->eof() && ds->bof()))
        return 0;
    qv::data::Field *f = ds->findField(u"IdInstance");
    return f && !f->isNull() ? f->asInteger() : 0;
}

int TfrmMetaData::GetCurrentBaseTypeId() const
{
    // On a type page the page's type is returned, whatever the row holds.
    if (TPageData *page = PageData(Pages->currentIndex()))
        return page->IdBaseType;
    DataSet *ds = GetCurrentDataSet();
    if (!ds || !ds->active() || (ds->eof() && ds->bof()))
        return 0;
    qv::data::Field *f = ds->findField(u"IdBaseType");
    return f && !f->isNull() ? f->asInteger() : 0;
}

DBGrid *TfrmMetaData::GetCurrentGrid() const
{
    if (TPageData *page = PageData(Pages->currentIndex()))
        return page->Grid;
    // The common grid only while it shows (the calendar hides it and shows its rows otherwise).
    return Pages->indexOf(dxTabSheet1) >= 0 && !dxDBGrid1->isHidden() ? dxDBGrid1 : nullptr;
}

QString TfrmMetaData::GetCurrentCaption() const
{
    DataSet *ds = GetCurrentDataSet();
    if (ds && ds->active())
        if (qv::data::Field *f = ds->findField(u"InstanceName"))
            return f->asString();
    // Example: with no row the fallback caption is "Код=0".
    return tr("Код=%1").arg(GetCurrentInstanceId());
}

bool TfrmMetaData::dataSetBrowsing() const
{
    DataSet *ds = GetCurrentDataSet();
    // Only the Browse state counts. A page without its query yet counts as not browsing.
    return ds && ds->state() == qv::data::DataSetState::Browse;
}

// ---- scrolling

void TfrmMetaData::spRightBeforeOpen(DataSet *DataSet)
{
    auto *q = static_cast<TQELADOQuery *>(DataSet);
    // The SQL is replaced only when the filter gives a different text. The parameters are applied
    // on every open.
    q->setParamCheck(Filter.InstanceParamCheck());
    const QString sql = Filter.InstanceSql(GetInstancesView());
    if (q->sqlText() != sql)
        q->setSqlText(sql);
    Filter.ApplyQueryParams(q->parameters());
}

void TfrmMetaData::raiseForOpen(DataSet *DataSet)
{
    // m_opening gives one raise per dataset. Whichever comes first, AfterOpen or the zero timer,
    // removes the entry, so the level drops exactly once.
    if (m_opening.contains(DataSet))
        return;
    m_opening.insert(DataSet);
    ++UpdateLevel;
    // An open that fails never reaches AfterOpen: the level it raised is given back once the failure has
    // left the open (the error box, the next turn of the event loop), so that the rows are followed again.
    QTimer::singleShot(0, this, [this, DataSet] {
        if (m_opening.remove(DataSet))
            --UpdateLevel;
    });
}

void TfrmMetaData::spRightAfterOpen(DataSet *DataSet)
{
    if (m_opening.remove(DataSet))
        --UpdateLevel;
    // The stored order of an id list holds for every opening.
    if (DataSet == spRight && !m_allowSorting)
        SetAllowSorting(false);
    // After an open, the row handlers run for the row the dataset stands on.
    spRightAfterScroll(DataSet);
}

void TfrmMetaData::spRightBeforeScroll(DataSet *DataSet)
{
    auto *q = qobject_cast<TQELADOQuery *>(DataSet);
    // Nothing is checked while updating, during a refresh, or without an edit card. CheckCanClose
    // may throw, which stops the scroll. m_leavingRow is cleared on both paths.
    if (IsUpdating() || (q && q->Refreshing()) || !EditCard)
        return;
    // A list read asked for while the card is asked stays for after the move (RefreshOwnedInstanceList).
    m_leavingRow = true;
    try {
        EditCard->CheckCanClose();
    } catch (...) {
        m_leavingRow = false;
        throw;
    }
    m_leavingRow = false;
}

void TfrmMetaData::RefreshOwnedInstanceList()
{
    // The other pages list the saved instance too: they read their rows again once shown.
    m_staleLists.removeAll(nullptr);
    // The shown list is not marked, because it is refreshed at once (or after the move).
    const qv::data::DataSet *shown = GetCurrentDataSet();
    const auto markStale = [&](TQELADOQuery *q) {
        if (q && q != shown && q->active() && !m_staleLists.contains(q))
            m_staleLists << q;
    };
    markStale(spRight);
    for (int i = 0; i < Pages->count(); ++i)
        if (TPageData *page = PageData(i))
            markStale(page->Query);
    // While BeforeScroll waits on the card's question, a refresh would disturb the move in
    // progress. The flag defers it to the next AfterScroll, which queues ReadRowsAgainKeepingRow.
    if (m_leavingRow) {
        m_readRowsAfterMove = true;
        return;
    }
    RefreshInstances(false);
}

void TfrmMetaData::spRightAfterScroll(DataSet *DataSet)
{
    auto *q = qobject_cast<TQELADOQuery *>(DataSet);
    // The row handlers stay idle while UpdateLevel is raised or the query is refreshing.
    if (IsUpdating() || (q && q->Refreshing()))
        return;
    if (m_readRowsAfterMove) {
        // Read once the event that moved the row (a click, a key) is done with the rows as they stand.
        m_readRowsAfterMove = false;
        QMetaObject::invokeMethod(
            this, [this] { ReadRowsAgainKeepingRow(); }, Qt::QueuedConnection);
    }
    ShowPreview();
    // The open card follows the row behind the list: it comes forward only when the row is opened.
    if (EditCard)
        EditCard->OpenInstance(GetCurrentInstanceId(), GetCurrentBaseTypeId(), false);
    UpdateActions();
    if (OnInstanceChange)
        OnInstanceChange(this);
}

void TfrmMetaData::ReadRowsAgainKeepingRow()
{
    if (m_destroying)
        return;
    // The rows read again, the list stays on the row it stood on, shown selected.
    const int id = GetCurrentInstanceId();
    // The guard keeps the row handlers idle during the refresh and the locate. After that, the
    // focused row alone is selected.
    MetaFrameUpdateGuard guard(UpdateLevel);
    RefreshInstances(false);
    if (auto *rows = GetCurrentDataSet(); rows != nullptr && id > 0)
        LocateFieldValue(rows, QStringLiteral("IdInstance"), id);
    if (DBGrid *grid = GetCurrentGrid(); grid != nullptr && grid->focusedNode().isValid()) {
        grid->view()->selectionModel()->clearSelection();
        grid->view()->selectionModel()->select(grid->focusedNode(),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void TfrmMetaData::ShowPreview()
{
    if (PreviewCard)
        PreviewCard->OpenInstance(GetCurrentInstanceId(), GetCurrentBaseTypeId(), false);
}

// ---- per-type pages

TPageData *TfrmMetaData::PageData(int Index) const
{
    QWidget *sheet = Pages->widget(Index);
    // The common sheet, or an index out of range, gives null. A type sheet carries its TPageData
    // as a direct child.
    if (!sheet || sheet == dxTabSheet1)
        return nullptr;
    return sheet->findChild<TPageData *>(QString(), Qt::FindDirectChildrenOnly);
}

void TfrmMetaData::updateTabsVisible()
{
    Pages->tabBar()->setVisible(Pages->count() > 1);
}

void TfrmMetaData::RebuildTypePages()
{
    if (!spRight->active())
        return;
    // The tab control's signals are blocked while tabs are added and removed. PagesChange then
    // runs once, after the unblock. The Enabler's destructor re-enables spRight's controls, even
    // after a throw.
    QSignalBlocker blockPages(Pages);
    MetaFrameUpdateGuard guard(UpdateLevel);
    spRight->disableControls();
    struct Enabler {
        TQELADOQuery *q;
        ~Enabler() { q->enableControls(); }
    } enabler{spRight};
    // The listed types, each with the name and icon of its first row. The rows are read in the store,
    // in the list's order, without moving the cursor: a type's rows mostly follow one another, so only a
    // change of type is looked up.
    QMap<int, TTypeData> types;
    const qv::data::Recordset &rows = spRight->recordset();
    const qv::data::RowStore &store = rows.store();
    const int typeCol = rows.columnIndex(u"IdBaseType");
    const int nameCol = rows.columnIndex(u"BaseTypeName");
    const int iconCol = rows.columnIndex(u"IconIndexClosed");
    auto integerAt = [&store](quint32 row, int col) { return col < 0 ? 0 : static_cast<int>(store.integerValue(row, col)); };
    // Example: types 5, 5, 7, 5 in list order. The first 5 is stored, the second is skipped, 7 is
    // stored, and the last 5 is already in the map. Name and icon come from a type's first row;
    // with no type column every row counts as type 0.
    std::optional<int> previous;
    for (int i = 0, n = rows.count(); i < n; ++i) {
        const quint32 row = rows.rowAt(i);
        const int type = integerAt(row, typeCol);
        if (type == previous)
            continue;
        previous = type;
        if (!types.contains(type)) {
            const QString name = nameCol < 0 || store.isNull(row, nameCol) ? QString() : store.value(row, nameCol).toString();
            types.insert(type, TTypeData{name, GetIconImageIndex(integerAt(row, iconCol))});
        }
    }
    // The tabs are walked backwards, so removing one does not shift indexes not yet visited. A
    // page whose type still appears is kept and its type is taken out of the map. Any other page
    // saves its layout and is deleted, so only new types remain in the map.
    for (int i = Pages->count() - 1; i >= 0; --i) {
        TPageData *page = PageData(i);
        if (!page)
            continue;
        if (types.contains(page->IdBaseType)) {
            types.remove(page->IdBaseType);
        } else {
            QWidget *sheet = Pages->widget(i);
            saveTypePageLayout(page);
            Pages->removeTab(i);
            delete sheet;
        }
    }
    // Card infos for all new types are loaded in one call, in ascending type id as the map orders
    // them. An item without an object gets no page.
    if (!types.isEmpty() && dm) {
        TCardInfoList list;
        for (auto it = types.cbegin(); it != types.cend(); ++it)
            list.append({QString::number(it.key()), nullptr});
        dm->PreloadCardInfos(list);
        for (const TCardInfoItem &item : list) {
            if (!item.Object)
                continue;
            const TTypeData data = types.value(item.Text.toInt());
            CreateTypePage(*item.Object, data.Name, data.ImageIndex);
        }
    }
    // When type pages exist, the common page is hidden if DisableCommonPage is set. When none
    // exist, the common page is put back, so at least one page remains.
    if (Pages->count() > 1) {
        if (DisableCommonPage)
            ShowCommonPage(false);
    } else if (Pages->indexOf(dxTabSheet1) < 0) {
        ShowCommonPage(true);
    }
    updateTabsVisible();
    blockPages.unblock();
    PagesChange();
}

void TfrmMetaData::CreateTypePage(const TTypeCardInfo &Info, const QString &Caption, int ImageIndex)
{
    auto *sheet = new QWidget();
    sheet->setObjectName(QStringLiteral("Page") + QString::number(Info.IdBaseType));
    // The page data is parented to the sheet, which is where PageData looks for it.
    new TPageData(sheet, Info.IdBaseType, Info.BaseTypeAlias, Info.ListControls, Info.ListQuery);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    Pages->addTab(sheet, ImageIndex >= 0 ? ProgramImages().Icon(ImageIndex) : QIcon(), Caption);
}

void TfrmMetaData::ShowCommonPage(bool Show)
{
    const int index = Pages->indexOf(dxTabSheet1);
    if (Show) {
        if (index < 0)
            Pages->insertTab(0, dxTabSheet1, ProgramImages().Icon(BuiltInImage::VerifiedList), tr("Все экземпляры"));
        // Showing the common page attaches dsRight to its grid. Hiding it detaches the data
        // source, so the removed grid stops following spRight.
        dxDBGrid1->setDataSource(dsRight);
    } else if (index >= 0) {
        dxDBGrid1->setDataSource(nullptr);
        Pages->removeTab(index);
    }
    updateTabsVisible();
}

bool TfrmMetaData::PagesCanClose(int Index)
{
    QWidget *sheet = Pages->widget(Index);
    if (!sheet)
        return false;
    if (sheet == dxTabSheet1) {
        // The common tab is never deleted. A close only takes it off the tab control, and only
        // while another page remains; the result is false.
        if (Pages->count() > 1)
            ShowCommonPage(false);
        return false;
    }
    saveTypePageLayout(PageData(Index));
    Pages->removeTab(Index);
    sheet->deleteLater();
    // Closing the last type page brings the common page back.
    if (Pages->count() == 0)
        ShowCommonPage(true);
    updateTabsVisible();
    return true;
}

void TfrmMetaData::PagesChange()
{
    // At the end the current row of the page is followed (preview, open card), also after the page
    // failed to open: that failure goes on to the caller and a failure of following is shown on its way.
    // A Cancel given to the open card's question while the page opened stands: the card is not asked
    // again.
    const auto followCurrentRow = [this] {
        if (DataSet *ds = GetCurrentDataSet(); ds && ds->active())
            spRightAfterScroll(ds);
    };
    // The open card that refuses to leave its instance (its question answered "Отмена", or its save
    // failed) keeps the list on the page and the row it shows.
    const auto backToShownPage = [this] {
        if (m_shownPage && m_shownPage != Pages->currentWidget() && Pages->indexOf(m_shownPage) >= 0) {
            // Signals are blocked so that switching back does not run PagesChange again.
            const QSignalBlocker blockPages(Pages);
            Pages->setCurrentWidget(m_shownPage);
        }
    };
    // If showCurrentPage throws SilentAbort, the previous page comes back and the throw goes on.
    // For any other throw the row is still followed, the page goes back only if following was
    // refused, and the original throw goes on. m_shownPage holds the page last shown with its row
    // followed.
    try {
        showCurrentPage();
    } catch (const qv::data::SilentAbort &) {
        backToShownPage();
        throw;
    } catch (...) {
        bool refused = false;
        GuardedCall([&] {
            try {
                followCurrentRow();
            } catch (const qv::data::SilentAbort &) {
                refused = true;
            }
        });
        if (refused)
            backToShownPage();
        else
            m_shownPage = Pages->currentWidget();
        throw;
    }
    try {
        followCurrentRow();
    } catch (const qv::data::SilentAbort &) {
        backToShownPage();
        throw;
    }
    m_shownPage = Pages->currentWidget();
}

void TfrmMetaData::readShownListAgainIfStale()
{
    auto *q = qobject_cast<TQELADOQuery *>(GetCurrentDataSet());
    // Only a list that RefreshOwnedInstanceList marked stale is read again, and only once: the
    // mark is removed even when the query is closed.
    if (!q || m_staleLists.removeAll(q) == 0 || !q->active())
        return;
    const int id = GetCurrentInstanceId();
    MetaFrameUpdateGuard guard(UpdateLevel);
    RefreshQuery(q, false);
    if (id > 0)
        LocateFieldValue(q, QStringLiteral("IdInstance"), id);
}

void TfrmMetaData::showCurrentPage()
{
    readShownListAgainIfStale();
    TPageData *page = PageData(Pages->currentIndex());
    if (!page)
        return;
    // On a page's first show, its list query may be extended with layout columns it lacks. The
    // extended text replaces ListQuery for later shows.
    if (!page->Query)
        page->ListQuery = listQueryReadingLayout(*page);
    const QString sql = Filter.TypePageSql(page->ListQuery);
    if (!page->Query) {
        QWidget *sheet = Pages->currentWidget();
        auto *q = new TQELADOQuery(sheet);
        q->setObjectName(QStringLiteral("Query") + QString::number(page->IdBaseType));
        if (dm)
            q->setConnection(&dm->Connection());
        q->setReadOnly(true);
        q->setKeyField(QStringLiteral("IdInstance"));
        setupInstanceQuery(q, false);
        // Parameter checking is turned on only when the SQL contains ':'.
        q->setParamCheck(sql.contains(u':'));
        q->setSqlText(sql);
        Filter.ApplyQueryParams(q->parameters());
        page->Query = q;
        // The grid is built before the open, so the fields that ApplyListLayout defines exist when
        // the query opens.
        createTypePageGrid(page, sheet);
        q->open();
        return;
    }
    TQELADOQuery *q = page->Query;
    // On later shows, changed SQL reopens the query. Unchanged SQL reopens it only when
    // ApplyQueryParams reports a change or the query is closed; otherwise the rows stay, unless
    // the list was marked stale.
    if (q->sqlText() != sql) {
        q->setParamCheck(sql.contains(u':'));
        q->setSqlText(sql);
        Filter.ApplyQueryParams(q->parameters());
        q->close();
        q->open();
    } else if (Filter.ApplyQueryParams(q->parameters()) || !q->active()) {
        q->close();
        q->open();
    }
}

QString TfrmMetaData::listQueryReadingLayout(const TPageData &Page) const
{
    // Without layout field names, or without the data module, the list query is returned
    // unchanged.
    const QStringList wanted = ListLayoutFieldNames(Page.ListControls);
    if (!dm || wanted.isEmpty())
        return Page.ListQuery;
    // The columns the type's own query returns, read from an empty run of it.
    const QString sql = Filter.TypePageSql(Page.ListQuery);
    qv::data::Query probe;
    probe.setConnection(&dm->Connection());
    probe.setReadOnly(true);
    probe.setParamCheck(sql.contains(u':'));
    // "WHERE 1 = 0" returns no rows but keeps every column, so the probe learns the field names
    // without reading data.
    probe.setSql({QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") p WHERE 1 = 0")});
    Filter.ApplyQueryParams(probe.parameters());
    probe.open();
    QStringList missing;
    for (const QString &name : wanted) {
        if (!probe.findField(name))
            missing << name;
    }
    probe.close();
    if (missing.isEmpty())
        return Page.ListQuery;
    // The designer offers the instance name and every attribute of the type, named by the attribute's
    // alias without the type's alias in front.
    QList<TListFieldStore> stores{{QStringLiteral("InstanceName"), QString(), 0}};
    qv::data::Query attribs;
    attribs.setConnection(&dm->Connection());
    attribs.setReadOnly(true);
    attribs.setSql({QStringLiteral("SELECT a.IdBaseAttrib, a.BaseAttribAlias, s.DataViewName"),
                    QStringLiteral("FROM vw_MD_BaseAttribs a, vw_MD_DefaultDataStoreList s"),
                    QStringLiteral("WHERE s.IdBaseAttrib = a.IdBaseAttrib AND a.IdBaseType = :IdBaseType")});
    attribs.parameters().paramByName(u"IdBaseType")->setValue(Page.IdBaseType);
    attribs.open();
    const QString prefix = Page.BaseTypeAlias + u'.';
    for (attribs.first(); !attribs.eof(); attribs.next()) {
        QString name = attribs.fieldByName(u"BaseAttribAlias")->asString();
        if (!Page.BaseTypeAlias.isEmpty() && name.startsWith(prefix, Qt::CaseInsensitive))
            name = name.mid(prefix.size());
        stores.append({name, attribs.fieldByName(u"DataViewName")->asString(),
                       attribs.fieldByName(u"IdBaseAttrib")->asInteger()});
    }
    attribs.close();
    return ListQueryWithFields(Page.ListQuery, missing, stores);
}

void ApplyListLayout(qv::data::DataSet *Query, DBGrid *Grid, int IdBaseType, const QString &ListLayout,
                     const QList<QAction *> &StatusActions)
{
    // Fields are made on the query for every layout entry, hidden ones included; graphic entries
    // get the Graphic type. Grid columns are made only for visible entries, with a kind chosen by
    // ListColumnKind. The layout text is then read as INI sections and applied under "ViewSet".
    const QList<TListFieldDef> defs = ReadListLayoutFields(ListLayout);
    for (const TListFieldDef &d : defs) {
        auto *f = new qv::data::Field(Query, d.Name, d.Graphic ? FieldType::Graphic : d.Type, d.Size);
        f->setDisplayLabel(d.Label);
        // Every field gets a display width of 30.
        f->setDisplayWidth(30);
        f->setVisible(d.Visible);
        if (!d.DisplayFormat.isEmpty())
            f->setDisplayFormat(d.DisplayFormat);
    }
    Grid->beginUpdate();
    for (const TListFieldDef &d : defs) {
        if (!d.Visible)
            continue;
        GridColumn *column = nullptr;
        switch (ListColumnKind(d)) {
        case TListColumnKind::Status:
            column = new GridColumn(Grid);
            column->setKind(GridColumn::Kind::Image);
            TInstanceListOps::FillStatusColumn(column, StatusActions, ProgramImages().Count());
            break;
        case TListColumnKind::CheckedOut:
            column = new GridColumn(Grid);
            column->setKind(GridColumn::Kind::Image);
            column->setImageItems({1}, {BuiltInImage::Unlock}, {TfrmMetaData::tr("Объект заблокирован")});
            break;
        case TListColumnKind::Check:
            column = new GridColumn(Grid);
            column->setKind(GridColumn::Kind::Check);
            column->setValueChecked(QStringLiteral("1"));
            column->setValueUnchecked(QStringLiteral("0"));
            break;
        case TListColumnKind::Graphic: {
            // The picture's kind comes from the cell's bytes; rows grow to show it.
            auto *picture = new qv::grid::PictureColumn(Grid);
            picture->setMinRowHeight(48);
            column = picture;
            break;
        }
        case TListColumnKind::Default:
            column = new GridColumn(Grid);
            break;
        }
        // The column name comes from ListColumnName with the type id, so stored layouts of
        // different types do not mix.
        Grid->addColumn(column, d.Name, ListColumnName(IdBaseType, d.Name));
        column->setCaption(d.Label);
        column->setReadOnly(true);
    }
    const TIniText ini(ListLayout);
    QList<qv::grid::TreeListControl::LayoutSection> sections;
    for (const TIniText::Section &s : ini.sections())
        sections.append({s.name, s.values});
    Grid->restoreLayoutSections(sections, QStringLiteral("ViewSet"));
    Grid->endUpdate();
}

void TfrmMetaData::createTypePageGrid(TPageData *Data, QWidget *Sheet)
{
    TQELADOQuery *q = Data->Query;
    auto *grid = new DBGrid(Sheet);
    const QString gridName = QStringLiteral("Grid") + QString::number(Data->IdBaseType);
    grid->setObjectName(gridName);
    grid->setKeyField(QStringLiteral("IdInstance"));
    // A type grid copies the common grid's options. The list layout is applied first; a layout
    // stored in the registry then comes on top of it when LayoutKey is set.
    grid->setOptions(dxDBGrid1->options());
    grid->setImages(ProgramImages().Icons());
    ApplyListLayout(q, grid, Data->IdBaseType, Data->ListControls, Ops->StatusActions);
    if (!LayoutKey.isEmpty())
        grid->restoreFromRegistry(LayoutKey + QStringLiteral("\\") + gridName);
    // The data source is owned by the grid.
    auto *source = new qv::data::DataSource(grid, q);
    grid->setDataSource(source);
    setupGridHandlers(grid);
    Sheet->layout()->addWidget(grid);
    Data->Grid = grid;
}

// ---- opening and stepping

namespace {

// The card window clears the variable it was handed when it goes; the local variable of the opener is
// gone by then, and EditCard follows the card by itself.
void forgetCardVariable(TfrmInstanceCard *Card)
{
    if (Card == nullptr)
        return;
    if (auto *window = qobject_cast<TfmInstanceCard *>(Card->HostWindow()))
        window->CardVariable = nullptr;
}

} // namespace

void TfrmMetaData::BringEditCardForward()
{
    // The card comes to the front as a card opened anew does, also over a list that fills the area.
    if (auto *host = qobject_cast<QMdiSubWindow *>(EditCard ? EditCard->HostWindow() : nullptr);
        host != nullptr && host->mdiArea() != nullptr) {
        host->raise();
        host->mdiArea()->setActiveSubWindow(host);
    }
}

void TfrmMetaData::OpenCurrentInstance()
{
    HourglassCursor hourglass;
    const int id = GetCurrentInstanceId();
    // With an edit card present, opening means pointing that card at the row and raising it; no
    // new card is made.
    if (EditCard) {
        EditCard->OpenInstance(id, GetCurrentBaseTypeId(), false);
        BringEditCardForward();
        return;
    }
    if (isOpen(id))
        return;
    // In a modal window the card is modal too. A modal card is not kept in EditCard, because its
    // out-pointer is null.
    const bool modal = window() && window()->isModal();
    // A card kept open (unsaved edits) may outlive the list that opened it: it then has nowhere to step to.
    const TInstanceNavigate navigate = [self = QPointer<TfrmMetaData>(this)](bool previous, bool go) {
        return self && self->NavigateInstance(previous, go);
    };
    DBGrid *grid = GetCurrentGrid();
    TfrmInstanceCard *card = nullptr;
    // Without a grid, no navigator is passed and the card is opened once.
    if (!grid) {
        OpenInstanceCard(id, GetCurrentBaseTypeId(), modal, {}, this, modal ? nullptr : &card);
        EditCard = card;
        forgetCardVariable(card);
        return;
    }
    int result = OpenInstanceCard(id, GetCurrentBaseTypeId(), modal, navigate, this, modal ? nullptr : &card);
    if (!modal) {
        EditCard = card;
        forgetCardVariable(card);
    }
    // A negative result asks for a step: -2 steps backward, any other negative result forward.
    // Each step moves the list and opens a new modal card. The loop ends on a non-negative result
    // or when no row is left to step to.
    while (modal && result < 0) {
        if (!NavigateInstance(result == -2, true))
            break;
        // Each card stepped to belongs to this list as the first did: its save refreshes the list.
        result = OpenInstanceCard(GetCurrentInstanceId(), GetCurrentBaseTypeId(), true, navigate, this, nullptr);
    }
    // After the card closes, a single selection is replaced by the focused row, while a larger
    // selection keeps its rows and gains the focused one.
    const QModelIndex focused = grid->focusedNode();
    if (focused.isValid()) {
        QItemSelectionModel *model = grid->view()->selectionModel();
        if (grid->selectedNodes().size() == 1)
            model->clearSelection();
        model->select(focused, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

bool TfrmMetaData::NavigateInstance(bool Backward, bool Move)
{
    DBGrid *grid = GetCurrentGrid();
    if (!grid)
        return false;
    GridColumn *idColumn = grid->columnByFieldName(QStringLiteral("IdInstance"));
    const QModelIndexList selected = grid->selectedNodes();
    QSet<int> selectedRows;
    for (const QModelIndex &n : selected)
        selectedRows.insert(grid->displayRowOf(n));
    // NavigateTarget returns -1 when nothing is left to step to. It gets the focused display row,
    // the direction, the row count, the selection size, a test for selected rows and a test for
    // instances open elsewhere. With Move false, the call only asks whether a step is possible.
    const int count = grid->recordCount();
    const int target = NavigateTarget(
        grid->displayRowOf(grid->focusedNode()), Backward, count, static_cast<int>(selectedRows.size()),
        [&selectedRows](int row) { return selectedRows.contains(row); },
        [this, grid, idColumn](int row) {
            return idColumn && isOpen(grid->cellValue(grid->nodeOfDisplayRow(row), idColumn).toInt());
        });
    if (target < 0)
        return false;
    if (Move) {
        const QModelIndex node = grid->nodeOfDisplayRow(target);
        grid->setFocusedNode(node);
        // A selection of two or more rows stays while the focus moves within it. Otherwise the new
        // row becomes the only selection.
        if (selectedRows.size() < 2) {
            grid->view()->selectionModel()->clearSelection();
            grid->view()->selectionModel()->select(node, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    return true;
}

// ---- creating

void TfrmMetaData::readCreateMenuRows(QList<TCreateObjectRow> &Rows)
{
    // The base type of the menu depends on whether the current parent folder is open elsewhere.
    const bool folderOpen = Filter.CurrentParent.IdInstance > 0 && isOpen(Filter.CurrentParent.IdInstance);
    Inserted->close();
    Inserted->parameters().paramByName(u"IdBaseType")->setValue(Filter.CreateMenuBaseType(folderOpen));
    Inserted->open();
    struct Closer {
        TQELADOQuery *q;
        ~Closer() { q->close(); }
    } closer{Inserted};
    for (Inserted->first(); !Inserted->eof(); Inserted->next()) {
        TCreateObjectRow row;
        row.CBaseTypeName = Inserted->fieldByName(u"CBaseTypeName")->asString();
        row.CIdBaseType = Inserted->fieldByName(u"CIdBaseType")->asInteger();
        row.IdDerivedAttrib = Inserted->fieldByName(u"IdDerivedAttrib")->asInteger();
        row.ExploreDirection = Inserted->fieldByName(u"ExploreDirection")->asBoolean();
        qv::data::Field *icon = Inserted->fieldByName(u"IdIcon");
        // A null icon gives -1, meaning no icon.
        row.ImageIndex = icon->isNull() ? -1 : GetIconImageIndex(icon->asInteger());
        if (qv::data::Field *relation = Inserted->findField(u"DerivedAttribName"))
            row.RelationName = relation->asString();
        Rows.append(row);
    }
}

TCreateMenuItems TfrmMetaData::GetCreateMenuItems()
{
    if (Filter.ReadOnly)
        return {};
    QList<TCreateObjectRow> rows;
    if (Filter.UsesCreateMenuRows())
        readCreateMenuRows(rows);
    // When the parent's id is 0, the parent's type is used; otherwise the filter's type. The name
    // is looked up only for a negative parent id, and the icon for one of zero or less.
    const int type = Filter.CurrentParent.IdInstance == 0 ? Filter.CurrentParent.IdBaseType : Filter.IdBaseType;
    QString name;
    int image = -1;
    if (dm && type > 0 && Filter.CurrentParent.IdInstance < 0)
        name = dm->GetBaseTypeName(type);
    if (dm && type > 0 && Filter.CurrentParent.IdInstance <= 0)
        image = GetIconImageIndex(dm->GetBaseTypeIcon(type));
    return Filter.CreateObjectItems(name, image, rows);
}

TInsertedItems TfrmMetaData::GetCreateObjectItems()
{
    TInsertedItems items;
    for (const TCreateMenuItem &i : GetCreateMenuItems())
        items.append({i.Caption, i.Item});
    return items;
}

void TfrmMetaData::GetNewObjectPlace(const TInsertedItem &Item, int &NewIdBaseType, int &IdParentInstance)
{
    Filter.NewObjectPlace(Item, GetCurrentBaseTypeId(), GetCurrentInstanceId(), NewIdBaseType, IdParentInstance);
}

void TfrmMetaData::FillCreateMenu(QMenu *Menu)
{
    Menu->clear();
    for (const TCreateMenuItem &i : GetCreateMenuItems()) {
        QAction *a = Menu->addAction(i.ImageIndex >= 0 ? ProgramImages().Icon(i.ImageIndex) : QIcon(), i.Caption);
        // The item is stored as a property and also copied into the lambda by value, so it does
        // not depend on the action.
        a->setProperty(metaFrameItemProperty, QVariant::fromValue(i.Item));
        const TInsertedItem item = i.Item;
        connect(a, &QAction::triggered, this, [this, item] { GuardedCall([this, item] { CreateObject(item); }); });
    }
    if (OnInstanceAdded) {
        Menu->addSeparator();
        // This entry appears only when OnInstanceAdded is set. It calls OnInstanceAdded with id 0.
        QAction *choose = Menu->addAction(tr("Выбрать экземпляр(ы)..."));
        connect(choose, &QAction::triggered, this, [this] {
            if (!Filter.ReadOnly && OnInstanceAdded)
                GuardedCall([this] { OnInstanceAdded(this, 0); });
        });
    }
}

void TfrmMetaData::CreateObject(const TInsertedItem &Item)
{
    if (Filter.ReadOnly)
        return;
    int type = 0;
    int parent = 0;
    GetNewObjectPlace(Item, type, parent);
    // No object is created under a parent that is open elsewhere.
    if (isOpen(parent))
        return;
    // The presets are owned by unique_ptrs and stay alive through the modal card. The card
    // receives the raw pointers.
    std::vector<std::unique_ptr<TDefaultValue>> owned;
    QList<TDefaultValue *> presets;
    auto preset = [&](int IdAttrib, const QVariant &Value, const QString &Alias) {
        auto v = std::make_unique<TDefaultValue>(IdAttrib, Alias, Value, true);
        presets.append(v.get());
        owned.push_back(std::move(v));
    };
    int openId = 0;
    // With ExploreDirection, the card opens the parent and the link preset starts at -1; the new
    // id is read back from that preset afterwards. Otherwise the link attribute is preset to the
    // parent id when there is a parent.
    if (Item.ExploreDirection) {
        openId = parent;
        preset(Item.IdDerivedAttrib, -1, QString());
    } else if (parent > 0) {
        preset(Item.IdDerivedAttrib, parent, QString());
    }
    if (OnGetBackLink) {
        QString alias;
        int id = 0;
        OnGetBackLink(this, alias, id);
        if (!alias.isEmpty() && id > 0)
            preset(0, id, alias);
    }
    int newId = ShowInstanceCardModal(openId, type, &presets, false);
    if (Item.ExploreDirection) {
        bool ok = false;
        // Example: a preset Value of "123" gives 123. An empty or non-numeric value fails toInt,
        // gives 0, and nothing is added.
        newId = presets.isEmpty() ? 0 : presets.first()->Value.toString().toInt(&ok);
        if (!ok)
            newId = 0;
    }
    if (newId > 0)
        afterObjectAdded(newId, true);
}

void TfrmMetaData::afterObjectAdded(int IdInstance, bool RebuildPages)
{
    // OnInstanceAdded, when set, takes the place of the default refresh of the shown list.
    if (OnInstanceAdded)
        OnInstanceAdded(this, IdInstance);
    else if (auto *q = qobject_cast<TQELADOQuery *>(GetCurrentDataSet()); q && q->active())
        RefreshQuery(q, false);
    // The new row is located first. Then the pages are rebuilt if asked, because a new type may
    // need its own tab.
    if (DataSet *ds = GetCurrentDataSet(); ds && ds->active())
        ds->locate(QStringLiteral("IdInstance"), IdInstance);
    if (RebuildPages)
        RebuildTypePages();
    if (DBGrid *grid = GetCurrentGrid(); grid && grid->focusedNode().isValid()) {
        grid->view()->selectionModel()->clearSelection();
        grid->view()->selectionModel()->select(grid->focusedNode(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// ---- enabling

void TfrmMetaData::UpdateActions()
{
    const bool browsing = dataSetBrowsing();
    const int id = GetCurrentInstanceId();
    const bool open = isOpen(id);
    DBGrid *grid = GetCurrentGrid();
    const int selected = grid ? grid->selectedNodeCount() : 0;
    // The same condition drives properties, versions, related objects and copy: browsing, a row,
    // and an instance not open elsewhere.
    const bool prop = browsing && id > 0 && !open;
    aProp->setEnabled(prop);
    aVers->setEnabled(prop);
    aDepend->setEnabled(prop);
    aCopy->setEnabled(prop);
    const QMimeData *held = QGuiApplication::clipboard()->mimeData();
    // Paste needs the instance format on the system clipboard and a current parent that is not
    // open elsewhere.
    aPaste->setEnabled(!Filter.ReadOnly && dm && held && held->hasFormat(Tdm::InstanceClipboardFormat()) &&
                       !isOpen(Filter.CurrentParent.IdInstance));
    // With a grid, Delete needs a selection; without one, it needs a current row.
    aDelete->setEnabled(!Filter.ReadOnly && (grid ? selected > 0 : id > 0));
    DataSet *ds = GetCurrentDataSet();
    qv::data::Field *checked = ds && ds->active() ? ds->findField(u"IsCheckedOut") : nullptr;
    // IsCheckedOut may be a boolean or an integer. True, or a value above zero, marks the row as
    // locked.
    const bool lockedRow = checked && !checked->isNull() &&
                           (checked->dataType() == FieldType::Boolean ? checked->asBoolean() : checked->asInteger() > 0);
    aUnlock->setEnabled(!Filter.ReadOnly && browsing && lockedRow && !open);
    aSched->setEnabled(!Filter.ReadOnly && prop);
    aSaveBinary->setEnabled(!Filter.ReadOnly && grid && selected > 0);
    aStandard->setEnabled(id > 0);
    // A new object goes under CurrentParent when one is set, otherwise under the current row.
    // Create is disabled while that instance is open elsewhere.
    const int receiver = Filter.CurrentParent.IdInstance > 0 ? Filter.CurrentParent.IdInstance
                                                             : (ds && ds->active() ? id : 0);
    aInsert->setEnabled(!Filter.ReadOnly && browsing && !isOpen(receiver));
    UpdateRecordStatus();
    // A read-only frame disables every status action. Otherwise Ops decides their state.
    if (!Filter.ReadOnly)
        Ops->UpdateStatusActions();
    else
        for (QAction *a : Ops->StatusActions)
            a->setEnabled(false);
}

// ---- row actions

void TfrmMetaData::aDeleteExecute()
{
    if (Filter.ReadOnly)
        return;
    // Collected first: a handler may rebuild the list (the rows are gone from the grid then).
    QList<TInstanceListRow> rows;
    // Rows without an id, or open elsewhere, are dropped before anything is deleted.
    for (const TInstanceListRow &row : Ops->SelectedRows())
        if (row.Id > 0 && !isOpen(row.Id))
            rows.append(row);
    if (OnDeleteInstances) {
        TChosenInstances chosen;
        for (const TInstanceListRow &row : std::as_const(rows))
            chosen.append({row.Name, row.Id});
        bool handled = false;
        // The handler may set handled to stop here, or edit the chosen list. The remaining name
        // and id pairs become the rows that are deleted.
        OnDeleteInstances(this, chosen, handled);
        if (handled)
            return;
        QList<TInstanceListRow> left;
        for (const auto &[name, id] : std::as_const(chosen)) {
            TInstanceListRow row;
            row.Id = id;
            row.Name = name;
            left.append(row);
        }
        rows = left;
    }
    int deleted = 0;
    {
        MetaFrameUpdateGuard guard(UpdateLevel);
        deleted = Ops->DeleteInstances(rows);
    }
    if (DBGrid *grid = GetCurrentGrid())
        grid->view()->selectionModel()->clearSelection();
    // The pages are rebuilt, because a type may have no rows left.
    if (deleted > 0)
        RefreshInstances(true);
}

void TfrmMetaData::aUnlockExecute()
{
    const int id = GetCurrentInstanceId();
    if (Filter.ReadOnly || id <= 0 || isOpen(id) || !dm)
        return;
    if (!AskYesNo(tr("Вы действительно хотите снять блокировку с объекта \"%1\"?").arg(GetCurrentCaption())))
        return;
    dm->UnlockInstance(id);
}

void TfrmMetaData::aStandardExecute()
{
    const int id = GetCurrentInstanceId();
    if (id <= 0 || !dm)
        return;
    TModifyInfo info;
    QString name;
    // The modify info of the current row is read and shown in the object information window.
    dm->GetModifyInfo(id, info, name);
    ShowObjectInfo(info);
}

void TfrmMetaData::aSaveBinaryExecute()
{
    if (Filter.ReadOnly || !dm)
        return;
    DBGrid *grid = GetCurrentGrid();
    if (!grid)
        return;
    // The folder dialog and the download wait in loops in which the list may be closed (the program closes
    // its windows when the connection is lost): the list stays until they are done.
    const qv::KeepWindow keep(this);
    HourglassCursor hourglass;
    QStringList ids;
    {
        MetaFrameUpdateGuard guard(UpdateLevel);
        // The frame stays disabled while the work runs. The Enable destructor turns it back on,
        // even after a throw.
        setEnabled(false);
        struct Enable {
            QWidget *w;
            ~Enable() { w->setEnabled(true); }
        } enable{this};
        GridColumn *idColumn = grid->columnByFieldName(QStringLiteral("IdInstance"));
        for (const QModelIndex &n : grid->selectedNodes()) {
            const int id = idColumn ? grid->cellValue(n, idColumn).toInt() : 0;
            if (id > 0 && !isOpen(id))
                ids.append(QString::number(id));
        }
        if (ids.isEmpty())
            ShowWarning(tr("Не выбрано ни одного экземпляра"));
        else
            dm->SaveInstanceFiles(ids);
    }
    // If the frame was closed while waiting, nothing more is done.
    if (keep.closed())
        return;
    // After the save, the row handlers run again so that the card and the actions match the row.
    if (DataSet *ds = GetCurrentDataSet(); ds && ds->active())
        spRightAfterScroll(ds);
}

// ---- delayed publication

void TfrmMetaData::FillScheduleMenu(QMenu *Menu)
{
    Menu->clear();
    if (!dm)
        return;
    // The queries are closed before their parameters are set. The Closer closes all three on every
    // way out.
    dm->spSched->close();
    dm->InstInSched->close();
    struct Closer {
        ~Closer()
        {
            dm->spSched->close();
            dm->spQueue->close();
            dm->InstInSched->close();
        }
    } closer;
    dm->InstInSched->parameters().paramByName(u"IdInstance")->setValue(GetCurrentInstanceId());
    dm->InstInSched->open();
    // The schedules the current instance is already in show as checked items.
    QSet<int> scheduled;
    for (dm->InstInSched->first(); !dm->InstInSched->eof(); dm->InstInSched->next())
        scheduled.insert(dm->InstInSched->fieldByName(u"IdSchedule")->asInteger());
    dm->spQueue->open();
    for (dm->spQueue->first(); !dm->spQueue->eof(); dm->spQueue->next()) {
        // Each queue gets its own submenu of schedules. Each schedule item is checkable, and its
        // tag holds the schedule id.
        QMenu *queue = Menu->addMenu(dm->spQueue->fieldByName(u"QueueName")->asString());
        dm->spSched->close();
        dm->spSched->parameters().paramByName(u"IdQueue")->setValue(dm->spQueue->fieldByName(u"IdQueue")->value());
        dm->spSched->open();
        for (dm->spSched->first(); !dm->spSched->eof(); dm->spSched->next()) {
            const int idSchedule = dm->spSched->fieldByName(u"IdSchedule")->asInteger();
            QAction *item = queue->addAction(ScheduleCaption(dm->spSched->fieldByName(u"Schedule")->asDateTime(),
                                                             dm->spSched->fieldByName(u"ScheduleName")->asString()));
            item->setCheckable(true);
            item->setChecked(scheduled.contains(idSchedule));
            item->setProperty(metaFrameTagProperty, idSchedule);
            connect(item, &QAction::triggered, this, [this, item] { GuardedCall([this, item] { ScheduleItemClick(item); }); });
        }
    }
}

void TfrmMetaData::ScheduleItemClick(QAction *Item)
{
    if (Filter.ReadOnly || !dm)
        return;
    // The item's check state before the click.
    const bool wasChecked = Item->isCheckable() ? !Item->isChecked() : false;
    const int idSchedule = Item->property(metaFrameTagProperty).toInt();
    DBGrid *grid = GetCurrentGrid();
    const int selected = grid ? static_cast<int>(grid->selectedNodes().size()) : 0;
    qv::data::StoredProc *proc = dm->spInstSched;
    auto run = [proc, idSchedule](int id, const QVariant &status, int action) {
        proc->parameters().paramByName(u"@IdInstance")->setValue(id);
        proc->parameters().paramByName(u"@IdSchedule")->setValue(idSchedule);
        proc->parameters().paramByName(u"@GeneratorStatus")->setValue(status);
        proc->parameters().paramByName(u"@Action")->setValue(action);
        proc->execProc();
    };
    // A checked item with at most one row selected asks to remove the current instance from the
    // schedule, with action 2 and a null status. Otherwise a status is chosen and action 0 is run
    // for the selected rows, or for the current row.
    if (selected <= 1 && wasChecked) {
        const int id = GetCurrentInstanceId();
        if (AskYesNo(ScheduleRemoveQuestion(GetCurrentCaption(), id, Item->text().remove(u'&'))))
            run(id, QVariant(), 2);
        return;
    }
    dm->stat->open();
    // A false result from ChooseStatus cancels, and the status query is closed.
    if (!ChooseStatus(dm->stat, tr("Выберите статус для экземпляров"))) {
        dm->stat->close();
        return;
    }
    const QVariant status = dm->stat->fieldByName(u"InstanceStatus")->value();
    dm->stat->close();
    QList<int> ids;
    if (grid && selected > 0) {
        GridColumn *idColumn = grid->columnByFieldName(QStringLiteral("IdInstance"));
        for (const QModelIndex &n : grid->selectedNodes())
            ids.append(idColumn ? grid->cellValue(n, idColumn).toInt() : 0);
    } else {
        ids.append(GetCurrentInstanceId());
    }
    {
        MetaFrameUpdateGuard guard(UpdateLevel);
        std::unique_ptr<HourglassCursor> hourglass;
        // The hourglass shows only when more than one instance is changed.
        if (ids.size() > 1)
            hourglass = std::make_unique<HourglassCursor>();
        for (int id : ids)
            if (id > 0 && !isOpen(id))
                run(id, status, 0);
    }
    // The selection is cleared and the row handlers run again for the current row.
    if (grid)
        grid->view()->selectionModel()->clearSelection();
    if (DataSet *ds = GetCurrentDataSet(); ds && ds->active())
        spRightAfterScroll(ds);
}
