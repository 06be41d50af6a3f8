/*
 * Builds the editor frame: a toolbar over a splitter that holds the editing control and a hidden
 * template list. Each action is tied to a handler and, through the control's key binding table, to
 * the user command ecUserFirst plus the action's index in m_actions. A key on the control raises
 * userCommand; onUserCommand maps it back to ExecuteCommand, which refreshes the action states
 * through UpdateActions before triggering the action. Text changes reach DoChange except while
 * LoadFiles fills the editor. Settings are read once by Loaded and written once by StoreSettings,
 * both under the registry path plus the runtime class name, while language subclasses supply the
 * highlighter, the file separator and extra settings.
 */
#include "qel_common/codeeditor/tqelsynedit.h"

#include "platform/core/exception.h"
#include "platform/registry/registry.h"
#include "qel_common/ui/commandicons.h"
#include "qel_common/codeeditor/codetextfile.h"
#include "qel_common/codeeditor/tcodeprint.h"
#include "qel_common/codeeditor/tfmseprop.h"
#include "qel_common/codeeditor/tpagesetupdlg.h"
#include "qel_common/codeeditor/treplacedialog.h"
#include "qel_common/codeeditor/ttestprintpreviewdlg.h"
#include "qel_common/ui/withfinally.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/uihelpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <QCoreApplication>

