/*
 * The frame of the instance card. The constructor builds its actions, toolbars, button row and
 * read-only queries. OpenInstance then builds a layout for the type, either from stored form text
 * or as a default layout made from the attribute queries, binds the controls to the type's
 * attributes, and hands over to SetInstanceId, which switches the shown instance, takes a lock and
 * loads the values. Events from the controls go to the Handle* methods, which pick, create, open
 * or delete linked instances and stream binary data under a progress bar that disables the card
 * and keeps its host window from closing. UpdateActions works out the enabled state of every
 * action from IdInstance, Modified, ViewOnly, PublishAllowed and Navigate, and it runs after each
 * of these changes.
 */
#include "cards/card/tfrminstancecard.h"

#include "cards/framework/ecarderror.h"
#include "cards/framework/tzrattributecontrol.h"
#include "cards/framework/tzrbinarycontrol.h"
#include "cards/framework/tzrcontrolclasses.h"
#include "platform/component/classregistry.h"
#include "platform/component/formtextreader.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/scrollbox.h"
#include "platform/controls/splitter.h"
#include "platform/controls/tabsheet.h"
#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/basetypemodel/iconindexmap.h"
#include "qel_common/basetypemodel/tdefaultvalue.h"
#include "qel_common/data/basetype.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/keepwindow.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/tfmfingers.h"
#include "qel_common/ui/uihelpers.h"
#include "qel_common/ui/yestoallbox.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/teditaction.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

using ControlTypes = qv::ControlTypes;

namespace {

// A negative index gives an empty icon, so the actions made with -1 in createActions carry no
// image.
QIcon instanceCardImage(int index)
{
    return index >= 0 ? ProgramImages().Icon(index) : QIcon();
}

// A null field reads as 0, so a missing type or id counts as none rather than failing in
// asInteger.
int instanceCardInt(qv::data::DataSet *set, const char *name)
{
    qv::data::Field *field = set->fieldByName(QString::fromLatin1(name));
    return field->isNull() ? 0 : field->asInteger();
}

// Unlike the integer and boolean readers, it does no null check of its own and returns whatever
// asString gives.
QString instanceCardString(qv::data::DataSet *set, const char *name)
{
    return set->fieldByName(QString::fromLatin1(name))->asString();
}

// A null field counts as false, so a null AllowNull makes its attribute required:
// SetRequired(!false) in BindAttributes and BuildDefaultLayout.
bool instanceCardBool(qv::data::DataSet *set, const char *name)
{
    qv::data::Field *field = set->fieldByName(QString::fromLatin1(name));
    return !field->isNull() && field->asBoolean();
}

// The panel of the card's status row that takes the rest of the row.
class TfrmInstanceCardProgress : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    // createBars sets this to ProgressClicked, so a click on the bar during a transfer offers to
    // cancel it.
    std::function<void()> OnClick;

protected:
    // The base handler runs first. Only a left-button release calls OnClick, and only when one is
    // set.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QProgressBar::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && OnClick)
            OnClick();
    }
};

} // namespace

// ---- instance lists

QString CardInstanceList::Entry(int Id, const QString &Name)
{
    // Builds the "id=name" line of an instance list, e.g. Entry(5, "Doc") gives "5=Doc".
    return QString::number(Id) + u'=' + Name;
}

// Takes the text before the first '=' as the id: "5=Doc" gives 5. A line without '=' converts as a
// whole, and text that is not a number gives 0.
int CardInstanceList::Id(const QString &Line)
{
    return Line.section(u'=', 0, 0).toInt();
}

// Everything after the first '=' is the name, so "5=a=b" gives "a=b". A line without '=' gives an
// empty name.
QString CardInstanceList::Name(const QString &Line)
{
    const qsizetype at = Line.indexOf(u'=');
    return at < 0 ? QString() : Line.mid(at + 1);
}

// ---- construction

TfrmInstanceCard::TfrmInstanceCard(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus); // no tab stop
    setObjectName(QStringLiteral("frmInstanceCard"));
    // The actions must exist before createBars and createButtons, which put them on the toolbars
    // and bind the buttons to them.
    createActions();
    createQueries();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createBars();
    layout->addWidget(bService);
    // The area between the service toolbar and the button row. pRoot is not in a Qt layout, so the
    // event filter resizes it whenever this host resizes.
    m_host = new QWidget(this);
    m_host->setObjectName(QStringLiteral("pRootHost"));
    m_host->installEventFilter(this);
    layout->addWidget(m_host, 1);
    createButtons();
    layout->addWidget(Panel2);
    layout->addWidget(bStatus);
    // pRoot is created without a parent. placeRoot puts its widget into m_host, and the destructor
    // deletes it explicitly after ClearLayout.
    pRoot = new qv::Panel();
    pRoot->setName(QStringLiteral("pRoot"));
    placeRoot();
    // Gives every action its enabled state before any instance is open.
    UpdateActions();
}

TfrmInstanceCard::~TfrmInstanceCard()
{
    // A checkout is released only when SetInstanceId recorded one (CheckedOut), outside the
    // preview, while the data module exists and for a stored instance.
    if (CheckedOut && !IsPreview() && dm && IdInstance > 0) {
        // The flag is cleared before the call, so the release is attempted only once.
        CheckedOut = false;
        try {
            dm->SetInstanceCheckOut(IdInstance, 2);
        } catch (const qv::Exception &e) {
            // The error is shown, not rethrown, so no exception leaves the destructor.
            ShowError(e.message());
        }
    }
    // Controls and root children go before pRoot itself, because ClearLayout still reads pRoot.
    ClearLayout();
    delete pRoot;
}

void TfrmInstanceCard::createActions()
{
    // An empty hint leaves tooltip and status tip unset, and a negative image leaves the action
    // without an icon.
    auto make = [this](const char *name, const QString &caption, const QString &hint, int image) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty()) {
            a->setToolTip(hint);
            a->setStatusTip(hint);
        }
        if (image >= 0)
            a->setIcon(instanceCardImage(image));
        return a;
    };
    aOk = make("aOk", tr("OK"), QString(), -1);
    aCancel = make("aCancel", tr("Отмена"), QString(), -1);
    aApply = make("aApply", tr("П&рименить"), QString(), -1);
    aRefresh = make("aRefresh", tr("Обновить"), tr("Обновить"), 19);
    aVerify = make("aVerify", tr("Проверить подпись"), tr("Проверить подпись"), 46);
    aVers = make("aVers", tr("Версии объекта"), tr("Версии объекта"), 73);
    aPreview = make("aPreview", tr("Просмотр"), tr("Просмотр"), 42);
    aPreview->setVisible(false);
    aDepend = make("aDepend", tr("Связанные объекты"), tr("Связанные объекты"), 78);
    // The data values -2 and -1 become NavigationTag when the action fires, matching the -2 and -1
    // that ShowInstanceCard returns for previous and next.
    aPrev = make("aPrev", QString(), tr("Открыть предыдущий экземпляр"), -1);
    aPrev->setData(-2);
    // Both navigation actions stay disabled until UpdateActions asks Navigate whether a neighbour
    // exists.
    aPrev->setEnabled(false);
    aNext = make("aNext", QString(), tr("Открыть следующий экземпляр"), -1);
    aNext->setData(-1);
    aNext->setEnabled(false);
    aInfo = make("aInfo", tr("Информация об авторе"), tr("Информация об авторе"), 62);
    aInfo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    aInfo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    aOkPublish = make("aOkPublish", tr("Оп&убликовать"), tr("Опубликовать объект и закрыть карточку"), -1);
    // The actions are added to the frame as well, so their shortcuts work wherever they appear on
    // the toolbars.
    for (QAction *a : {aOk, aCancel, aApply, aRefresh, aVerify, aVers, aPreview, aDepend, aPrev, aNext, aInfo, aOkPublish})
        addAction(a);

    // Each action body runs inside GuardedCall, not directly in the Qt slot.
    connect(aOk, &QAction::triggered, this, [this] { GuardedCall([this] { OkExecute(); }); });
    connect(aCancel, &QAction::triggered, this, [this] { GuardedCall([this] { CancelExecute(); }); });
    connect(aApply, &QAction::triggered, this, [this] { GuardedCall([this] { ApplyExecute(); }); });
    connect(aOkPublish, &QAction::triggered, this, [this] { GuardedCall([this] { OkPublishExecute(); }); });
    // UpdateActions runs after the refresh, so the enabled states follow the reloaded IdInstance
    // and Modified.
    connect(aRefresh, &QAction::triggered, this, [this] {
        GuardedCall([this] {
            RefreshExecute();
            UpdateActions();
        });
    });
    connect(aVerify, &QAction::triggered, this, [this] { GuardedCall([this] { verifyExecute(); }); });
    // After the versions dialog the card refreshes itself, so it shows whichever version is
    // current afterwards.
    connect(aVers, &QAction::triggered, this, [this] {
        GuardedCall([this] {
            ShowInstanceVersions(IdInstance);
            aRefresh->trigger();
        });
    });
    connect(aPreview, &QAction::triggered, this, [this] { GuardedCall([this] { ShowInstancePreview(IdInstance); }); });
    connect(aDepend, &QAction::triggered, this,
            [this] { GuardedCall([this] { ShowInstanceDepends(IdInstance, FrameCaption()); }); });
    connect(aInfo, &QAction::triggered, this, [this] { GuardedCall([this] { ShowObjectInfo(ModifyInfo); }); });
    for (QAction *a : {aPrev, aNext}) {
        connect(a, &QAction::triggered, this, [this, a] {
            GuardedCall([this, a] {
                // Without a Navigate handler the buttons do nothing; UpdateActions keeps them
                // disabled in that case anyway.
                if (!Navigate)
                    return;
                // The neighbour opens only after this instance may be left.
                if (!CanClose())
                    return;
                // -2 for previous, -1 for next, taken from the action's data.
                NavigationTag = a->data().toInt();
                // CloseModalHost is set only when the card sits in a modal window.
                if (CloseModalHost) {
                    // A modal card returns the tag; its opener opens the neighbour.
                    Modified = false;
                    CloseModalHost();
                    return;
                }
                // On an MDI card the opener's handler moves to the neighbour and opens it itself.
                Navigate(a == aPrev, true);
            });
        });
    }
}

