/*
 * Combines a database object tree, an SQL text editor with its execution toolbar, and tabs for
 * results, messages and connection properties into one widget, with an optional timeout label and
 * OK/Cancel row. The constructor builds the statement, then the controls, then the actions. That
 * order matters because createActions places buttons into the toolbar made by createControls and
 * connects to fmTargetConns made there. m_statement holds the command timeout that Label2 shows.
 * AddMessage writes coloured lines to the log and records in m_lineMap which log blocks point to
 * which SQL line, so a double click can jump back. Result pages are TfmResultSet widgets in
 * pcResult. ActiveResult picks the one that is focused or current, and the save-blob action writes
 * its focused field to a file.
 */
#include "qel_common/sqleditor/tqelsqleditor.h"

#include "platform/core/filereplacement.h"
#include "platform/data/connection/connectionproperties.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/connectionstring.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/codeeditor/tcodeeditcontrol.h"
#include "qel_common/gridactions/view/tdxdbgridautofilter.h"
#include "qel_common/gridactions/view/tdxdbgridautoheight.h"
#include "qel_common/gridactions/view/tdxdbgridautosearch.h"
#include "qel_common/gridactions/view/tdxdbgridautowidth.h"
#include "qel_common/gridactions/view/tdxdbgridfooter.h"
#include "qel_common/gridactions/view/tdxdbgridgroups.h"
#include "qel_common/gridactions/output/tdxdbgridsave.h"
#include "qel_common/gridactions/search/tdxdbgridsearchdlg.h"
#include "qel_common/sqleditor/sqleditoricons.h"
#include "qel_common/sqleditor/tfmresultset.h"
#include "qel_common/sqleditor/tfmtargetconns.h"
#include "qel_common/sqleditor/tresultdataset.h"
#include "qel_common/sqleditor/tsqlobjecttree.h"
#include "qel_common/sqleditor/tsqlsession.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/uihelpers.h"
#include "qel_common/util/econverterror.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QCoreApplication>

using namespace qv::data;

QString TQELSQLEditor::MainLabel()
{
    return QCoreApplication::translate("tqelsqleditor", "<Основная>");
}

namespace {

// The caption also serves as the tooltip. An icon is looked up only when a name is given.
QAction *makeAction(QObject *owner, const QString &name, const QString &caption, const QString &icon)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(name);
    a->setToolTip(caption);
    if (!icon.isEmpty())
        a->setIcon(SqlEditorIcon(icon));
    return a;
}

} // namespace

TQELSQLEditor::TQELSQLEditor(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QELSQLEditor"));
    m_statement = new Query(this);
    m_statement->setObjectName(QStringLiteral("Statement"));
    // Parameter checking on the shared statement is turned off.
    m_statement->setParamCheck(false);
    createControls();
    createActions();
    edSQL->AddTemplate(QStringLiteral("$C"), QStringLiteral("$COPY 'c:\\local','c:\\server'"),
                       QCoreApplication::translate("tqelsqleditor", "Добавить команду копирования файла"));

    // The program's own settings: the database prefix and the directory service of targets.
    const QString ini = TSqlTargets::ProgramIniFileName();
    // The settings file is optional. Targets are fetched only when it names a URL.
    if (QFile::exists(ini)) {
        const TSqlTargets::ProgramSettings settings = TSqlTargets::ReadProgramSettings(ini);
        m_dbPrefix = settings.dbPrefix;
        if (!settings.url.isEmpty())
            FetchTargets(settings.url, settings.user, settings.password);
    }
    // Runs after the possible fetch, so the targets button shows only when targets were loaded.
    updateTargetButton();
    updateActions();
}

TQELSQLEditor::~TQELSQLEditor()
{
    // Result pages let go of their rows before the sessions that read them close.
    clearResults();
    // Result pages go first, then the targets, then the session.
    m_targets.clear();
    m_session.reset();
}

