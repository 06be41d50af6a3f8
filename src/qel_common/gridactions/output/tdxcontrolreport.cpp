/*
 * Base action that enables itself for, and runs on, a target component through a report link.
 * Enabled state is recomputed by Update whenever the bound control or link changes, whenever the
 * focus moves while no control is bound, and once after construction. Update and Execute both
 * resolve the target first (Target) and then filter it (HandlesTarget). Update then applies
 * LinkFor and LinkSupports plus OnWillUpdate, while Execute hands off to ExecuteTarget in the
 * subclass. Subclasses call PrepareRun to get a link bound to the target before printing.
 */
#include "qel_common/gridactions/output/tdxcontrolreport.h"

#include "platform/grid/export/tbasedxreportlink.h"
#include "platform/grid/treelist/treelistcontrol.h"
#include "qel_common/ui/guardedcall.h"

#include <QApplication>

using qv::grid::TBasedxReportLink;
using qv::grid::TreeListControl;

TdxControlReport::TdxControlReport(QObject *parent) : QAction(parent)
{
    // The trigger runs through GuardedCall, so an error raised by Execute or a subclass's
    // ExecuteTarget is caught there instead of escaping the signal.
    connect(this, &QAction::triggered, this, [this] { GuardedCall([this] { Execute(); }); });
    // Only an unbound action follows the focus, because a bound Control is its target no matter
    // where the focus is.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (m_control == nullptr)
            Update();
    });
    // The first evaluation is queued, so it runs once control returns to the event loop, after a
    // Control, ReportLink or handlers set right after construction are in place.
    QMetaObject::invokeMethod(this, [this] { Update(); }, Qt::QueuedConnection);
}

void TdxControlReport::SetControl(QObject *control)
{
    m_control = control;
    Update();
}

TBasedxReportLink *TdxControlReport::ReportLink() const
{
    return m_reportLink;
}

void TdxControlReport::SetReportLink(TBasedxReportLink *link)
{
    m_reportLink = link;
    Update();
}

QObject *TdxControlReport::GetTargetComponent(QObject *target) const
{
    return target;
}

const QMetaObject *TdxControlReport::GetTargetClass(QObject *target) const
{
    QObject *component = GetTargetComponent(target);
    return component != nullptr ? component->metaObject() : nullptr;
}

QObject *TdxControlReport::Target() const
{
    if (m_control != nullptr)
        return m_control;
    QWidget *focus = QApplication::focusWidget();
    // The focus sits in the view inside a grid or tree list: the control is the target.
    for (QWidget *w = focus; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto *control = qobject_cast<TreeListControl *>(w))
            return control;
    return focus;
}

bool TdxControlReport::HandlesTarget(QObject *target) const
{
    // A bound action handles only its own control. An unbound one handles any target that
    // GetTargetComponent maps to a component.
    if (m_control != nullptr ? target != m_control : GetTargetComponent(target) == nullptr)
        return false;
    // Without a fixed link the target is accepted here, and UpdateTarget later decides the enabled
    // state through OnGetLink.
    if (m_reportLink == nullptr)
        return true;
    return LinkSupports(m_reportLink, target);
}

bool TdxControlReport::LinkSupports(const TBasedxReportLink *link, QObject *target) const
{
    return link != nullptr && GetTargetClass(target) != nullptr && link->Supports(GetTargetComponent(target));
}

TBasedxReportLink *TdxControlReport::LinkFor(QObject *target)
{
    TBasedxReportLink *link = m_reportLink;
    // OnGetLink receives the link by reference starting as null, and whatever it leaves there is
    // used. A fixed ReportLink means OnGetLink is never asked.
    if (link == nullptr && OnGetLink)
        OnGetLink(this, target, link);
    return link;
}

void TdxControlReport::UpdateTarget(QObject *target)
{
    TBasedxReportLink *link = LinkFor(target);
    // The computed state is only a proposal, and OnWillUpdate may clear it or set it before it is
    // applied.
    bool enabled = LinkSupports(link, target);
    if (OnWillUpdate)
        OnWillUpdate(this, target, link, enabled);
    setEnabled(enabled);
}

bool TdxControlReport::Update()
{
    QObject *target = Target();
    if (target == nullptr || !HandlesTarget(target)) {
        setEnabled(false);
        return false;
    }
    UpdateTarget(target);
    return true;
}

bool TdxControlReport::Execute()
{
    QObject *target = Target();
    if (target == nullptr || !HandlesTarget(target))
        return false;
    ExecuteTarget(target);
    return true;
}

TBasedxReportLink *TdxControlReport::PrepareRun(QObject *target, const TdxPrintEvent &willExecute)
{
    TBasedxReportLink *link = LinkFor(target);
    // The link is bound to the target before OnWillExecute runs, so the handler sees a link that
    // is already attached to the component.
    if (target != nullptr && LinkSupports(link, target))
        link->setComponent(GetTargetComponent(target));
    // A run is allowed by default and stops only when the handler clears the flag.
    bool enabled = true;
    if (willExecute)
        willExecute(this, target, link, enabled);
    if (!enabled || link == nullptr || target == nullptr)
        return nullptr;
    // The component is bound once more after the handler, so the run prints the target even if the
    // handler rebound the link. Support is then checked again before the link is returned.
    link->setComponent(GetTargetComponent(target));
    return LinkSupports(link, target) ? link : nullptr;
}