namespace {

// Runs the change on the editor even while it is read-only (programmatic texts always arrive).
template <typename F>
void writable(TCodeEditControl *editor, F &&change)
{
    // The read-only state is put back after the change, so a read-only frame stays read-only even
    // though SetText and LoadFiles write into it.
    const bool readOnly = editor->isReadOnly();
    editor->setReadOnly(false);
    change();
    editor->setReadOnly(readOnly);
}

// "\r\n" pairs are replaced before lone "\r", so "a\r\nb\rc" becomes "a\nb\nc"; in the other order
// each "\r\n" would become two breaks.
QString normalizeBreaks(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

// The constructor is protected: language subclasses construct the frame and then call
// InitHighlighter. The creator may change the default registry path before the deferred Loaded
// reads it.
TQELSynEdit::TQELSynEdit(QWidget *parent)
    : QWidget(parent)
    , m_registryPath(QStringLiteral("Software\\Tarn\\Editors"))
{
    ToolBar = new QToolBar(this);
    ToolBar->setIconSize(QSize(24, 24));
    ToolBar->setFloatable(false);
    ToolBar->setMovable(false);

    // The control, the list and the splitter start without parents and become children when they
    // are added to the splitter and the layout below.
    Editor = new TCodeEditControl;
    Editor->setObjectName(QStringLiteral("Editor"));
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    Editor->setFont(font);
    // These are the starting options; LoadSettings may later overwrite the user-visible ones from
    // the registry.
    Editor->SetOptions(TCodeEditControl::eoAutoIndent | TCodeEditControl::eoDragDropEditing |
                       TCodeEditControl::eoGroupUndo | TCodeEditControl::eoRightMouseMovesCursor |
                       TCodeEditControl::eoScrollHintFollows | TCodeEditControl::eoScrollPastEol |
                       TCodeEditControl::eoShowScrollHint | TCodeEditControl::eoSmartTabDelete |
                       TCodeEditControl::eoSmartTabs | TCodeEditControl::eoTabsToSpaces |
                       TCodeEditControl::eoTrimTrailingSpaces);
    TQELGutter gutter;
    gutter.ShowLineNumbers = true;
    gutter.Font = QFont(QStringLiteral("Terminal"), 8);
    gutter.Font.setStyleHint(QFont::TypeWriter);
    Editor->SetGutter(gutter);

    // The list has a fixed width and stays hidden until SetComplShown. Mouse tracking on the
    // viewport lets the event filter see moves without a pressed button, so the hint timer can
    // start.
    lbCompl = new QListWidget;
    lbCompl->setObjectName(QStringLiteral("lbCompl"));
    lbCompl->setFixedWidth(86);
    lbCompl->hide();
    lbCompl->viewport()->setMouseTracking(true);
    lbCompl->viewport()->installEventFilter(this);

    Splitter = new QSplitter(Qt::Horizontal);
    Splitter->addWidget(Editor);
    Splitter->addWidget(lbCompl);
    // All extra width goes to the editor while the list keeps its fixed width; because children
    // cannot collapse, the splitter handle cannot hide either pane.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    Splitter->setChildrenCollapsible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Splitter, 1);

    // The single-shot timer is restarted by every mouse move over the list, so onHintTimer fires
    // only after the pointer has rested for the tooltip delay.
    HintTimer = new QTimer(this);
    HintTimer->setSingleShot(true);
    connect(HintTimer, &QTimer::timeout, this, &TQELSynEdit::onHintTimer);

    EditPrint = new TCodePrint(this);

    // createActions must come before the binding loop below, which reads m_actions and
    // m_shortcuts, and before createToolBar, which uses the action fields.
    createActions();
    createToolBar();

    // The action shortcuts reach the actions only where the control has no binding of its own.
    for (int i = 0; i < m_actions.size(); ++i) {
        if (m_shortcuts[i].isEmpty())
            continue;
        // toCombined folds the key and its modifiers into one int, the form that CommandOfKey and
        // AddKeystroke take.
        const int key = m_shortcuts[i][0].toCombined();
        if (Editor->CommandOfKey(key) == 0)
            Editor->AddKeystroke(key, TCodeEditControl::ecUserFirst + i);
    }
    // Ctrl+J is bound without any check to the completion command, which onUserCommand handles
    // before any action lookup.
    Editor->AddKeystroke((Qt::CTRL | Qt::Key_J).toCombined(), TCodeEditControl::ecAutoCompletion);

    QFont hf(QStringLiteral("Arial"), 10);
    hf.setStyleHint(QFont::SansSerif);
    QFont small = hf;
    small.setPointSize(6);
    EditPrint->Header.DefaultFont = hf;
    EditPrint->Footer.DefaultFont = hf;
    // The texts carry $-delimited fields such as $PAGENUM$ and $TITLE$ for the print component.
    // The date and time text uses the 6-point font.
    EditPrint->Header.Add(QCoreApplication::translate("tqelsynedit", "Страница: $PAGENUM$ из $PAGECOUNT$"), hf, THeaderFooterAlign::hfaRight, 1);
    EditPrint->Header.Add(QStringLiteral("$TITLE$"), hf, THeaderFooterAlign::hfaLeft, 2);
    EditPrint->Header.Add(QCoreApplication::translate("tqelsynedit", "Текущая дата: $DATE$. Текущее время: $TIME$"), small,
                          THeaderFooterAlign::hfaRight, 2);
    EditPrint->Footer.Add(QStringLiteral("$PAGENUM$/$PAGECOUNT$"), hf, THeaderFooterAlign::hfaRight, 1);
    EditPrint->Header.FrameTypes = ftBox | ftShaded;
    EditPrint->Footer.FrameTypes = ftLine;
    // PreparePrint binds the editor again and copies the title and tab width before each print or
    // preview.
    EditPrint->SetEditor(Editor);

    // The context menu uses the same action objects, so the states set by UpdateActions apply
    // there as well.
    Editor->SetContextActions({aUndo, aRedo, nullptr, aCut, aCopy, aPaste});
    // A change of text, selection, application focus or clipboard refreshes the actions, so cut,
    // copy, paste, undo and the focus-dependent actions follow them.
    connect(Editor, &QsciScintilla::textChanged, this, &TQELSynEdit::onTextChanged);
    connect(Editor, &QsciScintilla::selectionChanged, this, &TQELSynEdit::UpdateActions);
    connect(Editor, &TCodeEditControl::userCommand, this, &TQELSynEdit::onUserCommand);
    connect(Editor, &TCodeEditControl::commandProcessed, this,
            [this](int command, QChar ch) { CommandProcessed(command, ch); });
    connect(qApp, &QApplication::focusChanged, this, &TQELSynEdit::UpdateActions);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TQELSynEdit::UpdateActions);
    // A double-clicked row inserts its template unless the editor is read-only. Focus goes back to
    // the editor so the focus-dependent actions stay enabled.
    connect(lbCompl, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        if (!Editor->isReadOnly())
            m_templates.ExecuteTemplate(Editor, lbCompl->row(item));
        Editor->setFocus();
    });

    UpdateActions();
    // Settings are read once the creator has set the frame up.
    QTimer::singleShot(0, this, &TQELSynEdit::Loaded);
}

TQELSynEdit::~TQELSynEdit()
{
    // The children still to be destroyed lose the focus; nothing may reach this half-destroyed frame.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QApplication::clipboard(), nullptr, this, nullptr);
    Editor->disconnect(this);
    // Here virtual calls reach only this class, so a subclass SaveSettings override is not called;
    // that is why m_className was saved in Loaded.
    StoreSettings();
}

// The frame owns each action. The action and its shortcut are appended at the same index, and that
// index fixes its user command ecUserFirst + index.
QAction *TQELSynEdit::addAction(QAction *&field, const QString &caption, const QKeySequence &shortcut,
                                void (TQELSynEdit::*handler)())
{
    field = new QAction(caption, this);
    field->setToolTip(caption);
    if (!shortcut.isEmpty()) {
        // Shown in menus; the key itself reaches the action through the control's binding table.
        field->setShortcut(shortcut);
        // WidgetShortcut limits Qt's own shortcut handling to the widget the action is added to,
        // instead of the whole window; the key works in the editor through the binding table.
        field->setShortcutContext(Qt::WidgetShortcut);
        field->setToolTip(caption + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) + QLatin1Char(')'));
    }
    connect(field, &QAction::triggered, this, handler);
    m_actions.append(field);
    m_shortcuts.append(shortcut);
    return field;
}