void TQELSQLEditor::createControls()
{
    // OK and Cancel at the bottom.
    pnButtons = new QWidget(this);
    pnButtons->setObjectName(QStringLiteral("pnButtons"));
    btnOK = new QPushButton(QStringLiteral("OK"), pnButtons);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QCoreApplication::translate("tqelsqleditor", "Отмена"), pnButtons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout(pnButtons);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    // OK and Cancel act only when the editor's top-level window is a QDialog; elsewhere they do
    // nothing.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (auto *dialog = qobject_cast<QDialog *>(window()))
            dialog->accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (auto *dialog = qobject_cast<QDialog *>(window()))
            dialog->reject();
    });

    spMain = new QSplitter(Qt::Horizontal, this);
    spMain->setObjectName(QStringLiteral("spMain"));
    spMain->setChildrenCollapsible(false);

    Tree = new TSqlObjectTree(spMain);
    Tree->setObjectName(QStringLiteral("Tree"));
    pmTree = new QMenu(Tree);
    miOpen = pmTree->addAction(QCoreApplication::translate("tqelsqleditor", "Открыть"));
    miEdit = pmTree->addAction(QCoreApplication::translate("tqelsqleditor", "Изменить"));
    pmTree->addSeparator();
    miRefresh = pmTree->addAction(QCoreApplication::translate("tqelsqleditor", "Обновить"));
    connect(Tree, &TSqlObjectTree::menuRequested, this, &TQELSQLEditor::showTreeMenu);
    // Expanding a node lets ExpandNode fill it. A double click opens the object, with any
    // exception handled by GuardedCall.
    connect(Tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { ExpandNode(item); });
    connect(Tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        GuardedCall([&] { OpenNode(item); });
    });
    connect(miOpen, &QAction::triggered, this, [this] {
        // After opening, the statement is run at once if running is enabled and OpenNode left a
        // selection in the editor.
        GuardedCall([&] {
            OpenNode(Tree->currentItem());
            if (aExec->isEnabled() && edSQL->Editor->hasSelectedText())
                aExec->trigger();
        });
    });
    connect(miEdit, &QAction::triggered, this, [this] { GuardedCall([&] { EditNode(Tree->currentItem()); }); });
    connect(miRefresh, &QAction::triggered, this, [this] { GuardedCall([&] { RefreshNode(Tree->currentItem()); }); });

    auto *right = new QWidget(spMain);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);

    pnTop = new QWidget(right);
    pnTop->setObjectName(QStringLiteral("pnTop"));
    Label2 = new QLabel(pnTop);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setToolTip(QCoreApplication::translate("tqelsqleditor", "Двойной щелчок изменяет время на команду"));
    // Label2 is filtered so that a double click edits the timeout; see eventFilter.
    Label2->installEventFilter(this);
    auto *top = new QHBoxLayout(pnTop);
    top->setContentsMargins(4, 2, 4, 2);
    top->addWidget(Label2);
    top->addStretch(1);
    rightLayout->addWidget(pnTop);

    spRight = new QSplitter(Qt::Vertical, right);
    spRight->setObjectName(QStringLiteral("spRight"));
    spRight->setChildrenCollapsible(false);
    rightLayout->addWidget(spRight, 1);

    edSQL = new TQELSQLSynEdit(spRight);
    edSQL->setObjectName(QStringLiteral("edSQL"));
    edSQL->SetRegistryPath(QStringLiteral("Software\\Tarn\\Editors"));
    edSQL->SetShowToolbar(true);
    {
        const QColor face = palette().color(QPalette::Button);
        // The editor paper uses the palette's button colour, both as default and for style -1.
        edSQL->GetHighliter()->setDefaultPaper(face);
        edSQL->GetHighliter()->setPaper(face, -1);
        TQELGutter gutter = edSQL->GetGutter();
        gutter.DigitCount = 3;
        gutter.ShowLineNumbers = true;
        edSQL->SetGutter(gutter);
    }
    // Every text change re-evaluates which run actions are enabled.
    connect(edSQL->Editor, &QsciScintilla::textChanged, this, &TQELSQLEditor::updateActions);

    pnBottom = new QWidget(spRight);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));
    auto *bottom = new QVBoxLayout(pnBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    tbExec = new QToolBar(pnBottom);
    tbExec->setObjectName(QStringLiteral("tbExec"));
    tbExec->setIconSize(QSize(20, 20));
    bottom->addWidget(tbExec);

    pc = new QTabWidget(pnBottom);
    pc->setObjectName(QStringLiteral("pc"));
    pc->setTabPosition(QTabWidget::South);
    tsRes = new QWidget;
    tsRes->setObjectName(QStringLiteral("tsRes"));
    pcResult = new QTabWidget(tsRes);
    pcResult->setObjectName(QStringLiteral("pcResult"));
    pcResult->setTabPosition(QTabWidget::South);
    pcResult->setDocumentMode(true);
    auto *resLayout = new QVBoxLayout(tsRes);
    resLayout->setContentsMargins(0, 0, 0, 0);
    resLayout->addWidget(pcResult);
    tsMsg = new QWidget;
    tsMsg->setObjectName(QStringLiteral("tsMsg"));
    edErr = new QTextEdit(tsMsg);
    edErr->setObjectName(QStringLiteral("edErr"));
    edErr->setReadOnly(true);
    edErr->setLineWrapMode(QTextEdit::NoWrap);
    // The filter goes on the viewport because QTextEdit's mouse events arrive there, not at the
    // edit itself.
    edErr->viewport()->installEventFilter(this);
    auto *msgLayout = new QVBoxLayout(tsMsg);
    msgLayout->setContentsMargins(0, 0, 0, 0);
    msgLayout->addWidget(edErr);
    tsProp = new QWidget;
    tsProp->setObjectName(QStringLiteral("tsProp"));
    mProp = new QPlainTextEdit(tsProp);
    mProp->setObjectName(QStringLiteral("mProp"));
    mProp->setReadOnly(true);
    auto *propLayout = new QVBoxLayout(tsProp);
    propLayout->setContentsMargins(0, 0, 0, 0);
    propLayout->addWidget(mProp);
    pc->addTab(tsRes, QCoreApplication::translate("tqelsqleditor", "Результаты"));
    pc->addTab(tsMsg, QCoreApplication::translate("tqelsqleditor", "Сообщения"));
    pc->addTab(tsProp, QCoreApplication::translate("tqelsqleditor", "Свойства соединения"));
    // Connection properties are read afresh each time their tab is shown.
    connect(pc, &QTabWidget::currentChanged, this, [this](int index) {
        if (pc->widget(index) == tsProp)
            FillProperties();
        updateActions();
    });
    connect(pcResult, &QTabWidget::currentChanged, this, &TQELSQLEditor::updateActions);
    bottom->addWidget(pc, 1);

    spRight->addWidget(edSQL);
    spRight->addWidget(pnBottom);
    spRight->setStretchFactor(0, 3);
    spRight->setStretchFactor(1, 2);

    spMain->addWidget(Tree);
    spMain->addWidget(right);
    spMain->setStretchFactor(1, 1);
    spMain->setSizes({185, 600});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(spMain, 1);
    layout->addWidget(pnButtons);

    // Created here because createActions connects tbTarget to it.
    fmTargetConns = new TfmTargetConns(this);
    updateTimeoutLabel();
}

