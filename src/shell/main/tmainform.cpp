/*
 * Builds and runs the program's main window. The constructor creates the database connection, its
 * connect dialog, the action list, the MDI area with its window list, the database menu, the
 * menus, toolbars and status bar, and then wires up connection events, exception reporting and a
 * clock timer. A successful connect fills the status bar, the title and the database menus, then
 * triggers the auto-start items; a disconnect closes every MDI window, frees those menus and
 * restores the not-connected state. Exiting and changing the user close the windows through
 * CloseSubWindows so that unsaved work is asked about first. A lost connection first collects the
 * unsaved windows' titles into m_unsavedAtDisconnect, which the reconnect offer then names.
 */
#include "shell/main/tmainform.h"

#include "platform/com/comerror.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/servererror.h"
#include "platform/data/datasets/memorytable.h"
#include "platform/net/httpblocking.h"
#include "platform/registry/registry.h"
#include "platform/registry/registrywritefailure.h"
#include "qel_common/arraydataset/tarraydataset.h"
#include "qel_common/connect/tavailalelanguages.h"
#include "qel_common/connect/tfmsqllogin.h"
#include "qel_common/connect/tqelconnectdialog.h"
#include "qel_common/data/adoutils.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/tadodeletedataset.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/datasetactions/tcanceldataset.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/gridactions/tdxinsertchar.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/ui/httpwaitprogress.h"
#include "qel_common/ui/tfminputdlg.h"
#include "qel_common/ui/uihelpers.h"
#include "shell/ui/builtinimages.h"
#include "shell/datamodule/defaultconnection.h"
#include "shell/main/shelltexts.h"
#include "shell/main/tapplication.h"
#include "shell/main/tdatabasemenu.h"
#include "shell/main/tfmmdiowner.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/teditaction.h"
#include "shell/ui/teditpopup.h"
#include "shell/main/tfmabout.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainactions.h"
#include "shell/main/twindowshortcuts.h"
#include "shell/main/twindowlist.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <utility>

// Set by the constructor; the destructor clears it only while it still points to that window.
TMainForm *MainForm = nullptr;

namespace {

// A settings file that could not be written is told once the current step is done: the write may come from
// a destructor or from another thread.
void tellRegistryWriteFailureLater(const QString &text)
{
    // Queued, so the warning appears after the current step has returned to the event loop and not
    // inside the write that failed.
    QMetaObject::invokeMethod(
        qApp, [text] { ShowWarning(text); }, Qt::QueuedConnection);
}

// The screen cursor as one setting: the default (the arrow) or one shape shown over every window.
void setScreenCursor(Qt::CursorShape shape)
{
    // Records whether this function has pushed an override cursor, so at most one is ever pushed.
    // For example, WaitCursor pushes one, BusyCursor then changes it in place, and ArrowCursor
    // pops it once.
    static bool set = false;
    if (shape == Qt::ArrowCursor) {
        if (set)
            QGuiApplication::restoreOverrideCursor();
        set = false;
    } else if (set) {
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(shape));
        set = true;
    }
}

QString barLayoutKey()
{
    // The one key that saveBarLayout writes and restoreBarLayout reads.
    return u'\\' + ShellText::RegistryRoot() + QStringLiteral("Application\\dxToolBar4");
}