void TQELSynEdit::createActions()
{
    // The order of these calls sets each action's index and command number; inserting or moving
    // one shifts the commands of all that follow. Only the shortcuts given here are bound by the
    // constructor.
    addAction(aShow, QCoreApplication::translate("tqelsynedit", "Показывать специальные символы"), {}, &TQELSynEdit::actionShow);
    aShow->setCheckable(true);
    aShow->setIcon(CommandIcon(QStringLiteral("format-show-special")));
    addAction(aOpen, QCoreApplication::translate("tqelsynedit", "Загрузить..."), QKeySequence(Qt::CTRL | Qt::Key_O), &TQELSynEdit::actionOpen);
    aOpen->setIcon(CommandIcon(QStringLiteral("document-open")));
    addAction(aSave, QCoreApplication::translate("tqelsynedit", "Сохранить в файл..."), QKeySequence(Qt::CTRL | Qt::Key_S), &TQELSynEdit::actionSave);
    aSave->setIcon(CommandIcon(QStringLiteral("document-save")));
    addAction(SearchFind1, QCoreApplication::translate("tqelsynedit", "Поиск"), QKeySequence(Qt::CTRL | Qt::Key_F), &TQELSynEdit::actionFind);
    SearchFind1->setIcon(CommandIcon(QStringLiteral("edit-find")));
    addAction(SearchFindNext1, QCoreApplication::translate("tqelsynedit", "Найти далее"), QKeySequence(Qt::Key_F3), &TQELSynEdit::actionFindNext);
    SearchFindNext1->setIcon(CommandIcon(QStringLiteral("edit-find-next")));
    addAction(aReplace, QCoreApplication::translate("tqelsynedit", "Заменить"), QKeySequence(Qt::CTRL | Qt::Key_H), &TQELSynEdit::actionReplace);
    aReplace->setIcon(CommandIcon(QStringLiteral("edit-find-replace")));
    addAction(aCut, QCoreApplication::translate("tqelsynedit", "Вырезать"), {}, &TQELSynEdit::actionCut);
    aCut->setIcon(CommandIcon(QStringLiteral("edit-cut")));
    addAction(aCopy, QCoreApplication::translate("tqelsynedit", "Копировать"), {}, &TQELSynEdit::actionCopy);
    aCopy->setIcon(CommandIcon(QStringLiteral("edit-copy")));
    addAction(aPaste, QCoreApplication::translate("tqelsynedit", "Вставить"), {}, &TQELSynEdit::actionPaste);
    aPaste->setIcon(CommandIcon(QStringLiteral("edit-paste")));
    addAction(aUndo, QCoreApplication::translate("tqelsynedit", "Отменить"), QKeySequence(Qt::CTRL | Qt::Key_Z), &TQELSynEdit::actionUndo);
    aUndo->setIcon(CommandIcon(QStringLiteral("edit-undo")));
    addAction(aRedo, QCoreApplication::translate("tqelsynedit", "Повторить"), QKeySequence(Qt::CTRL | Qt::Key_R), &TQELSynEdit::actionRedo);
    aRedo->setIcon(CommandIcon(QStringLiteral("edit-redo")));
    addAction(aPrint, QCoreApplication::translate("tqelsynedit", "Печать"), {}, &TQELSynEdit::actionPrint);
    aPrint->setIcon(CommandIcon(QStringLiteral("document-print")));
    addAction(aPageSetup, QCoreApplication::translate("tqelsynedit", "Параметры страницы"), {}, &TQELSynEdit::actionPageSetup);
    aPageSetup->setIcon(CommandIcon(QStringLiteral("document-page-setup")));
    addAction(aPreview, QCoreApplication::translate("tqelsynedit", "Предварительный просмотр"), {}, &TQELSynEdit::actionPreview);
    aPreview->setIcon(CommandIcon(QStringLiteral("document-print-preview")));
    addAction(aFull, QCoreApplication::translate("tqelsynedit", "На весь экран"), {}, &TQELSynEdit::actionFull);
    aFull->setIcon(CommandIcon(QStringLiteral("view-fullscreen")));
    addAction(aParse, QCoreApplication::translate("tqelsynedit", "Проверить синтаксис"), QKeySequence(Qt::CTRL | Qt::Key_F5), &TQELSynEdit::actionParse);
    aParse->setIcon(CommandIcon(QStringLiteral("tools-check-spelling")));
    addAction(aCompl, QCoreApplication::translate("tqelsynedit", "Список автоподстоновки"), {}, &TQELSynEdit::actionCompl);
    aCompl->setCheckable(true);
    aCompl->setIcon(CommandIcon(QStringLiteral("view-list-text")));
    addAction(aShortCuts, QCoreApplication::translate("tqelsynedit", "Горячие клавиши"), QKeySequence(Qt::Key_F1), &TQELSynEdit::actionShortCuts);
    addAction(aProp, QCoreApplication::translate("tqelsynedit", "Параметры"), {}, &TQELSynEdit::actionProp);
    aProp->setToolTip(QCoreApplication::translate("tqelsynedit", "Параметры ..."));
    aProp->setIcon(CommandIcon(QStringLiteral("preferences-system")));
}