void TQELSQLEditor::createActions()
{
    aExecOpen = makeAction(this, QStringLiteral("aExecOpen"), QCoreApplication::translate("tqelsqleditor", "Открыть на редактирование"),
                           QStringLiteral("exec-open"));
    aExecOpen->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), QKeySequence(Qt::SHIFT | Qt::Key_F5)});
    aExec = makeAction(this, QStringLiteral("aExec"), QCoreApplication::translate("tqelsqleditor", "Выполнить запрос"), QStringLiteral("exec"));
    aExec->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_E), QKeySequence(Qt::Key_F5)});
    aCheckParam = makeAction(this, QStringLiteral("aCheckParam"), QCoreApplication::translate("tqelsqleditor", "Проверять параметры"),
                             QStringLiteral("check-param"));
    aCheckParam->setCheckable(true);
    aOpenExec = makeAction(this, QStringLiteral("aOpenExec"), QCoreApplication::translate("tqelsqleditor", "Открыть и выполнить"),
                           QStringLiteral("open-exec"));
    aSaveBlob = makeAction(this, QStringLiteral("aSaveBlob"), QCoreApplication::translate("tqelsqleditor", "Сохранить содержимое поля в файл"),
                           QStringLiteral("save-blob"));
    aCancelRun = makeAction(this, QStringLiteral("aCancelRun"), QCoreApplication::translate("tqelsqleditor", "Прервать выполнение"),
                            QStringLiteral("cancel"));
    // Run shortcuts fire only while focus is inside this editor, so two editors in one window do
    // not both react.
    for (QAction *a : {aExecOpen, aExec})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addActions({aExecOpen, aExec});

    tbTarget = new QToolButton(tbExec);
    tbTarget->setObjectName(QStringLiteral("tbTarget"));
    tbTarget->setText(QCoreApplication::translate("tqelsqleditor", "Источники"));
    tbTarget->setToolTip(QCoreApplication::translate("tqelsqleditor", "Выполнять на источниках"));
    tbTarget->setIcon(SqlEditorIcon(QStringLiteral("targets")));
    tbTarget->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(tbTarget, &QToolButton::clicked, fmTargetConns, &TfmTargetConns::ShowWindow);
    tbTargetAction = tbExec->addWidget(tbTarget);
    tbExec->addSeparator();
    tbExec->addAction(aOpenExec);
    tbExec->addSeparator();
    tbExec->addAction(aCheckParam);
    tbExec->addSeparator();
    tbExec->addAction(aExec);
    tbExec->addAction(aExecOpen);
    tbExec->addSeparator();
    aGridSearch = new TdxDBGridSearchDlg(this);
    aGridAutoFilter = new TdxDBGridAutoFilter(this);
    aGridAutoSearch = new TdxDBGridAutoSearch(this);
    aGridGroups = new TdxDBGridGroups(this);
    aGridFooter = new TdxDBGridFooter(this);
    aGridAutoHeight = new TdxDBGridAutoHeight(this);
    aGridAutoWidth = new TdxDBGridAutoWidth(this);
    auto *gridSave = new TdxDBGridSave(this);
    // With saveAll off, the grid save action is configured not to save everything.
    gridSave->setSaveAll(false);
    aGridSave = gridSave;
    const struct {
        QAction *action;
        const char *name;
        const char *icon;
    } gridActions[] = {{aGridSearch, "aGridSearch", "grid-search"},       {aGridAutoFilter, "aGridAutoFilter", "grid-filter"},
                       {aGridAutoSearch, "aGridAutoSearch", "grid-autosearch"}, {aGridGroups, "aGridGroups", "grid-groups"},
                       {aGridFooter, "aGridFooter", "grid-footer"},       {aGridAutoHeight, "aGridAutoHeight", "grid-autoheight"},
                       {aGridAutoWidth, "aGridAutoWidth", "grid-autowidth"}, {aGridSave, "aGridSave", "grid-save"}};
    for (const auto &g : gridActions) {
        g.action->setObjectName(QString::fromLatin1(g.name));
        g.action->setIcon(SqlEditorIcon(QString::fromLatin1(g.icon)));
    }
    tbExec->addAction(aSaveBlob);
    tbExec->addSeparator();
    tbExec->addAction(aGridSearch);
    tbExec->addSeparator();
    tbExec->addAction(aGridAutoFilter);
    tbExec->addAction(aGridAutoSearch);
    tbExec->addSeparator();
    tbExec->addAction(aGridGroups);
    tbExec->addAction(aGridFooter);
    tbExec->addAction(aGridAutoHeight);
    tbExec->addSeparator();
    tbExec->addAction(aGridAutoWidth);
    tbExec->addAction(aGridSave);
    // The cancel button and the elapsed time stand beside the run buttons, where a narrow window still
    // shows them: a button left in the bar's overflow menu could not be reached while the run takes no
    // other input.
    QAction *afterRun = tbExec->actions().value(tbExec->actions().indexOf(aExecOpen) + 1);
    tbExec->insertAction(afterRun, aCancelRun);
    lbRunning = new QLabel(tbExec);
    lbRunning->setObjectName(QStringLiteral("lbRunning"));
    lbRunning->setContentsMargins(6, 0, 6, 0);
    lbRunningAction = tbExec->insertWidget(afterRun, lbRunning);

    connect(aExec, &QAction::triggered, this, [this] { runActionSlot(false); });
    connect(aExecOpen, &QAction::triggered, this, [this] { runActionSlot(true); });
    connect(aOpenExec, &QAction::triggered, this, &TQELSQLEditor::actionOpenExec);
    connect(aSaveBlob, &QAction::triggered, this, &TQELSQLEditor::actionSaveBlob);
    connect(aCancelRun, &QAction::triggered, this, &TQELSQLEditor::CancelRun);
}

