#pragma once

#include "cards/card/tfrminstancecard.h"
#include "cards/framework/tzrderivedcontrol.h"

#include <QWidget>

class QToolButton;
namespace qv::grid {
class TreeList;
class TreeListNode;
} // namespace qv::grid

// The inner control of the grid of links: a one-column list above a 26-high tool bar.
class TZRDerivedGridPanel : public QWidget {
    Q_OBJECT
public:
    explicit TZRDerivedGridPanel(QWidget *parent = nullptr);

    qv::grid::TreeList *Tree;
    QWidget *ToolBar;
    QToolButton *btnAdd;
    QToolButton *btnDelete;
    QToolButton *btnUp;
    QToolButton *btnDown;
    QToolButton *btnFull;

    // A flat 25-high tool bar button at the given left and width.
    static QToolButton *ToolButton(QWidget *Bar, const QString &Text, const QIcon &Icon, int Left, int Width,
                                   const QString &Hint);
};

// The default control of a multiple link: the linked instances' names in a one-column list, with
// add, remove, move up, move down and full-screen buttons below (Ctrl+Ins, Ctrl+Del, Ctrl+Up,
// Ctrl+Down; Ctrl+A selects all). A double click opens the linked instance. The caption is kept in the
// control (on a tab sheet the tab shows it); read-only hides the tool bar.
class TZRDerivedGridControl : public TZRDerivedControl, public IZRLinkedInstanceDeleter {
    Q_OBJECT
    Q_CLASSINFO("IsMultiple", "True")
    Q_PROPERTY(bool Multiselect READ Multiselect WRITE SetMultiselect)
    Q_PROPERTY(bool CanDropInstance READ CanDropInstance WRITE SetCanDropInstance)
    Q_CLASSINFO("Default:Multiselect", "True")
    Q_CLASSINFO("Default:CanDropInstance", "False")

public:
    Q_INVOKABLE explicit TZRDerivedGridControl(qv::Component *owner);
    ~TZRDerivedGridControl() override;

    // After links were removed (CanDropInstance): the removed (name, id) pairs.
    THandler OnDeleteLinkedInstances;
    void SetDeleteLinkedInstancesHandler(THandler Handler) override { OnDeleteLinkedInstances = std::move(Handler); }

    TControlClass GetControlClass() const override;
    TZRDerivedGridPanel *Panel() const;
    qv::grid::TreeList *Tree() const;

    bool Multiselect() const { return m_multiselect; }
    void SetMultiselect(bool Value);
    bool CanDropInstance() const { return m_canDropInstance; }
    void SetCanDropInstance(bool Value) { m_canDropInstance = Value; }

    QString GetCaption() const override;
    void SetCaption(const QString &Value) override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool GetModified() const override;
    void SetModified(bool Value) override;
    void AddValue(int Id, const QString &Name) override;
    void Delete(int Index) override;
    void Maximize() override;

    // The buttons' actions.
    void AddLinks();
    void RemoveLinks();
    // Moves the focused row one place up (Step -1) or down (Step 1).
    void MoveFocused(int Step);
    void OpenFocused();
    // Enables remove, up and down by the focused row.
    void UpdateButtons();
    // The row of a link, and the focused row's index (-1 for none).
    qv::grid::TreeListNode *NodeOf(int Id) const;
    int FocusedIndex() const;
    void SetFocusedIndex(int Index);

protected:
    void Initialize() override;
    void CreateControl() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The links a removal works on: the selected rows in grid order, else the focused row.
    QList<TDerivedValue> ChosenLinks(int &Selected) const;

private:
    bool m_multiselect = true;
    bool m_canDropInstance = false;
    bool m_modified = false;
    bool m_readOnly = false;
    QString m_caption;
};
