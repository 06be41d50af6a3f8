/*
 * Tests the language editors built on TQELSynEdit. Each editor class, made through its
 * meta-object, installs its highlighter as the control's lexer and styles a key word of its
 * language. The SQL and Pascal lexers are checked style by style and colour by colour, and the SQL
 * table names can be extended. The SQL and XML template lists are checked in order, with their
 * two-line autocomplete form and expansion by Ctrl+J. XML tag closing is driven by key events in a
 * shown, focused editor, and its switch is kept in the stored settings that the EditorTest fixture
 * clears around each test.
 */
#include "codeeditortest.h"
#include "qvtest.h"

#include "qel_common/codeeditor/languages/tqelcppsynedit.h"
#include "qel_common/codeeditor/languages/tqelcsssynedit.h"
#include "qel_common/codeeditor/languages/tqelhtmlsynedit.h"
#include "qel_common/codeeditor/languages/tqeljavasynedit.h"
#include "qel_common/codeeditor/languages/tqeljscriptsynedit.h"
#include "qel_common/codeeditor/languages/tqelpassynedit.h"
#include "qel_common/codeeditor/languages/tqelperlsynedit.h"
#include "qel_common/codeeditor/languages/tqelphpsynedit.h"
#include "qel_common/codeeditor/languages/tqelpythonsynedit.h"
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/codeeditor/languages/tqelvbscriptsynedit.h"
#include "qel_common/codeeditor/languages/tqelvbsynedit.h"
#include "qel_common/codeeditor/languages/tqelxmlsynedit.h"

#include <Qsci/qscilexerpascal.h>

#include <QAction>

#include <memory>

using namespace codeeditortest;

namespace {

// The style of the first character of the first occurrence of word in the editor's text.
int styleOf(TQELSynEdit &editor, const QString &word)
{
    TCodeEditControl *ed = editor.Editor;
    // Scintilla styles text only as it is needed for display, so the whole document, from 0 to the
    // end (-1), is styled now, before any style is read.
    ed->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    // Only the first occurrence counts, so the test words carry enough context to hit the intended
    // spot, such as "int," for the type after @IdType.
    const qsizetype at = ed->text().indexOf(word);
    if (at < 0)
        return -1;
    // Scintilla positions count UTF-8 bytes, so the character index becomes the byte length of the
    // text before it: after "-- Эк" the index is 5 but the position is 7, since each Cyrillic
    // letter takes two bytes.
    const long pos = long(ed->text().left(at).toUtf8().size());
    return int(ed->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)));
}

// Used by the SQL style test and the screenshots; it holds both comment forms, types, a function,
// numbers, strings, a system table, variables and a global variable.
const char sqlSample[] =
    "-- Экземпляры базового типа с датой изменения\n"
    "DECLARE @IdType int, @Since datetime\n"
    "SET @Since = DATEADD(day, -7, GETDATE())\n"
    "\n"
    "SELECT i.IdInstance, i.Name, COALESCE(i.Modified, i.Created) AS Changed\n"
    "FROM vw_MD_Instances i\n"
    "  LEFT OUTER JOIN sysobjects o ON o.name = 'vw_MD_Instances'\n"
    "WHERE i.IdBaseType = @IdType AND i.Modified >= @Since /* за неделю */\n"
    "ORDER BY 2\n"
    "IF @@ROWCOUNT = 0 PRINT 'Нет данных'\n";

const char xmlSample[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- Описание слота -->\n"
    "<slot name=\"news\" maxItems=\"5\">\n"
    "  <item type=\"text\">Новости</item>\n"
    "  <template><![CDATA[<b>{title}</b>]]></template>\n"
    "  <empty/>\n"
    "</slot>\n";

// Holds the hex number $FF, the real 1.5 and the directive {$R+} that the Pascal style checks look
// up.
const char pasSample[] =
    "{$R+} // проверка диапазонов\n"
    "procedure OnChange(Sender: TObject);\n"
    "var\n"
    "  i: Integer;\n"
    "begin\n"
    "  (* пересчёт *)\n"
    "  for i := 1 to $FF do\n"
    "    Card.Caption := 'Шаг ' + IntToStr(i) + #13;\n"
    "  Total := Total * 1.5;\n"
    "  asm nop end;\n"
    "end;\n";

} // namespace

