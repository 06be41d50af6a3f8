/*
 * Builds a browser frame: a tool bar of five actions over a TQELWebBrowser view, with a status
 * line and a progress bar below. The actions drive the view. The view's page reports back through
 * lambdas to the frame's handlers (StatusTextChange, ProgressChange, TitleChange,
 * CommandStateChange, WindowSetBounds), which update the actions, status line, progress bar and
 * caption. A page's request for a new window makes a nested TfrmWebBrowser in a fresh window,
 * which takes this frame's mode, navigation and closing handlers, and bar visibility.
 */
#include "shell_browser/tfrmwebbrowser.h"

#include "shell_browser/tqelwebbrowser.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The icon comes from the desktop theme, falling back to the style's standard pixmap. Actions
// start disabled until the page reports state. Adding the action to the frame, with a
// widget-with-children context, makes its shortcut work only while focus is inside this frame.
QAction *browserAction(TfrmWebBrowser *frame, const QString &caption, const QString &hint, const QString &theme,
                       QStyle::StandardPixmap fallback, const QKeySequence &shortcut)
{
    auto *action = new QAction(QIcon::fromTheme(theme, frame->style()->standardIcon(fallback)), caption, frame);
    action->setToolTip(hint);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action->setEnabled(false);
    frame->addAction(action);
    return action;
}

} // namespace

TfrmWebBrowser::TfrmWebBrowser(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    CoolBar = new QToolBar(this);
    CoolBar->setIconSize(QSize(24, 24));
    CoolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    CoolBar->setMovable(false);
    aBack = browserAction(this, tr("Назад"), tr("Назад"), QStringLiteral("go-previous"), QStyle::SP_ArrowBack,
                          QKeySequence(Qt::ALT | Qt::Key_Left));
    // Only Back carries a caption; the other buttons show their hint just as a tool tip.
    aForward = browserAction(this, QString(), tr("Вперед"), QStringLiteral("go-next"), QStyle::SP_ArrowForward,
                             QKeySequence(Qt::ALT | Qt::Key_Right));
    aStop = browserAction(this, QString(), tr("Стоп"), QStringLiteral("process-stop"), QStyle::SP_BrowserStop,
                          QKeySequence(Qt::Key_Escape));
    aRefresh = browserAction(this, QString(), tr("Обновить"), QStringLiteral("view-refresh"), QStyle::SP_BrowserReload,
                             QKeySequence(Qt::Key_F5));
    aHome = browserAction(this, QString(), tr("Домой"), QStringLiteral("go-home"), QStyle::SP_DirHomeIcon,
                          QKeySequence(Qt::ALT | Qt::Key_Home));
    CoolBar->addAction(aBack);
    CoolBar->addAction(aForward);
    CoolBar->addSeparator();
    CoolBar->addAction(aStop);
    CoolBar->addAction(aRefresh);
    CoolBar->addAction(aHome);
    for (QAction *action : {aBack, aForward, aStop, aRefresh, aHome}) {
        if (QWidget *button = CoolBar->widgetForAction(action))
            button->setMinimumSize(31, 30);
    }
    layout->addWidget(CoolBar);

    Browser = new TQELWebBrowser(this);
    layout->addWidget(Browser, 1);

    StatusPanel = new QWidget(this);
    auto *status = new QHBoxLayout(StatusPanel);
    status->setContentsMargins(4, 2, 4, 2);
    st = new QLabel(StatusPanel);
    st->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    status->addWidget(st, 1);
    pb = new QProgressBar(StatusPanel);
    pb->setRange(0, 100);
    pb->setFixedWidth(150);
    pb->setTextVisible(false);
    pb->hide();
    status->addWidget(pb);
    layout->addWidget(StatusPanel);

    connect(aBack, &QAction::triggered, Browser, &QWebEngineView::back);
    connect(aForward, &QAction::triggered, Browser, &QWebEngineView::forward);
    connect(aStop, &QAction::triggered, Browser, &QWebEngineView::stop);
    connect(aRefresh, &QAction::triggered, Browser, &QWebEngineView::reload);
    connect(aHome, &QAction::triggered, this, [this] { Navigate(m_home); });

    TQELWebPage *page = Browser->Page();
    // With no OnBeforeNavigate set, the lambda returns false and the navigation goes ahead; a
    // handler returning true cancels it.
    page->BeforeNavigate = [this](const QUrl &url) { return OnBeforeNavigate && OnBeforeNavigate(this, url); };
    page->NewWindow = [this](QWebEnginePage::WebWindowType) { return NewWindow(); };
    connect(page, &QWebEnginePage::linkHovered, this, [this](const QString &url) { StatusTextChange(url); });
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        m_busy = true;
        // A progress maximum of 100 shows the bar at zero; the loadFinished handler passes a
        // maximum of 0 to hide it again.
        ProgressChange(0, 100);
        UpdateActions();
    });
    connect(page, &QWebEnginePage::loadProgress, this, [this](int progress) { ProgressChange(progress, 100); });
    connect(page, &QWebEnginePage::loadFinished, this, [this] {
        m_busy = false;
        ProgressChange(0, 0);
        UpdateActions();
    });
    connect(page, &QWebEnginePage::urlChanged, this, [this] { UpdateActions(); });
    connect(page, &QWebEnginePage::titleChanged, this, &TfrmWebBrowser::TitleChange);
    QAction *back = page->action(QWebEnginePage::Back);
    QAction *forward = page->action(QWebEnginePage::Forward);
    // The engine's own Back and Forward actions are mirrored into the tool bar's, through command
    // codes 2 and 1.
    connect(back, &QAction::changed, this, [this, back] { CommandStateChange(2, back->isEnabled()); });
    connect(forward, &QAction::changed, this, [this, forward] { CommandStateChange(1, forward->isEnabled()); });
    connect(page, &QWebEnginePage::geometryChangeRequested, this,
            [this](const QRect &r) { WindowSetBounds(r.x(), r.y(), r.width(), r.height()); });
    // Closing falls to the form holding the frame only when no OnWindowClosing handler is set.
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this] {
        if (OnWindowClosing)
            OnWindowClosing(this);
        else if (QWidget *form = HoldingForm())
            form->close();
    });
}

