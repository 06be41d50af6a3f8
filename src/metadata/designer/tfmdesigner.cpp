/*
 * Runs the modal card designer: a property inspector on the left, the card on a design surface
 * inside a scroll area in the middle, and a tree of data items on the right. DesignCard loads the
 * layout text into the root panel, starts the surface, loads the data items and class lists and,
 * on OK, returns the new text and size; DesignFrame opens a second designer over one inline frame
 * of the card and then puts the frame back. The surface's signals drive a shared refresh path in
 * which RefreshComponentList rebuilds the component picker, recomputes which data items are placed
 * and resyncs the inspector and tree with the selection. A pending class, optionally with a
 * pending data item, chosen from the toolbox, the class lists or the item menu, is consumed by the
 * next insertion.
 */
#include "metadata/designer/tfmdesigner.h"

#include "metadata/designer/controlkindnames.h"
#include "metadata/designer/designerpropeditors.h"
#include "metadata/designer/tfmtaborder.h"

#include "platform/component/classregistry.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/tabsheet.h"
#include "platform/core/exception.h"
#include "platform/designer/designsurface.h"
#include "platform/designer/propertygrid.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/util/componenttext.h"
#include "qel_common/util/utils.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

// The inspector of the designer window most recently created or returned to; DesignFrame reads it
// to find the outer designer and restores it afterwards, and a closing or destroyed window clears
// it while it still points at its own.
qv::PropertyGrid *ActiveDesignerInspector = nullptr;

namespace {

// A non-empty exec handler replaces the modal loop in runDesigner and returns the dialog result in
// its place.
TDesignerExecHandler &designerExecHandler()
{
    static TDesignerExecHandler handler;
    return handler;
}

// The root's own properties the inspector shows; nothing else of it.
const QStringList &designerRootProperties()
{
    static const QStringList names{QStringLiteral("Width"),       QStringLiteral("Height"),
                                   QStringLiteral("Color"),       QStringLiteral("Font"),
                                   QStringLiteral("Align"),       QStringLiteral("BorderWidth"),
                                   QStringLiteral("BorderStyle"), QStringLiteral("BevelInner"),
                                   QStringLiteral("BevelOuter"),  QStringLiteral("BevelWidth")};
    return names;
}

// The toolbox: caption and tag of each entry, the pointer first.
struct DesignerToolEntry {
    const char *caption;
    int tag;
};
// The tag of each entry indexes designerToolClassNames; tag 0 is the pointer and has no class.
const DesignerToolEntry designerToolEntries[] = {
    {QT_TRANSLATE_NOOP("TfmDesigner", "Указатель мыши"), 0},
    {QT_TRANSLATE_NOOP("TfmDesigner", "Надпись"), 6},
    {QT_TRANSLATE_NOOP("TfmDesigner", "Панель"), 1},
    {QT_TRANSLATE_NOOP("TfmDesigner", "Группировачная панель"), 2},
    {QT_TRANSLATE_NOOP("TfmDesigner", "Картинка"), 9},
    {QT_TRANSLATE_NOOP("TfmDesigner", "Рамка"), 7},
    {QT_TRANSLATE_NOOP("TfmDesigner", "Фигура"), 8},
    {QT_TRANSLATE_NOOP("TfmDesigner", "Разделитель"), 3},
    {QT_TRANSLATE_NOOP("TfmDesigner", "Группа элементов"), 4},
    {QT_TRANSLATE_NOOP("TfmDesigner", "Панель закладок"), 10},
    {QT_TRANSLATE_NOOP("TfmDesigner", "Панель прокрутки"), 5},
    {QT_TRANSLATE_NOOP("TfmDesigner", "Панель с прокруткой"), 11},
};

// The class names of the toolbox tags 1 to 11.
const char *const designerToolClassNames[] = {nullptr,    "TPanel",        "TGroupBox",  "TSplitter",
                                              "TControlBar", "TPageScroller", "TLabel",     "TBevel",
                                              "TShape",   "TImage",        "TPageControl", "TScrollBox"};

struct DesignerAlignEntry {
    const char *caption;
    qv::DesignSurface::HorzAlign horz;
    qv::DesignSurface::VertAlign vert;
};
// Each entry moves the selection along one axis only; the other axis is None.
const DesignerAlignEntry designerAlignEntries[] = {
    {QT_TRANSLATE_NOOP("TfmDesigner", "Влево"), qv::DesignSurface::HorzAlign::Left, qv::DesignSurface::VertAlign::None},
    {QT_TRANSLATE_NOOP("TfmDesigner", "Вправо"), qv::DesignSurface::HorzAlign::Right, qv::DesignSurface::VertAlign::None},
    {QT_TRANSLATE_NOOP("TfmDesigner", "По верху"), qv::DesignSurface::HorzAlign::None, qv::DesignSurface::VertAlign::Top},
    {QT_TRANSLATE_NOOP("TfmDesigner", "По низу"), qv::DesignSurface::HorzAlign::None, qv::DesignSurface::VertAlign::Bottom},
    {QT_TRANSLATE_NOOP("TfmDesigner", "По центру, горизонтально"), qv::DesignSurface::HorzAlign::Center,
     qv::DesignSurface::VertAlign::None},
    {QT_TRANSLATE_NOOP("TfmDesigner", "По центру, вертикально"), qv::DesignSurface::HorzAlign::None,
     qv::DesignSurface::VertAlign::Center},
    {QT_TRANSLATE_NOOP("TfmDesigner", "По центру окна, горизонтально"), qv::DesignSurface::HorzAlign::CenterInParent,
     qv::DesignSurface::VertAlign::None},
    {QT_TRANSLATE_NOOP("TfmDesigner", "По центру окна, вертикально"), qv::DesignSurface::HorzAlign::None,
     qv::DesignSurface::VertAlign::CenterInParent},
};

// The page control the selection's main control stands for: itself, or the one of a page.
qv::PageControl *designerPageControlOf(qv::Control *control)
{
    if (auto *pages = qobject_cast<qv::PageControl *>(control))
        return pages;
    if (auto *sheet = qobject_cast<qv::TabSheet *>(control))
        return sheet->pageControl();
    return nullptr;
}

// The baseline for Changed is taken just before the dialog runs, so the filling done while setting
// up the window does not count as a change.
int runDesigner(TfmDesigner &designer)
{
    designer.MarkUnchanged();
    if (designerExecHandler())
        return designerExecHandler()(designer);
    return designer.exec();
}

} // namespace