void TQELSynEdit::createToolBar()
{
    // A separator goes before every group but the first. aShortCuts is in no group, so it is
    // reachable through its F1 binding, not the toolbar.
    const QList<QList<QAction *>> groups = {{aOpen, aSave, aParse},        {aPrint, aPageSetup, aPreview},
                                            {aCut, aCopy, aPaste},         {SearchFind1, SearchFindNext1, aReplace},
                                            {aUndo, aRedo},                {aShow, aCompl, aProp},
                                            {aFull}};
    for (int g = 0; g < groups.size(); ++g) {
        if (g > 0)
            ToolBar->addSeparator();
        for (QAction *action : groups[g])
            ToolBar->addAction(action);
    }
    // Toolbar buttons never take the focus from the editor: the actions depend on it.
    for (QAction *action : std::as_const(m_actions))
        if (QWidget *button = ToolBar->widgetForAction(action))
            button->setFocusPolicy(Qt::NoFocus);
}

void TQELSynEdit::InitHighlighter()
{
    // GetHighlighterClass is pure virtual, so this must run from the subclass constructor; from
    // the base constructor there is no override to reach.
    const THighlighterClass cls = GetHighlighterClass();
    m_defaultFilter = cls.DefaultFilter;
    m_highlighter = cls.Create(this);
    m_highlighter->setObjectName(QStringLiteral("Highliter"));
    // Every style in the editor's font, keeping the style's weight and slant.
    const QFont base = Editor->font();
    m_highlighter->setDefaultFont(base);
    // Every style number is scanned. Styles without a description are unused by the lexer and
    // skipped. For example, a bold keyword style stays bold but takes the editor's family and
    // size.
    for (int style = 0; style <= QsciScintillaBase::STYLE_MAX; ++style) {
        if (m_highlighter->description(style).isEmpty())
            continue;
        const QFont own = m_highlighter->font(style);
        QFont font = base;
        font.setBold(own.bold());
        font.setItalic(own.italic());
        font.setUnderline(own.underline());
        m_highlighter->setFont(font, style);
    }
    Editor->setLexer(m_highlighter);
    Editor->SetGutter(Editor->GetGutter());
    // Printed text uses the same base font as the screen.
    EditPrint->Font = base;
}

bool TQELSynEdit::GetShowToolbar() const
{
    // isHidden reflects the toolbar's own setting even while the frame itself is not shown, where
    // isVisible would be false.
    return !ToolBar->isHidden();
}

void TQELSynEdit::SetShowToolbar(bool show)
{
    ToolBar->setVisible(show);
}

bool TQELSynEdit::GetReadOnly() const
{
    return Editor->isReadOnly();
}

void TQELSynEdit::SetReadOnly(bool readOnly)
{
    Editor->setReadOnly(readOnly);
    // Editing actions are hidden rather than disabled. ExecuteCommand also refuses hidden actions,
    // so their keys do nothing in a read-only frame.
    for (QAction *action : {aOpen, aReplace, aCut, aPaste, aUndo, aRedo})
        action->setVisible(!readOnly);
    UpdateActions();
}

QString TQELSynEdit::GetText() const
{
    // The control's text has no break after its last line, so it is already the text without the
    // trailing break that a list of lines would end with.
    return Editor->text();
}

void TQELSynEdit::SetText(const QString &text)
{
    // Read as lines: a break at the end does not start another line.
    QString normalized = normalizeBreaks(text);
    // Only one trailing break is dropped: "a\nb\n" gives "a\nb", while "a\n\n" gives "a\n", which
    // keeps an empty last line.
    if (normalized.endsWith(QLatin1Char('\n')))
        normalized.chop(1);
    // setText raises textChanged, so DoChange and OnChange run for programmatic text too.
    writable(Editor, [&] { Editor->setText(normalized); });
}

void TQELSynEdit::SetOptions(TSynEditorOptions options)
{
    Editor->SetOptions(options);
    UpdateActions();
}

// Rows are appended in the same order as the templates, so a list row number serves as the
// template index for double-click and hints.
void TQELSynEdit::AddTemplate(const QString &shortcut, const QString &body, const QString &hint)
{
    m_templates.Add(shortcut, body, hint);
    lbCompl->addItem(shortcut);
    // The refresh makes aCompl visible once the first template exists.
    UpdateActions();
}

