#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QsciScintilla;

// The completion templates of a code editor: each a shortcut, a body and a hint. In a body "|" marks
// where the caret goes after expansion, and "\r\n" a line break.
class TCodeTemplates {
public:
    struct TTemplate {
        QString Shortcut;
        QString Body;
        QString Hint;
    };

    void Add(const QString &shortcut, const QString &body, const QString &hint);
    int Count() const { return int(m_items.size()); }
    const QList<TTemplate> &Items() const { return m_items; }
    // The list in its stored form: for each template a header line "[" + shortcut + " | " + hint + "]"
    // followed by the body.
    QStringList AutoCompleteList() const;
    // The first template with that shortcut (letter case ignored), -1 when none.
    int IndexOf(const QString &shortcut) const;
    // The text shown over a template in the list.
    QString HintText(int index) const;

    // Replaces the word before the caret with the body of the template it names; false when it names none.
    bool Execute(QsciScintilla *editor) const;
    // Inserts the shortcut of the template at the caret, in place of the selection, and expands it.
    bool ExecuteTemplate(QsciScintilla *editor, int index) const;

private:
    void expand(QsciScintilla *editor, int line, int start, int end, const QString &body) const;

    QList<TTemplate> m_items;
};
