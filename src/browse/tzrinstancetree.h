#pragma once

#include "platform/grid/treelist/treelist.h"

#include <QString>

namespace qv::data {
class Connection;
class Query;
class StoredProc;
} // namespace qv::data
namespace qv::grid {
class TreeListNode;
}

// What a node of the instance tree stands for (the root: IdInstance 0 and the tree's type).
struct TObjectEntry {
    int IdInstance = 0;
    int IdBaseType = 0;
    bool HasChildren = false;
};
Q_DECLARE_METATYPE(TObjectEntry)

// The folder tree of the instances of one base type: a root node for the type, under it the instances
// of the type filed in no folder of their own type (every instance of it when the type shows
// duplicates), and under every instance the instances filed in it. Children are read when a node first
// expands; a node that announces children carries a placeholder child "virtual" until then. A recursive
// expansion loads at most ten nodes.
class TZRInstanceTree : public qv::grid::TreeList {
    Q_OBJECT

public:
    // The deepest level whose children are read.
    static constexpr int MaxLevel = 100;
    // The expansions of one recursive expand that may load children.
    static constexpr int MaxRecursiveLoads = 10;

    explicit TZRInstanceTree(QWidget *parent = nullptr);
    ~TZRInstanceTree() override;

    qv::data::Connection *Connection() const;
    void SetConnection(qv::data::Connection *Connection);
    QString RootCaption;
    int RootIndex = -1;
    int DefImageIndex = -1;
    int DefSelectedIndex = -1;
    int idBaseType = 0;
    QString AdditionalDataFilter;

    // Clears the tree, sets the queries' texts and adds the root with its children.
    void Rebuild();
    // (Re)reads the children of a node.
    void LoadChildren(qv::grid::TreeListNode *Node);
    // The type's "show duplicates" flag: the value of the last Rebuild while the tree has nodes, else
    // read from the server.
    bool GetShowDuplicates();
    // Focuses, shows and selects the first loaded node of the instance; false when none is loaded.
    bool SelectInstance(int IdInstance);

    static TObjectEntry EntryOf(const qv::grid::TreeListNode *Node);
    static bool HasEntry(const qv::grid::TreeListNode *Node);

    qv::data::Query *ChildQuery() const { return m_child; }
    qv::data::Query *TopQuery() const { return m_top; }
    qv::data::StoredProc *TreeViewProc() const { return m_proc; }

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    // The one column fills the tree's width.
    void resizeEvent(QResizeEvent *event) override;

private:
    void CanExpandNode(qv::grid::TreeListNode *Node, bool &Allow);
    static void SetQuerySQL(qv::data::Query *Query, const QString &Text);
    bool childrenLoaded(const qv::grid::TreeListNode *Node) const;

    qv::data::Query *m_child;
    qv::data::Query *m_top;
    qv::data::StoredProc *m_proc;
    bool m_showDuplicates = false;
    int m_recursiveLoads = 0;
};