bool TQELSynEdit::ComplShown() const
{
    return !lbCompl->isHidden();
}

void TQELSynEdit::SetComplShown(bool shown)
{
    lbCompl->setVisible(shown);
    UpdateActions();
}

void TQELSynEdit::Loaded()
{
    // Whichever caller comes first runs the body: the zero timer, showEvent or the creator.
    if (m_loaded)
        return;
    m_loaded = true;
    // Kept for the destructor, where the object no longer knows its own class.
    m_className = QString::fromLatin1(metaObject()->className());
    if (m_registryPath.isEmpty())
        return;
    qv::Registry reg;
    // A leading backslash is ensured, so "Software\X" becomes "\Software\X". The parent key may be
    // created, but the class key is only opened, so a class never saved keeps its defaults.
    const QString path = m_registryPath.startsWith(QLatin1Char('\\')) ? m_registryPath : QLatin1Char('\\') + m_registryPath;
    if (reg.openKey(path, true) && reg.openKey(m_className, false))
        LoadSettings(reg);
}

void TQELSynEdit::StoreSettings()
{
    // A frame destroyed before Loaded ran writes nothing, so defaults cannot overwrite stored
    // settings. m_settingsStored stops a second write when both a subclass destructor and this one
    // call it.
    if (!m_loaded || m_settingsStored || m_registryPath.isEmpty())
        return;
    m_settingsStored = true;
    qv::Registry reg;
    const QString path = m_registryPath.startsWith(QLatin1Char('\\')) ? m_registryPath : QLatin1Char('\\') + m_registryPath;
    // The class key is created on the first save; flush writes the values out before the object
    // goes away.
    if (reg.openKey(path + QLatin1Char('\\') + m_className, true)) {
        SaveSettings(reg);
        reg.flush();
    }
}

bool TQELSynEdit::ReadSetting(const qv::Registry &reg, const QString &name, int &value)
{
    // Values are stored as strings: " 4 " reads as 4 after trimming, while "abc" fails and leaves
    // value untouched.
    if (!reg.valueExists(name))
        return false;
    bool ok = false;
    const int read = reg.readString(name).trimmed().toInt(&ok);
    if (ok)
        value = read;
    return ok;
}

void TQELSynEdit::WriteSetting(qv::Registry &reg, const QString &name, int value)
{
    reg.writeString(name, QString::number(value));
}

void TQELSynEdit::LoadSettings(qv::Registry &reg)
{
    // Starting from the current options keeps the defaults of any option without a stored value;
    // any nonzero stored value sets the flag.
    TSynEditorOptions options = GetOptions();
    for (int ordinal : TCodeEditControl::UserOptionOrdinals()) {
        int value = 0;
        if (ReadSetting(reg, TCodeEditControl::OptionName(ordinal), value))
            options.setFlag(TCodeEditControl::OptionOfOrdinal(ordinal), value != 0);
    }
    SetOptions(options);
    int value = 0;
    // A tab width of zero or less is ignored, but the right edge is taken as stored.
    if (ReadSetting(reg, QStringLiteral("TabWidth"), value) && value > 0)
        Editor->setTabWidth(value);
    if (ReadSetting(reg, QStringLiteral("RightEdge"), value))
        Editor->SetRightEdge(value);
    if (ReadSetting(reg, QStringLiteral("ShowComplete"), value))
        SetComplShown(value != 0);
    UpdateActions();
}

void TQELSynEdit::SaveSettings(qv::Registry &reg)
{
    // Every user option is written as 0 or 1, plus three values, under the same names LoadSettings
    // reads, so a save and load round-trip restores them.
    const TSynEditorOptions options = GetOptions();
    for (int ordinal : TCodeEditControl::UserOptionOrdinals())
        WriteSetting(reg, TCodeEditControl::OptionName(ordinal),
                     options.testFlag(TCodeEditControl::OptionOfOrdinal(ordinal)) ? 1 : 0);
    WriteSetting(reg, QStringLiteral("ShowComplete"), ComplShown() ? 1 : 0);
    WriteSetting(reg, QStringLiteral("TabWidth"), Editor->tabWidth());
    WriteSetting(reg, QStringLiteral("RightEdge"), Editor->GetRightEdge());
}

QString TQELSynEdit::GetFileSeparator(const QString &fileName) const
{
    // With no separator, files loaded together are simply joined line after line.
    Q_UNUSED(fileName);
    return QString();
}

void TQELSynEdit::DoChange()
{
    // A text of one empty line is the empty text of the control already: nothing to clear.
    if (OnChange)
        OnChange(this);
}

void TQELSynEdit::CommandProcessed(int command, QChar ch)
{
    // Empty in the base. The constructor's lambda connection calls it through virtual dispatch, so
    // overrides receive every processed command.
    Q_UNUSED(command);
    Q_UNUSED(ch);
}

