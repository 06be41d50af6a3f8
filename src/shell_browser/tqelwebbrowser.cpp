#include "shell_browser/tqelwebbrowser.h"

#include "shell/datamodule/tdm.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

// A plain array: PrepareBrowserEngine may run before the library's own static objects are made.
constexpr char kIdScheme[] = "id";
int g_idSchemeRequests = 0;
int g_refusedIdNavigations = 0;
// How long after a click or a key of the user's a link may still open a card.
constexpr qint64 kUserNavigationMs = 1500;

// "id:" addresses are the program's: a page's navigation to one is caught before it happens; anything
// else that asks for one (an image, a frame the navigation check let through) is refused here, so the
// engine never hands such an address to the desktop.
class TIdSchemeHandler final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        ++g_idSchemeRequests;
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};

} // namespace

void PrepareBrowserEngine()
{
    if (!QWebEngineUrlScheme::schemeByName(QByteArray(kIdScheme)).name().isEmpty())
        return;
    QWebEngineUrlScheme scheme{QByteArray(kIdScheme)};
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // No flags: pages from anywhere (the information space's server, files) may link to it.
    QWebEngineUrlScheme::registerScheme(scheme);
    // The engine shares OpenGL contexts with the program's windows; the attribute counts only before
    // the application object exists (a program that loads the engine later sets it itself).
    if (QCoreApplication::instance() == nullptr)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QWebEngineProfile *TQELWebBrowser::Profile()
{
    static QWebEngineProfile *profile = [] {
        auto *p = new QWebEngineProfile(QCoreApplication::instance());
        p->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        // A page opened from a file reads no other file (nor anything remote): it could show or send
        // away whatever the user may read.
        p->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        p->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        p->installUrlSchemeHandler(QByteArray(kIdScheme), new TIdSchemeHandler(p));
        return p;
    }();
    return profile;
}

int TQELWebBrowser::IdSchemeRequests()
{
    return g_idSchemeRequests;
}

TQELWebPage::TQELWebPage(QObject *parent) : QWebEnginePage(TQELWebBrowser::Profile(), parent)
{
}

int TQELWebPage::RefusedIdNavigations()
{
    return g_refusedIdNavigations;
}

bool TQELWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (url.scheme().compare(QLatin1String(kIdScheme), Qt::CaseInsensitive) == 0) {
        // A typed address is one the program loads into the view itself: a page cannot start a navigation
        // of that type. A clicked link may also come from a script, so it counts only just after the
        // user's click or key.
        const bool userStarted = isMainFrame && (type == NavigationTypeTyped ||
                                                 (type == NavigationTypeLinkClicked && m_userInput.isValid() &&
                                                  m_userInput.elapsed() <= kUserNavigationMs));
        if (!userStarted) {
            ++g_refusedIdNavigations;
            return false;
        }
        m_userInput.invalidate();
    }
    if (BeforeNavigate && BeforeNavigate(url))
        return false;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

QWebEnginePage *TQELWebPage::createWindow(WebWindowType type)
{
    return NewWindow ? NewWindow(type) : nullptr;
}

void TQELWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                           int lineNumber, const QString &sourceID)
{
    // Script errors never show a dialog; in debug mode every console message is kept in the debug log.
    if (!dm || !dm->IsDebugMode())
        return;
    static const char *const levels[] = {"info", "warning", "error"};
    const int at = qBound(0, int(level), 2);
    try {
        dm->WriteDebugLog(QStringLiteral("Browser"), QStringLiteral("%1 %2:%3: %4")
                                                         .arg(QLatin1String(levels[at]), sourceID)
                                                         .arg(lineNumber)
                                                         .arg(message));
    } catch (const std::exception &) {
        // A debug log that cannot be written must not break the page.
    }
}

TQELWebBrowser::TQELWebBrowser(QWidget *parent) : QWebEngineView(parent), m_page(new TQELWebPage(this))
{
    setPage(m_page);
    installEventFilter(this);
    for (QObject *child : children())
        child->installEventFilter(this);
}

bool TQELWebBrowser::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The engine's widget that takes the input comes when the page is first shown.
        if (watched == this)
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        m_page->NoteUserInput();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            m_page->NoteUserInput();
        break;
    }
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}