// ---- data items and the field table

TDesignDataItem::TDesignDataItem(const QString &FieldCaption, const QVariant &FieldName, bool IsAttribute,
                                 const QString &FieldTypeName)
    : FieldName(FieldName), FieldCaption(FieldCaption), IsAttribute(IsAttribute ? 1 : 0), FieldTypeName(FieldTypeName)
{
}

// Derives the parent of a lookup field from its name and returns that parent's Level, or -1.
// Example: "Order_lookup_Client" splits into "Order" and "Client", and left(19 - 6 - 8) keeps
// "Order", 8 being the length of "_lookup_"; with several separators only the last piece is cut
// off. A name without the separator gives an empty parent name.
int FindParentLevel(const TDesignFieldsTable &FieldsTable, const QString &FieldName)
{
    QString name = FieldName;
    name.remove(QStringLiteral("___["));
    const int bracket = name.indexOf(QStringLiteral("]_"));
    if (bracket >= 0) {
        // Everything from "]_" on goes except the text's last character.
        name.remove(bracket, name.size() - bracket - 1);
    }
    static const QRegularExpression separator(QStringLiteral("_lookup_"));
    const QStringList pieces = name.split(separator);
    const QString parent = name.left(std::max<qsizetype>(0, name.size() - pieces.last().size() - 8));
    // Only rows already in the table are searched, so a parent has to come before its children in
    // the field list.
    for (const TDesignFieldRow &row : FieldsTable) {
        if (row.FieldName == parent)
            return row.Level;
    }
    return -1;
}

// Returns the handler it replaces, so a caller can put the previous one back.
TDesignerExecHandler SetDesignerExecHandler(TDesignerExecHandler Handler)
{
    TDesignerExecHandler previous = std::move(designerExecHandler());
    designerExecHandler() = std::move(Handler);
    return previous;
}

// ---- the window

TfmDesigner::TfmDesigner(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDesigner"));
    setWindowTitle(tr("Дизайнер карточки"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    // The root panel has no parent object; the window owns it and deletes it in its destructor.
    pRoot = new qv::Panel();
    pRoot->setName(QStringLiteral("pRoot"));
    RootComponent = pRoot;

    Surface = new qv::DesignSurface(this);
    // The surface asks these hooks for the class name to insert and for a fresh component name
    // under the root.
    Surface->setInsertClassHook([this] { return InsertClassName(); });
    Surface->setNamingHook(
        [](const qv::Component *root, const QString &prefix) { return UniqueComponentName(root, prefix); });

    createActions();
    createLayout();
    // The designer asks to be maximised; where nothing maximises it (no window manager) or once it is
    // restored it still opens large enough for the inspector, the card and the item tree side by side.
    const QSize opening(1180, 800);
    const QScreen *screen = QGuiApplication::primaryScreen();
    resize(screen ? opening.boundedTo(screen->availableGeometry().size()) : opening);

    // The root panel's widget lives inside the scroll area's host and is watched so the host
    // follows its size and position.
    pRoot->widget()->setParent(m_host);
    pRoot->widget()->installEventFilter(this);
    pRoot->setBounds(0, 0, 500, 300);
    pRoot->widget()->show();
    syncHostSize();

    connect(Surface, &qv::DesignSurface::selectionChanged, this, [this] { onSelectionChanged(); });
    connect(Surface, &qv::DesignSurface::componentsChanged, this, [this] { RefreshComponentList(); });
    connect(Surface, &qv::DesignSurface::inserted, this, [this](qv::Control *control) { inserted(control); });
    // A double-click hands over to EditFrame, which acts only when the selection is an inline
    // frame.
    connect(Surface, &qv::DesignSurface::doubleClicked, this, [this](qv::Control *) { GuardedCall([this] { EditFrame(); }); });
    connect(Surface, &qv::DesignSurface::contextMenuRequested, this, [this](qv::Control *, const QPoint &pos) {
        PreparePopupMenu();
        pmDesigner->popup(pos);
    });
    connect(Surface, &qv::DesignSurface::pasteFailed, this, [](const QString &message) { ShowError(message); });
    // An inspector edit can resize the root or rename a component, so the host size and the
    // component list are refreshed after each one.
    connect(Inspector, &qv::PropertyGrid::modified, this, [this] {
        syncHostSize();
        RefreshComponentList();
    });

    // The inspector of the window being created is the active one.
    ActiveDesignerInspector = Inspector;
    updateToolActions();
    UpdateCommands();
}

TfmDesigner::~TfmDesigner()
{
    // Clears the global only while it still points at this window's inspector, since a nested
    // designer may have replaced it.
    if (ActiveDesignerInspector == Inspector)
        ActiveDesignerInspector = nullptr;
    // The surface and the inspector are detached before the root panel they refer to is deleted.
    Surface->setActive(false);
    Surface->setRoot(nullptr);
    Inspector->setObjects({});
    delete pRoot;
}

void TfmDesigner::createActions()
{
    agComponents = new QActionGroup(this);
    // ExclusiveOptional lets every toolbox entry be unchecked at once, which updateToolActions
    // needs when the pending class has no toolbox entry.
    agComponents->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const DesignerToolEntry &entry : designerToolEntries) {
        auto *action = new QAction(tr(entry.caption), this);
        action->setCheckable(true);
        action->setData(entry.tag);
        agComponents->addAction(action);
        ComponentActions.append(action);
        connect(action, &QAction::triggered, this, [this, tag = entry.tag] { ChooseToolClass(tag); });
    }

    // Builds a window-wide command whose work runs through GuardedCall; each trigger is followed
    // by UpdateCommands, so enabled states follow the result.
    auto command = [this](const QString &caption, const QKeySequence &keys, auto &&work) {
        auto *action = new QAction(caption, this);
        if (!keys.isEmpty())
            action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, [this, work] {
            GuardedCall(work);
            UpdateCommands();
        });
        return action;
    };
    // Copy, cut, paste and select all do nothing while the inspector has focus, leaving those keys
    // to the inspector's editors.
    aCopy = command(tr("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] {
        if (!Inspector->hasInspectorFocus())
            Surface->copy();
    });
    aCut = command(tr("Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] {
        if (!Inspector->hasInspectorFocus())
            Surface->cut();
    });
    aPaste = command(tr("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V), [this] {
        if (!Inspector->hasInspectorFocus())
            Surface->paste();
    });
    aDelete = command(tr("Удалить"), QKeySequence(), [this] { Surface->deleteSelection(); });
    aSelectAll = command(tr("Выделить все"), QKeySequence(Qt::CTRL | Qt::Key_A), [this] {
        if (!Inspector->hasInspectorFocus())
            Surface->selectAll();
    });
    aAlignToGrid = command(tr("Выровнять по сетке"), QKeySequence(), [this] { Surface->alignToGrid(); });
    aBringToFront = command(tr("На передний план"), QKeySequence(), [this] { Surface->bringToFront(); });
    aSendToBack = command(tr("На задний план"), QKeySequence(), [this] { Surface->sendToBack(); });
    // The inspector is refreshed only when the tab order dialog reports a change.
    aTabOrder = command(tr("Порядок обхода"), QKeySequence(Qt::CTRL | Qt::Key_T), [this] {
        if (EditTabOrder(designRoot()))
            Inspector->refresh();
    });
    aLock = command(tr("Заблокировать"), QKeySequence(), [this] { Surface->lockSelection(); });
    aUnlock = command(tr("Разблокировать"), QKeySequence(), [this] { Surface->unlockSelection(); });
    aUnlockAll = command(tr("Разблокировать все"), QKeySequence(), [this] { Surface->unlockAll(); });
    for (const DesignerAlignEntry &entry : designerAlignEntries) {
        AlignActions.append(command(tr(entry.caption), QKeySequence(),
                                    [this, entry] { Surface->alignSelection(entry.horz, entry.vert); }));
    }

    pmDesigner = new QMenu(this);
    pmDesigner->addActions({aCopy, aCut, aPaste, aDelete, aSelectAll});
    pmDesigner->addSeparator();
    QMenu *align = pmDesigner->addMenu(tr("Выравнивание"));
    align->addActions(AlignActions);
    pmDesigner->addAction(aAlignToGrid);
    pmDesigner->addSeparator();
    pmDesigner->addActions({aBringToFront, aSendToBack, aTabOrder});
    pmDesigner->addSeparator();
    pmDesigner->addActions({aLock, aUnlock, aUnlockAll});
    // Enabled states are recomputed each time the menu opens, since focus and selection may have
    // changed since the last command.
    connect(pmDesigner, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });

    // The item menu starts empty; BuildItemMenu fills it from the current data item each time it
    // is about to open.
    pmItem = new QMenu(this);
}