void TQELSQLEditor::updateActions()
{
    const bool hasText = !edSQL->Editor->text().isEmpty();
    // Running needs SQL text and no run in progress. aOpenExec needs only the latter.
    aExec->setEnabled(hasText && !m_running);
    aExecOpen->setEnabled(hasText && !m_running);
    aOpenExec->setEnabled(!m_running);
    // The cancel button and elapsed-time label are hidden only once no session is active. While
    // one is, they are left as they are.
    if (!m_activeSession) {
        aCancelRun->setVisible(false);
        lbRunningAction->setVisible(false);
    }

    bool canSave = false;
    if (!m_running && pc->currentWidget() == tsRes) {
        if (TfmResultSet *page = ActiveResult()) {
            const qv::grid::GridColumn *column = page->Grid->focusedColumn();
            const Field *field = column ? column->field() : nullptr;
            // Saving a field needs the Results tab, an open non-empty data set on the active page,
            // and a focused column whose field is not Null.
            canSave = page->DataSet->active() && !page->DataSet->isEmpty() && field && !field->isNull();
        }
    }
    aSaveBlob->setEnabled(canSave);
}

void TQELSQLEditor::updateTimeoutLabel()
{
    Label2->setText(QCoreApplication::translate("tqelsqleditor", "Время на команду: ") + QString::number(StatementTimeout()) + QCoreApplication::translate("tqelsqleditor", " сек."));
}

