// The SQL editor's object tree over the reference database: tables and views grouped by their kind,
// procedures and functions, columns with their types, triggers, parameters with their directions, the
// statements a double click puts into the editor, the scripts of "Изменить", refreshing and dragging.

#include "sqleditortest.h"

#include "qel_common/codeeditor/languages/tqelsqllexer.h"
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/codeeditor/tcodeeditcontrol.h"
#include "qel_common/sqleditor/tsqlobjecttree.h"

#include <QMimeData>
#include <QTreeWidget>

namespace {

// Checks the SQL editor's object tree against the reference database, plus a function and a
// quoted-name view that the fixture creates before refreshing all four roots. Two local helpers
// read a node's child captions or find a child by caption, and each test walks the tree through
// them. The tests cover root grouping and order, repeated refresh, lazy loading of columns,
// triggers and parameters, the text that OpenNode and EditNode put into the editor, and drag text.
// RootNode indices 0 to 3 are taken as tables, views, procedures and functions, in that order.
QStringList childTexts(const QTreeWidgetItem *node)
{
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i)
        out.append(node->child(i)->text(0));
    return out;
}

// Searches one level only and returns the first direct child whose caption matches, or nullptr
// when none does.
QTreeWidgetItem *childNamed(const QTreeWidgetItem *node, const QString &text)
{
    for (int i = 0; i < node->childCount(); ++i) {
        if (node->child(i)->text(0) == text)
            return node->child(i);
    }
    return nullptr;
}

} // namespace

class SqlEditorTreeTest : public SqlEditorTest {
protected:
    void SetUp() override
    {
        SqlEditorTest::SetUp();
        // The scripts use "or replace" so the fixture can run again on a database where these
        // objects already exist.
        scalar(QStringLiteral(
            "create or replace function sqled_proc(a integer, inout b integer, out c integer, out return_value integer)"
            " language plpgsql as $$ begin c := a; return_value := 0; end $$; select 1"));
        scalar(QStringLiteral("create or replace view \"Sqled View\" as select id from sqled_items; select 1"));
        // The refresh comes after the objects are created, so the new function and view appear in
        // the tree.
        for (int r = 0; r < 4; ++r)
            editor->RefreshNode(editor->RootNode(r));
    }
};

TEST_F(SqlEditorTreeTest, TablesViewsProceduresAndFunctionsGoUnderTheirRoots)
{
    EXPECT_EQ(childTexts(editor->Tree->invisibleRootItem()),
              QStringList({QStringLiteral("Таблицы"), QStringLiteral("Представления"), QStringLiteral("Процедуры"),
                           QStringLiteral("Функции")}));
    const QStringList tables = childTexts(editor->RootNode(0));
    const QStringList views = childTexts(editor->RootNode(1));
    const QStringList procedures = childTexts(editor->RootNode(2));
    const QStringList functions = childTexts(editor->RootNode(3));
    EXPECT_TRUE(tables.contains(QStringLiteral("app_menuparams")));
    EXPECT_TRUE(tables.contains(QStringLiteral("sqled_items")));
    EXPECT_TRUE(views.contains(QStringLiteral("vw_md_basetypes")));
    EXPECT_TRUE(views.contains(QStringLiteral("Sqled View")));
    // A name may sit under only one root, so no view may also be listed as a table.
    for (const QString &v : views)
        EXPECT_FALSE(tables.contains(v)) << v.toStdString();
    // No table caption may contain vw_, the start of the reference view names.
    EXPECT_TRUE(tables.filter(QStringLiteral("vw_")).isEmpty());
    EXPECT_TRUE(procedures.contains(QStringLiteral("st_app_menuparams")));
    EXPECT_TRUE(procedures.contains(QStringLiteral("sqled_proc")));
    EXPECT_TRUE(functions.contains(QStringLiteral("qv_nullif_id")));
    // st_app_menuparams is a procedure and must not also be listed among the functions.
    EXPECT_FALSE(functions.contains(QStringLiteral("st_app_menuparams")));
    // Each list is in name order, and each object can be expanded.
    QStringList sorted = tables;
    // The order is checked without regard to case, by comparing lowercased names.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    EXPECT_EQ(tables, sorted);
    // Before it is expanded, a table holds a single "?" child, which is what makes it expandable.
    EXPECT_EQ(childTexts(childNamed(editor->RootNode(0), QStringLiteral("sqled_items"))), QStringList({QStringLiteral("?")}));
    // The names are highlighted as table names.
    EXPECT_TRUE(editor->edSQL->SQLHighlighter()->TableNames().contains(QStringLiteral("sqled_items")));
    // The highlighter's table names also include procedures, as st_app_menuparams shows.
    EXPECT_TRUE(editor->edSQL->SQLHighlighter()->TableNames().contains(QStringLiteral("st_app_menuparams")));
}

