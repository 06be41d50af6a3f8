#pragma once

#include <QWidget>

namespace qv::grid {
class TreeList;
class TreeListNode;
} // namespace qv::grid
class TSqlTargets;

// "Подключения": the tool window in which the user ticks the connections a batch runs on. Its tree
// lists the main connection ("<Основная>", ticked at first), each group with its targets, and the
// targets of no group; a target listed in several groups has a node in each, ticked together. A group
// shows ticked when all its targets are, unticked when none is, and grey otherwise. The window hides
// itself when it loses activation and keeps its ticks; building the tree anew ticks only the main
// connection again.
class TfmTargetConns : public QWidget {
    Q_OBJECT

public:
    // The values of the check column.
    static const QString Checked;   // "1"
    static const QString Unchecked; // "0"
    // What a node of the main connection carries.
    static constexpr int MainConnection = -1;

    explicit TfmTargetConns(QWidget *owner);

    qv::grid::TreeList *Tree;

    // Builds the tree of the targets and groups afresh.
    void BuildTree(const TSqlTargets &targets);
    void ClearTree();
    // Whether the first node of the target (MainConnection for the main one) holds "1".
    bool IsTargetChecked(int index) const;
    // Ticks (or unticks) a node as the user does: its other occurrences follow and the groups above
    // are worked out again; a group passes the value to its targets.
    void SetChecked(qv::grid::TreeListNode *node, bool on);
    // The first node that carries the target (MainConnection for the main one); nullptr when none.
    qv::grid::TreeListNode *NodeOfTarget(int index) const;
    // The group node of that name; nullptr when none.
    qv::grid::TreeListNode *GroupNode(const QString &name) const;

    // Shows the window centred on its owner's window.
    void ShowWindow();

protected:
    bool event(QEvent *event) override;

private:
    void applyValue(qv::grid::TreeListNode *node, const QString &value);
    void setTargetValue(int index, const QString &value);
    void recomputeParent(qv::grid::TreeListNode *node);
    void valueChanged(qv::grid::TreeListNode *node);
    template <class F> void forEachNode(F &&f) const;

    bool m_updating = false;
};
