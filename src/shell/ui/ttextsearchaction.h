#pragma once

#include <QAction>
#include <QPointer>

class TReplaceDialog;

// "Замена..." and "Найти далее" of the main window: the code editor's replace dialog and search on the
// focused text control (a one-line or multi-line edit, or a code editor). The two actions share one
// TTextSearchAction::State: the dialog, and with it the last text searched for. Replace is enabled on an
// editable control, find next on any text control once there is a text to find.
class TTextSearchAction : public QAction {
    Q_OBJECT

public:
    enum Kind { Replace, FindNext };

    // What the actions of one window share.
    class State : public QObject {
    public:
        using QObject::QObject;
        // The dialog, made on first use.
        TReplaceDialog *Dialog();
        bool HasDialog() const;
        // The control the dialog works on: the one focused when it was opened or last searched.
        QPointer<QWidget> Control;

    private:
        QPointer<TReplaceDialog> m_dialog;
    };

    TTextSearchAction(Kind kind, State *state, QObject *parent = nullptr);

    Kind SearchKind() const { return m_kind; }
    // The focused control the actions work on (nullptr for none).
    static QWidget *FocusedControl();
    // Re-evaluates Enabled for the focused control.
    void Update();

    // Searches the control from its caret for the text and selects the match; with replace, a selected
    // match is replaced first; with replaceAll every match is replaced. Returns the number of matches
    // found or replaced.
    static int SearchReplace(QWidget *control, const QString &text, const QString &with, bool matchCase,
                             bool wholeWord, bool backwards, bool replace, bool replaceAll);

private:
    void execute();
    void run(bool replace, bool replaceAll);

    Kind m_kind;
    State *m_state;
};