void TfmDesigner::createLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    tbComponents = new QToolBar(this);
    tbComponents->setObjectName(QStringLiteral("tbComponents"));
    tbComponents->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbComponents->addActions(ComponentActions);
    // The two class lists have a bar of their own under the toolbox, so that neither hides the other.
    tbLists = new QToolBar(this);
    tbLists->setObjectName(QStringLiteral("tbLists"));
    // Each list is a labelled combo box inside a widget action; the action is returned so
    // SetClassLists can hide the whole entry.
    auto listEntry = [this](const QString &caption, QComboBox *&combo) {
        auto *box = new QWidget(tbLists);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(4, 0, 4, 0);
        row->addWidget(new QLabel(caption, box));
        combo = new QComboBox(box);
        combo->setMinimumContentsLength(16);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        row->addWidget(combo);
        auto *action = new QWidgetAction(tbLists);
        action->setDefaultWidget(box);
        tbLists->addAction(action);
        // A chosen class name becomes the pending class for the next insertion; nothing is
        // inserted at this point.
        connect(combo, &QComboBox::activated, this, [this, combo](int index) {
            GuardedCall([&] { ChooseListClass(combo->itemText(index)); });
        });
        return action;
    };
    aButtons = listEntry(tr("Кнопка"), cbButtons);
    aExtra = listEntry(tr("Дополнительные компоненты"), cbExtra);
    layout->addWidget(tbComponents);
    layout->addWidget(tbLists);

    auto *splitter = new QSplitter(Qt::Horizontal, this);

    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    cbComponents = new QComboBox(left);
    cbComponents->setObjectName(QStringLiteral("cbComponents"));
    leftLayout->addWidget(cbComponents);
    Inspector = new qv::PropertyGrid(left);
    Inspector->setObjectName(QStringLiteral("Inspector"));
    // The filter decides which properties the inspector lists; the names hook offers, for a class,
    // the names of the root's named components of that class, and the lookup hook finds a
    // component by name.
    Inspector->setFilterHook([this](QObject *object, const QString &property) { return inspectorFilter(object, property); });
    Inspector->setNamesHook([this](const QMetaObject &componentClass) {
        QStringList names;
        for (qv::Component *component : RootComponent->components()) {
            if (component->metaObject()->inherits(&componentClass) && !component->name().isEmpty())
                names << component->name();
        }
        return names;
    });
    Inspector->setLookupHook([this](const QString &name) -> QObject * { return RootComponent->findComponent(name); });
    Inspector->setEditorHook(DesignerEditorHook());
    leftLayout->addWidget(Inspector, 1);
    connect(cbComponents, &QComboBox::activated, this, [this](int index) { pickerActivated(index); });

    m_scroll = new QScrollArea(splitter);
    // The scroll area does not size the host; syncHostSize sets its size from the root's geometry.
    m_scroll->setWidgetResizable(false);
    m_host = new QWidget();
    m_host->setObjectName(QStringLiteral("pDesignHost"));
    m_scroll->setWidget(m_host);

    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *treeButtons = new QHBoxLayout();
    btCollapse = new QPushButton(tr("Свернуть все"), right);
    btExpand = new QPushButton(tr("Развернуть все"), right);
    treeButtons->addWidget(btCollapse);
    treeButtons->addWidget(btExpand);
    treeButtons->addStretch(1);
    rightLayout->addLayout(treeButtons);
    tvFields = new QTreeWidget(right);
    tvFields->setObjectName(QStringLiteral("tvFields"));
    tvFields->setColumnCount(3);
    tvFields->setHeaderLabels({tr("Поле"), tr("Тип"), QString()});
    tvFields->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    tvFields->setColumnWidth(0, 200);
    tvFields->setColumnWidth(1, 80);
    tvFields->viewport()->installEventFilter(this);
    rightLayout->addWidget(tvFields, 1);
    connect(btCollapse, &QPushButton::clicked, tvFields, &QTreeWidget::collapseAll);
    connect(btExpand, &QPushButton::clicked, tvFields, &QTreeWidget::expandAll);
    // FieldsRecNo follows the tree's current item through m_treeItems, whose order matches
    // FieldsTable.
    connect(tvFields, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        const int row = m_treeItems.indexOf(item);
        if (row >= 0)
            FieldsRecNo = row;
    });
    // A click opens the item menu at the tree's right edge, level with the mouse.
    connect(tvFields, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *) {
        const QPoint origin = tvFields->viewport()->mapToGlobal(QPoint(tvFields->viewport()->width(), 0));
        itemMenuAt(QPoint(origin.x(), QCursor::pos().y()));
    });
    // A double-click opens the same menu at the mouse instead of at the tree's edge.
    connect(tvFields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *) { itemMenuAt(QCursor::pos()); });

    splitter->addWidget(left);
    splitter->addWidget(m_scroll);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 0);
    left->resize(260, left->height());
    right->resize(300, right->height());
    layout->addWidget(splitter, 1);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btOk = new QPushButton(tr("OK"), this);
    btCancel = new QPushButton(tr("Отмена"), this);
    // Neither button is an auto-default, so Enter pressed in the inspector does not trigger them.
    btOk->setAutoDefault(false);
    btCancel->setAutoDefault(false);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    // Both buttons ask for confirmation before the dialog closes.
    connect(btOk, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
}

