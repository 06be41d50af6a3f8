#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"
#include "qel_common/gridactions/search/tsearchdlgopt.h"

#include <QAction>
#include <QPointer>

// The search command of the main window and the grid frame: on the focused (or bound) grid or tree
// list it shows the search dialog with the action's registry path and style and, when confirmed,
// searches. Enabled while the control has a node. Control accepts only a grid or tree list or an edit
// control; anything else is ignored. Keeps its options between uses (Match starts as "содержит").
class TdxSearchFind : public QAction {
    Q_OBJECT
    Q_PROPERTY(QString RegistryPath READ RegistryPath WRITE setRegistryPath)
    Q_PROPERTY(QString Style READ Style WRITE setStyle)

public:
    explicit TdxSearchFind(QObject *parent = nullptr);

    QWidget *Control() const { return m_control; }
    void SetControl(QWidget *control);
    const QString &RegistryPath() const { return m_registryPath; }
    void setRegistryPath(const QString &path) { m_registryPath = path; }
    // The style sheet given to the seven editors of the dialog (empty: none).
    const QString &Style() const { return m_style; }
    void setStyle(const QString &style) { m_style = style; }
    TSearchDlgOpt &Options() { return m_options; }

    // The target as a control and as a grid or tree list.
    virtual QWidget *GetTargetControl(QObject *target) const;
    virtual qv::grid::TreeListControl *GetTreeListControl(QObject *target) const;
    // Shows the search dialog for the control; true when confirmed.
    virtual bool ShowSearchDialog(qv::grid::TreeListControl *control);
    // Searches the control with the options; an edit control gets a plain text search.
    void Search(QWidget *control);

    QObject *Target() const;
    bool HandlesTarget(QObject *target);
    void UpdateTarget(QObject *target);
    void ExecuteTarget(QObject *target);
    bool Update();
    bool Execute();

    TControlActionUpdate OnHandlesTarget;
    TControlActionUpdate OnUpdateTarget;
    TControlActionUpdate OnExecuteTarget;

private:
    QPointer<QWidget> m_control;
    QString m_registryPath;
    QString m_style;
    TSearchDlgOpt m_options;
};
