#pragma once

#include "metadata/trees/tselectinstancemodel.h"

#include <QWidget>

#include <functional>

class QDialog;

namespace qv::data {
class Connection;
class Query;
} // namespace qv::data
namespace qv::grid {
class GridColumn;
class TreeList;
class TreeListNode;
} // namespace qv::grid

// Lets the user choose instances across all base types: a tree of base-type groups and base types
// with their instance counts, a check mark at every level and, per type, single instances picked in the
// instance list. The nodes, marks and picks live in Model; the tree shows them.
class TfrmSelectInstance : public QWidget {
    Q_OBJECT

public:
    explicit TfrmSelectInstance(QWidget *parent = nullptr, qv::data::Connection *Connection = nullptr);
    ~TfrmSelectInstance() override;

    // The queries, as the frame runs them.
    static QStringList GroupSQL();
    static QStringList TypeSQL();
    static QStringList DataSQL();
    static QStringList RootSQL();

    // Rebuilds the tree from the database, every mark "0". Query errors pass on; the cursor and the
    // tree's painting are restored.
    void LoadTree();
    // Fills List with the chosen instances; false when OnProgress (asked before each type node with the
    // percent done) answered true.
    using TProgress = std::function<bool(TfrmSelectInstance *Sender, int Percent)>;
    bool GetSelectedInstances(TSelectedInstances &List, const TProgress &OnProgress = {});

    // The browse view of the menu entry that browses the type (0 when none).
    int BTForBrowse(int IdBaseType);
    // Picks single instances of a type node through the instance list (the placeholder's button).
    void PickInstances(TSelectNode *Type);
    // Opens the node's card: a type's base-type card or a pick's instance card, both view-only.
    void OpenNodeCard(TSelectNode *Node);

    TSelectInstanceModel &Model() { return m_model; }
    qv::grid::TreeList *Tree() const { return m_tree; }
    // The widget node that shows a model node (nullptr when it is not shown).
    qv::grid::TreeListNode *TreeNodeOf(const TSelectNode *Node) const;
    TSelectNode *ModelNodeOf(const qv::grid::TreeListNode *Node) const;
    // The two footers as shown.
    QString ChosenFooter() const;
    QString TotalFooter() const;

private:
    void syncTree();
    void syncChildren(qv::grid::TreeListNode *Shown, const std::vector<TSelectNode *> &Nodes);
    qv::data::Connection *connection() const;

    qv::data::Connection *m_connection;
    TSelectInstanceModel m_model;
    qv::grid::TreeList *m_tree;
    qv::grid::GridColumn *m_colCheck;
    qv::grid::GridColumn *m_colName;
    qv::grid::GridColumn *m_colCount;
};

// "Выбор экземпляров": the frame in an OK/Cancel dialog; on OK List gets the chosen instances.
bool SelectInstancesDialog(TSelectedInstances &List);
// Runs on the dialog's frame right before it is shown modally (tests look at it and close it).
extern std::function<void(TfrmSelectInstance &, QDialog &)> OnSelectInstancesShown;