QToolBar *newBar(TMainForm *form, const QString &caption, const char *name, const QList<QAction *> &items)
{
    auto *bar = new QToolBar(caption, form);
    // saveState and restoreState match toolbars by object name, so every bar needs a fixed,
    // distinct name.
    bar->setObjectName(QString::fromLatin1(name));
    bar->setIconSize(QSize(16, 16));
    for (QAction *a : items) {
        // A nullptr in items becomes a separator.
        if (a == nullptr)
            bar->addSeparator();
        else
            bar->addAction(a);
    }
    form->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

} // namespace

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    // Set first, so code that runs during construction can already reach the main window.
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(ShellText::DefaultCaption());
    // Active from construction on; closeEvent switches it off while shutting down and back on if
    // the exit is called off.
    qv::SetRegistryWriteFailureHandler(tellRegistryWriteFailureLater);
    // A network exchange that waits long shows a box with "Отмена".
    qv::SetHttpWaitHandler(HttpWaitProgress::Handler());

    // A child of the window. Its callbacks capture this, which is why the destructor clears them.
    MainConn = new qv::data::Connection(this);
    MainConn->setObjectName(QStringLiteral("MainConn"));
    // Connected before any data set is given the connection, so that it runs before they close: what the
    // windows hold unsaved as the connection goes.
    connect(MainConn, &qv::data::Connection::aboutToDisconnect, this, [this] {
        for (QMdiSubWindow *w : MdiArea->subWindowList())
            if (auto *owner = qobject_cast<TfmMDIOwner *>(w))
                for (const QString &edit : owner->UnsavedEdits())
                    if (!m_unsavedAtDisconnect.contains(edit))
                        m_unsavedAtDisconnect << edit;
    });
    // Plain callbacks, not signals; each forwards to the matching member below.
    MainConn->BeforeConnect = [this](qv::data::Connection *) { MainConnBeforeConnect(); };
    MainConn->AfterConnect = [this](qv::data::Connection *) { MainConnAfterConnect(); };
    MainConn->AfterDisconnect = [this](qv::data::Connection *) { MainConnAfterDisconnect(); };
    MainConn->OnWillExecute = [this](qv::data::Connection *, qv::data::Connection::ExecuteInfo &info) {
        MainConnWillExecute(info);
    };
    MainConn->OnExecuteComplete = [this](qv::data::Connection *, const qv::data::Connection::ExecuteInfo &,
                                         const qv::data::ServerError *error) { MainConnExecuteComplete(error); };
    // The offer comes once the failing statement has reported its own error to its caller.
    connect(MainConn, &qv::data::Connection::connectionLost, this, [this] {
        // The flag makes several connectionLost signals queue only one offer; OfferReconnect
        // clears it on every way out.
        if (m_reconnectOffered)
            return;
        m_reconnectOffered = true;
        // Zero delay: the offer runs once the current call chain is done.
        QTimer::singleShot(0, this, &TMainForm::OfferReconnect);
    });

    ConnectDialog = new TQELConnectDialog(this);
    ConnectDialog->setObjectName(QStringLiteral("ConnectDialog"));
    ConnectDialog->setConnection(MainConn);
    ConnectDialog->setRegistryKey(ShellText::RegistryRoot());
    // Three tries.
    ConnectDialog->setTryCount(3);

    // Not a QObject child: the destructor deletes it. The action list keeps a reference to it.
    Images = new TImageList(16, 16);
    AddBuiltInImages(*Images);
    Actions = new TMainActions(*Images, this);
    // Added to the main window so their shortcuts work wherever the focus is inside it.
    addActions(Actions->All());
    // The windows inside keep their own keys where they have actions on the main window's keys.
    new TWindowShortcuts(this);

    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A closed window hands the front to the one the user was in before it (the list a card was opened
    // from), not to the oldest window.
    MdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(MdiArea);
    iWindows = new TWindowList(MdiArea, this);

    // spMenu and spIcon are copied from the database menu once, here.
    DatabaseMenu = new TDatabaseMenu(*this);
    spMenu = DatabaseMenu->spMenu;
    spIcon = DatabaseMenu->spIcon;

    // The menus and bars must exist before restoreBarLayout, because restoreState only places
    // toolbars already present under their object names.
    createMenusAndBars();
    createStatusBar();
    connectActions();
    restoreBarLayout();
    setDisconnectedStatus();

    // Starts a new copy of the program with the same arguments, minus the program path (mid(1)).
    RestartProgram = [] {
        QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    };
    ConfirmRestart = [this](const QString &text) {
        // Ok is the default button and Cancel is relabelled; the result is true only for Ok.
        QMessageBox box(QMessageBox::Question, QCoreApplication::translate("tmainform", "Подтверждение"), text, QMessageBox::Ok | QMessageBox::Cancel,
                        this);
        box.button(QMessageBox::Cancel)->setText(QCoreApplication::translate("tmainform", "Отмена"));
        box.setDefaultButton(QMessageBox::Ok);
        return box.exec() == QMessageBox::Ok;
    };
    // The password prompt of the small input dialogs: no prompt, no length limit, captioned with what it
    // asks for (a window without a caption would show only the program's name).
    AskConsoleCode = [](QString &code) {
        code = InputPassword(QCoreApplication::translate("tmainform", "Код доступа"), QString(), 0);
        // Always true, so aWindowExecute always goes on to compare the code it got.
        return true;
    };

    createExceptionManager();

    // Unhandled exceptions go to the standard error box; this replaces the handler that
    // ExceptionManager1 installed.
    TApplication::SetExceptionHandler([](const std::exception &e) {
        // A SilentAbort is not logged but still goes to ShowException. For any other exception the
        // logged text is its own message, plus " | " and the detail for a COM error whose detail
        // is not empty.
        if (dynamic_cast<const qv::data::SilentAbort *>(&e) == nullptr) {
            const auto *own = dynamic_cast<const qv::Exception *>(&e);
            QString text = own != nullptr ? own->message() : QString::fromUtf8(e.what());
            if (const auto *com = dynamic_cast<const qv::com::ComError *>(&e); com != nullptr && !com->detail().isEmpty())
                text += QStringLiteral(" | ") + com->detail();
            writeDebugLog(QStringLiteral("Error"), text);
        }
        TApplication::ShowException(e);
    });
    // Where an exception that escaped an event handler came from goes to the debug log as well.
    TApplication::SetDebugLog([](const QString &name, const QString &text) { writeDebugLog(name, text); });

    // A 30000 ms (30 s) clock tick. Timer1Timer runs once right away, so the date shows before the
    // first tick.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(30000);
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    Timer1Timer();
    Timer1->start();

    // Symbol shortcuts are given only once every action exists.
    Actions->AssignSymbolShortCuts();
    BuildLanguageMenu();
}

