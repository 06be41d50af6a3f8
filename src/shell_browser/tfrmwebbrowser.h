#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QProgressBar;
class QToolBar;
class QUrl;
class QWebEnginePage;
class TQELWebBrowser;

// What happens when a page opens a new window.
enum TChildWindowMode {
    cwmDefault,   // a browser window of its own, closed with the frame that opened it
    cwmNone,      // the window is refused
    cwmStayOnTop, // a tool window over the program, holding a browser frame
    cwmNormal,    // the same without staying on top
};

// A web browser frame: the browser control under a tool bar (back, forward, stop, refresh, home) with a
// status line and a progress bar under it. The control's notifications drive the actions, the status
// line, the progress bar and the caption; a page's requests to place or close its window apply to the
// form that holds the frame.
class TfrmWebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit TfrmWebBrowser(QWidget *parent = nullptr);
    ~TfrmWebBrowser() override;

    TQELWebBrowser *Browser;
    QToolBar *CoolBar;
    QWidget *StatusPanel;
    QLabel *st;
    QProgressBar *pb;
    QAction *aBack;
    QAction *aForward;
    QAction *aStop;
    QAction *aRefresh;
    QAction *aHome;

    TChildWindowMode ChildWindowMode = cwmDefault;
    // True for the frames made for a page's new window.
    bool IsChildWindow = false;
    // After the page's title changed (the frame's caption follows it).
    std::function<void(TfrmWebBrowser *Sender)> OnCaptionChange;
    // Before the page goes to an address; true cancels the navigation.
    std::function<bool(TfrmWebBrowser *Sender, const QUrl &Url)> OnBeforeNavigate;
    // A page asked to close its window.
    std::function<void(TfrmWebBrowser *Sender)> OnWindowClosing;

    QString Home() const { return m_home; }
    // A new, non-empty home address is navigated to at once.
    void SetHome(const QString &Home);
    QString Caption() const { return m_caption; }
    void Navigate(const QString &Address);
    // The form that holds the frame: the nearest MDI window or top-level window around it.
    QWidget *HoldingForm() const;

    // The control's notifications (public for the tests that play the engine's part).
    void StatusTextChange(const QString &Text);
    void ProgressChange(int Progress, int ProgressMax);
    void TitleChange(const QString &Title);
    // Command 1 is forward, 2 back; others are ignored.
    void CommandStateChange(int Command, bool Enabled);
    void WindowSetBounds(int Left, int Top, int Width, int Height);

private:
    QWebEnginePage *NewWindow();
    void UpdateActions();

    QString m_home;
    QString m_caption;
    bool m_busy = false;
};