void TQELSQLEditor::updateTargetButton()
{
    // The targets button shows only when at least one target exists.
    tbTargetAction->setVisible(!m_targets.isEmpty());
}

// ---- properties -----------------------------------------------------------------------------------------

void TQELSQLEditor::SetConnection(Connection *connection)
{
    // Old results and the session go before the connection changes.
    clearResults();
    m_session.reset();
    m_connection = connection;
    m_statement->setConnection(connection);
    // A new connection brings its own command timeout to the statement.
    if (connection)
        m_statement->setCommandTimeout(connection->commandTimeout());
    updateTimeoutLabel();
    Tree->clear();
    THourglass hourglass;
    const struct {
        const char *text;
        int image;
    } roots[] = {{QT_TR_NOOP("Таблицы"), 2}, {QT_TR_NOOP("Представления"), 2}, {QT_TR_NOOP("Процедуры"), 6}, {QT_TR_NOOP("Функции"), 6}};
    for (const auto &r : roots) {
        auto *item = new QTreeWidgetItem(Tree, {tr(r.text)});
        item->setIcon(0, SqlTreeImage(r.image));
    }
}

void TQELSQLEditor::SetCanExecute(bool on)
{
    m_canExecute = on;
    // Without execution, the whole toolbar and tab panel are hidden.
    pnBottom->setVisible(on);
}

bool TQELSQLEditor::GetShowTimeOuts() const
{
    // isHidden reports the panel's own flag, so the answer holds even while the window is not
    // shown.
    return !pnTop->isHidden();
}

void TQELSQLEditor::SetShowTimeOuts(bool on)
{
    pnTop->setVisible(on);
}

bool TQELSQLEditor::GetShowOkCancel() const
{
    return !pnButtons->isHidden();
}

void TQELSQLEditor::SetShowOkCancel(bool on)
{
    pnButtons->setVisible(on);
}

QString TQELSQLEditor::GetText() const
{
    return edSQL->GetText();
}

void TQELSQLEditor::SetText(const QString &text)
{
    edSQL->SetText(text);
}

int TQELSQLEditor::StatementTimeout() const
{
    return m_statement->commandTimeout();
}

void TQELSQLEditor::SetStatementTimeout(int seconds)
{
    m_statement->setCommandTimeout(seconds);
    updateTimeoutLabel();
}

// Cancelling the prompt keeps the timeout. Text that is not an integer throws EConvertError, which
// eventFilter's GuardedCall handles.
void TQELSQLEditor::editTimeout()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QCoreApplication::translate("tqelsqleditor", "Таймаут для команд"),
                                               QCoreApplication::translate("tqelsqleditor", "Введите время в секундах"), QLineEdit::Normal,
                                               QString::number(StatementTimeout()), &ok);
    if (!ok)
        return;
    bool isNumber = false;
    // Surrounding spaces are ignored, so " 30 " gives 30.
    const int seconds = text.trimmed().toInt(&isNumber);
    if (!isNumber)
        throw EConvertError(qv::formatMessage(QCoreApplication::translate("tqelsqleditor", "'%s' не является целым числом"), {text}));
    SetStatementTimeout(seconds);
}

