// TQELSQLEditor: running batches on the editor's session and on the targets, script files, "$COPY",
// and the targets' lists.

#include "qel_common/sqleditor/tqelsqleditor.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/connectionstring.h"
#include "platform/data/connection/procedurecall.h"
#include "platform/data/datasets/query.h"
#include "platform/data/connection/servererror.h"
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/data/adoutils.h"
#include "qel_common/data/basetype.h"
#include "platform/net/httpblocking.h"
#include "qel_common/sqleditor/sqleditoricons.h"
#include "qel_common/sqleditor/tfmparams.h"
#include "qel_common/sqleditor/tfmresultset.h"
#include "qel_common/sqleditor/tfmtargetconns.h"
#include "qel_common/sqleditor/tsqlsession.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/util/utils.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QWindow>

#include <QCoreApplication>
#include <algorithm>
#include <memory>
#include <new>

using namespace qv::data;

namespace {

// Runs SQL from the editor or from script files one batch at a time, on the editor's own session
// or on each ticked target, and reports rows, counts, timings and server messages. Execute and
// RunFiles split the text at "go" lines and pass each batch to RunBatch. RunBatch fills in
// parameters and calls ExecuteOnConnection for the main session, or runOnTargets for the target
// list. RunScope marks the whole run, and WaitScope covers each wait for the server, where
// InputBlocker lets through only presses on the cancel button. CancelRun sets m_stopRun, and every
// loop checks it after each batch or target. The query runs as a job on the session and writes
// into shared output, which is read back only if the session did not give up.
bool s_openForEditing = false;

// "0,015": whole milliseconds as seconds, with the user's decimal separator.
QString secondsText(qint64 ms)
{
    // The 'g' format with 12 significant digits drops trailing zeros, so 1500 ms gives "1,5" in a
    // locale with a decimal comma, and 0 ms gives "0".
    return QLocale().toString(static_cast<double>(ms) / 1000.0, 'g', 12);
}

// Formats both failed statements and informational server messages. Callers pass 0 as the native
// error, and info messages pass 0 as the number too.
QString errorLine(const QString &description, qint64 number, const QString &state, const QString &source,
                  qint64 native)
{
    return u'[' + description + QStringLiteral("; Error Number: ") + QString::number(number) +
           QStringLiteral("; SQL State: ") + state + QStringLiteral("; Source: ") + source +
           QStringLiteral("; Native Error: ") + QString::number(native) + u']';
}

// A connection string that fails to parse yields an empty source instead of stopping the run; the
// value only fills the Source field of logged lines.
QString providerOf(const QString &connectionString)
{
    try {
        return ConnectionString::parse(connectionString).value(u"Provider");
    } catch (const qv::Exception &) {
        return QString();
    }
}

// Hours are not padded, minutes and seconds are padded to two digits, and the leftover
// milliseconds are dropped: 3725000 ms gives s = 3725, which shows as "1:02:05".
QString elapsedText(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// While a run waits for the server, the program takes no input but the press of the cancel button:
// the window paints and shows the time, and nothing can start another statement or close the window.
class InputBlocker : public QObject {
public:
    // Installed on the application, so it sees every object's events before their targets; removed
    // again when the blocker is destroyed. If the button is deleted meanwhile, the QPointer turns
    // null and every press is blocked.
    explicit InputBlocker(QWidget *allowed) : m_allowed(allowed) { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A press passes only on the button itself, or on its top-level window at a point
            // inside the button.
            return !allows(watched, event);
        case QEvent::MouseButtonRelease:
            // A release starts nothing by itself: the window passes it on to the widget that took the
            // press (which is the button, or none), and that widget's own event is filtered again here.
            return !(allows(watched, event) || isAllowedWindow(watched));
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            // Keys, shortcuts, the wheel, drags and touches are swallowed everywhere, the cancel
            // button included, so it can be pressed only with the mouse.
            return true;
        case QEvent::Close:
            // Closing any top-level window is refused, so the window cannot be destroyed by the
            // user during the wait; close events of child widgets pass.
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    // The window system hands a press to the top-level window first, which passes it on to the widget
    // under the mouse: the press is let through there when it lies on the button.
    bool isAllowedWindow(QObject *watched) const
    {
        // Compares with the QWindow behind the button's top-level widget, since that is the object
        // the window system's press arrives at.
        return m_allowed && watched->isWindowType() && watched == m_allowed->window()->windowHandle();
    }
    bool allows(QObject *watched, QEvent *event) const
    {
        if (!m_allowed)
            return false;
        if (watched == m_allowed.data())
            return true;
        // A hidden or disabled button takes no press, even when the point lies on it.
        if (!isAllowedWindow(watched) || !m_allowed->isVisible() || !m_allowed->isEnabled())
            return false;
        // The cast holds because allows is reached only for press, double-click and release
        // events. The position is in the window's coordinates, so it is mapped into the button's
        // own coordinates before the rect test.
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        return m_allowed->rect().contains(m_allowed->mapFrom(m_allowed->window(), at));
    }

    QPointer<QWidget> m_allowed;
};

} // namespace

// The state of a run: the running flag and the actions that follow it. Touches the editor only while
// it exists: the editor may be destroyed while a statement runs, and the run then unwinds through here.
class TQELSQLEditor::RunScope {
public:
    // Clearing m_stopRun here keeps a cancel from an earlier run from stopping this one at its
    // first batch.
    explicit RunScope(TQELSQLEditor *editor) : m_editor(editor)
    {
        editor->m_running = true;
        editor->m_stopRun = false;
        editor->updateActions();
    }
    ~RunScope()
    {
        // The QPointer is null if the editor was destroyed during the run, and then nothing is
        // touched.
        if (m_editor) {
            m_editor->m_running = false;
            m_editor->m_activeSession = nullptr;
            m_editor->updateActions();
        }
    }
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;

private:
    QPointer<TQELSQLEditor> m_editor;
};

// While the editor waits for a session: the busy cursor, the elapsed time with the cancel button, and no
// input for the rest of the program.
class TQELSQLEditor::WaitScope {
public:
    // Setting m_activeSession is what lets CancelRun reach the session being waited on. The label
    // starts again from "0:00:00", and tick() keeps it current.
    WaitScope(TQELSQLEditor *editor, TSqlSession *session) : m_editor(editor)
    {
        QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        editor->m_activeSession = session;
        editor->lbRunning->setText(QCoreApplication::translate("tqelsqleditorrun", "Выполняется: ") + elapsedText(0));
        editor->lbRunningAction->setVisible(true);
        editor->aCancelRun->setVisible(true);
        editor->aCancelRun->setEnabled(true);
        // widgetForAction returns null if the cancel action has no button in tbExec; the blocker
        // then lets no press through at all.
        m_blocker = std::make_unique<InputBlocker>(editor->tbExec->widgetForAction(editor->aCancelRun));
    }
    ~WaitScope()
    {
        // The blocker goes first so input flows again. The override cursor is application-wide and
        // is restored even when the editor no longer exists.
        m_blocker.reset();
        QApplication::restoreOverrideCursor();
        if (m_editor) {
            m_editor->m_activeSession = nullptr;
            m_editor->lbRunningAction->setVisible(false);
            m_editor->aCancelRun->setVisible(false);
        }
    }
    WaitScope(const WaitScope &) = delete;
    WaitScope &operator=(const WaitScope &) = delete;

private:
    QPointer<TQELSQLEditor> m_editor;
    std::unique_ptr<InputBlocker> m_blocker;
};

bool TQELSQLEditor::LastRunOpenForEditing()
{
    return s_openForEditing;
}

void TQELSQLEditor::runActionSlot(bool openForEditing)
{
    try {
        // Abandoned means the editor was destroyed while it waited, so nothing after the call may
        // touch it.
        GuardedCall([&] { Execute(openForEditing); });
    } catch (const TSqlSession::Abandoned &) {
        // The editor is gone.
    }
}

void TQELSQLEditor::CancelRun()
{
    // Outside a run there is no loop to stop and no session to cancel.
    if (!m_running)
        return;
    // m_stopRun ends the batch and target loops after the current step; the cancel itself reaches
    // only the session being waited on at this moment.
    m_stopRun = true;
    if (m_activeSession)
        m_activeSession->cancel();
}

std::function<void(qint64)> TQELSQLEditor::tick()
{
    // Captures this. Each call rewrites the running label from a count of milliseconds: 65000
    // shows "0:01:05".
    return [this](qint64 ms) { lbRunning->setText(QCoreApplication::translate("tqelsqleditorrun", "Выполняется: ") + elapsedText(ms)); };
}

TSqlSession &TQELSQLEditor::mainSession()
{
    if (!m_connection)
        throw qv::Exception(QCoreApplication::translate("tqelsqleditorrun", "Не задано соединение с базой данных"));
    // The session is created on first use and replaced when the connection string has changed, so
    // a switch of connection takes effect at the next batch.
    if (!m_session || m_session->connectionString() != m_connection->connectionString())
        m_session = std::make_unique<TSqlSession>(m_connection->connectionString());
    return *m_session;
}

void TQELSQLEditor::Execute(bool openForEditing)
{
    // A second run cannot start while one is going, nor while executing is disabled.
    if (!m_canExecute || m_running)
        return;
    // Stored before the batches run, because ExecuteOnConnection reads it for every connection and
    // LastRunOpenForEditing reports it afterwards.
    s_openForEditing = openForEditing;
    RunScope scope(this);
    ClearMessages();
    m_statement->close();
    m_statement->setParamCheck(aCheckParam->isChecked());
    // Only the selection runs when there is one; otherwise the whole text runs.
    const QString script = edSQL->Editor->hasSelectedText() ? edSQL->Editor->selectedText() : GetText();
    for (const QString &batch : SplitScriptAtGo(script)) {
        RunBatch(batch);
        // Stops after the first batch during which a cancel was requested; later batches are not
        // sent.
        if (m_stopRun)
            break;
    }
}

void TQELSQLEditor::RunBatch(const QString &batch)
{
    m_statement->setParamCheck(aCheckParam->isChecked());
    m_statement->setSqlText(batch);
    // With checking off, parameters left from the previous batch are dropped so they are not bound
    // again.
    if (!m_statement->paramCheck())
        m_statement->parameters().clear();
    // A blank batch still updates the statement text but is not sent anywhere.
    if (IsBlankText(batch))
        return;
    SetParamTypesFromNames(*m_statement);
    // If EditQueryParams returns false, only this batch is skipped; Execute goes on to the next
    // one unless m_stopRun is set.
    if (!EditQueryParams(*m_statement))
        return;
    // With no targets loaded, the batch runs on the main session under an empty label. Otherwise
    // the main connection runs only if it is ticked in the target tree.
    if (m_targets.isEmpty())
        ExecuteOnConnection(QString(), mainSession());
    else
        runOnTargets(batch);
}

void TQELSQLEditor::runOnTargets(const QString &batch)
{
    // The per-connection prefix replacement rewrites m_statement, so the original batch is put
    // back on every exit, thrown ones included.
    struct RestoreText {
        QPointer<Query> statement;
        QString text;
        ~RestoreText()
        {
            if (statement)
                statement->setSqlText(text);
        }
    } restore{m_statement, batch};

    if (IsTargetChecked(TfmTargetConns::MainConnection)) {
        TSqlSession &main = mainSession();
        // The database name is known only on an open connection, so the main session is opened
        // under its own wait before the prefix is replaced.
        if (!m_dbPrefix.isEmpty()) {
            WaitScope wait(this, &main);
            main.open(tick());
            m_statement->setSqlText(
                TSqlTargets::ReplacePrefix(batch, m_dbPrefix, TSqlTargets::DatabaseStem(main.connection().defaultDatabase())));
        }
        ExecuteOnConnection(MainLabel(), main);
        // A cancel during the main connection skips every target.
        if (m_stopRun)
            return;
    }
    for (int i = 0; i < m_targets.count(); ++i) {
        if (!IsTargetChecked(i))
            continue;
        const QString name = m_targets.name(i);
        // An opened session is kept in m_targets, so later batches reuse it instead of connecting
        // again.
        if (!m_targets.session(i)) {
            // A target that cannot be connected is logged and tried again with the next batch.
            auto session = std::make_unique<TSqlSession>(m_targets.connectionString(i));
            QString error;
            try {
                WaitScope wait(this, session.get());
                session->open(tick());
            } catch (const TSqlSession::Abandoned &) {
                // Abandoned must unwind the whole run, so it passes the handlers that turn other
                // failures into a logged message.
                throw;
            } catch (const qv::Exception &e) {
                error = e.message();
            } catch (const std::exception &e) {
                error = QString::fromLocal8Bit(e.what());
            }
            if (!error.isNull()) {
                // A target the user stopped waiting for is given up, and the run ends with it.
                if (session->cancelRequested())
                    error = QCoreApplication::translate("tqelsqleditorrun", "Выполнение прервано пользователем");
                AddMessage(QString(), name + QStringLiteral(": ") + error, mkError);
                // After a cancel, CancelRun has already set m_stopRun, so the run ends here; any
                // other failure moves on to the next target.
                if (m_stopRun)
                    return;
                continue;
            }
            // Only a session that opened is stored; a failed one is destroyed when this block
            // ends.
            m_targets.setSession(i, std::move(session));
        }
        TSqlSession &session = *m_targets.session(i);
        // Each target gets the prefix replaced with the stem of its own default database, always
        // starting from the original batch.
        if (!m_dbPrefix.isEmpty())
            m_statement->setSqlText(TSqlTargets::ReplacePrefix(
                batch, m_dbPrefix, TSqlTargets::DatabaseStem(session.connection().defaultDatabase())));
        ExecuteOnConnection(name, session);
        if (m_stopRun)
            return;
    }
}

// Splits "client,server" into the two paths. For `'C:\a,b.txt', '/x'`, the quoted branch reads
// C:\a,b.txt up to the closing quote, finds the comma after the spaces and uses that comma. For
// `a.txt,/x`, the text splits at the first comma.
void TQELSQLEditor::ParseCopyArguments(const QString &arguments, QString &clientFile, QString &serverPath)
{
    const QString text = arguments.trimmed();
    qsizetype comma = -1;
    if (text.startsWith(u'\'')) {
        // A quoted client path may hold commas (and doubled apostrophes).
        qsizetype i = 1;
        QString path;
        bool closed = false;
        while (i < text.size()) {
            if (text.at(i) == u'\'') {
                if (i + 1 < text.size() && text.at(i + 1) == u'\'') {
                    path += u'\'';
                    i += 2;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            path += text.at(i++);
        }
        while (closed && i < text.size() && text.at(i).isSpace())
            ++i;
        if (closed && i < text.size() && text.at(i) == u',') {
            comma = i;
            clientFile = path;
        }
    }
    // This fallback runs when there was no quote, or when the quoted path was not closed or not
    // followed by a comma. It strips only the outer quotes of the client path.
    if (comma < 0) {
        comma = text.indexOf(u',');
        if (comma < 0)
            throw qv::Exception(QCoreApplication::translate("tqelsqleditorrun", "Неверный синтаксис команды $COPY."));
        clientFile = text.left(comma).trimmed();
        if (clientFile.size() >= 2 && clientFile.startsWith(u'\'') && clientFile.endsWith(u'\''))
            clientFile = clientFile.mid(1, clientFile.size() - 2);
    }
    serverPath = text.mid(comma + 1).trimmed();
    // A quoted server path loses its outer quotes and has doubled apostrophes collapsed: 'it''s'
    // gives it's. An unquoted path is kept as written.
    if (serverPath.size() >= 2 && serverPath.startsWith(u'\'') && serverPath.endsWith(u'\''))
        serverPath = serverPath.mid(1, serverPath.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

void TQELSQLEditor::logServerError(const QString &label, const std::exception_ptr &error, const QString &source)
{
    try {
        // Rethrowing the stored exception lets the handlers below pick the message by type, tried
        // in the order written.
        std::rethrow_exception(error);
    } catch (const ServerError &e) {
        // The server's own text is preferred, with the generic message used when the server text
        // is empty. The native error is always logged as 0.
        const QString description = e.serverText().isEmpty() ? e.message() : e.serverText();
        AddMessage(label, errorLine(description, static_cast<qint32>(e.errorCode()), e.sqlState(), source, 0), mkError);
    } catch (const qv::data::SilentAbort &) {
    } catch (const qv::Exception &e) {
        AddMessage(label, e.message(), mkError);
    } catch (const std::bad_alloc &) {
        // The rows read so far are freed with the failed run; the editor goes on.
        AddMessage(label, QCoreApplication::translate("tqelsqleditorrun", "Недостаточно памяти для результата запроса"),
                   mkError);
    } catch (const std::exception &e) {
        AddMessage(label, QString::fromLocal8Bit(e.what()), mkError);
    }
}

// Returns true when nothing failed. It returns false without doing anything when executing is
// disabled, and also after a logged failure.
bool TQELSQLEditor::ExecuteOnConnection(const QString &label, TSqlSession &session)
{
    if (!m_canExecute)
        return false;
    clearResults();
    QElapsedTimer start;
    start.start();
    const QString text = m_statement->sqlText();
    const QString trimmed = text.trimmed();
    // Taken once, so every result page of this connection follows the same choice.
    const bool openForEditing = s_openForEditing;
    const QString source = providerOf(session.connectionString());

    struct Output {
        std::vector<DriverResult> results;
        QList<ServerMessage> messages;
    } out;
    std::exception_ptr failure;
    bool runJob = true;

    // "$COPY 'client file','server path'" copies a client file to the database server.
    const bool copy = trimmed.size() > 5 && trimmed.left(5).toUpper() == QLatin1String("$COPY") && trimmed.at(5).isSpace();
    QString clientFile, serverPath;
    if (copy) {
        try {
            ParseCopyArguments(trimmed.mid(5), clientFile, serverPath);
            // The file is checked before anything is sent. A parse or missing-file error is logged
            // and the job is skipped, but the cancel check and the action update below still run.
            if (!QFileInfo(clientFile).isFile())
                throw qv::Exception(qv::formatMessage(QCoreApplication::translate("tqelsqleditorrun", "Файл не найден: %s"), {clientFile}));
        } catch (const qv::Exception &e) {
            AddMessage(label, e.message(), mkError);
            runJob = false;
        }
    }

    if (runJob) {
        const Parameters params = m_statement->parameters();
        const bool paramCheck = m_statement->paramCheck();
        const int timeout = m_statement->commandTimeout();
        // The job holds copies of what it reads and writes into a place of its own: a session that gives
        // up a server that stopped answering leaves the job running after this run ended.
        const auto written = std::make_shared<Output>();
        // Captures by value only, so the job never reaches into the editor or into m_statement.
        auto job = [written, copy, clientFile, serverPath, text, params, paramCheck, timeout](Connection &c) {
            Output &out = *written;
            // Server info messages collect in the shared output. Detach clears the handler on
            // every exit of the job, exceptions included, so the connection stops writing into
            // this output.
            c.OnInfoMessage = [written](Connection *, const ServerMessage &m) { written->messages.append(m); };
            struct Detach {
                Connection &c;
                ~Detach() { c.OnInfoMessage = nullptr; }
            } detach{c};
            if (copy) {
                CopyFileToServer(clientFile, serverPath, &c);
                return;
            }
            // Text that parses as a procedure call is rebuilt by the connection's dialect with the
            // parameter values; original keeps the text as typed.
            if (const auto call = ProcedureCall::parse(text)) {
                SqlStatement st = c.dialect().procedureStatement(*call, params);
                st.original = text;
                out.results = c.run(st, timeout);
                return;
            }
            // Without parameter checking, the whole text is sent as one statement.
            if (!paramCheck) {
                out.results = c.run(SqlStatement::plain(text), timeout);
                return;
            }
            // The Command splits the text into statements with the given values; they run in order
            // and all their results are collected.
            Command cmd;
            cmd.setParamCheck(false);
            cmd.setCommandText(text);
            cmd.parameters() = params;
            for (const SqlStatement &st : cmd.statements()) {
                for (DriverResult &r : c.run(st, timeout))
                    out.results.push_back(std::move(r));
            }
        };
        try {
            WaitScope wait(this, &session);
            session.run(job, tick());
        } catch (const TSqlSession::Abandoned &) {
            throw;
        } catch (...) {
            // Any other failure is kept and logged only after the server messages that came before
            // it.
            failure = std::current_exception();
        }
        // After giving up, the job may still be writing into written, so nothing is taken from it
        // and the output stays empty.
        if (!session.gaveUp())
            out = std::move(*written);
    }

    for (const ServerMessage &m : out.messages)
        AddMessage(label, errorLine(m.text, 0, m.sqlState, source, 0), mkInfo);

    if (!failure) {
        try {
            const auto &results = out.results;
            const bool firstRows = !results.empty() && results.front().rows;
            // Results [update of 3 rows, select of 10 rows] take the else branch: "Изменено 3",
            // then one page captioned "2", then "Получено 10". A single update takes this branch
            // and shows only the count and the time. rowsAffected -1 shows no count.
            if (!firstRows && results.size() <= 1) {
                const qint64 affected = results.empty() ? -1 : results.front().rowsAffected;
                pc->setCurrentWidget(tsMsg);
                if (affected >= 0)
                    AddMessage(label, QCoreApplication::translate("tqelsqleditorrun", "Изменено ") + QString::number(affected) + QCoreApplication::translate("tqelsqleditorrun", " записей"),
                               mkPlain);
                AddMessage(label,
                           QCoreApplication::translate("tqelsqleditorrun", "Команда выполнена за ") + secondsText(start.elapsed()) + QCoreApplication::translate("tqelsqleditorrun", " секунд(у)"),
                           mkPlain);
            } else {
                AddMessage(label, secondsText(start.elapsed()) + QCoreApplication::translate("tqelsqleditorrun", " секунд(а) на команду"), mkPlain);
                int pages = 0;
                for (std::size_t i = 0; i < results.size(); ++i) {
                    const DriverResult &r = results[i];
                    if (!r.rows) {
                        if (r.rowsAffected >= 0)
                            AddMessage(label,
                                       QCoreApplication::translate("tqelsqleditorrun", "Изменено ") + QString::number(r.rowsAffected) + QCoreApplication::translate("tqelsqleditorrun", " записей"),
                                       mkPlain);
                        continue;
                    }
                    ++pages;
                    // Only the first page with rows can be editable, and only in an
                    // open-for-editing run; its caption gets a '*'.
                    const bool editable = openForEditing && pages == 1;
                    auto *page = new TfmResultSet(pcResult);
                    page->setObjectName(QStringLiteral("ResultSet") + QString::number(i + 1));
                    // Captions use the result's index rather than the page count, so they can skip
                    // numbers where a result had no rows.
                    QString caption = QString::number(i + 1);
                    if (editable)
                        caption += u'*';
                    pcResult->addTab(page, SqlTreeImage(10), caption);
                    try {
                        page->Bind(Recordset(r.rows), text, editable ? &session.connection() : nullptr);
                    } catch (const qv::Exception &) {
                        // Rows that cannot be traced to a table show read-only.
                        page->Bind(Recordset(r.rows), text, nullptr);
                    }
                    AddMessage(label,
                               QCoreApplication::translate("tqelsqleditorrun", "Получено ") + QString::number(r.rows->size()) + QCoreApplication::translate("tqelsqleditorrun", " записей"),
                               mkPlain);
                }
                // The timer started before the job, so this second time also includes building the
                // pages.
                AddMessage(label, secondsText(start.elapsed()) + QCoreApplication::translate("tqelsqleditorrun", " секунд(а) на построение данных"), mkPlain);
                pc->setCurrentWidget(tsRes);
            }
        } catch (const qv::Exception &) {
            // A failure while building pages is logged like a server error; the pages already
            // added stay.
            failure = std::current_exception();
        }
    }

    if (failure)
        logServerError(label, failure, source);
    if (failure && copy) {
        // A failed copy still reports its time, as every command without rows does.
        pc->setCurrentWidget(tsMsg);
        AddMessage(label, QCoreApplication::translate("tqelsqleditorrun", "Команда выполнена за ") + secondsText(start.elapsed()) + QCoreApplication::translate("tqelsqleditorrun", " секунд(у)"),
                   mkPlain);
    }
    // A cancel request is reported even if the statement finished. cancelError tells when the
    // cancel itself failed, and m_stopRun ends the callers' loops after this connection.
    if (session.cancelRequested()) {
        AddMessage(label, QCoreApplication::translate("tqelsqleditorrun", "Выполнение прервано пользователем"), mkError);
        const QString cancelError = session.cancelError();
        if (!cancelError.isEmpty())
            AddMessage(label, QCoreApplication::translate("tqelsqleditorrun", "Не удалось прервать выполнение: ") + cancelError, mkError);
        m_stopRun = true;
    }
    updateActions();
    return !failure;
}

// ---- script files ---------------------------------------------------------------------------------------

void TQELSQLEditor::actionOpenExec()
{
    // Several files can be chosen at once; closing the dialog with none runs nothing.
    const QStringList files = QFileDialog::getOpenFileNames(this, QCoreApplication::translate("tqelsqleditorrun", "Выбор файла"), QString(),
                                                            QCoreApplication::translate("tqelsqleditorrun", "Скрипты (*.sql);;Все файлы (*)"));
    if (files.isEmpty())
        return;
    try {
        GuardedCall([&] { RunFiles(files); });
    } catch (const TSqlSession::Abandoned &) {
    }
}

void TQELSQLEditor::RunFiles(QStringList fileNames)
{
    // The list is taken by value so it can be sorted in place.
    if (!m_canExecute || m_running)
        return;
    // Runs from files never open pages for editing.
    s_openForEditing = false;
    ClearMessages();
    RunScope scope(this);
    struct Quiet {
        QPointer<TQELSQLEditor> editor;
        ~Quiet()
        {
            if (editor)
                editor->m_quiet = false;
        }
    } quiet{this};
    m_quiet = true;
    m_statement->setParamCheck(aCheckParam->isChecked());

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sorts by locale rules with case ignored, so "b.sql" comes before "C.sql". Each file's
    // batches end with the file; a batch never spans two files.
    std::sort(fileNames.begin(), fileNames.end(), [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    for (const QString &fileName : std::as_const(fileNames)) {
        const QString content = ReadTextFile(fileName);
        QStringList lines = content.split(u'\n');
        // The empty piece after a final newline is dropped, and a '\r' is chopped from each line
        // below, so CRLF files split the same way.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        QString batch;
        for (QString line : std::as_const(lines)) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            // A line that reads "go", ignoring case and surrounding spaces, ends the batch and is
            // not part of it.
            if (line.trimmed().toLower() == QLatin1String("go")) {
                RunBatch(batch);
                batch.clear();
            } else {
                // Each line is prefixed with a newline, so "select 1\ngo\n" gives the batch
                // "\nselect 1".
                batch += u'\n' + line;
            }
            // Checked after every line; in practice a cancel can only land while a batch runs at a
            // "go" line.
            if (m_stopRun)
                return;
        }
        // Text after the last "go" runs too; a remainder of only empty lines is non-empty here and
        // is dropped by RunBatch as blank.
        if (!batch.isEmpty())
            RunBatch(batch);
        if (m_stopRun)
            return;
    }
}

// ---- targets --------------------------------------------------------------------------------------------

void TQELSQLEditor::SetConnectionsIni(const QString &fileName)
{
    m_connectionsIni = fileName;
    clearResults();
    // Cleared before loading, so a file that does not load leaves an empty list with an empty
    // tree.
    m_targets.clear();
    if (m_targets.loadIni(fileName))
        fmTargetConns->BuildTree(m_targets);
    else
        fmTargetConns->ClearTree();
    updateTargetButton();
}

void TQELSQLEditor::FetchTargets(const QString &url, const QString &user, const QString &password)
{
    try {
        // Blocks until the answer arrives. If the download throws, the sessions and groups held so
        // far are kept as they were.
        const QByteArray answer = qv::HttpGetBlocking(QUrl(url), user, password);
        clearResults();
        m_targets.releaseSessions();
        m_targets.clearGroups();
        // If reading the answer throws, the groups are already cleared and the list keeps only
        // what was read before the error.
        m_targets.loadDirectory(answer);
    } catch (const qv::Exception &e) {
        ShowError(e.message());
    }
    // Built also after a failure, from what was read: otherwise not even the main connection would
    // count as ticked and no batch would run anywhere.
    fmTargetConns->BuildTree(m_targets);
    updateTargetButton();
}

bool TQELSQLEditor::IsTargetChecked(int index) const
{
    // index is a target's position or TfmTargetConns::MainConnection; the tick state lives only in
    // the tree.
    return fmTargetConns->IsTargetChecked(index);
}
