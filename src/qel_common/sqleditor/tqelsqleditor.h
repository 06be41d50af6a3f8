#pragma once

#include "platform/data/connection/connection.h"
#include "qel_common/sqleditor/tsqltargets.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class TfmResultSet;
class TfmTargetConns;
class TQELSQLSynEdit;
class TSqlObjectTree;
class TSqlSession;

namespace qv::data {
class Connection;
class Query;
} // namespace qv::data

// The interactive SQL console: the object tree of the database on the left, the SQL editor on the right
// and, below it, the execution toolbar with the result pages, the message log and the connection's
// properties.
//
// Running takes the selected text (or the whole text), splits it into batches at "go" lines and runs
// each batch, asking for its parameters first when they are checked. Every rowset of a batch gets a
// result page of its own; the log records rows received and changed, times, server messages and
// errors. Statements run on a session of the editor's own (a connection opened with the connection
// string of Connection) on a worker thread: the window goes on painting, shows the elapsed time, and
// "Прервать выполнение" has the server cancel the statement; meanwhile the rest of the program takes no
// input. With target databases (ConnectionsIni or the directory service), each batch runs on every
// ticked target as well, each on its own session.
class TQELSQLEditor : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString ConnectionsIni READ GetConnectionsIni WRITE SetConnectionsIni)
    Q_PROPERTY(bool CanExecute READ GetCanExecute WRITE SetCanExecute)
    Q_PROPERTY(bool ShowTimeOuts READ GetShowTimeOuts WRITE SetShowTimeOuts)
    Q_PROPERTY(bool ShowOkCancel READ GetShowOkCancel WRITE SetShowOkCancel)
    Q_PROPERTY(QString Text READ GetText WRITE SetText)

