// TQELSQLEditor: the object tree, its menu and the statements it puts into the editor.

#include "qel_common/sqleditor/tqelsqleditor.h"

#include "platform/data/connection/connection.h"
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/codeeditor/tcodeeditcontrol.h"
#include "qel_common/data/adoutils.h"
#include "qel_common/data/servercatalog.h"
#include "qel_common/sqleditor/sqleditoricons.h"
#include "qel_common/sqleditor/tsqlobjecttree.h"
#include "qel_common/ui/guardedcall.h"

#include <QAction>
#include <QMenu>

namespace {

// Fills the object tree and turns its nodes into editor text: four roots hold tables, views,
// procedures and functions, level-1 nodes are objects, and level-2 nodes are columns, triggers or
// parameters. Objects are loaded from ServerCatalog one pair of roots at a time, each with a
// placeholder child. ExpandNode replaces the placeholder with the real children on first expand,
// and RefreshNode reloads a root pair or an object. OpenNode puts a SELECT, a column or an EXEC
// line at the caret, while EditNode appends an object's script and selects it. Columns and
// parameters carry FieldInfo with name and direction, which is what tells them from triggers.
enum RootIndex { rTables = 0, rViews = 1, rProcedures = 2, rFunctions = 3 };

// Direction codes follow the parameter lists: 1 in, 2 out, 3 in/out, 4 return, anything else no
// suffix. Parameter @id with direction 2 shows as "[@id] out".
QString directionText(int direction)
{
    switch (direction) {
    case 1:
        return QStringLiteral(" in");
    case 2:
        return QStringLiteral(" out");
    case 3:
        return QStringLiteral(" in/out");
    case 4:
        return QStringLiteral(" return");
    default:
        return QString();
    }
}

} // namespace

QTreeWidgetItem *TQELSQLEditor::RootNode(int index) const
{
    return Tree->topLevelItem(index);
}

QTreeWidgetItem *TQELSQLEditor::objectOf(QTreeWidgetItem *node) const
{
    // Climbs from a column, trigger or parameter to its object; a root or null gives null.
    while (node && TSqlObjectTree::Level(node) > 1)
        node = node->parent();
    return node && TSqlObjectTree::Level(node) == 1 ? node : nullptr;
}

void TQELSQLEditor::showTreeMenu(const QPoint &globalPos)
{
    QTreeWidgetItem *node = Tree->currentItem();
    const int level = node ? TSqlObjectTree::Level(node) : -1;
    // Open needs an object, Edit an object or a trigger (a level-2 node without FieldInfo), and
    // Refresh a root or an object.
    miOpen->setEnabled(level == 1);
    miEdit->setEnabled(level == 1 || (level == 2 && !TSqlObjectTree::FieldInfo(node)));
    miRefresh->setEnabled(level == 0 || level == 1);
    pmTree->exec(globalPos);
}

void TQELSQLEditor::loadObjectList(bool tables)
{
    if (!m_connection)
        return;
    // true loads roots 0 and 1, false loads 2 and 3. If the catalog throws after the emptying, the
    // roots stay partly filled.
    const int first = tables ? rTables : rProcedures;
    // Each list fills both roots of its pair: both are emptied first.
    for (int r = first; r <= first + 1; ++r)
        qDeleteAll(RootNode(r)->takeChildren());
    THourglass hourglass;
    auto catalog = ServerCatalog::create(*m_connection);
    const QList<ServerCatalog::Object> objects = tables ? catalog->tables() : catalog->routines();
    QStringList names;
    for (const ServerCatalog::Object &o : objects) {
        // A kind not listed falls to the tables root.
        int root = rTables;
        switch (o.kind) {
        case ServerCatalog::ObjectKind::Table:
            root = rTables;
            break;
        case ServerCatalog::ObjectKind::View:
            root = rViews;
            break;
        case ServerCatalog::ObjectKind::Procedure:
            root = rProcedures;
            break;
        case ServerCatalog::ObjectKind::Function:
            root = rFunctions;
            break;
        }
        auto *item = new QTreeWidgetItem(RootNode(root), {o.name});
        // The icon follows the list that was loaded, not the object's kind.
        item->setIcon(0, SqlTreeImage(tables ? 10 : 11));
        // The placeholder makes the object expandable before its children are fetched.
        new QTreeWidgetItem(item, {TSqlObjectTree::Placeholder});
        names.append(o.name);
    }
    // Loaded object names are handed to the highlighter of the editor.
    edSQL->SQLHighlighter()->AddTableNames(names);
}

void TQELSQLEditor::loadObjectChildren(QTreeWidgetItem *node)
{
    if (!m_connection)
        return;
    const int root = Tree->indexOfTopLevelItem(node->parent());
    const QString object = node->text(0);
    THourglass hourglass;
    auto catalog = ServerCatalog::create(*m_connection);
    if (root == rTables || root == rViews) {
        for (const ServerCatalog::Column &c : catalog->columns(object)) {
            // The description is shown when there is one, while FieldInfo keeps the real name for
            // generated SQL; -1 marks a column rather than a parameter.
            auto *item = new QTreeWidgetItem(node, {c.description.isEmpty() ? c.name : c.description});
            item->setIcon(0, SqlTreeImage(12));
            TSqlObjectTree::SetFieldInfo(item, {c.name, -1});
        }
        // Triggers get no FieldInfo; that is how the menu and OpenNode recognise them.
        for (const QString &t : catalog->triggers(object)) {
            auto *item = new QTreeWidgetItem(node, {t});
            item->setIcon(0, SqlTreeImage(14));
        }
    } else {
        for (const ServerCatalog::Parameter &p : catalog->parameters(object)) {
            auto *item = new QTreeWidgetItem(node, {u'[' + p.name + u']' + directionText(p.direction)});
            item->setIcon(0, SqlTreeImage(12));
            TSqlObjectTree::SetFieldInfo(item, {p.name, p.direction});
        }
    }
}

