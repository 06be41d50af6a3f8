#pragma once

#include <QDialog>

#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {
class Control;
class WinControl;
} // namespace qv

// The tab-order dialog ("Порядок элементов управления"): the windowed controls of a root as a tree,
// each level in tab order; siblings are moved up and down or sorted by position ("Авто").
class TfmTabOrder : public QDialog {
    Q_OBJECT

public:
    explicit TfmTabOrder(QWidget *parent = nullptr);

    QTreeWidget *tvControls = nullptr;
    QPushButton *btUp = nullptr, *btDown = nullptr, *btAuto = nullptr, *btOk = nullptr, *btCancel = nullptr;

    // Fills the tree from Root's windowed controls owned by Root or by Root's owner.
    void Fill(qv::WinControl *Root);
    void MoveUp();
    void MoveDown();
    // Every level by bottom edge, then by left edge.
    void AutoOrder();
    // Gives each control its node's place among its siblings; true when any tab order changed.
    bool Apply();
    void UpdateButtons();

    static qv::Control *ControlOf(const QTreeWidgetItem *Node);

private:
    void addChildren(qv::WinControl *Parent, QTreeWidgetItem *Node);
    qv::WinControl *m_root = nullptr;
};

// The node text of a control: its first non-empty Caption, FieldName, DataField, AttribAlias or Text,
// else its window text, followed by " {name: class}"; without a text just "name: class".
QString DescribeControl(qv::Control *Control);

// The tab-order dialog over Root; true when any tab order changed.
bool EditTabOrder(qv::WinControl *Root);

// Replaces showing the dialog modally (tests drive it and give QDialog's result).
void SetTabOrderExecHandler(std::function<int(TfmTabOrder &Dialog)> Handler);