void TfrmInstanceCard::createBars()
{
    bService = new QToolBar(tr("Сервис"), this);
    bService->setObjectName(QStringLiteral("bData"));
    bService->setMovable(false);
    bService->setFloatable(false);
    bService->setIconSize(QSize(16, 16));
    bService->addAction(aRefresh);
    // The shared edit actions of the main window join the toolbar only when the main window and
    // its actions exist.
    if (MainForm && MainForm->Actions) {
        bService->addSeparator();
        bService->addAction(MainForm->Actions->dxEditCut1);
        bService->addAction(MainForm->Actions->dxEditCopy1);
        bService->addAction(MainForm->Actions->dxEditPaste1);
        bService->addAction(MainForm->Actions->dxEditUndo1);
    }
    bService->addSeparator();
    bService->addAction(aPreview);
    bService->addAction(aVers);
    bService->addAction(aDepend);
    // An expanding spacer pushes the signature check to the right end of the toolbar.
    auto *spring = new QWidget(bService);
    spring->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bService->addWidget(spring);
    bService->addSeparator();
    bService->addAction(aVerify);

    bStatus = new QToolBar(tr("Статус"), this);
    bStatus->setObjectName(QStringLiteral("bStatus"));
    bStatus->setMovable(false);
    bStatus->setFloatable(false);
    bStatus->setIconSize(QSize(16, 16));
    bStatus->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bStatus->setStyleSheet(QStringLiteral("QToolBar { border: none; }"));
    iStatus = new QToolButton(bStatus);
    iStatus->setObjectName(QStringLiteral("iStatus"));
    iStatus->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    iStatus->setAutoRaise(true);
    iSigned = new QToolButton(bStatus);
    iSigned->setObjectName(QStringLiteral("iSigned"));
    iSigned->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    iSigned->setAutoRaise(true);
    iSigned->setContentsMargins(5, 0, 5, 0);
    // The signature item starts with the same text and image that ShowSignature gives for an
    // unknown state.
    setStatusItem(iSigned, tr("Подпись не определена"), 34);
    iPublished = new QLabel(bStatus);
    iPublished->setObjectName(QStringLiteral("iPublished"));
    iPublished->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *progress = new TfrmInstanceCardProgress(bStatus);
    progress->OnClick = [this] { ProgressClicked(); };
    iProgress = progress;
    iProgress->setObjectName(QStringLiteral("iProgress"));
    // The range 0..1000 lets ProgressCallback report in tenths of a percent, while %p in the
    // format shows whole percent.
    iProgress->setRange(0, 1000);
    iProgress->setFormat(tr("Обработка данных:") + QStringLiteral(" %p%"));
    iProgress->setToolTip(tr("Обработка данных:"));
    iProgress->setMaximumWidth(200);
    iProgress->setCursor(Qt::PointingHandCursor);
    iID = new QLabel(bStatus);
    iID->setObjectName(QStringLiteral("iID"));
    iID->setToolTip(tr("Код:"));
    iID->setText(tr("Код:"));
    iID->setContentsMargins(5, 0, 5, 0);
    bStatus->addWidget(iStatus);
    bStatus->addWidget(iSigned);
    bStatus->addWidget(iPublished);
    // A widget in a QToolBar is shown and hidden through the action that addWidget returns. The
    // object name lets ProgressCallback find that action again.
    QAction *progressItem = bStatus->addWidget(iProgress);
    progressItem->setObjectName(QStringLiteral("iProgressItem"));
    progressItem->setVisible(false);
    bStatus->addWidget(iID);
    bStatus->addAction(aInfo);
}

void TfrmInstanceCard::createButtons()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // A fixed height, because sizeHint adds Panel2->height() to the size the window needs.
    Panel2->setFixedHeight(30);
    auto *row = new QHBoxLayout(Panel2);
    row->setContentsMargins(4, 2, 4, 2);
    // Each button copies its action's text, tooltip and icon once. Its enabled state follows the
    // action's changed signal, and a click triggers the action.
    auto button = [this](const char *name, QAction *action) {
        auto *b = new QPushButton(Panel2);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(action->text());
        b->setToolTip(action->toolTip());
        b->setIcon(action->icon());
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
        return b;
    };
    // The navigation buttons show "<" and ">" instead of the empty action text.
    BitBtn4 = button("BitBtn4", aPrev);
    BitBtn4->setFixedSize(22, 22);
    BitBtn4->setText(QStringLiteral("<"));
    BitBtn5 = button("BitBtn5", aNext);
    BitBtn5->setFixedSize(22, 22);
    BitBtn5->setText(QStringLiteral(">"));
    // The actions were disabled before the buttons were connected to them, so no changed signal
    // will come; the buttons are disabled here by hand.
    BitBtn4->setEnabled(false);
    BitBtn5->setEnabled(false);
    row->addWidget(BitBtn4);
    row->addWidget(BitBtn5);
    row->addStretch(1);
    auto *panel3 = new QWidget(Panel2);
    panel3->setObjectName(QStringLiteral("Panel3"));
    auto *right = new QHBoxLayout(panel3);
    right->setContentsMargins(0, 0, 0, 0);
    BitBtn6 = button("BitBtn6", aOkPublish);
    BitBtn1 = button("BitBtn1", aOk);
    // The OK button is the default, so Enter in the dialog triggers OK.
    BitBtn1->setDefault(true);
    BitBtn2 = button("BitBtn2", aCancel);
    BitBtn3 = button("BitBtn3", aApply);
    for (QPushButton *b : {BitBtn6, BitBtn1, BitBtn2, BitBtn3})
        right->addWidget(b);
    row->addWidget(panel3);
}

void TfrmInstanceCard::createQueries()
{
    // The connection is set only when the data module exists, and every query is read-only.
    auto query = [this](const char *name, const QStringList &sql) {
        auto *q = new qv::data::Query(this);
        q->setObjectName(QString::fromLatin1(name));
        if (dm)
            q->setConnection(&dm->Connection());
        q->setSql(sql);
        q->setReadOnly(true);
        return q;
    };
    // spBase and spDer list a type's base and derived attributes. BindAttributes,
    // BuildDefaultLayout and AttribAliasById reopen them with the current IdBaseType.
    spBase = query("spBase", {QStringLiteral("SELECT * FROM vw_MD_BaseAttribs WHERE idBaseType = :idBaseType")});
    spDer = query("spDer", {QStringLiteral("SELECT * FROM vw_MD_DerivedAttribs WHERE idBaseType = :idBaseType")});
    spLinkInstances = query("spLinkInstances", {QStringLiteral("SELECT d.IdInstance, d.InstanceName"),
                                                QStringLiteral("FROM vw_MD_DerivedAttrInstances d"),
                                                QStringLiteral("WHERE d.IdDerivedAttrib = :IdDerivedAttrib and "
                                                               "d.IdDerivedInstance = :IdInstance"),
                                                QStringLiteral("ORDER BY IdDerivedAttrInstance")});
    // The parameter types are set to Integer explicitly, before any value is bound.
    for (qv::data::Query *q : {spBase, spDer})
        q->parameters().paramByName(u"idBaseType")->setDataType(qv::data::FieldType::Integer);
    spLinkInstances->parameters().paramByName(u"IdDerivedAttrib")->setDataType(qv::data::FieldType::Integer);
    spLinkInstances->parameters().paramByName(u"IdInstance")->setDataType(qv::data::FieldType::Integer);
    // spVersion reads the version number and last-modified time of one instance.
    spVersion = query("spVersion", {QStringLiteral("SELECT VersionNumber, LastModified FROM vw_APP_InterfaceInstances "
                                                   "WHERE IdInstance = :IdInstance")});
    spVersion->parameters().paramByName(u"IdInstance")->setDataType(qv::data::FieldType::Integer);
}