void TQELSynEdit::onTextChanged()
{
    // In LoadFiles both clear and setText raise textChanged; the flag holds DoChange back so
    // OnChange fires once, at the end.
    if (!m_loadingFiles)
        DoChange();
    UpdateActions();
}

void TQELSynEdit::LoadFiles(const QStringList &fileNames)
{
    QStringList sorted = fileNames;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, case-insensitive collation: "b.txt", "a.txt", "A.txt" sort to "a.txt", "A.txt",
    // "b.txt", and names that compare equal keep their chosen order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });

    QStringList lines;
    m_loadingFiles = true;
    // What was read goes into the editor and the change is told, also when a file failed.
    WithFinally(
        [&] {
            // The old text is cleared first, so even when the first file fails the editor ends up
            // with only what was read, possibly nothing.
            writable(Editor, [this] { Editor->clear(); });
            for (int i = 0; i < sorted.size(); ++i) {
                // BeforeOpen may rename the file; the read, the separator and AfterOpen all use
                // the changed name.
                QString fileName = sorted[i];
                if (BeforeOpen)
                    BeforeOpen(this, fileName);
                lines += ReadCodeFileLines(fileName);
                // Separators go only between files: three files get two, each followed by an empty
                // line.
                if (i + 1 < sorted.size()) {
                    const QString separator = GetFileSeparator(fileName);
                    if (!separator.isEmpty())
                        lines << separator << QString();
                }
                if (AfterOpen)
                    AfterOpen(this, fileName);
            }
        },
        [&] {
            // Lines are joined with "\n" and set directly, with no break after the last.
            writable(Editor, [&] { Editor->setText(lines.join(QLatin1Char('\n'))); });
            // The flag is cleared before DoChange so later edits notify normally; DoChange runs
            // exactly once here, whether or not a file failed.
            m_loadingFiles = false;
            DoChange();
        });
}

void TQELSynEdit::SaveToFile(const QString &fileName)
{
    QString name = fileName;
    if (BeforeSave)
        BeforeSave(this, name);
    // The name, possibly changed by BeforeSave, becomes the save dialog's next suggestion.
    // AfterSave gets a copy, so its changes do not touch m_saveFileName. If writing throws,
    // AfterSave is skipped.
    m_saveFileName = name;
    WriteCodeFileLines(name, Editor->Lines());
    if (AfterSave) {
        QString saved = m_saveFileName;
        AfterSave(this, saved);
    }
}

QString TQELSynEdit::filter() const
{
    return m_defaultFilter;
}

QString TQELSynEdit::defaultExt() const
{
    // The extension the filter text ends with, from its last point.
    const qsizetype dot = m_defaultFilter.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    QString ext = m_defaultFilter.mid(dot + 1);
    while (!ext.isEmpty() && !ext.back().isLetterOrNumber())
        ext.chop(1);
    return ext;
}

bool TQELSynEdit::editorFocused() const
{
    return Editor->hasFocus();
}

void TQELSynEdit::UpdateActions()
{
    // aProp is the last action created, so this returns while the action fields may still be null.
    if (!aProp)
        return;
    const bool focused = editorFocused();
    aShow->setChecked(GetOptions().testFlag(TCodeEditControl::eoShowSpecialChars));
    SearchFind1->setEnabled(focused);
    // Only the find dialog's text counts here; text typed in the replace dialog does not enable
    // find next.
    SearchFindNext1->setEnabled(focused && m_findDialog && !m_findDialog->FindText().isEmpty());
    aReplace->setEnabled(focused);
    // Cut, copy and paste depend on the selection and the clipboard only, not on focus.
    aCut->setEnabled(Editor->SelAvail());
    aCopy->setEnabled(Editor->SelAvail());
    aPaste->setEnabled(Editor->CanPaste());
    aUndo->setEnabled(focused && Editor->isUndoAvailable());
    aRedo->setEnabled(focused && Editor->isRedoAvailable());
    aFull->setEnabled(!m_fullScreen);
    // Parse shows only when a handler is set; it is enabled only with focus and a non-empty text.
    aParse->setVisible(bool(OnParseText));
    aParse->setEnabled(focused && Editor->length() > 0);
    aCompl->setVisible(m_templates.Count() > 0);
    aCompl->setChecked(ComplShown());
    aShortCuts->setEnabled(focused);
}

void TQELSynEdit::ExecuteCommand(int index)
{
    // Out-of-range indices are ignored. States are refreshed first because focus or selection may
    // have changed since the last refresh; in a read-only frame, Ctrl+Z finds aUndo hidden and
    // does nothing.
    if (index < 0 || index >= m_actions.size())
        return;
    UpdateActions();
    QAction *action = m_actions[index];
    // A hidden action (an editing one of a read-only editor) does not run either.
    if (action->isEnabled() && action->isVisible())
        action->trigger();
}