// Derives from EditorTest, so stored editor settings are deleted before and after each test, and
// tag closing switched off in one test cannot reach another.
class LanguageEditors : public EditorTest {};

TEST_F(LanguageEditors, EachClassHighlightsItsLanguage)
{
    const struct {
        const QMetaObject *cls;
        const char *language;
        const char *sample;
        const char *keyword;
        const char *extension;
    } cases[] = {
        {&TQELSQLSynEdit::staticMetaObject, "SQL", "select x from t", "select", "sql"},
        {&TQELHTMLSynEdit::staticMetaObject, "HTML", "<html><body>x</body></html>", "body", "html"},
        {&TQELXMLSynEdit::staticMetaObject, "XML", "<a b=\"1\">x</a>", "b", "dtd"},
        {&TQELPHPSynEdit::staticMetaObject, "PHP", "<?php function f() { return 1; } ?>", "function", "inc"},
        {&TQELCSSSynEdit::staticMetaObject, "CSS", "body { color: red; }", "color", "css"},
        {&TQELJScriptSynEdit::staticMetaObject, "JavaScript", "function f() { return 1; }", "function", "js"},
        {&TQELPerlSynEdit::staticMetaObject, "Perl", "my $x = 1; print $x;", "my", "cgi"},
        {&TQELCPPSynEdit::staticMetaObject, "C++", "int main() { return 0; }", "return", "hpp"},
        {&TQELJavaSynEdit::staticMetaObject, "Java", "public class A { }", "class", "java"},
        {&TQELPasSynEdit::staticMetaObject, "Pascal", "begin x := 1; end;", "begin", "inc"},
        {&TQELVBSynEdit::staticMetaObject, "Visual Basic", "Dim x As Integer", "Dim", "bas"},
        {&TQELVBScriptSynEdit::staticMetaObject, "VBScript", "Dim x\nx = 1", "Dim", "vbs"},
        {&TQELPythonSynEdit::staticMetaObject, "Python", "def f():\n    return 1", "def", "py"},
    };
    // Fails if a case is added or removed without updating the count of 13.
    EXPECT_EQ(std::size(cases), 13u);
    for (const auto &c : cases) {
        // QMetaObject::newInstance gives null unless the class has an invokable constructor taking
        // no arguments, and the cast then fails too; so a null editor means the class cannot be
        // built this way or is not a TQELSynEdit.
        std::unique_ptr<QObject> created(c.cls->newInstance());
        auto *editor = qobject_cast<TQELSynEdit *>(created.get());
        ASSERT_NE(editor, nullptr) << c.cls->className();
        editor->SetRegistryPath(QString());
        ASSERT_NE(editor->GetHighliter(), nullptr) << c.cls->className();
        EXPECT_EQ(QString::fromLatin1(editor->GetHighliter()->language()), QString::fromLatin1(c.language));
        // The highlighter and the control's lexer are one object, so the styles read from the
        // control are those of GetHighliter.
        EXPECT_EQ(editor->Editor->lexer(), editor->GetHighliter());
        editor->SetText(QString::fromUtf8(c.sample));
        const int keyword = styleOf(*editor, QString::fromUtf8(c.keyword));
        // Style 0 is the lexers' default style, so a larger one shows that the key word was
        // styled.
        EXPECT_GT(keyword, 0) << c.cls->className() << " leaves its key word unstyled";
        // A style the lexer defines has a description, so an empty one would mean the style number
        // is not one of its own.
        EXPECT_FALSE(editor->GetHighliter()->description(keyword).isEmpty()) << c.cls->className();
    }
}

