#pragma once

#include "qel_common/codeeditor/tcodeeditcontrol.h"
#include "qel_common/codeeditor/tcodetemplates.h"
#include "qel_common/codeeditor/thighlighterclass.h"
#include "qel_common/codeeditor/tqelgutter.h"

#include <Qsci/qscilexer.h>

#include <QList>
#include <QPoint>
#include <QWidget>

#include <functional>

class QAction;
class QListWidget;
class QSplitter;
class QTimer;
class QToolBar;
class TCodePrint;
class TFindDialog;
class TReplaceDialog;

namespace qv {
class Registry;
}

// The code and script editor frame of the whole system: a toolbar, the editing control with syntax
// highlighting, the list of completion templates, find and replace, printing with page setup and
// preview, an options dialog and per-language settings kept in the registry under
// RegistryPath + "\" + the class name. Abstract: every editor in use is one of the language classes.
//
// Settings are read once the frame has been set up by its creator (Loaded: called by the first show,
// by the event loop after construction, or by the creator) and written when it is destroyed. A class
// that overrides SaveSettings calls StoreSettings() in its own destructor.
class TQELSynEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString RegistryPath READ GetRegistryPath WRITE SetRegistryPath)
    Q_PROPERTY(bool ShowToolbar READ GetShowToolbar WRITE SetShowToolbar)
    Q_PROPERTY(QString Title READ GetTitle WRITE SetTitle)
    Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString Text READ GetText WRITE SetText)
    Q_PROPERTY(TCodeEditControl::TSynEditorOptions Options READ GetOptions WRITE SetOptions)
    Q_PROPERTY(QsciLexer *Highliter READ GetHighliter)
    Q_PROPERTY(TQELGutter Gutter READ GetGutter WRITE SetGutter)

public:
    using TSynEditorOptions = TCodeEditControl::TSynEditorOptions;
    // Syntax check: the handler reports the error itself and, to move the caret there, sets errorPos
    // (column x, line y, both from 1); it receives x = -1.
    using TParseEvent = std::function<void(QObject *sender, const QString &text, QPoint &errorPos)>;
    // Called around loading and saving each file; the handler may change the name.
    using TFileOperationEvent = std::function<void(QObject *sender, QString &fileName)>;

    ~TQELSynEdit() override;

    QString GetRegistryPath() const { return m_registryPath; }
    void SetRegistryPath(const QString &path) { m_registryPath = path; }
    bool GetShowToolbar() const;
    void SetShowToolbar(bool show);
    QString GetTitle() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }
    bool GetReadOnly() const;
    void SetReadOnly(bool readOnly);
    // The text of the editor's lines, with "\n" between them (none after the last). Setting it reads
    // the text as lines: "\r\n", "\r" and "\n" break lines, and a break at the end starts none; so a
    // text written with a trailing line break reads back without it.
    QString GetText() const;
    void SetText(const QString &text);
    TSynEditorOptions GetOptions() const { return Editor->GetOptions(); }
    void SetOptions(TSynEditorOptions options);
    QsciLexer *GetHighliter() const { return m_highlighter; }
    TQELGutter GetGutter() const { return Editor->GetGutter(); }
    void SetGutter(const TQELGutter &gutter) { Editor->SetGutter(gutter); }

    // Adds a completion template; "|" in the body marks where the caret goes.
    void AddTemplate(const QString &shortcut, const QString &body, const QString &hint);
    const TCodeTemplates &Templates() const { return m_templates; }
    // Whether the template list is shown (also while the frame itself is hidden).
    bool ComplShown() const;
    void SetComplShown(bool shown);

    // Reads the settings when RegistryPath is not empty; runs once.
    void Loaded();

    // Loading of the chosen files (the open action after its dialog): see the class comment of the
    // language classes for the separator. A file that cannot be read raises qv::Exception; the files
    // before it stay in the editor.
    void LoadFiles(const QStringList &fileNames);
    // Saving under the name chosen in the save dialog.
    void SaveToFile(const QString &fileName);
    // The lines the key list shows: one per binding of the editor, in the binding table's order.
    QStringList KeyListLines() const;
    // The action bound to the user command 2000 + index refreshes its state and runs when enabled.
    void ExecuteCommand(int index);
    // Refreshes the enabled, visible and checked states of the actions.
    void UpdateActions();
    QList<QAction *> Actions() const { return m_actions; }
    // The print component bound to the editor and holding the frame's Title, as printing and the
    // preview use it.
    TCodePrint *PreparePrint();

    std::function<void(QObject *sender)> OnChange;
    TParseEvent OnParseText;
    TFileOperationEvent BeforeOpen;
    TFileOperationEvent AfterOpen;
    TFileOperationEvent BeforeSave;
    TFileOperationEvent AfterSave;

    QToolBar *ToolBar = nullptr;
    TCodeEditControl *Editor = nullptr;
    QSplitter *Splitter = nullptr;
    QListWidget *lbCompl = nullptr;
    QTimer *HintTimer = nullptr;
    TCodePrint *EditPrint = nullptr;

    // The actions in the order of the action list; the position is the index of their key command.
    QAction *aShow = nullptr;
    QAction *aOpen = nullptr;
    QAction *aSave = nullptr;
    QAction *SearchFind1 = nullptr;
    QAction *SearchFindNext1 = nullptr;
    QAction *aReplace = nullptr;
    QAction *aCut = nullptr;
    QAction *aCopy = nullptr;
    QAction *aPaste = nullptr;
    QAction *aUndo = nullptr;
    QAction *aRedo = nullptr;
    QAction *aPrint = nullptr;
    QAction *aPageSetup = nullptr;
    QAction *aPreview = nullptr;
    QAction *aFull = nullptr;
    QAction *aParse = nullptr;
    QAction *aCompl = nullptr;
    QAction *aShortCuts = nullptr;
    QAction *aProp = nullptr;