void TQELSynEdit::onUserCommand(int command)
{
    // Auto-completion is not an action command, so it is handled before the index lookup. Others
    // map back to an index: ecUserFirst + 3 gives SearchFind1.
    if (command == TCodeEditControl::ecAutoCompletion) {
        if (!Editor->isReadOnly())
            m_templates.Execute(Editor);
        return;
    }
    ExecuteCommand(command - TCodeEditControl::ecUserFirst);
}

QStringList TQELSynEdit::KeyListLines() const
{
    QStringList lines;
    for (const TCodeEditControl::TKeyBinding &binding : Editor->Keystrokes()) {
        // A binding this frame added for an action shows the action's caption and its key
        // sequence; any other binding uses the control's own description.
        if (binding.Added && binding.Command >= TCodeEditControl::ecUserFirst) {
            const int index = binding.Command - TCodeEditControl::ecUserFirst;
            lines.append(m_actions[index]->text() + QStringLiteral(" - ") +
                         m_shortcuts[index].toString(QKeySequence::NativeText));
        } else {
            lines.append(Editor->KeystrokeText(binding));
        }
    }
    return lines;
}

void TQELSynEdit::actionShow()
{
    Editor->SetOption(TCodeEditControl::eoShowSpecialChars, aShow->isChecked());
    UpdateActions();
}