TMainForm::~TMainForm()
{
    // The connection goes with the window; none of its events may reach the window any more, nor those of
    // the MDI area, whose windows close as the window is taken down.
    disconnect(MainConn, nullptr, this, nullptr);
    disconnect(MdiArea, nullptr, this, nullptr);
    MainConn->BeforeConnect = nullptr;
    MainConn->AfterConnect = nullptr;
    MainConn->AfterDisconnect = nullptr;
    MainConn->OnWillExecute = nullptr;
    MainConn->OnExecuteComplete = nullptr;
    // The global is cleared only when it still refers to this window's connection.
    if (DefaultConnection == MainConn)
        DefaultConnection = nullptr;
    delete Images;
    Images = nullptr;
    if (MainForm == this) {
        MainForm = nullptr;
        // Only the window that installed the handlers removes them.
        qv::SetRegistryWriteFailureHandler(nullptr);
        qv::SetHttpWaitHandler(nullptr);
    }
}

void TMainForm::createMenusAndBars()
{
    TMainActions &a = *Actions;
    // Menus and toolbars share the same action objects, so an action's enabled state shows the
    // same in both.
    mConnection = new QMenu(QCoreApplication::translate("tmainform", "&Подключение"), this);
    mConnection->addAction(a.aChangeUser);
    mConnection->addAction(a.RefreshDataSet1);
    mConnection->addSeparator();
    mConnection->addAction(a.aErrorReports);
    mConnection->addSeparator();
    mConnection->addAction(a.FileExit1);

    mWindow = new QMenu(QCoreApplication::translate("tmainform", "&Окно"), this);
    mWindow->addAction(a.WindowCascade1);
    mWindow->addAction(a.WindowTileHorizontal1);
    mWindow->addAction(a.WindowTileVertical1);
    mWindow->addSeparator();
    mWindow->addAction(a.WindowMinimizeAll1);
    mWindow->addAction(a.WindowArrange1);
    mWindow->addSeparator();
    mWindow->addAction(a.WindowClose1);
    mWindow->addMenu(iWindows->Menu());

    mLocal = new QMenu(QCoreApplication::translate("tmainform", "Локальные настройки"), this);
    iLanguages = mLocal->addMenu(QCoreApplication::translate("tmainform", "Выбрать &язык"));
    iLanguages->setObjectName(QStringLiteral("iLanguages"));

    mHelp = new QMenu(QStringLiteral("&?"), this);
    mHelp->addAction(a.aAbout);

    mEdit = new QMenu(QCoreApplication::translate("tmainform", "&Правка"), this);
    // The casts give the initializer list a single element type.
    for (QAction *x : {static_cast<QAction *>(a.dxEditUndo1), static_cast<QAction *>(a.dxEditRedo1)})
        mEdit->addAction(x);
    mEdit->addSeparator();
    for (QAction *x : {static_cast<QAction *>(a.dxEditCut1), static_cast<QAction *>(a.dxEditCopy1),
                       static_cast<QAction *>(a.dxEditPaste1), static_cast<QAction *>(a.dxEditClear1),
                       static_cast<QAction *>(a.dxEditSelectAll1)})
        mEdit->addAction(x);
    mEdit->addSeparator();
    QMenu *symbols = mEdit->addMenu(ShellText::InsertSymbol());
    for (TdxInsertChar *s : a.SymbolActions)
        symbols->addAction(s);
    mEdit->addSeparator();
    mEdit->addAction(a.SearchFind1);
    mEdit->addAction(a.SearchReplace1);
    mEdit->addAction(a.SearchFindNext1);

    mData = new QMenu(QCoreApplication::translate("tmainform", "&Данные"), this);
    for (QAction *x : {static_cast<QAction *>(a.ADOInsertDataset1), static_cast<QAction *>(a.ADODeleteDataset1),
                       static_cast<QAction *>(a.PostDataSet1), static_cast<QAction *>(a.CancelDataSet1),
                       static_cast<QAction *>(a.RefreshDataSet1)})
        mData->addAction(x);
    mData->addSeparator();
    mData->addActions({a.dxDBGridAutoFilter1, a.dxDBGridAutoSearch1, a.dxDBGridGroups1, a.dxDBGridCustomize1,
                       a.dxDBGridAutoWidth1, a.dxDBGridAutoHeight1, a.dxDBGridFooter1, a.dxDBGridSearchDlg1,
                       a.dxDBGridSave1, a.dxDBGridPrint1, a.dxDBGridPreview1, a.aExpand, a.aCollapse});

    menuBar()->setObjectName(QStringLiteral("bMainMenu"));
    menuBar()->addAction(mConnection->menuAction());
    menuBar()->addAction(mWindow->menuAction());
    menuBar()->addAction(mLocal->menuAction());
    menuBar()->addAction(mHelp->menuAction());

    bConnection = newBar(this, QCoreApplication::translate("tmainform", "Подключение"), "bConnection",
                         {a.aChangeUser, a.aConnSet, a.RefreshDataSet1, nullptr, a.FileExit1});
    bEdit = newBar(this, QCoreApplication::translate("tmainform", "Правка"), "bEdit", {a.dxEditCut1, a.dxEditCopy1, a.dxEditPaste1, nullptr, a.SearchFind1});
    bDataSet = newBar(this, QCoreApplication::translate("tmainform", "Данные"), "bDataSet",
                      {a.ADOInsertDataset1, a.ADODeleteDataset1, a.PostDataSet1, nullptr, a.dxDBGridAutoFilter1,
                       a.dxDBGridAutoSearch1});
    // Starts empty; restoreBarLayout shows it only once it has buttons.
    bData = newBar(this, QCoreApplication::translate("tmainform", "Объекты"), "bData", {});
    bData->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bWindow = newBar(this, QCoreApplication::translate("tmainform", "Окно"), "bWindow",
                     {a.WindowCascade1, a.WindowTileHorizontal1, a.WindowTileVertical1, a.WindowClose1});
    bHelp = newBar(this, QCoreApplication::translate("tmainform", "Справка"), "bHelp", {a.aAbout});
    // Hidden by default; a saved layout restored by restoreBarLayout can show them again.
    bEdit->hide();
    bDataSet->hide();
    bWindow->hide();
    bData->hide();
}