// ---- filling

void TfmDesigner::LoadLayout(const QString &LayoutText, int Width, int Height)
{
    // The flag reflects the last load only and decides whether OK asks a second question.
    ReadFailed = false;
    // A blank text leaves the root panel as it is; only the size below is applied.
    if (!LayoutText.trimmed().isEmpty()) {
        try {
            TextToComponent(pRoot, LayoutText, Width, Height, true);
        } catch (const qv::Exception &e) {
            // The designer opens on what the reader read before the failure, for the user to see and
            // mend; OK asks before this layout takes the place of the text that could not be read.
            ReadFailed = true;
            ShowError(e.message());
        }
        // The name goes back to "pRoot" after reading, whatever name the text gave the root.
        pRoot->setName(QStringLiteral("pRoot"));
        // If the reader moved the root's widget to another parent, it is put back into the host
        // and shown.
        if (pRoot->widget()->parentWidget() != m_host) {
            pRoot->widget()->setParent(m_host);
            pRoot->widget()->show();
        }
    }
    // Zero or negative sizes keep what the layout text set.
    if (Width > 0)
        pRoot->setWidth(Width);
    if (Height > 0)
        pRoot->setHeight(Height);
    syncHostSize();
}

QString TfmDesigner::LayoutText() const
{
    // A root without components gives an empty text rather than a serialised empty panel.
    if (pRoot->componentCount() == 0)
        return QString();
    QString text;
    ComponentToText(pRoot, text);
    return text;
}

void TfmDesigner::SetFields(const QList<TDesignDataItem *> &Fields)
{
    // Rows get Level 1, 2, 3 and so on in the order of Fields, and ParentLevel comes from
    // FindParentLevel over the rows added so far. Names are cut to 1000 characters, captions and
    // type names to 50.
    FieldsTable.clear();
    int level = 0;
    for (TDesignDataItem *item : Fields) {
        TDesignFieldRow row;
        row.Level = ++level;
        const QString name = item->FieldName.toString().left(1000);
        row.ParentLevel = FindParentLevel(FieldsTable, name);
        row.FieldCaption = item->FieldCaption.left(50);
        row.FieldTypeName = item->FieldTypeName.left(50);
        row.FieldName = name;
        row.Item = item;
        FieldsTable.append(row);
    }
    fillTree();
    RecalcFields();
    // The first row becomes current, or none when there are no items; the tree starts collapsed.
    SetFieldsRecNo(FieldsTable.isEmpty() ? -1 : 0);
    tvFields->collapseAll();
}

void TfmDesigner::fillTree()
{
    tvFields->clear();
    m_treeItems.clear();
    QHash<int, QTreeWidgetItem *> byLevel;
    for (const TDesignFieldRow &row : FieldsTable) {
        // byLevel maps each row's Level to its tree item; a ParentLevel of -1, or one with no item
        // yet, gives a null parent and so a top-level item.
        QTreeWidgetItem *parent = byLevel.value(row.ParentLevel);
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvFields);
        item->setText(0, row.FieldCaption);
        item->setText(1, row.FieldTypeName);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        byLevel.insert(row.Level, item);
        m_treeItems.append(item);
    }
}

