#pragma once

#include "platform/data/connection/connection.h"

#include <QList>
#include <QMainWindow>

#include <functional>
#include <memory>

class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class TAvailaleLanguages;
class TDatabaseMenu;
class TImageList;
class TMainActions;
class TExceptionManager;
class TQELConnectDialog;
class TWindowList;

namespace qv::data {
class Query;
class ServerError;
} // namespace qv::data

// The main window: the MDI frame that owns the program's only database connection MainConn, connects
// through the login dialog, builds its menu and the toolbar "Объекты" from the database after every
// connect (TDatabaseMenu), opens the windows marked to start automatically, watches every command on the
// connection (time-out, rollback after a time-out) and tears everything down when the connection
// closes. The windows it opens own their work; the main window only hands them its actions.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    qv::data::Connection *MainConn;
    TQELConnectDialog *ConnectDialog;
    // 16 x 16 pictures: the built-in ones first (BuiltInImage), then the icon library's while connected.
    TImageList *Images;
    TMainActions *Actions;
    QMdiArea *MdiArea;
    // "Открыте формы": the windows opened from the menu.
    TWindowList *iWindows;
    TDatabaseMenu *DatabaseMenu;
    qv::data::Query *spMenu;
    qv::data::Query *spIcon;

    // The menus of the main-menu bar at design time, the language submenu, and the edit and data menus
    // that are on no bar.
    QMenu *mConnection;
    QMenu *mWindow;
    QMenu *mLocal;
    QMenu *mHelp;
    QMenu *iLanguages;
    QMenu *mEdit;
    QMenu *mData;
    // The bars; bData is the toolbar "Объекты".
    QToolBar *bConnection;
    QToolBar *bEdit;
    QToolBar *bDataSet;
    QToolBar *bData;
    QToolBar *bWindow;
    QToolBar *bHelp;
    // Status items.
    QToolButton *iDatabase;
    QToolButton *iUser;
    QLabel *iDate;
    QLabel *iHint;
    // Refreshes the clock every 30 seconds.
    QTimer *Timer1;
    // The error-report manager; its handler of unhandled exceptions is replaced by the window's own, its
    // options stay reachable from "Отчеты об ошибках...".
    TExceptionManager *ExceptionManager1;

    // Closes the MDI windows, as leaving the program and the change of user do: first the windows that ask
    // before closing, then the others, each group from the last opened to the first. The first window that
    // stays open (its question answered "Отмена", a save that failed) stops it: false, and every window
    // not closed yet stays as it was.
    bool CloseSubWindows();
    // Closes MainConn, empties its connection string and runs the login dialog.
    void Reconnect();
    // After MainConn found its server connection lost (and closed as on a disconnect): asks whether to
    // connect again, naming the windows whose edits the loss dropped, and, on yes, runs the login dialog.
    // One loss asks once: a loss told while the question is pending or shown asks nothing more, and a
    // question whose connection is back by the time it comes is not asked.
    void OfferReconnect();
    // Gives a text control the standard edit popup; other controls and nullptr are left alone.
    void AttachEditPopup(QWidget *Control);
    // Fills "Выбрать язык" with the interface languages; the current one disabled.
    void BuildLanguageMenu();
    // The database menu, toolbar and pictures in and out (TDatabaseMenu).
    void BuildMenus(QList<QAction *> *AutoStartList);
    void FreeMenus();
    // Shows the current time in the status bar.
    void Timer1Timer();
    // The clock text of a moment: "dd mmm. yyyy (ddd) hh:nn" with Russian month and day abbreviations.
    static QString ClockText(const QDateTime &moment);

    // The events of MainConn.
    void MainConnBeforeConnect();
    void MainConnAfterConnect();
    void MainConnAfterDisconnect();
    void MainConnWillExecute(qv::data::Connection::ExecuteInfo &info);
    void MainConnExecuteComplete(const qv::data::ServerError *error);

    // Opens the SQL console on MainConn (set by the program, see JoinProgramParts); aWindow is enabled
    // while MainConn is connected and a console is set.
    std::function<void(qv::data::Connection &)> SqlConsole;
    // The access code of the hidden SQL console: the setting "SQLConsoleCode" under
    // "Software\Quorvane\2.0\Application", "MARGOLEX" when it is not set.
    static QString ConsoleAccessCode();
    // Asks for the console's access code and opens the console when the text equals it exactly.
    void aWindowExecute();
    // Asks for the access code (the password prompt); false when cancelled.
    std::function<bool(QString &)> AskConsoleCode;

    // Starts the program again (after a change of language); by default a new process of the program
    // with the same arguments.
    std::function<void()> RestartProgram;
    // What a click on a language does: selects it, asks whether to restart and, on OK, closes the main
    // window and, once it closed, starts the program again.
    void LanguageClick(int index);
    // Asks the restart question (OK and Cancel); true for OK.
    std::function<bool(const QString &)> ConfirmRestart;

    // The list of interface languages, made on first use.
    TAvailaleLanguages &Languages();

    // Set when the system asked the program to end (SIGTERM): closing does not ask whether to leave.
    bool EndRequested = false;

signals:
    // Sent when the window has agreed to close (the program ends with it).
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Writes a line of the data module's debug log, if there is a data module; a log that cannot be
    // written is passed over.
    static void writeDebugLog(const QString &name, const QString &message);
    void createMenusAndBars();
    void createStatusBar();
    void connectActions();
    // ExceptionManager1 with its design-time values, active, its options loaded (tmainformexceptions.cpp).
    void createExceptionManager();
    void setDisconnectedStatus();
    void tileSubWindows(bool horizontal);
    void arrangeIcons();
    void updateWindowActions();
    void saveBarLayout();
    void restoreBarLayout();

    std::unique_ptr<TAvailaleLanguages> m_languages;
    bool m_rollingBack = false;
    // A question "Подключиться снова?" is queued or shown.
    bool m_reconnectOffered = false;
    // The unsaved edits of the windows that the disconnects since the last connect found
    // (TfmMDIOwner::UnsavedEdits).
    QStringList m_unsavedAtDisconnect;
};

// The program's main window; nullptr before it is created and after it is gone.
extern TMainForm *MainForm;
