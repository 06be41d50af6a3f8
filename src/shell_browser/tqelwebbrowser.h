#pragma once

#include <QElapsedTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

class QWebEngineProfile;

// The page of the browser control: it asks its host before every navigation, hands window requests of
// scripts to the host, and never shows a dialog for a script error (console messages go to the debug
// log in debug mode). An "id:" address (a card of the program) is followed only when the user or the
// program started it: a link of the main frame clicked just after a click or a key of the user's in the
// view, or an address the program loads in the main frame; one that a script, a frame or a redirect asks
// for is refused without a word.
class TQELWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit TQELWebPage(QObject *parent = nullptr);

    // Asked before the page goes to an address; true cancels the navigation.
    std::function<bool(const QUrl &url)> BeforeNavigate;
    // The page of a window a script opens; nullptr refuses the window.
    std::function<QWebEnginePage *(WebWindowType type)> NewWindow;

    // A click or a key of the user's in the view that shows the page.
    void NoteUserInput() { m_userInput.start(); }
    // How many "id:" navigations were refused as not started by the user.
    static int RefusedIdNavigations();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    QElapsedTimer m_userInput;
};

// The browser control: a web view over a TQELWebPage of the program's browser profile.
class TQELWebBrowser : public QWebEngineView {
    Q_OBJECT
public:
    explicit TQELWebBrowser(QWidget *parent = nullptr);

    TQELWebPage *Page() const { return m_page; }

    // The program's profile: kept in memory only, unknown address schemes refused (no desktop program
    // is ever started by a link), "id:" answered by the program itself.
    static QWebEngineProfile *Profile();
    // How many "id:" requests reached the profile's own handler (each is refused there).
    static int IdSchemeRequests();

protected:
    // Notes the user's clicks and keys on the view and on the engine's widgets inside it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TQELWebPage *m_page;
};

// Registers the "id" scheme with the engine and prepares it; called before the engine's first object is
// made (before the application object exists, or in a program that sets Qt::AA_ShareOpenGLContexts
// before it, later). The engine's sandbox stays as the environment has it.
void PrepareBrowserEngine();