void TMainForm::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("bStatus"));
    bar->setSizeGripEnabled(false);
    // The status items are flat tool buttons with no focus policy, so clicking one leaves the
    // keyboard focus where it was.
    auto item = [this](const char *name) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(16, 16));
        return button;
    };
    iDatabase = item("iDatabase");
    iUser = item("iUser");
    iDate = new QLabel(this);
    iDate->setObjectName(QStringLiteral("iDate"));
    iDate->setContentsMargins(6, 0, 6, 0);
    iHint = new QLabel(this);
    iHint->setObjectName(QStringLiteral("iHint"));
    iHint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    iHint->setContentsMargins(6, 0, 0, 0);
    bar->addWidget(iDatabase);
    bar->addWidget(iUser);
    bar->addWidget(iDate);
    // Stretch 1: the hint takes all the width the other items leave.
    bar->addWidget(iHint, 1);
}

void TMainForm::connectActions()
{
    TMainActions &a = *Actions;
    // Goes through close, and so through closeEvent and its question.
    connect(a.FileExit1, &QAction::triggered, this, &QWidget::close);
    connect(a.aChangeUser, &QAction::triggered, this, [this] {
        // The windows close while the connection still works, so that what they hold unsaved can be saved
        // (or the user stays, with "Отмена").
        if (MainConn->connected() && !CloseSubWindows())
            return;
        // Reached once every window has closed, or at once when there is no connection.
        Reconnect();
    });
    connect(a.aConnSet, &QAction::triggered, ConnectDialog, &TQELConnectDialog::Setup);
    connect(a.aAbout, &QAction::triggered, this, [] { ShowFormModal<TfmAbout>(); });
    connect(a.aWindow, &QAction::triggered, this, &TMainForm::aWindowExecute);
    connect(a.WindowClose1, &QAction::triggered, MdiArea, &QMdiArea::closeActiveSubWindow);
    connect(a.WindowCascade1, &QAction::triggered, MdiArea, &QMdiArea::cascadeSubWindows);
    connect(a.WindowTileHorizontal1, &QAction::triggered, this, [this] { tileSubWindows(true); });
    connect(a.WindowTileVertical1, &QAction::triggered, this, [this] { tileSubWindows(false); });
    connect(a.WindowMinimizeAll1, &QAction::triggered, this, [this] {
        for (QMdiSubWindow *w : MdiArea->subWindowList())
            w->showMinimized();
    });
    connect(a.WindowArrange1, &QAction::triggered, this, &TMainForm::arrangeIcons);
    // Kept current as windows are activated; the call below sets the first state.
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::updateWindowActions);
    updateWindowActions();

    a.RefreshDataSet1->OnRefresh = [](qv::data::DataSet *dataSet) {
        if (auto *rows = qobject_cast<TArrayDataSet *>(dataSet)) {
            // Closing would throw away the rows' unsent changes: they are refreshed in place.
            rows->refresh();
        } else if (auto *table = qobject_cast<qv::data::MemoryTable *>(dataSet)) {
            // A memory table (a card's query grid) holds rows that no reopening brings back: it keeps
            // them, the record in edit posted among them.
            table->refresh();
        } else if (SettleEdit(dataSet)) {
            if (auto *query = qobject_cast<TQELADOQuery *>(dataSet))
                RefreshQuery(query, false);
            else
                RefreshDataSet(dataSet, false);
        }
    };

    // The edit and symbol actions follow the focus and what the focused control holds.
    connect(qApp, &QApplication::focusChanged, &a, &TMainActions::UpdateTextActions);
    // Polls every 250 ms, and only while the main window is active, so the text actions also
    // follow changes in the focused control that cause no focus change.
    auto *textUpdate = new QTimer(this);
    textUpdate->setInterval(250);
    connect(textUpdate, &QTimer::timeout, this, [this] {
        if (isActiveWindow())
            Actions->UpdateTextActions();
    });
    textUpdate->start();
    // Enabled by MainConnAfterConnect only when SqlConsole is set.
    a.aWindow->setEnabled(false);
}