TfrmWebBrowser::~TfrmWebBrowser() = default;

void TfrmWebBrowser::SetHome(const QString &Home)
{
    // An unchanged address returns early, so it is not navigated to again.
    if (Home == m_home)
        return;
    m_home = Home;
    UpdateActions();
    // UpdateActions has already run, so aHome is enabled before it is triggered, and the trigger
    // navigates to m_home.
    if (!m_home.isEmpty())
        aHome->trigger();
}

void TfrmWebBrowser::Navigate(const QString &Address)
{
    if (Address.isEmpty())
        return;
    // fromUserInput turns a bare host name into a full URL and a local path into a file URL.
    Browser->setUrl(QUrl::fromUserInput(Address));
}

QWidget *TfrmWebBrowser::HoldingForm() const
{
    // The search starts at the parent, so a frame with no parent gives nullptr and window requests
    // are then ignored.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow *>(w) || w->isWindow())
            return w;
    }
    return nullptr;
}

void TfrmWebBrowser::StatusTextChange(const QString &Text)
{
    st->setText(Text);
}

void TfrmWebBrowser::ProgressChange(int Progress, int ProgressMax)
{
    pb->setVisible(ProgressMax > 0);
    // The value is a percentage: Progress 1 of 3 gives qRound(33.3) = 33. A maximum of 0 or less
    // hides the bar and resets it to 0.
    pb->setValue(ProgressMax > 0 ? int(qRound(double(Progress) * 100.0 / double(ProgressMax))) : 0);
}

void TfrmWebBrowser::TitleChange(const QString &Title)
{
    m_caption = Title;
    setWindowTitle(Title);
    // Only child-window frames retitle their form; a main frame leaves its form's caption to
    // OnCaptionChange.
    if (IsChildWindow) {
        if (QWidget *form = HoldingForm())
            form->setWindowTitle(Title);
    }
    if (OnCaptionChange)
        OnCaptionChange(this);
}

void TfrmWebBrowser::CommandStateChange(int Command, bool Enabled)
{
    if (Command == 1)
        aForward->setEnabled(Enabled);
    else if (Command == 2)
        aBack->setEnabled(Enabled);
}

void TfrmWebBrowser::WindowSetBounds(int Left, int Top, int Width, int Height)
{
    QWidget *form = HoldingForm();
    if (!form)
        return;
    form->move(Left, Top);
    // The page gives the content size, so the visible bars are added: a height of 400 with a
    // 40-pixel tool bar and a 20-pixel status panel gives 460.
    int clientHeight = Height;
    if (!CoolBar->isHidden())
        clientHeight += CoolBar->height();
    if (!StatusPanel->isHidden())
        clientHeight += StatusPanel->height();
    // An MDI window's client is the widget it holds; a top-level form's size is its client size.
    QWidget *client = form;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form); sub && sub->widget())
        client = sub->widget();
    // The form's decorations are the difference between the form and its client, and they are
    // added back so the client ends at the requested size.
    const QSize frame = form->size() - client->size();
    form->resize(QSize(Width, clientHeight) + frame);
}

QWebEnginePage *TfrmWebBrowser::NewWindow()
{
    // Returning nullptr tells the engine the window is refused.
    if (ChildWindowMode == cwmNone)
        return nullptr;
    QWidget *form;
    if (ChildWindowMode == cwmDefault) {
        // The engine has no window of its own: a plain top-level browser window of ours. It belongs to
        // this frame and goes with it: its frame answers the page through this frame's handlers, which
        // may call the window that holds this frame.
        form = new QWidget(this, Qt::Window);
    } else {
        // These windows are tool windows that keep a title bar, a system menu, and maximise and
        // close buttons; cwmStayOnTop also keeps them above the program.
        Qt::WindowFlags flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
        if (ChildWindowMode == cwmStayOnTop)
            flags |= Qt::WindowStaysOnTopHint;
        form = new QWidget(this, flags);
    }
    // Closing the window deletes the form together with the child frame inside it.
    form->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *child = new TfrmWebBrowser(form);
    layout->addWidget(child);
    child->IsChildWindow = true;
    // The child takes this frame's mode, so windows it opens in turn behave the same way;
    // OnCaptionChange is not passed on.
    child->ChildWindowMode = ChildWindowMode;
    child->OnBeforeNavigate = OnBeforeNavigate;
    child->OnWindowClosing = OnWindowClosing;
    child->CoolBar->setHidden(CoolBar->isHidden());
    child->StatusPanel->setHidden(StatusPanel->isHidden());
    form->resize(640, 480);
    form->show();
    // The engine loads the new window's content into this page.
    return child->Browser->page();
}

void TfrmWebBrowser::UpdateActions()
{
    // Stop is enabled only while a load runs, Refresh once the view has an address, and Home once
    // a home address is set.
    aStop->setEnabled(m_busy);
    aRefresh->setEnabled(!Browser->url().isEmpty());
    aHome->setEnabled(!m_home.isEmpty());
}