void TfmDesigner::SetClassLists(const TClassList *ButtonClasses, const TClassList *ExtraClasses)
{
    // A null list hides its whole entry; otherwise the combo lists the registry names and shows no
    // choice until the user picks one.
    auto fill = [](QComboBox *combo, QAction *entry, const TClassList *classes) {
        combo->clear();
        entry->setVisible(classes != nullptr);
        if (!classes)
            return;
        for (const QMetaObject *meta : *classes)
            combo->addItem(qv::ClassRegistry::className(*meta));
        combo->setCurrentIndex(-1);
    };
    fill(cbButtons, aButtons, ButtonClasses);
    fill(cbExtra, aExtra, ExtraClasses);
}

void TfmDesigner::StartDesign()
{
    // The surface works on the current root, which is either the panel or the frame set by
    // SetRootComponent.
    Surface->setRoot(designRoot());
    Surface->setActive(true);
    RefreshComponentList();
}

qv::WinControl *TfmDesigner::designRoot() const
{
    // Null when the root component is not a windowed control; syncHostSize and StartDesign then
    // have no root to use.
    return qobject_cast<qv::WinControl *>(RootComponent);
}

void TfmDesigner::SetRootComponent(qv::WinControl *Root)
{
    // The frame replaces the root panel in the host; the panel's widget is only hidden and is
    // still deleted by the destructor.
    RootComponent = Root;
    pRoot->widget()->hide();
    Root->widget()->setParent(m_host);
    Root->widget()->move(0, 0);
    Root->widget()->show();
    Root->widget()->installEventFilter(this);
    syncHostSize();
}

void TfmDesigner::syncHostSize()
{
    const qv::WinControl *root = designRoot();
    if (!root || !root->widget())
        return;
    const QRect geometry = root->widget()->geometry();
    // The host reaches the root's bottom-right corner and is at least 1x1. Example: a root at
    // (0,0) of 500x300 has right() 499 and bottom() 299, giving a 500x300 host; moved to (20,10)
    // it gives 520x310.
    m_host->resize(std::max(geometry.right() + 1, 1), std::max(geometry.bottom() + 1, 1));
}

// ---- choosing what to insert

const QMetaObject *TfmDesigner::ToolClass(int Tag)
{
    // Tag 0 (the pointer) and any tag outside 1..11 give null, which means nothing pending.
    if (Tag <= 0 || Tag >= int(std::size(designerToolClassNames)))
        return nullptr;
    return &qv::ClassRegistry::findClass(QString::fromLatin1(designerToolClassNames[Tag]));
}

void TfmDesigner::ChooseToolClass(int Tag)
{
    // A toolbox class is never tied to a data item, so the pending item is dropped.
    PendingClass = ToolClass(Tag);
    PendingItem = nullptr;
    updateToolActions();
}

void TfmDesigner::ChooseListClass(const QString &ClassName)
{
    PendingItem = nullptr;
    PendingClass = &qv::ClassRegistry::findClass(ClassName);
    updateToolActions();
}

QString TfmDesigner::InsertClassName() const
{
    // An empty name when nothing is pending or inserting is not allowed.
    if (!PendingClass || !Surface->isPasteAllowed())
        return QString();
    return qv::ClassRegistry::className(*PendingClass);
}

void TfmDesigner::updateToolActions()
{
    // An action is checked when its class equals the pending class, so the pointer, whose class is
    // null, is checked exactly when nothing is pending; disabled actions stay unchecked.
    for (QAction *action : ComponentActions) {
        const QMetaObject *cls = ToolClass(action->data().toInt());
        action->setChecked(action->isEnabled() && cls == PendingClass);
    }
}

void TfmDesigner::BuildItemMenu()
{
    pmItem->clear();
    // An out-of-range current row leaves the menu empty, and itemMenuAt then shows nothing.
    if (FieldsRecNo < 0 || FieldsRecNo >= FieldsTable.size())
        return;
    const TDesignFieldRow &row = FieldsTable.at(FieldsRecNo);
    // A placed item offers only the selection of its component; an unplaced one offers one entry
    // per class it can be shown with, captioned by ControlKindCaption.
    if (row.IsPlaces) {
        QAction *select = pmItem->addAction(tr("Выделить компонент"));
        connect(select, &QAction::triggered, this, [this] { selectBoundComponent(); });
        return;
    }
    for (const QMetaObject *cls : row.Item->Classes) {
        QAction *action = pmItem->addAction(ControlKindCaption(qv::ClassRegistry::className(*cls)));
        connect(action, &QAction::triggered, this, [this, cls] { chooseItemClass(cls); });
    }
}

void TfmDesigner::itemMenuAt(const QPoint &GlobalPos)
{
    BuildItemMenu();
    if (!pmItem->isEmpty())
        pmItem->popup(GlobalPos);
}

void TfmDesigner::chooseItemClass(const QMetaObject *Class)
{
    // The row is checked again when the entry is chosen; if it is placed by then, choosing selects
    // its component instead of arming an insertion.
    if (FieldsRecNo < 0 || FieldsRecNo >= FieldsTable.size())
        return;
    const TDesignFieldRow &row = FieldsTable.at(FieldsRecNo);
    if (row.IsPlaces) {
        selectBoundComponent();
        return;
    }
    PendingClass = Class;
    PendingItem = row.Item;
    updateToolActions();
}

void TfmDesigner::selectBoundComponent()
{
    // The pending choice is dropped first, so selecting never leaves an insertion armed.
    PendingClass = nullptr;
    PendingItem = nullptr;
    updateToolActions();
    if (FieldsRecNo < 0 || FieldsRecNo >= FieldsTable.size())
        return;
    // Selects only when the bound component is a control.
    if (auto *control = qobject_cast<qv::Control *>(FieldsTable.at(FieldsRecNo).Item->Component))
        Surface->select(control);
}