void TMainForm::updateWindowActions()
{
    // Close needs an active window; the layout actions need at least one window.
    const bool any = !MdiArea->subWindowList().isEmpty();
    Actions->WindowClose1->setEnabled(MdiArea->activeSubWindow() != nullptr);
    for (QAction *x : {Actions->WindowCascade1, Actions->WindowTileHorizontal1, Actions->WindowTileVertical1,
                       Actions->WindowMinimizeAll1, Actions->WindowArrange1})
        x->setEnabled(any);
}

// Only visible, non-minimised windows share the area. The cuts use integer division and each piece
// ends where the next begins, so nothing is left over: a height of 100 split among 3 gives tops 0,
// 33 and 66 and heights 33, 33 and 34.
void TMainForm::tileSubWindows(bool horizontal)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : MdiArea->subWindowList())
        if (w->isVisible() && !w->isMinimized())
            windows.append(w);
    if (windows.isEmpty())
        return;
    const QRect area = MdiArea->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = windows.at(i);
        // A maximised window is returned to the normal state before it gets its tile.
        if (w->isMaximized())
            w->showNormal();
        if (horizontal) {
            const int top = area.height() * i / n;
            w->setGeometry(0, top, area.width(), area.height() * (i + 1) / n - top);
        } else {
            const int left = area.width() * i / n;
            w->setGeometry(left, 0, area.width() * (i + 1) / n - left, area.height());
        }
    }
}

// Minimised windows are lined up along the bottom edge from the left, each placed right after the
// one before it; two windows 160 wide go to x 0 and 160, with no wrapping.
void TMainForm::arrangeIcons()
{
    const QRect area = MdiArea->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow *w : MdiArea->subWindowList()) {
        if (!w->isMinimized())
            continue;
        const QSize size = w->size();
        w->move(x, area.height() - size.height());
        x += size.width();
    }
}

void TMainForm::setDisconnectedStatus()
{
    iDatabase->setText(ShellText::NotConnected());
    iDatabase->setIcon(Images->Icon(BuiltInImage::NotConnected));
    iUser->setText(ShellText::NotConnected());
    iUser->setIcon(Images->Icon(BuiltInImage::NotConnected));
    // Shown again because a connection with an NT login hides it.
    iUser->show();
}

// ---- connect and disconnect ----

