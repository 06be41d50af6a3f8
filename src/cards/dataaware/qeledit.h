#pragma once

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

// The inner editors of the data-aware card controls.

// A one-line edit that tells its owner before it cuts, pastes or undoes (so that the owner can put its
// data into edit mode first), and that pastes one line: every way of pasting (keys, the context menu,
// the middle button's selection paste, a drop) drops the line feeds of the pasted text and turns each
// carriage return into one space. A read-only edit inserts nothing.
class TQELEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TQELEdit(QWidget *parent = nullptr);

    // Before a cut, a paste or an undo.
    std::function<void()> OnBeforeEdit;

    // Pasted text made one line: line feeds removed, each carriage return one space.
    static QString OneLine(const QString &text);
    // Pastes text as the user's paste does (OnBeforeEdit first; nothing when read-only).
    void PasteText(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void beforeEdit();
};

// A memo that tells its owner before it cuts, pastes or undoes.
class TQELMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TQELMemo(QWidget *parent = nullptr);

    std::function<void()> OnBeforeEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
};

// A check box that asks its owner before the user toggles it (OnCanClick: Allow starts true); Enter
// toggles as a click does.
class TQELCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TQELCheckBox(QWidget *parent = nullptr);

    std::function<void(QObject *Sender, bool &Allow)> OnCanClick;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool canClick();
    bool m_pressRefused = false;
};

// A combo box that marks the Left and Right arrows it hands to its text editor (caret movement), so
// that a change they cause is known as navigation and not a choice of the user. Its colour passes the
// program's colour-mapping hook when one is installed.
class TQELcxComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TQELcxComboBox(QWidget *parent = nullptr);

    // True while a Left or Right arrow is being handed to the text editor.
    bool ArrowNavigation() const { return m_arrowNavigation; }

    // Before the list drops down.
    std::function<void()> OnPopup;
    void showPopup() override;

    // The program's colour mapping (none by default).
    static std::function<QColor(const QColor &)> &ColorMapping();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_arrowNavigation = false;
};