void TQELSynEdit::actionOpen()
{
    // The key binding reaches here even without focus from elsewhere, so the handler does nothing
    // unless the editor has focus.
    if (!editorFocused())
        return;
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(filter());
    dialog.setDefaultSuffix(defaultExt());
    if (!m_openFileName.isEmpty())
        dialog.selectFile(m_openFileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QStringList files = dialog.selectedFiles();
    // The first chosen file becomes the suggestion for the next open and, after a successful load,
    // for the next save. On failure the error is shown, the save name is unchanged and the editor
    // keeps what was read.
    m_openFileName = files.first();
    try {
        LoadFiles(files);
    } catch (const qv::Exception &e) {
        ShowError(e.message());
        return;
    }
    m_saveFileName = m_openFileName;
}

void TQELSynEdit::actionSave()
{
    if (!editorFocused())
        return;
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter());
    dialog.setDefaultSuffix(defaultExt());
    if (!m_saveFileName.isEmpty())
        dialog.selectFile(m_saveFileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    try {
        SaveToFile(dialog.selectedFiles().first());
    } catch (const qv::Exception &e) {
        ShowError(e.message());
    }
}

void TQELSynEdit::actionFind()
{
    // The dialog is created once, owned by the frame and reused, so its text and options persist;
    // it is shown without blocking. Its text is filled from the selection only while empty.
    if (!m_findDialog) {
        m_findDialog = new TFindDialog(this);
        connect(m_findDialog, &TFindDialog::find, this, [this] { doFind(false, false, false); });
        connect(m_findDialog->edFind, &QLineEdit::textChanged, this, &TQELSynEdit::UpdateActions);
    }
    if (m_findDialog->FindText().isEmpty())
        m_findDialog->SetFindText(Editor->selectedText());
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

void TQELSynEdit::actionFindNext()
{
    if (m_findDialog)
        doFind(false, false, false);
}

void TQELSynEdit::actionReplace()
{
    if (!m_replaceDialog) {
        m_replaceDialog = new TReplaceDialog(this);
        connect(m_replaceDialog, &TReplaceDialog::find, this, [this] { doFind(true, false, false); });
        connect(m_replaceDialog, &TReplaceDialog::replace, this, [this] { doFind(true, true, false); });
        connect(m_replaceDialog, &TReplaceDialog::replaceAll, this, [this] { doFind(true, false, true); });
    }
    if (m_replaceDialog->FindText().isEmpty())
        m_replaceDialog->SetFindText(Editor->selectedText());
    m_replaceDialog->show();
    m_replaceDialog->raise();
    m_replaceDialog->activateWindow();
}

void TQELSynEdit::doFind(bool replaceMode, bool replace, bool replaceAll)
{
    // The replace dialog is used through the find dialog's interface. Replace and replace-all only
    // add flags, and a zero result from SearchReplace gives a beep.
    TFindDialog *dialog = replaceMode ? static_cast<TFindDialog *>(m_replaceDialog) : m_findDialog;
    TCodeEditControl::TSynSearchOptions options = dialog->Options();
    QString with;
    if (replaceMode) {
        with = m_replaceDialog->ReplaceText();
        if (replace)
            options |= TCodeEditControl::ssoReplace;
        if (replaceAll)
            options |= TCodeEditControl::ssoReplaceAll;
    }
    if (Editor->SearchReplace(dialog->FindText(), with, options) == 0)
        QApplication::beep();
}

void TQELSynEdit::actionCut()
{
    Editor->cut();
}

void TQELSynEdit::actionCopy()
{
    Editor->copy();
}

void TQELSynEdit::actionPaste()
{
    Editor->paste();
}

void TQELSynEdit::actionUndo()
{
    Editor->undo();
}

void TQELSynEdit::actionRedo()
{
    Editor->redo();
}

TCodePrint *TQELSynEdit::PreparePrint()
{
    // The title and tab width are copied on each call because both can change after construction.
    EditPrint->SetEditor(Editor);
    EditPrint->Title = m_title;
    EditPrint->TabWidth = Editor->tabWidth();
    return EditPrint;
}

void TQELSynEdit::actionPrint()
{
    PreparePrint();
    // The dialog edits the print component's own printer object, so the choices carry over to
    // later prints.
    QPrintDialog dialog(EditPrint->Printer(), this);
    if (dialog.exec() == QDialog::Accepted)
        EditPrint->Print();
}

void TQELSynEdit::actionPageSetup()
{
    TPageSetupDlg dialog(this);
    dialog.SetValues(EditPrint);
    // Page setup values are written back to the print component only when the dialog is accepted.
    if (dialog.exec() == QDialog::Accepted)
        dialog.GetValues(EditPrint);
}

void TQELSynEdit::actionPreview()
{
    PreparePrint();
    TTestPrintPreviewDlg dialog(EditPrint, this);
    dialog.exec();
}

void TQELSynEdit::actionFull()
{
    // m_fullScreen disables aFull while ShowControlMaximized runs; the scope guard clears it on
    // return and on an exception.
    m_fullScreen = true;
    UpdateActions();
    auto reset = qScopeGuard([this] {
        m_fullScreen = false;
        UpdateActions();
    });
    ShowControlMaximized(this);
}

void TQELSynEdit::actionParse()
{
    if (!OnParseText)
        return;
    QPoint errorPos(-1, 0);
    OnParseText(this, GetText(), errorPos);
    if (errorPos.x() >= 0) {
        Editor->SetCaretXY(errorPos);
        Editor->setFocus();
    }
}

void TQELSynEdit::actionCompl()
{
    SetComplShown(aCompl->isChecked());
}

void TQELSynEdit::actionShortCuts()
{
    const QStringList lines = KeyListLines();
    // A read-only text is not changed by a key: there the list is only shown.
    if (Editor->isReadOnly()) {
        ShowTextDialog(aShortCuts->text(), lines, false, false);
        return;
    }
    // One line for every binding after the last line of the text, undone as one step.
    QString added = lines.join(QLatin1Char('\n'));
    // The leading break starts the first binding on its own line; an empty text gets none, so its
    // first line is not blank.
    if (Editor->length() > 0)
        added.prepend(QLatin1Char('\n'));
    // (The control's append would empty the undo list.)
    int line = 0;
    int index = 0;
    // The end position is turned into line and index for insertAt. The begin and end calls make
    // the whole insertion one undo step.
    Editor->lineIndexFromPosition(Editor->length(), &line, &index);
    Editor->beginUndoAction();
    Editor->insertAt(added, line, index);
    Editor->endUndoAction();
    UpdateActions();
}

void TQELSynEdit::actionProp()
{
    TfmSEProp dialog(this);
    // The options dialog reads from the frame and, only when accepted, writes back to it.
    dialog.SetValues(this);
    if (dialog.exec() == QDialog::Accepted)
        dialog.GetValues(this);
}

void TQELSynEdit::showEvent(QShowEvent *e)
{
    // This covers a frame shown before the zero timer fires; Loaded runs only once anyway.
    Loaded();
    UpdateActions();
    QWidget::showEvent(e);
}

bool TQELSynEdit::eventFilter(QObject *watched, QEvent *e)
{
    // The filter is installed only on the list's viewport. Each move restarts the timer with the
    // style's tooltip delay, leaving stops it, and every event is passed on.
    if (watched == lbCompl->viewport()) {
        if (e->type() == QEvent::MouseMove)
            HintTimer->start(style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, lbCompl));
        else if (e->type() == QEvent::Leave)
            HintTimer->stop();
    }
    return QWidget::eventFilter(watched, e);
}

void TQELSynEdit::onHintTimer()
{
    HintTimer->stop();
    const QPoint global = QCursor::pos();
    // The item is taken at the cursor position when the timer fires, not where the move happened;
    // with no item there, no hint is shown.
    QListWidgetItem *item = lbCompl->itemAt(lbCompl->viewport()->mapFromGlobal(global));
    if (!item)
        return;
    // The row number indexes m_templates; the hint is also kept as the list's tooltip.
    const QString hint = m_templates.HintText(lbCompl->row(item));
    lbCompl->setToolTip(hint);
    QToolTip::showText(global, hint, lbCompl);
}
