// Pictures of the SQL editor as a person sees it: the object tree with an expanded table, a query of two
// SELECTs, its two result pages, and the message log.

#include "sqleditortest.h"

#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/sqleditor/tsqlobjecttree.h"

#include <QApplication>
#include <QTabWidget>
#include <QTreeWidget>

// Opens the editor window at a fixed size and refreshes all four roots of the object tree. It then
// expands the tables and views roots and centres and selects the sqled_items table. A
// three-statement script is run, and two screenshots are saved: one of the result pages, and one
// after the page control switches to the message tab.
TEST_F(SqlEditorTest, Screenshot)
{
    editor->setWindowTitle(QStringLiteral("SQL"));
    editor->resize(1100, 760);
    editor->show();
    for (int r = 0; r < 4; ++r)
        editor->RefreshNode(editor->RootNode(r));
    editor->RootNode(0)->setExpanded(true);
    editor->RootNode(1)->setExpanded(true);
    for (int i = 0; i < editor->RootNode(0)->childCount(); ++i) {
        QTreeWidgetItem *table = editor->RootNode(0)->child(i);
        if (table->text(0) == QLatin1String("sqled_items")) {
            table->setExpanded(true);
            editor->Tree->scrollToItem(table, QAbstractItemView::PositionAtCenter);
            editor->Tree->setCurrentItem(table);
        }
    }
    run(QStringLiteral("select id, name, flag, data_FileName from sqled_items order by id;\n"
                       "update sqled_items set name = name where id = 1;\n"
                       "select count(*) as total, min(name) as first_name from sqled_items"));
    // Only the two SELECTs are expected to add result pages; the update between them adds none.
    ASSERT_EQ(editor->ResultCount(), 2);
    // Lets pending layout and paint events run so the picture shows the finished pages.
    QApplication::processEvents();
    const QString results = qvtest::saveScreenshot(editor.get(), QStringLiteral("sqleditor_results"));
    editor->pc->setCurrentWidget(editor->tsMsg);
    QApplication::processEvents();
    const QString log = qvtest::saveScreenshot(editor.get(), QStringLiteral("sqleditor_log"));
    // Both paths are checked only after both saves, so a failed first picture does not stop the
    // second.
    EXPECT_FALSE(results.isEmpty());
    EXPECT_FALSE(log.isEmpty());
}
