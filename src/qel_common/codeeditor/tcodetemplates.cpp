/*
 * Expands code templates in a QScintilla editor. Execute takes the word before the caret as a
 * shortcut and looks it up with IndexOf, while ExecuteTemplate uses an index that was already
 * chosen. Both hand the body to expand, which indents it, places the caret at the "|" mark and
 * makes the edit as one undo step.
 */
#include "qel_common/codeeditor/tcodetemplates.h"

#include <Qsci/qsciscintilla.h>

namespace {

// The text of one line without its line-ending characters.
QString lineText(const QsciScintilla *editor, int line)
{
    QString text = editor->text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

bool endsToken(QChar c)
{
    // Whitespace, parentheses, brackets and dots end a shortcut, so "x.fori" yields "fori".
    return c.isSpace() || QStringLiteral("()[].").contains(c);
}

} // namespace

void TCodeTemplates::Add(const QString &shortcut, const QString &body, const QString &hint)
{
    m_items.append({shortcut, body, hint});
}

QStringList TCodeTemplates::AutoCompleteList() const
{
    QStringList list;
    for (const TTemplate &t : m_items) {
        list.append(QStringLiteral("[") + t.Shortcut + QStringLiteral(" | ") + t.Hint + QStringLiteral("]"));
        list.append(t.Body);
    }
    return list;
}

int TCodeTemplates::IndexOf(const QString &shortcut) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].Shortcut.compare(shortcut, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TCodeTemplates::HintText(int index) const
{
    if (index < 0 || index >= m_items.size())
        return QString();
    const TTemplate &t = m_items[index];
    QString hint;
    if (!t.Hint.isEmpty())
        hint = QString(t.Hint).replace(QLatin1Char('|'), QLatin1Char('/')) + QLatin1Char(' ');
    return hint + QStringLiteral("[Ctrl+J]\n") + QString(t.Body).replace(QLatin1Char('|'), QLatin1Char('_'));
}

bool TCodeTemplates::Execute(QsciScintilla *editor) const
{
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    const QString text = lineText(editor, line);
    // Clamped to the line's length.
    index = std::min(index, int(text.size()));
    int start = index;
    while (start > 0 && !endsToken(text[start - 1]))
        --start;
    // No word before the caret, so there is nothing to expand.
    if (start == index)
        return false;
    const int found = IndexOf(text.mid(start, index - start));
    if (found < 0)
        return false;
    expand(editor, line, start, index, m_items[found].Body);
    return true;
}

bool TCodeTemplates::ExecuteTemplate(QsciScintilla *editor, int index) const
{
    if (index < 0 || index >= m_items.size() || editor->isReadOnly())
        return false;
    editor->beginUndoAction();
    // The selection is removed first, then the body is inserted at the caret with nothing
    // replaced, since start equals end.
    editor->removeSelectedText();
    int line = 0, column = 0;
    editor->getCursorPosition(&line, &column);
    column = std::min(column, int(lineText(editor, line).size()));
    expand(editor, line, column, column, m_items[index].Body);
    editor->endUndoAction();
    return true;
}

void TCodeTemplates::expand(QsciScintilla *editor, int line, int start, int end, const QString &body) const
{
    // The lines after the first take the indentation of the line the template is expanded in.
    const QString text = lineText(editor, line);
    int indentLength = 0;
    // Counts leading spaces and tabs but never past start, so text before a mid-line template is
    // not taken as indent.
    while (indentLength < start && (text[indentLength] == QLatin1Char(' ') || text[indentLength] == QLatin1Char('\t')))
        ++indentLength;
    const QString indent = text.left(indentLength);

    QString expanded = body;
    expanded.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // After breaks are normalized to "\n", each one gets the indent; e.g. body "if (|) {\r\n}" on
    // a line indented "  " becomes "if () {\n  }" with the caret after "(".
    expanded.replace(QLatin1Char('\n'), QLatin1Char('\n') + indent);
    qsizetype caret = expanded.indexOf(QLatin1Char('|'));
    if (caret >= 0)
        expanded.remove(caret, 1);
    else
        caret = expanded.size();

    editor->beginUndoAction();
    editor->setSelection(line, start, line, end);
    editor->replaceSelectedText(expanded);
    const long startPos = editor->positionFromLineIndex(line, start);
    // Scintilla positions count bytes, so the caret offset is the UTF-8 length of the text before
    // the mark.
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, startPos + long(expanded.left(caret).toUtf8().size()));
    editor->endUndoAction();
}