// ---- geometry

void TfrmInstanceCard::placeRoot()
{
    // placeRoot detaches the root from any parent control and puts its widget into m_host. It runs
    // at construction and after every read of form text.
    pRoot->setParentControl(nullptr);
    pRoot->widget()->setParent(m_host);
    // Bounds for the moment only: syncRoot below sets the root to the host's real size.
    pRoot->setBounds(0, 50, 500, 300);
    pRoot->setTabOrder(0);
    pRoot->setAlign(ControlTypes::alClient);
    pRoot->setCaption(QString());
    pRoot->setBevelInner(ControlTypes::bvNone);
    pRoot->setBevelOuter(ControlTypes::bvNone);
    pRoot->setVisible(true);
    syncRoot();
    pRoot->widget()->show();
}

bool TfrmInstanceCard::eventFilter(QObject *watched, QEvent *event)
{
    // Every resize of the host is passed on to the root, which has no Qt layout of its own.
    if (watched == m_host && event->type() == QEvent::Resize && pRoot)
        pRoot->setBounds(0, 0, m_host->width(), m_host->height());
    // Nothing closes the card's window while a transfer lets events run.
    if (m_progressActive && watched == m_closeGuarded && event->type() == QEvent::Close) {
        // The close is ignored and consumed, so the host window stays open.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *TfrmInstanceCard::HostWindow() const
{
    // An MDI child is no window of its own: window() would be the main window.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        // The nearest ancestor that is an MDI sub-window or a top-level window. With neither, the
        // frame itself is its own window.
        if (qobject_cast<QMdiSubWindow *>(w) || w->isWindow())
            return w;
    }
    return const_cast<TfrmInstanceCard *>(this);
}

QSize TfrmInstanceCard::sizeHint() const
{
    // The layout size plus the heights of the service toolbar, the button row and the status
    // toolbar. E.g. a 500x300 layout with bars of 26, 30 and 24 gives 500x380.
    const int bars = bService->sizeHint().height() + Panel2->height() + bStatus->sizeHint().height();
    return QSize(m_layoutSize.width(), m_layoutSize.height() + bars);
}

void TfrmInstanceCard::adoptLayoutSize()
{
    // The host first fits its own contents and is then made at least as large as the frame's hint,
    // so the layout never opens cut off.
    if (HostWindow() != this) {
        HostWindow()->adjustSize();
        HostWindow()->resize(HostWindow()->sizeHint().expandedTo(sizeHint()));
    } else {
        // A frame that is its own window takes its hint directly.
        resize(sizeHint());
    }
}

// ---- opening

void TfrmInstanceCard::OpenInstance(int Id, int TypeId, bool ReadOnly)
{
    // A card in the middle of its own save, or of leaving its instance, stays where it is: the list that
    // the save or the check-in reads again (RefreshOwnerList) follows its rows into this card, and a card
    // taken elsewhere meanwhile would keep the lock of the instance it leaves or show another's values.
    if (Busy || m_leavingInstance > 0)
        return;
    // The questions below wait in loops in which the card may be closed: it stays until the move is done.
    const qv::KeepWindow keep(this);
    THourglass hourglass;
    // Repaints stay off while the layout may be rebuilt; UpdatesBack turns them on again on every
    // way out, exceptions included.
    setUpdatesEnabled(false);
    struct UpdatesBack {
        QWidget *w;
        ~UpdatesBack() { w->setUpdatesEnabled(true); }
    } updatesBack{this};

    // The card asks to leave the instance it shows before it takes on anything of the new one: a view-only
    // state taken on first would pass over the question and drop the unsaved edits.
    const bool leaving = Id != IdInstance || TypeId != IdBaseType;
    // A refusal keeps the old instance, and so does a window closed while the question waited.
    if (leaving && (!leaveInstance() || keep.closed()))
        return;

    // The preview only shows the instance and takes no lock: another login's lock makes it view-only
    // without the question whether to remove that lock.
    bool viewOnly = ReadOnly;
    // A caller's ReadOnly wins. Otherwise the lock check decides whether the card is view-only.
    if (!viewOnly)
        viewOnly = dm->IsInstanceLocked(Id, !IsPreview());
    if (viewOnly)
        setStatusItem(iStatus, tr("Только просмотр"), 71);
    else
        setStatusItem(iStatus, tr("Изменение"), 73);

    // A change of type rebuilds the whole layout. IdInstance -1 makes SetInstanceId treat the id
    // as new even when it equals the old one, e.g. a new instance (0) of another type after a new
    // instance (0).
    if (TypeId != IdBaseType) {
        IdInstance = -1;
        pRoot->setCaption(QString());
        // DefaultLayout stays false unless BuildDefaultLayout runs; the window saves its size only
        // for a default layout.
        DefaultLayout = false;
        IdBaseType = TypeId;
        BaseTypeName = dm->GetBaseTypeName(TypeId);
        ClearLayout();
        try {
            BuildLayout();
        } catch (...) {
            if (!IsPreview())
                adoptLayoutSize();
            throw;
        }
        // A preview keeps the size it is given. Only a card window is resized to the layout.
        if (!IsPreview())
            adoptLayoutSize();
        // The new controls follow a view-only state that SetViewOnly below leaves unchanged.
        if (ViewOnly) {
            // SetViewOnly returns early when the value is unchanged, so freshly made controls are
            // made read-only here when the card already was view-only.
            for (TZRBaseControl *control : Controls)
                control->SetReadOnly(true);
        }
    }
    SetViewOnly(viewOnly);
    // This tells SetInstanceId that the leave question has already been asked, so it is not asked
    // twice.
    m_instanceLeft = leaving;
    SetInstanceId(Id);
    // The focus is set after the event loop has run once, when the layout is shown. Only a layout
    // with at least one control that has a widget gets it.
    if (!Controls.isEmpty() && Controls.first()->Control())
        QMetaObject::invokeMethod(
            pRoot->widget(),
            [w = QPointer<QWidget>(pRoot->widget())] {
                // The first control of the tab chain inside the layout takes the focus, unless the card's MDI
                // window is not the active one: a card that follows the row of a list behind it stays there (a
                // focused control would bring it forward).
                for (QObject *p = w; p != nullptr; p = p->parent())
                    if (auto *sub = qobject_cast<QMdiSubWindow *>(p)) {
                        if (sub->mdiArea() != nullptr && sub->mdiArea()->activeSubWindow() != sub)
                            return;
                        break;
                    }
                // The walk follows the focus chain from the root widget and stops at the first
                // descendant that takes tab focus, is enabled and is visible. Coming back to the
                // root ends it.
                for (QWidget *n = w ? w->nextInFocusChain() : nullptr; n && n != w; n = n->nextInFocusChain()) {
                    if (w->isAncestorOf(n) && (n->focusPolicy() & Qt::TabFocus) && n->isEnabled() &&
                        n->isVisibleTo(w)) {
                        n->setFocus(Qt::TabFocusReason);
                        break;
                    }
                }
            },
            Qt::QueuedConnection);
}

void TfrmInstanceCard::SetInstanceId(int Id)
{
    // The instance the card shows already (the list read again, another card's save refreshed it) keeps
    // the card's state: its unsaved edits stay marked, so that closing the card still asks about them.
    // The preview shows the instance as stored now: shown again (after a refresh of its list, or another
    // version made current) it reads the values afresh. It never edits, so nothing is lost.
    // OpenInstance has asked to leave already.
    const bool left = std::exchange(m_instanceLeft, false);
    if (Id == IdInstance) {
        // The preview reloads here, except during the card's own save (Busy) or for a new
        // instance.
        if (IsPreview() && !Busy && Id > 0)
            LoadValues();
    } else {
        // The leave question is asked here unless a save is under way or OpenInstance already
        // asked. A refusal keeps the old instance shown.
        if (!Busy && !left && !leaveInstance())
            return;
        IdInstance = Id;
        // A new instance starts unmodified, and every control is told its id.
        Modified = false;
        for (TZRBaseControl *control : Controls)
            control->SetIdInstance(Id);
        // E.g. Id 42 shows "Код: 42". A new instance (0 or below) shows nothing.
        iID->setText(Id <= 0 ? QString() : tr("Код: ") + QString::number(Id));
        // During the card's own save the values are not read again here.
        if (!Busy)
            LoadValues();
        if (!ViewOnly && !IsPreview() && IdInstance > 0) {
            // A lock the client does not get (another user holds the instance) leaves the card view-only,
            // so that two users never edit one instance at once.
            if (dm->SetInstanceCheckOut(IdInstance, 0)) {
                // CheckedOut makes the destructor release the instance when the card goes.
                CheckedOut = true;
            } else {
                SetViewOnly(true);
                setStatusItem(iStatus, tr("Только просмотр"), 71);
            }
        }
    }
    // Reset on every call, whatever the branch: tag 0 means no navigation, and SignatureState -1
    // makes RefreshStatus ask again.
    NavigationTag = 0;
    SignatureState = -1;
    QString caption;
    if (Id <= 0) {
        m_instanceName.clear();
        // A new instance uses CardCaption when set, else e.g. "Договор - Новый объект".
        caption = !CardCaption.isEmpty() ? CardCaption : BaseTypeName + tr(" - Новый объект");
    } else {
        // Fills ModifyInfo, which the author-info action shows, and the instance name for the
        // caption "Type - Name".
        dm->GetModifyInfo(Id, ModifyInfo, m_instanceName);
        caption = BaseTypeName + QStringLiteral(" - ") + m_instanceName;
    }
    // The title goes to the MDI sub-window or the dialog, because the frame is no window of its
    // own there.
    if (HostWindow() != this)
        HostWindow()->setWindowTitle(caption);
    else
        setWindowTitle(caption);
    UpdateActions();
}

// CheckCanClose, while which the card follows no list (OpenInstance; CanClose counts m_leavingInstance).
bool TfrmInstanceCard::leaveInstance()
{
    // Only passes on to CheckCanClose.
    return CheckCanClose();
}

QString TfrmInstanceCard::FrameCaption() const
{
    // The name in double quotes for a stored instance, empty for a new one; the aDepend action and
    // the selection prompt use it.
    return IdInstance > 0 ? u'"' + m_instanceName + u'"' : QString();
}

// ---- layout

void TfrmInstanceCard::syncRoot()
{
    // The root takes the host's size now, also while the frame is not shown yet.
    if (layout())
        layout()->activate();
    pRoot->setBounds(0, 0, m_host->width(), m_host->height());
}

void TfrmInstanceCard::BuildLayout()
{
    // The root gets the host's size before anything is loaded into it.
    syncRoot();
    int formWidth = 0, formHeight = 0, formStyle = 0;
    QString text;
    dm->GetCardLayout(TIDRec{IdBaseType, QString()}, formWidth, formHeight, formStyle, IsPreview(), text);
    // Text of only whitespace counts as no stored layout.
    if (text.trimmed().isEmpty()) {
        BuildDefaultLayout();
    } else {
        try {
            // Sizes of 0 or below fall back to 500 by 300, e.g. stored 0 and 420 give 500x420. The
            // value is set before loading and once more after binding.
            m_layoutSize = QSize(formWidth > 0 ? formWidth : 500, formHeight > 0 ? formHeight : 300);
            LoadLayoutText(text);
            WireControls();
            BindAttributes();
            m_layoutSize = QSize(formWidth > 0 ? formWidth : 500, formHeight > 0 ? formHeight : 300);
        } catch (const qv::Exception &e) {
            // Only qv::Exception falls back: the card warns and opens with the default layout.
            // Other errors go on to OpenInstance.
            ShowWarning(e.message());
            BuildDefaultLayout();
        }
    }
    // Syntax tags are loaded for both kinds of layout.
    dm->LoadSyntaxTags(pRoot->widget());
}

void TfrmInstanceCard::LoadLayoutText(const QString &Text)
{
    // The reader changes nothing when it fails, so the root stays the empty panel it was.
    try {
        qv::FormTextReader::read(*pRoot, Text);
    } catch (...) {
        // The root's name and its place in m_host are put back after reading, whether the read
        // failed or not, since the form text describes the root as well.
        pRoot->setName(QStringLiteral("pRoot"));
        placeRoot();
        throw;
    }
    pRoot->setName(QStringLiteral("pRoot"));
    placeRoot();
}

void TfrmInstanceCard::wireBaseControl(TZRBaseControl *Control)
{
    // Each callback of a layout control is routed to the card method that answers it.
    Control->OnChanged = [this](TZRBaseControl *Sender) { HandleChanged(Sender); };
    Control->OnSelectValue = [this](TZRBaseControl *Sender, TZRDerivedControl *Derived, QString &Text, int &Id,
                                     const QString &Alias) {
        // The id travels in a QVariant, so HandleSelectValue can return either one id or a
        // TZRArrayValue of several.
        QVariant value(Id);
        HandleSelectValue(Sender, Derived, Text, value, Alias);
        // Several chosen ids: Id takes the first, or keeps its value when the list is empty, and
        // Text takes all of them. E.g. [7, 9] gives Id 7 and Text "7,9".
        if (value.canConvert<TZRArrayValue>() && value.metaType() == QMetaType::fromType<TZRArrayValue>()) {
            const TZRArrayValue ids = value.value<TZRArrayValue>();
            Id = ids.isEmpty() ? Id : ids.first();
            // A choice of several instances goes back whole as well: their ids in Text, separated by commas.
            QStringList list;
            for (int chosen : ids)
                list << QString::number(chosen);
            Text = list.join(u',');
        } else {
            // A single choice comes back as a plain integer.
            Id = value.toInt();
        }
    };
    Control->OnAddLinkedValue = [this](TZRBaseControl *Sender, TZRDerivedControl *Derived, const QString &Text, int &Id,
                                       const QString &Alias) { HandleAddLinkedValue(Sender, Derived, Text, Id, Alias); };
    Control->OnSaveInstance = [this](TZRBaseControl *) { SaveValues(); };
    // The name lookup needs only the data module, not the card.
    Control->OnGetInstanceName = [](TZRBaseControl *, int Id, QString &Name) { Name = dm->GetInstanceName(Id); };
    // Edit popups are attached only while the main window exists.
    if (MainForm)
        MainForm->AttachEditPopup(Control->Control());
}

void TfrmInstanceCard::wireDerivedControl(TZRDerivedControl *Control)
{
    Control->OnSelectInstances = [this](TZRDerivedControl *Sender, QStringList &List, bool Multiple) {
        HandleSelectInstances(Sender, List, Multiple);
    };
    Control->OnOpenLinkedInstance = [this](TZRDerivedControl *Sender, int &Id, QString &Name) {
        HandleOpenLinkedInstance(Sender, Id, Name);
    };
    Control->OnRemoveBackLink = [this](TZRDerivedControl *Sender, int IdOther, const QString &OtherName) {
        // Removing a back link goes through UpdateBackLink with the sender's type and the other
        // instance, and returns its result.
        return UpdateBackLink(Sender->IdBaseType(), IdOther, OtherName, true, Sender);
    };
}

void TfrmInstanceCard::wireLoadData(TZRBinaryControl *Control)
{
    Control->OnLoadData = [this](TZRBinaryControl *Sender, QIODevice *Stream) { HandleLoadData(Sender, Stream); };
}

void TfrmInstanceCard::WireControls()
{
    // Controls is rebuilt from the root's components; components that are not TZRComponent are
    // skipped.
    Controls.clear();
    for (qv::Component *component : pRoot->components()) {
        auto *zr = qobject_cast<TZRComponent *>(component);
        if (!zr)
            continue;
        if (auto *base = qobject_cast<TZRBaseControl *>(zr)) {
            Controls.append(base);
            wireBaseControl(base);
            if (auto *binary = qobject_cast<TZRBinaryControl *>(base))
                wireLoadData(binary);
            // Rich-text controls get the data module's converter settings.
            if (auto *rich = dynamic_cast<IZRRichTextCardControl *>(base))
                rich->SetConverterSettings(&dm->GetConverterSettings());
            if (auto *derived = qobject_cast<TZRDerivedControl *>(base)) {
                wireDerivedControl(derived);
                derived->OnSaveLinkedInstance = [this](TZRDerivedControl *Sender, int Type,
                                                       const TZRDerivedControl::TLinkedStreamProvider &Streams,
                                                       const TZRDerivedControl::TLinkedValueGetter &GetValue,
                                                       int &Id) { HandleSaveLinkedInstance(Sender, Type, Streams, GetValue, Id); };
                // Deleting linked instances is wired only for derived controls that offer the
                // deleter interface.
                if (auto *deleter = dynamic_cast<IZRLinkedInstanceDeleter *>(derived)) {
                    deleter->SetDeleteLinkedInstancesHandler(
                        [this](TZRDerivedControl *Sender, const QList<TZRDerivedControl::TDerivedValue> &Items) {
                            HandleDeleteLinkedInstances(Sender, Items);
                        });
                }
            }
        }
        // The script callbacks go to every TZRComponent, attribute control or not.
        zr->OnGetScriptDeclarations = [](TZRComponent *, QObject *, QStringList &Declarations) {
            GetScriptDeclarations(Declarations);
        };
        zr->OnGetScriptFunction = [](TZRComponent *, QObject *, void *&Proc, QString &Name, int Index) {
            GetScriptFunction(Proc, Name, Index);
        };
        // ParentFormAlias names the card itself. Otherwise base controls are searched before
        // derived ones, so a base control wins when both share an alias.
        zr->OnFindControl = [this](TZRComponent *, const QString &Alias) -> QObject * {
            if (Alias == TZRBaseControl::ParentFormAlias)
                return this;
            if (TZRBaseControl *found = FindAttribControl(Alias, false))
                return found;
            return FindAttribControl(Alias, true);
        };
    }
}

void TfrmInstanceCard::BindAttributes()
{
    // The message gives the control's registered class name and the attribute's name.
    auto typeError = [](const QObject *control, const QString &attribName) {
        return ECardError(tr("Элемент управления типа %1 не может быть использован для атрибута %2")
                              .arg(qv::ClassRegistry::className(*control->metaObject()), attribName));
    };
    auto missing = [](const QString &attribName) {
        return ECardError(tr("Отсутствует элемент управления для атрибута \"%1\"").arg(attribName));
    };

    // The query is closed before its parameter changes, then reopened for the current type.
    spBase->close();
    spBase->parameters().paramByName(u"idBaseType")->setValue(IdBaseType);
    spBase->open();
    for (spBase->first(); !spBase->eof(); spBase->next()) {
        const QString name = instanceCardString(spBase, "BaseAttribName");
        TZRBaseControl *control = FindAttribControl(instanceCardString(spBase, "BaseAttribAlias"), false);
        // A missing control is an error only outside the preview and only for a required attribute
        // (AllowNull false or null). Optional ones are skipped.
        if (!control) {
            if (!IsPreview() && !instanceCardBool(spBase, "AllowNull"))
                throw missing(name);
            continue;
        }
        const TBaseType kind = StrToBaseType(instanceCardString(spBase, "DataType"));
        // The control's class must fit the attribute's data type, else opening fails with the type
        // error.
        if (!zrobj::IsAttributeControlClass(kind, control->metaObject()))
            throw typeError(control, name);
        control->SetCaption(name);
        if (auto *attribute = qobject_cast<TZRAttributeControl *>(control))
            attribute->DataType = kind;
        control->SetHint(instanceCardString(spBase, "BaseAttribDescript"));
        control->SetRequired(!instanceCardBool(spBase, "AllowNull"));
        control->SetIdBaseType(IdBaseType);
    }

    spDer->close();
    spDer->parameters().paramByName(u"idBaseType")->setValue(IdBaseType);
    spDer->open();
    for (spDer->first(); !spDer->eof(); spDer->next()) {
        const QString name = instanceCardString(spDer, "DerivedAttribName");
        // FindAttribControl with true returns only controls that cast to TZRDerivedControl, which
        // this static_cast relies on.
        auto *control = static_cast<TZRDerivedControl *>(FindAttribControl(instanceCardString(spDer, "DerivedAttribAlias"), true));
        if (!control) {
            if (!IsPreview() && !instanceCardBool(spDer, "AllowNull"))
                throw missing(name);
            continue;
        }
        // RelationPower true means kind 1, else 0. BuildDefaultLayout maps it the same way when it
        // picks a default class.
        const int kind = instanceCardBool(spDer, "RelationPower") ? 1 : 0;
        if (!zrobj::IsDerivedControlClass(kind, control->metaObject()))
            throw typeError(control, name);
        control->SetCaption(name);
        control->SetHint(instanceCardString(spDer, "DerivedAttribDescript"));
        control->SetRequired(!instanceCardBool(spDer, "AllowNull"));
        // The qualified call sets the card's type in the base part, while the unqualified one
        // below sets the type the attribute points to, so the control keeps both.
        control->TZRBaseControl::SetIdBaseType(IdBaseType);
        control->SetIdBaseType(instanceCardInt(spDer, "IdBaseTypeDerived"));
        control->IdBaseTypeRoot = dm->GetDerivedAttribRootType(control->GetAttribAlias());
    }

    // spLinks belongs to the data module and is shared: it is closed again after the loop.
    qv::data::Query *links = dm->spLinks;
    links->close();
    links->parameters().paramByName(u"IdBaseType")->setValue(IdBaseType);
    links->open();
    for (links->first(); !links->eof(); links->next()) {
        // Links without a control are skipped silently, unlike required attributes.
        auto *control = static_cast<TZRDerivedControl *>(FindAttribControl(instanceCardString(links, "alias"), true));
        if (!control)
            continue;
        // A link needs a control of kind 1, the same kind as a derived attribute with
        // RelationPower set.
        if (!zrobj::IsDerivedControlClass(1, control->metaObject()))
            throw typeError(control, instanceCardString(links, "DerivedAttribName"));
        control->SetCaption(instanceCardString(links, "BaseTypeName"));
        // The tag keeps the derived attribute's id on the control.
        control->setTag(instanceCardInt(links, "IdDerivedAttrib"));
        control->TZRBaseControl::SetIdBaseType(IdBaseType);
        control->SetIdBaseType(instanceCardInt(links, "IdBaseType"));
        control->IdBaseTypeRoot = dm->GetDerivedAttribRootType(control->GetAttribAlias());
    }
    links->close();
}

TZRComponent *TfrmInstanceCard::createDefaultControl(const QMetaObject &Class, const QString &Alias)
{
    // The control is created by class name through the class registry, with pRoot as owner. A
    // class that is not an attribute control is deleted again, and opening fails.
    qv::Component *made = qv::ClassRegistry::createComponent(qv::ClassRegistry::className(Class), pRoot);
    auto *control = qobject_cast<TZRBaseControl *>(made);
    if (!control) {
        delete made;
        throw ECardError(tr("Класс \"%1\" не является элементом управления атрибута")
                             .arg(qv::ClassRegistry::className(Class)));
    }
    control->SetAttribAlias(Alias);
    return control;
}

void TfrmInstanceCard::BuildDefaultLayout()
{
    ClearLayout();
    syncRoot();
    // The flag is set at once, so even a failure further down leaves the card marked as default.
    DefaultLayout = true;
    // A card being opened has no size yet: its window opens at the layout's size at least.
    const QSize room = QSize(pRoot->width(), pRoot->height()).expandedTo(m_layoutSize);
    int nextTop = 4;
    qv::ScrollBox *box = nullptr;
    qv::PageControl *pages = nullptr;
    // The scroll box is made only when the first control needs it, so a type with only multiple
    // relations has none.
    auto ensureBox = [&] {
        if (box)
            return;
        box = new qv::ScrollBox(pRoot);
        box->setName(QStringLiteral("pControls"));
        box->setParentControl(pRoot);
        box->setBorderStyle(ControlTypes::bsNone);
    };
    auto place = [&](TZRBaseControl *control) {
        control->setParentControl(box);
        control->setLeft(4);
        control->setTop(nextTop);
        // Width is room minus 48 but at least 120: room 500 gives 452, room 150 gives 120.
        control->setWidth(std::max(120, room.width() - 48));
        // Each next control starts 4 pixels below the bottom of the previous one.
        nextTop = control->top() + control->height() + 4;
    };

    spBase->close();
    spBase->parameters().paramByName(u"idBaseType")->setValue(IdBaseType);
    spBase->open();
    for (spBase->first(); !spBase->eof(); spBase->next()) {
        const QString name = instanceCardString(spBase, "BaseAttribName");
        const TBaseType kind = StrToBaseType(instanceCardString(spBase, "DataType"));
        const QMetaObject *cls = zrobj::GetDefaultAttributeControl(kind);
        // A type without a default control is warned about and skipped; the card is still built.
        if (!cls) {
            ShowWarning(tr("Отсутствует элемент управления для атрибута \"%1\"").arg(name));
            continue;
        }
        ensureBox();
        auto *control = static_cast<TZRBaseControl *>(createDefaultControl(*cls, instanceCardString(spBase, "BaseAttribAlias")));
        place(control);
        Controls.append(control);
        control->SetCaption(name);
        if (auto *attribute = qobject_cast<TZRAttributeControl *>(control))
            attribute->DataType = kind;
        // Default controls get only OnChanged and, for binary values, OnLoadData, not the whole
        // set that wireBaseControl gives.
        control->OnChanged = [this](TZRBaseControl *Sender) { HandleChanged(Sender); };
        // A binary value must be readable on a default card too.
        if (auto *binary = qobject_cast<TZRBinaryControl *>(control))
            wireLoadData(binary);
        control->SetHint(instanceCardString(spBase, "BaseAttribDescript"));
        control->SetRequired(!instanceCardBool(spBase, "AllowNull"));
    }

    spDer->close();
    spDer->parameters().paramByName(u"idBaseType")->setValue(IdBaseType);
    spDer->open();
    for (spDer->first(); !spDer->eof(); spDer->next()) {
        const QString name = instanceCardString(spDer, "DerivedAttribName");
        const bool multiple = instanceCardBool(spDer, "RelationPower");
        const QMetaObject *cls = zrobj::GetDefaultDerivedControl(multiple ? 1 : 0);
        if (!cls) {
            ShowWarning(tr("Отсутствует элемент управления для атрибута \"%1\"").arg(name));
            continue;
        }
        auto *control = static_cast<TZRDerivedControl *>(createDefaultControl(*cls, instanceCardString(spDer, "DerivedAttribAlias")));
        // Each multiple relation gets its own tab in one shared page control that fills the root,
        // while single relations join the scroll box.
        if (multiple) {
            if (!pages) {
                pages = new qv::PageControl(pRoot);
                pages->setName(QStringLiteral("Pages"));
                pages->setParentControl(pRoot);
                pages->setAlign(ControlTypes::alClient);
                pages->setHotTrack(true);
                pages->setStyle(ControlTypes::tsFlatButtons);
            }
            auto *sheet = new qv::TabSheet(pRoot);
            sheet->setPageControl(pages);
            sheet->setCaption(name);
            control->setParentControl(sheet);
            control->setAlign(ControlTypes::alClient);
        } else {
            ensureBox();
            place(control);
        }
        Controls.append(control);
        control->OnChanged = [this](TZRBaseControl *Sender) { HandleChanged(Sender); };
        control->SetCaption(name);
        control->SetHint(instanceCardString(spDer, "DerivedAttribDescript"));
        control->SetRequired(!instanceCardBool(spDer, "AllowNull"));
        // The type the derived attribute points to.
        control->SetIdBaseType(instanceCardInt(spDer, "IdBaseTypeDerived"));
        wireDerivedControl(control);
        control->IdBaseTypeRoot = dm->GetDerivedAttribRootType(control->GetAttribAlias());
    }

    // With both, the box takes the top half and a 3-pixel splitter follows, while the pages take
    // the rest. E.g. room height 300 gives a 150-pixel box.
    if (box && pages) {
        box->setAlign(ControlTypes::alTop);
        box->setHeight(room.height() / 2);
        auto *splitter = new qv::Splitter(pRoot);
        splitter->setName(QStringLiteral("Splitter"));
        splitter->setParentControl(pRoot);
        splitter->setTop(box->top() + box->height());
        splitter->setAlign(ControlTypes::alTop);
        splitter->setHeight(3);
        splitter->setBeveled(true);
    } else if (box) {
        box->setAlign(ControlTypes::alClient);
    }
    // The first tab is shown.
    if (pages && pages->pageCount() > 0)
        pages->setActivePage(pages->page(0));
    // The root arranges its children once everything is placed.
    pRoot->realign();
}

void TfrmInstanceCard::ClearLayout()
{
    // A control may stand inside another one (the designer drops a control into the panel under the
    // mouse): freeing the outer control frees the inner one with it, so each is freed only while it lives.
    QList<QPointer<TZRBaseControl>> controls;
    // Each control is copied into a QPointer, which turns null when a control is freed with its
    // outer control.
    for (TZRBaseControl *control : std::as_const(Controls))
        controls.append(control);
    Controls.clear();
    // PendingDerived is cleared together with Controls, so neither keeps a control of the old
    // layout.
    PendingDerived.clear();
    for (const QPointer<TZRBaseControl> &control : std::as_const(controls))
        delete control.data();
    // Without a root there are no children and components left to free.
    if (!pRoot)
        return;
    // A copy of the list is iterated, because each delete changes pRoot->controls().
    for (qv::Control *child : QList<qv::Control *>(pRoot->controls()))
        delete child;
    // Components that are not controls go as well.
    pRoot->destroyComponents();
}

TZRBaseControl *TfrmInstanceCard::FindAttribControl(const QString &Alias, bool Derived) const
{
    // Called per attribute while a card loads: compared in place, without lowering copies of every alias.
    for (TZRBaseControl *control : Controls) {
        if (control->GetAttribAlias().compare(Alias, Qt::CaseInsensitive) != 0)
            continue;
        // The wanted kind must match: a base and a derived control may share an alias.
        if (Derived == (qobject_cast<TZRDerivedControl *>(control) != nullptr))
            return control;
    }
    return nullptr;
}

QString TfrmInstanceCard::AttribAliasById(int Id, bool IsDerived)
{
    // spDer for derived attributes, spBase for base ones. A query still open keeps the type it was
    // opened with.
    qv::data::Query *q = IsDerived ? spDer : spBase;
    if (!q->active()) {
        q->parameters().paramByName(u"idBaseType")->setValue(IdBaseType);
        q->open();
    }
    // An id not found in the query gives an empty alias.
    if (!q->locate(QString::fromLatin1(IsDerived ? "IdDerivedAttrib" : "IdBaseAttrib"), Id))
        return QString();
    return instanceCardString(q, IsDerived ? "DerivedAttribAlias" : "BaseAttribAlias");
}

QString TfrmInstanceCard::GetAttribValueText(const QString &Alias) const
{
    auto *control = qobject_cast<TZRAttributeControl *>(FindAttribControl(Alias, false));
    // Only attribute controls give text; other controls and missing aliases give an empty string.
    return control ? control->GetStringValue() : QString();
}

void TfrmInstanceCard::SetViewOnly(bool Value)
{
    // An unchanged value does nothing, which is why OpenInstance makes new controls read-only
    // itself.
    if (Value == ViewOnly)
        return;
    ViewOnly = Value;
    for (TZRBaseControl *control : Controls)
        control->SetReadOnly(Value);
    UpdateActions();
}

void TfrmInstanceCard::SetStatusActionsVisible(bool Value)
{
    // The status actions are built first when missing, so there is something to show or hide.
    BuildStatusActions();
    for (QAction *a : StatusActions)
        a->setVisible(Value);
    // The publish button follows the status actions.
    BitBtn6->setVisible(Value);
}

void TfrmInstanceCard::EnableCard(bool Value)
{
    // The status toolbar stays enabled, so the progress bar can still be clicked to cancel a
    // transfer.
    bService->setEnabled(Value);
    pRoot->setEnabled(Value);
    pRoot->widget()->setEnabled(Value);
    Panel2->setEnabled(Value);
}

// ---- control events

void TfrmInstanceCard::HandleChanged(TZRBaseControl *)
{
    // Any change in any control marks the card modified and updates the actions.
    Modified = true;
    UpdateActions();
}

void TfrmInstanceCard::HandleSelectInstances(TZRDerivedControl *Sender, QStringList &List, bool Multiple)
{
    int captionType = Sender->IdBaseType();
    // The root type, when set and different, names the selection instead of the attribute's type.
    if (Sender->IdBaseTypeRoot > 0 && Sender->IdBaseTypeRoot != captionType)
        captionType = Sender->IdBaseTypeRoot;
    const QString caption = dm->GetBaseTypeName(captionType);
    // A new instance is named "нового объекта" in the prompt, a stored one by its quoted name.
    const QString prompt = tr("Выберите значение атрибута \"%1\" (типа %2) для %3 типа (%4)")
                               .arg(Sender->GetCaption(), caption,
                                    IdInstance <= 0 ? tr("нового объекта") : FrameCaption(), BaseTypeName);
    // Several instances may be chosen only when the caller asks for that and the control allows
    // it.
    SelectInstancesInto(caption, prompt, Multiple && Sender->IsMultiple(), List, Sender->IdBaseTypeRoot,
                        Sender->IdBaseType());
}

void TfrmInstanceCard::SelectInstancesInto(const QString &Caption, const QString &Prompt, bool Multiple,
                                           QStringList &List, int BrowseType, int Type)
{
    TChosenInstances chosen;
    // Any result other than 1 leaves List empty.
    const int result = SelectInstances(BrowseType, Caption, Prompt, chosen, Type, true, Multiple, 0);
    List.clear();
    if (result != 1)
        return;
    for (const TChosenInstance &instance : chosen)
        List.append(CardInstanceList::Entry(instance.Id, instance.Name));
}

void TfrmInstanceCard::HandleOpenLinkedInstance(TZRDerivedControl *Sender, int &Id, QString &Name)
{
    int type = Sender->IdBaseType();
    // A type of 0 is looked up by the attribute alias. When that also gives 0, opening fails.
    if (type == 0)
        type = dm->GetBaseTypeIdByAlias(Sender->GetAttribAlias());
    if (type == 0)
        throw ECardError(tr("Неверно указан псевдоним базового типа"));
    // The linked instance opens in a modal card, and its name is read for whatever id the card
    // returns.
    Id = ShowInstanceCardModal(Id, type, nullptr, false);
    Name = dm->GetInstanceName(Id);
}

void TfrmInstanceCard::HandleSelectValue(TZRBaseControl *Sender, TZRDerivedControl *DerivedControl, QString &Text,
                                         QVariant &Id, const QString &Alias)
{
    if (Alias.isEmpty())
        throw ECardError(tr("Не указан псевдоним атрибута для получения значения"));
    // An array value counts as no id.
    const int id = Id.metaType() == QMetaType::fromType<TZRArrayValue>() ? 0 : Id.toInt();
    // A positive id only reads that instance's text for the alias; no dialog opens.
    if (id > 0) {
        dm->GetAttributeValueText(id, Alias, Text);
        return;
    }
    static const QString pointer = QStringLiteral("pointer");
    // Text of its own, other than "pointer", asks for a new instance carrying that text. Empty
    // text and "pointer" ask for a choice, "pointer" for several instances.
    bool create = !Text.isEmpty() && Text != pointer;
    if (Text.isEmpty() || Text == pointer) {
        int browseType = 0, listedType = 0;
        // A derived control gives the browse and listed types. A rich-text control gives them
        // through its aliases: an empty browse alias gives 0, and an empty type alias gives the
        // card's type.
        if (DerivedControl) {
            browseType = DerivedControl->IdBaseTypeRoot;
            listedType = DerivedControl->IdBaseType();
        } else if (auto *rich = dynamic_cast<IZRRichTextCardControl *>(Sender)) {
            browseType = rich->TextBrowseTypeAlias().isEmpty() ? 0 : dm->GetBaseTypeIdByAlias(rich->TextBrowseTypeAlias());
            listedType = rich->TextTypeAlias().isEmpty() ? IdBaseType : dm->GetBaseTypeIdByAlias(rich->TextTypeAlias());
        }
        if (listedType == 0)
            throw ECardError(tr("Не указан базовый тип для отбора экземпляров"));
        const QString typeName = dm->GetBaseTypeName(listedType);
        const QString prompt =
            tr("Выберите значение для атрибута \"%1\" (типа %2)").arg(Sender->GetCaption(), typeName);
        const bool several = Text == pointer;
        TChosenInstances chosen;
        const int result = SelectInstances(browseType, typeName, prompt, chosen, listedType, true, several, 0);
        // A cancelled choice changes nothing.
        if (result != 1)
            return;
        // A choice that returns no instances falls through and creates a new one instead.
        if (!chosen.isEmpty()) {
            if (several) {
                TZRArrayValue ids;
                for (const TChosenInstance &c : chosen)
                    ids.append(c.Id);
                Id = QVariant::fromValue(ids);
            } else {
                Id = chosen.first().Id;
            }
            return;
        }
        create = true;
    }
    if (!create)
        return;
    if (!DerivedControl)
        throw ECardError(tr("Не указан связанный элемент управления"));
    // The new instance's card opens with the alias preset to Text. The modal card writes the final
    // value back, which becomes Text, and Id takes the card's result.
    TDefaultValue preset(0, Alias, Text, false);
    const QList<TDefaultValue *> presets{&preset};
    Id = ShowInstanceCardModal(0, DerivedControl->IdBaseType(), &presets, false);
    Text = preset.Value.toString();
}

void TfrmInstanceCard::HandleAddLinkedValue(TZRBaseControl *, TZRDerivedControl *DerivedControl, const QString &,
                                            int &Id, const QString &)
{
    // An id already listed is not added again.
    if (DerivedControl && DerivedControl->IndexOfValue(Id) < 0)
        DerivedControl->AddValue(Id, dm->GetInstanceName(Id));
}

void TfrmInstanceCard::HandleDeleteLinkedInstances(TZRDerivedControl *,
                                                   const QList<TZRDerivedControl::TDerivedValue> &Items)
{
    if (Items.isEmpty())
        return;
    // The edits are saved before anything is deleted.
    if (!AskYesNo(tr("Удалить объекты из базы данных? Для этого нужно сохранить сделанные изменения.")))
        return;
    SaveValues();
    // One item shows the wait cursor. Several items show a progress cursor, which CursorBack
    // restores on every way out.
    const bool several = Items.size() > 1;
    std::unique_ptr<THourglass> hourglass;
    if (!several)
        hourglass = std::make_unique<THourglass>();
    struct CursorBack {
        bool on;
        ~CursorBack()
        {
            if (on)
                RestoreProgressCursor();
        }
    } cursorBack{several};
    bool asking = true;
    for (int i = 0; i < Items.size(); ++i) {
        // E.g. 5 items report positions 0 to 4 on a range of 0 to 4.
        if (several)
            SetProgressCursor(0, int(Items.size()) - 1, i);
        const QString &name = Items.at(i).first;
        const int id = Items.at(i).second;
        // An instance that is open somewhere is skipped without a question.
        if (dm->IsInstanceOpen(id))
            continue;
        if (asking) {
            const QString question = tr("Удалить объект \"%1\"?").arg(name);
            // Several items offer the four-way choice. A single item's yes or no is mapped to
            // mrYes or mrNo.
            const int answer =
                several ? AskChoice(question, cbYes | cbNo | cbNoToAll | cbYesToAll) : (AskYesNo(question) ? mrYes : mrNo);
            if (answer == mrNo || answer == mrCancel)
                continue;
            // NoToAll stops the loop. YesToAll deletes the rest without asking.
            if (answer == mrNoToAll)
                break;
            if (answer == mrYesToAll)
                asking = false;
        }
        try {
            dm->DeleteInstance(id);
        } catch (const qv::Exception &e) {
            const QString text = tr("Ошибка при удалении объекта \"%1 [%2]:\n%3\nПродолжить удаление остальных объектов?")
                                     .arg(name)
                                     .arg(id)
                                     .arg(e.message());
            // After a failed delete the user chooses whether to go on; No ends the loop.
            if (!AskYesNo(text))
                break;
        }
    }
}

void TfrmInstanceCard::HandleLoadData(TZRBinaryControl *Sender, QIODevice *Stream)
{
    // The cancel flag is reset before each transfer, so an earlier cancel has no effect.
    ProgressCancelled = false;
    dm->LoadAttributeData(IdInstance, Sender->GetAttribAlias(), *Stream, Sender->DataSize(), Sender->FileName().toLatin1(),
                          [this](QObject *, int, const QString &, qint64 Total, qint64 Position) {
                              return ProgressCallback(Position, Total);
                          });
    // A cancelled transfer ends with SilentAbort instead of a return.
    if (ProgressCancelled)
        throw qv::data::SilentAbort();
}

bool TfrmInstanceCard::ProgressCallback(qint64 Position, qint64 Total)
{
    QAction *item = bStatus->findChild<QAction *>(QStringLiteral("iProgressItem"));
    // Position below 0 or Total 0 ends the transfer: the bar is hidden, the card enabled and the
    // close guard removed.
    if (Position < 0 || Total == 0) {
        if (item)
            item->setVisible(false);
        EnableCard(true);
        m_progressActive = false;
        if (m_closeGuarded)
            m_closeGuarded->removeEventFilter(this);
        m_closeGuarded = nullptr;
        return !ProgressCancelled;
    }
    EnableCard(false);
    if (item)
        item->setVisible(true);
    // Progress in tenths of a percent: 250 of 1000 gives 250, and 250 of 4000 gives 62.5, which
    // rounds to 63.
    iProgress->setValue(int(std::lround(double(Position) / double(Total) * 1000.0)));
    // The first tick installs the close guard on the host window and remembers that window, so the
    // same one loses the filter at the end.
    if (!m_progressActive) {
        m_progressActive = true;
        m_closeGuarded = HostWindow();
        m_closeGuarded->installEventFilter(this);
    }
    {
        // Events run while the connection is held in a BusyScope.
        qv::data::Connection::BusyScope busy(dm->Connection());
        QCoreApplication::processEvents();
    }
    // Returns false once the user has cancelled.
    return !ProgressCancelled;
}

void TfrmInstanceCard::ProgressClicked()
{
    // Clicks outside a transfer are ignored.
    if (!m_progressActive)
        return;
    if (AskYesNo(tr("Прервать обработку данных?")))
        ProgressCancelled = true;
}

// ---- state display

void TfrmInstanceCard::setStatusItem(QToolButton *Item, const QString &Text, int Image)
{
    Item->setText(Text);
    Item->setToolTip(Text);
    Item->setIcon(instanceCardImage(Image));
    // The image index is also kept as the "ImageIndex" property of the item.
    Item->setProperty("ImageIndex", Image);
}

void TfrmInstanceCard::RefreshStatus()
{
    // -1 means the state is unknown: a signed instance becomes -2, an unsigned one 0. Verification
    // sets the state through VerifySignature.
    if (SignatureState == -1)
        SignatureState = dm->HasDigitalSign(IdInstance) ? -2 : 0;
    ShowSignature();
    RefreshPublication(dm->GetGeneratorStatus(IdInstance));
}

void TfrmInstanceCard::ShowSignature()
{
    switch (SignatureState) {
    case 0:
        setStatusItem(iSigned, tr("Не подписано"), 55);
        break;
    case 1:
        setStatusItem(iSigned, tr("Подпись верна"), 84);
        break;
    case 2:
        setStatusItem(iSigned, tr("Подпись не верна"), 83);
        break;
    case -2:
        setStatusItem(iSigned, tr("Подписано"), 72);
        break;
    default:
        setStatusItem(iSigned, tr("Подпись не определена"), 34);
        break;
    }
}

void TfrmInstanceCard::RefreshPublication(int State)
{
    // The status actions exist before the new state is applied to them.
    BuildStatusActions();
    InstanceState = State;
    qv::data::Query *trans = dm->spStatusCor;
    if (!trans->active())
        trans->open();
    // Publishing is allowed when spStatusCor has a row with the state as CurrentStatus and 0 as
    // AllowedStatus.
    PublishAllowed = trans->locate(QStringLiteral("CurrentStatus;AllowedStatus"), QVariantList{State, 0});
    UpdateActions();
}

void TfrmInstanceCard::BuildStatusActions()
{
    // The status actions are built once per card.
    if (!StatusActions.isEmpty())
        return;
    qv::data::Query *states = dm->stat;
    if (!states->active())
        states->open();
    bService->setUpdatesEnabled(false);
    // Toolbar states are inserted before the first action already on the toolbar, so they lead it.
    QAction *first = bService->actions().isEmpty() ? nullptr : bService->actions().first();
    int toolbarNumber = 0;
    for (states->first(); !states->eof(); states->next()) {
        const QString name = instanceCardString(states, "StatusName");
        auto *a = new QAction(name, this);
        a->setObjectName(QStringLiteral("aStatus%1").arg(instanceCardInt(states, "InstanceStatus")));
        a->setToolTip(name);
        a->setData(instanceCardInt(states, "InstanceStatus"));
        a->setCheckable(true);
        a->setIcon(instanceCardImage(GetIconImageIndex(instanceCardInt(states, "IdIcon"))));
        connect(a, &QAction::triggered, this, [this, a] { GuardedCall([this, a] { StatusActionExecute(a); }); });
        addAction(a);
        StatusActions.append(a);
        if (instanceCardInt(states, "ToolBar") == 1) {
            ++toolbarNumber;
            // The shortcut uses the first digit of the counter: the first to ninth states get
            // Ctrl+1 to Ctrl+9, and the tenth, "10", gets Ctrl+1 again.
            const int digit = QString::number(toolbarNumber).at(0).digitValue();
            a->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_0 + digit))));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            bService->insertAction(first, a);
        }
    }
    // The separator is added only when some state went onto the toolbar.
    if (toolbarNumber > 0)
        m_statusSeparator = bService->insertSeparator(first);
    bService->setUpdatesEnabled(true);
}