TEST_F(LanguageEditors, SqlColoursAndItsExtensibleTableNames)
{
    TQELSQLSynEdit editor;
    editor.SetRegistryPath(QString());
    editor.SetText(QString::fromUtf8(sqlSample));
    QsciLexer *lexer = editor.GetHighliter();
    const struct {
        const char *word;
        int style;
        QColor color;
    } cases[] = {
        {"-- Экз", TQELSQLLexer::LineComment, QColor(0x00, 0x80, 0x80)},
        {"/* за", TQELSQLLexer::Comment, QColor(0x00, 0x80, 0x80)},
        {"int,", TQELSQLLexer::DataType, QColor(0x00, 0x00, 0xFF)},
        {"DATEADD", TQELSQLLexer::Function, QColor(0xFF, 0x00, 0xFF)},
        {"SELECT", TQELSQLLexer::Statement, QColor(0x00, 0x00, 0xFF)},
        {"7,", TQELSQLLexer::Number, QColor(0x00, 0x80, 0x00)},
        {"'Нет", TQELSQLLexer::String, QColor(0xFF, 0x00, 0x00)},
        {"sysobjects", TQELSQLLexer::SystemTable, QColor(0x00, 0x00, 0x80)},
        {"@IdType", TQELSQLLexer::Variable, QColor(0x00, 0x00, 0x80)},
        {"@@ROWCOUNT", TQELSQLLexer::GlobalVariable, QColor(0x00, 0x00, 0x80)},
    };
    // The first occurrence of each word must get the listed style, and the lexer must paint that
    // style in the listed colour.
    for (const auto &c : cases) {
        EXPECT_EQ(styleOf(editor, QString::fromUtf8(c.word)), c.style) << c.word;
        EXPECT_EQ(lexer->color(c.style), c.color) << c.word;
    }
    // vw_MD_Instances is not a known table until it is added; afterwards it is styled as
    // SystemTable.
    EXPECT_NE(styleOf(editor, QStringLiteral("vw_MD_Instances")), TQELSQLLexer::SystemTable);
    editor.SQLHighlighter()->AddTableNames({QStringLiteral("vw_MD_Instances"), QStringLiteral("SYSOBJECTS")});
    EXPECT_EQ(styleOf(editor, QStringLiteral("vw_MD_Instances")), TQELSQLLexer::SystemTable);
    // Names are kept in lower case and once each: sysobjects was already known, so adding
    // "SYSOBJECTS" still leaves a count of 1.
    EXPECT_EQ(editor.SQLHighlighter()->TableNames().count(QStringLiteral("sysobjects")), 1);
    EXPECT_EQ(editor.SQLHighlighter()->TableNames().count(QStringLiteral("vw_md_instances")), 1);
}

TEST_F(LanguageEditors, SqlHasItsTemplatesInOrder)
{
    TQELSQLSynEdit editor;
    editor.SetRegistryPath(QString());
    const char *shortcuts[] = {"SEL",   "SELW", "SELF", "SELFW", "LJOIN", "CAS",  "PRO", "WHIL", "CUR",   "FETCHC",
                               "CURF",  "DT",   "VC",   "DECI",  "CTAB",  "CPROC", "CFUNC", "CIND", "CUIND", "CTRIG",
                               "PK",    "FK",   "FKC",  "UQ",    "ATAB",  "ATABC", "ATABD", "ATABDC"};
    ASSERT_EQ(editor.Templates().Count(), 28);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(editor.Templates().Items()[i].Shortcut, QString::fromLatin1(shortcuts[i]));
    const QStringList list = editor.Templates().AutoCompleteList();
    // The autocomplete list has two entries per template, a "[shortcut | description]" line and
    // then the body, so 28 templates give 56 entries and entry 14 is the description of template
    // 7, WHIL. Bodies use "\r\n" line breaks, and "|" marks where the caret goes.
    ASSERT_EQ(list.size(), 56);
    EXPECT_EQ(list[0], QStringLiteral("[SEL | Добавить SELECT * FROM]"));
    EXPECT_EQ(list[1], QStringLiteral("SELECT * \r\nFROM |"));
    EXPECT_EQ(list[14], QStringLiteral("[WHIL | Добавить while | begin\r\nend]"));
    for (const TCodeTemplates::TTemplate &t : editor.Templates().Items()) {
        EXPECT_FALSE(t.Body.contains(QStringLiteral("updatre")));
        EXPECT_FALSE(t.Body.contains(QStringLiteral("ADD COLUMN")));
        EXPECT_FALSE(t.Body.contains(QStringLiteral("THEN  WHEN")));
    }
    // Template 15, CPROC, carries the same body as template 6, PRO.
    EXPECT_EQ(editor.Templates().Items()[15].Body, editor.Templates().Items()[6].Body) << "CPROC is PRO";
}