bool TMainForm::CloseSubWindows()
{
    // Windows are taken newest first. Those that will ask are handled before the rest. A window
    // still visible after close() refused to close, and everything after it stays open. QPointer
    // skips a window that an earlier close has already deleted.
    const QList<QMdiSubWindow *> windows = MdiArea->subWindowList(QMdiArea::CreationOrder);
    auto asks = [](QMdiSubWindow *w) {
        const auto *owner = qobject_cast<TfmMDIOwner *>(w);
        return owner != nullptr && owner->AsksBeforeClosing();
    };
    // Which windows ask is decided before any closes: a window's save may change what another holds.
    QList<QPointer<QMdiSubWindow>> first, then;
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        (asks(*it) ? first : then).append(*it);
    for (const QList<QPointer<QMdiSubWindow>> *group : {&first, &then}) {
        for (const QPointer<QMdiSubWindow> &w : *group) {
            if (w)
                w->close();
            if (w && w->isVisible())
                return false;
        }
    }
    return true;
}

void TMainForm::Reconnect()
{
    // The connection string is cleared after closing, so the connect dialog starts from an empty
    // connection.
    MainConn->close();
    MainConn->setConnectionString(QString());
    ConnectDialog->Execute();
}

void TMainForm::OfferReconnect()
{
    // The guard clears m_reconnectOffered on every way out, so the next lost connection can make a
    // new offer.
    struct Asked {
        bool &flag;
        ~Asked() { flag = false; }
    } asked{m_reconnectOffered};
    // Taken, and so cleared, even when the early return below follows.
    const QStringList unsaved = std::exchange(m_unsavedAtDisconnect, QStringList());
    if (MainConn->connected())
        return;
    QString text = tr("Соединение с сервером базы данных потеряно. Подключиться снова?");
    if (!unsaved.isEmpty())
        text = tr("Соединение с сервером базы данных потеряно. Не сохранены изменения в окнах: %1.")
                   .arg(unsaved.join(QStringLiteral(", "))) +
               u'\n' + tr("Подключиться снова?");
    // The connection is checked again after the answer, so a connection made while the box was
    // open is not closed by Reconnect.
    if (AskYesNo(text) && !MainConn->connected())
        Reconnect();
}

void TMainForm::MainConnBeforeConnect()
{
    // A connect attempt with no connection string is stopped here.
    if (MainConn->connectionString().isEmpty())
        qv::data::DataSet::abort();
    // The hourglass is shown from here until the connect succeeds or fails.
    setScreenCursor(Qt::WaitCursor);
    // A connect that fails ends without the after-connect event; the hourglass goes with the next turn
    // of the event loop (the error box's own, at the latest).
    QTimer::singleShot(0, this, [this] {
        if (!MainConn->connected())
            setScreenCursor(Qt::ArrowCursor);
    });
}

void TMainForm::MainConnAfterConnect()
{
    // The busy cursor covers the work after connecting; the guard restores the arrow on every
    // exit, including an exception from the menu building.
    setScreenCursor(Qt::BusyCursor);
    struct DefaultCursorAtEnd {
        ~DefaultCursorAtEnd() { setScreenCursor(Qt::ArrowCursor); }
    } defaultCursor;
    if (!MainConn->connected())
        return;
    // A new session: titles from an earlier lost connection no longer apply.
    m_unsavedAtDisconnect.clear();
    ConnectDialog->HideLoginForm();

    iDatabase->setText(ConnectDialog->GetConfigName());
    iDatabase->setIcon(Images->Icon(BuiltInImage::Database));
    iUser->setIcon(Images->Icon(BuiltInImage::User));
    // With an NT login the user button is hidden instead of showing a name.
    if (ConnectDialog->GetUseNT()) {
        iUser->hide();
    } else {
        iUser->setText(ConnectDialog->GetUserName());
        iUser->show();
    }

    if (dm != nullptr)
        dm->ConnectionOpened();
    // If the publisher setting cannot be read, the window keeps the default caption; the
    // application title is then left unchanged.
    try {
        QString title = dm != nullptr ? dm->GetPublisherSetting(QStringLiteral("Application_Title")) : QString();
        if (title.isEmpty())
            title = ShellText::DefaultCaption();
        setWindowTitle(title);
        TApplication::SetTitle(ShellText::TitleOf(title));
    } catch (const std::exception &) {
        setWindowTitle(ShellText::DefaultCaption());
    }

    QList<QAction *> autoStart;
    BuildMenus(&autoStart);
    // The auto-start items run last, once the menus, the default connection and the console action
    // are all in place.
    DefaultConnection = MainConn;
    Actions->aWindow->setEnabled(bool(SqlConsole));
    for (QAction *item : autoStart)
        item->trigger();
}

