#pragma once

#include "qel_common/codeeditor/tqelgutter.h"

#include <Qsci/qsciscintilla.h>

#include <QList>
#include <QPoint>
#include <QStringList>

class QAction;

// The editing control beneath the code editor frame: QScintilla with the option set, the key binding
// table, search and replace and the caret coordinates that the frame works with. Texts use "\n" as
// line break.
class TCodeEditControl : public QsciScintilla {
    Q_OBJECT
    Q_PROPERTY(TSynEditorOptions Options READ GetOptions WRITE SetOptions)
    Q_PROPERTY(int RightEdge READ GetRightEdge WRITE SetRightEdge)
    Q_PROPERTY(int TabWidth READ tabWidth WRITE setTabWidth)

public:
    // The option set; a member's bit number is its ordinal, and its name is the name under which it is
    // stored in the settings.
    enum TSynEditorOption : int {
        eoAltSetsColumnMode = 1 << 0,
        eoAutoIndent = 1 << 1,
        eoAutoSizeMaxLeftChar = 1 << 2,
        eoDisableScrollArrows = 1 << 3,
        eoDragDropEditing = 1 << 4,
        eoDropFiles = 1 << 5,
        eoEnhanceHomeKey = 1 << 6,
        eoGroupUndo = 1 << 7,
        eoHalfPageScroll = 1 << 8,
        eoHideShowScrollbars = 1 << 9,
        eoKeepCaretX = 1 << 10,
        eoNoCaret = 1 << 11,
        eoNoSelection = 1 << 12,
        eoRightMouseMovesCursor = 1 << 13,
        eoScrollByOneLess = 1 << 14,
        eoScrollHintFollows = 1 << 15,
        eoScrollPastEof = 1 << 16,
        eoScrollPastEol = 1 << 17,
        eoShowScrollHint = 1 << 18,
        eoShowSpecialChars = 1 << 19,
        eoSmartTabDelete = 1 << 20,
        eoSmartTabs = 1 << 21,
        eoSpecialLineDefaultFg = 1 << 22,
        eoTabIndent = 1 << 23,
        eoTabsToSpaces = 1 << 24,
        eoTrimTrailingSpaces = 1 << 25,
    };
    Q_DECLARE_FLAGS(TSynEditorOptions, TSynEditorOption)
    Q_FLAG(TSynEditorOptions)

    static constexpr int OptionCount = 26;
    static TSynEditorOption OptionOfOrdinal(int ordinal) { return TSynEditorOption(1 << ordinal); }
    // "eoAutoIndent" for ordinal 1.
    static QString OptionName(int ordinal);
    // The ordinals of the options that a user may set (and that the settings keep), ascending.
    static const QList<int> &UserOptionOrdinals();

    enum TSynSearchOption : int {
        ssoMatchCase = 1,
        ssoWholeWord = 2,
        ssoBackwards = 4,
        ssoReplace = 8,
        ssoReplaceAll = 16,
    };
    Q_DECLARE_FLAGS(TSynSearchOptions, TSynSearchOption)

    // Commands added to the binding table besides the control's own (whose numbers are its messages).
    static constexpr int ecChar = 511;             // a character was typed
    static constexpr int ecAutoCompletion = 1000;  // expand the template named before the caret
    static constexpr int ecUserFirst = 2000;       // 2000 + i: the owner's command i

    // One entry of the binding table: a key with modifiers (Qt::CTRL | Qt::Key_O) and its command,
    // either the control's own or one added with AddKeystroke.
    struct TKeyBinding {
        int Key = 0;
        int Command = 0;
        bool Added = false;
    };

    explicit TCodeEditControl(QWidget *parent = nullptr);

    TSynEditorOptions GetOptions() const { return m_options; }
    void SetOptions(TSynEditorOptions options);
    void SetOption(TSynEditorOption option, bool on);

    // The column after which the right margin line is drawn; 0 draws none.
    int GetRightEdge() const { return m_rightEdge; }
    void SetRightEdge(int column);

    TQELGutter GetGutter() const { return m_gutter; }
    void SetGutter(const TQELGutter &gutter);

    // The binding table in its order: the control's own bindings, then those added with AddKeystroke.
    QList<TKeyBinding> Keystrokes() const;
    // The command bound to the key, 0 when none.
    int CommandOfKey(int key) const;
    // The command an AddKeystroke binding gives the key, 0 when the key has none.
    int AddedCommandOfKey(int key) const;
    void AddKeystroke(int key, int command);
    // The display text of a binding of the control's own commands: its name, " - " and the key.
    QString KeystrokeText(const TKeyBinding &binding) const;

    // Searches from the caret (backwards with ssoBackwards) and selects the match; ssoReplace replaces
    // the selected match (or the next one) and moves to the next, ssoReplaceAll replaces every match of
    // the text as one undo step. Returns the number of matches found or replaced.
    int SearchReplace(const QString &search, const QString &replace, TSynSearchOptions options);

    // Caret as column and line, both counted from 1; the column counts characters.
    QPoint CaretXY() const;
    void SetCaretXY(const QPoint &pos);

    QStringList Lines() const;
    bool SelAvail() const { return hasSelectedText(); }
    // Whether a paste would insert text: editable and the clipboard holds text.
    bool CanPaste() const;

    // The actions the context menu offers (shown when visible).
    void SetContextActions(const QList<QAction *> &actions) { m_contextActions = actions; }

signals:
    // A key bound to a command of ecAutoCompletion or from ecUserFirst was pressed.
    void userCommand(int command);
    // The control has processed a command; for typed characters command is ecChar.
    void commandProcessed(int command, QChar ch);

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void applyHomeKey();
    void applyGutterWidth();
    void pageMove(bool down, bool extend);
    bool smartTab();
    void trimTrailingSpaces(int line);
    void showScrollHint(int value);
    bool pointInSelection(const QPoint &pt) const;
    long positionAt(const QPoint &pt) const;

    TSynEditorOptions m_options;
    int m_rightEdge = 80;
    TQELGutter m_gutter;
    QList<TKeyBinding> m_userKeys;
    QList<QAction *> m_contextActions;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TCodeEditControl::TSynEditorOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCodeEditControl::TSynSearchOptions)
