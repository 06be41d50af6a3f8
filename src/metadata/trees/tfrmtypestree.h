#pragma once

#include "platform/grid/treelist/treelist.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

#include <vector>

class TTypeNodeInfo;

namespace qv::data {
class Connection;
class Query;
} // namespace qv::data

// What the top level of a TfrmTypesTree shows by the row's "Enabled" column.
enum TShowEnabled { seAll, seEnabled, seDisabled };

// A tree of metadata read from one query: groups of base types, base types, their attributes and
// methods, and through related attributes the attributes of the related types, each level loaded when
// it is expanded. The query returns ItemName, ItemType, DBId, IdItem, IdParent (Null at the top),
// ItemAlias, ItemDescript, IsCheckedOut, DerivedEntry, IdDerivedType and optionally Enabled; a child's
// IdParent equals its parent's IdItem. The base-type list and the page-item cards show it with their
// own queries.
//
// Every real node owns a TTypeNodeInfo; a node whose children are not loaded holds one placeholder
// child (no data, text "virtual") so that it shows an expand button. A node dragged out of the tree
// carries a TTreeDragItem (the node and its loaded children).
class TfrmTypesTree : public qv::grid::TreeList {
    Q_OBJECT
    Q_PROPERTY(QString SQL READ SQL WRITE setSQL)

public:
    explicit TfrmTypesTree(QWidget *parent = nullptr);
    ~TfrmTypesTree() override;

    QString SQL() const { return m_sql; }
    void setSQL(const QString &Text);
    qv::data::Connection *Connection() const { return m_connection; }
    void setConnection(qv::data::Connection *Connection);
    TShowEnabled ShowEnabled() const { return m_showEnabled; }
    // A change reloads the tree when the query is open.
    void setShowEnabled(TShowEnabled Value);
    // The query, open while the tree is shown; owned by the tree.
    qv::data::Query *Query() const { return m_query; }

    // The node's data; nullptr for no node and for a placeholder.
    TTypeNodeInfo *GetNodeInfo(const qv::grid::TreeListNode *Node) const;
    // Reopens the query and rebuilds the tree, keeping the focused path as far as it still exists; when a
    // level of it has gone, the levels above stay expanded and no node is focused.
    void Reload();
    // Replaces the node's children by the rows that belong under it (a related attribute's related
    // base type first).
    void LoadChildren(qv::grid::TreeListNode *Node);
    // Focuses the first loaded node, in tree order, of that kind and id; false when there is none.
    bool SelectItem(QChar ItemType, int DBId);

    // The focused path as the last reload recorded it, the top level's entry first ("T=5").
    const QStringList &LastPath() const { return m_lastPath; }
    // The number of expansions made during the current recursive expand.
    int ExpandCount() const { return m_expandCount; }
    // How many expansions one recursive expand may make: related types can lead back to themselves.
    static constexpr int MaxRecursiveExpansions = 10;

    // The node image of a kind: 'G' 47, 'T' 51, 'B' 54, 'D' 78, 'M' 29, any other -1.
    static int ImageOfKind(QChar ItemType);
    // The node image of a kind for trees whose queries have kinds of their own; ImageOfKind when empty.
    std::function<int(QChar ItemType)> OnGetKindImage;

protected:
    bool handleKey(QKeyEvent *event) override;
    // The one column fills the width of the tree.
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Row {
        QString ItemName;
        QChar ItemType;
        int DBId = 0;
        QString IdItem;
        QString ItemAlias;
        QString ItemDescript;
        bool IsCheckedOut = false;
        QChar DerivedEntry;
        int IdDerivedType = 0;
        QVariant Enabled; // invalid without an "Enabled" column
    };

    void readRows();
    qv::grid::TreeListNode *addNodeFromRow(qv::grid::TreeListNode *Parent, const Row &row);
    // Whether a node of that data gets a placeholder (it has rows below it or a related type).
    bool mayHaveChildren(const TTypeNodeInfo *Info) const;
    bool childrenLoaded(const qv::grid::TreeListNode *Node) const;
    void expanding(qv::grid::TreeListNode *Node, bool &Allow);

    QString m_sql;
    qv::data::Connection *m_connection = nullptr;
    qv::data::Query *m_query;
    TShowEnabled m_showEnabled = seAll;
    int m_expandCount = 0;
    QStringList m_lastPath;
    // The query's rows, the rows below each IdItem (in query order) and the row of each "kind=id".
    std::vector<Row> m_rows;
    QHash<QString, std::vector<int>> m_childRows;
    QHash<QString, int> m_rowOfItem;
    bool m_hasEnabled = false;
};