bool TQELSQLEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label2 && event->type() == QEvent::MouseButtonDblClick) {
        GuardedCall([this] { editTimeout(); });
        // The double click is consumed whether or not the timeout changed.
        return true;
    }
    if (watched == edErr->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            // The block under the click is the log line, the same numbering m_lineMap uses.
            const int line = edErr->cursorForPosition(me->position().toPoint()).blockNumber();
            // Only lines tied to SQL jump and consume the click. Others keep the default
            // behaviour, such as word selection.
            if (SourceLineOfMessage(line) > 0) {
                JumpToMessage(line);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the message log ------------------------------------------------------------------------------------

void TQELSQLEditor::ClearMessages()
{
    edErr->clear();
    // The map is cleared with the text because its keys are block numbers of the old log.
    m_lineMap.clear();
}

QStringList TQELSQLEditor::MessageLines() const
{
    // An empty log gives no lines, not one empty string.
    if (edErr->document()->isEmpty())
        return {};
    return edErr->toPlainText().split(u'\n');
}

// Gives the 1-based first line of the editor selection, or 0 when nothing is selected.
int TQELSQLEditor::selectionFirstLine() const
{
    if (!edSQL->Editor->hasSelectedText())
        return 0;
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    edSQL->Editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    return lineFrom + 1;
}

void TQELSQLEditor::AddMessage(const QString &label, const QString &text, int kind)
{
    QColor color = palette().color(QPalette::WindowText);
    int sourceLine = 0;
    if (kind == mkInfo) {
        color = Qt::blue;
    } else if (kind == mkError) {
        color = Qt::red;
        const qsizetype at = text.indexOf(QLatin1String("Line "));
        if (at >= 0) {
            const qsizetype colon = text.indexOf(u':', at + 5);
            if (colon >= 0)
                sourceLine = text.mid(at + 5, colon - at - 5).toInt();
            if (sourceLine >= 1)
                color = QColor(224, 31, 31);
        }
    }
    const QString line = label.isEmpty() ? text : label + QStringLiteral(": ") + text;
    // Quiet mode drops everything but errors. It is checked after the colour and line are worked
    // out.
    if (m_quiet && kind != mkError)
        return;
    if (sourceLine >= 1) {
        const int first = selectionFirstLine();
        if (first > 0)
            sourceLine += first - 1;
    }

    QTextCursor cursor(edErr->document());
    cursor.movePosition(QTextCursor::End);
    const bool empty = edErr->document()->isEmpty();
    // The block the new message will start at: 0 for an empty log, otherwise the block after the
    // last.
    const int firstBlock = empty ? 0 : cursor.blockNumber() + 1;
    QTextCharFormat format;
    format.setForeground(color);
    if (!empty)
        cursor.insertBlock();
    // Carriage returns are removed. Line feeds stay and split the message into several blocks.
    cursor.insertText(QString(line).replace(u'\r', QString()), format);
    if (sourceLine >= 1) {
        // Every block of a multi-line message maps to the same source line, so any of them jumps
        // there.
        for (int b = firstBlock; b <= cursor.blockNumber(); ++b)
            m_lineMap.insert(b, sourceLine);
    }
    // The caret at the start of the new line: the pane shows the lines from their beginning, not scrolled to
    // the end of the longest.
    cursor.movePosition(QTextCursor::StartOfBlock);
    edErr->setTextCursor(cursor);
    edErr->ensureCursorVisible();
    edErr->horizontalScrollBar()->setValue(0);
    // An error brings the Messages tab to the front.
    if (kind == mkError)
        pc->setCurrentWidget(tsMsg);
}

int TQELSQLEditor::SourceLineOfMessage(int logLine) const
{
    return m_lineMap.value(logLine, 0);
}

void TQELSQLEditor::JumpToMessage(int logLine)
{
    const int source = SourceLineOfMessage(logLine);
    if (source < 1)
        return;
    TCodeEditControl *editor = edSQL->Editor;
    // The source line is clamped to the last editor line and turned 0-based, so 12 in a 5-line
    // text selects line index 4.
    const int line = std::min(source, editor->lines()) - 1;
    // The whole line is selected, without its line-break characters.
    editor->setSelection(line, 0, line, editor->text(line).remove(u'\n').remove(u'\r').size());
    editor->ensureLineVisible(line);
    editor->setFocus();
}

// ---- connection properties ------------------------------------------------------------------------------

void TQELSQLEditor::FillProperties()
{
    QStringList lines;
    // Without a connection, the properties pane is emptied.
    if (m_connection)
        for (const auto &[key, value] : qv::data::connectionProperties(*m_connection))
            lines.append(key + QStringLiteral(" = ") + value);
    mProp->setPlainText(lines.join(u'\n'));
}

// ---- results --------------------------------------------------------------------------------------------

void TQELSQLEditor::clearResults()
{
    // removeTab does not delete the page, so each one is deleted after being taken out of the
    // tabs.
    while (pcResult->count() > 0) {
        QWidget *page = pcResult->widget(0);
        pcResult->removeTab(0);
        delete page;
    }
}

int TQELSQLEditor::ResultCount() const
{
    return pcResult->count();
}

TfmResultSet *TQELSQLEditor::ResultPage(int index) const
{
    return qobject_cast<TfmResultSet *>(pcResult->widget(index));
}

TfmResultSet *TQELSQLEditor::ActiveResult() const
{
    // Walks up from the focused widget to a result page owned by pcResult. Without one, the
    // current tab is used.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto *page = qobject_cast<TfmResultSet *>(w)) {
            if (pcResult->indexOf(page) >= 0)
                return page;
        }
    }
    return qobject_cast<TfmResultSet *>(pcResult->currentWidget());
}