void TMainForm::MainConnAfterDisconnect()
{
    DefaultConnection = nullptr;
    Actions->aWindow->setEnabled(false);
    const QList<QMdiSubWindow *> windows = MdiArea->subWindowList();
    // Closed newest first; what each close returns is not checked.
    for (qsizetype i = windows.size() - 1; i >= 0; --i)
        windows.at(i)->close();
    FreeMenus();
    setDisconnectedStatus();
    setWindowTitle(ShellText::DefaultCaption());
    TApplication::SetTitle(ShellText::TitleOf(ShellText::DefaultCaption()));
}

void TMainForm::MainConnWillExecute(qv::data::Connection::ExecuteInfo &info)
{
    // Every statement gets the connection's command timeout and is written to the debug log.
    info.timeout = MainConn->commandTimeout();
    writeDebugLog(QStringLiteral("SQL"), info.statement);
}

void TMainForm::writeDebugLog(const QString &name, const QString &message)
{
    // Without a data module nothing is logged.
    if (dm == nullptr)
        return;
    try {
        dm->WriteDebugLog(name, message);
    } catch (const std::exception &) {
        // A log that cannot be written does not stop the work it describes.
    }
}

void TMainForm::MainConnExecuteComplete(const qv::data::ServerError *error)
{
    if (error != nullptr) {
        QString text = error->message();
        if (!error->serverText().isEmpty() && error->serverText() != text)
            text += QStringLiteral(" | ") + error->serverText();
        writeDebugLog(QStringLiteral("SQL error"), text);
    }
    // Only a timeout rolls back. m_rollingBack blocks re-entry, because the rollback's own
    // statements also complete through here.
    if (error == nullptr || error->errorCode() != qv::data::ErrorCode::Timeout || m_rollingBack)
        return;
    m_rollingBack = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_rollingBack};
    try {
        RollbackOpenTransaction(MainConn);
    } catch (...) {
        // The session is in an unknown state: the user logs in again, once the failing command has
        // reported its own error to its caller.
        QTimer::singleShot(0, this, &TMainForm::Reconnect);
    }
}

// ---- menus ----

void TMainForm::BuildMenus(QList<QAction *> *AutoStartList)
{
    DatabaseMenu->BuildMenus(AutoStartList);
}

void TMainForm::FreeMenus()
{
    DatabaseMenu->FreeMenus();
}

TAvailaleLanguages &TMainForm::Languages()
{
    // Created on first use and kept for the window's lifetime.
    if (!m_languages)
        m_languages = std::make_unique<TAvailaleLanguages>(QCoreApplication::applicationFilePath(),
                                                           QStringLiteral("00000419"));
    return *m_languages;
}

void TMainForm::BuildLanguageMenu()
{
    TAvailaleLanguages &languages = Languages();
    iLanguages->clear();
    const int selected = languages.GetSelectedIndex();
    for (int i = 0; i < languages.Count(); ++i) {
        QAction *item = iLanguages->addAction(languages.Name(i) + QStringLiteral(" - ") + languages.Abbreviation(i));
        item->setData(i);
        // The language already selected is shown but disabled; each item carries its index as
        // data.
        item->setEnabled(i != selected);
        connect(item, &QAction::triggered, this, [this, i] { LanguageClick(i); });
    }
}

void TMainForm::LanguageClick(int index)
{
    TAvailaleLanguages &languages = Languages();
    languages.SelectLanguage(index);
    const QString text = QCoreApplication::translate("tmainform", "Вы изменили язык интерфейса на") + u' ' + languages.Name(index) + u' ' +
                         QCoreApplication::translate("tmainform", "Чтобы изменения вступили в силу необходимо перезагрузить приложение") +
                         u'\n' + QCoreApplication::translate("tmainform", "Перезагрузить?");
    // When the restart is declined, the selection made above is kept and nothing else happens.
    if (!ConfirmRestart(text))
        return;
    // The main window asks its own closing question; only when it closed does the program start again.
    if (close() && RestartProgram)
        RestartProgram();
}

// ---- other actions ----

QString TMainForm::ConsoleAccessCode()
{
    qv::Registry registry;
    // A code stored in the settings takes the place of the built-in one.
    if (registry.openKeyReadOnly(u'\\' + ShellText::RegistryRoot() + QStringLiteral("Application")) &&
        registry.valueExists(QStringLiteral("SQLConsoleCode")))
        return registry.readString(QStringLiteral("SQLConsoleCode"));
    return QStringLiteral("MARGOLEX");
}

void TMainForm::aWindowExecute()
{
    if (!SqlConsole)
        return;
    QString code;
    if (!AskConsoleCode(code))
        return;
    // A wrong code opens nothing and shows no message.
    if (code == ConsoleAccessCode())
        SqlConsole(*MainConn);
}

void TMainForm::AttachEditPopup(QWidget *Control)
{
    TEditPopup::AttachEditPopup(Control, *Actions);
}