protected:
    explicit TQELSynEdit(QWidget *parent);

    // Creates the highlighter of GetHighlighterClass; each language class calls it first in its
    // constructor.
    void InitHighlighter();
    // Writes the settings once (see the class comment).
    void StoreSettings();

    // The text put between two files loaded together; empty in the base.
    virtual QString GetFileSeparator(const QString &fileName) const;
    virtual THighlighterClass GetHighlighterClass() const = 0;
    // Runs after every change of the text and calls OnChange.
    virtual void DoChange();
    // Runs after the editing control processed a command (ecChar for a typed character).
    virtual void CommandProcessed(int command, QChar ch);
    // Read and write the settings of the class; reg has the class's key open.
    virtual void LoadSettings(qv::Registry &reg);
    virtual void SaveSettings(qv::Registry &reg);

    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

    // Reads an integer setting; false when it is missing or not an integer.
    static bool ReadSetting(const qv::Registry &reg, const QString &name, int &value);
    static void WriteSetting(qv::Registry &reg, const QString &name, int value);

private:
    void createActions();
    void createToolBar();
    QAction *addAction(QAction *&field, const QString &caption, const QKeySequence &shortcut,
                       void (TQELSynEdit::*handler)());
    void actionShow();
    void actionOpen();
    void actionSave();
    void actionFind();
    void actionFindNext();
    void actionReplace();
    void actionCut();
    void actionCopy();
    void actionPaste();
    void actionUndo();
    void actionRedo();
    void actionPrint();
    void actionPageSetup();
    void actionPreview();
    void actionFull();
    void actionParse();
    void actionCompl();
    void actionShortCuts();
    void actionProp();
    void onUserCommand(int command);
    void onTextChanged();
    void onHintTimer();
    void doFind(bool replaceMode, bool replace, bool replaceAll);
    bool editorFocused() const;
    QString filter() const;
    QString defaultExt() const;

    QString m_registryPath;
    QString m_title;
    QString m_className;
    QsciLexer *m_highlighter = nullptr;
    QString m_defaultFilter;
    TCodeTemplates m_templates;
    QList<QAction *> m_actions;
    QList<QKeySequence> m_shortcuts;
    TFindDialog *m_findDialog = nullptr;
    TReplaceDialog *m_replaceDialog = nullptr;
    QString m_openFileName;
    QString m_saveFileName;
    bool m_loaded = false;
    bool m_settingsStored = false;
    bool m_fullScreen = false;
    bool m_loadingFiles = false;
};