void TfrmInstanceCard::StatusActionUpdate(QAction *Action)
{
    const int tag = Action->data().toInt();
    bool enabled = false;
    // A state can be chosen only for a stored, unmodified instance, and only when spStatusCor
    // lists a move from InstanceState to that state.
    if (IdInstance > 0 && !Modified && dm) {
        qv::data::Query *trans = dm->spStatusCor;
        if (trans->active())
            enabled = !qv::isNullOrEmpty(trans->lookup(QStringLiteral("CurrentStatus;AllowedStatus"),
                                                       QVariantList{InstanceState, tag}, QStringLiteral("AllowedStatus")));
    }
    Action->setEnabled(enabled);
    // The check mark shows the instance's current state.
    Action->setChecked(IdInstance > 0 && !Modified && tag == InstanceState);
}

void TfrmInstanceCard::StatusActionExecute(QAction *Action)
{
    const QString caption = Action->text();
    if (!AskYesNo(tr("Изменить состояние объекта на \"%1\"?").arg(caption)))
        return;
    // After the change the signature becomes unknown again, the state name is stored in
    // ModifyInfo, and both the status row and the opener's list are refreshed.
    dm->PublishInstance(IdInstance, Action->data().toInt());
    SignatureState = -1;
    ModifyInfo.GeneratorStatusName = caption;
    RefreshStatus();
    RefreshOwnerList();
}

