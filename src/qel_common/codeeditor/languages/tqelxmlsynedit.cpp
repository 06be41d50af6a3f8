/*
 * Implements the XML editor. The constructor adds two templates and turns tag completion on. Every
 * typed '>' that the control reports runs CloseTag while completion is on. The AutoCompleteTags
 * flag is read and written along with the base editor's settings. CloseTag works only on the
 * caret's line, with 1-based character positions, and replaces the tail of that line in one undo
 * step.
 */
#include "qel_common/codeeditor/languages/tqelxmlsynedit.h"

#include "platform/registry/registry.h"

#include <Qsci/qscilexerxml.h>
#include <QCoreApplication>

TQELXMLSynEdit::TQELXMLSynEdit(QWidget *parent)
    : TQELSynEdit(parent)
{
    InitHighlighter();
    AddTemplate(QStringLiteral("CDATA"), QStringLiteral("<![CDATA[|]]>"), QCoreApplication::translate("tqelxmlsynedit", "Добавить секцию CDATA"));
    AddTemplate(QStringLiteral("!-"), QStringLiteral("<!-- | -->"), QCoreApplication::translate("tqelxmlsynedit", "Добавить комментарии"));
    // Settings read later by LoadSettings can turn this off again.
    m_autoCompleteTags = true;
}

TQELXMLSynEdit::~TQELXMLSynEdit()
{
    // Written here, while SaveSettings still is this class's.
    StoreSettings();
}

THighlighterClass TQELXMLSynEdit::GetHighlighterClass() const
{
    return {QStringLiteral("XML Document (*.xml *.xsd *.xsl *.xslt *.dtd)"),
            [](QObject *owner) -> QsciLexer * { return new QsciLexerXML(owner); }};
}

void TQELXMLSynEdit::CommandProcessed(int command, QChar ch)
{
    TQELSynEdit::CommandProcessed(command, ch);
    // The base handling runs first for every command; only a typed '>' (ecChar) goes on to close a
    // tag.
    if (command == TCodeEditControl::ecChar && ch == QLatin1Char('>') && m_autoCompleteTags)
        CloseTag();
}

bool TQELXMLSynEdit::CloseTag()
{
    // Positions below count from 1, as characters of the caret's line.
    const QPoint caret = Editor->CaretXY();
    const int lineIndex = caret.y() - 1;
    QString line = Editor->text(lineIndex);
    // Line ends are dropped so that length counts only the visible characters.
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    const int length = int(line.size());
    // The shortest tag that could be closed, "<a>", has three characters.
    if (length <= 2)
        return false;
    auto at = [&](int pos) { return line[pos - 1]; };

    // The column is clamped to the line length, so a caret in virtual space past the end still
    // looks at the last character. Example: for the line "  <item a="1">rest" with the caret right
    // after '>', caret.x() is 15 and x is 14, the position of '>'.
    const int x = caret.x() - 1 > length ? length : caret.x() - 1;
    if (x < 2 || at(x) != QLatin1Char('>'))
        return false;
    // A '/' before '>' ends an empty-element tag ("<br/>"), and a ']' ends a CDATA section
    // ("]]>").
    if (at(x - 1) == QLatin1Char('/') || at(x - 1) == QLatin1Char(']'))
        return false;
    int p = x - 1;
    // Scans back to the nearest '<'; in the example, p stops at 3.
    while (p >= 1 && at(p) != QLatin1Char('<'))
        --p;
    if (p < 1)
        return false;
    // Closing tags, processing instructions, and comments and declarations ("<!") get no closing tag.
    const QChar next = at(p + 1);
    if (next == QLatin1Char('/') || next == QLatin1Char('?') || next == QLatin1Char('!'))
        return false;

    // Takes the text between '<' and '>' (`item a="1"`) and keeps only what comes before the first
    // space ("item").
    QString name = line.mid(p, x - 1 - p);
    while (name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    const qsizetype space = name.indexOf(QLatin1Char(' '));
    if (space >= 0)
        name.truncate(space);
    if (name.isEmpty())
        return false;

    // Walks back over characters below '!' (spaces, tabs and control characters) in front of '<';
    // in the example this gives the indent "  ".
    int indentStart = p - 1;
    while (indentStart >= 1 && at(indentStart) < QLatin1Char('!'))
        --indentStart;
    const QString indent = line.mid(indentStart, p - 1 - indentStart);
    // Everything after the '>' ("rest"), which moves below the closing tag.
    const QString rest = line.mid(x);

    // The inner line adds one tab when the indent is empty or holds a tab, and two spaces
    // otherwise. In the example it becomes four spaces.
    const QString inner =
        indent + (indent.isEmpty() || indent.contains(QLatin1Char('\t')) ? QStringLiteral("\t") : QStringLiteral("  "));
    const QString closing = indent + QStringLiteral("</") + name + QLatin1Char('>');
    // The example inserts "\n    \n  </item>\nrest"; when nothing follows the '>', no fourth line
    // is added.
    QString insertion = QLatin1Char('\n') + inner + QLatin1Char('\n') + closing;
    if (!rest.isEmpty())
        insertion += QLatin1Char('\n') + rest;

    // One undo step takes back the whole insertion.
    Editor->beginUndoAction();
    // The 0-based index x is the position just after '>', so the '>' stays and the rest of the
    // line up to its end is replaced.
    Editor->setSelection(lineIndex, x, lineIndex, length);
    Editor->replaceSelectedText(insertion);
    // Puts the caret at the end of the inner line.
    Editor->setCursorPosition(lineIndex + 1, int(inner.size()));
    Editor->endUndoAction();
    return true;
}

void TQELXMLSynEdit::LoadSettings(qv::Registry &reg)
{
    TQELSynEdit::LoadSettings(reg);
    int value = 0;
    // When the key is missing, the current value is kept; any nonzero value turns completion on.
    if (ReadSetting(reg, QStringLiteral("AutoCompleteTags"), value))
        m_autoCompleteTags = value != 0;
}

void TQELXMLSynEdit::SaveSettings(qv::Registry &reg)
{
    TQELSynEdit::SaveSettings(reg);
    // Stored as 1 or 0, the form LoadSettings reads back.
    WriteSetting(reg, QStringLiteral("AutoCompleteTags"), m_autoCompleteTags ? 1 : 0);
}