void TQELSQLEditor::RefreshNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const int level = TSqlObjectTree::Level(node);
    // A root reloads both roots of its pair; an object reloads its own children; level 2 does
    // nothing.
    if (level == 0) {
        const int root = Tree->indexOfTopLevelItem(node);
        try {
            loadObjectList(root == rTables || root == rViews);
        } catch (const qv::Exception &) {
            // The roots keep what was loaded, as a level-1 node does.
        }
    } else if (level == 1) {
        qDeleteAll(node->takeChildren());
        try {
            loadObjectChildren(node);
        } catch (const qv::Exception &) {
            // The node keeps what was loaded.
        }
    }
}

void TQELSQLEditor::ExpandNode(QTreeWidgetItem *node)
{
    // Acts only while the first child is still the placeholder, so repeated expands fetch nothing
    // more.
    if (!node || TSqlObjectTree::Level(node) != 1 || node->childCount() == 0 ||
        node->child(0)->text(0) != TSqlObjectTree::Placeholder)
        return;
    delete node->takeChild(0);
    try {
        loadObjectChildren(node);
    } catch (const qv::Exception &) {
        // The node keeps what was loaded.
    }
}

// Needs the parameters already loaded. For p with @a in, @b out and a return value, it gives "EXEC
// p :a, :b output" (the name quoted when there is a connection); the return value is skipped.
QString TQELSQLEditor::BuildExecText(QTreeWidgetItem *routine) const
{
    auto catalog = m_connection ? ServerCatalog::create(*m_connection) : nullptr;
    QString text = QStringLiteral("EXEC ") + (catalog ? catalog->quoteName(routine->text(0)) : routine->text(0));
    QStringList arguments;
    for (int i = 0; i < routine->childCount(); ++i) {
        const auto info = TSqlObjectTree::FieldInfo(routine->child(i));
        if (!info || info->Direction < 1 || info->Direction > 3)
            continue;
        QString name = info->Name;
        if (name.startsWith(u'@'))
            name.remove(0, 1);
        QString argument = QStringLiteral(" :") + name;
        if (info->Direction == 2 || info->Direction == 3)
            argument += QStringLiteral(" output");
        arguments.append(argument);
    }
    return text + arguments.join(u',');
}

void TQELSQLEditor::insertAtCaret(const QString &text)
{
    edSQL->Editor->replaceSelectedText(text);
    edSQL->Editor->setFocus();
}

void TQELSQLEditor::OpenNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const int level = TSqlObjectTree::Level(node);
    QTreeWidgetItem *object = objectOf(node);
    if (!object)
        return; // a root
    ExpandNode(object);
    const int root = Tree->indexOfTopLevelItem(object->parent());
    const bool routine = root == rProcedures || root == rFunctions;
    // A routine gives an EXEC line at any level, a table or view object gives a SELECT of its
    // loaded columns (or *), and a column gives its own name.
    auto catalog = ServerCatalog::create(*m_connection);
    const QString objectName = catalog->quoteName(object->text(0));
    QString text;
    if (routine) {
        text = BuildExecText(object);
    } else if (level == 1) {
        QStringList columns;
        for (int i = 0; i < object->childCount(); ++i) {
            if (const auto info = TSqlObjectTree::FieldInfo(object->child(i)))
                columns.append(catalog->quoteName(info->Name));
        }
        text = QStringLiteral("SELECT ") + (columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", "))) +
               QStringLiteral(" FROM ") + objectName;
    } else {
        const auto info = TSqlObjectTree::FieldInfo(node);
        if (!info)
            return; // a trigger
        const QString column = catalog->quoteName(info->Name);
        // An empty editor gets a full SELECT of the column; otherwise only the quoted column is
        // inserted, for example into a list being typed.
        text = edSQL->Editor->text().isEmpty() ? QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + objectName
                                               : column;
    }
    insertAtCaret(text);
}

void TQELSQLEditor::EditNode(QTreeWidgetItem *node)
{
    if (!node || !m_connection)
        return;
    const int level = TSqlObjectTree::Level(node);
    QString script;
    THourglass hourglass;
    if (level == 1) {
        const int root = Tree->indexOfTopLevelItem(node->parent());
        // Only tables are scripted by ScriptTable; views, routines and triggers come from
        // GetProcedureText.
        if (root == rTables)
            ScriptTable(m_connection, node->text(0), false, true, true, true, script);
        else
            script = GetProcedureText(m_connection, node->text(0), true);
    } else if (level == 2 && !TSqlObjectTree::FieldInfo(node)) {
        script = GetProcedureText(m_connection, node->text(0), true);
    } else {
        return;
    }
    TCodeEditControl *editor = edSQL->Editor;
    QString text = editor->text();
    // A newline is added so the script starts on its own line. firstLine counts the newlines, so
    // "a\nb" becomes "a\nb\n" with firstLine 2, and the selection runs from there to the end of
    // the last line.
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    const int firstLine = text.count(u'\n');
    editor->setText(text + script);
    const int lastLine = editor->lines() - 1;
    editor->setSelection(firstLine, 0, lastLine, editor->text(lastLine).size());
    editor->setFocus();
}