QString TMainForm::ClockText(const QDateTime &moment)
{
    // Marked for translation and translated when used. months is indexed by month() - 1 and days
    // by dayOfWeek() - 1, with Monday as 1 giving "Пн".
    static const char *const months[] = {
        QT_TRANSLATE_NOOP("tmainform", "янв"), QT_TRANSLATE_NOOP("tmainform", "фев"), QT_TRANSLATE_NOOP("tmainform", "мар"),
        QT_TRANSLATE_NOOP("tmainform", "апр"), QT_TRANSLATE_NOOP("tmainform", "май"), QT_TRANSLATE_NOOP("tmainform", "июн"),
        QT_TRANSLATE_NOOP("tmainform", "июл"), QT_TRANSLATE_NOOP("tmainform", "авг"), QT_TRANSLATE_NOOP("tmainform", "сен"),
        QT_TRANSLATE_NOOP("tmainform", "окт"), QT_TRANSLATE_NOOP("tmainform", "ноя"), QT_TRANSLATE_NOOP("tmainform", "дек")};
    static const char *const days[] = {QT_TRANSLATE_NOOP("tmainform", "Пн"), QT_TRANSLATE_NOOP("tmainform", "Вт"),
                                       QT_TRANSLATE_NOOP("tmainform", "Ср"), QT_TRANSLATE_NOOP("tmainform", "Чт"),
                                       QT_TRANSLATE_NOOP("tmainform", "Пт"), QT_TRANSLATE_NOOP("tmainform", "Сб"),
                                       QT_TRANSLATE_NOOP("tmainform", "Вс")};
    const QDate d = moment.date();
    // The first three args fill %1 (the day, padded with zeros to two digits), %2 (the month
    // abbreviation) and %3 (the year); the two-argument call fills %4 (the weekday) and %5 (hours
    // and minutes).
    return QStringLiteral("%1 %2. %3 (%4) %5")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QCoreApplication::translate("tmainform", months[d.month() - 1]))
        .arg(d.year())
        .arg(QCoreApplication::translate("tmainform", days[d.dayOfWeek() - 1]), moment.time().toString(QStringLiteral("hh:mm")));
}

void TMainForm::Timer1Timer()
{
    // Minute resolution, updated every 30 s by Timer1.
    iDate->setText(ClockText(QDateTime::currentDateTime()));
}

// ---- window ----

bool TMainForm::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        // The long part of a hint (after "|"), else the whole hint.
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        // For "Find|Search the list" the status bar shows "Search the list"; for "Find|" the part
        // after the bar is empty, so the whole tip "Find|" is shown.
        const qsizetype bar = tip.indexOf(u'|');
        const QString longPart = bar >= 0 ? tip.mid(bar + 1) : QString();
        iHint->setText(longPart.isEmpty() ? tip : longPart);
        // The event is consumed, so QMainWindow's own status-bar message is not set.
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // EndRequested skips the question.
    if (!EndRequested && !AskYesNo(tr("Вы действительно хотите завершить работу с программой?"))) {
        event->ignore();
        return;
    }
    // From here on a settings file that takes no writes is told when the program's windows are gone
    // (RunUntilMainWindowCloses): a box shown now would be closed at once by the end of the message loop.
    qv::SetRegistryWriteFailureHandler(nullptr);
    // The windows close while the connection is still open: a card gives its instance back (and asks about
    // its unsaved changes) as it closes. A window that stays open (its question answered "Отмена") stops the
    // exit there: the program goes on with the windows not yet closed.
    if (!CloseSubWindows()) {
        // Back to queued warnings, because the program goes on running.
        qv::SetRegistryWriteFailureHandler(tellRegistryWriteFailureLater);
        event->ignore();
        return;
    }
    // Closing the program does not run the disconnect steps.
    MainConn->AfterDisconnect = nullptr;
    // The toolbar layout is saved only when the exit really goes ahead.
    saveBarLayout();
    event->accept();
    emit closed();
}

void TMainForm::saveBarLayout()
{
    qv::Registry registry;
    // The key is created if it does not exist yet.
    registry.openKey(barLayoutKey(), true);
    registry.writeBinaryData(QStringLiteral("Layout"), saveState());
}

void TMainForm::restoreBarLayout()
{
    qv::Registry registry;
    if (registry.openKeyReadOnly(barLayoutKey()) && registry.valueExists(QStringLiteral("Layout")))
        restoreState(registry.readBinaryData(QStringLiteral("Layout")));
    // The toolbar "Объекты" is shown exactly while it has buttons.
    bData->setVisible(!bData->actions().isEmpty());
}
