/*
 * SQL editor: it creates a TQELSQLLexer, sets its colours, registers statement templates under
 * short shortcuts and ends each file with a "GO" separator naming it. The template table holds a
 * shortcut, a body and a hint only marked for translation; the constructor adds the entries one by
 * one through AddTemplate, translating each hint at run time. The lexer's table-name list can then
 * be extended through SQLHighlighter.
 */
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"

#include <QFileInfo>
#include <QCoreApplication>

TQELSQLSynEdit::TQELSQLSynEdit(QWidget *parent)
    : TQELSynEdit(parent)
{
    InitHighlighter();
    // SQLHighlighter casts the highlighter to TQELSQLLexer, which holds because
    // GetHighlighterClass creates only that class; it has to follow InitHighlighter, which creates
    // the lexer.
    TQELSQLLexer *lexer = SQLHighlighter();
    const QColor teal(0x00, 0x80, 0x80), blue(0x00, 0x00, 0xFF), fuchsia(0xFF, 0x00, 0xFF), green(0x00, 0x80, 0x00),
        red(0xFF, 0x00, 0x00), navy(0x00, 0x00, 0x80);
    // Each colour set here equals TQELSQLLexer::defaultColor for its style; StoredProcedure and
    // Operator keep the lexer's defaults.
    lexer->setColor(teal, TQELSQLLexer::Comment);
    lexer->setColor(teal, TQELSQLLexer::LineComment);
    lexer->setColor(blue, TQELSQLLexer::DataType);
    lexer->setColor(fuchsia, TQELSQLLexer::Function);
    lexer->setColor(blue, TQELSQLLexer::Statement);
    lexer->setColor(green, TQELSQLLexer::Number);
    lexer->setColor(red, TQELSQLLexer::String);
    lexer->setColor(navy, TQELSQLLexer::SystemTable);
    lexer->setColor(navy, TQELSQLLexer::Variable);
    lexer->setColor(navy, TQELSQLLexer::GlobalVariable);

    // The statements the templates insert are valid Transact-SQL.
    const struct {
        // Bodies break lines with "\r\n" and, where they indent, use tabs; each body holds exactly
        // one "|". Shortcuts are distinct, though some are prefixes of others (SEL of SELW, SELF
        // and SELFW; CUR of CURF; FK of FKC; ATAB of its four variants). PRO and CPROC share one
        // body.
        const char *shortcut, *body, *hint;
    } templates[] = {
        {"SEL", "SELECT * \r\nFROM |", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить SELECT * FROM")},
        {"SELW", "SELECT * \r\nFROM |\r\nWHERE ", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить SELECT * FROM WHERE")},
        {"SELF", "SELECT | \r\nFROM ", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить SELECT | FROM")},
        {"SELFW", "SELECT | \r\nFROM \r\nWHERE ", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить SELECT | FROM WHERE")},
        {"LJOIN", "LEFT OUTER JOIN | ON ", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить LEFT OUTER JOIN")},
        {"CAS", "CASE | \r\n\tWHEN  THEN \r\n\tELSE \r\nEND", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить CASE")},
        {"PRO", "CREATE PROCEDURE |\r\nAS\r\n\tset nocount on\r\n", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить CREATE PROCEDURE")},
        {"WHIL", "WHILE | BEGIN\r\n\t\r\nEND", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить while | begin\r\nend")},
        {"CUR", "declare | cursor for select  from  where", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить declare | cursor for select  from  where")},
        {"FETCHC",
         "OPEN |\r\nFETCH NEXT FROM  INTO \r\nWHILE @@FETCH_STATUS = 0 BEGIN\r\n\t\r\n\tFETCH NEXT FROM  INTO \r\nEND\r\n"
         "CLOSE \r\nDEALLOCATE ",
         QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить fetch cursor")},
        {"CURF",
         "declare | cursor for select  from  where \r\nOPEN \r\nFETCH NEXT FROM  INTO \r\nWHILE @@FETCH_STATUS = 0 "
         "BEGIN\r\n\t\r\n\tFETCH NEXT FROM  INTO \r\nEND\r\nCLOSE \r\nDEALLOCATE ",
         QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить declare cursor ... fetch cursor...")},
        {"DT", "datetime |", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить datetime")},
        {"VC", "varchar (|)", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить varchar (|)")},
        {"DECI", "decimal (|, )", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить decimal (|, )")},
        {"CTAB", "CREATE TABLE | ()", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить CREATE TABLE | ()")},
        {"CPROC", "CREATE PROCEDURE |\r\nAS\r\n\tset nocount on\r\n", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить CREATE PROCEDURE")},
        {"CFUNC", "CREATE FUNCTION | () returns  as\r\nbegin\r\n\treturn\r\nend", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить CREATE FUNCTION")},
        {"CIND", "CREATE INDEX IX_| ON  ()", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить CREATE INDEX")},
        {"CUIND", "CREATE UNIQUE INDEX IX_| ON  ()", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить CREATE UNIQUE INDEX")},
        {"CTRIG", "CREATE TRIGGER trg_| on  for insert, update, delete\r\nAS\r\n\tset nocount on\r\n",
         QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить CREATE TRIGGER")},
        {"PK", "constraint PK_| primary key ()", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить constraint PK_| primary key ()")},
        {"FK", "constraint FK_| foreign key () references  ()", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить constraint FK_| foreign key () references  ()")},
        {"FKC", "constraint FK_| foreign key () references  () on update cascade on delete cascade",
         QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить constraint FK_| foreign key () references  () on update cascade on delete cascade")},
        {"UQ", "constraint UQ_| unique ()", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить constraint UQ_| unique ()")},
        {"ATAB", "ALTER TABLE | ADD ", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить ALTER TABLE | ADD")},
        {"ATABC", "ALTER TABLE | ADD CONSTRAINT ", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить ALTER TABLE | ADD CONSTRAINT")},
        {"ATABD", "ALTER TABLE | DROP COLUMN ", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить ALTER TABLE | DROP COLUMN")},
        {"ATABDC", "ALTER TABLE | DROP CONSTRAINT ", QT_TRANSLATE_NOOP("tqelsqlsynedit", "Добавить ALTER TABLE | DROP CONSTRAINT")},
    };
    // The hints were only marked by QT_TRANSLATE_NOOP; translating them here needs the same
    // context "tqelsqlsynedit" that marked them, or no translation is found.
    for (const auto &t : templates)
        AddTemplate(QString::fromUtf8(t.shortcut), QString::fromUtf8(t.body), QCoreApplication::translate("tqelsqlsynedit", t.hint));
}

// Example: "C:/scripts/init.sql" gives "GO  -- End of file init.sql"; QFileInfo keeps only the
// name, and the text after "--" is a Transact-SQL line comment.
QString TQELSQLSynEdit::GetFileSeparator(const QString &fileName) const
{
    return QStringLiteral("GO  -- End of file ") + QFileInfo(fileName).fileName();
}

// The factory makes the lexer owned by the object passed in; the filter names the .sql extension.
THighlighterClass TQELSQLSynEdit::GetHighlighterClass() const
{
    return {QStringLiteral("SQL Files (*.sql)"), [](QObject *owner) -> QsciLexer * { return new TQELSQLLexer(owner); }};
}