void TQELSQLEditor::SaveBlob(const QString &fileName, int offset)
{
    TfmResultSet *page = ActiveResult();
    if (!page)
        return;
    const qv::grid::GridColumn *column = page->Grid->focusedColumn();
    const Field *field = column ? column->field() : nullptr;
    if (!field)
        return;
    QByteArray bytes;
    // Binary fields are written byte for byte. Other fields are written as their text in UTF-8.
    if (isBinaryType(field->dataType()))
        bytes = field->asBytes();
    else
        bytes = field->asString().toUtf8();
    qv::FileReplacement::Options options;
    options.cannotCreate = [&fileName](const QString &reason) {
        return qv::formatMessage(QCoreApplication::translate("tqelsqleditor", "Не удалось создать файл %s: %s"), {fileName, reason});
    };
    options.cannotWrite = [&fileName](const QString &reason) {
        return qv::formatMessage(QCoreApplication::translate("tqelsqleditor", "Не удалось записать файл %s: %s"), {fileName, reason});
    };
    // A negative offset counts as 0. An offset beyond the value's length writes an empty file.
    qv::writeFileWhole(fileName, bytes.mid(std::max(0, offset)), std::move(options));
}

void TQELSQLEditor::actionSaveBlob()
{
    GuardedCall([this] {
        // Enablement is worked out again first. A disabled action returns here, which guarantees
        // the page, column and field used below exist.
        updateActions();
        if (!aSaveBlob->isEnabled())
            return;
        // Holding Ctrl when the action fires asks for a byte offset to skip.
        const bool ctrl = QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
        TfmResultSet *page = ActiveResult();
        const Field *field = page->Grid->focusedColumn()->field();
        QString fileName;
        // A field named "<field>_FileName" in the same row supplies the default file name.
        if (const Field *nameField = page->DataSet->findField(field->fieldName() + QStringLiteral("_FileName")))
            fileName = nameField->asString();
        if (!ExecuteSaveDialog(QCoreApplication::translate("tqelsqleditor", "Сохранение значения"), QCoreApplication::translate("tqelsqleditor", "Все файлы|*.*"), QString(), true,
                               fileName))
            return;
        int offset = 0;
        if (ctrl) {
            bool ok = false;
            const QString text = QInputDialog::getText(this, QCoreApplication::translate("tqelsqleditor", "Сохранение значения"),
                                                       QCoreApplication::translate("tqelsqleditor", "Введите смещение значения"), QLineEdit::Normal,
                                                       QStringLiteral("4"), &ok);
            if (!ok)
                return;
            bool isNumber = false;
            offset = text.trimmed().toInt(&isNumber);
            if (!isNumber)
                throw EConvertError(qv::formatMessage(QCoreApplication::translate("tqelsqleditor", "'%s' не является целым числом"), {text}));
        }
        SaveBlob(fileName, offset);
    });
}