TEST_F(SqlEditorTreeTest, RefreshingTwiceDuplicatesNothing)
{
    const int tables = editor->RootNode(0)->childCount();
    const int views = editor->RootNode(1)->childCount();
    // Refreshing the same root twice must leave both counts unchanged, so a refresh replaces
    // children rather than appending them.
    editor->RefreshNode(editor->RootNode(1));
    editor->RefreshNode(editor->RootNode(1));
    EXPECT_EQ(editor->RootNode(0)->childCount(), tables);
    EXPECT_EQ(editor->RootNode(1)->childCount(), views);
    // Rules out the counts matching only because the tables root was empty.
    EXPECT_GT(tables, 10);
}

TEST_F(SqlEditorTreeTest, ColumnsTriggersAndParametersLoadWhenExpanded)
{
    QTreeWidgetItem *table = childNamed(editor->RootNode(0), QStringLiteral("app_menuparams"));
    ASSERT_NE(table, nullptr);
    // Setting the node expanded is enough to load its children in place of the "?" child.
    table->setExpanded(true);
    // The columns come first; other tests of the program may have given the table triggers.
    EXPECT_EQ(childTexts(table).mid(0, 3), QStringList({QStringLiteral("[idmenuparam] integer (4) IDENTITY NOT NULL"),
                                              QStringLiteral("[paramname] character varying (100) NOT NULL"),
                                              QStringLiteral("[paramvalue] character varying (7000) NOT NULL")}));
    // Column nodes carry field info, and a Direction of -1 marks a column rather than a parameter.
    EXPECT_EQ(TSqlObjectTree::FieldInfo(table->child(0))->Name, QStringLiteral("idmenuparam"));
    EXPECT_EQ(TSqlObjectTree::FieldInfo(table->child(0))->Direction, -1);
    // Every child after the three columns, such as a trigger, carries no field info.
    for (int i = 3; i < table->childCount(); ++i)
        EXPECT_FALSE(TSqlObjectTree::FieldInfo(table->child(i))) << table->child(i)->text(0).toStdString();

    QTreeWidgetItem *attribs = childNamed(editor->RootNode(0), QStringLiteral("md_baseattribs"));
    ASSERT_NE(attribs, nullptr);
    // ExpandNode loads the children directly, without going through setExpanded.
    editor->ExpandNode(attribs);
    QTreeWidgetItem *trigger = childNamed(attribs, QStringLiteral("tr_md_baseattribs_kind"));
    ASSERT_NE(trigger, nullptr);
    EXPECT_FALSE(TSqlObjectTree::FieldInfo(trigger));

    QTreeWidgetItem *proc = childNamed(editor->RootNode(2), QStringLiteral("sqled_proc"));
    ASSERT_NE(proc, nullptr);
    editor->ExpandNode(proc);
    EXPECT_EQ(childTexts(proc), QStringList({QStringLiteral("[a] in"), QStringLiteral("[b] in/out"),
                                             QStringLiteral("[c] out"), QStringLiteral("[return_value] return")}));
    // Direction 3 belongs to [b], the in/out parameter.
    EXPECT_EQ(TSqlObjectTree::FieldInfo(proc->child(1))->Direction, 3);
}