void TfmDesigner::inserted(qv::Control *Control)
{
    // The pending class and item are taken and cleared before the callbacks run, so one choice
    // serves one insertion.
    const QMetaObject *pending = PendingClass;
    TDesignDataItem *item = PendingItem;
    PendingClass = nullptr;
    PendingItem = nullptr;
    // Only insertions made through a data item reach OnInserted, and only attribute items remember
    // the new control as their component.
    if (pending && item) {
        if (OnInserted)
            OnInserted(Control, item);
        if (item->IsAttribute)
            item->Component = Control;
    }
    Inspector->refresh();
    updateToolActions();
}

// ---- keeping the views in step

bool TfmDesigner::isBound(qv::Component *Control, TDesignDataItem *Item) const
{
    // With no OnIsBound handler nothing counts as bound.
    return OnIsBound && OnIsBound(Control, Item);
}

void TfmDesigner::RecalcFields()
{
    // The root's components by exact class, in ownership order.
    QHash<const QMetaObject *, QList<int>> byClass;
    // byClass is keyed by the exact meta-object, so a component of a subclass does not match an
    // item that lists only its base class.
    const QList<qv::Component *> &components = RootComponent->components();
    for (int i = 0; i < components.size(); ++i)
        byClass[components.at(i)->metaObject()].append(i);
    // For each row, among the components of the item's classes that isBound accepts, the one
    // latest in ownership order becomes the item's component and the row counts as placed.
    // Example: bound components at indexes 2 and 5 give index 5. The check in column 2 mirrors
    // IsPlaces.
    for (int r = 0; r < FieldsTable.size(); ++r) {
        TDesignFieldRow &row = FieldsTable[r];
        row.Item->Component = nullptr;
        row.IsPlaces = false;
        int last = -1;
        for (const QMetaObject *cls : row.Item->Classes) {
            const auto found = byClass.constFind(cls);
            if (found == byClass.constEnd())
                continue;
            for (int index : *found) {
                if (isBound(components.at(index), row.Item))
                    last = std::max(last, index);
            }
        }
        if (last >= 0) {
            row.Item->Component = components.at(last);
            row.IsPlaces = true;
        }
        // Rows without a tree item get no check box.
        if (r < m_treeItems.size())
            m_treeItems.at(r)->setCheckState(2, row.IsPlaces ? Qt::Checked : Qt::Unchecked);
    }
}

void TfmDesigner::SetFieldsRecNo(int RecNo)
{
    FieldsRecNo = RecNo;
    if (RecNo >= 0 && RecNo < m_treeItems.size())
        tvFields->setCurrentItem(m_treeItems.at(RecNo));
}