public:
    // Kinds of log lines.
    enum MessageKind { mkPlain = 0, mkError = 1, mkInfo = 2 };
    // The label of the main connection's lines when targets exist.
    static QString MainLabel(); // "<Основная>", in the user's language

    explicit TQELSQLEditor(QWidget *parent = nullptr);
    ~TQELSQLEditor() override;

    // ---- properties
    QString GetConnectionsIni() const { return m_connectionsIni; }
    // Releases every target session, loads the targets and groups of the file (none when it does not
    // exist), rebuilds the target window's tree and shows "Источники" exactly when targets exist.
    void SetConnectionsIni(const QString &fileName);
    qv::data::Connection *GetConnection() const { return m_connection; }
    // The connection the editor's session copies and the object tree reads; clears the tree and adds
    // its four empty roots.
    void SetConnection(qv::data::Connection *connection);
    bool GetCanExecute() const { return m_canExecute; }
    void SetCanExecute(bool on);
    bool GetShowTimeOuts() const;
    void SetShowTimeOuts(bool on);
    bool GetShowOkCancel() const;
    void SetShowOkCancel(bool on);
    QString GetText() const;
    void SetText(const QString &text);

    // ---- controls
    QWidget *pnButtons;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QSplitter *spMain;
    TSqlObjectTree *Tree;
    QMenu *pmTree;
    QAction *miOpen;
    QAction *miEdit;
    QAction *miRefresh;
    QSplitter *spRight;
    QWidget *pnTop;
    QLabel *Label2;
    TQELSQLSynEdit *edSQL;
    QWidget *pnBottom;
    QToolBar *tbExec;
    QToolButton *tbTarget;
    QAction *tbTargetAction; // the toolbar's place of "Источники"
    QLabel *lbRunning;
    QAction *lbRunningAction; // the toolbar's place of the elapsed time
    QTabWidget *pc;
    QWidget *tsRes;
    QWidget *tsMsg;
    QWidget *tsProp;
    QTabWidget *pcResult;
    QTextEdit *edErr;
    QPlainTextEdit *mProp;
    TfmTargetConns *fmTargetConns;

    QAction *aExecOpen;
    QAction *aExec;
    QAction *aCheckParam;
    QAction *aOpenExec;
    QAction *aSaveBlob;
    QAction *aCancelRun;
    // The grid actions, working on the result grid that has the focus.
    QAction *aGridSearch;
    QAction *aGridAutoFilter;
    QAction *aGridAutoSearch;
    QAction *aGridGroups;
    QAction *aGridFooter;
    QAction *aGridAutoHeight;
    QAction *aGridAutoWidth;
    // "Сохранить как...": the focused result grid's selected records (or the focused one) to a file.
    QAction *aGridSave;

    // ---- running
    // aExec (plain) and aExecOpen (open for editing): the selection, or the whole text, batch by batch.
    void Execute(bool openForEditing);
    // Runs one batch on the main connection and on the ticked targets.
    void RunBatch(const QString &batch);
    // Runs the statement on a session, its log lines labelled (when the label is not empty): the result
    // pages of a former run go, every rowset gets a page, and rows, times, server messages and errors
    // are logged. False when it failed.
    bool ExecuteOnConnection(const QString &label, TSqlSession &session);
    // Runs the script files in the order of their sorted names, batch by batch at lines "go"; only
    // errors are logged meanwhile.
    void RunFiles(QStringList fileNames);
    bool Running() const { return m_running; }
    // Asks the server to stop the running statement; the run ends after it.
    void CancelRun();
    // The run mode of the last start of any SQL editor of the program.
    static bool LastRunOpenForEditing();
    // The statement object: its text, parameters and time-out.
    qv::data::Query *Statement() const { return m_statement; }
    int StatementTimeout() const;
    void SetStatementTimeout(int seconds);
    // The two paths of the "$COPY" pseudo command's argument; raises "Неверный синтаксис команды
    // $COPY." when there is no comma between them.
    static void ParseCopyArguments(const QString &arguments, QString &clientFile, QString &serverPath);

    // ---- the message log
    void AddMessage(const QString &label, const QString &text, int kind);
    void ClearMessages();
    QStringList MessageLines() const;
    // The source line a log line leads to (from 1); 0 when none.
    int SourceLineOfMessage(int logLine) const;
    // What a double click on the log line does: moves the caret to its source line and selects it.
    void JumpToMessage(int logLine);

    // ---- results
    int ResultCount() const;
    TfmResultSet *ResultPage(int index) const;
    // The page of the grid that has the focus, else the current one; nullptr without pages.
    TfmResultSet *ActiveResult() const;
    // Writes the focused field's value of the active result to the file, from the byte offset on.
    void SaveBlob(const QString &fileName, int offset);

    // ---- object tree
    QTreeWidgetItem *RootNode(int index) const;
    // "Обновить": reloads a root's list (both roots of the pair) or an object's columns, parameters and
    // triggers.
    void RefreshNode(QTreeWidgetItem *node);
    // Loads an object's children when it still holds the placeholder; failures are ignored.
    void ExpandNode(QTreeWidgetItem *node);
    // The double click: inserts the node's statement at the caret.
    void OpenNode(QTreeWidgetItem *node);
    // "Изменить": appends the object's script to the text and selects it.
    void EditNode(QTreeWidgetItem *node);
    // "EXEC name :p, :q output" for a procedure or function node.
    QString BuildExecText(QTreeWidgetItem *routine) const;

    // ---- targets
    TSqlTargets &Targets() { return m_targets; }
    const QString &DBPrefix() const { return m_dbPrefix; }
    void SetDBPrefix(const QString &prefix) { m_dbPrefix = prefix; }
    // Loads the targets of the directory service. A failure is shown in the error box; the targets read
    // until then stay and the tree is built from them.
    void FetchTargets(const QString &url, const QString &user, const QString &password);
    bool IsTargetChecked(int index) const;
    // Fills the connection properties page.
    void FillProperties();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class RunScope;
    class WaitScope;

    void createControls();
    void createActions();
    void updateActions();
    void updateTimeoutLabel();
    void updateTargetButton();
    void editTimeout();
    void showTreeMenu(const QPoint &globalPos);
    void actionOpenExec();
    void actionSaveBlob();
    void runActionSlot(bool openForEditing);
    void clearResults();
    void resetSessions();
    TSqlSession &mainSession();
    std::function<void(qint64)> tick();
    void runOnTargets(const QString &batch);
    void logServerError(const QString &label, const std::exception_ptr &error, const QString &source);
    void loadObjectList(bool tables);
    void loadObjectChildren(QTreeWidgetItem *node);
    QTreeWidgetItem *objectOf(QTreeWidgetItem *node) const;
    void insertAtCaret(const QString &text);
    int selectionFirstLine() const;

    QPointer<qv::data::Connection> m_connection;
    qv::data::Query *m_statement;
    std::unique_ptr<TSqlSession> m_session;
    TSqlSession *m_activeSession = nullptr;
    TSqlTargets m_targets;
    QString m_connectionsIni;
    QString m_dbPrefix;
    bool m_canExecute = true;
    bool m_running = false;
    bool m_quiet = false;
    bool m_stopRun = false;
    QHash<int, int> m_lineMap; // log line (block number) -> source line
};
