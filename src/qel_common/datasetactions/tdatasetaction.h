#pragma once

#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/datasource.h"

#include <QAction>
#include <QPointer>

#include <functional>
#include <memory>

// The event of the dataset actions: Sender is the action, Target the data source it works on; Accept
// comes in with the action's default and goes out with the decision.
using TQELTargetEvent = std::function<void(QObject *sender, QObject *target, bool &accept)>;

// The base of the actions that work on the data set of a data source: the action's own DataSource when
// one is set, else the data source of the focused data-aware control (an item view over a
// qv::data::DataSetModel, or a widget with a "DataSource" property holding a qv::data::DataSource), the
// nearest one from the focused widget up to its window.
//
// The action keeps its Enabled state current by itself: it follows the focus and the events of its
// target's data set; Update() re-evaluates it on demand. Triggering runs Execute(); a failure is shown
// in the error box. Without a target the action is disabled and does nothing.
class TDataSetAction : public QAction {
    Q_OBJECT
    Q_PROPERTY(qv::data::DataSource *DataSource READ dataSource WRITE setDataSource)

public:
    explicit TDataSetAction(QObject *parent = nullptr);
    ~TDataSetAction() override;

    qv::data::DataSource *dataSource() const { return m_dataSource; }
    void setDataSource(qv::data::DataSource *source);

    // The data source of the focused data-aware control; nullptr when the focus is on none.
    static qv::data::DataSource *FocusedDataSource();
    // The data source the action works on now (see above), nullptr for none.
    QObject *Target() const;
    // The data set of a target that is a data source; nullptr otherwise.
    static qv::data::DataSet *GetDataSet(QObject *target);

    // True when the action can work on the target: a data source with a data set.
    virtual bool HandlesTarget(QObject *target);
    // Sets Enabled for the target.
    virtual void UpdateTarget(QObject *target) = 0;
    // Does the action's work on the target; failures are raised.
    virtual void ExecuteTarget(QObject *target) = 0;

    // Re-evaluates Enabled for the current target (disabled without one); false when no target.
    bool Update();
    // Runs the action on the current target; false when there is none. Failures are raised.
    bool Execute();

protected:
    // Sets Enabled to the default after OnUpdateTarget (when given) had its say.
    void applyUpdate(QObject *target, bool accept, const TQELTargetEvent &onUpdateTarget);
    // Both flags of a data set that edit and post look at.
    static bool IsEditing(const qv::data::DataSet *dataSet);

private:
    class Link;
    QPointer<qv::data::DataSource> m_dataSource;
    std::unique_ptr<Link> m_link;
    bool m_updating = false;
};