TEST_F(LanguageEditors, PascalColours)
{
    TQELPasSynEdit editor;
    editor.SetRegistryPath(QString());
    QsciLexer *lexer = editor.GetHighliter();
    const QColor green(0x00, 0x80, 0x00), fuchsia(0xFF, 0x00, 0xFF), red(0xFF, 0x00, 0x00), maroon(0x80, 0x00, 0x00),
        navy(0x00, 0x00, 0x80), gray(0x80, 0x80, 0x80);
    EXPECT_EQ(lexer->color(QsciLexerPascal::Asm), green);
    EXPECT_EQ(lexer->color(QsciLexerPascal::Comment), fuchsia);
    EXPECT_EQ(lexer->color(QsciLexerPascal::CommentLine), fuchsia);
    EXPECT_EQ(lexer->color(QsciLexerPascal::PreProcessor), red);
    EXPECT_FALSE(lexer->font(QsciLexerPascal::PreProcessor).italic());
    EXPECT_FALSE(lexer->font(QsciLexerPascal::PreProcessor).bold());
    EXPECT_EQ(lexer->color(QsciLexerPascal::Number), maroon);
    EXPECT_EQ(lexer->color(QsciLexerPascal::HexNumber), maroon);
    EXPECT_EQ(lexer->color(QsciLexerPascal::SingleQuotedString), navy);
    EXPECT_EQ(lexer->color(QsciLexerPascal::Character), navy);
    EXPECT_EQ(lexer->color(QsciLexerPascal::Operator), gray);
    editor.SetText(QString::fromUtf8(pasSample));
    // Each construct of pasSample gets its own style: hex, real and directive.
    EXPECT_EQ(styleOf(editor, QStringLiteral("$FF")), QsciLexerPascal::HexNumber);
    EXPECT_EQ(styleOf(editor, QStringLiteral("1.5")), QsciLexerPascal::Number);
    EXPECT_EQ(styleOf(editor, QStringLiteral("{$R+}")), QsciLexerPascal::PreProcessor);
}

TEST_F(LanguageEditors, XmlClosesTheTagJustTyped)
{
    // shownEditor shows the window, puts the focus in the editing control and calls Loaded, so ">"
    // is typed as a user would type it.
    auto editor = shownEditor<TQELXMLSynEdit>();
    ASSERT_TRUE(editor->GetAutoCompleteTags());
    const struct {
        const char *line;    // the line before ">" is typed
        int caret;           // where ">" is typed (0-based)
        QStringList lines;   // the text afterwards
        QPoint caretAfter;   // column, line from 1
    } cases[] = {
        {"    <item a=\"1\"", 15, {"    <item a=\"1\">", "      ", "    </item>"}, {7, 2}},
        {"<root", 5, {"<root>", "\t", "</root>"}, {2, 2}},
        {"\t<a", 3, {"\t<a>", "\t\t", "\t</a>"}, {3, 2}},
        {"x <brest", 4, {"x <b>", "   ", " </b>", "rest"}, {4, 2}},
        {"<  name attr", 12, {"<  name attr>", "\t", "</name>"}, {2, 2}},
        {"<br/", 4, {"<br/>"}, {6, 1}},
        {"<![CDATA[x]]", 12, {"<![CDATA[x]]>"}, {14, 1}},
        {"</item", 6, {"</item>"}, {8, 1}},
        {"<?xml version=\"1.0\"?", 20, {"<?xml version=\"1.0\"?>"}, {22, 1}},
        {"<!-- note --", 12, {"<!-- note -->"}, {14, 1}},
        {"<!DOCTYPE html", 14, {"<!DOCTYPE html>"}, {16, 1}},
        {"a", 1, {"a>"}, {3, 1}},
        {"<", 1, {"<>"}, {3, 1}},
        {"x <", 3, {"x <>"}, {5, 1}},
        {"plain text", 10, {"plain text>"}, {12, 1}},
    };
    for (const auto &c : cases) {
        editor->SetText(QString::fromUtf8(c.line));
        editor->Editor->setCursorPosition(0, c.caret);
        keyClick(editor->Editor, Qt::Key_Greater, Qt::NoModifier, QStringLiteral(">"));
        EXPECT_EQ(editor->Editor->Lines(), c.lines) << c.line;
        EXPECT_EQ(editor->Editor->CaretXY(), c.caretAfter) << c.line;
    }
    // One undo step takes the closing back.
    editor->SetText(QStringLiteral("<root"));
    editor->Editor->setCursorPosition(0, 5);
    keyClick(editor->Editor, Qt::Key_Greater, Qt::NoModifier, QStringLiteral(">"));
    editor->Editor->undo();
    EXPECT_EQ(editor->Editor->text(), QStringLiteral("<root>"));
}