TEST_F(SqlEditorTreeTest, DoubleClickTextsAndTheExecText)
{
    QTreeWidgetItem *proc = childNamed(editor->RootNode(2), QStringLiteral("sqled_proc"));
    ASSERT_NE(proc, nullptr);
    // Input, output and input/output parameters only, the last two marked output.
    editor->OpenNode(proc);
    // return_value is left out, each parameter becomes a :name placeholder, and b and c are marked
    // output.
    EXPECT_EQ(editor->GetText(), QStringLiteral("EXEC sqled_proc :a, :b output, :c output"));
    // BuildExecText yields the same text that OpenNode inserted.
    EXPECT_EQ(editor->BuildExecText(proc), editor->GetText());

    editor->SetText(QString());
    // Opening a parameter inserts the statement of its procedure.
    editor->OpenNode(proc->child(0));
    EXPECT_EQ(editor->GetText(), QStringLiteral("EXEC sqled_proc :a, :b output, :c output"));

    editor->SetText(QString());
    QTreeWidgetItem *table = childNamed(editor->RootNode(0), QStringLiteral("app_menuparams"));
    editor->OpenNode(table);
    // A table opens as a SELECT of all its columns, in column order.
    EXPECT_EQ(editor->GetText(), QStringLiteral("SELECT idmenuparam, paramname, paramvalue FROM app_menuparams"));

    // A column: the whole statement into an empty editor, its name at the caret otherwise.
    editor->SetText(QString());
    editor->OpenNode(table->child(1));
    EXPECT_EQ(editor->GetText(), QStringLiteral("SELECT paramname FROM app_menuparams"));
    editor->edSQL->Editor->setCursorPosition(0, 7);
    // The selection covers paramname: "SELECT " is 7 characters and paramname 9, giving columns 7
    // to 16. Opening idmenuparam then replaces only that selection.
    editor->edSQL->Editor->setSelection(0, 7, 0, 16);
    editor->OpenNode(table->child(0));
    EXPECT_EQ(editor->GetText(), QStringLiteral("SELECT idmenuparam FROM app_menuparams"));

    // A name that needs quoting is quoted; roots and triggers insert nothing.
    editor->SetText(QString());
    editor->OpenNode(childNamed(editor->RootNode(1), QStringLiteral("Sqled View")));
    EXPECT_EQ(editor->GetText(), QStringLiteral("SELECT id FROM \"Sqled View\""));
    editor->SetText(QString());
    editor->OpenNode(editor->RootNode(0));
    // A root has nothing to insert, so the editor stays empty.
    EXPECT_EQ(editor->GetText(), QString());

    // The statement runs as it was inserted.
    editor->SetText(QStringLiteral("EXEC sqled_proc 5, 1"));
    editor->Execute(false);
    // The message lines are printed on failure so that the error from EXEC is shown.
    ASSERT_EQ(editor->ResultCount(), 1) << editor->MessageLines().join(u'\n').toStdString();
}

TEST_F(SqlEditorTreeTest, EditAppendsTheObjectsScriptAndSelectsIt)
{
    editor->SetText(QStringLiteral("select 1"));
    editor->EditNode(childNamed(editor->RootNode(1), QStringLiteral("vw_md_basetypes")));
    const QString text = editor->GetText();
    // The script goes on a new line after the existing text and is then selected.
    EXPECT_TRUE(text.startsWith(QStringLiteral("select 1\nCREATE OR REPLACE VIEW"))) << text.toStdString();
    EXPECT_TRUE(editor->edSQL->Editor->selectedText().startsWith(QStringLiteral("CREATE OR REPLACE VIEW")));

    editor->SetText(QString());
    editor->EditNode(childNamed(editor->RootNode(0), QStringLiteral("app_menuparams")));
    // For a table into an empty editor, the script starts with CREATE TABLE and the table's name.
    EXPECT_TRUE(editor->GetText().startsWith(QStringLiteral("CREATE TABLE app_menuparams"))) << editor->GetText().toStdString();
}

TEST_F(SqlEditorTreeTest, DraggingCarriesTheNameOfTheNode)
{
    QTreeWidgetItem *table = childNamed(editor->RootNode(0), QStringLiteral("app_menuparams"));
    editor->ExpandNode(table);
    EXPECT_EQ(TSqlObjectTree::DragText(table), QStringLiteral("app_menuparams"));
    EXPECT_EQ(TSqlObjectTree::DragText(table->child(0)), QStringLiteral("idmenuparam"));
    // A root has no drag text, so mimeData is expected to return nullptr; the unique_ptr frees any
    // data that is returned.
    std::unique_ptr<QMimeData> none(editor->Tree->mimeData({editor->RootNode(0)}));
    EXPECT_EQ(none, nullptr);
}