void TfmDesigner::RefreshComponentList()
{
    // The flag keeps pickerActivated from acting on the combo's changes while it is rebuilt.
    m_fillingPicker = true;
    cbComponents->clear();
    QStringList entries;
    auto entry = [](const qv::Component *component) {
        return component->name() + QStringLiteral(": ") + qv::ClassRegistry::className(*component->metaObject());
    };
    entries << entry(RootComponent);
    for (const qv::Component *component : RootComponent->components())
        entries << entry(component);
    // Entries of the form "name: class", the root among them, are sorted with case ignored.
    std::sort(entries.begin(), entries.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    cbComponents->addItems(entries);
    m_fillingPicker = false;
    // The current row is remembered because SyncSelection may move it; it is restored unless a
    // single selected control picked its own row.
    const int recNo = FieldsRecNo;
    RecalcFields();
    SyncSelection();
    if (recNo >= 0 && recNo < FieldsTable.size() && Surface->selection().size() != 1)
        SetFieldsRecNo(recNo);
    UpdateCommands();
}

void TfmDesigner::onSelectionChanged()
{
    SyncSelection();
    UpdateCommands();
}

void TfmDesigner::SyncSelection()
{
    const QList<qv::Control *> &selection = Surface->selection();
    QList<QObject *> objects;
    for (qv::Control *control : selection)
        objects << control;
    // With nothing selected the inspector shows the root.
    if (objects.isEmpty())
        objects << RootComponent;
    Inspector->setObjects(objects);

    m_fillingPicker = true;
    if (selection.size() > 1) {
        // For a multiple selection the picker shows no entry but a placeholder with the count.
        cbComponents->setCurrentIndex(-1);
        cbComponents->setPlaceholderText(tr("Выбрано объектов: ") + QString::number(selection.size()));
    } else {
        const qv::Component *shown = selection.isEmpty() ? RootComponent : selection.first();
        cbComponents->setPlaceholderText(QString());
        // findText looks up the same "name: class" text that RefreshComponentList built.
        cbComponents->setCurrentIndex(cbComponents->findText(
            shown->name() + QStringLiteral(": ") + qv::ClassRegistry::className(*shown->metaObject())));
    }
    m_fillingPicker = false;

    // A single selected control makes current the first row whose item lists its exact class and
    // accepts it as bound.
    if (selection.size() == 1) {
        qv::Control *control = selection.first();
        for (int r = 0; r < FieldsTable.size(); ++r) {
            TDesignDataItem *item = FieldsTable.at(r).Item;
            if (item->Classes.contains(control->metaObject()) && isBound(control, item)) {
                SetFieldsRecNo(r);
                break;
            }
        }
    }
}

void TfmDesigner::pickerActivated(int Index)
{
    if (m_fillingPicker || Index < 0)
        return;
    const QString text = cbComponents->itemText(Index);
    // The name is the text before the first ": ".
    const QString name = text.left(text.indexOf(QStringLiteral(": ")));
    // The root is matched by name with case ignored; choosing it clears the selection, which shows
    // the root in the inspector.
    qv::Component *component = name.compare(RootComponent->name(), Qt::CaseInsensitive) == 0
                                    ? RootComponent
                                    : RootComponent->findComponent(name);
    if (auto *control = qobject_cast<qv::Control *>(component)) {
        if (component == RootComponent)
            Surface->clearSelection();
        else
            Surface->select(control);
    }
}

bool TfmDesigner::inspectorFilter(QObject *Object, const QString &Property) const
{
    // Action and PopupMenu are hidden on every object; the root shows only the listed properties.
    if (Property == QLatin1String("Action") || Property == QLatin1String("PopupMenu"))
        return false;
    if (Object == RootComponent)
        return designerRootProperties().contains(Property);
    return true;
}

void TfmDesigner::UpdateCommands()
{
    const bool inspector = Inspector->hasInspectorFocus();
    aCopy->setEnabled(Surface->canCopy() && !inspector);
    aCut->setEnabled(Surface->canCut() && !inspector);
    aPaste->setEnabled(Surface->canPaste() && !inspector);
    // Cut and delete are hidden when deleting is not allowed, paste when inserting is not; copy
    // stays visible.
    aCut->setVisible(Surface->isDeleteAllowed());
    aDelete->setVisible(Surface->isDeleteAllowed());
    aDelete->setEnabled(Surface->canDelete());
    aPaste->setVisible(Surface->isPasteAllowed());
    const bool any = !Surface->selection().isEmpty();
    for (QAction *action : {aBringToFront, aSendToBack, aLock, aUnlock, aAlignToGrid})
        action->setEnabled(any);
    for (QAction *action : AlignActions)
        action->setEnabled(any);
}

// ---- the page entries

void TfmDesigner::PreparePopupMenu()
{
    // The page entries of the last opening are removed and scheduled for deletion first, so they
    // never pile up in the menu.
    for (QAction *action : {aNewPage, aNextPage, aPrevPage, aDeletePage}) {
        if (action) {
            pmDesigner->removeAction(action);
            action->deleteLater();
        }
    }
    aNewPage = aNextPage = aPrevPage = aDeletePage = nullptr;
    UpdateCommands();
    // The page entries appear only when the first selected control is a page control or one of its
    // pages.
    qv::PageControl *pages = designerPageControlOf(Surface->firstSelected());
    if (!pages)
        return;
    // Example: with the second of three pages active, active is 1, so next, previous and delete
    // are all enabled; on the third, next is disabled.
    const int active = pages->activePage() ? pages->indexOfPage(pages->activePage()) : -1;
    QAction *first = pmDesigner->actions().value(0);
    aNewPage = new QAction(tr("Новая закладка"), pmDesigner);
    aNextPage = new QAction(tr("Следующая закладка"), pmDesigner);
    aPrevPage = new QAction(tr("Предыдущая закладка"), pmDesigner);
    aDeletePage = new QAction(tr("Удалить закладку"), pmDesigner);
    aNextPage->setEnabled(active >= 0 && active < pages->pageCount() - 1);
    aPrevPage->setEnabled(active > 0);
    aDeletePage->setEnabled(active >= 0);
    // The entries go before the menu's first action, at its top.
    pmDesigner->insertActions(first, {aNewPage, aNextPage, aPrevPage, aDeletePage});
    connect(aNewPage, &QAction::triggered, this, [this] { GuardedCall([this] { NewPage(); }); });
    connect(aNextPage, &QAction::triggered, this, [this] { NextPage(true); });
    connect(aPrevPage, &QAction::triggered, this, [this] { NextPage(false); });
    connect(aDeletePage, &QAction::triggered, this, [this] { DeletePage(); });
}

void TfmDesigner::NewPage()
{
    qv::PageControl *pages = designerPageControlOf(Surface->firstSelected());
    if (!pages)
        return;
    // The new sheet is owned by the root component, named uniquely from the prefix "TabSheet", and
    // made the active page before it is selected.
    auto *sheet = new qv::TabSheet(RootComponent);
    sheet->setName(UniqueComponentName(RootComponent, QStringLiteral("TabSheet")));
    sheet->setDesigning(true);
    sheet->setPageControl(pages);
    pages->setActivePage(sheet);
    RefreshComponentList();
    Surface->select(sheet);
}

void TfmDesigner::NextPage(bool Forward)
{
    qv::PageControl *pages = designerPageControlOf(Surface->firstSelected());
    if (!pages || !pages->activePage())
        return;
    const int index = pages->indexOfPage(pages->activePage()) + (Forward ? 1 : -1);
    if (index >= 0 && index < pages->pageCount())
        pages->setActivePage(pages->page(index));
    // The surface's overlay is repainted, since switching pages changes what lies under it.
    if (QWidget *overlay = Surface->overlay())
        overlay->update();
}

void TfmDesigner::DeletePage()
{
    qv::PageControl *pages = designerPageControlOf(Surface->firstSelected());
    if (!pages || !pages->activePage())
        return;
    qv::TabSheet *sheet = pages->activePage();
    // The page control is selected before the sheet is deleted, so the selection never holds the
    // deleted sheet.
    Surface->select(pages);
    delete sheet;
    RefreshComponentList();
}

// ---- the nested frame designer

void TfmDesigner::SetAllowDeleteInsert(bool AllowDelete, bool AllowInsert)
{
    // Without delete permission, NoDelete is added to the locks of every control present now and
    // setKeepDeleteLock is set; without insert permission both toolbars are hidden.
    Surface->setDeleteAllowed(AllowDelete);
    Surface->setKeepDeleteLock(!AllowDelete);
    Surface->setPasteAllowed(AllowInsert);
    tbComponents->setVisible(AllowInsert);
    tbLists->setVisible(AllowInsert);
    if (!AllowDelete) {
        for (qv::Component *component : RootComponent->components()) {
            if (auto *control = qobject_cast<qv::Control *>(component))
                Surface->setLocks(control, Surface->locks(control) | qv::DesignSurface::NoDelete);
        }
    }
    UpdateCommands();
}

void TfmDesigner::EditFrame()
{
    // Acts only on an inline windowed control; the nested designer gets the same delete and insert
    // permissions as this one.
    auto *frame = qobject_cast<qv::WinControl *>(Surface->firstSelected());
    if (!frame || !frame->isInline())
        return;
    DesignFrame(frame, frame->name(), Surface->isDeleteAllowed(), Surface->isPasteAllowed());
    // The frame's contents may have changed, so the picker is rebuilt and the root realigned.
    RefreshComponentList();
    if (designRoot())
        designRoot()->realign();
}

bool DesignFrame(qv::WinControl *Frame, const QString &Caption, bool AllowDelete, bool AllowInsert)
{
    // The outer designer is the top-level designer whose inspector is the active one; its surface
    // is switched off while the nested one runs.
    qv::PropertyGrid *outerInspector = ActiveDesignerInspector;
    qv::DesignSurface *outerSurface = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *designer = qobject_cast<TfmDesigner *>(widget);
        if (designer && designer->Inspector == outerInspector)
            outerSurface = designer->Surface;
    }
    if (outerSurface)
        outerSurface->setActive(false);
    // Anchors, alignment and bounds are saved, and the frame is pinned to left and top with no
    // alignment while it serves as the nested root; all three are restored after the block.
    const qv::ControlTypes::TAnchors anchors = Frame->anchors();
    const qv::ControlTypes::TAlign align = Frame->align();
    const QRect bounds = Frame->boundsRect();
    QWidget *const home = Frame->widget()->parentWidget();
    Frame->setAnchors(qv::ControlTypes::TAnchors(qv::ControlTypes::akLeft) | qv::ControlTypes::akTop);
    Frame->setAlign(qv::ControlTypes::alNone);
    bool result = false;
    {
        // The nested designer lives only in this block; the frame's widget has to leave that
        // designer's host before the block ends, or it would be destroyed along with the
        // designer's widgets.
        TfmDesigner designer;
        designer.setWindowTitle(Caption);
        designer.SetRootComponent(Frame);
        designer.StartDesign();
        designer.SetAllowDeleteInsert(AllowDelete, AllowInsert);
        designer.setWindowState(Qt::WindowMaximized);
        result = runDesigner(designer) == QDialog::Accepted;
        designer.Surface->setActive(false);
        designer.Surface->setRoot(nullptr);
        Frame->widget()->removeEventFilter(&designer);
        // The frame goes back to its place among its siblings.
        Frame->widget()->setParent(home);
        if (qv::WinControl *parent = Frame->parentControl()) {
            // Raising every sibling in controls order puts the stacking back in that order, the
            // frame among them.
            for (qv::Control *sibling : parent->controls()) {
                if (sibling->widget())
                    sibling->widget()->raise();
            }
        }
        Frame->widget()->show();
    }
    Frame->setAlign(align);
    Frame->setAnchors(anchors);
    // The position is restored but the current size kept, so resizing done in the nested designer
    // survives.
    Frame->setBounds(bounds.x(), bounds.y(), Frame->width(), Frame->height());
    if (outerSurface)
        outerSurface->setActive(true);
    // Put back after the nested window has replaced or cleared it.
    ActiveDesignerInspector = outerInspector;
    return result;
}

