/*
 * Base of the data-set actions. Target picks the action's own data source or the one found from
 * the focused widget. Update re-points a DataLink at it and lets the subclass's UpdateTarget set
 * Enabled, and Execute hands the target to ExecuteTarget. The link calls Update on each data-set
 * event, and focus changes call it while no data source is fixed, so Enabled follows the target
 * with no outside calls.
 */
#include "qel_common/datasetactions/tdatasetaction.h"

#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/datasetmodel.h"
#include "qel_common/ui/guardedcall.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QWidget>

using qv::data::DataSet;
using qv::data::DataSetState;
using qv::data::DataSource;

// Follows the target's data set and updates the action on every change of it.
class TDataSetAction::Link : public qv::data::DataLink {
public:
    explicit Link(TDataSetAction *action) : m_action(action) {}

protected:
    void activeChanged() override { m_action->Update(); }
    void dataSetChanged() override { m_action->Update(); }
    void recordChanged(qv::data::Field *) override { m_action->Update(); }
    void dataSetScrolled(int) override { m_action->Update(); }
    void editingChanged() override { m_action->Update(); }

private:
    TDataSetAction *m_action;
};

TDataSetAction::TDataSetAction(QObject *parent) : QAction(parent), m_link(std::make_unique<Link>(this))
{
    connect(this, &QAction::triggered, this, [this] { GuardedCall([this] { Execute(); }); });
    // A fixed data source needs no focus tracking, because its link already reports its events.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (m_dataSource == nullptr)
            Update();
    });
    // The first update runs once the subclass is complete.
    QMetaObject::invokeMethod(this, [this] { Update(); }, Qt::QueuedConnection);
}

TDataSetAction::~TDataSetAction()
{
    // The link lets go of its source as a plain link: no update of a half-destroyed action.
    m_link.reset();
}

void TDataSetAction::setDataSource(DataSource *source)
{
    m_dataSource = source;
    Update();
}

DataSource *TDataSetAction::FocusedDataSource()
{
    // Walks from the focused widget up through its parents and stops after the window itself, so
    // only controls in the focused window are considered.
    for (QWidget *w = QApplication::focusWidget(); w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            if (auto *model = qobject_cast<qv::data::DataSetModel *>(view->model()))
                return model->dataSource();
        }
        // The property may hold the source as a QObject pointer or as a DataSource pointer, so
        // both forms are tried.
        const QVariant property = w->property("DataSource");
        if (property.isValid()) {
            if (auto *source = qobject_cast<DataSource *>(property.value<QObject *>()))
                return source;
            if (auto *source = property.value<DataSource *>())
                return source;
        }
    }
    return nullptr;
}

QObject *TDataSetAction::Target() const
{
    if (m_dataSource != nullptr)
        return m_dataSource;
    return FocusedDataSource();
}

DataSet *TDataSetAction::GetDataSet(QObject *target)
{
    auto *source = qobject_cast<DataSource *>(target);
    return source != nullptr ? source->dataSet() : nullptr;
}

bool TDataSetAction::HandlesTarget(QObject *target)
{
    return GetDataSet(target) != nullptr;
}

bool TDataSetAction::IsEditing(const DataSet *dataSet)
{
    return dataSet->state() == DataSetState::Edit || dataSet->state() == DataSetState::Insert;
}

void TDataSetAction::applyUpdate(QObject *target, bool accept, const TQELTargetEvent &onUpdateTarget)
{
    if (onUpdateTarget)
        onUpdateTarget(this, target, accept);
    setEnabled(accept);
}

bool TDataSetAction::Update()
{
    // Guards against re-entry, because the link's events can call Update again while setDataSource
    // or UpdateTarget runs. The nested call just reports success.
    if (m_updating)
        return true;
    m_updating = true;
    // Clears the flag on every exit, including an exception thrown from UpdateTarget.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_updating};
    QObject *target = Target();
    // The link is re-pointed on each update, to nullptr when the target is not a data source, so
    // it follows only the current target.
    m_link->setDataSource(qobject_cast<DataSource *>(target));
    if (target == nullptr || !HandlesTarget(target)) {
        setEnabled(false);
        return false;
    }
    UpdateTarget(target);
    return true;
}

bool TDataSetAction::Execute()
{
    QObject *target = Target();
    if (target == nullptr || !HandlesTarget(target))
        return false;
    ExecuteTarget(target);
    return true;
}