TEST_F(LanguageEditors, XmlTagClosingSwitchedOffStaysOffForLaterEditors)
{
    {
        auto editor = shownEditor<TQELXMLSynEdit>();
        // The switch is kept in stored settings: the second editor is made in the same test,
        // before the fixture clears them, and so starts with tag closing off.
        editor->SetAutoCompleteTags(false);
        editor->SetText(QStringLiteral("<root"));
        editor->Editor->setCursorPosition(0, 5);
        keyClick(editor->Editor, Qt::Key_Greater, Qt::NoModifier, QStringLiteral(">"));
        EXPECT_EQ(editor->Editor->text(), QStringLiteral("<root>"));
    }
    auto later = shownEditor<TQELXMLSynEdit>();
    EXPECT_FALSE(later->GetAutoCompleteTags());
    later->SetText(QStringLiteral("<a"));
    later->Editor->setCursorPosition(0, 2);
    keyClick(later->Editor, Qt::Key_Greater, Qt::NoModifier, QStringLiteral(">"));
    EXPECT_EQ(later->Editor->text(), QStringLiteral("<a>"));
    // The XML templates.
    EXPECT_EQ(later->Templates().AutoCompleteList(),
              QStringList({QStringLiteral("[CDATA | Добавить секцию CDATA]"), QStringLiteral("<![CDATA[|]]>"),
                           QStringLiteral("[!- | Добавить комментарии]"), QStringLiteral("<!-- | -->")}));
    later->SetText(QStringLiteral("x !-"));
    later->Editor->setCursorPosition(0, 4);
    // Ctrl+J expands the shortcut "!-" before the caret into its body; the "|" in "<!-- | -->" is
    // dropped and marks the caret, which lands at column 8, just after "x <!-- ".
    keyClick(later->Editor, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(later->Editor->text(), QStringLiteral("x <!--  -->"));
    EXPECT_EQ(later->Editor->CaretXY(), QPoint(8, 1));
}

TEST_F(LanguageEditors, Screenshots)
{
    // Shot owns its editor through unique_ptr, so every editor is deleted when the array goes out
    // of scope.
    struct Shot {
        std::unique_ptr<TQELSynEdit> editor;
        const char *sample;
        const char *name;
    };
    Shot shots[] = {
        {std::make_unique<TQELSQLSynEdit>(), sqlSample, "codeeditor_sql"},
        {std::make_unique<TQELXMLSynEdit>(), xmlSample, "codeeditor_xml"},
        {std::make_unique<TQELPasSynEdit>(), pasSample, "codeeditor_pascal"},
    };
    for (Shot &shot : shots) {
        shot.editor->SetRegistryPath(QString());
        shot.editor->resize(820, 360);
        shot.editor->SetText(QString::fromUtf8(shot.sample));
        showFocused(shot.editor.get(), shot.editor->Editor);
        // Selects the first six characters of the fifth line (lines count from 0) so the shot
        // shows selected text.
        shot.editor->Editor->setSelection(4, 0, 4, 6);
        if (shot.editor->Templates().Count() > 0)
            shot.editor->SetComplShown(true);
        // Events run for at least 50 ms so the shown window and the selection are painted before
        // the capture.
        processEvents(50);
        qvtest::saveScreenshot(shot.editor.get(), QString::fromLatin1(shot.name));
        shot.editor->hide();
    }
}