void TfrmInstanceCard::verifyExecute()
{
    // Finish ends the progress display on every way out, so the card is enabled again even after
    // an error.
    struct Finish {
        TfrmInstanceCard *card;
        ~Finish() { card->ProgressCallback(-1, 0); }
    } finish{this};
    ProgressCancelled = false;
    // The progress reset and the close guard work here as they do for HandleLoadData.
    SignatureState = dm->VerifySignature(IdInstance, [this](QObject *, int, const QString &, qint64 Total, qint64 Position) {
        return ProgressCallback(Position, Total);
    });
    ShowSignature();
}

void TfrmInstanceCard::UpdateActions()
{
    const bool existing = IdInstance > 0;
    // The signature, versions, preview and dependencies need a stored instance without unsaved
    // edits. The last three also need their service to be registered.
    const bool saved = existing && !Modified;
    const TNeighbourServices &hooks = NeighbourServices();
    aRefresh->setEnabled(existing);
    aVerify->setEnabled(saved);
    aVers->setEnabled(saved && static_cast<bool>(hooks.ShowInstanceVersions));
    aPreview->setEnabled(saved && static_cast<bool>(hooks.ShowInstancePreview));
    aDepend->setEnabled(saved && static_cast<bool>(hooks.ShowInstanceDepends));
    aInfo->setEnabled(existing);
    aApply->setEnabled(Modified && !ViewOnly);
    aOkPublish->setEnabled(!ViewOnly && PublishAllowed);
    // Navigate is asked with Go false whether a neighbour exists. Without a handler both actions
    // are disabled.
    aPrev->setEnabled(Navigate && Navigate(true, false));
    aNext->setEnabled(Navigate && Navigate(false, false));
    // The status actions follow the same state on each update.
    for (QAction *a : StatusActions)
        StatusActionUpdate(a);
}

// ---- the places of the other parts

// LoadValues, SaveValues, the close question and the actions of the buttons: tfrminstancecardvalues.cpp.
