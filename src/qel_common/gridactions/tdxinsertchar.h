#pragma once

#include <QAction>

// Types one character (CharCode, a code of code page 1251) or a text (CharString) into the focused edit
// control, replacing its selection. The two properties exclude each other: a non-zero CharCode clears
// CharString, a non-empty CharString sets CharCode to 0. Enabled while the focused edit control is
// shown and can be changed. Caption and hint are the form's.
class TdxInsertChar : public QAction {
    Q_OBJECT
    Q_PROPERTY(int CharCode READ CharCode WRITE setCharCode)
    Q_PROPERTY(QString CharString READ CharString WRITE setCharString)

public:
    explicit TdxInsertChar(QObject *parent = nullptr);

    int CharCode() const { return m_charCode; }
    void setCharCode(int code);
    const QString &CharString() const { return m_charString; }
    void setCharString(const QString &text);
    // The text typed: the character of CharCode when it is not 0, else CharString.
    QString Text() const;

    // The focused edit control (a line edit, the edit of an editable combo box or a spin box, a
    // plain-text or rich-text edit), nullptr for none.
    static QWidget *Target();
    bool HandlesTarget(QObject *target) const;
    void UpdateTarget(QObject *target);
    void ExecuteTarget(QObject *target);
    bool Update();
    bool Execute();

private:
    int m_charCode = 0;
    QString m_charString;
};