// ---- closing

void TfmDesigner::OkClicked()
{
    if (!AskYesNo(tr("Сохранить и выйти?")))
        return;
    // After a failed read, OK asks a second time before the stored layout is replaced.
    if (ReadFailed &&
        !AskYesNo(tr("Сохраненный макет карточки не удалось прочитать. Заменить его макетом из дизайнера?")))
        return;
    accept();
}

void TfmDesigner::CancelClicked()
{
    if (!AskYesNo(tr("Отменить сделанные изменения?")))
        return;
    reject();
}

namespace {

QString designerRootText(const qv::Component *root)
{
    QString text;
    if (root)
        ComponentToText(root, text);
    return text;
}

} // namespace

void TfmDesigner::MarkUnchanged()
{
    // The state is kept as the root's layout text, and Changed compares the current text with it.
    m_unchangedText = designerRootText(RootComponent);
}

bool TfmDesigner::Changed() const
{
    return designerRootText(RootComponent) != m_unchangedText;
}

void TfmDesigner::keyPressEvent(QKeyEvent *event)
{
    // Escape rejects at once when nothing changed and asks first otherwise; the event is accepted
    // and QDialog's own Escape handling is skipped.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        if (!Changed() || AskYesNo(tr("Отменить сделанные изменения?")))
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmDesigner::closeEvent(QCloseEvent *event)
{
    // Cleared here as well, so DesignFrame does not take a closed window's inspector as the active
    // one.
    if (ActiveDesignerInspector == Inspector)
        ActiveDesignerInspector = nullptr;
    QDialog::closeEvent(event);
}

void TfmDesigner::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The inspector and picker follow the surface's selection as soon as the window appears.
    SyncSelection();
}

bool TfmDesigner::eventFilter(QObject *watched, QEvent *event)
{
    const qv::WinControl *root = designRoot();
    // Only resizes and moves of the current root's widget matter; every event still goes on to
    // QDialog.
    if (root && watched == root->widget() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        syncHostSize();
    return QDialog::eventFilter(watched, event);
}

// ---- the entry

bool DesignCard(QString &LayoutText, int &Width, int &Height, const QList<TDesignDataItem *> &Fields,
                TDesignInsertedEvent OnInserted, TDesignIsBoundEvent OnIsBound, const TClassList *ButtonClasses,
                const TClassList *ExtraClasses)
{
    // Order matters: the layout is loaded before the surface starts, the binding handlers are set
    // before SetFields so RecalcFields can tell which items are placed, and the component list is
    // rebuilt once everything is in.
    TfmDesigner designer;
    designer.setWindowState(Qt::WindowMaximized);
    designer.LoadLayout(LayoutText, Width, Height);
    designer.OnInserted = std::move(OnInserted);
    designer.OnIsBound = std::move(OnIsBound);
    designer.StartDesign();
    designer.SetFields(Fields);
    designer.SetClassLists(ButtonClasses, ExtraClasses);
    designer.RefreshComponentList();
    if (runDesigner(designer) != QDialog::Accepted)
        return false;
    // Width and height come from the root panel, so size changes made in the inspector are
    // returned.
    Width = designer.pRoot->width();
    Height = designer.pRoot->height();
    // A card without components returns an empty text.
    LayoutText = designer.LayoutText();
    return true;
}
